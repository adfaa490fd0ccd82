// Speaking the caller on the PC while the line rings: the number as recorded words of the service
// folder (after the phrase num.wav, or nophone.wav for an unknown caller), or the caller as a
// text through speech, then the subscriber's own sound file. Runs on a thread of its own beside
// the line thread and stops as soon as it is asked to (the call ended, a new caller came).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

struct LineContext;

namespace voice {

// Plays one wave file on the sound card: 0 when it was played. Returns early once `stop` is
// requested.
using SoundCardPlayer = std::function<int(const std::string& file, std::stop_token stop)>;

// kxcore32's PlayingWav, stopped through its control record.
int PlayOnSoundCard(const std::string& file, std::stop_token stop);

// The settings of the line the speaking reads.
struct CallerSpeechSettings {
    int32_t times = 1;          // SpeakAonTimes: the number is said this often, 1.5 s apart
    bool onlyNoWav = false;     // SpeakOnlyNoWav: a subscriber with a sound file hears only it
    bool speech = false;        // speech option bit 0: the caller is spoken as text
    std::string aonForm;        // the text template of the caller (TTS aonform, "%NP")
    std::string pattern = "322";  // the digit groups of the number
    std::string serviceFolder;  // the word files, num.wav and nophone.wav (ends with '/')
    std::string tempFolder;     // the speech and list files (ends with '/')
    int32_t lineNumber = 1;
};

// The files a number is said with: num.wav then the words of its digit groups, or nophone.wav for
// a caller whose number is unknown. The list is written to `listFile` on the way.
std::vector<std::string> CallerNumberFiles(const std::string& numberText, const CallerSpeechSettings& s,
                                           const std::string& listFile);

// The speaking thread's work for the caller of `ctx`. `lookupBusy` (may be null) is set while the
// phonebook lookup of the caller still runs: the subscriber's sound file and names come from it.
void SpeakCallerNumber(std::stop_token stop, LineContext* ctx, const CallerSpeechSettings& s,
                       const std::atomic<bool>* lookupBusy, const SoundCardPlayer& play);

// The line's settings for it.
CallerSpeechSettings LoadCallerSpeechSettings(LineContext* ctx);

}  // namespace voice
