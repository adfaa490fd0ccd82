// A call placed on a voice modem that follows the call's progress by voice events: the number
// dialled from voice mode, the line listened to until a voice or a fax answers or the line drops,
// the introduction played, the called party's answer recorded; and DTMF digits sent in voice mode.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "kxdrv32/voice/call_placement.h"

namespace voice {

struct VoiceLine;

// Send-mode bits beyond following the progress.
constexpr uint32_t kSendFaxIntroduction = 0x4;
constexpr uint32_t kSendVoiceIntroduction = 0x8;
constexpr uint32_t kSendRecordAnswer = 0x10;
constexpr uint32_t kSendBeepBeforeRecording = 0x100;
constexpr uint32_t kSendWaitTonesAfterIntroduction = 0x200;
constexpr uint32_t kSendMonitoring = 0x400;
constexpr uint32_t kSendStarKey = 0x4000;

// Session results of voice-followed calls.
constexpr int32_t kResultFaxAnsweredVoice = 64;
constexpr int32_t kResultLineSignals = 66;
constexpr int32_t kResultFaxSignalNoReception = 68;
constexpr int32_t kResultHandsetLifted = 69;

// What a call needs of the line's other voice functions.
struct VoiceCallJob {
    std::string message;       // the job's file (the fax document or the voice message)
    std::string introduction;  // the file played once a voice answers
    bool speech = false;       // texts are spoken: the speech program's version and voice
    int32_t speechVersion = 0;
    std::string speechVoice;
    // Plays a file (the play-or-speak step): a voice event code, 0 at its end, 1, or a port code.
    std::function<int(VoiceLine&, const std::string& file, int modeFlags, uint32_t mask)> play;
    // Records the called party's answer: a voice event code, 0, 1, or a port code.
    std::function<int(VoiceLine&, int modeFlags, int ticks, uint32_t mask)> record;
    int32_t answerTicks = 0;   // the message length of the answer recording
    uint32_t eventFlags = 0;   // the caller's event-wait flags
    int32_t recTone = 950;     // beep before the recording
    int32_t recToneMs = 220;
    bool faxAnswered = false;  // out: a fax answered during the introduction or the answer
};

// DTMF digits in voice mode with the profile's DTMF command: ',' pauses, 'W' waits, '!' is a hook
// flash, 'P' and 'T' are skipped; characters that are not dialling characters are not sent. The
// lengths are the line's; a digit length of 0 is the modem's own, asked once and kept.
int SendVoiceDtmf(VoiceLine& v, std::string_view digits);

// A tone by the profile's tone command: frequency in Hz, length in ms.
int PlayProfileTone(VoiceLine& v, int frequency, int ms);

// Places a call that follows its progress by voice events (send-mode bits 0x1 and 0x2), or a voice
// call without that: 10 when a voice call is connected, 0 when a fax call is ready for the fax
// protocol (the hand-dial command sent, the caller waits for CONNECT), 1 with the session result
// stored, or an event or port code.
int PlaceVoiceFollowedCall(VoiceLine& v, fax::FaxLine& line, const DialSettings& settings, DialState& state,
                           std::string_view number, int callType, VoiceCallJob& job);

}  // namespace voice
