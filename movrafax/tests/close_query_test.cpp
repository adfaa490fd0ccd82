// The close of the main window: which questions it asks, what the engine is told, and which sibling
// programs close with it.
#include <gtest/gtest.h>

#include "client/common/main_ini.h"
#include "client/common/tests/widgets_test_support.h"
#include "shared_records/line_record.h"
#include "movrafax/engine_events.h"
#include "movrafax/main_texts.h"
#include "movrafax/send_handover.h"
#include "movrafax/main_window.h"
#include "movrafax/program_settings.h"
#include "movrafax/state_records.h"
#include "movrafax/switches.h"
#include "movrafax/tests/run_support.h"
#include "movrafax/tests/settings_fixture.h"
#include "platform/msg/msg.h"

namespace movrafax {
namespace {

// Puts a waiting line record in place of the engine's, and a hook in place of the tip window that
// notes the tip's number and returns tipAnswer. In these tests 6 keeps the engine answering, 7
// lets it end and 2 cancels the close.
class CloseQueryTest : public testing::SettingsFixture {
 protected:
  CloseQueryTest() {
    kx::testing::App();
    ResetSwitchRequests();
    Settings = TProgramSettings{};
    saved_ = TipHooks;
    TipHooks.box = [this](int32_t tip, int32_t, int32_t, const std::string&) {
      tips.push_back(tip);
      return tipAnswer;
    };
    TipHooks.sound = [](int) {};
    LineCount = 1;
    CurrentLine = 1;
    record_.engineWindow = 7;
    record_.lineState = kLineStateWaiting;
    PerLineGui(1)->LineView = &record_;
    CurrentLineRecord = &record_;
  }
  ~CloseQueryTest() override {
    // The globals point at record_, a member of this object, so they must be cleared before it
    // goes.
    PerLineGui(1)->LineView = nullptr;
    CurrentLineRecord = nullptr;
    TipHooks = saved_;
    Settings = TProgramSettings{};
    ResetSwitchRequests();
  }
  testing::PrivateSuite suite_;
  LineRecord record_{};
  std::vector<int> tips;
  int tipAnswer = 6;
  TTipHooks saved_;
};

TEST_F(CloseQueryTest, QuestionsAndEngineCommands) {
  // boxAnswer replies to the question about a running session, tipAnswer to tip 2 about automatic
  // answering. Modes 0 to 3 are those of CloseMode. With mode 0 and a line that is sending, No
  // refuses the close; Yes while receiving allows it and sends "1: /b /e". Mode 2 asks nothing,
  // even in a session.
  struct Case {
    const char* name;
    bool autoReceive, alwaysInMemory;
    int closeMode;
    int32_t lineState;
    int boxAnswer, tipAnswer;
    bool hiddenTip;
    bool allowed;
    std::vector<int> tips;
    std::vector<std::string> commands;
    size_t boxes;
  } cases[] = {
      {"plain close", false, false, 0, kLineStateWaiting, kx::mrNo, 6, false, true, {}, {"1: /e"}, 0},
      {"stays in memory", false, true, 0, kLineStateWaiting, kx::mrNo, 6, false, true, {}, {}, 0},
      {"auto answer kept", true, false, 0, kLineStateWaiting, kx::mrNo, 6, false, true, {2}, {}, 0},
      {"auto answer off", true, false, 0, kLineStateWaiting, kx::mrNo, 7, false, true, {2}, {"1: /e"}, 0},
      {"tip cancelled", true, false, 0, kLineStateWaiting, kx::mrNo, 2, false, false, {2}, {}, 0},
      {"tip hidden, last No", true, false, 0, kLineStateWaiting, kx::mrNo, 6, true, true, {}, {"1: /e"}, 0},
      {"session kept", false, false, 0, kLineStateSending, kx::mrNo, 6, false, false, {}, {}, 1},
      {"session broken", false, false, 0, kLineStateReceiving, kx::mrYes, 6, false, true, {}, {"1: /b /e"}, 1},
      {"/U- in session", true, false, 2, kLineStateSending, kx::mrNo, 6, false, true, {}, {}, 0},
      {"/U+ clears memory", false, true, 1, kLineStateWaiting, kx::mrNo, 6, false, true, {}, {"1: /e"}, 0},
      {"/CLOSE in memory", true, true, 3, kLineStateWaiting, kx::mrNo, 6, false, true, {}, {}, 0},
  };
  for (const Case& c : cases) {
    TKXForm1 form;
    // Must come before CloseMode is set, because it puts the mode back to 0.
    ResetSwitchRequests();
    SwitchRequests.CloseMode = c.closeMode;
    CurrentLineBlock.AutoReceive = c.autoReceive;
    Settings.AlwaysInMemory = c.alwaysInMemory;
    record_.lineState = c.lineState;
    kx::MainIni->WriteBool("Tips", "HideTips2", c.hiddenTip);
    // Written for every case but used only when the tip is hidden. In "tip hidden, last No" the
    // stored 7 must win over tipAnswer 6: the engine is told "/e", and no tip is shown.
    kx::MainIni->WriteInteger("Tips", "LastRes2", 7);
    answer = c.boxAnswer;
    tipAnswer = c.tipAnswer;
    tips.clear();
    // Cleared after the form is built, so that only what FormCloseQuery does is compared.
    commands.clear();
    boxes.clear();
    EXPECT_EQ(form.FormCloseQuery(), c.allowed) << c.name;
    EXPECT_EQ(tips, c.tips) << c.name;
    EXPECT_EQ(commands, c.commands) << c.name;
    EXPECT_EQ(boxes.size(), c.boxes) << c.name;
    if (c.closeMode == 1) {
      // /U+ must switch the setting itself off, not just pass over it for this close.
      EXPECT_FALSE(Settings.AlwaysInMemory) << c.name;
    }
  }
}

TEST_F(CloseQueryTest, SiblingProgramsCloseOnlyWhenAskedAndOnlyOnceTheCloseGoesThrough) {
  int closes = 0;
  // Stands in for the message manager: it has that program's window class and counts the close
  // messages it gets.
  const platform::WindowId manager = platform::CreateWindow(
      "TManagerMainForm", "MovraFax: Диспетчер", [&](platform::WindowId window, uint32_t message, uint64_t w, int64_t l) {
        if (message == platform::WM_CLOSE) ++closes;
        return platform::DefWindowProc(window, message, w, l);
      });
  int exitCode = 0;
  TKXForm1 form;
  kx::MainIni->WriteBool("History", "CloseAllAppl", true);
  // With automatic answering on, the close asks tip 2, so the answer 2 below refuses it and 6 lets
  // it through.
  CurrentLineBlock.AutoReceive = true;
  tipAnswer = 2;
  EXPECT_FALSE(form.FormCloseQuery());
  // Delivers whatever was posted to the window. Without this the count would be 0 even if a close
  // had been sent.
  platform::DispatchPendingMessages(&exitCode);
  EXPECT_EQ(closes, 0) << "a refused close closes nothing";
  tipAnswer = 6;
  EXPECT_TRUE(form.FormCloseQuery());
  platform::DispatchPendingMessages(&exitCode);
  EXPECT_EQ(closes, 1);
  kx::MainIni->WriteBool("History", "CloseAllAppl", false);
  EXPECT_TRUE(form.FormCloseQuery());
  platform::DispatchPendingMessages(&exitCode);
  EXPECT_EQ(closes, 1) << "CloseAllAppl off leaves the manager open";
  platform::DestroyWindow(manager);
}

TEST_F(CloseQueryTest, AWindowAboveTheScreenIsSavedAtItsTopEdge) {
  TKXForm1 form;
  form.resize(760, 560);
  // Both coordinates are negative, and both must be saved as 0, the left one as well as the top.
  form.move(-40, -300);
  form.SaveWindowState();
  EXPECT_EQ(kx::ReadIniInteger("History", "MainWindowTop", -1), 0);
  EXPECT_EQ(kx::ReadIniInteger("History", "MainWindowLeft", -1), 0);
}

// A print job that comes back with no collected file waiting for it: the send the switches asked
// for goes at once, otherwise the wizard opens with the printed fax as its prepared document.
TEST_F(CloseQueryTest, APrintJobGoesToTheRequestedSendOrToTheWizard) {
  // Only the path is used; the test does not create the file.
  const std::string fax = folder_.path() + "printed.tif";
  struct Case {
    const char* name;
    bool manualWaits, manualMode, autoWaits;
    bool sent, wizard;
  } cases[] = {{"manual send waits", true, false, false, true, false},
               {"/MS on", false, true, false, true, false},
               {"automatic send waits", false, false, true, true, false},
               {"nothing asked", false, false, false, false, true}};
  for (const Case& c : cases) {
    TKXForm1 form;
    ResetSwitchRequests();
    // The fixture does not reset these two globals, so without this a wizard request from one case
    // would show up in the next.
    SendRequest = TSendRequestState{};
    EventRequests = TEventRequests{};
    SwitchRequests.PrintThenSendManual = c.manualWaits;
    SwitchRequests.ManualSendMode = c.manualMode;
    SwitchRequests.PrintThenSendAuto = c.autoWaits;
    CurrentLineBlock.LastPhoneNumber = "555";
    commands.clear();
    // The two-item form of a print job: "2", then the file.
    form.TakeArguments({"2", fax});
    bool sent = false;
    // Looks for the path anywhere in a command, so the test does not depend on the rest of the
    // command's form.
    for (const std::string& command : commands) sent = sent || command.find(fax) != std::string::npos;
    EXPECT_EQ(sent, c.sent) << c.name;
    EXPECT_EQ(EventRequests.SendWizardRequested, c.wizard) << c.name;
    EXPECT_EQ(SendRequest.StartMode, c.wizard ? 2 : 0) << c.name;
    EXPECT_EQ(CurrentLineBlock.LastFileName, fax) << c.name;
    // The two waiting flags serve one print job and must be used up, while /MS is a mode and stays
    // as it was.
    EXPECT_FALSE(SwitchRequests.PrintThenSendManual || SwitchRequests.PrintThenSendAuto) << c.name;
    EXPECT_EQ(SwitchRequests.ManualSendMode, c.manualMode) << "/MS stays on: " << c.name;
  }
}

}  // namespace
}  // namespace movrafax
