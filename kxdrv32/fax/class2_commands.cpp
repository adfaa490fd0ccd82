/*
 * Sets up Class 2 and Class 2.0 fax modems and follows their answers until a fax session is agreed
 * or fails. SetClass2Params turns call settings into AT commands, sending them one at a time.
 * ParseClass2Response then reads modem lines, has ParseClass2Report classify each one, and copies
 * what they carry into the shared link.session. Its Class2Setup argument holds the progress flags,
 * and the dialect passed in must match the modem because it decides both command names and number
 * base. Failures are stored as a session result; a stopped port is passed straight back to the
 * caller.
 */
#include "kxdrv32/fax/class2_commands.h"

#include <algorithm>
#include <cstdio>

#include "kxdrv32/fax/class1_frames.h"
#include "kxdrv32/fax/hdlc_frames.h"
#include "kxdrv32/fax/session_parameters.h"

namespace fax {
namespace {

// Longer waits for particular commands: this one covers the station id and polling commands, the
// next the plain AT sent after a timeout.
constexpr int kIdAnswerTicks = 72;
constexpr int kAttentionTicks = 162;
constexpr int kHighestClass2Index = 5;    // 14400 bit/s: Class 2 has no V.34 rates
constexpr int kHighestClass20Index = 13;  // 33600 bit/s
constexpr int kDefaultIndex = 3;          // 9600 bit/s, where the session has no limit

// Texts for the optional showStatus callback; kStatusTraining is the one that goes with success,
// the others accompany a stored failure result.
constexpr char kStatusTraining[] = "Определение скорости";
constexpr char kStatusNoAnswer[] = "Нет ответа";
constexpr char kStatusNoFaxConnection[] = "Факс-связь не установлена";
constexpr char kStatusNotConnected[] = "Не подключен";
constexpr char kStatusBusy[] = "Занято";

// One row of the table below: the report name as it stands before the colon, plus sign included,
// and the kind it maps to.
struct ReportName {
    std::string_view name;
    Class2Line kind;
};

// Both dialects' names: a modem of one dialect does not use the other's, so one table serves.
constexpr ReportName kReportNames[] = {
    {"+FCON", Class2Line::kConnected},     {"+FCO", Class2Line::kConnected},
    {"+FCSI", Class2Line::kRemoteId},      {"+FTSI", Class2Line::kRemoteId},
    {"+FCIG", Class2Line::kRemoteId},      {"+FCI", Class2Line::kRemoteId},
    {"+FTI", Class2Line::kRemoteId},       {"+FPI", Class2Line::kRemoteId},
    {"+FDIS", Class2Line::kCapabilities},  {"+FIS", Class2Line::kCapabilities},
    {"+FDTC", Class2Line::kPollRequest},   {"+FTC", Class2Line::kPollRequest},
    {"+FDCS", Class2Line::kSession},       {"+FCS", Class2Line::kSession},
    {"+FCFR", Class2Line::kTrainingOk},    {"+FHNG", Class2Line::kHangUp},
    {"+FHS", Class2Line::kHangUp},         {"+FPTS", Class2Line::kPageStatus},
    {"+FPS", Class2Line::kPageStatus},     {"+FET", Class2Line::kPostPage},
};

// substr stops at the end of text, so a line shorter than the prefix simply compares unequal.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Returns -1 for a character that is no digit in the chosen base; the letters A to F count only
// when hex is set.
int DigitValue(char c, bool hex) {
    if (c >= '0' && c <= '9') return c - '0';
    if (!hex) return -1;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The numbers of a comma-separated list; blanks around them are passed over, a field without a
// number is -1.
template <size_t N>
int ParseNumbers(std::string_view text, bool hex, std::array<int, N>& out) {
    // Fields the text never reaches keep this -1, so callers can tell a missing value from a
    // reported 0.
    out.fill(-1);
    size_t field = 0;
    int value = -1;
    for (char c : text) {
        if (c == ',') {
            if (field < N) out[field] = value;
            // Surplus fields are still counted but not stored, which keeps the index within out.
            ++field;
            value = -1;
            continue;
        }
        int digit = DigitValue(c, hex);
        if (digit < 0) continue;
        // The first digit replaces the -1 marker, later ones shift the value: hexadecimal "1F"
        // gives 1, then 1*16+15 = 31. Capping after each digit keeps a long run of digits from
        // overflowing int.
        value = (value < 0 ? 0 : value) * (hex ? 16 : 10) + digit;
        if (value > 0xFFFF) value = 0xFFFF;
    }
    // The last field has no comma after it, so it is stored here. Empty text therefore counts as
    // one field holding -1.
    if (field < N) out[field] = value;
    return static_cast<int>(std::min(field + 1, N));
}

// Turns a session speed code into an index the dialect can express. Code 0 means no limit and
// gives index 3; an index of 13 with a highest of 5 comes out as 5.
int32_t SpeedLimitIndex(int32_t code, int highest) {
    int index = code ? SpeedIndexOfCode(code) : kDefaultIndex;
    return std::clamp(index, 0, highest);
}

}  // namespace

// Classifies one modem line and extracts its values. Call results are tested first, mostly by
// prefix so that trailing text does not matter; "+F" reports are then looked up by name. Unknown
// lines stay kOther. The more specific "NO DIAL" must be tested before "NO ", or a missing dial
// tone would be taken for the general case.
Class2Report ParseClass2Report(Class2Dialect dialect, std::string_view line) {
    Class2Report report;
    report.fields.fill(-1);
    const bool hex = dialect == Class2Dialect::kClass20;
    if (line == "OK") report.kind = Class2Line::kOk;
    else if (StartsWith(line, "CONNECT")) report.kind = Class2Line::kConnect;
    else if (line == "ERROR" || StartsWith(line, "+FCERROR")) report.kind = Class2Line::kError;
    else if (StartsWith(line, "BUSY")) report.kind = Class2Line::kBusy;
    else if (StartsWith(line, "NO DIAL") || StartsWith(line, "LINE IN USE")) report.kind = Class2Line::kNoDialTone;
    else if (StartsWith(line, "NO ")) report.kind = Class2Line::kNoOther;
    else if (StartsWith(line, "DATA")) report.kind = Class2Line::kData;
    // "+FCERROR" also starts with "+F", but it already has its kind and leaves here without a
    // table lookup.
    if (report.kind != Class2Line::kOther || !StartsWith(line, "+F")) return report;

    const size_t colon = line.find(':');
    // Without a colon, substr takes the whole line as the name, and the value below stays empty.
    std::string_view name = line.substr(0, colon);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    // Names are compared whole, so "+FCS" and "+FCSI" cannot be confused, nor "+FCO" and "+FCON".
    for (const ReportName& entry : kReportNames)
        if (entry.name == name) report.kind = entry.kind;
    const std::string_view value = colon == std::string_view::npos ? std::string_view() : line.substr(colon + 1);
    switch (report.kind) {
        case Class2Line::kRemoteId:
            // The whole line is passed on, because ReportedStationId finds the start of the id
            // itself.
            report.id = ReportedStationId(line);
            break;
        case Class2Line::kCapabilities:
        case Class2Line::kSession:
        case Class2Line::kPollRequest:
            // The base matters: a speed field "D" is 13 in Class 2.0, while in Class 2 it holds no
            // digit and stays -1.
            ParseNumbers(value, hex, report.fields);
            break;
        case Class2Line::kHangUp:
        case Class2Line::kPageStatus:
        case Class2Line::kPostPage: {
            // Only the first number is wanted; the code is -1 when the report carries none.
            std::array<int, 1> first{};
            ParseNumbers(value, hex, first);
            report.code = first[0];
            break;
        }
        default:
            break;
    }
    return report;
}

// Extracts a station id from a report. A quoted id is taken between the quotes with its padding,
// or up to the line's end if the closing quote is missing. An unquoted one starts after the colon,
// failing that after an equals sign, failing that after six characters, and loses up to 20 leading
// blanks.
std::string ReportedStationId(std::string_view line) {
    std::string_view id;
    if (size_t quote = line.find('"'); quote != std::string_view::npos) {
        id = line.substr(quote + 1);
        if (size_t end = id.find('"'); end != std::string_view::npos) id = id.substr(0, end);
    } else {
        size_t at = line.find(':');
        if (at == std::string_view::npos) at = line.find('=');
        if (at != std::string_view::npos) id = line.substr(at + 1);
        else if (line.size() > 6) id = line.substr(6);
        size_t blanks = 0;
        while (blanks < id.size() && blanks < 20 && id[blanks] == ' ') ++blanks;
        id.remove_prefix(blanks);
    }
    // The cut to kStationIdLength comes after blank removal, so the blanks stripped from an
    // unquoted id do not use up its length.
    return PrintableStationId(std::string(id.substr(0, kStationIdLength)));
}

// Keeps the printable ASCII characters of an id, up to kStationIdLength of them. A quote is
// dropped because it would end the quoted string in the command early. Dropped characters do not
// count towards the length.
std::string CheckedStationId(std::string_view id) {
    std::string checked;
    for (char c : id) {
        // Bytes above 0x7F are dropped whether char is signed or not: they are either negative or
        // greater than 0x7E.
        if (c < 0x20 || c > 0x7E || c == '"') continue;
        if (checked.size() == kStationIdLength) break;
        checked += c;
    }
    return checked;
}

// Builds the session parameter command, forcing each value into the dialect's range. For vr 1,
// speedIndex 13, ln 2 and ec 1, Class 2.0 gets "AT+FIS=1,D,0,2,0,1,0,0", the speed in hexadecimal;
// Class 2 gets "AT+FDCC=1,5,0,2,0,1,0,0", the speed lowered to 5.
std::string Class2ParameterCommand(Class2Dialect dialect, int vr, int speedIndex, int ln, int ec) {
    const bool class20 = dialect == Class2Dialect::kClass20;
    char command[64];
    std::snprintf(command, sizeof command, class20 ? "AT+FIS=%d,%X,0,%d,0,%d,0,0" : "AT+FDCC=%d,%d,0,%d,0,%d,0,0",
                  vr ? 1 : 0, std::clamp(speedIndex, 0, class20 ? kHighestClass20Index : kHighestClass2Index),
                  std::clamp(ln, 0, 2), std::clamp(ec, 0, 2));
    return command;
}

// Returns an empty string when no usable character is left, which callers must take as "send
// nothing". Shorter ids are right-aligned in 20 columns: "12345" is sent with 15 blanks before it.
std::string Class2StationIdCommand(Class2Dialect dialect, std::string_view id) {
    const std::string checked = CheckedStationId(id);
    if (checked.empty()) return {};
    char command[48];
    std::snprintf(command, sizeof command, "%s\"%20s\"", dialect == Class2Dialect::kClass20 ? "AT+FLI=" : "AT+FLID=",
                  checked.c_str());
    return command;
}

const char* Class2TerminateCommand(Class2Dialect dialect) {
    return dialect == Class2Dialect::kClass20 ? "AT+FKS" : "AT+FK";
}

std::string Class2HangUpText(Class2Dialect dialect, int code) {
    // The codes are grouped by the phase they end; a Class 2.0 code's hexadecimal digits read as
    // the decimal Class 2 code of the same meaning.
    const int decimal = dialect == Class2Dialect::kClass20 ? (code >> 4) * 10 + (code & 0xF) : code;
    const char* phase = decimal == 0    ? "normal end"
                        : decimal < 10  ? "call placement and termination"
                        : decimal < 20  ? "transmit phase A"
                        : decimal < 40  ? "transmit phase B"
                        : decimal < 50  ? "transmit phase C"
                        : decimal < 70  ? "transmit phase D"
                        : decimal < 90  ? "receive phase B"
                        : decimal < 100 ? "receive phase C"
                        : decimal < 120 ? "receive phase D"
                                        : "other";
    char text[64];
    std::snprintf(text, sizeof text, dialect == Class2Dialect::kClass20 ? "%02X (%s)" : "%d (%s)", code, phase);
    return text;
}

// Sends the set-up commands in order. The session parameters must be accepted: any failure there
// is returned. For the later commands only a stopped port ends the sequence, so a refusal is
// tolerated.
int SetClass2Params(FaxLink& link, const FaxCallSettings& settings, Class2Dialect dialect, bool answering) {
    FaxSessionParams& s = link.session;
    const bool class20 = dialect == Class2Dialect::kClass20;
    // Must come before the session's speed limits are read below.
    ComputeSessionSpeeds(link, settings);
    // When answering, fine resolution is always offered; when calling, the low bit of the
    // session's resolution code decides.
    const int vr = answering ? 1 : (s.ResolutionCode & 1);
    const int highest = class20 ? kHighestClass20Index : kHighestClass2Index;
    const int br = SpeedLimitIndex(answering ? s.MaxRecvCode : s.MaxSendCode, highest);
    // Error correction has separate option bits for receiving and sending; with the relevant bit
    // clear, 0 is sent whatever modemEcm says.
    const int ecmBit = answering ? 0x2 : 0x4;
    const int ec = (settings.options & ecmBit) ? settings.modemEcm : 0;
    if (int r = CommandOk(link, Class2ParameterCommand(dialect, vr, br, s.PageLengthCode, ec))) return r;

    // Bit order as T.4 sends it, the modem's own copy quality check off, and (2.0) the flow
    // control the port uses. A modem that refuses one of them still works with its default.
    char modes[64];
    if (class20)
        std::snprintf(modes, sizeof modes, "AT+FBO=0;+FCR=1;+FNR=1,1,1,0;+FLO=%d", settings.hardwareFlow ? 2 : 1);
    else
        std::snprintf(modes, sizeof modes, "AT+FBOR=0;+FCR=1");
    if (int r = CommandOk(link, modes); PortStopped(r)) return r;
    if (class20) {
        char minimum[24];
        std::snprintf(minimum, sizeof minimum, "AT+FMS=%X",
                      std::clamp(answering ? link.minRecIndex : link.minSendIndex, 0, highest));
        if (int r = CommandOk(link, minimum); PortStopped(r)) return r;
    }
    const std::string id = Class2StationIdCommand(dialect, settings.localId);
    if (!id.empty()) {
        // The comparison also notices an id that was shortened; it is only logged, and the reduced
        // id is still sent.
        if (CheckedStationId(settings.localId) != settings.localId)
            link.port.Log("The station id is sent without the characters a fax id cannot hold");
        if (int r = CommandOk(link, id, kIdAnswerTicks); PortStopped(r)) return r;
    }
    if (answering && !settings.pollingFile.empty()) {
        // A document to be polled: the modem tells callers so in its DIS.
        if (int r = CommandOk(link, class20 ? "AT+FLP=1" : "AT+FLPL=1", kIdAnswerTicks); PortStopped(r)) return r;
    }
    return 0;
}

int SetClass2AnswerParams(FaxLink& link, const FaxCallSettings& settings) {
    return SetClass2Params(link, settings, Class2Dialect::kClass2, true);
}
int SetClass2CallParams(FaxLink& link, const FaxCallSettings& settings) {
    return SetClass2Params(link, settings, Class2Dialect::kClass2, false);
}
int SetClass20AnswerParams(FaxLink& link, const FaxCallSettings& settings) {
    return SetClass2Params(link, settings, Class2Dialect::kClass20, true);
}
int SetClass20CallParams(FaxLink& link, const FaxCallSettings& settings) {
    return SetClass2Params(link, settings, Class2Dialect::kClass20, false);
}

// Copies the agreed parameters into the session, replacing missing fields (-1) with usable values:
// 0 for resolution and scan time, index 3 for a speed absent or outside 0 to 13. The error
// correction field is returned, not stored.
int TakeClass2SessionReport(FaxSessionParams& s, const Class2Report& report) {
    const int vr = report.fields[kFieldVr];
    const int br = report.fields[kFieldBr];
    s.ResolutionCode = vr > 0 ? 1 : 0;
    s.SpeedIndex = br >= 0 && br <= kHighestClass20Index ? br : kDefaultIndex;
    s.ScanTimeIndex = std::max(report.fields[kFieldSt], 0);
    return std::max(report.fields[kFieldEc], 0);
}

// The session and the log keep the id with its padding; only the displayed copy is trimmed.
// snprintf cuts an id that does not fit RemoteId.
void TakeClass2RemoteId(FaxLink& link, const Class2Report& report) {
    std::snprintf(link.session.RemoteId, sizeof link.session.RemoteId, "%s", report.id.c_str());
    link.port.Log("Remote ID: " + report.id);
    std::string shown = report.id;
    while (!shown.empty() && shown.front() == ' ') shown.erase(shown.begin());
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    if (link.showNumberText) link.showNumberText("Fax ID: " + shown);
}

namespace {

// The end of a set-up that did not come to a session: the result, its status text, 1.
int SetupFailed(FaxLink& link, bool answering, int32_t result, const char* status) {
    // An answering side reports a missing answer under its own result code, so callers of this
    // function can pass kResultNoAnswer for both directions.
    if (answering && result == kResultNoAnswer) result = kResultNoFaxAnswer;
    StoreSessionResult(link, result);
    if (link.showStatus) link.showStatus(status);
    link.lastCommand.clear();
    return kSessionFailed;
}

// Nothing came in time (or the read failed): the modem is called back to command state first.
int SetupTimedOut(FaxLink& link, bool answering, const Class2Setup& setup) {
    // Once the remote side has shown itself as a fax, the failure is a broken fax connection, and
    // no AT is sent.
    if (setup.reportSeen) return SetupFailed(link, answering, kResultNoFaxConnection, kStatusNoFaxConnection);
    std::string answer;
    // The answer's content is not used. If the port stops here, its code is returned and no
    // session result is stored.
    if (int code = CommandAnswer(link, "AT", kAttentionTicks, answer); PortStopped(code)) return code;
    const int32_t result = link.session.CallAnswered ? kResultNoFaxAfterAnswer : kResultNoAnswer;
    return SetupFailed(link, answering, result, kStatusNoAnswer);
}

}  // namespace

// Reads modem lines until set-up succeeds (0), a poll is requested (kClass2PollRequested), it
// fails, or the port stops. The flags in setup are only ever set here, so reportSeen passed in as
// true selects the later time limit from the start.
int ParseClass2Response(FaxLink& link, Class2Dialect dialect, bool answering, Class2Setup& setup) {
    FaxSessionParams& s = link.session;
    const uint32_t start = link.port.Ticks();
    std::string line;
    for (;;) {
        // Both limits count from the same start, which a report does not move. With answerTicks
        // 1000 and phaseBTicks 600, a caller has 1000 ticks before the first report and 1600 in
        // total after it; an answering side then has 600.
        int limit = setup.reportSeen ? setup.phaseBTicks + (answering ? 0 : setup.answerTicks) : setup.answerTicks;
        // Recomputed for each line, so a stream of irrelevant lines cannot prolong the wait.
        int left = limit - static_cast<int>(link.port.Ticks() - start);
        if (left <= 0) return SetupTimedOut(link, answering, setup);
        int r = link.port.ReadResponse(left, line);
        if (PortStopped(r)) return r;
        if (r != 0) return SetupTimedOut(link, answering, setup);
        const Class2Report report = ParseClass2Report(dialect, line);
        switch (report.kind) {
            case Class2Line::kError:
            case Class2Line::kHangUp:
                // An error ends set-up the same way, but only a real hang-up report sets hungUp.
                if (report.kind == Class2Line::kHangUp) {
                    setup.hungUp = true;
                    link.port.Log("Hang-up " + Class2HangUpText(dialect, report.code));
                }
                if (setup.reportSeen)
                    return SetupFailed(link, answering, kResultNoFaxConnection, kStatusNoFaxConnection);
                return SetupFailed(link, answering, kResultNoAnswer, kStatusNoAnswer);
            case Class2Line::kRemoteId:
                TakeClass2RemoteId(link, report);
                setup.reportSeen = true;
                break;
            case Class2Line::kConnected:
            case Class2Line::kCapabilities:
                if (report.kind == Class2Line::kCapabilities) s.RemoteFine = report.fields[kFieldVr] > 0 ? 1 : 0;
                setup.reportSeen = true;
                break;
            case Class2Line::kPollRequest:
                setup.reportSeen = true;
                // Only noted here; the function returns for it when the modem's OK arrives.
                if (answering) setup.pollRequested = true;
                break;
            case Class2Line::kSession:
                TakeClass2SessionReport(s, report);
                // On the answering side the agreed resolution also decides FineMode; a caller's
                // FineMode is left alone.
                if (answering) s.FineMode = s.ResolutionCode;
                setup.reportSeen = true;
                break;
            case Class2Line::kNoDialTone:
                return SetupFailed(link, answering, kResultNoDialtone, kStatusNotConnected);
            case Class2Line::kBusy:
                // What busy means depends on progress: after a fax report it is a lost fax
                // connection, after an answered call a call without fax, and before either a busy
                // line for a caller or no fax for an answering side.
                if (setup.reportSeen)
                    return SetupFailed(link, answering, kResultNoFaxConnection, kStatusNoFaxConnection);
                if (s.CallAnswered) return SetupFailed(link, answering, kResultNoFaxAfterAnswer, kStatusBusy);
                return SetupFailed(link, answering, answering ? kResultNoFaxAnswer : kResultBusy, kStatusBusy);
            case Class2Line::kNoOther:
                return SetupFailed(link, answering, kResultNoAnswer, kStatusNoAnswer);
            case Class2Line::kOk:
                // Tested before reportSeen, which a poll request sets too; in the other order a
                // poll would pass for a normal session.
                if (setup.pollRequested) return kClass2PollRequested;
                if (setup.reportSeen) {
                    if (link.showStatus) link.showStatus(kStatusTraining);
                    return 0;
                }
                // An OK before any fax report does not complete the set-up, so reading goes on.
                break;
            default:
                break;
        }
    }
}

}  // namespace fax
