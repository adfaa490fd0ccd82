// Dialling: the dial commands a number becomes, the call results the modem's lines give, and the
// fax branch of call placement.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "kxdrv32/core/settings/line_settings.h"
#include "kxdrv32/fax/session_parameters.h"
#include "kxdrv32/voice/call_placement.h"
#include "kxdrv32/voice/call_settings.h"
#include "kxdrv32/voice/modem_call_line.h"
#include "kxdrv32/voice/tests/timed_port.h"

namespace voice {
namespace {

using fax::FaxLink;
using fax::FaxSessionParams;

class Dialling : public ::testing::Test {
protected:
    Dialling() : link(port, session), line(link) {}

    test::TimedPort port;
    FaxSessionParams session;
    FaxLink link;
    ModemCallLine line;
};

struct DialResultCase {
    const char* name;
    std::string modemLine;  // empty: the modem says nothing
    bool answered;
    int wait;
    int32_t result;
};

class DialResults : public Dialling, public ::testing::WithParamInterface<DialResultCase> {};

TEST_P(DialResults, TheModemsLineGivesTheCallsResult) {
    const DialResultCase& c = GetParam();
    session.CallAnswered = c.answered ? 1 : 0;
    if (!c.modemLine.empty()) port.At(20, c.modemLine);
    EXPECT_EQ(WaitDialResult(link, DialState{}, 200, "CONNECT"), c.wait);
    EXPECT_EQ(link.sessionResult, c.result);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DialResults,
    ::testing::Values(DialResultCase{"Connect", "CONNECT", false, 0, 0},
                      DialResultCase{"ConnectWithRate", "CONNECT 9600", false, 0, 0},
                      DialResultCase{"VoiceConnect", "VCON", false, 0, 0},
                      DialResultCase{"Busy", "BUSY", false, 1, fax::kResultBusy},
                      DialResultCase{"BusyAfterAnswer", "BUSY", true, 1, fax::kResultNoFaxAfterAnswer},
                      DialResultCase{"NoDialtone", "NO DIALTONE", false, 1, fax::kResultNoDialtone},
                      DialResultCase{"LineInUse", "LINE IN USE", false, 1, fax::kResultNoDialtone},
                      DialResultCase{"NoAnswer", "NO ANSWER", false, 1, fax::kResultNoAnswer},
                      DialResultCase{"NoCarrier", "NO CARRIER", false, 1, fax::kResultNoAnswer},
                      DialResultCase{"HangUpReport", "+FHNG:10", true, 1, fax::kResultNoFaxAfterAnswer},
                      DialResultCase{"Blacklisted", "BLACKLISTED", false, 1, kResultDialBlocked},
                      DialResultCase{"Delayed", "DELAYED", false, 1, kResultDialDelayed},
                      DialResultCase{"Error", "ERROR", false, 1, fax::kResultErrorAnswer},
                      DialResultCase{"Silence", "", false, 1, fax::kResultNoAnswer},
                      DialResultCase{"SilenceAfterAnswer", "", true, 1, fax::kResultNoFaxAfterAnswer}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Dialling, OkIsExpectedAsAWholeLineAndOtherLinesAreIgnored) {
    port.At(5, "RINGING");
    port.At(6, "OKAY");
    port.At(7, "OK");
    EXPECT_EQ(WaitDialResult(link, DialState{}, 100, "OK"), 0);
    EXPECT_TRUE(port.input.empty());
}

TEST_F(Dialling, AV34ConnectionTakesItsRates) {
    port.At(5, "+F34: 14,1");
    port.At(6, "CONNECT");
    EXPECT_EQ(WaitDialResult(link, DialState{}, 100, "CONNECT"), 0);
    EXPECT_EQ(session.SpeedIndex, 13);
    EXPECT_EQ(session.V34ControlRate, 0);
    EXPECT_EQ(session.V34Active, 1);
}

TEST_F(Dialling, SilenceEndsTheModemsDiallingWithAnAt) {
    EXPECT_EQ(WaitDialResult(link, DialState{}, 100, "CONNECT"), 1);
    ASSERT_FALSE(port.commands.empty());
    EXPECT_EQ(port.commands.back(), "AT");
}

TEST_F(Dialling, AnErrorSoonAfterTheHandDialCommandIsADialDuringAConnection) {
    DialState state;
    state.handDialSent = true;
    state.handDialTick = port.now;
    port.At(10, "ERROR");
    EXPECT_EQ(WaitDialResult(link, state, 100, "CONNECT"), 1);
    EXPECT_EQ(link.sessionResult, kResultHandDialError);

    link.sessionResult = 0;
    state.handDialTick = port.now;
    port.At(90, "ERROR");
    EXPECT_EQ(WaitDialResult(link, state, 200, "CONNECT"), 1);
    EXPECT_EQ(link.sessionResult, fax::kResultErrorAnswer);
}

TEST(DialString, SeparatorsPeopleWriteAreDropped) {
    EXPECT_EQ(PrepareDialString("8 (495) 123-45.67"), "84951234567");
    EXPECT_EQ(PrepareDialString("9w,123*#p4t5"), "9W,123*#P4T5");
    EXPECT_EQ(PrepareDialString(" -() "), "");
}

struct PartsCase {
    const char* name;
    std::string digits;
    bool afterOnLine;
    bool busyOff;
    std::vector<std::string> commands;  // the dial commands sent, in order
};

class DialParts : public Dialling, public ::testing::WithParamInterface<PartsCase> {};

TEST_P(DialParts, ALongNumberIsDialledInParts) {
    const PartsCase& c = GetParam();
    DialSettings settings;
    settings.afterOnLineDialing = c.afterOnLine;
    settings.busyOff = c.busyOff;
    for (size_t i = 0; i + 1 < c.commands.size(); ++i) port.Answer(c.commands[i], "\r\nOK\r\n");
    port.Answer("ATS6=0", "\r\nOK\r\n");
    DialState state;
    EXPECT_EQ(DialInParts(link, settings, state, "ATD" + c.digits, 39), 0);
    std::vector<std::string> dialled;
    for (const std::string& command : port.commands)
        if (command != "ATS6=0") dialled.push_back(command);
    EXPECT_EQ(dialled, c.commands);
    EXPECT_EQ(port.SentCommand("ATS6=0"), c.commands.size() > 1);
}

const std::string k50 = "12345678901234567890123456789012345678901234567890";
const std::string kComma = "1234567890123456789012345678901234,678901234567890";

INSTANTIATE_TEST_SUITE_P(
    Cases, DialParts,
    ::testing::Values(
        PartsCase{"FiftyDigits", k50, false, false, {"ATD" + k50.substr(0, 39) + ";", "ATX3D" + k50.substr(39)}},
        PartsCase{"FiftyDigitsBusyOff", k50, false, true, {"ATD" + k50.substr(0, 39) + ";", "ATX1D" + k50.substr(39)}},
        PartsCase{"CutAtAPause", kComma, false, false, {"ATD" + kComma.substr(0, 34) + ";", "ATX3D" + kComma.substr(35)}},
        PartsCase{"AfterOnLine", "5551234", true, false, {"ATD;", "ATX3D5551234"}},
        PartsCase{"FitsInOne", "5551234", false, false, {"ATD5551234"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Dialling, AFaxCallDialsAndLeavesTheModemDialling) {
    line.dialSettings.waitAnswer = 30;
    std::string carrierWait =
        "ATS7=" + std::to_string(30 + fax::EstimateDialTime("5551234", session.DialPauseTicks) / 18 + 1);
    port.Answer(carrierWait, "\r\nOK\r\n");
    EXPECT_EQ(line.PlaceCall("555-12 34"), 0);
    EXPECT_EQ(port.commands, (std::vector<std::string>{carrierWait, "ATD5551234"}));
    EXPECT_GT(line.DialTimeTicks(), 0);
    port.At(30, "CONNECT");
    EXPECT_EQ(line.WaitDialResult(100), 0);
}

TEST_F(Dialling, WithoutANumberTheHandDialCommandTakesTheLine) {
    EXPECT_EQ(line.PlaceCall(""), 0);
    EXPECT_EQ(port.commands, (std::vector<std::string>{"ATX3D"}));
    EXPECT_TRUE(line.dialState.handDialSent);
}

TEST_F(Dialling, AVoiceCallOnALineWithoutVoiceFunctionsEnds) {
    line.callType = kCallVoice;
    EXPECT_EQ(line.PlaceCall("5551234"), 1);
    EXPECT_EQ(link.sessionResult, kResultNoVoiceFunctions);
    EXPECT_TRUE(port.commands.empty());
}

TEST_F(Dialling, DtmfDigitsGoOutAsADialCommandThatKeepsTheCall) {
    port.Answer("ATS6=0", "\r\nOK\r\n");
    port.Answer("ATX1DT12*#;", "\r\nOK\r\n");
    DialState state;
    EXPECT_EQ(SendDtmfDigits(link, state, "12*#"), 0);
    EXPECT_EQ(port.commands, (std::vector<std::string>{"ATS6=0", "ATX1DT12*#;"}));
}

TEST(CallSettings, ALineWithoutItsOwnValuesDialsWithTheDefaults) {
    LineSettings line{};
    EngineSettings engine{};
    DialSettings d = LoadDialSettings(line);
    EXPECT_EQ(d.maxPhoneLen, 39);
    EXPECT_EQ(d.waitAnswer, 30);
    EXPECT_EQ(d.handSend, "ATX3D");

    line.maxPhoneLen = 20;
    line.busyOff = 1;
    line.rings = {3, 1, 2, 4, 99};
    line.pCid = 1;
    engine.drRingsPause = 9;
    engine.minDronDrof[8] = 7;
    EXPECT_EQ(LoadDialSettings(line).maxPhoneLen, 20);
    EXPECT_TRUE(LoadDialSettings(line).busyOff);
    WaitSettings w = LoadWaitSettings(line, engine);
    EXPECT_EQ(w.ringLimitOfType, (std::array<int32_t, 5>{3, 1, 2, 4, 99}));
    EXPECT_TRUE(w.pCid);
    EXPECT_EQ(w.drRingsPause, 9);
    EXPECT_EQ(w.cadences.min[8], 7);
}

}  // namespace
}  // namespace voice
