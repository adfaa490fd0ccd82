// The main window on a real X display (an Xvfb of the test's own) and the real engine, whose line
// is tools/faxsim: a box the window shows does not stop it from serving the line. Offscreen the
// platform runs a modal box's loop differently, so this is tested on the display.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "client/common/desktop_app.h"
#include "client/common/message_dialogs.h"
#include "movrafax/line_helpers.h"
#include "movrafax/main_window.h"
#include "movrafax/settings_store.h"
#include "movrafax/state_records.h"
#include "movrafax/switches.h"
#include "movrafax/tests/run_support.h"
#include "movrafax/tests/virtual_display.h"
#include "tools/faxsim/faxsim_client.h"

namespace movrafax {
namespace {

using Clock = std::chrono::steady_clock;
using testing::PrivateSuite;
using testing::ScopedEnv;
using testing::TVirtualDisplay;

class MainWindowOnTheDisplay : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    suite_ = new PrivateSuite();
    screen_ = new TVirtualDisplay();
    if (screen_->Name().empty()) return;
    // The window and the engine it starts run on the display as on a desktop.
    onScreen_ = new ScopedEnv("DISPLAY", screen_->Name());
    xcb_ = new ScopedEnv("QT_QPA_PLATFORM", "xcb");
    static int argc = 1;
    static char name[] = "movrafax_display_line_test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt's own statics may go first at exit.
    static QApplication* application = new QApplication(argc, argv);
    (void)application;
    units_ = new kx::TDesktopUnits();
    line_ = suite_->objects_.folder().path() + "/line";
    std::filesystem::create_directories(suite_->data_ + "In");
    WriteSettings({{"Modem1", {"COMPort", "9"}},
                   {"Modem1", {"COMDevice", line_}},
                   {"Modem1", {"Protocol", "1"}},
                   {"MovraDrv1", {"FullProtocol", "1"}},
                   {"Receive1", {"AutoReceive", "0"}},
                   {"Receive1", {"Rings", "2"}},
                   {"Receive1", {"OpenManRecFile", "0"}},
                   {"Receive1", {"RecPath", suite_->data_ + "In/"}},
                   {"Voice1", {"AnswerMode", "0"}}});
  }
  static void TearDownTestSuite() {
    if (form_) form_->close();
    EXPECT_TRUE(testing::WaitFor([] { return testing::OurEngines().empty(); }, std::chrono::seconds(20)))
        << "the engine did not end after the close";
    delete form_;
    form_ = nullptr;
    delete units_;
    delete xcb_;
    delete onScreen_;
    delete screen_;
    delete suite_;
  }
  void SetUp() override {
    if (screen_->Name().empty()) GTEST_SKIP() << "Xvfb cannot start a display here: " << screen_->Log();
  }

  static void WriteSettings(const std::vector<std::pair<std::string, std::pair<std::string, std::string>>>& keys) {
    platform::IniFile(suite_->data_ + "movrafax.ini").Update([&](platform::IniEditor& e) {
      for (const auto& [section, pair] : keys) e.WriteString(section, pair.first, pair.second);
    });
  }
  static bool Pump(const std::function<bool()>& condition, std::chrono::seconds limit) {
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
  }
  static void StartWindow() {
    kx::SetMessageBoxDouble([](const kx::TMessageBoxRequest& request) {
      ADD_FAILURE() << "message box: " << request.text;
      return kx::mrOk;
    });
    form_ = new TKXForm1();
    ASSERT_TRUE(form_->FormCreate({}));
    form_->show();
    ASSERT_TRUE(Pump([] {
      const TPerLineGuiRecord* line = PerLineGui(1);
      return line->LineView && line->LineView->engineWindow != 0 && line->LineView->mainWindow == form_->WindowId();
    }, std::chrono::seconds(30))) << "the engine's line record never named the window";
  }

  // The caller's session ended well; the line takes no call by itself again.
  static void EndCall(faxsim::BenchProcess& bench) {
    const auto result = bench.WaitResult(30000);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Number("completion"), 0);
    WriteSettings({{"Receive1", {"AutoReceive", "0"}}});
    CurrentLineBlock.AutoReceive = false;
    SendLineCommand(" /c", 1);
  }

  static PrivateSuite* suite_;
  static TVirtualDisplay* screen_;
  static ScopedEnv* onScreen_;
  static ScopedEnv* xcb_;
  static kx::TDesktopUnits* units_;
  static TKXForm1* form_;
  static std::string line_;
};

PrivateSuite* MainWindowOnTheDisplay::suite_ = nullptr;
TVirtualDisplay* MainWindowOnTheDisplay::screen_ = nullptr;
ScopedEnv* MainWindowOnTheDisplay::onScreen_ = nullptr;
ScopedEnv* MainWindowOnTheDisplay::xcb_ = nullptr;
kx::TDesktopUnits* MainWindowOnTheDisplay::units_ = nullptr;
TKXForm1* MainWindowOnTheDisplay::form_ = nullptr;
std::string MainWindowOnTheDisplay::line_;

// "Automatic answering is on", the tip after AUTO, stays open while a fax machine calls: the rings
// are counted, the call is answered and the fax comes in.
TEST_F(MainWindowOnTheDisplay, AFaxComesInWhileTheTipAfterTheAutoKeyIsOpen) {
  ASSERT_NO_FATAL_FAILURE(StartWindow());
  const std::string document = suite_->data_ + "during_tip.tif";
  ASSERT_TRUE(faxsim::WriteTestPages(document, 1, 200));
  platform::IniFile(suite_->data_ + "movrafax.ini").Update([](platform::IniEditor& e) { e.DeleteKey("Tips", "HideTips102"); });
  const int before = MessageCounters.FaxTotal;
  faxsim::BenchProcess bench;
  std::string error;
  ASSERT_TRUE(bench.Start({"--mode", "call", "--tx", document, "--rings", "10", "--link", line_, "--timeout", "300"},
                          &error))
      << error;

  // The checks run inside whatever loop the tip keeps going; they close it at the end.
  bool tipSeen = false, tipOpenAtTheEnd = false;
  const auto deadline = Clock::now() + std::chrono::seconds(200);
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    QWidget* tip = QApplication::activeModalWidget();
    tipSeen = tipSeen || tip;
    if (MessageCounters.FaxTotal == before && Clock::now() < deadline) return;
    tipOpenAtTheEnd = tip != nullptr;
    watch.stop();
    if (tip) tip->close();
  });
  watch.start(50);
  // The real tip box, as the user sees it.
  const kx::TMessageBoxDouble answering = kx::SetMessageBoxDouble({});
  form_->findChild<QAction*>("ActionAuto")->trigger();
  kx::SetMessageBoxDouble(answering);
  EXPECT_TRUE(tipSeen) << "the tip after AUTO was shown";
  EXPECT_TRUE(Pump([&] { return MessageCounters.FaxTotal == before + 1; }, std::chrono::seconds(120)))
      << "faxes: " << MessageCounters.FaxTotal;
  EXPECT_TRUE(tipOpenAtTheEnd) << "the fax came in while the tip was up";
  EndCall(bench);
}

// A send asked for while a fax comes in gets the box "Не завершен предыдущий сеанс" from the
// window's tick; while it is up the panel goes on following the line to the end of the call.
TEST_F(MainWindowOnTheDisplay, ThePanelFollowsTheLineWhileABoxOfTheTickIsOpen) {
  if (!form_) {
    ASSERT_NO_FATAL_FAILURE(StartWindow());
  }
  const std::string document = suite_->data_ + "during_box.tif";
  ASSERT_TRUE(faxsim::WriteTestPages(document, 1, 200));
  WriteSettings({{"Receive1", {"AutoReceive", "1"}}, {"Receive1", {"Rings", "1"}}});
  CurrentLineBlock.AutoReceive = true;
  SendLineCommand(" /c", 1);
  const int before = MessageCounters.FaxTotal;
  faxsim::BenchProcess bench;
  std::string error;
  ASSERT_TRUE(bench.Start({"--mode", "call", "--tx", document, "--link", line_, "--timeout", "300"}, &error)) << error;
  ASSERT_TRUE(Pump([] { return CurrentLineRecord && CurrentLineRecord->lineState == kLineStateReceiving; },
                   std::chrono::seconds(120)))
      << "the fax never came in";

  // The checks run inside the box's loop; they close it once the call has ended on the panel too.
  bool boxSeen = false, followed = false;
  std::string shownText;
  const auto deadline = Clock::now() + std::chrono::seconds(200);
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    QWidget* box = QApplication::activeModalWidget();
    if (!box) return;
    boxSeen = true;
    const TPerLineGuiRecord& gui = *PerLineGui(1);
    const bool ended = MessageCounters.FaxTotal == before + 1 && CurrentLineRecord->lineState != kLineStateReceiving;
    followed = ended && gui.ShownLineState == CurrentLineRecord->lineState;
    if (!followed && Clock::now() < deadline) return;
    watch.stop();
    box->close();
  });
  watch.start(50);
  const kx::TMessageBoxDouble recording = kx::SetMessageBoxDouble({});
  SwitchRequests.SendRequestAuto = true;
  EXPECT_TRUE(Pump([&] { return boxSeen && !watch.isActive(); }, std::chrono::seconds(240)));
  kx::SetMessageBoxDouble(recording);
  EXPECT_TRUE(boxSeen) << "the box of the busy line was shown";
  EXPECT_TRUE(followed) << "the panel shows line state " << PerLineGui(1)->ShownLineState << ", the line is in "
                        << CurrentLineRecord->lineState;
  EndCall(bench);
}

}  // namespace
}  // namespace movrafax
