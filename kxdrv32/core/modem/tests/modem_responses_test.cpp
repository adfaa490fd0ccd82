/*
 * Checks how modem output is cut into lines, how those lines end or prolong the wait for a
 * command's result, and how commands are cleaned before they are sent. Two far ends serve this:
 * the full simulator, and AnswerPeer, which returns fixed texts so that a case controls the exact
 * bytes. The ModemCommand functions send and may then wait for a final result, while
 * ReadModemResponse fetches one line into the response that the tests compare. Lines that came
 * unasked, such as rings, caller identification and telephone events, must reach their handlers
 * without being taken for the answer.
 */
#include "kxdrv32/core/modem/tests/modem_fixture.h"

#include <deque>

namespace kxtest {
namespace {

// A far end that answers each command line with the next text of its list, as it stands.
class AnswerPeer : public platform::FakeSerialPeer {
 public:
  // Only a carriage return ends a command, and bytes without one stay in line until a later call,
  // so a command may arrive in pieces. Each ended command uses up one answer. When none are left
  // it is still recorded but gets no reply, which is how tests make a modem that stays silent.
  void OnBytes(platform::FakeSerialLink& link, std::span<const uint8_t> bytes) override {
    for (uint8_t b : bytes) {
      if (b != '\r') {
        line += static_cast<char>(b);
        continue;
      }
      lines.push_back(std::exchange(line, {}));
      if (!answers.empty()) {
        link.Deliver(answers.front());
        answers.pop_front();
      }
    }
  }
  std::deque<std::string> answers;
  std::vector<std::string> lines;
  std::string line;
};

class ModemResponsesTest : public ModemTest {
 protected:
  // The bare link has to exist before the peer can be attached to it. An empty list is allowed and
  // gives a far end that only listens.
  void StartPeer(std::vector<std::string> answers) {
    StartBareLink();
    peer.answers.assign(answers.begin(), answers.end());
    link->SetPeer(&peer);
  }
  AnswerPeer peer;
};

struct FinalCase {
  const char* answer;
  int ok;       // ModemCommandOk
  int noGuard;  // ModemCommandOkNoGuard
  int connect;  // ModemCommandConnect
};

void PrintTo(const FinalCase& c, std::ostream* os) { *os << c.answer; }

class FinalResultTest : public ModemResponsesTest, public ::testing::WithParamInterface<FinalCase> {};

TEST_P(FinalResultTest, EndsTheWaitAsTheAnswerSays) {
  const FinalCase& c = GetParam();
  // The answer is listed three times because each of the three commands below takes one from the
  // queue.
  StartPeer({c.answer, c.answer, c.answer});
  EXPECT_EQ(ModemCommandOk(ctx, "AT"), c.ok);
  EXPECT_EQ(ModemCommandOkNoGuard(ctx, "AT"), c.noGuard);
  EXPECT_EQ(ModemCommandConnect(ctx, "ATA"), c.connect);
}

// An answer that is final for one kind of wait may mean nothing to another: CONNECT ends only the
// connect wait, and OK leaves that one to time out. VCON counts as OK, and case does not matter. A
// +CME ERROR is recognised by ModemCommandOk alone, while the other two run into their time-out.
// BUSY ends none of them.
INSTANTIATE_TEST_SUITE_P(
    Answers, FinalResultTest,
    ::testing::Values(FinalCase{"\r\nOK\r\n", kModemOk, kModemOk, kModemTimeout},
                      FinalCase{"\r\nVCON\r\n", kModemOk, kModemOk, kModemTimeout},
                      FinalCase{"\r\nCONNECT 14400\r\n", kModemTimeout, kModemTimeout, kModemOk},
                      FinalCase{"\r\nNO CARRIER\r\n", kModemRejected, kModemRejected, kModemRejected},
                      FinalCase{"\r\nNO DIALTONE\r\n", kModemRejected, kModemRejected, kModemRejected},
                      FinalCase{"\r\nERROR\r\n", kModemRejected, kModemRejected, kModemRejected},
                      FinalCase{"\r\n+CME ERROR: 3\r\n", kModemRejected, kModemTimeout, kModemTimeout},
                      FinalCase{"\r\nok\r\n", kModemOk, kModemOk, kModemTimeout},
                      FinalCase{"\r\nBUSY\r\n", kModemTimeout, kModemTimeout, kModemTimeout},
                      FinalCase{"", kModemTimeout, kModemTimeout, kModemTimeout}));

// Lines that keep arriving must neither count as success nor prolong the wait for ever. The result
// is a time-out, and the ring is still noted in ringSeen for the caller.
TEST_F(ModemResponsesTest, ARingFloodIsNotSuccess) {
  StartModem();
  Sim().FloodRingsOnCommand("+FCLASS=?", 40, 500, true);
  EXPECT_EQ(ModemCommandOk(ctx, "AT+FCLASS=?"), kModemTimeout);
  EXPECT_EQ(ctx->modem.ringSeen, 1);
  EXPECT_TRUE(LogHas("No final result"));
}

TEST_F(ModemResponsesTest, ARingBeforeTheAnswerIsNotedAndTheAnswerStillCounts) {
  StartModem();
  Sim().FloodRingsOnCommand("", 2, 1000, true);
  EXPECT_EQ(ModemCommandOk(ctx, "ATE0"), kModemOk);
  EXPECT_EQ(ctx->modem.ringSeen, 1);
}

TEST_F(ModemResponsesTest, EchoedCommandsAndInformationAreSkipped) {
  StartModem();
  EXPECT_EQ(ModemCommandOk(ctx, "AT+FCLASS=?"), kModemOk);  // echo on: the command comes back first
  EXPECT_EQ(Sim().Commands(), (std::vector<std::string>{"AT+FCLASS=?"}));
  EXPECT_STREQ(record->lastAtCommand, "AT+FCLASS=?");
  EXPECT_STREQ(ctx->modem.lastCommand, "AT+FCLASS=?");
}

// An empty or null command is a success with nothing sent, so an unset command string can be
// passed on without a check.
TEST_F(ModemResponsesTest, AnEmptyCommandSendsNothing) {
  StartModem();
  EXPECT_EQ(ModemCommandOk(ctx, ""), kModemOk);
  EXPECT_EQ(ModemSendCommand(ctx, nullptr), kModemOk);
  EXPECT_TRUE(LogHas("Out NULL"));
  EXPECT_TRUE(Sim().Commands().empty());
}

// The configured pause is 200 ms, so the limit of 220 requires at least 20 ms more from the guard.
TEST_F(ModemResponsesTest, TheCommandPauseAndTheGuardComeBeforeTheCommand) {
  StartPeer({"\r\nOK\r\n"});
  ctx->settings.modemCmdPause = 200;
  uint32_t before = NowMs();
  EXPECT_EQ(ModemCommand(ctx, "AT"), kModemOk);
  EXPECT_GE(NowMs() - before, 220u);
}

struct LineCase {
  const char* name;
  // A std::string and not a char pointer, because one input contains a zero byte.
  std::string input;
  int result;
  std::string line;
  std::string next;  // the line after it, when any
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class ResponseLineTest : public ModemResponsesTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(ResponseLineTest, ReadsOneLine) {
  const LineCase& c = GetParam();
  StartBareLink();
  link->Deliver(c.input);
  EXPECT_EQ(ReadModemResponse(ctx, 18), c.result);
  EXPECT_EQ(Response(), c.line);
  if (!c.next.empty()) {
    EXPECT_EQ(ReadModemResponse(ctx, 18), kModemOk);
    EXPECT_EQ(Response(), c.next);
  }
}

// The input with the zero byte gives its length, 7, since the constructor would otherwise stop at
// the zero. A line of 200 characters comes out as 127 and then 73, so nothing is lost at the
// limit. After a time-out the part already received stays in the response, and a caller has to
// look at the result code before using it.
INSTANTIATE_TEST_SUITE_P(
    Lines, ResponseLineTest,
    ::testing::Values(
        LineCase{"Plain", "\r\nOK\r\n", kModemOk, "OK", ""},
        LineCase{"UpperCased", "\r\nconnect 9600\r\n", kModemOk, "CONNECT 9600", ""},
        LineCase{"LfCrEndsALineToo", "\n\rRING\n\r", kModemOk, "RING", ""},
        LineCase{"XonXoffAreDropped", "\x11\r\nO\x13K\r\n", kModemOk, "OK", ""},
        LineCase{"NulIsABlank", std::string("\r\nA\0B\r\n", 7), kModemOk, "A B", ""},
        LineCase{"TwoLines", "\r\nNMBR = 5551234\r\n\r\nOK\r\n", kModemOk, "NMBR = 5551234", "OK"},
        LineCase{"LongLinesBreakAt127", std::string(200, 'z') + "\r\n", kModemOk, std::string(127, 'Z'),
                 std::string(73, 'Z')},
        LineCase{"ATimeOutKeepsWhatCame", "\r\nPART", kModemTimeout, "PART", ""},
        LineCase{"NothingAtAll", "", kModemTimeout, "", ""},
        LineCase{"ADleEventInsideALineIsTakenOut", "\r\nO\x10" "bK\r\n", kModemOk, "OK", ""}));

// While the line waits for calls, the DLE event is returned as a RING line at once, even in the
// middle of another line. From "VC", DLE, "RON" the reader gives RING, drops the VC and leaves ON
// as the next line. With waitingFlag at 0 the same two bytes are simply taken out, and the
// following OK is read.
TEST_F(ModemResponsesTest, ADleRingWhileWaitingForCallsIsARing) {
  StartBareLink();
  ctx->modem.dleLetters = {'d', 'b', 'a', 'c', 'e', 0x1A, 'R', 'h', 'H', 0, 'P', 'T', 'X', '.', '/', '~'};
  ctx->waitingFlag = 1;
  ctx->settings.answerMode[0] = 0x1;
  link->Deliver("\x10R");
  EXPECT_EQ(ReadModemResponse(ctx, 18), kModemOk);
  EXPECT_EQ(Response(), "RING");
  link->Deliver("\r\nVC\x10RON\r\n");  // inside a line too; the rest is the next line
  EXPECT_EQ(ReadModemResponse(ctx, 18), kModemOk);
  EXPECT_EQ(Response(), "RING");
  EXPECT_EQ(ReadModemResponse(ctx, 18), kModemOk);
  EXPECT_EQ(Response(), "ON");
  ctx->waitingFlag = 0;
  link->Deliver("\x10R\r\nOK\r\n");
  EXPECT_EQ(ReadModemResponse(ctx, 18), kModemOk);
  EXPECT_EQ(Response(), "OK");
}

TEST_F(ModemResponsesTest, AStopRequestEndsTheWaitForAnAnswer) {
  StartPeer({});
  ctx->requestWord = kRequestStopJob;
  EXPECT_EQ(ModemCommandOk(ctx, "ATH0"), kModemAborted);
  EXPECT_EQ(hangUps, 1);
}

// The lines are delivered before the command goes out, so its wait for OK finds them first. Five
// lines come, but the parser accepts only the number, which is why processCallerId runs once. The
// wait then goes on to its own OK.
TEST_F(ModemResponsesTest, CallerIdThatCameUnaskedGoesToTheCallerIdParser) {
  static std::string parsed;
  static int processed = 0;
  parsed.clear();
  processed = 0;
  gModemCalls.parseCallerIdText = [](LineContext*, const char* text) {
    if (std::string_view(text).substr(0, 4) != "NMBR") return false;
    parsed = text;
    return true;
  };
  gModemCalls.processCallerId = [](LineContext*) { return ++processed; };
  StartPeer({"\r\nOK\r\n"});
  link->Deliver("\r\nRING\r\n\r\nDATE = 0321\r\nTIME = 1405\r\nNMBR = 5551234\r\nNAME = JOHN\r\n");
  EXPECT_EQ(ModemCommandOk(ctx, "AT"), kModemOk);
  EXPECT_EQ(parsed, "NMBR = 5551234");
  EXPECT_EQ(processed, 1);
}

TEST_F(ModemResponsesTest, ParallelTelephoneEventsInMonitorMode) {
  static std::string event;
  gModemCalls.parseLineEvent = [](LineContext*, const char* text) {
    event = text;
    // A result of 1 claims the line as an event, and 0 leaves it to be judged as a possible
    // answer.
    return std::string_view(text).substr(0, 4) == "OFHK" ? 1 : 0;
  };
  StartPeer({"\r\nOFHK\r\n\r\nOK\r\n"});
  ctx->modem.monitorMode = 1;
  EXPECT_EQ(ModemCommandOk(ctx, "AT"), kModemOk);
  EXPECT_EQ(event, "OK");  // OFHK was taken as an event, OK was not
}

struct CleanCase {
  const char* command;
  const char* sent;
};

void PrintTo(const CleanCase& c, std::ostream* os) { *os << c.command; }

class CommandCleaningTest : public ModemResponsesTest, public ::testing::WithParamInterface<CleanCase> {};

TEST_P(CommandCleaningTest, SendsOnlyWhatACommandMayHold) {
  StartPeer({});
  ASSERT_EQ(ModemSendCommand(ctx, GetParam().command), kModemOk);
  // Exactly one line may arrive: a carriage return left inside the text would end the command
  // early and start a second one.
  ASSERT_EQ(peer.lines.size(), 1u);
  EXPECT_EQ(peer.lines[0], GetParam().sent);
}

// Dial commands are filtered hardest. Brackets and dashes go, and whatever follows the first
// semicolon is cut, so "ATD123;H0" becomes "ATD123;". In "ATDT555\rATZ" the carriage return and
// the Z are dropped, but A and T may stand in a dial string and stay. Other commands keep their
// signs, quotes and blanks and lose only the line end.
INSTANTIATE_TEST_SUITE_P(
    Commands, CommandCleaningTest,
    ::testing::Values(CleanCase{"ATDT5551234", "ATDT5551234"}, CleanCase{"ATDT555 1234;", "ATDT555 1234;"},
                      CleanCase{"ATDP8W,,495*12#", "ATDP8W,,495*12#"}, CleanCase{"ATD+4930!@123", "ATD+4930!@123"},
                      CleanCase{"ATD123;H0", "ATD123;"}, CleanCase{"ATD1;A;", "ATD1;"},
                      CleanCase{"ATDT555\rATZ", "ATDT555AT"}, CleanCase{"ATD(495)-555-12-12", "ATD4955551212"},
                      CleanCase{"ATQ0V1E0&D2X4S0=0", "ATQ0V1E0&D2X4S0=0"}, CleanCase{"AT#CID=1\n", "AT#CID=1"},
                      CleanCase{"AT+FLID=\"My Fax\"", "AT+FLID=\"My Fax\""}));

TEST_F(ModemResponsesTest, SilenceAndAttentionAreAnsweredOrLeftAlone) {
  StartModem();
  EXPECT_EQ(ModemCommandOk(ctx, "AT+FCLASS=1"), kModemOk);
  EXPECT_EQ(ModemSendSilence(ctx), kModemOk);
  EXPECT_EQ(ModemAttention(ctx), kModemOk);
  auto commands = Sim().Commands();
  EXPECT_EQ(commands, (std::vector<std::string>{"AT+FCLASS=1", "AT+FTS=8", "AT"}));
  // In V.34 mode the silence command succeeds without being sent, so the count stays at the three
  // commands from before.
  ctx->modem.v34Mode = 1;
  EXPECT_EQ(ModemSendSilence(ctx), kModemOk);
  EXPECT_EQ(Sim().Commands().size(), 3u);
}

TEST_F(ModemResponsesTest, ADeadModemIsAPortErrorEverywhere) {
  StartModem();
  EXPECT_EQ(ModemCommandOk(ctx, "ATE0"), kModemOk);
  // The port worked for ATE0 first, so the errors below come from the loss and not from a failed
  // open. ModemSendSilence has to report it as well.
  Sim().Vanish();
  EXPECT_EQ(ModemCommandOk(ctx, "AT+FCLASS=?"), kModemPortError);
  EXPECT_EQ(ModemSendSilence(ctx), kModemPortError);
}

// No link is opened. ModemCommandConnect succeeds here too, although a plain OK from a real modem
// would leave it waiting until it timed out.
TEST_F(ModemResponsesTest, TheDemoLineAnswersOk) {
  ctx->demoJob = 1;
  EXPECT_EQ(ModemCommandOk(ctx, "ATZ"), kModemOk);
  EXPECT_EQ(ReadModemResponse(ctx, 18), kModemOk);
  EXPECT_EQ(Response(), "OK");
  EXPECT_EQ(ModemCommandConnect(ctx, "ATA"), kModemOk);
}

}  // namespace
}  // namespace kxtest
