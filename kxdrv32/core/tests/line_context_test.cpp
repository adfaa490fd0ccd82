/*
 * Checks how line contexts are allocated, read from the ini and changed when the line mask
 * changes. The calls in gLineSetup are replaced by recorders, so what CreateLineContexts asks for
 * ends up in gCalls instead of real windows and records. OneLine, FreshLine or Lines must allocate
 * the contexts first; a test then changes settings.linesMask and passes contexts[0] to
 * CreateLineContexts, which brings the lines into step with the new mask.
 */
#include "kxdrv32/core/line_context.h"

#include <gtest/gtest.h>

#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/settings/engine_settings.h"
#include "kxdrv32/core/tests/engine_fixture.h"

namespace {

using kxtest::EngineTest;

struct Calls {
  std::vector<int> windows;        // lines that got a hidden window
  std::vector<int> waitCommands;   // lines posted "wait for calls"
  // The record hook returns -11 for the line with this number. Served lines count from 1, so the
  // default 0 fails none of them.
  int failRecordOfLine = 0;
};
Calls gCalls;

class ContextTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    gCalls = Calls{};
    gLineSetup.openLineRecord = [](LineContext* ctx, int) { return ctx->lineNumber == gCalls.failRecordOfLine ? -11 : 0; };
    gLineSetup.createLineWindow = [](LineContext* ctx, int show) {
      EXPECT_EQ(show, 6);
      gCalls.windows.push_back(ctx->lineNumber);
    };
    gLineSetup.postCommand = [](LineContext* ctx, int command) {
      if (command == kCommandWaitForCalls) gCalls.waitCommands.push_back(ctx->lineNumber);
    };
  }
  void TearDown() override {
    // gLineSetup is global: without this the recorders would stay in place for later tests in the
    // same process.
    gLineSetup = LineSetupCalls{};
    EngineTest::TearDown();
  }
};

TEST_F(ContextTest, OneLineIsAlsoTheMainContext) {
  LineContext* ctx = OneLine();
  ASSERT_NE(ctx, nullptr);
  // Slots 0 and 1 hold the same object here, so the main context has line number 1, not the 0 of a
  // multi-line engine.
  EXPECT_EQ(gEngine.contexts[0], ctx);
  EXPECT_EQ(ctx->lineNumber, 1);
  EXPECT_EQ(ctx->log.itemCapacity, 92);
  EXPECT_EQ(ctx->log.maxItemsPerMessage, 8);
  EXPECT_EQ(ctx->requestWord, kRequestNone);
  EXPECT_EQ(ctx->threadMode, 0);
}

TEST_F(ContextTest, MultiLineHasAMainContextAndOneContextPerServedLine) {
  Lines(4, 0b1011);
  ASSERT_NE(gEngine.contexts[0], nullptr);
  EXPECT_EQ(gEngine.contexts[0]->lineNumber, 0);
  EXPECT_EQ(gEngine.contexts[1]->lineNumber, 1);
  EXPECT_EQ(gEngine.contexts[2]->lineNumber, 2);
  EXPECT_EQ(gEngine.contexts[3], nullptr);
  EXPECT_EQ(gEngine.contexts[4]->lineNumber, 4);
  EXPECT_NE(&gEngine.contexts[1]->log.lock, &gEngine.contexts[2]->log.lock);
  FreeLineContexts();
  for (LineContext* ctx : gEngine.contexts) EXPECT_EQ(ctx, nullptr);
}

TEST_F(ContextTest, SettingsReadMakeTheRingOfTheLinesOwnSize) {
  WriteIni("[MovraDrv1]\r\nProtocolSize=150\r\n[MovraDrv2]\r\nProtocolSize=300\r\n");
  Lines(2, 3);
  for (int line : {1, 2, 0}) CreateLineContexts(gEngine.contexts[line]);
  EXPECT_EQ(gEngine.contexts[1]->log.ringItems, 150);
  EXPECT_EQ(gEngine.contexts[2]->log.ringItems, 300);
  // The ini gives no size for the main context; its ring comes out at 700 items.
  EXPECT_EQ(gEngine.contexts[0]->log.ringItems, 700);
}

TEST_F(ContextTest, LineAddedToTheMaskGetsContextWindowAndStartsWaiting) {
  WriteIni("[Receive3]\r\nAutoReceive=1\r\n");
  Lines(3, 0b001);
  gEngine.settings.linesMask = 0b101;
  CreateLineContexts(gEngine.contexts[0]);
  ASSERT_NE(gEngine.contexts[3], nullptr);
  EXPECT_EQ(gEngine.contexts[3]->lineNumber, 3);
  EXPECT_EQ(gEngine.contexts[3]->settings.autoReceive, 1);
  EXPECT_EQ(gCalls.windows, std::vector<int>{3});
  EXPECT_EQ(gCalls.waitCommands, std::vector<int>{3});
  EXPECT_EQ(gEngine.lineMask, 0b101);
  EXPECT_EQ(gEngine.contexts[2], nullptr);
}

TEST_F(ContextTest, LineWhoseRecordFailsKeepsItsSlotWithoutAWindow) {
  Lines(2, 0b01);
  gCalls.failRecordOfLine = 2;
  gEngine.settings.linesMask = 0b11;
  CreateLineContexts(gEngine.contexts[0]);
  // A context in a slot is therefore no proof that its line has a window.
  ASSERT_NE(gEngine.contexts[2], nullptr);
  EXPECT_TRUE(gCalls.windows.empty());
}

TEST_F(ContextTest, LineRemovedFromTheMaskStopsButKeepsItsContext) {
  WriteIni("[Receive2]\r\nAutoReceive=1\r\n[Send2]\r\nScheduleOn=1\r\n");
  Lines(2, 0b11);
  CreateLineContexts(gEngine.contexts[2]);
  LineContext* removed = gEngine.contexts[2];
  ASSERT_EQ(removed->scheduleOn, 1);
  gEngine.settings.linesMask = 0b01;
  CreateLineContexts(gEngine.contexts[0]);
  // The same object stays in the slot, so pointers to it held elsewhere remain valid.
  EXPECT_EQ(gEngine.contexts[2], removed);
  EXPECT_EQ(removed->requestWord, kRequestStopJob);
  EXPECT_EQ(removed->settings.autoReceive, 0);
  EXPECT_EQ(removed->scheduleOn, 0);
}

TEST_F(ContextTest, CallerIdPrivacyRuleAfterTheRead) {
  struct Case {
    const char* ini;
    int pCid, answerMode;
  } cases[] = {
      {"[MovraDrv1]\r\npCID=1\r\nAonManual=1\r\n[Voice1]\r\nUseKXFunctions=1\r\nAnswerMode=65\r\n", 1, 1},
      {"[MovraDrv1]\r\npCID=1\r\nAonManual=1\r\n[Voice1]\r\nUseKXFunctions=1\r\nAnswerMode=1\r\n", 0, 1},
  };
  for (const Case& c : cases) {
    // FreshLine resets the engine and rewrites the ini, so the second case inherits nothing from
    // the first. AnswerMode 65 is 64 + 1: the 64 is removed from the stored mode and pCid stays 1.
    // With a plain 1 the mode is unchanged and pCid drops to 0.
    LineContext* ctx = FreshLine(c.ini);
    CreateLineContexts(ctx);
    EXPECT_EQ(ctx->settings.pCid, c.pCid);
    EXPECT_EQ(ctx->settings.answerMode[0], c.answerMode);
    EXPECT_EQ(ctx->settings.aonManual, 0);
  }
}

TEST_F(ContextTest, KeysGivenToTheLineAreTakenOnceAndForgottenAfterNineSeconds) {
  LineContext* ctx = OneLine();
  GiveDtmfKeys(ctx, "1a2B*x#");
  GiveDtmfKeys(ctx, "D");
  EXPECT_EQ(TakeGivenDtmfKeys(ctx), "12B*#D") << "touch-tone keys only, in order";
  EXPECT_EQ(TakeGivenDtmfKeys(ctx), "");
  GiveDtmfKeys(ctx, std::string(40, '5'));
  EXPECT_EQ(TakeGivenDtmfKeys(ctx), std::string(31, '5'));
  GiveDtmfKeys(ctx, "7");
  clock_.Advance(8000);
  GiveDtmfKeys(ctx, "8");
  clock_.Advance(8000);
  // The 7 is 16 seconds old here, but the last key only 8: the nine seconds count from the latest
  // key, not the first.
  EXPECT_EQ(TakeGivenDtmfKeys(ctx), "78") << "kept while keys keep coming";
  GiveDtmfKeys(ctx, "9");
  clock_.Advance(9500);
  EXPECT_EQ(TakeGivenDtmfKeys(ctx), "");
}

}  // namespace
