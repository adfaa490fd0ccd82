#include "kxdrv32/core/line_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kxdrv32/core/command_text.h"
#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "shared_records/line_record.h"
#include "kxdrv32/core/single_engine.h"
#include "kxdrv32/core/tests/shell_test_support.h"

namespace {

using kxtest::Recorder;

std::vector<int> gStarted;

int RecordStart(LineContext*, int code) {
  gStarted.push_back(code);
  return 0;
}

enum class State { kIdle, kWaitingForRing, kWaitingPrepared, kBusy };

struct CommandCase {
  const char* name;
  int code;
  State state;
  int32_t mode = 0;  // thread mode of a busy line
  int32_t presetRequest = 0;
  int32_t presetSoftStop = 0;
  // What follows.
  int started = 0;  // the thread start code, 0 for none
  int32_t request = 0;
  int32_t next = 0;
  int32_t softStop = 0;
};

// Cases from the command table of the line window: idle, waiting and busy lines.
const CommandCase kCommandCases[] = {
    {"send idle starts", kCmdSend, State::kIdle, 0, 0, 0, kCmdSend, 0, 0, 0},
    {"send waiting ends the wait and queues", kCmdSend, State::kWaitingForRing, 1, 0, 0, 0, 1, kJobSend, 0},
    {"send busy stops and queues", kCmdSend, State::kBusy, 2, 0, 0, 0, 1, kJobSend, 0},
    {"send busy with a request is dropped", kCmdSend, State::kBusy, 2, 1, 0, 0, 1, 0, 0},
    {"send during voice lets the step finish", kCmdSend, State::kBusy, 8, 0, 0, 0, 0, 0, 1},
    {"send during voice work queues without a stop", kCmdSend, State::kBusy, 6, 0, 0, 0, 0, kJobSend, 0},
    {"receive idle starts", kCmdReceiveNow, State::kIdle, 0, 0, 0, kCmdReceiveNow, 0, 0, 0},
    {"receive on a ringing wait answers now", kCmdReceiveNow, State::kWaitingForRing, 1, 0, 0, 0, 3, kJobReceive, 0},
    {"receive on a wait being prepared ends it", kCmdReceiveNow, State::kWaitingPrepared, 1, 0, 0, 0, 1, kJobReceive, 0},
    {"receive on a wait with a request does nothing", kCmdReceiveNow, State::kWaitingForRing, 1, 1, 0, 0, 1, 0, 0},
    {"receive during voice soft-stops", kCmdReceiveNow, State::kBusy, 8, 0, 0, 0, 0, 0, 1},
    {"receive during voice after soft stop queues", kCmdReceiveNow, State::kBusy, 8, 0, 1, 0, 1, kJobReceive, 1},
    {"receive during voice work queues", kCmdReceiveNow, State::kBusy, 6, 0, 0, 0, 0, kJobReceive, 0},
    {"receive while sending queues", kCmdReceiveNow, State::kBusy, 2, 0, 0, 0, 1, kJobReceive, 0},
    {"receive while sending with a request", kCmdReceiveNow, State::kBusy, 2, 1, 0, 0, 1, 0, 0},
    {"record on any wait answers now", kCmdRecord, State::kWaitingPrepared, 1, 0, 0, 0, 3, kJobRecord, 0},
    {"listen on a wait answers now", kCmdListen, State::kWaitingForRing, 1, 0, 0, 0, 3, kJobListen, 0},
    {"memory modem on a wait being prepared", kCmdMemoryModem, State::kWaitingPrepared, 1, 0, 0, 0, 1,
     kJobMemoryModem, 0},
    {"polling idle starts", kCmdPolling, State::kIdle, 0, 0, 0, kCmdPolling, 0, 0, 0},
    {"polling waiting queues", kCmdPolling, State::kWaitingForRing, 1, 0, 0, 0, 1, kJobPolling, 0},
    {"polling while sending only stops", kCmdPolling, State::kBusy, 2, 0, 0, 0, 1, 0, 0},
    {"detection waiting queues", kCmdModemDetect, State::kWaitingForRing, 1, 0, 0, 0, 1, kJobModemDetect, 0},
    {"detection busy only stops", kCmdModemDetect, State::kBusy, 4, 0, 0, 0, 1, 0, 0},
    {"modem set-up waiting queues", kCmdModemSetup, State::kWaitingForRing, 1, 0, 0, 0, 1, kJobModemSetup, 0},
    {"dial idle starts", kCmdDial, State::kIdle, 0, 0, 0, kCmdDial, 0, 0, 0},
    {"dial busy queues", kCmdDial, State::kBusy, 2, 0, 0, 0, 1, kJobDial, 0},
    {"lend port idle starts", kCmdLendPort, State::kIdle, 0, 0, 0, kCmdLendPort, 0, 0, 0},
    {"lend port waiting queues", kCmdLendPort, State::kWaitingForRing, 1, 0, 0, 0, 1, kJobPortLending, 0},
    {"go online idle starts", kCmdGoOnline, State::kIdle, 0, 0, 0, kCmdGoOnline, 0, 0, 0},
    {"go online on a wait answers now", kCmdGoOnline, State::kWaitingPrepared, 1, 0, 0, 0, 3, kJobGoOnline, 0},
    {"go online after a soft stop stops", kCmdGoOnline, State::kBusy, 2, 0, 1, 0, 1, 0, 1},
    {"go online during voice soft-stops", kCmdGoOnline, State::kBusy, 8, 0, 0, 0, 0, 0, 1},
    {"go online while sending stops", kCmdGoOnline, State::kBusy, 2, 0, 0, 0, 1, 0, 0},
    {"wait idle starts", kCmdWaitForCalls, State::kIdle, 0, 0, 0, kCmdWaitForCalls, 0, 0, 0},
    {"wait busy does nothing", kCmdWaitForCalls, State::kBusy, 2, 0, 0, 0, 0, 0, 0},
    {"answer idle starts waiting", kCmdAnswer, State::kIdle, 0, 0, 0, kCmdWaitForCalls, 0, 0, 0},
    {"answer waiting answers now", kCmdAnswer, State::kWaitingForRing, 1, 0, 0, 0, 3, 0, 0},
    {"stop while sending stops", kCmdStop, State::kBusy, 2, 0, 0, 0, 1, 0, 0},
    {"stop during voice soft-stops", kCmdStop, State::kBusy, 8, 0, 0, 0, 0, 0, 1},
    {"second stop during voice stops", kCmdStop, State::kBusy, 8, 0, 1, 0, 1, 0, 1},
    {"stop with a request raised changes nothing", kCmdStop, State::kBusy, 2, 5, 0, 0, 5, 0, 0},
    {"stop idle does nothing", kCmdStop, State::kIdle, 0, 0, 0, 0, 0, 0, 0},
};

class LineWindowTest : public kxtest::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    gStarted.clear();
    gStartLineThread = &RecordStart;
  }

  // A one-line engine with its record and line window, and a tray window that keeps its messages.
  LineContext* Engine(std::string_view ini = "") {
    WriteIni(ini);
    LineContext* ctx = OneLine();
    CreateLineContexts(ctx);
    EXPECT_EQ(OpenLineRecord(ctx, 1), 0);
    EXPECT_EQ(CreateLineWindow(ctx, kShowHidden), 1);
    gEngine.trayWindow = tray_.window();
    return ctx;
  }

  static void Put(LineContext* ctx, State state, int32_t mode) {
    ctx->threadMode = state == State::kIdle ? 0 : mode;
    ctx->waitingFlag = state == State::kWaitingForRing ? 1 : state == State::kWaitingPrepared ? 2 : 0;
  }

  void TearDown() override {
    gEngine.trayWindow = 0;
    ShellTest::TearDown();
  }

  Recorder tray_{"KxTestTray"};
};

class LineCommandTest : public LineWindowTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(LineCommandTest, CommandActsOnTheLineAsItsStateSays) {
  const CommandCase& c = GetParam();
  LineContext* ctx = OneLine();
  Put(ctx, c.state, c.mode);
  ctx->requestWord = c.presetRequest;
  ctx->softStop = c.presetSoftStop;
  ctx->ringsToAnswer = 4;
  LineWindowCommand(ctx, c.code, 0);
  EXPECT_EQ(gStarted, c.started ? std::vector<int>{c.started} : std::vector<int>{});
  EXPECT_EQ(ctx->requestWord, c.request);
  EXPECT_EQ(ctx->nextCommand, c.next);
  EXPECT_EQ(ctx->softStop, c.softStop);
}

INSTANTIATE_TEST_SUITE_P(LineWindow, LineCommandTest, ::testing::ValuesIn(kCommandCases), [](const auto& info) {
  std::string name = info.param.name;
  for (char& ch : name)
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
});

TEST_F(LineWindowTest, AnswerOnAWaitingLineCountsTheRingsAsReached) {
  LineContext* ctx = OneLine();
  Put(ctx, State::kWaitingForRing, 1);
  ctx->ringsToAnswer = 4;
  ctx->answerRequest = kAnswerRequested;
  LineWindowCommand(ctx, kCmdAnswer, 0);
  EXPECT_EQ(ctx->ringCount, 4);
  EXPECT_EQ(ctx->requestWord, kRequestAnswerNow);
  // The wait has it: a later command text does not answer again.
  EXPECT_EQ(ctx->answerRequest, 0);
  // A busy line forgets the answer request.
  Put(ctx, State::kBusy, 2);
  ctx->requestWord = 0;
  ctx->answerRequest = kAnswerRequested;
  LineWindowCommand(ctx, kCmdAnswer, 0);
  EXPECT_EQ(ctx->answerRequest, 0);
}

TEST_F(LineWindowTest, StopLetsThePageBeingTransmittedFinish) {
  LineContext* ctx = OneLine();
  Put(ctx, State::kBusy, 4);
  SetStatusText(ctx, "Передача");
  LineWindowCommand(ctx, kCmdStop, 0);
  EXPECT_EQ(ctx->softStop, 1);
  EXPECT_EQ(ctx->requestWord, 0);
  LineWindowCommand(ctx, kCmdStop, 0);
  EXPECT_EQ(ctx->requestWord, kRequestStopJob);
}

TEST_F(LineWindowTest, WindowSetsItsRecordUp) {
  WriteIni("");
  LineContext* ctx = OneLine();
  CreateLineContexts(ctx);
  ASSERT_EQ(OpenLineRecord(ctx, 1), 0);
  LineRecord* record = ctx->statusRecord;
  record->lineState = 3;
  record->flags = 0x1F;
  AppendCommandText(record, "/left over");
  ASSERT_EQ(CreateLineWindow(ctx, kShowHidden), 1);
  EXPECT_EQ(record->lineState, 0);
  EXPECT_EQ(record->flags, 0u);
  EXPECT_EQ(record->engineCommandText[0], 0);
  EXPECT_EQ(CommandPendingWord(record).load(), 0);
  EXPECT_EQ(record->engineWindow, ctx->lineWindow.load());
  EXPECT_EQ(record->lineSlots, 1);
  EXPECT_EQ(platform::GetClassName(ctx->lineWindow), "MovraFaxDrvMOI");
  EXPECT_EQ(platform::GetWindowText(ctx->lineWindow), "MovraEngine");
  EXPECT_EQ(ctx->idleRestartCountdown, 2);
  EXPECT_EQ(ctx->viewScale, 5);
}

TEST_F(LineWindowTest, CommandTextFromTheRecordBecomesTheLinesJob) {
  LineContext* ctx = Engine();
  ASSERT_EQ(SendCommandText(1, false, "/s:\"page one.kxf\":2:2 /t:\"555 1234\":1 /x:9"), CommandSendResult::kSent);
  LineTick(ctx, 2);
  LineTick(ctx, 2);  // the text is handed to the window once
  kxtest::DrainMessages();
  EXPECT_EQ(gStarted, std::vector<int>{kCmdSend});
  EXPECT_EQ(ctx->job.file, "page one.kxf");
  EXPECT_EQ(ctx->job.firstPage, 2);
  EXPECT_EQ(ctx->job.lastPage, 2);
  EXPECT_EQ(ctx->job.number, "555 1234");
  EXPECT_EQ(ctx->job.location, 1);
  EXPECT_EQ(ctx->job.userNumber, 9);
  EXPECT_EQ(CommandPendingWord(ctx->statusRecord).load(), 0);
  EXPECT_EQ(ctx->statusRecord->engineCommandText[0], 0);
}

TEST_F(LineWindowTest, ExitCommandStopsTheEngineWithoutARestart) {
  LineContext* ctx = Engine();
  gEngine.restartFlag = 1;
  SendCommandText(1, false, "/~* /e");
  LineTick(ctx, 2);
  kxtest::DrainMessages();
  EXPECT_EQ(tray_.Count(platform::WM_CLOSE), 1);
  EXPECT_EQ(gEngine.restartFlag, 0);
  EXPECT_TRUE(gStarted.empty());
}

TEST_F(LineWindowTest, CloseWhileAThreadRunsAsksTheThreadToEnd) {
  LineContext* ctx = Engine("[Receive1]\nAutoReceive=1\n");
  Put(ctx, State::kBusy, 2);
  platform::SendMessage(ctx->lineWindow, platform::WM_CLOSE, 0, 0);
  EXPECT_EQ(ctx->requestWord, kRequestLineClosing);
  EXPECT_EQ(ReadSetting(ctx, [](const LineSettings& s) { return s.autoReceive; }), 0);
  EXPECT_TRUE(platform::IsWindow(ctx->lineWindow));
}

TEST_F(LineWindowTest, CloseOfAnIdleLineDestroysItsWindowAndMarksTheRecord) {
  LineContext* ctx = Engine();
  LineRecord* record = ctx->statusRecord;
  uint32_t window = ctx->lineWindow;
  platform::SendMessage(window, platform::WM_CLOSE, 0, 0);
  EXPECT_FALSE(platform::IsWindow(window));
  EXPECT_EQ(ctx->lineWindow, 0u);
  EXPECT_EQ(record->lineState, kLineStateEngineGone);
  EXPECT_EQ(record->engineWindow, 0u);
  EXPECT_EQ(tray_.Count(platform::WM_CLOSE), 1);
}

TEST_F(LineWindowTest, CloseRunsTheMemoryModemCloseJobFirst) {
  LineContext* ctx = Engine("[ModemFeatures1]\nUSROption=-2147483136\n");
  platform::SendMessage(ctx->lineWindow, platform::WM_CLOSE, 0, 0);
  kxtest::DrainMessages();
  EXPECT_EQ(gStarted, std::vector<int>{kCmdMemoryModem});
  EXPECT_EQ(ctx->usrSubCommand, 8);
  EXPECT_TRUE(platform::IsWindow(ctx->lineWindow));
  // It is asked once: the next close goes on even when the job could not run.
  platform::SendMessage(ctx->lineWindow, platform::WM_CLOSE, 0, 0);
  EXPECT_EQ(ctx->lineWindow, 0u);
}

TEST_F(LineWindowTest, ApplySettingsStopsAWaitWhoseAnsweringWasSwitchedOff) {
  LineContext* ctx = Engine("[Receive1]\nAutoReceive=1\n");
  Put(ctx, State::kWaitingForRing, 1);
  WriteIni("[Receive1]\nAutoReceive=0\n");
  LineWindowCommand(ctx, kCmdApplySettings, 0);
  EXPECT_EQ(ctx->requestWord, kRequestStopJob);
}

TEST_F(LineWindowTest, ApplySettingsStartsWaitingWhenAnsweringIsOn) {
  LineContext* ctx = Engine();
  WriteIni("[Receive1]\nAutoReceive=1\n");
  LineWindowCommand(ctx, kCmdApplySettings, 0);
  EXPECT_EQ(gStarted, std::vector<int>{kCmdWaitForCalls});
}

TEST_F(LineWindowTest, ApplySettingsReinitialisesAWaitingModemWhenTheClassChanged) {
  LineContext* ctx = Engine("[Modem1]\nClass=1\n");
  Put(ctx, State::kWaitingForRing, 1);
  ctx->applied.faxClass = 1;
  ctx->chipCodeApplied = ReadSetting(ctx, [](const LineSettings& s) { return s.modemChip; });
  WriteIni("[Modem1]\nClass=3\n");
  LineWindowCommand(ctx, kCmdApplySettings, 0);
  EXPECT_EQ(ctx->requestWord, kRequestReinitModem);
  EXPECT_EQ(ctx->applied.faxClass, 0);
}

TEST_F(LineWindowTest, ApplySettingsEndsADesktopEngineMovedToTheService) {
  LineContext* ctx = Engine();
  gEngine.restartFlag = 1;
  WriteIni("[MovraDrv]\nNTService=3\n");
  LineWindowCommand(ctx, kCmdApplySettings, 0);
  EXPECT_EQ(tray_.Count(platform::WM_CLOSE), 1);
  EXPECT_EQ(gEngine.restartFlag, 0);
}

TEST_F(LineWindowTest, ShortMessagesOfTheMainProgram) {
  LineContext* ctx = Engine();
  gEngine.newMessageFlag = 1;
  platform::SendMessage(ctx->lineWindow, WM_CLEAR_NEW_BLINK, 0, 0);
  EXPECT_EQ(gEngine.newMessageFlag, 0);
  platform::SendMessage(ctx->lineWindow, WM_SET_AUTO_RR, 0, 180);
  EXPECT_EQ(ctx->autoAnswerOffCountdown, 180);
}

TEST_F(LineWindowTest, PortEventsLightTheLamps) {
  LineRecord record;
  std::memset(&record, 0, sizeof record);
  record.lamps = kLampTransmit | kLampDtr | kLampRing;
  ApplyPortEventsToLamps(&record, EV_RLSD | EV_CTS | EV_TXEMPTY);
  EXPECT_EQ(record.lamps, kLampDtr | kLampDcd | kLampCts);
}

}  // namespace
