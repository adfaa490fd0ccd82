/*
 * Tests ModemSim by itself, without a port, on a clock the harness moves, so timed effects fall on
 * known milliseconds. Text goes in through Receive, due work runs in Advance, and TakeOutput hands
 * over the bytes sent since it was last called. Beside those bytes the tests read the sim's
 * records: command lines, sent lines, received data, and log entries found by a mark character and
 * a text. Behaviour depends on the model, so each test picks one, and many send ATE0 first to keep
 * the echo out of the expected text.
 */
#include "tools/modemsim/modem_sim.h"

#include "platform/serial/serial_port.h"

#include <gtest/gtest.h>

#include <ostream>

namespace modemsim {
namespace {

// A sim on a clock the test moves by hand.
class Harness {
public:
    // The lookup is dereferenced unchecked, so the name has to be that of a built-in model.
    explicit Harness(std::string_view model) : Harness(*BuiltInModel(model)) {}
    // The lambda captures this, so the sim reads the harness's current time whenever it asks; a
    // harness must therefore not be copied or moved.
    explicit Harness(Model model) : sim(std::move(model), [this] { return now; }) {}

    // Time stands still here: the result holds what the modem sends at once, and anything due
    // later needs Pass.
    std::string Type(std::string_view text) {
        sim.Receive(text);
        sim.Advance();
        return sim.TakeOutput();
    }
    // Output is taken once, after the whole span, so it shows the order of the lines but not the
    // moment of each.
    std::string Pass(int ms) {
        for (int i = 0; i < ms; ++i) {  // a millisecond at a time, as a runner would see it
            ++now;
            sim.Advance();
        }
        return sim.TakeOutput();
    }

    // Declared before the sim, so it already holds its starting value when the sim is built on a
    // clock that reads it.
    int64_t now = 0;
    ModemSim sim;
};

RingPlan Rings(int rings, int intervalMs) {
    RingPlan plan;
    plan.rings = rings;
    plan.intervalMs = intervalMs;
    return plan;
}

RingPlan RingsWithCallerId(int rings, int intervalMs, std::string number, std::string name = {}) {
    RingPlan plan = Rings(rings, intervalMs);
    plan.withCallerId = true;
    // The first two fields are the date and the time, sent later as DATE = 0321 and TIME = 1405.
    plan.callerId = {"0321", "1405", std::move(number), std::move(name)};
    return plan;
}

TEST(ModemSimCommandTest, EchoesWhatIsTypedUntilE0) {
    Harness h("rockwell-voice");
    // The echo ends with the CR that was typed; the result then follows with a CR LF on both
    // sides.
    EXPECT_EQ(h.Type("AT\r"), "AT\r\r\nOK\r\n");
    // The command that turns the echo off is itself still echoed, since its characters came in
    // before it ran.
    EXPECT_EQ(h.Type("ATE0\r"), "ATE0\r\r\nOK\r\n");
    EXPECT_EQ(h.Type("AT\r"), "\r\nOK\r\n");
    EXPECT_FALSE(h.sim.Echo());
}

TEST(ModemSimCommandTest, NumericResultCodesAfterV0) {
    Harness h("rockwell-voice");
    h.Type("ATE0V0\r");
    // After V0 an information line loses its leading CR LF, and the result shrinks to a digit and
    // a bare CR: 0 for OK, 4 for ERROR.
    EXPECT_EQ(h.Type("ATI0\r"), "56000\r\n0\r");
    EXPECT_EQ(h.Type("ATI7\r"), "4\r");
    EXPECT_EQ(h.Type("ATV1\r"), "\r\nOK\r\n");
    EXPECT_EQ(h.Type("ATI0\r"), "\r\n56000\r\n\r\nOK\r\n");
}

TEST(ModemSimCommandTest, QuietModeDropsResultCodesButNotInformation) {
    Harness h("rockwell-voice");
    h.Type("ATE0Q1\r");
    EXPECT_EQ(h.Type("AT\r"), "");
    EXPECT_EQ(h.Type("ATI0\r"), "\r\n56000\r\n");
}

TEST(ModemSimCommandTest, RunsSeveralCommandsAfterOneAt) {
    Harness h("rockwell-voice");
    // The line runs from left to right, so S7 is set before it is read back. A register prints
    // with three digits, 45 as 045, and a single OK closes the whole line.
    EXPECT_EQ(h.Type("ATE0S7=45S7?\r"), "ATE0S7=45S7?\r\r\n045\r\n\r\nOK\r\n");
    EXPECT_EQ(h.sim.SRegister(7), 45);
    EXPECT_EQ(h.Type("ATQ0V1E0&D2X4S0=0\r"), "\r\nOK\r\n");
}

TEST(ModemSimCommandTest, AFailingCommandEndsTheLine) {
    Harness h("rockwell-voice");
    h.Type("ATE0\r");
    // S7=60 runs, &Q9 fails, and E1 behind it is not reached. What ran before the failure stays in
    // force: the register keeps 60 and the echo stays off.
    EXPECT_EQ(h.Type("ATS7=60&Q9E1\r"), "\r\nERROR\r\n");
    EXPECT_EQ(h.sim.SRegister(7), 60);
    EXPECT_FALSE(h.sim.Echo());
}

TEST(ModemSimCommandTest, RepeatsTheLastLineOnASlash) {
    Harness h("rockwell-voice");
    h.Type("ATE0\r");
    std::string first = h.Type("ATI3\r");
    // A/ acts on its second character, without a CR. The log keeps it as A/ and not as the line it
    // repeats.
    EXPECT_EQ(h.Type("A/"), first);
    EXPECT_EQ(h.sim.Commands(), (std::vector<std::string>{"ATE0", "ATI3", "A/"}));
}

TEST(ModemSimCommandTest, BackspaceEditsTheLine) {
    Harness h("class1");
    h.Type("ATE0\r");
    // The backspace takes back the 4, so the modem runs ATI3.
    EXPECT_EQ(h.Type("ATI4\b3\r"), "\r\nFAXLINK 336 CLASS 1 FAX MODEM V1.40\r\n\r\nOK\r\n");
}

TEST(ModemSimCommandTest, ALineTooLongIsRefused) {
    Harness h("class1");
    h.Type("ATE0\r");
    // These 302 characters get one ERROR in all, at the CR. The plain AT afterwards shows that
    // nothing of the long line is left in the buffer.
    EXPECT_EQ(h.Type("AT" + std::string(300, 'E') + "\r"), "\r\nERROR\r\n");
    EXPECT_EQ(h.Type("AT\r"), "\r\nOK\r\n");
}

TEST(ModemSimCommandTest, ResetRestoresTheDefaults) {
    Harness h("rockwell-voice");
    // Each setting is moved away from its default first, or the checks after ATZ would prove
    // nothing. The semicolon parts an extended + command from the one after it.
    h.Type("ATE0V0S7=90+FCLASS=8;+VCID=1\r");
    EXPECT_TRUE(h.sim.CallerIdOn());
    h.Type("ATZ\r");
    EXPECT_TRUE(h.sim.Echo());
    EXPECT_TRUE(h.sim.Verbose());
    EXPECT_EQ(h.sim.SRegister(7), 50);
    EXPECT_EQ(h.sim.FaxClass(), "0");
    EXPECT_FALSE(h.sim.CallerIdOn());
}

TEST(ModemSimCommandTest, AModemThatRejectsEverythingRejectsAPlainAt) {
    Harness h("error-all");
    // The line is echoed as usual; only its result differs.
    EXPECT_EQ(h.Type("AT\r"), "AT\r\r\nERROR\r\n");
    EXPECT_EQ(h.Type("ATE0\r"), "ATE0\r\r\nERROR\r\n");
}

TEST(ModemSimCommandTest, FaxClassesAreTheModelsOnly) {
    Harness h("class1");
    h.Type("ATE0\r");
    // The class1 model offers classes 0 and 1, so 2 is refused while 1 is taken and read back.
    EXPECT_EQ(h.Type("AT+FCLASS=2\r"), "\r\nERROR\r\n");
    EXPECT_EQ(h.Type("AT+FCLASS=1\r"), "\r\nOK\r\n");
    EXPECT_EQ(h.Type("AT+FCLASS?\r"), "\r\n1\r\n\r\nOK\r\n");
}

// What the engine's detection asks, and what each model must answer: the last line of each
// exchange is the final result, the ones before it the information text.
struct DetectionCase {
    const char* model;
    std::vector<std::string> setup;  // lines sent first
    const char* command;
    std::vector<std::string> lines;
};

void PrintTo(const DetectionCase& c, std::ostream* os) { *os << c.model << " " << c.command; }

class ModelAnswersTest : public ::testing::TestWithParam<DetectionCase> {};

TEST_P(ModelAnswersTest, AnswersTheDetectionQueries) {
    const DetectionCase& c = GetParam();
    Harness h(c.model);
    h.Type("ATE0\r");
    for (const std::string& line : c.setup) h.Type(line + "\r");
    // Lines sent during the setup are counted here and cut off below, which leaves just the answer
    // to the query.
    size_t before = h.sim.LinesSent().size();
    h.Type(std::string(c.command) + "\r");
    // Both iterators below come from this one copy; two separate calls need not return the same
    // container.
    std::vector<std::string> sent = h.sim.LinesSent();
    EXPECT_EQ(std::vector<std::string>(sent.begin() + static_cast<long>(before), sent.end()), c.lines);
}

// The closing OK is part of the list because the comparison takes in the final result too. The
// same rates answer +FTM=? and +FRM=?.
const std::vector<std::string> kClass1Rates = {"24,48,72,73,74,96,97,98,121,122,145,146", "OK"};
// One capability line answers both +FDCC=? in class 2 and +FCC=? in class 2.0.
const std::vector<std::string> kDcc = {"(0,1),(0-5),(0-4),(0-2),(0-3),(0,1),(0),(0-7)", "OK"};

// A query that belongs to a fax class has a setup line that selects the class first, since a model
// can bind a reply to one class.
INSTANTIATE_TEST_SUITE_P(
    Models, ModelAnswersTest,
    ::testing::Values(
        DetectionCase{"class1", {}, "AT+FCLASS=?", {"0,1", "OK"}},
        DetectionCase{"class1", {}, "AT#CLS=?", {"ERROR"}},
        DetectionCase{"class1", {}, "AT+CGMI", {"ERROR"}},
        DetectionCase{"class1", {}, "AT+FCLASS=8", {"ERROR"}},
        DetectionCase{"class1", {"AT+FCLASS=1"}, "AT+FTM=?", kClass1Rates},
        DetectionCase{"class1", {"AT+FCLASS=1"}, "AT+FRM=?", kClass1Rates},
        DetectionCase{"rockwell-voice", {}, "AT+FCLASS=?", {"0,1,2,2.0,8", "OK"}},
        DetectionCase{"rockwell-voice", {}, "AT#CLS=?", {"ERROR"}},
        DetectionCase{"rockwell-voice", {"AT+FCLASS=2"}, "AT+FDCC=?", kDcc},
        DetectionCase{"rockwell-voice", {"AT+FCLASS=2.0"}, "AT+FCC=?", kDcc},
        DetectionCase{"rockwell-voice", {"AT+FCLASS=1"}, "AT+FTM=?", kClass1Rates},
        DetectionCase{"rockwell-voice", {"AT+FCLASS=8"}, "AT+VSM=?",
                      {"128,\"8-BIT LINEAR\",8,0,(7200),(0),(0)", "129,\"4-BIT ADPCM\",4,0,(7200),(0),(0)",
                       "130,\"UNSIGNED PCM\",8,0,(7200),(0),(0)", "OK"}},
        DetectionCase{"rockwell-voice", {"AT+FCLASS=8"}, "AT+IFC=2,2", {"OK"}},
        DetectionCase{"rockwell-voice", {}, "AT+VCID=1", {"OK"}},
        DetectionCase{"rockwell-voice", {}, "AT&K4", {"OK"}},
        DetectionCase{"lucent-voice", {}, "AT+FCLASS=?", {"0,1,1.0,2,2.0,2.1,8", "OK"}},
        DetectionCase{"lucent-voice", {"AT+FCLASS=1.0"}, "AT+F34=", {"OK"}},
        DetectionCase{"lucent-voice", {"AT+FCLASS=2.1"}, "AT+FCC=?",
                      {"(0,1),(0-D),(0-4),(0-2),(0-3),(0,1),(0),(0-7)", "OK"}},
        DetectionCase{"lucent-voice", {"AT+FCLASS=8"}, "AT+VGT=?", {"(0-255)", "OK"}},
        DetectionCase{"lucent-voice", {"AT+FCLASS=8"}, "AT+VSM=?",
                      {"0,\"SIGNED PCM\",8,0,(8000),(0),(0)", "1,\"UNSIGNED PCM\",8,0,(8000),(0),(0)",
                       "132,\"IMA ADPCM\",4,0,(8000),(0),(0)", "OK"}},
        DetectionCase{"st-voice", {}, "ATI3", {"STMicroelectronics V.92 Voice", "ST7554", "OK"}},
        DetectionCase{"st-voice", {}, "AT#CLS=?", {"0,1,8", "OK"}},
        DetectionCase{"gsm-phone", {}, "AT+CGMI", {"PHONEMAKER", "OK"}},
        DetectionCase{"gsm-phone", {}, "AT+CRC=1;+CLIP=1", {"OK"}},
        DetectionCase{"error-all", {}, "ATI0", {"ERROR"}}));

TEST(ModemSimRingTest, CallerIdComesBetweenTheFirstTwoRings) {
    Harness h("rockwell-voice");
    h.Type("ATE0+VCID=1\r");
    h.sim.Ring(RingsWithCallerId(3, 1000, "5551234", "JOHN DOE"));
    // With rings 1000 ms apart, three intervals end at about 3000 ms. The extra 100 ms let the
    // caller be logged as gone.
    h.Pass(3100);
    std::vector<std::string> sent = h.sim.LinesSent();
    // The first line sent is the OK of the setup, hence begin() + 1.
    EXPECT_EQ(std::vector<std::string>(sent.begin() + 1, sent.end()),
              (std::vector<std::string>{"RING", "DATE = 0321", "TIME = 1405", "NMBR = 5551234", "NAME = JOHN DOE",
                                        "RING", "RING"}));
    EXPECT_TRUE(h.sim.WaitForEntry('!', "caller gone", 0));
}

TEST(ModemSimRingTest, NoCallerIdUnlessTheDteAskedForIt) {
    Harness h("rockwell-voice");
    h.Type("ATE0\r");
    // The call carries a caller ID, but without +VCID=1 just the rings go out.
    h.sim.Ring(RingsWithCallerId(2, 1000, "5551234"));
    EXPECT_EQ(h.Pass(2100), "\r\nRING\r\n\r\nRING\r\n");
}

TEST(ModemSimRingTest, AClipPhoneReportsTheCallerAfterEveryRing) {
    Harness h("gsm-phone");
    h.Type("ATE0+CLIP=1\r");
    h.sim.Ring(RingsWithCallerId(2, 1000, "+4930123"));
    // One millisecond is enough, as the caller's line goes out together with the ring. No name was
    // given, so that field is a pair of quotes.
    EXPECT_EQ(h.Pass(1), "\r\nRING\r\n\r\n+CLIP: \"+4930123\",129,,,\"\",0\r\n");
}

TEST(ModemSimRingTest, AnsweringStopsTheRings) {
    Harness h("rockwell-voice");
    h.Type("ATE0+FCLASS=8\r");
    h.sim.Ring(Rings(4, 1000));
    h.Pass(10);
    // In class 8 the answer is VCON, where a data or fax call gets CONNECT.
    EXPECT_EQ(h.Type("ATA\r"), "\r\nVCON\r\n");
    // Three more rings would have come due in these 4000 ms, so silence shows that answering
    // cancelled them.
    EXPECT_EQ(h.Pass(4000), "");
    EXPECT_TRUE(h.sim.Connected());
}

// The Rockwell "#" set: selecting the telephone line leaves the hook as it is. The modem answers
// a ringing call on ATA, ATH1 or the speakerphone, takes voice data on the line only off hook, and
// plays to its own speaker on hook.
struct LineSelectCase {
    std::vector<std::string> commands;  // after ATE0 and AT#CLS=8, while a call rings
    std::string voiceData;              // what AT#VTX then answers
    bool answered;                      // the rings stopped
};

void PrintTo(const LineSelectCase& c, std::ostream* os) {
    for (const std::string& command : c.commands) *os << command << " ";
}

class RockwellLineSelectTest : public ::testing::TestWithParam<LineSelectCase> {};

TEST_P(RockwellLineSelectTest, TheLineIsOnHookUntilTheCallIsTaken) {
    Harness h("rockwell-hash-voice");
    h.Type("ATE0\r");
    h.Type("AT#CLS=8\r");
    h.sim.Ring(Rings(4, 1000));
    h.Pass(10);
    for (const std::string& command : GetParam().commands) h.Type(command + "\r");
    EXPECT_EQ(h.Type("AT#VTX\r"), "\r\n" + GetParam().voiceData + "\r\n");
    // DLE ETX closes the transfer where AT#VTX opened one; what the modem says to it is not
    // compared.
    h.Type("\x10\x03");
    // The first ring fell in the 10 ms above. Two more, at about 1000 and 2000 ms, fall in this
    // span unless the call was taken, so the absence of RING means it was answered.
    EXPECT_EQ(h.Pass(2500).find("RING") == std::string::npos, GetParam().answered);
}

// Data and ringing are separate outcomes. #VLS=2 gets CONNECT while the rings go on, and #VLS=6
// gets it and stops them. After ATA and then ATH0 the rings are over, yet data is refused because
// the line is on hook again.
INSTANTIATE_TEST_SUITE_P(
    Devices, RockwellLineSelectTest,
    ::testing::Values(LineSelectCase{{"AT#VLS=0"}, "ERROR", false},
                      LineSelectCase{{"AT#VLS=4"}, "ERROR", false},
                      LineSelectCase{{"AT#VLS=0", "ATA"}, "CONNECT", true},
                      LineSelectCase{{"ATH1#VLS=0"}, "CONNECT", true},
                      LineSelectCase{{"AT#VLS=6"}, "CONNECT", true},
                      LineSelectCase{{"AT#VLS=2"}, "CONNECT", false},
                      LineSelectCase{{"AT#VLS=0", "ATD5551234;"}, "CONNECT", true},
                      LineSelectCase{{"AT#VLS=0", "ATA", "ATH0"}, "ERROR", true},
                      LineSelectCase{{"AT#VLS=5"}, "ERROR", false}));

TEST(ModemSimRingTest, AutoAnswerAfterTheRingsOfS0) {
    Harness h("class1");
    h.Type("ATE0S0=2\r");
    h.sim.Ring(Rings(4, 1000));
    // The second ring comes about 1000 ms in and the modem picks up with it, so 1500 ms hold two
    // rings and the result. In class 0 that result is CONNECT and leads to data mode.
    EXPECT_EQ(h.Pass(1500), "\r\nRING\r\n\r\nRING\r\n\r\nCONNECT\r\n");
    EXPECT_TRUE(h.sim.InDataMode());
}

TEST(ModemSimRingTest, VoiceRingsAsDleWhenTheModelSaysSo) {
    auto model = *BuiltInModel("rockwell-voice");
    // The flag is set on this test's own copy, so other tests still get the built-in model
    // unchanged.
    model.voiceRingAsDle = true;
    Harness h(model);
    h.Type("ATE0+FCLASS=8\r");
    h.sim.Ring(Rings(1, 5000));
    // The ring is just the two bytes DLE and R, with no CR LF around them; the record of sent
    // lines spells it <DLE>R.
    EXPECT_EQ(h.Pass(1), "\x10R");
    EXPECT_EQ(h.sim.LinesSent().back(), "<DLE>R");
}

TEST(ModemSimRingTest, RingLampFollowsTheRing) {
    Harness h("class1");
    h.sim.Ring(Rings(1, 4000));
    h.Pass(1);
    EXPECT_TRUE(h.sim.StatusLines() & platform::kSerialRing);
    h.Pass(1500);
    // Some 1500 ms in, the line is off again, well before the 4000 ms interval ends: it follows
    // the ring burst and not the whole call.
    EXPECT_FALSE(h.sim.StatusLines() & platform::kSerialRing);
}

struct DtmfCase {
    const char* model;
    const char* keys;
    std::string bytes;
};

void PrintTo(const DtmfCase& c, std::ostream* os) { *os << c.model << " " << c.keys; }

class ModemSimDtmfTest : public ::testing::TestWithParam<DtmfCase> {};

TEST_P(ModemSimDtmfTest, SendsKeysAsTheModelFramesThem) {
    Harness h(GetParam().model);
    h.sim.SendDtmf(GetParam().keys, 0, 100);
    EXPECT_EQ(h.Pass(500), GetParam().bytes);
}

// One model frames a key between DLE / and DLE ~, the other sends DLE and the key. The literals
// are split before a digit because a hex escape takes in every hex digit that follows: \x101 would
// be read as a single escape.
INSTANTIATE_TEST_SUITE_P(Models, ModemSimDtmfTest,
                         ::testing::Values(DtmfCase{"rockwell-voice", "1#", std::string("\x10/\x10" "1\x10~\x10/\x10#\x10~")},
                                           DtmfCase{"st-voice", "12#", std::string("\x10" "1\x10" "2\x10#")}));

TEST(ModemSimFaultTest, ARingFloodHoldsTheAnswerBack) {
    Harness h("rockwell-voice");
    h.Type("ATE0\r");
    // The last argument says whether the command is answered once the rings are over; the next
    // test passes false.
    h.sim.FloodRingsOnCommand("+FCLASS=?", 3, 100, true);
    // The command sets off the flood: one ring at once, two more after 100 and 200 ms, and the
    // held answer between 250 and 350 ms.
    EXPECT_EQ(h.Type("AT+FCLASS=?\r"), "\r\nRING\r\n");
    EXPECT_EQ(h.Pass(250), "\r\nRING\r\n\r\nRING\r\n");
    EXPECT_EQ(h.Pass(100), "\r\n0,1,2,2.0,8\r\n\r\nOK\r\n");
    EXPECT_EQ(h.Type("AT+FCLASS=?\r"), "\r\n0,1,2,2.0,8\r\n\r\nOK\r\n");  // the flood was once
}

TEST(ModemSimFaultTest, ASilentRingFloodNeverAnswers) {
    Harness h("rockwell-voice");
    h.Type("ATE0\r");
    h.sim.FloodRingsOnCommand("", 2, 100, false);
    h.Type("AT\r");
    // Type already took the first ring, so one is left. No OK follows it, and only the next
    // command is answered again.
    EXPECT_EQ(h.Pass(1000), "\r\nRING\r\n");
    EXPECT_EQ(h.Type("AT\r"), "\r\nOK\r\n");
}

TEST(ModemSimFaultTest, AMutedModemSendsNothingAtAll) {
    Harness h("rockwell-voice");
    h.sim.SetMute(true);
    h.Pass(1);
    EXPECT_EQ(h.Type("AT\r"), "");
    h.sim.SendLine("RING");
    EXPECT_EQ(h.Pass(1), "");
    // Muting stops the output alone: the command was still received and logged.
    EXPECT_EQ(h.sim.Commands(), (std::vector<std::string>{"AT"}));
    h.sim.SetMute(false);
    h.Pass(1);
    EXPECT_EQ(h.Type("AT\r"), "AT\r\r\nOK\r\n");
}

TEST(ModemSimFaultTest, GarbageAndLinesWithoutCrGoOutAsTheyAre) {
    Harness h("class1");
    h.sim.SendGarbage(16);
    EXPECT_EQ(h.Pass(1).size(), 16u);
    // No CR LF is added, so a reader that waits for the end of a line does not get one.
    h.sim.SendLineWithoutCr("PARTIAL");
    EXPECT_EQ(h.Pass(1), "PARTIAL");
    EXPECT_TRUE(h.sim.WaitForEntry('!', "garbage 16", 0));
}

TEST(ModemSimFaultTest, AVanishedModemTakesAndGivesNothing) {
    Harness h("class1");
    // Vanishing is a timed event, due here after 10 ms, which is why 20 ms pass before the checks.
    h.sim.Vanish(10);
    h.Pass(20);
    EXPECT_TRUE(h.sim.Vanished());
    EXPECT_EQ(h.Type("AT\r"), "");
    EXPECT_EQ(h.sim.StatusLines(), 0u);
}

TEST(ModemSimFaultTest, ALockedSpeedHearsOnlyThatSpeed) {
    Harness h("class1");
    h.sim.LockSpeed(57600);
    h.sim.SetDteSpeed(19200);
    // At the wrong speed the bytes are not even echoed. The log counts them, and A, T and CR make
    // the 3 bytes looked for below.
    EXPECT_EQ(h.Type("AT\r"), "");
    h.sim.SetDteSpeed(57600);
    EXPECT_EQ(h.Type("AT\r"), "AT\r\r\nOK\r\n");
    EXPECT_TRUE(h.sim.WaitForEntry('!', "unheard 3 bytes at 19200 bit/s", 0));
}

TEST(ModemSimFaultTest, ADeafModemHearsAgainAfterADtrDrop) {
    Harness h("class1");
    h.Type("ATE0\r");
    h.sim.MuteUntilDtrDrop();
    EXPECT_EQ(h.Type("ATH0\r"), "");
    // The first flag is DTR. It goes off and on while the other two stay as they are, so the drop
    // alone restores the hearing.
    h.sim.SetSignals(false, true, false);
    h.sim.SetSignals(true, true, false);
    EXPECT_EQ(h.Type("ATH0\r"), "\r\nOK\r\n");
}

TEST(ModemSimDataTest, TransmitDataEndsAtDleEtx) {
    Harness h("class1");
    h.Type("ATE0+FCLASS=1\r");
    // From this CONNECT on, input is data and not commands, until DLE ETX arrives.
    EXPECT_EQ(h.Type("AT+FTH=3\r"), "\r\nCONNECT\r\n");
    EXPECT_TRUE(h.sim.InDataMode());
    // The doubled DLE in the middle is an escaped data byte and must not end the transfer; the DLE
    // ETX at the very end does.
    std::string frame = "\xff\x03\x10\x10\x80\x10\x03";
    EXPECT_EQ(h.Type(frame), "\r\nOK\r\n");
    EXPECT_FALSE(h.sim.InDataMode());
    std::vector<uint8_t> data = h.sim.DataReceived();
    // The data is kept raw: all 7 bytes, with the doubled DLE and the end mark still in it.
    EXPECT_EQ(std::string(data.begin(), data.end()), frame);
    EXPECT_TRUE(h.sim.WaitForEntry('=', "data 7 bytes", 0));
}

TEST(ModemSimDataTest, TheEndOfDataBytesOfAHangUpEndTransmitMode) {
    Harness h("class1");
    h.Type("ATE0+FCLASS=1\r");
    h.Type("AT+FTM=96\r");
    h.Type(std::string(100, '\0'));
    // The explicit length keeps the zero byte; taken from the literal alone, the string would stop
    // after two bytes. The first three bytes still count as data, and DLE ETX ends the mode.
    EXPECT_EQ(h.Type(std::string("\xff\x13\x00\x10\x03", 5)), "\r\nOK\r\n");
    // An OK here shows that the modem is back in command mode; otherwise ATH0 would have been
    // swallowed as data.
    EXPECT_EQ(h.Type("ATH0\r"), "\r\nOK\r\n");
}

TEST(ModemSimDataTest, ClassOneDataCommandsNeedClassOne) {
    Harness h("class1");
    h.Type("ATE0\r");
    // No class was selected, so the modem is still in class 0, where this command is refused.
    EXPECT_EQ(h.Type("AT+FTH=3\r"), "\r\nERROR\r\n");
}

TEST(ModemSimDataTest, AReceiveSendsQueuedDataThenOk) {
    Harness h("class1");
    h.Type("ATE0+FCLASS=1\r");
    // Queued before the command, because the receive sends what is waiting as soon as it has
    // connected.
    h.sim.QueueReceiveData("\xff\x13\x80\x10\x03");
    // The queued DLE ETX is passed on to the reader and also ends the receive: OK follows and
    // command mode returns without a byte from the DTE.
    EXPECT_EQ(h.Type("AT+FRH=3\r"), "\r\nCONNECT\r\n\xff\x13\x80\x10\x03\r\nOK\r\n");
    EXPECT_FALSE(h.sim.InDataMode());
}

TEST(ModemSimDataTest, AnyByteEndsAReceiveWithOk) {
    Harness h("class1");
    h.Type("ATE0+FCLASS=1\r");
    // With nothing queued the receive stays open after CONNECT, until a byte from the DTE breaks
    // it off.
    EXPECT_EQ(h.Type("AT+FRM=96\r"), "\r\nCONNECT\r\n");
    EXPECT_EQ(h.Type("x"), "\r\nOK\r\n");
}

TEST(ModemSimCallTest, DialAnswersAfterItsDelay) {
    Harness h("class1");
    h.Type("ATE0\r");
    h.sim.SetDialResult("BUSY", 300);
    EXPECT_EQ(h.Type("ATDT5551234\r"), "");
    EXPECT_EQ(h.Type("AT\r"), "");  // held while dialling
    // The AT typed during the dialling was held and not lost, so its own OK comes after BUSY.
    EXPECT_EQ(h.Pass(300), "\r\nBUSY\r\n\r\nOK\r\n");
    // Everything behind ATD is kept, including the T for tone dialling.
    EXPECT_EQ(h.sim.Dialled(), "T5551234");
}

TEST(ModemSimCallTest, ADtrDropHangsUpAConnection) {
    Harness h("class1");
    h.Type("ATE0\r");
    h.sim.SetDialResult("CONNECT 33600");
    EXPECT_EQ(h.Type("ATD5551234\r"), "\r\nCONNECT 33600\r\n");
    EXPECT_TRUE(h.sim.StatusLines() & platform::kSerialDcd);
    h.sim.SetSignals(false, true, false);
    // The OK is there without a call to Advance, so the drop takes effect inside SetSignals.
    EXPECT_EQ(h.sim.TakeOutput(), "\r\nOK\r\n");
    EXPECT_FALSE(h.sim.Connected());
    EXPECT_TRUE(h.sim.WaitForEntry('!', "dtr off", 0));
}

}  // namespace
}  // namespace modemsim
