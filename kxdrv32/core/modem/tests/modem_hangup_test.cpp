/*
 * Checks how the hang-up brings a simulated modem back on hook from command mode, data mode, a
 * connected call and voice mode, and when it must leave the modem alone. Each test sets the state
 * in the line context, calls ModemHangUp and then looks at the commands received, the transcript
 * of line events and the marks left in the context. The hang-up returns 0 in all these cases, even
 * with no port or a vanished modem, so its effects tell the outcomes apart.
 */
#include "kxdrv32/core/modem/modem_init.h"

#include "kxdrv32/core/modem/modem_detect.h"
#include "kxdrv32/core/modem/tests/modem_fixture.h"

namespace kxtest {
namespace {

class ModemHangUpTest : public ModemTest {
 protected:
  void SetUp() override {
    ModemTest::SetUp();
    // The base set-up installs a stub that only counts calls, so the real function has to be put
    // in after it. An aborted command then runs the real steps too.
    gModemCalls.hangUp = ModemHangUp;
  }
  void Ready(std::string_view model = "rockwell-voice") {
    StartModem(model);
    ASSERT_EQ(ModemBasicSetup(ctx), kModemOk);
  }
  // Looks only at the '!' entries of the transcript, such as "dtr off" or "break on"; commands are
  // checked with Sent.
  bool Happened(std::string_view text) {
    for (const auto& e : Sim().Transcript())
      if (e.dir == '!' && e.text.find(text) != std::string::npos) return true;
    return false;
  }
};

// The modem answers its commands, so they are enough and DTR is not dropped.
TEST_F(ModemHangUpTest, FromCommandModeTheModemGoesOnHookAndIsReset) {
  Ready();
  record->lineState = kLineStateSending;
  EXPECT_EQ(ModemHangUp(ctx), 0);
  EXPECT_TRUE(Sent("ATH0"));
  EXPECT_TRUE(Sent("AT+FCLASS=0"));
  EXPECT_TRUE(Sent("ATZ"));
  EXPECT_FALSE(Happened("dtr off"));
  EXPECT_EQ(ctx->modem.setup.readyMark, kReadyAfterHangUp);
  EXPECT_EQ(record->lineState, 0);
  EXPECT_EQ(ctx->noAbort, 1);  // the line thread clears it at the end of the job
  EXPECT_TRUE(LogHas("Break"));
}

// After CONNECT the modem takes what it gets as data. ATH0 counts as a command only once the data
// has been ended.
TEST_F(ModemHangUpTest, FromDataModeTheEndOfDataComesFirst) {
  Ready();
  ASSERT_EQ(ModemCommandOk(ctx, "AT+FCLASS=1"), kModemOk);
  ASSERT_EQ(ModemCommandConnect(ctx, "AT+FTM=146"), kModemOk);
  ASSERT_TRUE(Sim().InDataMode());
  EXPECT_EQ(ModemHangUp(ctx), 0);
  EXPECT_FALSE(Sim().InDataMode());
  EXPECT_TRUE(Sent("ATH0"));
  EXPECT_EQ(ctx->modem.setup.readyMark, kReadyAfterHangUp);
}

TEST_F(ModemHangUpTest, AConnectedCallIsDropped) {
  Ready();
  modemsim::RingPlan plan;
  plan.rings = 2;
  plan.intervalMs = 100;
  Sim().Ring(plan);
  // Reads the ring report first, so that it is not taken for the answer to ATA.
  ASSERT_EQ(ReadModemResponse(ctx, 100), kModemOk);
  ASSERT_EQ(ModemCommandConnect(ctx, "ATA"), kModemOk);
  ASSERT_TRUE(Sim().Connected());
  EXPECT_EQ(ModemHangUp(ctx), 0);
  EXPECT_FALSE(Sim().Connected());
}

// Ready has already sent commands, so the count is compared with the one before the hang-up.
// noAbort is set even though nothing is sent.
TEST_F(ModemHangUpTest, AWaitingLineAskedToStopTheJobSendsNothing) {
  Ready();
  const size_t before = Commands().size();
  ctx->waitingFlag = 1;
  ctx->requestWord = kRequestStopJob;
  EXPECT_EQ(ModemHangUp(ctx), 0);
  EXPECT_EQ(Commands().size(), before);
  EXPECT_EQ(ctx->noAbort, 1);
}

// The same waiting line with the closing request is really hung up, and its waiting flag is
// cleared.
TEST_F(ModemHangUpTest, AWaitingLineIsHungUpWhenTheEngineStops) {
  Ready();
  ctx->waitingFlag = 1;
  ctx->requestWord = kRequestLineClosing;
  EXPECT_EQ(ModemHangUp(ctx), 0);
  EXPECT_TRUE(Sent("ATH0"));
  EXPECT_EQ(ctx->waitingFlag, 0);
}

// Each row sets one state and leaves the other two at 0, so each is shown to be enough on its own.
struct SkipCase {
  const char* name;
  int request;
  int noAbort;
  int transfer;
};

class HangUpSkipTest : public ModemHangUpTest, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(HangUpSkipTest, LeavesTheModemAlone) {
  Ready();
  const size_t before = Commands().size();
  ctx->requestWord = GetParam().request;
  ctx->noAbort = GetParam().noAbort;
  ctx->modem.tapi.callTransferState = GetParam().transfer;
  EXPECT_EQ(ModemHangUp(ctx), 0);
  EXPECT_EQ(Commands().size(), before);
}

INSTANTIATE_TEST_SUITE_P(States, HangUpSkipTest,
                         ::testing::Values(SkipCase{"AnswerNow", kRequestAnswerNow, 0, 0},
                                           SkipCase{"AlreadyHangingUp", 0, 1, 0},
                                           SkipCase{"CallHandedOver", 0, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without an open port the hang-up returns before it sets noAbort.
TEST_F(ModemHangUpTest, NoPortNoHangUp) {
  EXPECT_EQ(ModemHangUp(ctx), 0);
  EXPECT_EQ(ctx->noAbort, 0);
}

// escapeOnly goes from 1, asked for, to 2, done; the call stays up and noAbort stays 0.
TEST_F(ModemHangUpTest, AnEscapeOnlyRequestKeepsTheCall) {
  Ready();
  ctx->modem.setup.escapeOnly = 1;
  EXPECT_EQ(ModemHangUp(ctx), 0);
  EXPECT_EQ(ctx->modem.setup.escapeOnly, 2);
  EXPECT_FALSE(Sent("ATH0"));
  EXPECT_EQ(ctx->noAbort, 0);
}

// The stop request is used up here: it is cleared, and the connection is kept for the next
// commands.
TEST_F(ModemHangUpTest, AClass1SessionAwaitingCommandsKeepsTheConnection) {
  Ready();
  ctx->faxSession.FaxClassInUse = kClass1;
  ctx->threadMode = 2;
  record->flags |= kRecordFlagConfirmBreak;
  ctx->requestWord = kRequestStopJob;
  EXPECT_EQ(ModemHangUp(ctx), 0);
  EXPECT_FALSE(Sent("ATH0"));
  EXPECT_EQ(ctx->requestWord, kRequestNone);
  EXPECT_EQ(ctx->noAbort, 0);
}

TEST_F(ModemHangUpTest, AModemSilentAtTheLineSpeedIsFoundByTheSpeedFallback) {
  // The modem streams data at 57600 bit/s while the port went back to the line's speed.
  Ready();
  ASSERT_EQ(ModemSetPortSpeed(ctx, 57600, 0, 1), kModemOk);
  ASSERT_EQ(ModemCommandOk(ctx, "AT+FCLASS=1"), kModemOk);
  ASSERT_EQ(ModemCommandConnect(ctx, "AT+FTM=146"), kModemOk);
  // Changed only after CONNECT, so the port now talks at 19200 to a modem that hears nothing but
  // 57600.
  ASSERT_EQ(ModemSetPortSpeed(ctx, 19200, 0, 1), kModemOk);
  Sim().LockSpeed(57600);
  EXPECT_EQ(ModemHangUp(ctx), 0);
  const std::string t = Sim().TranscriptText();
  // The search for 57600 starts at the 115200 entry, because the test's own change to 57600 stands
  // earlier in the transcript.
  const size_t at115 = t.find("speed 115200"), at57 = t.find("speed 57600", at115);
  ASSERT_NE(at115, std::string::npos) << t;
  ASSERT_NE(at57, std::string::npos) << t;
  EXPECT_LT(at115, at57);
  EXPECT_EQ(t.find("speed 38400"), std::string::npos) << t;  // the modem answered at 57600
  EXPECT_FALSE(Sim().InDataMode());
  EXPECT_TRUE(Happened("break on"));
  EXPECT_TRUE(Sent("AT+FCLASS=0"));  // heard at 57600 after the line break
  // The speed found serves the hang-up only; the port ends at the line's own speed.
  EXPECT_EQ(ctx->modem.portSettings.speed, 19200u);
}

// With the speed locked no other speed may be tried, so a modem that does not answer is dropped
// through DTR.
TEST_F(ModemHangUpTest, ASpeedLockedLineTriesNoOtherSpeed) {
  Ready();
  ctx->modem.speedLock = 1;
  Sim().LockSpeed(57600);
  EXPECT_EQ(ModemHangUp(ctx), 0);
  EXPECT_EQ(Sim().TranscriptText().find("speed 115200"), std::string::npos);
  EXPECT_TRUE(Happened("dtr off"));
}

TEST_F(ModemHangUpTest, AFailedVoiceExitBreaksTheLine) {
  Ready();
  // Stands in for a voice exit that gets no answer; the voice state set below makes the hang-up
  // call it.
  gModemCalls.leaveVoiceMode = [](LineContext*) { return kModemTimeout; };
  ctx->voiceStateWord = 1;
  EXPECT_EQ(ModemHangUp(ctx), 0);
  EXPECT_TRUE(Happened("break on"));
  EXPECT_TRUE(Happened("dtr off"));
  EXPECT_EQ(ctx->modem.setup.lineBreakMark, 1);
  EXPECT_TRUE(Sent("AT+FCLASS=0"));
}

TEST_F(ModemHangUpTest, AVanishedModemStillEndsTheHangUp) {
  Ready();
  Sim().Vanish();
  EXPECT_EQ(ModemHangUp(ctx), 0);
  EXPECT_EQ(record->lineState, 0);
}

// AT+CHUP is sent in addition to ATH0, not in its place.
TEST_F(ModemHangUpTest, AGsmTerminalHangsUpWithChup) {
  Ready("gsm-phone");
  ctx->chipCodeInUse = kChipGsm;
  EXPECT_EQ(ModemHangUp(ctx), 0);
  EXPECT_TRUE(Sent("AT+CHUP"));
  EXPECT_TRUE(Sent("ATH0"));
}

// The chipset's command replaces ATZ; the two are not both sent.
TEST_F(ModemHangUpTest, TheResetCommandOfTheChipsetIsUsed) {
  Ready();
  ctx->session.modemResetCommand = "AT&F";
  EXPECT_EQ(ModemHangUp(ctx), 0);
  EXPECT_TRUE(Sent("AT&F"));
  EXPECT_FALSE(Sent("ATZ"));
}

// The command wait sees the request and calls the hang-up through gModemCalls, so ATH0 has been
// sent by the time the command returns kModemAborted.
TEST_F(ModemHangUpTest, AnAbortedWaitHangsUpThroughTheSameSteps) {
  Ready();
  ctx->requestWord = kRequestStopJob;
  EXPECT_EQ(ModemCommandOk(ctx, "AT+FCLASS=?"), kModemAborted);
  EXPECT_TRUE(Sent("ATH0"));
  EXPECT_EQ(ctx->noAbort, 1);
}

}  // namespace
}  // namespace kxtest
