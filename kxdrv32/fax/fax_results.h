// What a fax session hands back: the session result codes stored for the log book, and the
// negative port and flow codes of the routines in between.
#pragma once

#include <cstdint>

namespace fax {

// Session result codes (the line's session result, read when the session ends).
enum FaxResult : int32_t {
    kResultOk = 0,
    kResultReadError = 2,
    kResultFileCreate = 3,
    kResultFileWrite = 4,
    kResultUserAbort = 8,
    kResultCoding = 9,
    kResultNoPage = 10,
    kResultNoMemory = 11,
    kResultNoAnswer = 15,
    kResultBusy = 16,
    kResultNoFaxConnection = 18,
    kResultDisconnected = 20,
    kResultOutputTimeout = 22,  // 20 - (-2)
    kResultErrorAnswer = 23,    // 20 - (-3)
    kResultEchoAnswer = 24,     // 20 - (-4)
    kResultNoDialtone = 25,
    kResultInputTimeout = 26,   // 20 - (-6)
    kResultTooManyErrors = 27,
    kResultEcmRetransmission = 28,
    kResultNoFaxAnswer = 29,
    kResultRelayInit = 34,
    kResultRelayInit2 = 35,
    kResultNoLogBook = 55,
    kResultPageView = 58,
    kResultImageException = 59,
    kResultNoFaxAfterAnswer = 76,
    kResultBitmapWrite = 99,
    kResultAdaptiveAnswer = 117,
};

// Negative codes of the port and protocol routines.
constexpr int kPortAbort = -9999;         // the user or the program interrupted the line
constexpr int kPortFailed = -1;           // the port failed: its device is gone or refuses I/O
constexpr int kPortOutputTimeout = -2;
constexpr int kPortErrorAnswer = -3;      // refused, or an unexpected or error answer
constexpr int kPortEcho = -4;             // the modem echoed the command instead of answering
constexpr int kPortTimeout = -6;
constexpr int kSessionEndedByRemote = -11111;  // the result code is stored already

// Codes after which the port gives nothing more: the line's work was interrupted, or the port
// failed (its device gone: every later call fails at once). A loop that waits for the modem ends
// at either, and never takes them for silence or a refusal to try again.
constexpr bool PortStopped(int code) { return code == kPortAbort || code == kPortFailed; }

// A session routine returns this after a failure whose code it stored.
constexpr int kSessionFailed = 1;

// The result a negative port code gives after a turnaround: 20 - code.
constexpr int32_t PortFailureResult(int portCode) { return kResultDisconnected - portCode; }

// A short name of a result code for logs and tests ("no fax connection"); "unknown" otherwise.
const char* FaxResultName(int32_t code);

}  // namespace fax
