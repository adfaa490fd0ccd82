// The modes in which a line serves the user directly: dialling a number from the line window and
// talking on the handset, taking the line off hook, listening to the line, and, during such a
// call, a manual fax reception, a manual fax or voice send or a recording of the conversation.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "kxdrv32/fax/fax_port.h"

struct LineContext;

namespace voice {

struct VoiceLine;

// Follow-up requests of a call (the line's next mode).
constexpr int32_t kNextNone = 100;
constexpr int32_t kNextManualReceive = 114;
constexpr int32_t kNextManualSend = 115;
constexpr int32_t kNextRecording = 118;

// Session results of the modes.
constexpr int32_t kResultOnlineRefused = 23;     // the modem refused to go off hook
constexpr int32_t kResultDataModeInit = 35;      // the init string failed after a voice session
constexpr int32_t kResultNothingRecorded = 67;

// Ticks of the on-line hold and of the pause after it, and of a speakerphone conversation.
constexpr int kOnlineHoldTicks = 21600;  // 20 minutes
constexpr int kAfterHoldTicks = 540;
constexpr int kSpeakerphoneTicks = 129600;  // about 2 hours

// What a mode needs of its line. The engine fills it from the line's context; tests fill the
// hooks they watch.
struct LineModes {
    explicit LineModes(fax::FaxLink& lineLink) : link(lineLink) {}

    fax::FaxLink& link;
    LineContext* ctx = nullptr;
    VoiceLine* voice = nullptr;  // null when the modem has no voice functions

    int32_t waitAnswer = 30;                    // s
    std::vector<std::string> dataModeCommands;  // of the line's telephony registration (at most 2)
    std::string initString;
    bool afterVoiceReInit = false;
    bool dialSuffix = false;       // ';' after the number: the modem stays in command mode
    int32_t messageTicks = 0;      // the voice message length of a recording or a listening
    int32_t repeatCount = 0;       // of a manual voice send
    std::string jobFile;           // the job's file of a manual send
    bool jobIsVoice = false;
    // The job of a manual send, read when the request comes (the line window fills it during the
    // call): its file, whether it is a voice message, and the repeat count.
    std::function<void(LineModes&)> takeSendJob;
    // The line's play device is the speaker: the user talks through the PC's speakerphone.
    bool speakerphone = false;
    // The speakerphone volumes now (SpVolumeH, SpVolumeM); the user may move them in the call.
    std::function<void(int32_t& speaker, int32_t& microphone)> volumes;

    // The line's functions beside the modes; an empty one is one the line does not have.
    std::function<int(int callType)> initialize;          // 0 or a negative modem failure
    std::function<int()> hangUp;
    std::function<void(int32_t result, int32_t kind)> endSession;
    std::function<int()> receiveFax;
    std::function<int(const std::string& file)> sendFax;
    std::function<int(const std::string& file)> playFile;  // a voice event code, 0 at the end
    std::function<int(int32_t ticks)> recordConversation;  // 0 with a file, -8 stopped, 16 busy, ...
    std::function<bool()> recordedFile;                     // a recording of this call exists
    std::function<std::string()> takePendingDtmf;

    bool switchedClass = false;  // a voice session switched the modem class
    int32_t shownMode = 0;       // 1 manual receive, 2 manual send, 4 voice send, 6 on line, 8 recording
};

// Sends a command and waits for OK (or VCON), the other lines before it in `info`: 0,
// kPortErrorAnswer for ERROR, NO CARRIER or BUSY, or a port code.
int LinkCommandOk(fax::FaxLink& link, std::string_view command, int ticks = 162,
                  std::vector<std::string>* info = nullptr);

// Brings the modem back from voice to the data and fax command set: "AT+FCLASS=0", the line's
// data-mode commands and its init string, each waited for with OK. 0; 1 with session result 35
// when the init string fails; or the failure of another command.
int SwitchToDataMode(LineModes& m);

// Runs the follow-up requests of a call while the line's next mode asks for one and no error is
// pending: the result of the last one.
int RunManualMode(LineModes& m, int previous, bool endSession);

// The user dialled from the line window: the number is dialled and the line held for the
// conversation. The session ends inside.
void RunDialMode(LineModes& m, std::string_view number);

// The line is taken off hook and held for the handset.
void RunGoOnlineMode(LineModes& m);

// The line is listened to through the PC for the voice message length: 0, or the error of a
// voice operation.
int RunListenLineMode(LineModes& m);

// The line's hold after going on line: pending DTMF sent, the modem's input read, busy detected
// during the first WaitAnswer - 5 seconds. 0 after `ticks`, 1 on a new next mode, 16 on busy,
// kPortAbort on a stop.
int HoldOnLine(LineModes& m, int ticks, bool detectBusy);

// The speakerphone on `v` for a call the engine's line took itself (the answering machine's, a
// script's): the line's volumes and follow-up requests, the keys of `takeDtmf` (may be empty).
// `followedUp` is set once a follow-up mode took the call over (the conversation then has its own
// log book record). RunSpeakerphone's result.
int RunEngineSpeakerphone(LineContext* ctx, VoiceLine& v, int flags, int ticks,
                          std::function<std::string()> takeDtmf, bool& followedUp);

// The modes as the engine's line thread calls them.
void InstallLineModeCalls();

}  // namespace voice
