/*
 * Drives the wait for a modem's connect answer with scripted modem text and checks the returned
 * code and the state left behind. A test queues lines in a ScriptPort, a FaxLink ties that port to
 * the session parameters, and WaitAnswerConnect reads the lines and updates the link, the session
 * and the AnswerState. The text has to be queued before the wait begins, since the test itself is
 * blocked during it. Cases that must not see each other's leftovers build their own port, link and
 * state, while the session stays shared within a test.
 */
#include "kxdrv32/fax/answer_connect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kxdrv32/fax/tests/script_port.h"

namespace fax {
namespace {

TEST(ResponseField, CountsFieldsFromTheColonAndReadsHexAbove100) {
    // A missing field reads as 0: field 5 of a four-field answer, or field 1 of empty text. Field
    // 102 is field 2 read as hex, so 1A gives 0x1A, while plain field 2 stops at the A and gives
    // 1. Counting also works after an equals sign, as in S7=60.
    struct Case {
        const char* text;
        int n;
        int value;
    } cases[] = {
        {"+FCON: 1, 5, 0, 2", 2, 5}, {"+FCON: 1, 5, 0, 2", 1, 1},  {"+FCON: 1, 5, 0, 2", 4, 2},
        {"+FCON: 1, 5, 0, 2", 5, 0}, {"+FDCS:1,1A,0,2", 102, 0x1A}, {"+FDCS:1,1A,0,2", 2, 1},
        {"+F34: 14,1", 1, 14},       {"+F34: 14,1", 2, 1},          {"", 1, 0},
        {"S7=60", 1, 60},
    };
    for (const Case& c : cases) EXPECT_EQ(ResponseField(c.text, c.n), c.value) << c.text << " field " << c.n;
}

class AnswerConnect : public ::testing::Test {
protected:
    int Wait(const std::string& modemSays, int timeoutTicks = 100) {
        port.Send(modemSays);
        return WaitAnswerConnect(link, answer, timeoutTicks, "CONNECT");
    }
    ScriptPort port;
    FaxSessionParams session;
    FaxLink link{port, session};
    AnswerState answer;
};

// Result 0 is a fax connection, 12 a data call. With adaptiveAnswer 0 the rate is ignored; with 1
// the rate 9600 makes it a data call but the two-digit 96 does not; with 2 even a bare CONNECT is
// one.
TEST_F(AnswerConnect, ConnectIsAFaxConnectionAndARateAfterItADataCallWhenAdaptive) {
    struct Case {
        const char* modem;
        int adaptive;
        int result;
    } cases[] = {
        {"\r\nCONNECT\r\n", 0, 0},      {"\r\nCONNECT 9600\r\n", 0, 0}, {"\r\nCONNECT 9600\r\n", 1, 12},
        {"\r\nCONNECT 96\r\n", 1, 0},   {"\r\nCONNECT\r\n", 2, 12},
    };
    for (const Case& c : cases) {
        ScriptPort script;
        FaxLink caseLink{script, session};
        AnswerState state;
        state.adaptiveAnswer = c.adaptive;
        script.Send(c.modem);
        EXPECT_EQ(WaitAnswerConnect(caseLink, state, 100, "CONNECT"), c.result) << c.modem << c.adaptive;
    }
}

TEST_F(AnswerConnect, BusyNoCarrierAndSilenceAreNoAnswer) {
    for (const char* modem : {"\r\nBUSY\r\n", "\r\nNO CARRIER\r\n", ""}) {
        ScriptPort script;
        FaxLink caseLink{script, session};
        std::string status;
        caseLink.showStatus = [&](std::string_view text) { status = text; };
        AnswerState state;
        script.Send(modem);
        EXPECT_EQ(WaitAnswerConnect(caseLink, state, 100, "CONNECT"), kSessionFailed) << modem;
        EXPECT_EQ(caseLink.sessionResult, kResultNoAnswer) << modem;
        EXPECT_EQ(status, "Нет ответа");
    }
}

TEST_F(AnswerConnect, V34ReportSetsRateAndControlChannelBeforeConnect) {
    // The report counts from 1 and the session from 0, so 14,1 is stored as SpeedIndex 13 and
    // V34ControlRate 0.
    EXPECT_EQ(Wait("\r\n+F34: 14,1\r\n\r\nCONNECT\r\n"), 0);
    EXPECT_EQ(session.SpeedIndex, 13);
    EXPECT_EQ(session.V34ControlRate, 0);
    EXPECT_EQ(session.V34Active, 1);
    EXPECT_EQ(answer.lineMode, 3);
    EXPECT_EQ(answer.linePhase, 146);
    ScriptPort script;
    FaxLink other{script, session};
    script.Send("\r\n+F34: 20,2\r\n\r\nCONNECT\r\n");
    WaitAnswerConnect(other, answer, 100, "CONNECT");
    EXPECT_EQ(session.SpeedIndex, 13) << "an index out of range means the top rate";
    EXPECT_EQ(session.V34ControlRate, 1);
}

TEST_F(AnswerConnect, AdaptiveAnsweringFollowsDataAndFaxAnswers) {
    answer.adaptiveAnswer = 1;
    answer.handoffParam = 0x20;
    EXPECT_EQ(Wait("\r\nDATA\r\n\r\nCONNECT\r\n"), 12);

    ScriptPort script;
    FaxLink faxLink{script, session};
    AnswerState fax;
    fax.adaptiveAnswer = 1;
    fax.handoffParam = 0x20;
    script.Send("\r\nFAX\r\n\r\nCONNECT\r\n");
    EXPECT_EQ(WaitAnswerConnect(faxLink, fax, 100, "CONNECT"), 0);

    // DATA with no CONNECT within the 200 ticks fails the wait, yet adaptiveAnswer moves from 1 to
    // 2, the value at which a bare CONNECT counts as a data call.
    ScriptPort silent;
    FaxLink dataLink{silent, session};
    AnswerState data;
    data.adaptiveAnswer = 1;
    data.handoffParam = 0x20;
    silent.Send("\r\nDATA\r\n");
    EXPECT_EQ(WaitAnswerConnect(dataLink, data, 200, "CONNECT"), kSessionFailed);
    EXPECT_EQ(silent.commands, (std::vector<std::string>{"ATO"})) << "no answer after DATA: back on line";
    EXPECT_EQ(data.adaptiveAnswer, 2) << "a data call noted";
}

TEST_F(AnswerConnect, OtherLinesGoToTheCallerIdParserAndTheDemoLineConnectsAtOnce) {
    std::vector<std::string> seen;
    answer.parseCallerId = [&](std::string_view line) { seen.emplace_back(line); };
    EXPECT_EQ(Wait("\r\nNMBR = 5551234\r\n\r\nCONNECT\r\n"), 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"NMBR = 5551234"}));
    AnswerState demo;
    demo.demoLine = true;
    ScriptPort silent;
    FaxLink demoLink{silent, session};
    EXPECT_EQ(WaitAnswerConnect(demoLink, demo, 100, "CONNECT"), 0);
}

TEST_F(AnswerConnect, SpeedReductionOnlyOnV34OnceAndAboveTheFloor) {
    session.SpeedIndex = 5;
    EXPECT_EQ(RequestSpeedReduction(link, 0), 0);
    EXPECT_TRUE(port.written.empty()) << "not in V.34";
    session.V34Active = 1;
    // The second argument decides whether the floor counts: with index and floor both 5, the call
    // with 1 writes nothing and the first call with 0 writes the request. The repeated call with 0
    // adds no bytes.
    link.minSendIndex = 5;
    RequestSpeedReduction(link, 1);
    EXPECT_TRUE(port.written.empty()) << "at the floor";
    RequestSpeedReduction(link, 0);
    RequestSpeedReduction(link, 0);
    EXPECT_EQ(port.written, (std::vector<uint8_t>{0x10, 0x74, 0x10, 'l'}));
    EXPECT_TRUE(port.Logged("Speed reduction request 14400 -> 12000  74"));
}

}  // namespace
}  // namespace fax
