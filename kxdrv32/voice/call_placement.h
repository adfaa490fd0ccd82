// Outgoing calls of a line: the dial string, dialling in one command or in parts, the call result
// the modem reports, DTMF digits during a call, and the fax branch of call placement.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kxdrv32/fax/fax_call.h"

namespace voice {

struct VoiceCallJob;

// Call types of PlaceCall.
enum CallType : int {
    kCallClass1Fax = 1,
    kCallClass2Fax = 2,
    kCallClass20Fax = 3,
    kCallVoice = 80,
};

// Send-mode bits (VoiceSend).
constexpr uint32_t kSendFollowProgress = 0x3;  // both bits: follow the call by voice events

// Session results of calls beyond the fax session's own.
constexpr int32_t kResultHandDialError = 34;   // a dial command while connected
constexpr int32_t kResultDialBlocked = 36;     // the modem's country rules block the number
constexpr int32_t kResultDialDelayed = 37;     // ... or delay redialling it
constexpr int32_t kResultNoVoiceFunctions = 71;

// PlaceCall's result for a connected voice call.
constexpr int kVoiceCallConnected = 10;

// The settings of the line a call uses.
struct DialSettings {
    std::string dialPrefix = "ATD";
    int32_t maxPhoneLen = 39;
    bool afterOnLineDialing = false;
    bool dataModeDialing = false;
    bool busyOff = false;
    bool addDialAtd = false;
    int32_t waitAnswer = 30;  // s
    std::string handSend = "ATX3D";
    uint32_t sendMode = 0;    // VoiceSend
    uint32_t chipFlags = 0;
    bool demoLine = false;
};

// What one call has done so far.
struct DialState {
    int32_t dialTicks = 0;       // the dial time estimate, also the wait for the result
    bool handDialSent = false;
    uint32_t handDialTick = 0;
    bool s6Sent = false;         // "ATS6=0" went out this session
    uint32_t sendMode = 0;       // the call's working copy of VoiceSend
};

// The modem dial string of a number: dialling characters kept, the separators people write
// ("-", " ", "(", ")", ".") dropped, letters in upper case. Empty when nothing is left to dial.
std::string PrepareDialString(std::string_view number);

// The modem's carrier wait: nothing below 7 s, at most 250. 0, or the command's failure.
int SetCarrierWait(fax::FaxLink& link, int seconds);

// The dial command of a number: status "Набор номера", the dial estimate, the carrier wait, and
// the prefix followed by the dial string in `command`. 0, or the carrier wait's failure.
int BuildDialString(fax::FaxLink& link, const DialSettings& settings, DialState& state,
                    std::string_view number, std::string& command);

// Reads the modem's call result for `ticks`: 0 when `expected` (six characters compared) or
// "VCON" came; 1 with the session result stored; kPortAbort.
int WaitDialResult(fax::FaxLink& link, const DialState& state, int ticks, std::string_view expected);

// A dial command longer than the modem takes, in parts of `maxLength` characters, each but the
// last waited for with OK; the last is sent and left to the caller's wait. 0, 1 with the session
// result stored, or a port code.
int DialInParts(fax::FaxLink& link, const DialSettings& settings, DialState& state,
                std::string_view command, int maxLength);

// Sends a dial command, in parts when it is longer than the modem takes or when the first command
// only takes the line; the caller waits for the result. 0, 1 with the session result, a port code.
int DialCommand(fax::FaxLink& link, const DialSettings& settings, DialState& state, const std::string& command);

// DTMF digits during a call, by the dial command ("ATX1DT...;"). 0 or a port code.
int SendDtmfDigits(fax::FaxLink& link, DialState& state, std::string_view digits);

// The call's first log lines: the send mode, and for a dialled call what it will do (monitoring,
// the job's file, the introduction, the answer's recording).
void LogDialling(fax::FaxLink& link, const DialState& state, uint32_t settingsMode);
void LogCallPlan(fax::FaxLink& link, const DialState& state, int callType, const VoiceCallJob& job);

// The hand-dial command on a line that is off hook already: the modem starts the fax call there
// and the caller waits for CONNECT. 0 or a port code.
int StartCallOnLine(fax::FaxLink& link, fax::FaxLine& line, const DialSettings& settings, DialState& state);

// Places a call: with a number it is dialled, without one the user has dialled already and the
// hand-dial command takes the line. A fax call returns 0 with the modem dialling (the caller
// waits for CONNECT); 1 with the session result stored; or a port code. `job` names what the
// call's log tells of it.
int PlaceCall(fax::FaxLink& link, fax::FaxLine& line, const DialSettings& settings, DialState& state,
              std::string_view number, int callType, const VoiceCallJob* job = nullptr);

}  // namespace voice
