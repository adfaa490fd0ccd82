// The command sets of modems that run T.30 themselves: Class 2 (the EIA-592 draft command set)
// and Class 2.0 (T.32, also spoken by Class 2.1 modems). The engine sets the session parameters
// with AT+F commands and reads the modem's reports; this unit holds the two dialects' names, the
// parameter commands, the report parser and the reader of the call set-up after dialling or
// answering.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "kxdrv32/fax/fax_call.h"

namespace fax {

enum class Class2Dialect {
    kClass2,   // +FDCC, +FCSI, +FHNG, +FPTS, AT+FET, AT+FK
    kClass20,  // +FIS, +FCI, +FHS, +FPS, DLE-marked page ends, AT+FKS
};

// The dialect of the line's fax class (2 Class 2, 3 Class 2.0 and 2.1).
constexpr Class2Dialect DialectOfClass(int32_t faxClass) {
    return faxClass == 2 ? Class2Dialect::kClass2 : Class2Dialect::kClass20;
}

// What a line from the modem says.
enum class Class2Line {
    kOther,         // an answer the sessions read over
    kOk,
    kConnect,
    kError,
    kBusy,
    kNoDialTone,    // NO DIALTONE, NO DIAL TONE, LINE IN USE
    kNoOther,       // NO CARRIER, NO ANSWER, ...
    kData,          // DATA: a data modem called (adaptive answering)
    kConnected,     // +FCON / +FCO: a fax answered or called
    kRemoteId,      // +FCSI, +FTSI, +FCIG / +FCI, +FTI, +FPI
    kCapabilities,  // +FDIS, +FDTC / +FIS, +FTC: what the remote can
    kSession,       // +FDCS / +FCS: the parameters of the page to come
    kPollRequest,   // +FTC (Class 2) / +FTC with +FSP (2.0): the caller wants to poll
    kTrainingOk,    // +FCFR
    kHangUp,        // +FHNG / +FHS with its code
    kPageStatus,    // +FPTS / +FPS with the post-page response
    kPostPage,      // +FET with the post-page message
};

// Post-page responses of the page status report.
enum Class2PageStatus : int {
    kPageMcf = 1,
    kPageRtn = 2,
    kPageRtp = 3,
    kPagePin = 4,
    kPagePip = 5,
};

// Post-page messages of +FET (and of AT+FET= in Class 2).
enum Class2PostPage : int {
    kPostMps = 0,
    kPostEom = 1,
    kPostEop = 2,
};

// The session parameter fields in their order: VR resolution, BR rate, WD width, LN length, DF
// data format, EC error correction, BF file transfer, ST scan time.
enum Class2Field : int {
    kFieldVr = 0,
    kFieldBr = 1,
    kFieldWd = 2,
    kFieldLn = 3,
    kFieldDf = 4,
    kFieldEc = 5,
    kFieldBf = 6,
    kFieldSt = 7,
};

struct Class2Report {
    Class2Line kind = Class2Line::kOther;
    std::array<int, 8> fields{};  // capabilities and session parameters; -1 where absent
    int code = 0;                 // hang-up code, page status, post-page message
    std::string id;               // the remote's station id as reported
};

// Reads one line of the modem. Field values are hexadecimal in Class 2.0 and decimal in Class 2;
// so are hang-up codes (a Class 2 "+FHNG:50" and a Class 2.0 "+FHS:50" carry different numbers
// but both name phase D).
Class2Report ParseClass2Report(Class2Dialect dialect, std::string_view line);

// The station id of a report line: after the first '"' (blanks kept), else after ':' or '=' with
// leading blanks skipped; up to the closing quote, at most 20 characters, printable as a Class 1
// station id is.
std::string ReportedStationId(std::string_view line);

// A local station id fit for a command: printable ASCII without '"', at most 20 characters.
// Characters outside that are dropped.
std::string CheckedStationId(std::string_view id);

// The parameter command: "AT+FDCC=VR,BR,0,LN,0,EC,0,0" (Class 2, decimal) or "AT+FIS=..."
// (Class 2.0, hexadecimal). Every value is a number in its field's range, so the command never
// holds a NUL or a character the modem would refuse.
std::string Class2ParameterCommand(Class2Dialect dialect, int vr, int speedIndex, int ln, int ec);
// AT+FLID="id" / AT+FLI="id", the checked id right-aligned in 20 characters; empty when the id
// is empty.
std::string Class2StationIdCommand(Class2Dialect dialect, std::string_view id);
// AT+FK / AT+FKS: the modem ends the session.
const char* Class2TerminateCommand(Class2Dialect dialect);

// The modem's text of a hang-up code for the log ("phase D transmit"); the code as the modem
// reported it in the dialect's base.
std::string Class2HangUpText(Class2Dialect dialect, int code);

// Sets the session parameters for answering or calling: the rate limit of the side, the
// resolution (fine when the document is fine, always offered when answering), the page length
// the modem can and error correction when the line's options allow it; then bit order, the
// modem's quality check off, flow control (2.0), the local id, and when answering with a polling
// file the document offered to be polled. 0, or the first failing command's code.
int SetClass2AnswerParams(FaxLink& link, const FaxCallSettings& settings);
int SetClass2CallParams(FaxLink& link, const FaxCallSettings& settings);
int SetClass20AnswerParams(FaxLink& link, const FaxCallSettings& settings);
int SetClass20CallParams(FaxLink& link, const FaxCallSettings& settings);
int SetClass2Params(FaxLink& link, const FaxCallSettings& settings, Class2Dialect dialect, bool answering);

// What the reader of the call set-up saw and how long it may wait.
struct Class2Setup {
    int answerTicks = 0;    // before any fax report: the answer of the call
    int phaseBTicks = 0;    // after the first report: the negotiation
    bool reportSeen = false;
    bool pollRequested = false;
    bool hungUp = false;    // the modem reported the end of the call
};

// Returns of ParseClass2Response besides 0 (a fax session is set up), 1 (failed, result stored)
// and the negative port codes.
constexpr int kClass2PollRequested = 2;

// Reads the modem's reports after dialling (or answering) until the session is set up: the
// remote's id, capabilities and the session parameters go to the session. 0 when the modem
// answered OK after fax reports; kClass2PollRequested when answering and the caller polls;
// 1 with the result stored (18 once a fax report came, else 15 calling / 29 answering, 76 after
// a call the remote answered by voice; 16 busy; 25 no dial tone); or kPortAbort.
int ParseClass2Response(FaxLink& link, Class2Dialect dialect, bool answering, Class2Setup& setup);

// Takes a report of session parameters into the session: resolution, rate (an index outside
// 0..13 counts as 9600) and scan time. Returns the error correction field.
int TakeClass2SessionReport(FaxSessionParams& session, const Class2Report& report);

// Takes a remote id report: the session's RemoteId, the log, the line's number text.
void TakeClass2RemoteId(FaxLink& link, const Class2Report& report);

}  // namespace fax
