// Waiting for calls on a line served on its serial port: caller ID and distinctive-ring reports
// switched on, rings counted and typed, caller-ID lines read, and the call handed to the fax
// receiver once the line's rings are reached.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kxdrv32/fax/fax_call.h"
#include "kxdrv32/voice/answer_session.h"
#include "kxdrv32/voice/caller_processing.h"

namespace voice {

// Answer-mode bits (AnswerMode and its ring-type variants).
constexpr int32_t kAnswerGreeting = 0x4;
constexpr int32_t kAnswerRecord = 0x10;
constexpr int32_t kAnswerFax = 0x20;
constexpr int32_t kAnswerAon = 0x40;
constexpr int32_t kAnswerMonitoring = 0x400;
constexpr int32_t kAnswerRingTypeMask = 0x34;  // the bits a ring type replaces
constexpr int32_t kAnswerAonManual = 0x61;

// Voice profile flag: caller ID by "+CLIP" and "+CRING" lines.
constexpr uint32_t kChipClipFamily = 0x100000;

constexpr int32_t kResultRingsStopped = 38;
constexpr int32_t kResultGreetingMissing = 61;
constexpr int kRingNever = 99;
constexpr int kWaitCancelled = 3;

// States of the line that interrupt the wait.
constexpr int kLineClosing = 2;     // the engine stops: the modem stays in its class
constexpr int kLineAnswerKey = 3;   // the line window's answer key
constexpr int kLineMissedCall = 4;  // the rings ended (the engine's ring timer)
// RunAnswerSession of a line without an answering machine.
constexpr int kAnswerSessionNotAvailable = -1;

// The longest cadence of one ring, in on and off times.
constexpr size_t kCadenceBytes = 31;

// Ring-on/ring-off bounds of the distinctive ring types A..D: four rows of eight, 100 ms units.
struct CadenceRows {
    std::array<uint8_t, 32> min{}, max{};
};

// How the line reads the modem's caller-ID lines.
struct CallerIdFormat {
    bool pCid = false;           // caller ID between the rings: a number needs two digits at least
    int32_t ignore = 1;          // IgnoreCIDMessages: 1 DDN_NMBR, 2 NMBR, 4 DDN=, 8 MESG passed over
    std::string keyword;         // the voice profile's own caller-ID keyword ...
    char separator = 0;          // ... and the character the number follows
    std::string aonMask;         // AonMask: the local prefix left out of the number
    bool processed = false;      // the caller is processed: no number or message is taken again
};

struct WaitSettings {
    std::array<int32_t, 5> ringLimitOfType{2, 2, 2, 2, 2};  // rings to answer of ring type 0, A..D; 99 never
    bool pCid = false;                 // the modem delivers caller ID between rings
    uint32_t chipFlags = 0;
    bool voiceChip = false;            // a voice profile is in force (ModemChip)
    std::string cidCommand;            // the profile's caller-ID command
    std::string answerPrepareCommand;  // the profile's answer-preparation command
    int32_t directAcceptRingMode = 0;  // bit t: ring type t is answered; 0 distinctive rings off
    CadenceRows cadences;
    int32_t drRingsPause = 13;         // 100 ms: the silence that ends a pattern
    bool drIgnoreRingsMsg = true;
    std::string distinctiveRingCommand = "at+vdr=1,6";
    std::string initString;
    std::array<int32_t, 5> answerMode{};  // AnswerMode, AnswerModeA..D
    // The rest of the answer settings of ring type 0 and A..D: greeting, script and its switch,
    // message length; the hooters, hand-off and concluding phrase come from type 0.
    std::array<AnswerSettings, 5> answers{};
    bool aonManual = false;
    CallerSettings caller;  // the caller processing
    CallerIdFormat callerIdFormat;
    uint32_t snoopFlags = 0;  // SnoopMode: a line shared with telephones is watched (bits 0x101)
};

// The caller of the call being waited for.
struct CallerId {
    std::string number;  // bracketed; "[x]" when the caller sent none
    std::string name;
    std::string date, time;
    std::string message;  // the digits of a MESG report
};

// What the wait knows of the call; cleared for each call.
struct RingState {
    int32_t ringCount = 0;
    int32_t ringLimit = 0;
    int32_t ringType = 0;
    int32_t answerModeFlags = 0;
    bool incomingCall = false;
    std::vector<uint8_t> cadence;
    CallerId caller;
    AnswerSettings answer;     // the call's working answer settings
    CallerState callerState;   // what the caller processing decided
};

// The call's working answer settings for a ring type (0 ordinary, 1..4 A..D).
AnswerSettings AnswerSettingsOfType(const WaitSettings& settings, int ringType);

// What the wait asks of the line around it.
class WaitLine {
public:
    virtual ~WaitLine() = default;
    // The user asked to take the call at once.
    virtual bool AnswerNowRequested() { return false; }
    // The line's state when a read was interrupted (kLineAnswerKey, kLineMissedCall,
    // kLineClosing, another stop), 0 when none is raised; the wait clears the states it takes.
    virtual int InterruptedState() { return 0; }
    virtual void ClearInterruptedState() {}
    // A follow-up mode of the user waits for the line (NextMode).
    virtual bool FollowUpModeSet() { return false; }
    // A command the line sends while it is being stopped (the modem back to data mode): 0 or
    // the failure.
    virtual int CommandWhileStopping(std::string_view /*command*/, int /*ticks*/) { return 0; }
    // A caller-ID line or the caller's number was taken.
    virtual void CallerIdentified(const CallerId& /*caller*/) {}
    // The caller processing ran: its names, record and verdict are the call's.
    virtual void CallerProcessed(const CallerId& /*caller*/, const CallerState& /*state*/) {}
    // The rings to answer of a ring whose settings say `limit` (the toll saver may lower it);
    // on the first ring of a call the line first counts the messages waiting.
    virtual int RingLimit(int limit, bool /*firstRing*/) { return limit; }
    // A ring was counted; the status shows it.
    virtual void AnnounceRing(int /*ring*/, int /*limit*/) {}
    // The first ring of a call: the line takes the ring counts and the answers of the ring types
    // in force now, so that settings applied while it waited serve this call.
    virtual void CallRinging() {}
    // A ring was typed (distinctive rings on): its on and off times and its type, for the settings
    // dialog that shows the line's last ring.
    virtual void RingTyped(const std::vector<uint8_t>& /*cadence*/, int /*type*/) {}
    // The call's time starts now (its record's start and duration count from here): the wait
    // ended, or a ring that led nowhere started the wait over.
    virtual void CallStarts() {}
    // The wait is over: the modem no longer waits for a ring, the line is busy with the call.
    virtual void WaitEnds() {}
    // The answering machine takes a call whose answer mode asks for voice (`mode` 0 after the
    // exchange's caller-ID answer, 0x4000 otherwise): 0 when the fax receiver takes over, or its
    // result.
    virtual int RunAnswerSession(int /*mode*/) { return kAnswerSessionNotAvailable; }
    // The answer mode asks for the exchange's caller ID and none came between the rings: the call
    // goes off hook for it. 0, or a result that ends the call.
    virtual int AnswerCall(int /*answerModeFlags*/) { return 0; }
    // A line shared with telephones: the snoop mode watches it first. 0 answer now, 11 answer as
    // fax, 19 wait as usual, or the wait's result.
    virtual int Snoop(RingState& /*ring*/) { return 19; }
    // The call ends on a file it needed and could not open: the session's record names it.
    virtual void FileMissing(const std::string& /*path*/) {}
};

// The ring type (1..4) whose row matches the cadence, or 0.
int MatchRingCadence(const CadenceRows& rows, const std::vector<uint8_t>& cadence);

// The ring type a "RING" line names: "RING B" 2, "RING 3" 3, anything outside 0..4 gives 0.
int RingTypeOfLine(std::string_view line);

// The caller's number of a "+CLIP:" line, bracketed: "[1234567]".
std::string ClipNumber(std::string_view line);


// Takes a caller-ID line (NMBR, DDN_NMBR, CALLER ID, CALLER'S NUMBER, CALLER NUMBER, CID:, DDN=,
// MESG, NAME, or the profile's keyword): true when a number or a name was taken. DATE and TIME
// lines are kept but are no report. The number becomes "[digits]" ("[x]" without any).
bool ParseCallerIdText(std::string_view line, CallerId& caller, const CallerIdFormat& format = {});

// Waits for a call. 0: the call is taken and the fax receiver answers; 1 with the session result
// stored (38 the rings stopped, 23 the modem reported a connection or an error while idle);
// kWaitCancelled; kPortAbort; kPortFailed, the modem's device gone; or a failed command's code.
// With `speeds`, the session's speeds are set for the answer (a session that sets them itself
// passes none).
int WaitForCall(fax::FaxLink& link, fax::FaxLine& line, const WaitSettings& settings, RingState& ring,
                WaitLine& waitLine, const fax::FaxCallSettings* speeds = nullptr);

}  // namespace voice
