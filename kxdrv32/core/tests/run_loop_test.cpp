/*
 * Drives the engine's loop by hand on a test clock and checks the countdowns, requests and status
 * values that come out of it. One engine tick is 55 ms, and LineTick and EngineTick take the
 * number of ticks that have passed, so a countdown of 3 survives one call with 2 and runs out at
 * the next. The line and tray windows are recorders, which lets a test count the commands and
 * close messages sent to them. Tests that need a line get it from Engine(), which writes the
 * settings before it makes the line.
 */
#include "kxdrv32/core/run_loop.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kxdrv32/core/command_text.h"
#include "kxdrv32/core/engine_libraries.h"
#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "shared_records/line_record.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/core/single_engine.h"
#include "kxdrv32/core/tests/shell_test_support.h"
#include "platform/clock/clock.h"

namespace {

using kxtest::Recorder;

class RunLoopTest : public kxtest::ShellTest {
 protected:
  // A one-line engine with its record; its line window is a recorder.
  LineContext* Engine(std::string_view ini = "") {
    // The settings file has to be written before CreateLineContexts, which reads it.
    WriteIni(ini);
    LineContext* ctx = OneLine();
    CreateLineContexts(ctx);
    // Gives the line its statusRecord, which many of the checks read.
    EXPECT_EQ(OpenLineRecord(ctx, 1), 0);
    ctx->lineWindow = line_.window();
    gEngine.trayWindow = tray_.window();
    return ctx;
  }
  void TearDown() override {
    // The global engine state outlives the recorders, so their window handles are taken out of it
    // before the fixture goes.
    if (LineContext* ctx = gEngine.contexts[1]) ctx->lineWindow = 0;
    gEngine.trayWindow = 0;
    ShellTest::TearDown();
  }
  bool Logged(LineContext* ctx, std::string_view text) {
    for (const std::string& line : LogRingLines(ctx))
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  Recorder line_{"KxTestLine"}, tray_{"KxTestTray"};
};

TEST_F(RunLoopTest, EngineStepRunsOnceTwoTicksHavePassedAndStartsAfreshAtAWrap) {
  Engine();
  gEngine.tickBase = platform::EngineTickCount();
  // 55 ms are a single tick, one short of the two a step needs.
  clock_.Advance(55);
  EngineLoopStep();
  EXPECT_EQ(gEngine.stepCounter, 0u);
  clock_.Advance(55);
  EngineLoopStep();
  EXPECT_EQ(gEngine.stepCounter, 1u);
  EngineLoopStep();
  EXPECT_EQ(gEngine.stepCounter, 1u);
  // The millisecond count wrapped: the engine ticks fall back and the base starts again there.
  clock_.SetTickCount(110);
  // The tick count is now below tickBase. The step only moves the base to 110 / 55 = 2 and counts
  // nothing; a plain subtraction would have seen a huge span. The next 110 ms reach tick 4 and
  // count as usual.
  EngineLoopStep();
  EXPECT_EQ(gEngine.stepCounter, 1u);
  EXPECT_EQ(gEngine.tickBase, 2u);
  clock_.Advance(110);
  EngineLoopStep();
  EXPECT_EQ(gEngine.stepCounter, 2u);
}

TEST_F(RunLoopTest, StatusIsMirroredForTheController) {
  LineContext* ctx = Engine("[MovraDrv]\nBlinkIcon=3\n[Receive1]\nAutoReceive=1\n");
  gEngine.displayFlags = 1;
  gEngine.newMessageFlag = 1;
  ctx->threadMode = 3;
  ctx->waitingFlag = 1;
  ctx->handsetInUse = 1;
  ctx->demoJob = 1;
  LineTick(ctx, 2);
  const uint8_t* mirror = ctx->statusRecord->statusMirror;
  // Copied into int vectors so that the seven bytes are compared at once and print as numbers when
  // they differ.
  EXPECT_EQ(std::vector<int>(mirror, mirror + 7), (std::vector<int>{3, 1, 1, 1, 3, 1, 1}));
  gEngine.displayFlags = 0;
  ctx->threadMode = 2;
  LineTick(ctx, 2);
  // The first byte still reads 3 with displayFlags at 0 and threadMode at 2.
  EXPECT_EQ(mirror[0], 3);
}

// The phone books hold one subscriber, 5557654.
int32_t FindPetrov(const char* number, char* bookPath, TAbonRecord* entry, int32_t) {
  // The number arrives in its square brackets, so the comparison includes them. -1 means not
  // found.
  if (std::string(number) != "[5557654]") return -1;
  std::strcpy(bookPath, "/books/clients.bkx");
  // LastName is a counted string: its first byte holds the length and the letters follow without a
  // terminator, so the check below builds its text from that length.
  entry->LastName[0] = 6;
  std::memcpy(entry->LastName + 1, "Petrov", 6);
  return 10;
}

TEST_F(RunLoopTest, KnownCallerIsLookedUpForTheCallerIdWindowWhenTheLineShowsCallers) {
  // 96 is 64 + 32. The lines that get a request have ShowAonPanel on and 64 in AnswerMode; 32
  // alone gives none, even with pCID, and neither does 96 without ShowAonPanel.
  struct Case {
    const char* ini;
    const char* number;
    int32_t request;
    const char* book;
    const char* lastName;
  } cases[] = {
      // The modem's caller ID between the rings (the caller-ID bit with pCID), and the exchange's.
      {"[Voice1]\nShowAonPanel=1\nAnswerMode=96\n[MovraDrv1]\npCID=1\n", "[5557654]", 2, "/books/clients.bkx", "Petrov"},
      {"[Voice1]\nShowAonPanel=1\nAnswerMode=64\n", "[5557654]", 2, "/books/clients.bkx", "Petrov"},
      // Not in the books: the name the exchange sent.
      {"[Voice1]\nShowAonPanel=1\nAnswerMode=96\n[MovraDrv1]\npCID=1\n", "[5550000]", 2, "", "IVANOV"},
      {"[Voice1]\nShowAonPanel=1\nAnswerMode=96\n[MovraDrv1]\npCID=1\n", "[x]", 2, "", "IVANOV"},
      // The line does not show callers, or has no caller ID.
      {"[Voice1]\nAnswerMode=96\n[MovraDrv1]\npCID=1\n", "[5557654]", 0, "", ""},
      {"[Voice1]\nShowAonPanel=1\nAnswerMode=32\n[MovraDrv1]\npCID=1\n", "[5557654]", 0, "", ""},
  };
  // The lookup is a global hook, so it is taken out again at the end of the test.
  gLibraries.searchAbonent = &FindPetrov;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ini) + c.number);
    LineContext* ctx = Engine(c.ini);
    ctx->callerIdWindowRequest = 0;
    ctx->callerId = CallerIdInfo{};
    ctx->callerId.number = c.number;
    ctx->callerId.name = "IVANOV";
    RequestCallerIdWindow(ctx);
    EXPECT_EQ(ctx->callerIdWindowRequest, c.request);
    // Without a request there was no lookup, so there is no book or name to compare.
    if (c.request == 0) continue;
    EXPECT_EQ(ctx->callerId.windowText, c.book);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ctx->callerId.abonRecord.LastName + 1),
                          ctx->callerId.abonRecord.LastName[0]),
              c.lastName);
  }
  gLibraries.searchAbonent = nullptr;
}

TEST_F(RunLoopTest, IdleLineStartsWaitingAgainWhenAnsweringIsOn) {
  LineContext* ctx = Engine("[Receive1]\nAutoReceive=1\n");
  // The first call leaves 1 and sends nothing; the second runs the countdown out, sends the
  // command and starts it again at 540 ticks, about 30 s.
  ctx->idleRestartCountdown = 3;
  LineTick(ctx, 2);
  EXPECT_TRUE(line_.Commands().empty());
  LineTick(ctx, 2);
  EXPECT_EQ(line_.Commands(), std::vector<uint64_t>{kCmdWaitForCalls});
  EXPECT_EQ(ctx->idleRestartCountdown, 540);
  // Without automatic answering only the settings are read again.
  WriteIni("");
  // The changed file takes effect without making the line again, as the tick itself reads the
  // settings. The next try is then 1620 ticks away, three times as long.
  ctx->idleRestartCountdown = 1;
  LineTick(ctx, 2);
  EXPECT_EQ(line_.Commands().size(), 1u);
  EXPECT_EQ(ctx->idleRestartCountdown, 1620);
}

// One line state at the end of the rings, with the outcome it should have.
struct RingGapCase {
  const char* name;
  int32_t waitingFlag;
  int32_t rings;
  const char* callerNumber;
  bool missed;
  int32_t ringsAfter;
};

TEST_F(RunLoopTest, EndOfTheRingsDecidesOnAMissedCall) {
  // While the line waits for a ring, two rings or a known number make a missed call and keep the
  // ring count. A single ring without a number is forgotten, and so are three rings when
  // waitingFlag is 2.
  const RingGapCase cases[] = {
      {"two rings unanswered", 1, 2, "", true, 2},
      {"one ring with a caller number", 1, 1, "[5551234]", true, 1},
      {"one ring of nobody", 1, 1, "", false, 0},
      {"not waiting for a ring", 2, 3, "", false, 0},
  };
  LineContext* ctx = Engine();
  for (const RingGapCase& c : cases) {
    ctx->threadMode = 1;
    ctx->waitingFlag = c.waitingFlag;
    ctx->ringCount = c.rings;
    ctx->requestWord = 0;
    ctx->missedCall = 0;
    ctx->statusRecord->missedCall = 0;
    // A start value other than kStatusNoRing, so the last case can show that the status was left
    // alone.
    ctx->statusRecord->statusCode = 386;
    {
      // textsLock guards the caller's texts. The block gives it back before LineTick runs.
      std::lock_guard lock(ctx->textsLock);
      ctx->callerId.number = c.callerNumber;
    }
    ctx->ringGapCountdown = 3;
    LineTick(ctx, 2);
    EXPECT_EQ(ctx->requestWord, 0) << c.name;
    LineTick(ctx, 2);
    EXPECT_EQ(ctx->missedCall, c.missed ? 1 : 0) << c.name;
    EXPECT_EQ(int32_t{ctx->statusRecord->missedCall}, c.missed ? 1 : 0) << c.name;
    EXPECT_EQ(ctx->requestWord, c.missed ? kRequestMissedCall : 0) << c.name;
    EXPECT_EQ(ctx->ringCount, c.ringsAfter) << c.name;
    EXPECT_EQ(ctx->statusRecord->statusCode, c.waitingFlag == 1 ? kStatusNoRing : 386) << c.name;
  }
}

TEST_F(RunLoopTest, TelephonyLineWaitingTooLongIsSetUpAgain) {
  LineContext* ctx = Engine("[Receive1]\nWaitRingResetTime=1\n");
  ctx->threadMode = 1;
  ctx->waitingFlag = 1;
  ctx->comPortInUse = 0;
  // 1000 ticks are 55 s and 1100 ticks 60.5 s, so a WaitRingResetTime of 1 falls between them, as
  // one minute does.
  ctx->jobStartTick = platform::EngineTickCount() - 1000;
  LineTick(ctx, 2);
  EXPECT_EQ(ctx->requestWord, 0);
  ctx->jobStartTick = platform::EngineTickCount() - 1100;
  LineTick(ctx, 2);
  EXPECT_EQ(ctx->requestWord, kRequestReinitModem);
  EXPECT_TRUE(Logged(ctx, "Reinit Time is exceeded"));
  // A line on a COM port waits as long as it likes.
  ctx->requestWord = 0;
  ctx->comPortInUse = 1;
  LineTick(ctx, 2);
  EXPECT_EQ(ctx->requestWord, 0);
}

TEST_F(RunLoopTest, CallTimeIsStoredAndKeptOverTheTickWrap) {
  // Starts high, at tick 18181, so that setting the clock to 0 below is a real fall.
  clock_.SetTickCount(1000000);
  LineContext* ctx = Engine();
  ctx->threadMode = 1;
  ctx->jobStartTick = platform::EngineTickCount() - 100;
  LineTick(ctx, 2);
  EXPECT_EQ(ctx->statusRecord->jobTime, 100);
  clock_.SetTickCount(0);
  LineTick(ctx, 2);
  // The tick is now far below jobStartTick, yet the 100 ticks already counted must stay. The start
  // is moved to match, so 550 ms more add 10 and give 110.
  EXPECT_EQ(ctx->statusRecord->jobTime, 100);
  clock_.Advance(550);
  LineTick(ctx, 2);
  EXPECT_EQ(ctx->statusRecord->jobTime, 110);
}

TEST_F(RunLoopTest, DiallingLineShowsConnectingWhenItsCountdownRunsOut) {
  LineContext* ctx = Engine();
  ctx->threadMode = 2;
  ctx->connectCountdown = 3;
  LineTick(ctx, 2);
  EXPECT_NE(ctx->statusRecord->statusCode, 20);
  LineTick(ctx, 2);
  EXPECT_EQ(ctx->statusRecord->statusCode, 20);
  EXPECT_EQ(StatusText(ctx), "Соединение");
}

TEST_F(RunLoopTest, AutomaticAnsweringSwitchesOffWhenItsCountdownRunsOut) {
  LineContext* ctx = Engine("[Receive1]\nAutoReceive=1\n");
  ctx->threadMode = 1;
  ctx->autoAnswerOffCountdown = 2;
  LineTick(ctx, 2);
  EXPECT_EQ(ReadSetting(ctx, [](const LineSettings& s) { return s.autoReceive; }), 0);
  // The switch-off has to reach the file as well as the settings in memory, or the next reading
  // would turn answering on again.
  EXPECT_NE(ReadFile("movrafax.ini").find("AutoReceive=0"), std::string::npos);
}

TEST_F(RunLoopTest, MemoryLimitArmsTheRestartOnce) {
  LineContext* ctx = Engine("[MovraDrv]\nMemoryRestart=0\n");
  // With MemoryRestart at 0 the usage is logged but no restart is armed.
  CheckMemoryLimit(ctx);
  EXPECT_TRUE(Logged(ctx, "WkSt: "));
  EXPECT_EQ(gEngine.stopCountdown, 0);
  // A limit below anything a process uses.
  WriteIni("[MovraDrv]\nMemoryRestart=-38\n");
  CreateLineContexts(ctx);
  CheckMemoryLimit(ctx);
  // 5400 ticks are 297 s, the longest a busy line can hold up the restart.
  EXPECT_EQ(gEngine.stopCountdown, 5400);
  EXPECT_EQ(gEngine.restartFlag, 1);
  EXPECT_TRUE(Logged(ctx, "Restarting on exceeding memory limit"));
  // Still over the limit, a second check must not wind the countdown back to 5400, or repeated
  // checks would put the restart off for ever.
  gEngine.stopCountdown = 100;
  CheckMemoryLimit(ctx);
  EXPECT_EQ(gEngine.stopCountdown, 100);
}

TEST_F(RunLoopTest, RestartWaitsUntilNoLineIsBusy) {
  LineContext* ctx = Engine();
  gEngine.restartFlag = 1;
  gEngine.stopCountdown = 5400;
  // A busy line only lets the countdown run, from 5400 to 5398; no close is sent yet.
  ctx->threadMode = 2;
  EngineTick(2);
  EXPECT_EQ(tray_.Count(platform::WM_CLOSE), 0);
  EXPECT_EQ(gEngine.stopCountdown, 5398);
  ctx->threadMode = 1;
  ctx->waitingFlag = 1;  // waiting for calls is not busy
  EngineTick(2);
  EXPECT_EQ(tray_.Count(platform::WM_CLOSE), 1);
  // A line that never becomes idle is cut off when the countdown runs out.
  tray_.Clear();
  // In mode 1 without the waiting flag the line counts as busy again, so only the countdown can
  // end this: 3 goes to 1, and the second call runs it out.
  ctx->waitingFlag = 0;
  gEngine.stopCountdown = 3;
  EngineTick(2);
  EngineTick(2);
  EXPECT_EQ(tray_.Count(platform::WM_CLOSE), 1);
}

// Kept outside the test so that the key hook below can read it without capturing anything.
bool gAnswerKeysDown = false;

TEST_F(RunLoopTest, HotKeyFiresOnceAndThenPauses) {
  LineContext* ctx = Engine("[MovraDrv]\nKeyAnswer1=17\nKeyAnswer2=18\nKeyAnswer3=65\n");
  gDesktop.keysDown = [](const int32_t keys[3]) { return gAnswerKeysDown && keys[0] == 17 && keys[2] == 65; };
  EngineTick(2);
  EXPECT_TRUE(line_.Commands().empty());
  gAnswerKeysDown = true;
  EngineTick(2);
  EXPECT_EQ(line_.Commands(), std::vector<uint64_t>{kCmdAnswer});
  EXPECT_EQ(ctx->answerRequest, kAnswerRequested);
  // 36 ticks are about 2 s. The keys are still down at the next call, and the pause is what keeps
  // a second command from going out.
  EXPECT_EQ(gEngine.hotKeyPause, 36);
  EngineTick(2);
  EXPECT_EQ(line_.Commands().size(), 1u);
  gAnswerKeysDown = false;
}

TEST_F(RunLoopTest, CommandLineIsTheArgumentsAsTheyStand) {
  // The program name is dropped and the rest joined by single spaces, with quotes kept as they
  // are; with the name alone the result is empty.
  char a0[] = "kxdrv32", a1[] = "/s:\"a b.kxf\"", a2[] = "/t:1";
  char* argv[] = {a0, a1, a2};
  EXPECT_EQ(CommandLineFromArguments(3, argv), "/s:\"a b.kxf\" /t:1");
  EXPECT_EQ(CommandLineFromArguments(1, argv), "");
}

}  // namespace
