// The voice data streams of a modem: voice receive and transmit mode entered with the profile's
// commands, the DLE shielding of the data, the events among it, and the modem stopped cleanly
// (stop string, end mark, abort strings when the end mark does not come).
#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace voice {

struct VoiceLine;

// Mode flags of the record, play and listen entries.
constexpr int kModePortSpeed = 0x1;
constexpr int kModeEnterVoice = 0x2;
constexpr int kModeRecordFormat = 0x4;
constexpr int kModeStartRecord = 0x8;
constexpr int kModePlayFormat = 0x10;
constexpr int kModeStartPlay = 0x20;
constexpr int kModeStopAtEnd = 0x40;
constexpr int kModeFaxClassAfter = 0x2000;
constexpr int kModeSelectDevice = 0x4000;
constexpr int kModeHangUpAfter = 0x8000;
constexpr int kModeContinue = 0x10000;  // listening: keep the running analysis

// A voice function the user stopped.
constexpr int kUserStopped = -8;

// 0, 1 with the session result (7, 80, 81, 82) stored, or a port code.
int EnterVoiceRecordMode(VoiceLine& v, int flags);
int EnterVoicePlayMode(VoiceLine& v, int flags);
// The profile's stop and abort strings, sent as they are.
int StopRecording(VoiceLine& v);
int AbortRecording(VoiceLine& v);
// Stop or abort a playback and wait for the modem's OK: 0 or a port code.
int StopPlaying(VoiceLine& v);
int AbortPlaying(VoiceLine& v);

// One voice receive: the samples at the modem's rate go to `sample` after the line's analysis; a
// nonzero result of `sample` ends the receive with it.
struct VoiceReceive {
    int modeFlags = kModeStartRecord;
    int timeLimitTicks = 0;
    uint32_t mask = 0;
    std::function<int(int16_t)> sample;
    bool listening = false;  // voice listening: stopped by the abort string
    int timeoutResult = 0;
    int recordingPhase = 0;  // the line record's status once the modem records (0: left as it is)
};
// 0 at the time limit or the modem's end mark (listening: the time-out result), an event code,
// kUserStopped, 1 with the session result stored, or a port code.
int ReceiveVoice(VoiceLine& v, const VoiceReceive& job);

// One voice transmit: `samples` fills the span with samples at the play rate and gives how many,
// 0 at the end of the source.
struct VoiceTransmit {
    int modeFlags = kModeStartPlay | kModeStopAtEnd;
    uint32_t mask = 0;
    std::function<int(std::span<int16_t>)> samples;
};
// 0 at the end of the source, an event code, 1 with the session result stored, or a port code.
int TransmitVoice(VoiceLine& v, const VoiceTransmit& job);

// Voice receive only to analyse the line: the first event the mask asks for, or -15 (with the
// caller-ID capture mask, 0) at the time limit.
int ListenVoiceLine(VoiceLine& v, int modeFlags, int timeLimitTicks, uint32_t mask);

}  // namespace voice
