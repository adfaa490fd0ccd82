// The command-line speakers kxsapi and kxsapiw, one source built twice: they speak one text, or
// one text file, with the voice settings of a line (or render it into a wave file) through the
// speech library, and end with its result.
//
// The arguments, each one item of the argument vector (callers start the speakers with an
// argument list, never through a shell):
//   text        the text to speak; with /c the path of the text file. An item that is no option
//               is the text; a later one replaces an earlier. An item in double quotes is the text
//               between them, whatever it looks like ("/o:50" is spoken).
//   /#:n        line number 1..32 (other values: 1): the settings section "TTS" + n
//   /n:voice    voice name (quotes around it are taken off); the settings are then not read
//   /v:n        voice generation (4 = the older one, any other the newer)
//   /o:n /p:n /r:n   volume, pitch, rate
//   /d:n        sound device number
//   /c:n        piece size: n > 0 speaks the text file named by the text in pieces of about n
//   /f:file     render into the wave file instead of speaking; a name without a folder goes into
//               the data folder's Temp
// Letters are case-insensitive; the colon may be left out before a number (/o50). Other items of
// the form "/x", "/x:..." or "/x<digit>..." are skipped.
// Exit: -1 no text, -2 no settings file, -11 crashed (after the crash log), else the library's
// result (speaker_result.h reads it back from the exit status).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kxsapi {

struct SpeakerCommand {
    bool hasText = false;
    std::string text;  // UTF-8: the text, or with a piece size the text file's path
    int lineNumber = 1;
    bool voiceNamed = false;
    std::string voiceName;  // UTF-8
    int generation = 0;
    int volume = 0;
    int pitch = 0;
    int rate = 0;
    int soundDevice = -1;
    int pieceSize = 0;
    bool hasWaveFile = false;
    std::string waveFile;  // UTF-8, as given
};

// The longest text a speaker takes, in characters.
inline constexpr size_t kSpeakerTextChars = 1559;

// The arguments after the program's path.
SpeakerCommand ParseSpeakerCommand(const std::vector<std::string>& arguments);

// Runs a speaker on its whole argument vector (the program's path first). `wide`: kxsapiw.
// `stopFlag` ends the speaking with -499 once raised. The exit code.
int RunSpeaker(const std::vector<std::string>& argv, bool wide, const int32_t* stopFlag);

// Installs the crash log of the speaker in the data folder for this argument vector.
void InstallSpeakerCrashLog(const std::vector<std::string>& argv, bool wide);

}  // namespace kxsapi
