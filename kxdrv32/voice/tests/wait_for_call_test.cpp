// Waiting for calls: rings counted to the line's limit, caller-ID lines, distinctive ring types,
// and the ends of a wait that takes no call.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "kxdrv32/voice/call_settings.h"
#include "kxdrv32/voice/modem_call_line.h"
#include "kxdrv32/voice/tests/timed_port.h"
#include "kxdrv32/voice/wait_for_call.h"

namespace voice {
namespace {

using fax::FaxLink;
using fax::FaxSessionParams;

constexpr uint32_t kRingPeriod = 90;  // ticks: a ring every 5 s
constexpr int kRequestStopForTest = 1;  // any other raised state: a stop

class WatchedLine : public ModemCallLine {
public:
    using ModemCallLine::ModemCallLine;
    void AnnounceRing(int ring, int) override { announced.push_back(ring); }
    void RingTyped(const std::vector<uint8_t>& cadence, int type) override { typed.push_back({cadence, type}); }
    int RingLimit(int limit, bool firstRing) override {
        if (firstRing) ++counts;
        return limit - lowerBy;
    }
    void CallerIdentified(const CallerId& caller) override { callers.push_back(caller.number); }
    bool AnswerNowRequested() override { return answerNow; }
    int InterruptedState() override { return state; }
    void ClearInterruptedState() override { state = 0; }
    bool FollowUpModeSet() override { return followUp; }
    int CommandWhileStopping(std::string_view command, int) override {
        stopCommands.emplace_back(command);
        return 0;
    }
    int state = 0;
    bool followUp = false;
    std::vector<std::string> stopCommands;
    std::vector<int> announced;
    std::vector<std::pair<std::vector<uint8_t>, int>> typed;  // the rings shown as typed
    std::vector<std::string> callers;
    bool answerNow = false;
    int lowerBy = 0;  // the toll saver of the line with new messages
    int counts = 0;   // the first rings that counted the messages
};

class Waiting : public ::testing::Test {
protected:
    Waiting() : link(port, session), line(link) {
        line.waitSettings.ringLimitOfType = {2, 1, 1, 1, 1};
    }
    void Rings(int count, const std::string& text = "RING") {
        for (int i = 0; i < count; ++i) port.At(10 + kRingPeriod * i, text);
    }
    // Caller-ID report lines between the first two rings of a modem that delivers them.
    void CallerIdBetweenRings(const std::vector<std::string>& lines) {
        line.waitSettings.pCid = true;
        port.Answer("AT#CID=1", "\r\nOK\r\n");
        port.At(10, "RING");
        for (size_t i = 0; i < lines.size(); ++i) port.At(40 + static_cast<uint32_t>(i), lines[i]);
        port.At(10 + kRingPeriod, "RING");
    }

    test::TimedPort port;
    FaxSessionParams session;
    FaxLink link;
    WatchedLine line;
};

TEST_F(Waiting, TheCallIsTakenAtTheLinesRingCount) {
    line.waitSettings.ringLimitOfType[0] = 3;
    Rings(4);
    EXPECT_EQ(line.WaitForCall(), 0);
    EXPECT_EQ(line.ringState.ringCount, 3);
    EXPECT_TRUE(line.ringState.incomingCall);
    EXPECT_EQ(line.announced, (std::vector<int>{1, 2, 3}));
    EXPECT_LT(port.now, 1000u + 10 + 3 * kRingPeriod) << "the fourth ring is left for the receiver";
}

TEST_F(Waiting, AnAonAnswerModeTakesTheCallOffHookForTheExchangesNumber) {
    // Modem AON on a chip whose register command and number report the modem script plays.
    line.waitSettings.answerMode[0] = kAnswerAon | kAnswerFax;
    line.aonSettings.aonType = kAonModemDecodes;
    line.aonSettings.chipId = 33;
    line.aonSettings.chipFlags = kChipAonReportsNumber;
    line.aonSettings.callerIdCommand = "AT#CID=1";
    port.Answer("ATS123=20S122=10", "OK\r\n");
    port.Answer("AT#CID=1", "OK\r\nRING\r\nNMBR = 76543212\r\n");
    Rings(2);
    EXPECT_EQ(line.WaitForCall(), 0);
    EXPECT_TRUE(port.SentCommand("ATS123=20S122=10"));
    EXPECT_EQ(line.ringState.caller.number, "[7654321]");
    EXPECT_EQ(line.callers.back(), "[7654321]");
}

TEST_F(Waiting, WithoutAonInTheAnswerModeTheCallIsNotTakenOffHookForIt) {
    line.aonSettings.aonType = kAonModemDecodes;
    line.aonSettings.chipId = 33;
    Rings(2);
    EXPECT_EQ(line.WaitForCall(), 0);
    EXPECT_FALSE(port.SentCommand("ATS123=20S122=10"));
}

TEST_F(Waiting, RingsThatStopBeforeTheLimitAreAMissedCall) {
    line.waitSettings.ringLimitOfType[0] = 4;
    Rings(2);
    EXPECT_EQ(line.WaitForCall(), 1);
    EXPECT_EQ(link.sessionResult, kResultRingsStopped);
    EXPECT_TRUE(line.ringState.incomingCall);
}

TEST_F(Waiting, OneRingThenSilenceStartsTheWaitOver) {
    line.waitSettings.ringLimitOfType[0] = 2;
    port.At(10, "RING");
    port.At(10 + 400, "RING");  // more than 12 s later: a new call
    port.At(10 + 400 + kRingPeriod, "RING");
    EXPECT_EQ(line.WaitForCall(), 0);
    EXPECT_EQ(line.ringState.ringCount, 2);
    EXPECT_EQ(line.announced, (std::vector<int>{1, 1, 2}));
}

TEST_F(Waiting, AConnectionReportedWhileIdleEndsTheWait) {
    port.At(10, "CONNECT");
    EXPECT_EQ(line.WaitForCall(), 1);
    EXPECT_EQ(link.sessionResult, fax::kResultErrorAnswer);
}

TEST_F(Waiting, CallerIdLinesBetweenRingsNameTheCaller) {
    CallerIdBetweenRings({"DATE = 1216", "TIME = 2359", "NMBR = 4951234567", "NAME = SMITH"});
    EXPECT_EQ(line.WaitForCall(), 0);
    EXPECT_EQ(line.ringState.caller.number, "[4951234567]");
    EXPECT_EQ(line.ringState.caller.name, "SMITH");
    EXPECT_EQ(line.ringState.caller.date, "1216");
}

TEST_F(Waiting, TheCallerIdReportsTakenBetweenRingsAreLogged) {
    CallerIdBetweenRings({"MESG = 0 4 2", "NMBR = 555-12-34", "NAME = O"});
    EXPECT_EQ(line.WaitForCall(), 0);
    EXPECT_EQ(line.ringState.caller.name, "");
    for (const char* text : {"CID_Mesg:042", "Tnumber: [5551234]", "CID_Name:O, ignore"})
        EXPECT_TRUE(port.Logged(text)) << text;
}

TEST(WaitingOptions, TheCallerIdOptionsNameTheSourceTheSpeechAndTheRingSchedules) {
    struct Case {
        int32_t answerMode, aonType;
        bool pCid, emulCid, useModemSetting, modemFormat, show, speak;
        int32_t ttsOptions, acceptRingMode;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {0, 0, false, false, false, false, false, false, 0, 0, {"~AON/CID Off", "~Ring Schedules:  Type0: \"1-3\""}},
        {0, 0, true, false, false, false, true, false, 1, 0,
         {"~CID, Show On, Speak Off", "~TTS: v.5, \"Elena\"", "~Ring Schedules:  Type0: \"1-3\""}},
        {kAnswerAon, 0, false, true, false, false, false, true, 0, 0x6,
         {"~AON&EmulCID(Movrafax), Show Off, Speak On", "~Ring Schedules:  Type1: \"2\"  Type2: \"\""}},
        {kAnswerAon, 2, true, false, true, true, false, false, 4, 0x3,
         {"~AON(ModemSetting&ModemFormat), Show Off, Speak Off", "~Ring Schedules:  Type0: \"1-3\"  Type1: \"2\""}},
        {kAnswerAon, 2, false, false, true, false, false, false, 0, 0,
         {"~AON(ModemSetting&MovraFormat), Show Off, Speak Off", "~Ring Schedules:  Type0: \"1-3\""}},
        {kAnswerAon, 2, false, false, false, false, false, false, 0, 0,
         {"~AON(Modem&UserSetting), Show Off, Speak Off", "~Ring Schedules:  Type0: \"1-3\""}},
    };
    for (const Case& c : cases) {
        WaitSettings w;
        w.pCid = c.pCid;
        w.directAcceptRingMode = c.acceptRingMode;
        CallerIdOptions& o = w.callerIdOptions;
        o.aonType = c.aonType;
        o.emulCid = c.emulCid;
        o.aonUseModemSetting = c.useModemSetting;
        o.aonModemFormat = c.modemFormat;
        o.showPanel = c.show;
        o.speak = c.speak;
        o.ttsOptions = c.ttsOptions;
        o.ttsVersion = 5;
        o.ttsName = "Elena";
        o.ringSchedules = {"1-3", "2", "", "", ""};
        EXPECT_EQ(CallerIdOptionLines(w, c.answerMode), c.lines) << c.lines.front();
    }
}

TEST(WaitingOptions, TheCallsHandOffAndPrintingAreLoggedWhenTheWaitEnds) {
    struct Case {
        int32_t handoff;
        bool autoRecPrint, quickPrint;
        const char *handoffLine, *printLine;
    };
    const Case cases[] = {
        {0x2, false, false, "~Data Call Handoff: Off", "~FaxAutoPrint: Off"},
        {0x1 | 0x2 | 0x20, true, true, "~Data Call Handoff: If silence to pass in DATA-mode; Adaptive2",
         "~FaxAutoPrint: During reception"},
        {0x1 | 0x40, true, false, "~Data Call Handoff: Adaptive1", "~FaxAutoPrint"},
        {0x1, true, false, "~Data Call Handoff:", "~FaxAutoPrint"},
    };
    for (const Case& c : cases) {
        test::TimedPort port;
        FaxSessionParams session;
        FaxLink link(port, session);
        WatchedLine line(link);
        line.waitSettings.ringLimitOfType = {2, 1, 1, 1, 1};
        for (AnswerSettings& a : line.waitSettings.answers) a.handoff = c.handoff;
        line.waitSettings.autoRecPrint = c.autoRecPrint;
        line.waitSettings.quickPrint = c.quickPrint;
        for (int i = 0; i < 2; ++i) port.At(10 + kRingPeriod * i, "RING");
        EXPECT_EQ(line.WaitForCall(), 0);
        EXPECT_TRUE(port.Logged(c.handoffLine)) << c.handoffLine;
        EXPECT_TRUE(port.Logged(c.printLine)) << c.printLine;
        // Logged when the wait starts and again after its break.
        EXPECT_EQ(std::count(port.log.begin(), port.log.end(), "~AON/CID Off"), 2);
    }
}

TEST_F(Waiting, AModemRefusingTheCallerIdCommandIsAskedTheOtherWay) {
    line.waitSettings.pCid = true;
    port.Answer("AT#CID=1", "\r\nERROR\r\n");
    port.Answer("AT+VCID=1", "\r\nERROR\r\n");
    Rings(2);
    EXPECT_EQ(line.WaitForCall(), 0);
    EXPECT_EQ(port.commands, (std::vector<std::string>{"AT#CID=1", "AT+VCID=1"}));
    EXPECT_EQ(line.ringState.caller.number, "[x]") << "no caller ID by the second ring: unknown caller";
}

TEST_F(Waiting, ClipLinesGiveTheNumberAndOnlyFaxCringsCount) {
    line.waitSettings.chipFlags = kChipClipFamily;
    port.Answer("AT+CRC=1;+CLIP=1", "\r\nOK\r\n");
    port.At(10, "+CRING: VOICE");
    port.At(20, "+CLIP: \"1234567\",129");
    port.At(10 + kRingPeriod, "+CRING: FAX");
    port.At(10 + 2 * kRingPeriod, "+CRING: FAX");
    EXPECT_EQ(line.WaitForCall(), 0);
    EXPECT_EQ(line.ringState.caller.number, "[1234567]");
    EXPECT_EQ(line.ringState.ringCount, 2);
    EXPECT_TRUE(port.input.empty());
}

// The line's toll saver lowers the limit of every ring; the messages are counted on the first.
TEST_F(Waiting, TheLineCanLowerTheRingsToAnswer) {
    line.waitSettings.ringLimitOfType[0] = 5;
    line.lowerBy = 2;
    Rings(5);
    EXPECT_EQ(line.WaitForCall(), 0);
    EXPECT_EQ(line.ringState.ringCount, 3);
    EXPECT_EQ(line.ringState.ringLimit, 3);
    EXPECT_EQ(line.counts, 1);
}

TEST_F(Waiting, TheAnswerKeyTakesTheCallWithTheCountsAsTheyAre) {
    line.waitSettings.ringLimitOfType[0] = 5;
    line.answerNow = true;
    EXPECT_EQ(line.WaitForCall(), 0);
    EXPECT_EQ(line.ringState.ringCount, 5);
}

// A modem whose profile names its own caller-ID line: the number follows the profile's keyword
// and separator.
TEST(CallerIdText, TheProfilesOwnKeywordAndSeparatorAreRead) {
    ChipProfile chip{};
    std::strcpy(chip.callerIdKeyword, "XNUM");
    std::strcpy(chip.callerIdSeparator, "=");
    CallerIdFormat format;
    TakeProfileCallerIdFormat(chip, format);
    EXPECT_EQ(format.keyword, "XNUM");
    EXPECT_EQ(format.separator, '=');
    CallerId caller;
    EXPECT_TRUE(ParseCallerIdText("XNUM=5551234", caller, format));
    EXPECT_EQ(caller.number, "[5551234]");
    CallerIdFormat plain;
    CallerId other;
    EXPECT_FALSE(ParseCallerIdText("XNUM=5551234", other, plain)) << "an unknown line without the profile";
    // A profile without a keyword of its own leaves the format empty.
    TakeProfileCallerIdFormat(ChipProfile{}, format);
    EXPECT_TRUE(format.keyword.empty());
    EXPECT_EQ(format.separator, 0);
}

// The line's state breaks a read of the ring loop off: each state ends the wait its own way.
TEST_F(Waiting, TheLinesStateEndsTheWaitItsOwnWay) {
    struct Row {
        const char* what;
        int state;
        bool followUp;
        int rings;  // counted before the state is raised
        int result;
        int ringCount;
        bool dataClass;
        int32_t sessionResult;
    };
    const Row rows[] = {
        {"answer key", kLineAnswerKey, false, 1, 0, 4, false, 0},
        {"answer key for a follow-up mode", kLineAnswerKey, true, 1, kWaitCancelled, 1, false, 0},
        {"missed call after two rings", kLineMissedCall, false, 2, 1, 2, false, kResultRingsStopped},
        {"the engine closes", kLineClosing, false, 1, kWaitCancelled, 1, false, 0},
        {"a stop", kRequestStopForTest, false, 1, kWaitCancelled, 1, true, 0},
        {"nothing raised", 0, false, 1, fax::kPortAbort, 1, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        test::TimedPort p;
        FaxSessionParams s;
        FaxLink l(p, s);
        WatchedLine w(l);
        w.waitSettings.ringLimitOfType = {4, 1, 1, 1, 1};
        for (int i = 0; i < row.rings; ++i) p.At(10 + kRingPeriod * i, "RING");
        p.AbortAt(10 + kRingPeriod * (row.rings - 1) + 20);
        w.state = row.state;
        w.followUp = row.followUp;
        EXPECT_EQ(w.WaitForCall(), row.result);
        EXPECT_EQ(w.ringState.ringCount, row.ringCount);
        EXPECT_EQ(w.stopCommands == std::vector<std::string>{"AT+FCLASS=0"}, row.dataClass);
        EXPECT_EQ(l.sessionResult, row.sessionResult);
        if (row.state == kLineAnswerKey && !row.followUp) {
            EXPECT_EQ(w.state, 0) << "the answer key's state is taken";
        }
    }
}

// One ring and then the line thread's missed-call state: the counts start over and the wait goes on.
TEST_F(Waiting, AMissedCallStateAfterOneRingStartsTheWaitOver) {
    line.waitSettings.ringLimitOfType[0] = 2;
    port.At(10, "RING");
    port.AbortAt(40);
    port.At(200, "RING");
    port.At(200 + kRingPeriod, "RING");
    line.state = kLineMissedCall;
    EXPECT_EQ(line.WaitForCall(), 0);
    EXPECT_EQ(line.ringState.ringCount, 2);
    EXPECT_EQ(line.announced, (std::vector<int>{1, 1, 2}));
}

TEST_F(Waiting, AVoiceAnswerModeFallsBackToTheFaxReceiver) {
    line.waitSettings.answerMode[0] = kAnswerGreeting | kAnswerRecord | kAnswerFax;
    Rings(2);
    EXPECT_EQ(line.WaitForCall(), 0);
    EXPECT_TRUE(port.Logged("!! Answering machine not available: the call is answered as fax"));
}

// Distinctive rings.

TEST(RingCadence, RowsMatchAPatternThatEndsWhereTheirMinimaDo) {
    CadenceRows rows;
    rows.min.fill(1);  // rows C and D have no end: they never match
    rows.max.fill(1);
    std::copy_n(std::begin({4, 0, 0, 0, 0, 0, 0, 0, 7, 3, 7, 0, 0, 0, 0, 0}), 16, rows.min.begin());
    std::copy_n(std::begin({6, 0, 0, 0, 0, 0, 0, 0, 9, 5, 9, 0, 0, 0, 0, 0}), 16, rows.max.begin());
    EXPECT_EQ(MatchRingCadence(rows, {5}), 1);
    EXPECT_EQ(MatchRingCadence(rows, {8, 4, 8}), 2);
    EXPECT_EQ(MatchRingCadence(rows, {8, 4, 8, 4, 8}), 0) << "a longer pattern is not type B";
    EXPECT_EQ(MatchRingCadence(rows, {3}), 0);
    CadenceRows full;
    full.min.fill(1);
    full.max.fill(50);
    EXPECT_EQ(MatchRingCadence(full, {5, 5, 5, 5, 5, 5, 5, 5}), 0) << "a row without an end never matches";
}

TEST(RingCadence, ARingLineNamesItsType) {
    EXPECT_EQ(RingTypeOfLine("RING"), 0);
    EXPECT_EQ(RingTypeOfLine("RING B"), 2);
    EXPECT_EQ(RingTypeOfLine("RING 3"), 3);
    EXPECT_EQ(RingTypeOfLine("RING 7"), 0);
    EXPECT_EQ(ClipNumber("+CLIP: \"1234567\",129"), "[1234567]");
}

struct CidCase {
    const char* line;
    bool pCid;
    int32_t ignore;
    bool taken;
    const char* number;
    const char* name;
};

const CidCase kCidLines[] = {
    {"NMBR = 555", true, 1, true, "[555]", ""},
    {"NMBR = 5", true, 1, false, "", ""},                       // one digit is no number with pCID
    {"NMBR = 5", false, 1, true, "[5]", ""},
    {"NMBR = 555-12-34", true, 1, true, "[5551234]", ""},
    {"DDN_NMBR= 111 NMBR = 222", true, 1, true, "[222]", ""},   // DDN_NMBR passed over by default
    {"DDN_NMBR = 111", true, 0, true, "[111]", ""},
    {"DDN_NMBR = 111", true, 1, false, "", ""},
    {"NMBR = 222", true, 2, false, "", ""},                     // NMBR passed over
    {"CALLER NUMBER: 4951234567", true, 1, true, "[4951234567]", ""},
    {"Caller ID: 777 NAME=X", true, 1, true, "[777]", ""},      // no name after the ':' family
    {"CID: 888", true, 1, true, "[888]", ""},
    {"DDN=999", true, 1, true, "[999]", ""},
    {"DDN=999", true, 4, false, "", ""},
    {"NAME = IVANOV", true, 1, true, "", "IVANOV"},
    {"NAME = O", true, 1, false, "", ""},                       // private
    {"NAME = p", true, 1, false, "", ""},                       // not available
    {"NAME: PETROV", true, 1, true, "", "PETROV"},
    {"DATE = 0101", true, 1, false, "", ""},
    {"RING", true, 1, false, "", ""},
};

TEST(CallerIdText, ReportLinesGiveTheNumberAndTheName) {
    for (const CidCase& c : kCidLines) {
        CallerId caller;
        CallerIdFormat format;
        format.pCid = c.pCid;
        format.ignore = c.ignore;
        EXPECT_EQ(ParseCallerIdText(c.line, caller, format), c.taken) << c.line;
        EXPECT_EQ(caller.number, c.number) << c.line;
        EXPECT_EQ(caller.name, c.name) << c.line;
    }
    CallerId caller;
    CallerIdFormat format;
    format.aonMask = "495";
    EXPECT_TRUE(ParseCallerIdText("NMBR = 4951234567", caller, format));
    EXPECT_EQ(caller.number, "[1234567]") << "the local prefix is left out";
    EXPECT_FALSE(ParseCallerIdText("MESG = 0 1 2", caller, format));
    EXPECT_EQ(caller.message, "012");
    format.processed = true;
    EXPECT_FALSE(ParseCallerIdText("NMBR = 5550000", caller, format));
    EXPECT_EQ(caller.number, "[1234567]") << "a processed caller keeps the number";
}

TEST_F(Waiting, ALongOffTimeCompletesTheCadenceAndTheRingLineIsIgnored) {
    WaitSettings& w = line.waitSettings;
    w.directAcceptRingMode = 0x13;  // ordinary rings, A and D
    w.cadences.min[0] = 4;
    w.cadences.max[0] = 6;
    port.Answer("at+vdr=1,6", "\r\nOK\r\n");
    port.At(10, "DRON=5");
    port.At(11, "RING");
    port.At(40, "DROF=40");
    EXPECT_EQ(line.WaitForCall(), 0);
    EXPECT_EQ(line.ringState.ringType, 1);
    EXPECT_EQ(line.ringState.ringCount, 1);
    EXPECT_TRUE(port.Logged("RingType 1 at {0,1,4}"));
    EXPECT_TRUE(port.SentCommand("at+vdr=1,6"));
}

TEST_F(Waiting, ARingOfATypeTheLineDoesNotAnswerIsNotCounted) {
    WaitSettings& w = line.waitSettings;
    w.directAcceptRingMode = 0x1;
    w.initString = "ATZ+VDR=1,6";  // the modem reports cadences already
    w.ringLimitOfType[0] = 1;
    port.At(10, "RING B");
    port.At(10 + kRingPeriod, "RING");
    EXPECT_EQ(line.WaitForCall(), 0);
    EXPECT_EQ(line.ringState.ringType, 0);
    EXPECT_EQ(line.announced, (std::vector<int>{1}));
    EXPECT_TRUE(port.commands.empty());
}

TEST_F(Waiting, ThePauseAfterTheLastReportCompletesAPattern) {
    WaitSettings& w = line.waitSettings;
    w.directAcceptRingMode = 0x4;  // type B only
    w.cadences.min = {0, 0, 0, 0, 0, 0, 0, 0, 7, 3, 7, 0};
    w.cadences.max = {0, 0, 0, 0, 0, 0, 0, 0, 9, 5, 9, 0};
    w.initString = "+vdr=1,6";
    port.At(10, "DRON=8");
    port.At(20, "DROF=4");
    port.At(30, "DRON=8");
    EXPECT_EQ(line.WaitForCall(), 0);
    EXPECT_EQ(line.ringState.ringType, 2);
    // The line shows the ring it typed, with its cadence.
    ASSERT_EQ(line.typed.size(), 1u);
    EXPECT_EQ(line.typed[0].first, (std::vector<uint8_t>{8, 4, 8}));
    EXPECT_EQ(line.typed[0].second, 2);
}

}  // namespace
}  // namespace voice
