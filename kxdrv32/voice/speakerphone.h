// The speakerphone: the modem's speaker and microphone on so that the user talks through the PC,
// the gains kept in step with the volume settings, the user's DTMF digits sent, and the call's
// follow-up requests (a recording, a manual fax mode) taken while it runs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace voice {

struct VoiceLine;

// Flags of RunSpeakerphone.
constexpr int kSpeakerTakeLine = 0x1;        // prepare the line, or "ATA"
constexpr int kSpeakerEnterVoice = 0x2;
constexpr int kSpeakerOnlyGains = 0x4;       // switch on, set the gains and return
constexpr int kSpeakerReportEvents = 0x8;    // busy, dial tone and key events end it
constexpr int kSpeakerKeepVoice = 0x10;      // no fax class at the end
constexpr int kSpeakerReportHandset = 0x20;
constexpr int kSpeakerNoOnCommands = 0x40;
constexpr int kSpeakerNoVoiceAfter = 0x80;
constexpr int kSpeakerEarlyBusy = 0x100;     // early busy or silence: a call without answer
constexpr int kSpeakerRecordFromStart = 0x200;

constexpr int32_t kResultNoSpeakerphone = 72;

struct SpeakerphoneLine {
    int32_t speakerVolume = 50;     // SpVolumeH, percent
    int32_t microphoneVolume = 50;  // SpVolumeM, percent
    int32_t waitAnswer = 30;        // s
    // The call's follow-up request (118 records the conversation), taken once; 0 none.
    std::function<int32_t()> takeRequest;
    // Records the conversation: 0 with a file, 1 with the session result, an event or port code.
    std::function<int(int flags)> record;
    // Runs the manual mode for another request: its result.
    std::function<int(int32_t request)> manualMode;
    // DTMF digits the user typed, taken once.
    std::function<std::string()> takeDtmf;
    // The volumes now (the user may move them during the call).
    std::function<void(int32_t& speaker, int32_t& microphone)> volumes;
};

// The speaker and microphone gains of volumes in percent, by the profile's ranges.
int32_t SpeakerphoneGain(int32_t minimum, int32_t maximum, int32_t percent);

// Runs the speakerphone for `ticks`: 0 at the time limit, an event the flags ask for, 1 with the
// session result (72 no speakerphone, 16 no answer, 67 no recording, 8 stopped), or a port code.
int RunSpeakerphone(VoiceLine& v, int flags, int ticks, SpeakerphoneLine& s);

}  // namespace voice
