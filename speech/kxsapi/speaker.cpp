/*
 * Turns an argument vector into one call of the speech library. RunSpeaker parses the items behind
 * the program's path into a SpeakerCommand, finds the settings file in the data folder and fills
 * one voice record, either from the command or from the line's settings section. The record then
 * goes with the text to the narrow or the wide export, whose result becomes the exit code.
 * InstallSpeakerCrashLog works out the data folder and the command line for itself, so it needs
 * nothing from RunSpeaker.
 */
#include "speech/kxsapi/speaker.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/codepage/codepage.h"
#include "platform/ini/ini.h"
#include "platform/paths/data_folders.h"
#include "platform/process/command_line.h"
#include "platform/registry/registry.h"
#include "platform/signals/signals.h"
#include "speech/kxsapi/speaker_result.h"
#include "speech/kxsapid/kxsapid.h"

namespace kxsapi {
namespace {

constexpr int kLines = 32;

// The number after an option's letter: an optional colon, then a signed decimal; 0 without one.
int NumberOf(std::string_view value) {
    // One colon at most is dropped, and atoi stops at the first character that is no digit: ":-3"
    // gives -3, "50" gives 50, ":abc" gives 0.
    if (!value.empty() && value[0] == ':') value.remove_prefix(1);
    return std::atoi(std::string(value).c_str());
}

// A value in double quotes loses them.
std::string Unquoted(std::string_view value) {
    // The size check keeps a single quote character from counting as both the opening and the
    // closing one.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    return std::string(value);
}

// "/x", "/x:..." or "/x" followed by a number: an option, known or not.
bool IsOption(std::string_view item) {
    // The third character decides: "/home/user/a.txt" has a letter there and so is text, not
    // option "h". The cast is needed because isdigit takes no negative values, which bytes of
    // UTF-8 text can be as plain char.
    if (item.size() < 2 || item[0] != '/') return false;
    if (item.size() == 2) return true;
    const char next = item[2];
    return next == ':' || next == '-' || next == '+' || std::isdigit(static_cast<unsigned char>(next));
}

std::string DataFolder() {
    // Trailing slashes go because the crash log paths append "/..." to the result; a bare "/" is
    // kept.
    std::string data = platform::GetMovraFolders(false).data;
    while (data.size() > 1 && data.back() == '/') data.pop_back();
    return data;
}

// The settings file of the data folder, found without regard to the case of its name.
std::string SettingsFile(const std::string& data) {
    // With the error code a folder that cannot be opened gives an empty listing instead of an
    // exception, so the result is empty and RunSpeaker ends with kSpeakerNoSettings. A folder of
    // that name is passed over.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(data, ec)) {
        const std::string name = entry.path().filename().string();
        if (platform::Cp1251EqualNoCase(name, "movrafax.ini") && entry.is_regular_file(ec)) return entry.path().string();
    }
    return {};
}

// The wave file's path: a name without a folder goes into the data folder's Temp. Backslashes of
// a name written the Windows way are folder separators.
std::string WaveFilePath(std::string name, const std::string& data) {
    // Must come before the search for '/': "sub\a.wav" becomes "sub/a.wav", counts as having a
    // folder and is returned without going into Temp.
    for (char& c : name)
        if (c == '\\') c = '/';
    if (name.find('/') != std::string::npos) return name;
    return platform::SubfolderPath(data, platform::kTempFolderName) + name;
}

}  // namespace

SpeakerCommand ParseSpeakerCommand(const std::vector<std::string>& arguments) {
    SpeakerCommand command;
    for (const std::string& item : arguments) {
        // Tested before IsOption, so that quoted text looking like an option stays text. An item
        // of just two quotes still sets hasText, with an empty text.
        if (item.size() >= 2 && item.front() == '"' && item.back() == '"') {
            command.hasText = true;
            command.text = item.substr(1, item.size() - 2);
            continue;
        }
        if (!IsOption(item)) {
            command.hasText = true;
            command.text = item;
            continue;
        }
        // "/O:50" gives letter 'o' and value ":50"; "/O50" gives the same letter and value "50",
        // with `named` false.
        const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(item[1])));
        const std::string_view value = std::string_view(item).substr(2);
        const bool named = !value.empty() && value[0] == ':';
        switch (letter) {
            case '#': command.lineNumber = NumberOf(value); break;
            case 'v': command.generation = NumberOf(value); break;
            case 'o': command.volume = NumberOf(value); break;
            case 'p': command.pitch = NumberOf(value); break;
            case 'r': command.rate = NumberOf(value); break;
            case 'd': command.soundDevice = NumberOf(value); break;
            case 'c': command.pieceSize = NumberOf(value); break;
            // Names need the colon: "/n5" passes IsOption because of its digit, but is dropped
            // here. "/n:" sets voiceNamed with an empty name.
            case 'n':
                if (named) {
                    command.voiceNamed = true;
                    command.voiceName = Unquoted(value.substr(1));
                }
                break;
            case 'f':
                if (named) {
                    command.hasWaveFile = true;
                    command.waveFile = Unquoted(value.substr(1));
                }
                break;
            default: break;
        }
    }
    // Applied once, after the last item, whichever one supplied the text. It also limits the path
    // when a piece size makes the text a file name.
    command.text = platform::Utf8CutToChars(command.text, kSpeakerTextChars);
    return command;
}

void InstallSpeakerCrashLog(const std::vector<std::string>& argv, bool wide) {
    std::string commandLine;
    for (const std::string& item : argv) commandLine += (commandLine.empty() ? "" : " ") + platform::QuoteArgument(item);
    const std::string data = DataFolder();
    platform::CrashLogSettings settings;
    settings.exitCode = kSpeakerCrashed;
    if (!wide) {
        settings.path = data + "/LOG_TTS.TXT";
        settings.oldPath = data + "/LOG_TTS.OLD";
        settings.rotateAtBytes = 32769;
        settings.entryHead = platform::Utf8ToCp1251("CMD:" + commandLine + "\r\n");
    } else {
        settings.path = data + "/LOG_TTSW.TXT";
        settings.oldPath = data + "/LOG_TTSW.OLD";
        settings.rotateAtBytes = 65537;
        settings.utf16 = true;
        // Each UTF-16 unit goes in low byte first, so "C" becomes 43 00. The head therefore holds
        // zero bytes and must be handled by its length, not as a C string.
        for (char16_t c : platform::Utf8ToUtf16("CMD: " + commandLine + "\r\n")) {
            settings.entryHead += static_cast<char>(c & 0xFF);
            settings.entryHead += static_cast<char>(c >> 8);
        }
    }
    platform::InstallCrashLog(std::move(settings));
}

int RunSpeaker(const std::vector<std::string>& argv, bool wide, const int32_t* stopFlag) {
    const std::string data = DataFolder();
    // The guard for an empty vector matters: begin() + 1 would lie past its end.
    const SpeakerCommand command =
        ParseSpeakerCommand(std::vector<std::string>(argv.begin() + (argv.empty() ? 0 : 1), argv.end()));
    if (!command.hasText) return kSpeakerNoText;
    // The parser keeps the number as given, so the range is applied here: 32 stays 32, while 0, 33
    // and 40 become 1.
    const int line = command.lineNumber >= 1 && command.lineNumber <= kLines ? command.lineNumber : 1;
    // The file is required even when the command names a voice and its contents are not read.
    const std::string settingsFile = SettingsFile(data);
    if (settingsFile.empty()) return kSpeakerNoSettings;

    TtsVoiceRecord voice{};
    if (command.voiceNamed) {
        // The record holds its name in Windows-1251, the command in UTF-8. The name from the
        // settings below is passed on unconverted.
        SetTtsVoiceName(voice, platform::Utf8ToCp1251(command.voiceName));
        voice.generation = command.generation;
        voice.volume = command.volume;
        voice.pitch = command.pitch;
        voice.rate = command.rate;
    } else {
        // Without a named voice the command's generation, volume, pitch and rate are ignored:
        // "/#:2 /o:50" speaks with the Volume of section TTS2.
        const auto settings = platform::IniFile(settingsFile).Snapshot();
        const std::string section = "TTS" + std::to_string(line);
        SetTtsVoiceName(voice, settings->ReadString(section, "Name", "", 255));
        voice.generation = settings->ReadInt(section, "Version", kTtsGenerationSapi5);
        voice.volume = settings->ReadInt(section, "Volume", 0);
        voice.pitch = settings->ReadInt(section, "Pitch", 0);
        voice.rate = settings->ReadInt(section, "Rate", 0);
    }
    const std::string waveFile = command.hasWaveFile ? WaveFilePath(command.waveFile, data) : std::string();
    // A null pointer, not an empty name, selects the sound device. The pointer refers into
    // `waveFile`, which therefore has to outlive the call.
    const char* wave = command.hasWaveFile ? waveFile.c_str() : nullptr;
    if (!wide)
        return SpeakSAPITTSA(kTtsFlagInitialise | kTtsFlagUninitialise, &voice, command.soundDevice, command.text.c_str(),
                             command.pieceSize, wave, stopFlag);
    // Both strings are named locals because the library gets bare pointers into them that must
    // stay valid while it speaks.
    const std::u16string text = platform::Utf8ToUtf16(command.text);
    const std::u16string wideWave = platform::Utf8ToUtf16(waveFile);
    return SpeakSAPITTSW(kTtsFlagInitialise | kTtsFlagUninitialise, &voice, wave ? -1 : command.soundDevice,
                         text.c_str(), command.pieceSize, wave ? wideWave.c_str() : nullptr, stopFlag);
}

}  // namespace kxsapi
