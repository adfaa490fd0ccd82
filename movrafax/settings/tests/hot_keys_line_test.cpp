// The reception hot key stored on the hot-key page, held on an X display (a virtual one of the
// test's own, keys pressed by xdotool), makes the engine running on that display answer the fax
// bench's call: the fax lands in the received folder. The main program, which the key starts as
// well, finds the running one and leaves no second one behind.
#include <gtest/gtest.h>

#include <signal.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared_records/line_record.h"
#include "movrafax/settings/param_dialog.h"
#include "movrafax/settings/tests/program_on_the_line.h"
#include "movrafax/state_records.h"
#include "movrafax/tests/run_support.h"
#include "movrafax/tests/virtual_display.h"
#include "movrafax/tests/wizard_test_support.h"
#include "platform/ini/ini.h"
#include "platform/lock/named_mutex.h"
#include "platform/process/run_command.h"
#include "platform/testing/test_env.h"
#include "tools/faxsim/faxsim_client.h"

namespace movrafax {
namespace {

namespace fs = std::filesystem;
using testing::Pump;

using testing::TVirtualDisplay;

class HotKeysOnTheDisplay : public testing::ProgramOnTheLine {
 protected:
  void SetUp() override {
    ProgramOnTheLine::SetUp();
    if (screen_.Name().empty()) GTEST_SKIP() << "Xvfb cannot start a display here: " << screen_.Log();
    // The engine the program starts runs on the display as on a desktop.
    platform_ = std::make_unique<platform::testing::ScopedEnv>("QT_QPA_PLATFORM", "xcb");
    // The running program: a second start hands its command line over to it.
    ASSERT_TRUE(instance_.Acquire("movrafax"));
    // The line takes no call by itself: only the key makes it answer.
    platform::IniFile(data_ + "movrafax.ini").Update([&](platform::IniEditor& e) {
      e.WriteString("Modem1", "COMPort", "1");
      e.WriteString("Modem1", "COMDevice", Device());
      e.WriteString("MovraDrv1", "ResetSpeed", "1");
      e.WriteString("Receive1", "AutoReceive", "0");
      e.WriteString("Receive1", "RecPath", received_);
      // The test reads the fax itself: the manager does not show it.
      e.WriteString("Receive1", "OpenManRecFile", "0");
      e.WriteString("Voice1", "AnswerMode", "0");
    });
    fs::create_directories(received_);
  }
  void TearDown() override {
    ProgramOnTheLine::TearDown();
    EXPECT_TRUE(testing::WaitFor([] { return testing::OurPrograms("movrafax").empty(); }, std::chrono::seconds(30)))
        << "the main program the key started ended";
    platform_.reset();
  }
  std::string Device() const { return folder_.path() + "/ttyUSB0"; }
  // xdotool on the test's display: "keydown" or "keyup" of the keys.
  void Keys(const char* action, const std::string& keys) {
    platform::CommandOutput output;
    EXPECT_EQ(platform::RunCommand({"xdotool", action, keys}, &output, 30000), 0) << output.err;
  }

  TVirtualDisplay screen_;
  platform::testing::ScopedEnv desktop_{"DISPLAY", screen_.Name().empty() ? std::nullopt
                                                                          : std::optional<std::string>(screen_.Name())};
  std::unique_ptr<platform::testing::ScopedEnv> platform_;
  platform::SingleInstanceLock instance_;
  std::string received_ = data_ + "In/";
};

TEST_F(HotKeysOnTheDisplay, TheReceptionKeyOfThePageMakesTheEngineAnswerTheCall) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  // F2, the hot-key page: Ctrl, Alt and F held while "Применить" of the reception is clicked.
  EditSettings([&](TParamDialog& dialog) {
    const auto& nodes = dialog.Nodes();
    for (size_t i = 0; i < nodes.size(); ++i)
      if (nodes[i].page == "shSCut") dialog.SelectNode(static_cast<int>(i));
    QWidget* page = dialog.ActivePage();
    ASSERT_EQ(page->objectName(), "shSCut");
    QTest::keyPress(&dialog, Qt::Key_Control, Qt::ControlModifier);
    QTest::keyPress(&dialog, Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier);
    QTest::keyPress(&dialog, Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
    QTest::mouseClick(page->findChild<QPushButton*>("bbApplyShortCut2"), Qt::LeftButton);
    QTest::keyRelease(&dialog, Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
    QTest::keyRelease(&dialog, Qt::Key_Alt, Qt::ControlModifier);
    QTest::keyRelease(&dialog, Qt::Key_Control);
    EXPECT_EQ(page->findChild<QLabel*>("lbShortCutVal2")->text(), "Ctrl-Alt-F");
  });
  const platform::IniFile settings(data_ + "movrafax.ini");
  ASSERT_EQ(settings.ReadInt("MovraDrv", "KeyReception1", 0), 17);
  ASSERT_EQ(settings.ReadInt("MovraDrv", "KeyReception3", 0), 70);

  const std::string fax = data_ + "call.tif";
  ASSERT_TRUE(faxsim::WriteTestPages(fax, 1, 200));
  faxsim::BenchProcess remote;
  std::string error;
  ASSERT_TRUE(remote.Start({"--mode", "call", "--tx", fax, "--rings", "20", "--link", Device(), "--timeout", "240"},
                           &error))
      << error;
  ASSERT_TRUE(Pump([] { return CurrentLineRecord->lineState == 0; }, std::chrono::seconds(60)))
      << "line " << CurrentLineRecord->lineState << "/" << CurrentLineRecord->statusCode;
  // Held until the engine takes the line, as a user holds the keys until something happens.
  Keys("keydown", "ctrl+alt+f");
  const bool taken = Pump([] { return CurrentLineRecord->lineState != 0; }, std::chrono::seconds(30));
  Keys("keyup", "ctrl+alt+f");
  ASSERT_TRUE(taken) << "the engine did not react to the key";

  const auto result = remote.WaitResult(240000);
  ASSERT_TRUE(result.has_value()) << "the remote reported nothing";
  EXPECT_EQ(result->Number("completion"), 0) << result->Text("text");
  remote.WaitExit(20000);
  std::vector<std::string> faxes;
  for (const auto& entry : fs::directory_iterator(received_)) faxes.push_back(entry.path().string());
  ASSERT_EQ(faxes.size(), 1u) << ::testing::PrintToString(faxes);
  EXPECT_EQ(testing::ReadTiffPages(faxes[0]), testing::ReadTiffPages(fax)) << "the remote's page arrived";
  for (const std::string& box : boxes_) ADD_FAILURE() << "message box: " << box;
}

}  // namespace
}  // namespace movrafax
