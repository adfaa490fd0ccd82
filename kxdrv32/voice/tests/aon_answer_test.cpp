// Answering for the exchange's caller ID: the modem register commands by chip, the ring-cadence
// register, the request tone, and the whole answer on a scripted modem with the line's capture.
#include "kxdrv32/voice/aon_answer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kxdrv32/fax/tests/script_port.h"
#include "kxdrv32/voice/fft_power.h"
#include "kxdrv32/voice/tests/line_signals.h"

namespace voice {
namespace {

using fax::FaxLink;
using fax::FaxSessionParams;
using fax::ScriptPort;

struct ChipCase {
    int chip;
    bool useModemSetting, modemFormat, emulCid, voiceStage;
    std::string command;
};

TEST(AonChipCommands, RegisterCommandsByChip) {
    const ChipCase cases[] = {
        {18, false, false, true, false, "AT+S60=20+S61=4+S71=10+S72=7+S75=4"},
        {18, true, false, true, false, ""},
        {33, false, false, true, true, "ATS123=20S122=10"},
        {33, false, false, false, true, "ATS123=20S122=10*K2"},
        {33, true, false, true, true, ""},  // nothing to send
        {33, true, false, false, true, "AT*K2"},
        {34, false, false, true, false, "ATS93=20S92=10"},
        {35, false, false, false, true, "ATS13.5=0S113=20S112=10*K2"},
        {37, true, false, true, false, "ATS13.5=0"},
        {37, true, true, true, false, ""},
        {36, false, false, false, true, "ATS13.5=0S113=20S112=10;+VNH=1"},
        {38, true, true, true, false, "AT;+VNH=1"},
        {80, false, false, true, false, "AT+X15=8+X10=25"},
        {81, true, false, true, false, "AT*ANS+AAon"},
        {82, false, false, true, false, "AT+X09=8+X05=25"},
        {83, false, false, true, false, "ATS71=8S72=37S73=20S74=10"},
        {99, false, false, true, false, ""},
    };
    for (const ChipCase& c : cases) {
        AonSettings s;
        s.chipId = c.chip;
        s.useModemSetting = c.useModemSetting;
        s.modemFormat = c.modemFormat;
        s.emulCid = c.emulCid;
        EXPECT_EQ(AonChipCommand(s, c.voiceStage), c.command) << c.chip;
    }
}

class ScriptedModem : public ::testing::Test {
protected:
    ScriptedModem() : link(port, session) {}
    ScriptPort port;
    FaxSessionParams session{};
    FaxLink link;
};

TEST_F(ScriptedModem, RingCadenceRegisterOfAKeltoChipKeepsItsOwnValues) {
    AonSettings s;
    s.chipId = 67;
    port.Answer("AT+VRH?", "1,2,3,4,5,6,7,8,9,10\r\nOK\r\n");
    port.Answer("AT+VRH=7,2,3,4,40,6,0,2,9,10", "OK\r\n");
    EXPECT_EQ(SetRingCadence(link, s, true), 0);
    EXPECT_EQ(port.commands.back(), "AT+VRH=7,2,3,4,40,6,0,2,9,10");
}

TEST_F(ScriptedModem, RingCadenceRegisterOfOtherChipsReadsNineLines) {
    AonSettings s;
    s.chipId = 35;
    port.Answer("AT+VRH?", "11\r\n12\r\nRING\r\n13\r\n14\r\n15\r\n16\r\n17\r\n18\r\n19\r\nOK\r\n");
    port.Answer("AT+VRH=8,12,13,14,40,16,0,7,19", "OK\r\n");
    EXPECT_EQ(SetRingCadence(link, s, false), 0);
    EXPECT_EQ(port.commands.back(), "AT+VRH=8,12,13,14,40,16,0,7,19");
}

TEST_F(ScriptedModem, RingCadenceRegisterLeftAloneWhenTheAnswerIsNotNumeric) {
    AonSettings s;
    s.chipId = 35;
    port.Answer("AT+VRH?", "ERROR\r\n");
    EXPECT_EQ(SetRingCadence(link, s, false), 0);
    EXPECT_EQ(port.commands.size(), 1u);
}

TEST(TriangleTone, PeriodAndPeakAsTheToneAsks) {
    const auto tone = TriangleTone(500, 8000, 8000);
    EXPECT_EQ(*std::max_element(tone.begin(), tone.end()), 16384);
    EXPECT_EQ(*std::min_element(tone.begin(), tone.end()), -16384);
    // 500 Hz lands on bin 8 of the line's spectrum.
    std::array<int16_t, kAnalysisBlock> block{};
    for (int i = 0; i < kAnalysisBlock; ++i) block[i] = static_cast<int16_t>(tone[i] / 256);
    std::array<int16_t, kAnalysisBins> s{};
    ComputePowerSpectrum(s, block);
    EXPECT_EQ(std::max_element(s.begin() + 1, s.end()) - s.begin(), 8);
}

// A line whose capture hears a burst, as the voice event loop would deliver it.
class CapturingLine : public AonLine {
public:
    test::Samples heard;
    std::vector<std::string> steps;
    std::string processed;
    int EnterVoiceClass() override {
        steps.push_back("voice class");
        return 0;
    }
    int PrepareVoiceLine(int flags, int gain) override {
        steps.push_back("prepare " + std::to_string(flags) + " " + std::to_string(gain));
        return 0;
    }
    int PlayList(std::string_view items, int mode) override {
        steps.push_back("play " + std::string(items) + " " + std::to_string(mode));
        return 0;
    }
    int CaptureLine(int ticks, int mode, AonCapture& capture) override {
        steps.push_back("capture " + std::to_string(ticks) + " " + std::to_string(mode));
        for (int16_t x : heard) CaptureAonSample(capture, x);
        return 0;
    }
    void ProcessCallerId(const std::string& number, int argument) override {
        processed = number + " " + std::to_string(argument);
    }
};

test::Samples BurstOf(const std::string& symbols) { return test::AonBurst(symbols, -12); }

TEST_F(ScriptedModem, SoftwareAonPlaysTheRequestToneCapturesAndDecodes) {
    AonSettings s;
    s.answerMode = 0x40 | 0x20;
    s.answerPrepareCommand = "ATA";
    port.Answer("ATA", "OK\r\n");
    CapturingLine line;
    line.heard = test::Join({test::Silence(250), BurstOf("7654321S37654321")});
    test::AddNoise(line.heard, -45);
    AonResult result;
    EXPECT_EQ(AnswerCall(link, line, s, result), 0);
    EXPECT_EQ(result.number, "[1234567]");
    EXPECT_EQ(result.symbols, "7654321S37654321");
    EXPECT_EQ(line.processed, "[1234567] 2");
    EXPECT_EQ(line.steps, (std::vector<std::string>{"voice class", "prepare 16389 60", "play -500 97", "capture 12 8"}));
    EXPECT_TRUE(port.Logged("AON: [1234567]-3 (7654321S37654321)"));
    EXPECT_TRUE(port.Logged("AON: Tp=0,T1=200,T2=100,T3=700,Gn=192"));
}

TEST_F(ScriptedModem, SoftwareAonToneByTheProfilesCommandAfterAonTime1) {
    AonSettings s;
    s.answerMode = 0x40;
    s.aonType = kAonToneByCommand;
    s.toneCommand = "AT+VTS=[%i,%i,%i]";
    port.Answer("AT+VTS=[500,500,1]", "OK\r\n");
    CapturingLine line;
    AonResult result;
    EXPECT_EQ(AnswerCall(link, line, s, result), 0);
    ASSERT_FALSE(port.commands.empty());
    EXPECT_EQ(port.commands.back(), "AT+VTS=[500,500,1]");
    EXPECT_GE(port.now - result.offHookTick, 200u / fax::kTickMs);
    EXPECT_EQ(result.number, "[xxxxxxx]");  // nothing heard: an unknown number
}

TEST_F(ScriptedModem, NoRequestToneWhenAonTime2IsZero) {
    AonSettings s;
    s.answerMode = 0x40;
    s.time2 = 0;
    CapturingLine line;
    AonResult result;
    EXPECT_EQ(AnswerCall(link, line, s, result), 0);
    EXPECT_EQ(line.steps, (std::vector<std::string>{"voice class", "prepare 16389 -1", "capture 12 8"}));
}

TEST_F(ScriptedModem, ModemAonTakesTheNumberReportedAfterTheNextRing) {
    AonSettings s;
    s.aonType = kAonModemDecodes;
    s.answerMode = 0x40 | 0x20;  // fax answer: no voice stage
    s.chipId = 33;
    s.chipFlags = kChipAonReportsNumber;
    s.callerIdCommand = "AT#CID=1";
    port.Answer("ATS123=20S122=10", "OK\r\n");
    port.Answer("AT#CID=1", "OK\r\nRING\r\nNMBR = 12345673\r\n");
    CapturingLine line;
    AonResult result;
    EXPECT_EQ(AnswerCall(link, line, s, result), 0);
    EXPECT_EQ(result.number, "[1234567]");
    EXPECT_EQ(line.processed, "[1234567] 2");
}

TEST_F(ScriptedModem, ModemAonRefusedCommandEndsWithoutANumber) {
    AonSettings s;
    s.aonType = kAonModemDecodes;
    s.answerMode = 0x40 | 0x20;
    s.chipId = 18;
    port.Answer("AT+S60=20+S61=4+S71=10+S72=7+S75=4", "ERROR\r\n");
    CapturingLine line;
    AonResult result;
    EXPECT_LT(AnswerCall(link, line, s, result), 0);
    EXPECT_EQ(line.processed, "[xxxxxxx] 2");  // the call goes on with an unknown number
}

TEST(AonNumberFormat, ReportedNumbersInTheExchangesForm) {
    AonNumberSettings settings;
    EXPECT_EQ(FormatAonNumber(settings, "123-45-67 3"), "[1234567]");
    EXPECT_EQ(FormatAonNumber(settings, "12345"), "[xx12345]");
    EXPECT_EQ(FormatAonNumber(settings, "12A4567"), "[12x4567]");
    settings.numberLength = 6;
    EXPECT_EQ(FormatAonNumber(settings, "12345673"), "[234567]");
}

}  // namespace
}  // namespace voice
