// A send asked for by switches of a second instance, on the real engine, to the fax machine of the
// faxsim bench: the pages arrive equal to the document's.
#include <gtest/gtest.h>

#include <QTest>

#include <filesystem>
#include <memory>

#include "client/common/message_dialogs.h"
#include "client/common/tests/widgets_test_support.h"
#include "shared_records/line_record.h"
#include "movrafax/main_window.h"
#include "movrafax/send_handover.h"
#include "movrafax/settings_profiles.h"
#include "movrafax/state_records.h"
#include "movrafax/tests/run_support.h"
#include "movrafax/tests/wizard_test_support.h"
#include "platform/ini/ini.h"
#include "platform/lock/named_mutex.h"
#include "platform/testing/test_env.h"
#include "tools/faxsim/faxsim_client.h"

namespace movrafax {
namespace {

using testing::ReadTiffPages;

constexpr int kComPort = 9;

class SwitchesOnTheLine : public ::testing::Test {
 protected:
  static platform::testing::IsolatedObjects& Objects() { return platform::testing::ProcessObjects(); }
  void SetUp() override {
    Objects();
    kx::testing::App();
    std::filesystem::create_directories(data_);
    movrafax::testing::RegisterSuite(registry_, data_);
    platform::IniFile(data_ + "movrafax.ini").Update([&](platform::IniEditor& e) {
      e.WriteString("Modem1", "COMPort", std::to_string(kComPort));
      e.WriteString("Modem1", "COMDevice", line_);
      e.WriteString("Modem1", "Protocol", "1");
      e.WriteString("User1", "phone", "MOVRAFAX SWITCHES");
      e.WriteString("Receive1", "AutoReceive", "0");
      e.WriteString("Voice1", "AnswerMode", "0");  // no answering machine: the fax receiver answers
      // The close with automatic answering on: the hidden tip's last answer No ends the engine.
      e.WriteString("Tips", "HideTips2", "1");
      e.WriteString("Tips", "LastRes2", "7");
      e.WriteString("User", "HeaderOff", "1");  // the remote's pages are compared with the source's
    });
    kx::SetMessageBoxDouble([this](const kx::TMessageBoxRequest& request) {
      boxes_.push_back(request.text);
      return answer_;
    });
    SendRequest = TSendRequestState();
    // This process is the first instance: a started movrafax hands over to it.
    ASSERT_TRUE(instance_.Acquire("movrafax"));
    std::string error;
    if (startRemote_) {
      ASSERT_TRUE(remote_.Start({"--mode", "answer", "--rx", received_, "--ident", "FAXSIM REMOTE", "--link", line_,
                                 "--timeout", "300"},
                                &error))
          << error;
    }
    form_ = std::make_unique<TKXForm1>();
    ASSERT_TRUE(form_->FormCreate({}));
    form_->show();
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return PerLineGui(1)->LineView && PerLineGui(1)->LineView->engineWindow != 0; }, 30000));
  }
  void TearDown() override {
    if (form_) form_->close();
    form_.reset();
    kx::SetMessageBoxDouble({});
    EXPECT_TRUE(testing::WaitFor([] { return testing::OurEngines().empty(); }, std::chrono::seconds(30)))
        << "the engine ends with the main program";
  }

  platform::testing::TempFolder folder_;
  std::string data_ = folder_.path() + "/data/";
  std::string registry_ = folder_.path() + "/registry.ini";
  std::string line_ = folder_.path() + "/line";
  std::string received_ = folder_.path() + "/remote.tif";
  platform::testing::ScopedEnv registryFile_{"KX_REGISTRY_FILE", registry_};
  platform::testing::ScopedEnv telephony_{"KX_TELEPHONY_FILE", folder_.path() + "/no-telephony.ini"};
  platform::testing::ScopedEnv platform_{"QT_QPA_PLATFORM", "offscreen"};
  platform::testing::ScopedEnv display_{"DISPLAY", std::nullopt};
  platform::testing::ScopedEnv wayland_{"WAYLAND_DISPLAY", std::nullopt};
  platform::SingleInstanceLock instance_;
  faxsim::BenchProcess remote_;
  std::unique_ptr<TKXForm1> form_;
  std::vector<std::string> boxes_;
  int answer_ = kx::mrOk;
  bool startRemote_ = true;
};

// The line of a remote that calls in once the test starts it.
class SwitchesOnACallingLine : public SwitchesOnTheLine {
 protected:
  SwitchesOnACallingLine() { startRemote_ = false; }
};

TEST_F(SwitchesOnTheLine, ASecondInstancesAutomaticSendArrivesWhole) {
  const std::string document = folder_.path() + "/two pages.tif";
  ASSERT_TRUE(faxsim::WriteTestPages(document, 2, 400));
  platform::testing::Child second(
      {std::string(KX_PROGRAM_DIR) + "/movrafax", "/SA", "/T:555", "/F:" + document});
  ASSERT_TRUE(second.started());
  // The window's own loop runs while the second instance hands over.
  int code = -1;
  (void)QTest::qWaitFor([&] { return (code = platform::testing::WaitForExit(second, std::chrono::milliseconds(1))) != -1; },
                  10000);
  EXPECT_EQ(code, 0) << "a second instance hands over and ends";

  std::optional<faxsim::RemoteResult> result;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (result = remote_.WaitResult(1)).has_value(); }, 240000))
      << "the remote reported nothing";
  EXPECT_EQ(result->Number("completion"), 0) << result->Text("text");
  const auto sent = ReadTiffPages(document);
  const auto got = ReadTiffPages(received_);
  ASSERT_EQ(got.size(), 2u);
  for (size_t page = 0; page < 2; ++page) {
    ASSERT_EQ(got[page].size(), sent[page].size()) << "page " << page;
    for (size_t row = 0; row < sent[page].size(); ++row) ASSERT_EQ(got[page][row], sent[page][row]) << page << "/" << row;
  }
  EXPECT_EQ(CurrentLineBlock.LastPhoneNumber, "555");
  // The line is idle again before the window closes: no session to ask about.
  EXPECT_TRUE(QTest::qWaitFor([] {
    return CurrentLineRecord && CurrentLineRecord->lineState != kLineStateSending &&
           CurrentLineRecord->lineState != kLineStateReceiving;
  }, 30000)) << CurrentLineRecord->lineState;
  for (const std::string& box : boxes_) ADD_FAILURE() << box;
}

// Closing while a session runs asks first: No keeps the window and the call, Yes breaks the call
// off and closes, and the engine ends.
TEST_F(SwitchesOnTheLine, ClosingDuringASessionAsksWhetherToBreakItOff) {
  const std::string document = folder_.path() + "/long.tif";
  ASSERT_TRUE(faxsim::WriteTestPages(document, 6, 1100));
  form_->TakeHandoverSwitches({"/SA", "/T:555", "/F:" + document});
  ASSERT_TRUE(QTest::qWaitFor([] { return CurrentLineRecord && CurrentLineRecord->lineState == kLineStateSending; },
                              60000));
  QTest::qWait(3000);
  answer_ = kx::mrNo;
  form_->close();
  EXPECT_TRUE(form_->isVisible()) << "No keeps the window";
  ASSERT_EQ(boxes_, std::vector<std::string>{"Прервать текущий сеанс связи?"});
  EXPECT_EQ(CurrentLineRecord->lineState, kLineStateSending) << "and the call";
  answer_ = kx::mrYes;
  form_->close();
  EXPECT_FALSE(form_->isVisible());
  std::optional<faxsim::RemoteResult> result;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (result = remote_.WaitResult(1)).has_value(); }, 60000))
      << "the remote reported nothing";
  EXPECT_NE(result->Number("completion"), 0) << "the call was broken off";
  EXPECT_LT(ReadTiffPages(received_).size(), 6u);
  boxes_.clear();
}

// /A1:3 makes the line answer on the third ring; a profile saved then and restored by /PFL: after
// the rings were changed brings the third ring back, and the received fax takes a new number.
TEST_F(SwitchesOnACallingLine, RingsFromASwitchAndFromARestoredProfile) {
  const auto runSwitches = [this](const std::string& text) {
    form_->TakeHandoverSwitches({text});
    ASSERT_TRUE(QTest::qWaitFor([] { return SwitchRequests.CloseMode == 0; }, 1000));
    QTest::qWait(300);
  };
  runSwitches("/A1:3");
  EXPECT_EQ(platform::IniFile(data_ + "movrafax.ini").ReadString("Receive1", "Rings", ""), "3");
  ASSERT_TRUE(SaveSettingsProfile(ProfileFolder() + "three.pfl"));
  runSwitches("/A1:5");
  EXPECT_EQ(platform::IniFile(data_ + "movrafax.ini").ReadString("Receive1", "Rings", ""), "5");
  platform::IniFile(data_ + "movrafax.ini").Update([](platform::IniEditor& e) {
    e.WriteString("Receive", "RecFile", "f0000007.tif");
  });
  runSwitches("/PFL:three");
  EXPECT_EQ(platform::IniFile(data_ + "movrafax.ini").ReadString("Receive1", "Rings", ""), "3");
  EXPECT_EQ(platform::IniFile(data_ + "movrafax.ini").ReadString("Receive", "RecFile", ""), "f0000007.tif")
      << "the restore keeps the number of the next received fax";

  const std::string document = folder_.path() + "/incoming.tif";
  ASSERT_TRUE(faxsim::WriteTestPages(document, 1, 200));
  faxsim::BenchProcess caller;
  std::string error;
  ASSERT_TRUE(caller.Start({"--mode", "call", "--tx", document, "--link", line_, "--timeout", "300"}, &error)) << error;
  std::optional<std::string> answered;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (answered = caller.WaitReport("CALL answered", 1)).has_value(); }, 120000));
  std::string lastRing;
  for (const std::string& line : caller.ReportLines()) {
    if (line.rfind("CALL answered", 0) == 0) break;
    if (line.rfind("CALL ringing ", 0) == 0) lastRing = line;
  }
  EXPECT_EQ(lastRing, "CALL ringing 3");
  std::optional<faxsim::RemoteResult> result;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (result = caller.WaitResult(1)).has_value(); }, 120000));
  EXPECT_EQ(result->Number("completion"), 0) << result->Text("text");
  EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(data_ + "In/f0000007.tif"); }, 10000))
      << "the fax took the number the restore kept";
  EXPECT_TRUE(QTest::qWaitFor(
      [] { return CurrentLineRecord && CurrentLineRecord->lineState != kLineStateReceiving; }, 30000));
  for (const std::string& box : boxes_) ADD_FAILURE() << box;
}

}  // namespace
}  // namespace movrafax
