// The answering machine of a line: after an incoming call has been taken, the call's answer
// settings decide whether the caller hears introductory tones, the greeting, a beep and a
// recording, whether an answering script takes over, and whether the call goes on as a fax
// reception. A fax calling tone during the greeting or the recording switches to fax.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "kxdrv32/voice/voice_call.h"

namespace voice {

struct VoiceLine;

// Answer-mode bits the answering machine reads besides those of the wait.
constexpr int32_t kAnswerTonesOnOutgoing = 0x2;
constexpr int32_t kAnswerBeep = 0x100;
constexpr int32_t kAnswerConcluding = 0x2000;
constexpr int32_t kAnswerVoiceMask = 0x1C;      // greeting or recording (0x8 taken with them)
constexpr int32_t kAnswerAnyMask = 0x3C;        // greeting, recording or fax

// Hand-off bits (HandoffParam).
constexpr int32_t kHandoffOn = 0x1;
constexpr int32_t kHandoffOnSilence = 0x2;
constexpr int32_t kHandoffFaxOnSilence = 0x4;
constexpr int32_t kHandoffAdaptive = 0xF0;
constexpr int32_t kHandoffAdaptive2 = 0x20;

// Results of RunAnswerSession besides 0 (the fax reception follows), 1 (the session code is
// stored) and the codes of the modem and voice functions.
constexpr int kAnswerHandoff = 12;
constexpr int kAnswerNothingMore = 13;
constexpr int kAnswerMessageTaken = 14;
constexpr int kAnswerHandoffOnSilence = 16;

// Session codes the answering machine stores besides those of the voice calls (66 the line's
// signals, 68 a fax tone without fax reception, 69 the handset lifted).
constexpr int32_t kResultAnswerStopped = 8;
constexpr int32_t kResultDataCallRefused = 65;
constexpr int32_t kResultNoMessage = 67;

// The call's working answer settings: copied from the line's settings when the call arrives,
// changed by the caller processing (substitution rules, list filter) before it is answered.
struct AnswerSettings {
    int32_t answerMode = 0;       // AnswerModeFlags
    bool scriptSwitch = false;    // DirectToScript: the script runs at once
    std::string greeting;         // AnswRepl
    std::string concluding;       // ConcludingRepl
    std::string script;           // ScriptID
    int32_t recordTicks = 0;      // RecTime: the longest message
    int32_t hooters = 0;          // IntroductoryHooters
    int32_t handoff = 0;          // HandoffParam
};

// The line's fixed settings of the answering machine.
struct AnswerMachineSettings {
    int32_t aonCalls = 7;         // introductory tones when IntroductoryHooters is 0
    int32_t aonFreq = 425;        // Hz
    int32_t aonPause = 3000;      // ms between the tones
    int32_t aonTime4 = 2000;      // ms of one tone
    int32_t recTone = 950;        // the beep before recording, Hz
    int32_t recToneLen = 220;     // ms
    int32_t minRecTime = 4;       // s: shorter messages are deleted
    int32_t withoutAonPause = 2;  // s of quiet before the greeting of a call taken without AON
    bool dleAnalisDelay = false;  // a handset event pending at the start is discarded
    bool conference = false;      // Conference: the user may take the call on the speakerphone
};

// What the answering machine asks of the line around it; every hook may be left empty.
struct AnswerSessionCalls {
    // The answering script of the call: compiles the MODE line of the START section; 0 when the
    // script has no program to run (or no script engine is present).
    std::function<int()> compileScript;
    // Runs the script: from its START section, or with `commandTyped` the command the caller typed
    // meanwhile (already compiled into the current program). Its result.
    std::function<int(bool commandTyped)> runScript;
    // A message was recorded and kept: the wave file and its length in tenths of a second. With
    // `logNow` the message gets its own log book record now (a fax or a phrase follows).
    std::function<void(const std::string& file, int32_t tenths, bool logNow)> messageKept;
    // The greeting was played (it is the session's sent file).
    std::function<void(const std::string& file)> greetingPlayed;
    // The line's data-call hand-off was requested (true) or withdrawn (false).
    std::function<void(bool requested)> handoffRequest;
    // A text for the call's event text (the record's comment).
    std::function<void(const std::string& text)> eventText;
    // The user's conversation with the caller on the modem's speakerphone: its result;
    // `followedUp` is set when a follow-up mode of the user (a manual fax, a recording) then
    // took the call over and ended it.
    std::function<int(bool& followedUp)> speakerphone;
};

// Line modes of the answering machine in the line record.
constexpr int kLineModeSpeakerphone = 6;
constexpr int kPhaseSpeakerphone = 600;

// The line's analysis of a call's sound by its answer mode: the software detectors (0x800, and
// 0x2 on outgoing calls) and the modem's DLE events (0x1000).
uint32_t AnalysisOfAnswerMode(int32_t answerMode, bool outgoing);

// The greeting file a call with these settings would play and that cannot be opened; empty when
// the call plays none, or a tone, or a file that is there.
std::string MissingGreeting(const AnswerSettings& answer);

// Runs the answer session: `playFlags` 0 after the exchange's caller-ID answer (the call is off
// hook), 0x4000 otherwise (the device selection takes it off hook); `callRejected` the verdict of
// the list filter (0, 98 or 119). Results: 0 the fax reception follows (the modem is in the fax
// class), 1 with the session code stored, 12, 13, 14, 16 as above, or a modem or voice code.
int RunAnswerSession(VoiceLine& v, AnswerSettings& answer, const AnswerMachineSettings& settings,
                     const AnswerSessionCalls& calls, int playFlags, int32_t callRejected);

}  // namespace voice
