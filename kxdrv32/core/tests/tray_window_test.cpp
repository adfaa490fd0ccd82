/*
 * Checks the tray at three levels: the icon choice as a table of plain inputs and results, the
 * menu model against the state of the lines, and the tray window itself by sending or posting
 * messages to it. Posted messages do nothing until the test drains its queue, so checks on their
 * effect come after a drain. Settings are written before CreateLineContexts, which loads them.
 */
#include "kxdrv32/core/tray_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kxdrv32/core/command_text.h"
#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "shared_records/line_record.h"
#include "kxdrv32/core/single_engine.h"
#include "kxdrv32/core/tests/shell_test_support.h"

namespace {

// One row holds the arguments of ChooseTrayIcon and the icon it must return. A line is written as
// mode, waiting, handset.
struct IconCase {
  const char* name;
  bool multiLine;
  std::vector<LineIconState> lines;
  uint32_t step;
  bool newMessages;
  int32_t blink;
  int icon;
};

// The frame is step / 4 modulo 4: step 8 gives frame 2 and so kIconFax2, step 12 gives frame 3 and
// kIconVoice3. The handset has two pictures, so step 4, an odd frame, shows kIconHandset1.
const IconCase kIconCases[] = {
    {"idle single line keeps its icon", false, {{0, false, false}}, 4, false, 1, kIconKeep},
    {"fax session animates", false, {{4, false, false}}, 8, false, 1, kIconFax2},
    {"fax session with the handset", false, {{3, false, true}}, 4, false, 1, kIconHandset1},
    {"voice animates", false, {{8, false, false}}, 12, false, 1, kIconVoice3},
    {"sending shows the other jobs", false, {{2, false, false}}, 0, false, 1, kIconOther0},
    {"waiting on bit 3 of the step", false, {{1, true, false}}, 8, true, 1, kIconWaiting},
    {"waiting with new messages blinks", false, {{1, true, false}}, 4, true, 1, kIconWaitingNew},
    {"waiting without blinking keeps", false, {{1, true, false}}, 4, true, 0, kIconKeep},
    {"waiting without new messages keeps", false, {{1, true, false}}, 4, false, 1, kIconKeep},
    {"several lines all idle", true, {{0, false, false}, {0, false, false}}, 4, false, 1, kIconIdle},
    {"several lines, the last busy one decides", true, {{4, false, false}, {8, false, false}}, 4, false, 1,
     kIconVoice1},
    {"several lines, one waiting", true, {{0, false, false}, {1, true, false}}, 8, false, 1, kIconWaiting},
    {"several lines, handset whatever the mode", true, {{8, false, true}}, 0, false, 1, kIconHandset0},
    {"several lines, a sending line does not decide", true, {{2, false, false}}, 4, false, 1, kIconIdle},
};

class IconTest : public ::testing::TestWithParam<IconCase> {};

TEST_P(IconTest, AnimationShowsTheDecidingLine) {
  const IconCase& c = GetParam();
  EXPECT_EQ(ChooseTrayIcon(c.multiLine, c.lines, c.step, c.newMessages, c.blink), c.icon);
}

// GoogleTest allows only letters, digits and underscores in these names, so other characters
// become underscores. The row names must still differ after that.
INSTANTIATE_TEST_SUITE_P(Tray, IconTest, ::testing::ValuesIn(kIconCases), [](const auto& info) {
  std::string name = info.param.name;
  for (char& ch : name)
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
});

// Bit 3 of the step decides: it is clear at 0 and 4, set at 8 and 12, clear again at 16 and 20,
// set at 24 and 28. Each picture therefore lasts two samples.
TEST(TrayIconBlink, WaitingWithNewMessagesAlternatesEveryEightSteps) {
  const std::vector<LineIconState> waiting = {{1, true, false}};
  std::vector<int> shown;
  for (uint32_t step = 0; step < 32; step += 4) shown.push_back(ChooseTrayIcon(false, waiting, step, true, 1));
  EXPECT_EQ(shown, (std::vector<int>{kIconWaitingNew, kIconWaitingNew, kIconWaiting, kIconWaiting, kIconWaitingNew,
                                     kIconWaitingNew, kIconWaiting, kIconWaiting}));
}

class TrayTest : public kxtest::ShellTest {
 protected:
  // Returns the first item with the id. The pointer leads into the vector, so it must be looked up
  // again after the menu is rebuilt.
  const TrayMenuItem* Item(const std::vector<TrayMenuItem>& menu, int id) {
    for (const TrayMenuItem& item : menu)
      if (item.id == id) return &item;
    return nullptr;
  }
};

TEST_F(TrayTest, OneLineMenuGreysWhatTheLineCannotDoNow) {
  WriteIni("[Voice1]\nModemChip=0\n");
  LineContext* ctx = OneLine();
  CreateLineContexts(ctx);
  std::vector<TrayMenuItem> menu = BuildTrayMenuModel();
  EXPECT_EQ(Item(menu, kTrayScriptEditor), nullptr);  // no voice modem, no script editor
  ASSERT_NE(Item(menu, kTrayStop), nullptr);
  EXPECT_TRUE(Item(menu, kTrayStop)->greyed);
  EXPECT_FALSE(Item(menu, kTrayAutoAnswer)->checked);
  EXPECT_EQ(Item(menu, kTrayAutoAnswer)->text, "Режим автоматического ответа");
  ctx->threadMode = 2;
  menu = BuildTrayMenuModel();
  EXPECT_TRUE(Item(menu, kTrayReceive)->greyed);
  // The answer item needs a voice modem, so here it may be absent instead of greyed.
  EXPECT_TRUE(Item(menu, kTrayAnswer) == nullptr || Item(menu, kTrayAnswer)->greyed);
  EXPECT_FALSE(Item(menu, kTrayStop)->greyed);
  EXPECT_TRUE(Item(menu, kTrayShowEngine)->submenu.empty());
}

TEST_F(TrayTest, SeveralLinesGetSubmenusPerLine) {
  WriteIni("[LineName]\n1=Office\n[MovraDrv3]\nDemo=1\n[Modem3]\nCOMPort=4\n[Receive3]\nAutoReceive=1\n");
  Lines(3, 0b101);
  CreateLineContexts(gEngine.contexts[1]);
  CreateLineContexts(gEngine.contexts[3]);
  gEngine.contexts[3]->threadMode = 2;  // busy
  std::vector<TrayMenuItem> menu = BuildTrayMenuModel();
  const TrayMenuItem* answer = Item(menu, kTrayAutoAnswer);
  ASSERT_NE(answer, nullptr);
  ASSERT_EQ(answer->submenu.size(), 2u);
  EXPECT_EQ(answer->submenu[0].text, "1) Office");
  EXPECT_EQ(answer->submenu[0].id, 1 * 256 + kTrayAutoAnswer);
  EXPECT_EQ(answer->submenu[1].text, "3) -- Demo --");
  EXPECT_TRUE(answer->submenu[1].greyed);
  EXPECT_TRUE(answer->submenu[1].checked);
  const TrayMenuItem* receive = Item(menu, kTrayReceive);
  ASSERT_EQ(receive->submenu.size(), 1u);  // the busy line cannot receive now
  EXPECT_EQ(receive->submenu[0].id, 256 + kTrayReceive);
  const TrayMenuItem* stop = Item(menu, kTrayStop);
  ASSERT_EQ(stop->submenu.size(), 1u);  // only the busy line can be stopped
  EXPECT_EQ(stop->submenu[0].id, 3 * 256 + kTrayStop);
}

TEST_F(TrayTest, LineCommandsOfTheMenuReachTheirLineWindows) {
  Lines(2, 0b11);
  kxtest::Recorder one{"KxTestLine"}, two{"KxTestLine"};
  gEngine.contexts[1]->lineWindow = one.window();
  gEngine.contexts[2]->lineWindow = two.window();
  TrayMenuCommand(2 * 256 + kTrayAnswer);
  TrayMenuCommand(1 * 256 + kTrayStop);
  TrayMenuCommand(9 * 256 + kTrayStop);  // a line without a context
  EXPECT_EQ(two.Commands(), std::vector<uint64_t>{kCmdAnswer});
  EXPECT_EQ(gEngine.contexts[2]->answerRequest, kAnswerRequested);
  EXPECT_EQ(one.Commands(), std::vector<uint64_t>{kCmdStop});
  // The recorders destroy their windows at the end of the test, so the contexts must not hand
  // these ids to TearDown for a second destroy.
  gEngine.contexts[1]->lineWindow = 0;
  gEngine.contexts[2]->lineWindow = 0;
}

TEST_F(TrayTest, AutoAnswerItemTogglesAndSavesTheSetting) {
  WriteIni("");
  LineContext* ctx = OneLine();
  CreateLineContexts(ctx);
  // An id below 256 names no line and goes to context 0, which in a one-line engine must be the
  // line's own context for this check to hold. The setting starts at 0 and flips to 1.
  TrayMenuCommand(kTrayAutoAnswer);
  EXPECT_EQ(ReadSetting(ctx, [](const LineSettings& s) { return s.autoReceive; }), 1);
  EXPECT_NE(ReadFile("movrafax.ini").find("AutoReceive=1"), std::string::npos);
}

// The orderly stop: the tray asks every line window to close, each comes back once it is gone,
// and the last one ends the loop.
TEST_F(TrayTest, StopClosesTheLineWindowsFirstAndThenEndsTheLoop) {
  WriteIni("[MovraDrv]\nLineSlots=2\n");
  Lines(2, 0b11);
  for (int line : {1, 2}) {
    CreateLineContexts(gEngine.contexts[line]);
    ASSERT_EQ(OpenLineRecord(gEngine.contexts[line], 1), 0);
    ASSERT_EQ(CreateLineWindow(gEngine.contexts[line], 6), 1);
  }
  ASSERT_TRUE(CreateTrayWindow(gEngine.contexts[0]));
  uint32_t tray = gEngine.trayWindow;
  uint32_t lineOne = gEngine.contexts[1]->lineWindow;
  LineRecord* recordOne = gEngine.contexts[1]->statusRecord;
  // Line 1 is in a job: it closes only once its thread ended.
  gEngine.contexts[1]->threadMode = 2;
  platform::PostMessage(tray, platform::WM_CLOSE, 0, 0);
  kxtest::DrainMessages();
  EXPECT_EQ(gEngine.contexts[1]->requestWord, kRequestLineClosing);
  EXPECT_EQ(gEngine.contexts[0]->requestWord, kRequestLineClosing);
  EXPECT_TRUE(platform::IsWindow(lineOne));
  EXPECT_EQ(gEngine.contexts[2]->lineWindow, 0u);
  EXPECT_TRUE(platform::IsWindow(tray));

  // The thread ends and closes the tray window again, as a line thread does at its end.
  gEngine.contexts[1]->threadMode = 0;
  platform::PostMessage(tray, platform::WM_CLOSE, 0, 0);
  bool quit = false;
  platform::Msg msg;
  // DrainMessages skips WM_QUIT, so this loop reads the queue itself and stops at the quit that
  // ends the engine.
  while (platform::PeekMessage(&msg)) {
    if (msg.message == platform::WM_QUIT) {
      quit = true;
      break;
    }
    platform::DispatchMessage(msg);
  }
  EXPECT_TRUE(quit);
  EXPECT_FALSE(platform::IsWindow(lineOne));
  EXPECT_FALSE(platform::IsWindow(tray));
  EXPECT_EQ(gEngine.trayWindow, 0u);
  EXPECT_EQ(gEngine.contexts[1]->statusRecord, nullptr);
  (void)recordOne;
}

// Suspending sets scheduleOn to 0 in memory. On resume the settings are loaded again, and the
// ini's ScheduleOn=1 brings it back. The schedule is asked to wait 180 seconds.
TEST_F(TrayTest, ResumeFromStandbyHoldsTheScheduleBack) {
  static int heldBack = 0;
  gSchedule.holdBack = [](int seconds) { heldBack = seconds; };
  WriteIni("[Send1]\nScheduleOn=1\n");
  LineContext* ctx = OneLine();
  CreateLineContexts(ctx);
  ASSERT_TRUE(CreateTrayWindow(ctx));
  ASSERT_EQ(ctx->scheduleOn, 1);
  platform::SendMessage(gEngine.trayWindow, platform::WM_POWERBROADCAST, platform::PBT_APMSUSPEND, 0);
  EXPECT_EQ(ctx->scheduleOn, 0);
  EXPECT_TRUE(gEngine.suspended);
  platform::SendMessage(gEngine.trayWindow, platform::WM_POWERBROADCAST, platform::PBT_APMRESUMEAUTOMATIC, 0);
  EXPECT_EQ(heldBack, 180);
  EXPECT_EQ(ctx->scheduleOn, 1);
  EXPECT_FALSE(gEngine.suspended);
}

TEST_F(TrayTest, MessageBoxRequestCarriesANumberNeverAText) {
  LineContext* ctx = OneLine();
  CreateLineContexts(ctx);
  ASSERT_TRUE(CreateTrayWindow(ctx));
  static std::string shown;
  gDesktop.messageBox = [](const std::string&, const std::string& text) { shown = text; };
  // An lParam that would have been an address elsewhere is shown as the number it is.
  platform::SendMessage(gEngine.trayWindow, WM_TRAY_MESSAGE_BOX, 0x7fff0000, 0x12345678);
  // This is 0x12345678 in decimal; wParam plays no part.
  EXPECT_EQ(shown, "305419896");
}

}  // namespace
