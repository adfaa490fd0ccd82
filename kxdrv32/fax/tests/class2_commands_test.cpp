// The Class 2 and 2.0 command sets: the parameter commands the engine builds, the report lines it
// reads, and the reader of the call set-up against a scripted modem.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kxdrv32/fax/class2_commands.h"
#include "kxdrv32/fax/session_parameters.h"
#include "kxdrv32/fax/tests/script_port.h"

namespace fax {
namespace {

// Fixed modem lines and settings go in, and exact kinds, values, command texts and results are
// expected back. The report and command tests call the parser and the builders alone. The set-up
// tests run the parameter senders against a port that records the commands and answers OK, so
// order and number of commands count. The reader tests queue the modem's lines in a scripted port
// first and then call ParseClass2Response, which leaves its outcome in its return value, in
// link.sessionResult and in session.RemoteId.
constexpr Class2Dialect k2 = Class2Dialect::kClass2;
constexpr Class2Dialect k20 = Class2Dialect::kClass20;

struct ReportCase {
    Class2Dialect dialect;
    const char* line;
    Class2Line kind;
    int vr, br, st;  // fields 0, 1 and 7; -2: not looked at
    // Hang-up cause, page status or post-page number, whichever the line carries. It is compared
    // for every row, so kinds without such a number must leave 0.
    int code;
    const char* id;
};

const ReportCase kReports[] = {
    {k2, "OK", Class2Line::kOk, -2, -2, -2, 0, ""},
    {k2, "CONNECT", Class2Line::kConnect, -2, -2, -2, 0, ""},
    {k2, "ERROR", Class2Line::kError, -2, -2, -2, 0, ""},
    {k2, "BUSY", Class2Line::kBusy, -2, -2, -2, 0, ""},
    {k2, "NO DIALTONE", Class2Line::kNoDialTone, -2, -2, -2, 0, ""},
    {k2, "LINE IN USE", Class2Line::kNoDialTone, -2, -2, -2, 0, ""},
    {k2, "NO CARRIER", Class2Line::kNoOther, -2, -2, -2, 0, ""},
    {k2, "+FCON", Class2Line::kConnected, -2, -2, -2, 0, ""},
    {k20, "+FCO", Class2Line::kConnected, -2, -2, -2, 0, ""},
    {k2, "+FDCS:1,5,0,2,0,0,0,3", Class2Line::kSession, 1, 5, 3, 0, ""},
    {k2, "+FDCS: 0,3,0,2,0,0,0,0", Class2Line::kSession, 0, 3, 0, 0, ""},
    // Class 2.0 values are hexadecimal: D is 33600 bit/s.
    {k20, "+FCS:1,D,0,2,0,0,0,0", Class2Line::kSession, 1, 13, 0, 0, ""},
    {k20, "+FIS:1,5,0,2,0,0,0,7", Class2Line::kCapabilities, 1, 5, 7, 0, ""},
    {k2, "+FDIS:1,5,0,2,0,0,0,5", Class2Line::kCapabilities, 1, 5, 5, 0, ""},
    {k2, "+FHNG:0", Class2Line::kHangUp, -2, -2, -2, 0, ""},
    {k2, "+FHNG:50", Class2Line::kHangUp, -2, -2, -2, 50, ""},
    {k20, "+FHS:50", Class2Line::kHangUp, -2, -2, -2, 0x50, ""},
    {k20, "+FHS:A1", Class2Line::kHangUp, -2, -2, -2, 0xA1, ""},
    {k2, "+FPTS:2,2200,0,0", Class2Line::kPageStatus, -2, -2, -2, 2, ""},
    {k20, "+FPS:1,0898,0000,0000,0000", Class2Line::kPageStatus, -2, -2, -2, 1, ""},
    {k2, "+FET:2", Class2Line::kPostPage, -2, -2, -2, 2, ""},
    {k20, "+FET:1", Class2Line::kPostPage, -2, -2, -2, 1, ""},
    {k2, "+FTC:1,5,0,2,0,0,0,0", Class2Line::kPollRequest, -2, -2, -2, 0, ""},
    {k2, "+FCFR", Class2Line::kTrainingOk, -2, -2, -2, 0, ""},
    // The id keeps the blanks after its opening quote.
    {k2, "+FCSI:\"  +49 30 1234\"", Class2Line::kRemoteId, -2, -2, -2, 0, "  +49 30 1234"},
    {k20, "+FTI:\"REMOTE 2\"", Class2Line::kRemoteId, -2, -2, -2, 0, "REMOTE 2"},
    {k20, "+FCI: 5551234", Class2Line::kRemoteId, -2, -2, -2, 0, "5551234"},
    // Control bytes become blanks, as in a Class 1 frame's id.
    {k2, "+FTSI:\"\x1b\x1b\x1b\x1b\x1b\x1b\x1b\x1b\x1b\x1b\x1b\x1b\x1b\x1b\x1b\x1b\x1b\x1b\x1b\x1b\"",
     Class2Line::kRemoteId, -2, -2, -2, 0, "                    "},
    {k20, "+FCI:\"A\x07\tB\x7f\"", Class2Line::kRemoteId, -2, -2, -2, 0, "A  B "},
    // A name that only begins like a known one is no report of it.
    {k20, "+FCSX:1", Class2Line::kOther, -2, -2, -2, 0, ""},
    {k2, "RING", Class2Line::kOther, -2, -2, -2, 0, ""},
};

TEST(Class2Reports, EachLineIsReadAsItsKindWithItsValues) {
    for (const ReportCase& c : kReports) {
        SCOPED_TRACE(c.line);
        Class2Report report = ParseClass2Report(c.dialect, c.line);
        EXPECT_EQ(report.kind, c.kind);
        // Only session and capability rows give fields; for the others -2 skips the compare, so
        // the table promises nothing about what their fields hold.
        if (c.vr != -2) {
            EXPECT_EQ(report.fields[kFieldVr], c.vr);
        }
        if (c.br != -2) {
            EXPECT_EQ(report.fields[kFieldBr], c.br);
        }
        if (c.st != -2) {
            EXPECT_EQ(report.fields[kFieldSt], c.st);
        }
        EXPECT_EQ(report.code, c.code);
        // Compared for every row too: a line that is no remote id must leave the id empty.
        EXPECT_EQ(report.id, c.id);
    }
}

TEST(Class2Reports, ASessionReportGivesRateResolutionAndScanTime) {
    FaxSessionParams s;
    // Field 0 is the resolution, field 1 the rate and field 7 the scan time: 1, D and 5 become
    // ResolutionCode 1, SpeedIndex 13 and ScanTimeIndex 5. The 1 in field 5 must not slip into any
    // of them.
    EXPECT_EQ(TakeClass2SessionReport(s, ParseClass2Report(k20, "+FCS:1,D,0,2,0,1,0,5")), 1);
    EXPECT_EQ(s.SpeedIndex, 13);
    EXPECT_EQ(s.ResolutionCode, 1);
    EXPECT_EQ(s.ScanTimeIndex, 5);
    // A rate outside the known ones counts as 9600.
    TakeClass2SessionReport(s, ParseClass2Report(k20, "+FCS:0,F,0,2,0,0,0,0"));
    // F is 15 and has no rate, so the index falls back to 3. The same session object is used
    // again, so the resolution going from 1 to 0 shows that a later report overwrites the earlier
    // one.
    EXPECT_EQ(s.SpeedIndex, 3);
    EXPECT_EQ(s.ResolutionCode, 0);
}

struct CommandCase {
    Class2Dialect dialect;
    // Inputs in the order Class2ParameterCommand takes them. They land in fields 0, 1, 3 and 5 of
    // the command; the other four fields are 0 in all the cases.
    int vr, index, ln, ec;
    const char* command;
};

// Values out of range are moved to the nearest end, not refused. In the last case 7, 11, 9, 9
// becomes 1, B, 2, 2: resolution stops at 1, length and error correction at 2, and rate 11 is in
// range for Class 2.0 and is written as a hexadecimal digit. For Class 2, rate 13 becomes 5 and -4
// becomes 0.
TEST(Class2Commands, ParametersAreNumbersInTheirFieldsRange) {
    const CommandCase cases[] = {
        {k2, 1, 5, 2, 0, "AT+FDCC=1,5,0,2,0,0,0,0"},
        {k2, 0, 3, 0, 1, "AT+FDCC=0,3,0,0,0,1,0,0"},
        // Class 2 knows no V.34 rate: 14400 is its highest; nothing below 2400.
        {k2, 1, 13, 2, 0, "AT+FDCC=1,5,0,2,0,0,0,0"},
        {k2, 1, -4, 2, 0, "AT+FDCC=1,0,0,2,0,0,0,0"},
        {k20, 1, 5, 2, 0, "AT+FIS=1,5,0,2,0,0,0,0"},
        {k20, 1, 13, 2, 2, "AT+FIS=1,D,0,2,0,2,0,0"},
        {k20, 7, 11, 9, 9, "AT+FIS=1,B,0,2,0,2,0,0"},
    };
    for (const CommandCase& c : cases) {
        std::string command = Class2ParameterCommand(c.dialect, c.vr, c.index, c.ln, c.ec);
        EXPECT_EQ(command, c.command);
        EXPECT_EQ(command.find('\0'), std::string::npos);
    }
}

TEST(Class2Commands, TheStationIdIsPrintableAtMostTwentyCharactersRightAligned) {
    // The id is filled with blanks on the left to 20 characters: "ENGINE 1" has 8 and gets 12
    // blanks, the number below has 14 and gets 6.
    EXPECT_EQ(Class2StationIdCommand(k2, "ENGINE 1"), "AT+FLID=\"            ENGINE 1\"");
    EXPECT_EQ(Class2StationIdCommand(k20, "+7 495 1234567"), "AT+FLI=\"      +7 495 1234567\"");
    // A quote would end the command's text, control characters have no place in a fax id.
    EXPECT_EQ(CheckedStationId("12\"34\r\nATZ\x01"), "1234ATZ");
    // Of 24 characters the first 20 stay; the tail is cut.
    EXPECT_EQ(CheckedStationId("123456789012345678901234"), "12345678901234567890");
    // The Cyrillic letters are dropped without a substitute, while the blank after them stays,
    // since CheckedStationId does not trim.
    EXPECT_EQ(CheckedStationId("Фирма 12"), " 12");
    EXPECT_EQ(Class2StationIdCommand(k2, ""), "");
    // Nothing is left of this id once it is filtered, so it must give no command, just like the
    // empty one. The emptiness that counts is that of the filtered id.
    EXPECT_EQ(Class2StationIdCommand(k20, "\"\r"), "");
}

// A port whose modem answers OK to every command it was given nothing else for.
class OkModem : public ScriptPort {
public:
    int SendCommand(std::string_view text) override {
        // Growth of the input is the only sign that the base class had a scripted answer for this
        // command, so the size has to be taken before the call. A script with an empty answer
        // would count as none and get OK.
        size_t before = input.size();
        ScriptPort::SendCommand(text);
        if (input.size() == before) Send("\r\nOK\r\n");
        return 0;
    }
};

class Class2Parameters : public ::testing::Test {
protected:
    Class2Parameters() {
        // Index 5 is 14400 bit/s, the highest rate the Class 2 command can carry, so without other
        // limits the commands below show a 5.
        session.ModemMaxSendCode = session.ModemMaxRecvCode = SpeedCode(5);
        session.PageLengthCode = 2;
        settings.localId = "ENGINE 1";
        link.minSendIndex = 1;
        link.minRecIndex = 3;
    }
    OkModem modem;
    FaxSessionParams session;
    // Built from modem and session, so it must stay declared after them: members are initialised
    // in the order of their declaration.
    FaxLink link{modem, session};
    FaxCallSettings settings;
};

TEST_F(Class2Parameters, CallingAndAnsweringSendTheirDialectsCommands) {
    session.ResolutionCode = 0;
    settings.options = 0x4;  // error correction when sending
    settings.modemEcm = 1;
    EXPECT_EQ(SetClass2CallParams(link, settings), 0);
    // The whole list is compared, so an extra command or another order fails as well. Both the
    // option bit and modemEcm are set here, and the sixth field is 1.
    EXPECT_EQ(modem.commands, (std::vector<std::string>{"AT+FDCC=0,5,0,2,0,1,0,0", "AT+FBOR=0;+FCR=1",
                                                        "AT+FLID=\"            ENGINE 1\""}));
    // Drops the calling commands, so that the next compare sees the answering ones alone.
    modem.commands.clear();
    settings.pollingFile = "poll.tif";
    settings.hardwareFlow = true;
    // The modem could do index 5, but the setting caps reception at 3, hence the 3 in AT+FIS. The
    // error correction bit set above is for sending, so the sixth field is 0 when answering.
    settings.maxRecRate = SpeedCode(3);
    EXPECT_EQ(SetClass20AnswerParams(link, settings), 0);
    EXPECT_EQ(modem.commands,
              (std::vector<std::string>{"AT+FIS=1,3,0,2,0,0,0,0", "AT+FBO=0;+FCR=1;+FNR=1,1,1,0;+FLO=2", "AT+FMS=3",
                                        "AT+FLI=\"            ENGINE 1\"", "AT+FLP=1"}));
}

TEST_F(Class2Parameters, AModemThatWasNotAskedItsRatesGets9600AndNoNul) {
    // Zero stands for a modem whose rates were not asked. The rate then falls back to index 3,
    // which is 9600, instead of a digit made from an unknown code.
    session.ModemMaxSendCode = 0;
    settings.localId.clear();
    EXPECT_EQ(SetClass2CallParams(link, settings), 0);
    ASSERT_FALSE(modem.commands.empty());
    EXPECT_EQ(modem.commands[0], "AT+FDCC=0,3,0,2,0,0,0,0");
    for (const std::string& c : modem.commands) EXPECT_EQ(c.find("FLID"), std::string::npos) << "no id, no AT+FLID";
}

TEST_F(Class2Parameters, ARefusedParameterCommandEndsTheSetUp) {
    // This is the first command the fixture's settings build. After its ERROR the set-up must
    // return at once, so the station id command is not sent.
    modem.Answer("AT+FDCC=0,5,0,2,0,0,0,0", "\r\nERROR\r\n");
    EXPECT_EQ(SetClass2CallParams(link, settings), kPortErrorAnswer);
    EXPECT_EQ(modem.commands.size(), 1u);
}

// The reader of the set-up: what the modem says after ATD or ATA, and the result it leaves.
struct SetupCase {
    const char* name;
    Class2Dialect dialect;
    bool answering;
    // Whether a voice had already answered this call; copied to session.CallAnswered before the
    // reader runs.
    bool callAnswered;
    const char* lines;
    // 0 when the fax call is set up, 1 when it failed, kClass2PollRequested when the caller wants
    // to fetch a document.
    int ret;
    int32_t result;
    const char* remoteId;
};

// Found by GoogleTest through the argument's namespace; without it a failing case would be printed
// as raw bytes.
void PrintTo(const SetupCase& c, std::ostream* os) { *os << c.name; }

// The same last line means different results depending on what came before it. BUSY alone is
// kResultBusy, after a remote id kResultNoFaxConnection, and after a voice answer
// kResultNoFaxAfterAnswer. NO CARRIER is kResultNoAnswer for a caller but kResultNoFaxAnswer when
// answering. Silence follows the same split: with no report it is kResultNoAnswer, after +FCON
// kResultNoFaxConnection.
const SetupCase kSetups[] = {
    {"Class2Fax", k2, false, false, "+FCON\r\n+FCSI:\"REMOTE 2\"\r\n+FDIS:1,5,0,2,0,0,0,0\r\nOK\r\n", 0, 0, "REMOTE 2"},
    {"Class20Fax", k20, true, false, "+FCO\r\n+FTI:\"REMOTE 3\"\r\n+FCS:1,D,0,2,0,0,0,0\r\nOK\r\n", 0, 0, "REMOTE 3"},
    {"ControlBytesInTheId", k2, true, false, "+FCON\r\n+FTSI:\"\x1b[2J\x1b]0;X\x07\"\r\n+FDCS:1,5,0,2,0,0,0,0\r\nOK\r\n", 0,
     0, " [2J ]0;X "},
    {"Busy", k2, false, false, "BUSY\r\n", 1, kResultBusy, ""},
    {"BusyAfterTheRemotesId", k2, false, false, "+FCSI:\"REMOTE\"\r\nBUSY\r\n", 1, kResultNoFaxConnection, "REMOTE"},
    {"BusyAfterAVoiceAnswer", k2, false, true, "BUSY\r\n", 1, kResultNoFaxAfterAnswer, ""},
    {"NoDialTone", k20, false, false, "NO DIALTONE\r\n", 1, kResultNoDialtone, ""},
    {"NoCarrier", k20, false, false, "NO CARRIER\r\n", 1, kResultNoAnswer, ""},
    {"NoCarrierAnswering", k20, true, false, "NO CARRIER\r\n", 1, kResultNoFaxAnswer, ""},
    {"HangUpAfterCapabilities", k20, false, false, "+FCO\r\n+FIS:1,5,0,2,0,0,0,0\r\n+FHS:21\r\n", 1,
     kResultNoFaxConnection, ""},
    {"ErrorBeforeReports", k2, false, false, "ERROR\r\n", 1, kResultNoAnswer, ""},
    {"NothingAtAll", k2, false, false, "", 1, kResultNoAnswer, ""},
    {"ReportsThenSilence", k2, false, false, "+FCON\r\n", 1, kResultNoFaxConnection, ""},
    {"CallerPolls", k2, true, false, "+FCON\r\n+FTC:1,5,0,2,0,0,0,0\r\nOK\r\n", kClass2PollRequested, 0, ""},
};

class Class2SetupReader : public ::testing::TestWithParam<SetupCase> {};

TEST_P(Class2SetupReader, EndsWithTheCallsResult) {
    const SetupCase& c = GetParam();
    ScriptPort modem;
    FaxSessionParams session;
    FaxLink link{modem, session};
    session.CallAnswered = c.callAnswered ? 1 : 0;
    std::string status;
    // Keeps the last status text only, so the check below is on what stays displayed when the
    // reader returns.
    link.showStatus = [&](std::string_view text) { status = text; };
    modem.Send(c.lines);
    Class2Setup setup;
    setup.answerTicks = 400;
    setup.phaseBTicks = 300;
    EXPECT_EQ(ParseClass2Response(link, c.dialect, c.answering, setup), c.ret);
    EXPECT_EQ(link.sessionResult, c.result);
    EXPECT_STREQ(session.RemoteId, c.remoteId);
    if (c.ret == 0) {
        EXPECT_EQ(status, "Определение скорости");
    }
    // A failed set-up must leave no command pending in the link. The poll case is neither 0 nor 1
    // and skips both checks.
    if (c.ret == 1) {
        EXPECT_TRUE(link.lastCommand.empty());
    }
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Lines, Class2SetupReader, ::testing::ValuesIn(kSetups),
                         [](const ::testing::TestParamInfo<SetupCase>& info) { return std::string(info.param.name); });

TEST(Class2SetupTime, TheReaderWaitsTheAnswerThenTheNegotiation) {
    ScriptPort modem;
    FaxSessionParams session;
    FaxLink link{modem, session};
    Class2Setup setup;
    setup.answerTicks = 400;
    setup.phaseBTicks = 300;
    const uint32_t start = modem.now;
    EXPECT_EQ(ParseClass2Response(link, k2, false, setup), 1);
    // Nothing came: the answer wait, then the modem is called back with AT.
    EXPECT_GE(modem.now - start, 400u);
    // The script port's clock advances by at least 400 but less than 700 ticks, so the negotiation
    // wait of 300 is not added in full when no connection was reported.
    EXPECT_LT(modem.now - start, 400u + 300u);
    EXPECT_EQ(modem.commands, (std::vector<std::string>{"AT"}));
}

}  // namespace
}  // namespace fax
