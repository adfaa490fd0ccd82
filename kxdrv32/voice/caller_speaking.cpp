/*
 * Announces a caller on the PC's sound card, by number, by synthesized speech or with the
 * subscriber's own sound file. SpeakCallerNumber first waits a limited time for the phonebook
 * lookup, then copies the caller's data under textsLock and works from the copy, so no lock is
 * held while sound plays. LoadCallerSpeechSettings takes a similar snapshot under settingsLock
 * beforehand. The stop token reaches every pause and every playback, which lets the end of the
 * call cut the announcement short. Temporary files carry the line number to keep lines apart.
 */
#include "kxdrv32/voice/caller_speaking.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>

#include "kxcore32/kxcore32.h"
#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/session/session_end.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/core/settings/engine_settings.h"
#include "kxdrv32/voice/mix_playlists.h"
#include "kxdrv32/voice/script_speech.h"
#include "kxdrv32/voice/spoken_numbers.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/data_folders.h"

namespace voice {
namespace {

constexpr auto kRepeatPause = std::chrono::milliseconds(1500);
constexpr auto kRetryPause = std::chrono::milliseconds(100);
// With kRetryPause between tries, a busy sound card is given up after about two seconds, not
// counting the time the tries themselves take.
constexpr int kPlayTries = 20;
constexpr auto kLookupStep = std::chrono::milliseconds(100);
// Forty steps of 100 ms limit the wait for the lookup to about four seconds.
constexpr int kLookupSteps = 40;

// Sleeps unless the thread is asked to stop first: false when it was.
bool Pause(std::stop_token stop, std::chrono::milliseconds length) {
    std::mutex m;
    std::condition_variable_any wake;
    std::unique_lock lock(m);
    // The mutex is local and nobody notifies, so the wait ends by timeout or by the stop token.
    // The predicate is constantly false, which makes wait_for return false either way; the second
    // test tells the two apart.
    return !wake.wait_for(lock, stop, length, [] { return false; }) && !stop.stop_requested();
}

// A file the sound card could not take at once (another sound holds it) is tried again.
int PlayWithRetries(const SoundCardPlayer& play, const std::string& file, std::stop_token stop) {
    int r = -1;
    for (int i = 0; i < kPlayTries && !stop.stop_requested(); ++i) {
        r = play(file, stop);
        // Ends on success or when a stop interrupts the pause. The result is the last try's, or -1
        // when the stop came before the first.
        if (r == 0 || !Pause(stop, kRetryPause)) break;
    }
    return r;
}

std::string RecordFileName(const TAbonRecord& record) {
    // The first byte is the length, limited to the bytes that follow it in the field.
    const size_t length = std::min<size_t>(record.FilePath[0], sizeof record.FilePath - 1);
    return platform::Cp1251ToUtf8(std::string_view(reinterpret_cast<const char*>(record.FilePath + 1), length));
}

bool EndsWithWav(const std::string& file) {
    // The size test must come first, as size() - 4 would wrap around for a shorter name.
    return file.size() >= 4 && platform::Cp1251LowerText(file.substr(file.size() - 4)) == ".wav";
}

// Only digits and 'x' count; the brackets and a category are not said (an 'x' is not said either).
std::string NumberDigits(const std::string& numberText) {
    std::string digits;
    for (char c : numberText) {
        // Everything from the first '-' on is dropped: "(12)34-5" gives "1234".
        if (c == '-') break;
        if ((c >= '0' && c <= '9') || c == 'x' || c == 'X') digits += c;
    }
    return digits;
}

bool UnknownNumber(const std::string& digits) {
    int unknown = 0;
    for (char c : digits) unknown += (c == 'x' || c == 'X') ? 1 : 0;
    // The same limits as RuleNumber, so a number that rules see as "UNKNOWN" is announced as
    // unknown too.
    return digits.size() < 2 || unknown > 2;
}

}  // namespace

int PlayOnSoundCard(const std::string& file, std::stop_token stop) {
    WavParams params{};
    params.LevelIntervalMs = 50;
    // The callback runs on the thread that requests the stop while this one is playing, hence the
    // atomic access. A stop requested earlier runs it at once, so the flag is set before playback
    // starts. Declared after params, it is destroyed first and cannot touch a dead structure.
    std::stop_callback onStop(stop, [&params] { std::atomic_ref<uint32_t>(params.Flags).fetch_or(kWavStopRequest); });
    return PlayingWav(file.c_str(), &params);
}

std::vector<std::string> CallerNumberFiles(const std::string& numberText, const CallerSpeechSettings& s,
                                           const std::string& listFile) {
    const std::string digits = NumberDigits(numberText);
    if (UnknownNumber(digits)) return {s.serviceFolder + "nophone.wav"};
    const std::vector<std::string> phrases{s.serviceFolder + "num.wav"};
    // For 1234 the format text is "%0 [1234]". The playlist goes through listFile, which the
    // caller of this function has to remove; an empty result means it could not be made.
    if (ParseFormatString(listFile, s.serviceFolder, s.pattern, phrases, "%0 [" + digits + "]") < 0) return {};
    std::vector<MixItem> items;
    std::vector<std::string> files;
    if (!ReadMixPlaylist(listFile, items)) return files;
    for (const MixItem& item : items)
        if (item.kind == MixItem::kFile) files.push_back(item.text);
    return files;
}

CallerSpeechSettings LoadCallerSpeechSettings(LineContext* ctx) {
    CallerSpeechSettings s;
    {
        std::lock_guard lock(ctx->settingsLock);
        const LineSettings& l = ctx->settings;
        // Zero or a negative count still speaks the number once.
        s.times = std::max(l.speakAonTimes, 1);
        s.onlyNoWav = l.speakOnlyNoWav != 0;
        s.speech = (l.ttsOptions & 0x1) != 0;
        s.aonForm = l.ttsAonForm.empty() ? "%NP" : l.ttsAonForm;
        if (!l.aondGroup.empty()) s.pattern = l.aondGroup;
    }
    s.serviceFolder = DataFolderPath(platform::kServiceFolderName);
    s.tempFolder = DataFolderPath(platform::kTempFolderName);
    s.lineNumber = ctx->lineNumber;
    return s;
}

void SpeakCallerNumber(std::stop_token stop, LineContext* ctx, const CallerSpeechSettings& s,
                       const std::atomic<bool>* lookupBusy, const SoundCardPlayer& play) {
    // The subscriber's own sound file and the names come from the phonebook lookup.
    if ((s.onlyNoWav || s.speech) && lookupBusy) {
        // When the time runs out, the announcement goes on with whatever data is there. A null
        // lookupBusy skips the wait.
        for (int i = 0; i < kLookupSteps && lookupBusy->load(); ++i)
            if (!Pause(stop, kLookupStep)) return;
    }
    SpeechFields fields;
    std::string ownSound;
    {
        std::lock_guard lock(ctx->textsLock);
        fields.number = ctx->callerId.number;
        fields.name = ctx->callerId.name;
        fields.company = ctx->session.company;
        const TAbonRecord& record = ctx->callerId.abonRecord;
        // The text may fill the whole field without a terminating zero, so its length is searched
        // within the field.
        fields.notes = platform::Cp1251ToUtf8(std::string_view(record.Notes, strnlen(record.Notes, sizeof record.Notes)));
        ownSound = RecordFileName(record);
    }
    fields.pattern = s.pattern;
    fields.time = platform::LocalTimeNow();
    if (stop.stop_requested()) return;

    char text[300];
    // With onlyNoWav set, the number is left out when the subscriber's own sound has file kind 1.
    if (!s.onlyNoWav || MessageFileKind(ownSound) != 1) {
        if (s.speech) {
            // Spoken into a file of its own and played from there: the line's speech is not
            // disturbed.
            char name[32];
            std::snprintf(name, sizeof name, "TtsCID%02d.wav", s.lineNumber);
            const std::string wave = s.tempFolder + name;
            const std::string spoken = ExpandSpeechTemplate(ctx, s.aonForm, 512, fields);
            if (RunSpeechProgram(ctx, platform::Utf8ToCp1251(spoken), wave, kSpeechToFile) == 0 &&
                !stop.stop_requested())
                PlayWithRetries(play, wave, stop);
            std::error_code ec;
            // The error_code form does not throw when the file was never created, as after a
            // failed speech program.
            std::filesystem::remove(wave, ec);
        } else {
            char list[32];
            std::snprintf(list, sizeof list, "$$aon%02d.mix", s.lineNumber);
            const std::string listFile = s.tempFolder + list;
            const std::string digits = NumberDigits(fields.number);
            // The joined string is a temporary that lives until the end of this full statement, so
            // its c_str() may be used here but not stored.
            std::snprintf(text, sizeof text, "Speaking number started %s, d=%s, f=%s", digits.c_str(),
                          s.pattern.c_str(), UnknownNumber(digits) ? "" : ("%0 [" + digits + "]").c_str());
            LogText(ctx, text);
            const std::vector<std::string> files = CallerNumberFiles(fields.number, s, listFile);
            int err = files.empty() ? -1 : 0;
            for (int round = 0; round < s.times && !stop.stop_requested(); ++round) {
                if (round > 0 && !Pause(stop, kRepeatPause)) break;
                for (const std::string& file : files) {
                    if (stop.stop_requested()) break;
                    // Keeps the last nonzero result; a file that plays well afterwards does not
                    // clear it, so the log still shows the failure.
                    if (int r = PlayWithRetries(play, file, stop)) err = r;
                }
            }
            std::error_code ec;
            std::filesystem::remove(listFile, ec);
            std::snprintf(text, sizeof text, "Speaking number stopped err=%i%s", err,
                          stop.stop_requested() ? " (call ended)" : "");
            LogText(ctx, text);
        }
    }
    if (stop.stop_requested() || !Pause(stop, kRetryPause)) return;
    // With speech on and onlyNoWav off, the caller was already announced by synthesized text, so
    // the own sound is not added.
    if (EndsWithWav(ownSound) && (!s.speech || s.onlyNoWav)) {
        const int err = PlayWithRetries(play, ownSound, stop);
        std::snprintf(text, sizeof text, "Speaking specific stopped %s, err=%i", ownSound.c_str(), err);
        LogText(ctx, text);
    }
}

}  // namespace voice
