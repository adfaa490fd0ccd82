/*
 * Turns line settings and modem limits into a session's send and receive speeds, sets up and
 * closes V.34, estimates dialling time, and handles results, received files and log lines. The
 * functions keep no state of their own: they work on the FaxLink passed in, mainly its session
 * parameters and sessionResult. ComputeSessionSpeeds has to run before SetupV34Fax, which builds
 * its command from MaxSendCode. Failures funnel into StoreSessionResult, where the first result
 * other than kResultOk stays.
 */
#include "kxdrv32/fax/session_parameters.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "kxdrv32/fax/class1_frames.h"

namespace fax {
namespace {

// Pulses of each digit 0..9 beyond the 16 ticks every pulse digit takes.
constexpr int kPulseTicks[10] = {25, 3, 5, 7, 10, 12, 15, 17, 20, 22};
constexpr int kDialBaseTicks = 72;
constexpr int kDialToneWaitTicks = 162;
constexpr int kToneDigitTicks = 6;
constexpr int kPulseDigitTicks = 16;
constexpr int kKeyTicks = 5;

// The largest file that holds no page: the .kxf header, or a TIFF header with its directory.
constexpr uintmax_t kEmptyKxfBytes = 768;
constexpr uintmax_t kEmptyTiffBytes = 480;

// The limit of a side: the line's setting where it is set (never above what the modem can),
// else V.34 when it is allowed, else what the modem can.
int32_t SpeedLimit(int32_t setting, int32_t modem, bool v34, bool demo) {
    // Zero means "not set". On a demo line the modem's own limit is never consulted, so a setting
    // may exceed it here.
    if (demo) return setting ? setting : (v34 ? kSpeedCode33600 : kSpeedCode14400);
    // A modem limit of 0 is unknown, so the setting then stands alone instead of being cut to 0.
    if (setting) return modem ? std::min(setting, modem) : setting;
    return v34 ? kSpeedCode33600 : modem;
}

int IndexOf(int32_t code) { return code ? SpeedIndexOfCode(code) : 0; }

}  // namespace

void SessionLog(FaxLink& link, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    link.port.Log(text);
}

void ComputeSessionSpeeds(FaxLink& link, const FaxCallSettings& settings) {
    FaxSessionParams& s = link.session;
    s.MaxSendCode = SpeedLimit(settings.maxSendRate, s.ModemMaxSendCode, (s.V34Allowed & kV34Send) != 0,
                               settings.demoLine);
    s.MaxRecvCode = SpeedLimit(settings.maxRecRate, s.ModemMaxRecvCode, (s.V34Allowed & kV34Receive) != 0,
                               settings.demoLine);
    SessionLog(link, "MaxSpdOut=%X, MaxSpdInp=%X, MinSpdOut=%X, MinSpdInp=%X, ConTime=%d", IndexOf(s.MaxSendCode),
               IndexOf(s.MaxRecvCode), link.minSendIndex, link.minRecIndex, settings.waitConnect);
}

int SetupV34Fax(FaxLink& link) {
    FaxSessionParams& s = link.session;
    if (!(s.V34Allowed & kV34Send)) return 0;
    int r = CommandOk(link, "AT+A8E=6");
    // Only an abort stops here; any other answer to the first command is dropped, and the caller
    // gets the result of the second.
    if (r == kPortAbort) return r;
    char command[48];
    // The subtraction turns the character code into a number: '5' (53) gives 6 and '=' (61) gives
    // 14. With minSendIndex 0 the command is then "AT+F34=14,1,0".
    std::snprintf(command, sizeof command, "AT+F34=%d,%d,0", s.MaxSendCode - 47, link.minSendIndex + 1);
    return CommandOk(link, command);
}

void EndV34Session(FaxLink& link, bool wentWell) {
    FaxSessionParams& s = link.session;
    if (!s.V34Active) return;
    if (wentWell) {
        const uint8_t endOfCall[] = {DLE, EOT};
        link.port.WriteBytes(endOfCall);
        std::string ignored;
        link.port.ReadResponse(2, ignored);
    }
    // Cleared whether or not the session went well, so a second call returns early and sends
    // nothing.
    s.V34Active = 0;
}

// With pauseTicks 10, "T12,3" gives 72 + 6 + 6 + 10 + 6 = 100. In pulse mode a '1' costs 16 + 3 =
// 19 and a '0' 16 + 25 = 41. Characters no branch matches, such as spaces and hyphens, add
// nothing.
int EstimateDialTime(std::string_view dialString, int pauseTicks, bool startTone) {
    int ticks = kDialBaseTicks;
    bool tone = startTone;
    for (char raw : dialString) {
        // The cast matters because toupper is undefined for negative values, which a plain char
        // can hold.
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(raw)));
        if (c == '#' || c == '*' || (c >= 'A' && c <= 'D')) ticks += kKeyTicks;
        else if (c == ',') ticks += pauseTicks;
        else if (c == 'W') ticks += kDialToneWaitTicks;
        else if (c == 'P') tone = false;
        else if (c == 'T') tone = true;
        else if (c >= '0' && c <= '9') ticks += tone ? kToneDigitTicks : kPulseDigitTicks + kPulseTicks[c - '0'];
    }
    return ticks;
}

int DeleteEmptyFaxFile(const std::string& path, int format) {
    std::error_code error;
    uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return -1;
    // The limit itself still counts as empty: a KXF file of 768 bytes is deleted, one of 769 kept.
    // Any format other than KXF gets the TIFF limit.
    if (size > (format == kReceivedFormatKxf ? kEmptyKxfBytes : kEmptyTiffBytes)) return 0;
    std::filesystem::remove(path, error);
    return error ? -1 : 1;
}

void StoreSessionResult(FaxLink& link, int32_t result) {
    if (link.sessionResult == kResultOk) link.sessionResult = result;
}

void StorePortFailure(FaxLink& link, int code) {
    if (code >= 0 || code == kSessionEndedByRemote) return;
    StoreSessionResult(link, code == kPortAbort ? kResultUserAbort : PortFailureResult(code));
}

void TakeTurnaroundResult(FaxCall& call, int r) {
    if (r >= 0) return;
    FaxLink& link = call.link;
    // Read before StorePortFailure, which may set sessionResult itself; read afterwards, a fresh
    // failure would look like an older one and its command would not be kept.
    bool stored = link.sessionResult != kResultOk;
    StorePortFailure(link, r);
    if (!stored && r != kPortAbort && r != kSessionEndedByRemote) call.errorCommand = link.lastCommand.substr(0, 255);
}

void ReportDocumentsNotSent(FaxLine& line, FaxLink& link, const std::vector<std::string>& documents, size_t from) {
    for (size_t i = from; i < documents.size(); ++i) {
        SessionLog(link, "\"%s\" not sent", documents[i].c_str());
        line.EndDocument(documents[i], link.sessionResult, 0);
    }
}

int DropReceivedPage(ReceivePages& pages) {
    if (!pages.HasFile()) return 0;
    // A document with no earlier page is removed as a file; otherwise only its last page is
    // discarded.
    if (pages.Facts().pages <= 1) {
        pages.DeleteFile();
        return 0;
    }
    return pages.DiscardPage();
}

int WaitForReceptionStart(FaxLink& link, FaxLine& line) {
    bool waited = false;
    // The flags are read anew on each pass, so the wait ends once the record's flag is cleared.
    while (line.RecordFlags() & kRecordWaitForStart) {
        if (!waited) link.port.Log("Waiting for start reception");
        waited = true;
        line.ShowState(kLineModeUnchanged, kPhaseReadyToStart);
        if (int e = line.SendPendingDtmf()) return e;
        if (link.port.Sleep(2 * kTickMs)) return kPortAbort;
    }
    // Reached only when the wait ends normally, and skipped if there was none, so a session that
    // never waited keeps its time.
    if (waited) line.ClearSessionTime();
    return 0;
}

void LogSessionQuality(FaxLink& link) {
    const FaxSessionParams& s = link.session;
    std::string text = s.Ecm.EcmMode ? "ECM" + std::to_string(s.Ecm.EcmFrameSize) + ", " : "NO ECM, ";
    text += s.FineMode ? "Fine Quality" : "Normal Quality";
    link.port.Log(text);
}

void LogPageSent(FaxLink& link, int lines, int page, int pages) {
    SessionLog(link, "%d Lines in the page %d/%d transmitted", lines, page, pages);
}

void LogPageReceived(FaxLink& link, int lines, int badLines, int page) {
    // The second figure is the bad lines, not a total: 1100 lines with 3 bad on page 2 log "1100/3
    // Lines in the page 2 received".
    SessionLog(link, "RTC=%d, %d/%d Lines in the page %d received", link.session.RtcDetected, lines, badLines, page);
}

}  // namespace fax
