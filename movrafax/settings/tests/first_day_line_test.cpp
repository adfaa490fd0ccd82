// A new user's first day with the main program, offscreen, on the real engine whose line is
// tools/faxsim: a fresh data folder and an English locale; the line is set up in the settings
// dialog, then fax after fax goes out through the wizard, a call that no fax machine answers fails
// with its own message, a fax is taken by hand with the Start key, and a last one goes out, all
// without a restart. After each session the line display is back at rest and the next job is
// taken. Grabs of the window in each state go to test-artifacts/.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "client/common/desktop_app.h"
#include "client/common/lang_unit.h"
#include "client/common/message_dialogs.h"
#include "client/common/tests/widgets_test_support.h"
#include "shared_records/line_record.h"
#include "movrafax/settings_store.h"
#include "movrafax/line_helpers.h"
#include "movrafax/main_face.h"
#include "movrafax/main_window.h"
#include "movrafax/send_wizard/send_dialog.h"
#include "movrafax/settings/modem_fax_settings.h"
#include "movrafax/settings/param_dialog.h"
#include "movrafax/settings/tests/program_on_the_line.h"
#include "movrafax/state_records.h"
#include "movrafax/tests/run_support.h"
#include "movrafax/tests/widget_driving.h"
#include "platform/ini/ini.h"
#include "platform/testing/test_env.h"
#include "tools/faxsim/faxsim_client.h"

namespace movrafax {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testing::Click;
using testing::Type;

using testing::Pump;

class FirstDayOnTheLine : public testing::ProgramOnTheLine {
 protected:
  void SetUp() override {
    ProgramOnTheLine::SetUp();
    std::filesystem::create_directories(dev_);
    SetModemDeviceFolders(dev_, folder_.path() + "/tty");
    SendRequest = TSendRequestState();
  }
  void TearDown() override {
    ProgramOnTheLine::TearDown();
    SetModemDeviceFolders("", "");
  }

  // The far end of the line for the next call: faxsim behind the device the settings name.
  void Remote(std::vector<std::string> options) {
    remote_ = std::make_unique<faxsim::BenchProcess>();
    options.insert(options.end(), {"--link", Device(), "--timeout", "240"});
    std::string error;
    ASSERT_TRUE(remote_->Start(options, &error)) << error;
  }
  std::string Device() const { return dev_ + "/ttyUSB0"; }

  // F2, the modem page: the port device; OK.
  void SetUpTheLine() {
    EditSettings([&](TParamDialog& dialog) {
      dialog.SelectNode(1);
      auto* devices = dialog.findChild<QComboBox*>("cbCOMDevice");
      ASSERT_NE(devices, nullptr);
      dialog.findChild<QRadioButton*>("rbCOM")->setChecked(true);
      devices->setCurrentText(QString::fromStdString(Device()));
      EXPECT_FALSE(kx::testing::SaveGrab(dialog, "movrafax_first_day_settings").empty());
    });
  }

  // F5, the document, the number, Finish.
  void SendThroughTheWizard(const std::string& document) {
    TSendDialog::OpenDocumentDialog = [document](const std::string&, int) { return document; };
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    bool driven = false;
    QTimer::singleShot(0, [&] {
      ASSERT_NE(form_->SendDialog(), nullptr);
      TSendDialog& w = *form_->SendDialog();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
      Click(&w, "btnOpenFile");
      Click(&w, "NextBtn");
      Click(&w, "sbAutoTrans");
      Type(&w, "cbPhone", "5551234");
      driven = true;
      Click(&w, "NextBtn");
      if (w.isVisible()) w.reject();
    });
    QTest::keyClick(form_.get(), Qt::Key_F5);
    ASSERT_TRUE(driven);
  }

  // At rest: idle, or waiting for calls where the line answers them; the Start key is free unless
  // the paper still shows the last call's error (Stop clears it).
  bool LineAtRest() const {
    const LineRecord* record = CurrentLineRecord;
    const TFaceState& face = form_->Display().State();
    if (!record || !(face.StartEnabled || face.ErrorShown)) return false;
    // The display shows what the record says.
    const TPerLineGuiRecord& gui = *PerLineGui(1);
    if (gui.ShownLineState != record->lineState || gui.ShownStatus != record->statusCode) return false;
    return (record->lineState == 0 && record->statusCode == 0) || (record->lineState == 1 && record->statusCode >= 384);
  }
  // The job ended, and the display and the line came back to rest.
  void ExpectBackAtRest(const std::string& grab) {
    EXPECT_TRUE(Pump([&] { return LineAtRest(); }, std::chrono::seconds(60)))
        << "line " << (CurrentLineRecord ? CurrentLineRecord->lineState : -1) << "/"
        << (CurrentLineRecord ? CurrentLineRecord->statusCode : -1) << ", shown \"" << form_->Display().State().Line2
        << "\"";
    // An error paper rolls out for its text to be read.
    if (form_->Display().State().ErrorShown) Pump([] { return false; }, std::chrono::seconds(3));
    EXPECT_FALSE(kx::testing::SaveGrab(*form_, grab).empty());
  }
  void ExpectSent() {
    const auto result = remote_->WaitResult(240000);
    ASSERT_TRUE(result.has_value()) << "the remote reported nothing";
    EXPECT_EQ(result->Number("completion"), 0) << result->Text("text");
  }
  void ExpectNoBoxes() {
    for (const std::string& box : boxes_) ADD_FAILURE() << "message box: " << box;
    boxes_.clear();
  }

  std::string dev_ = folder_.path() + "/dev";
  std::unique_ptr<faxsim::BenchProcess> remote_;
};

TEST_F(FirstDayOnTheLine, SetUpSendTwiceFailOnceReceiveAndSendAgainWithoutARestart) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ExpectNoBoxes();
  EXPECT_EQ(kx::LanguageName, "English");
  for (const char* folder : {"In", "Out"}) EXPECT_TRUE(fs::is_directory(data_ + folder)) << folder;
  EXPECT_FALSE(kx::testing::SaveGrab(*form_, "movrafax_first_day_started").empty());

  Remote({"--mode", "answer", "--rx", folder_.path() + "/remote1.tif"});
  ASSERT_NO_FATAL_FAILURE(SetUpTheLine());
  EXPECT_EQ(platform::IniFile(data_ + "movrafax.ini").ReadString("Modem1", "COMDevice", ""), Device());
  const std::string document = data_ + "offer.tif";
  ASSERT_TRUE(faxsim::WriteTestPages(document, 1, 100));

  // The first send.
  ASSERT_NO_FATAL_FAILURE(SendThroughTheWizard(document));
  ExpectSent();
  ExpectBackAtRest("movrafax_first_day_sent_once");
  EXPECT_TRUE(form_->Display().State().ErrorText.empty()) << form_->Display().State().ErrorText;
  ExpectNoBoxes();

  // A call that connects to no fax machine: its own text, and no redial is promised.
  Remote({"--mode", "answer", "--silent"});
  ASSERT_NO_FATAL_FAILURE(SendThroughTheWizard(document));
  ExpectNoBoxes();
  EXPECT_TRUE(Pump([&] { return form_->Display().State().ErrorText.find("(29)") != std::string::npos; },
                   std::chrono::seconds(180)))
      << form_->Display().State().ErrorText;
  ExpectBackAtRest("movrafax_first_day_no_fax_answer");
  EXPECT_NE(form_->Display().State().ErrorText.find("(29)"), std::string::npos) << form_->Display().State().ErrorText;
  EXPECT_FALSE(PerLineGui(1)->RedialActive);
  EXPECT_FALSE(PerLineGui(1)->RedialWaiting);
  remote_->WaitExit(20000);

  // The second good send is taken.
  Remote({"--mode", "answer", "--rx", folder_.path() + "/remote2.tif"});
  ASSERT_NO_FATAL_FAILURE(SendThroughTheWizard(document));
  ExpectNoBoxes();
  ExpectSent();
  ExpectBackAtRest("movrafax_first_day_sent_twice");

  // A fax comes in and is taken by hand: the caller rings; automatic reception goes on (Alt+A)
  // with more rings than the caller gives, and Start takes the call while it rings.
  const std::string incoming = data_ + "incoming.tif";
  ASSERT_TRUE(faxsim::WriteTestPages(incoming, 1, 100));
  Remote({"--mode", "call", "--tx", incoming, "--rings", "10"});
  platform::IniFile(data_ + "movrafax.ini").Update([&](platform::IniEditor& e) {
    e.WriteString("Receive1", "Rings", "20");
    e.WriteString("Voice1", "AnswerMode", "0");
    // The dialog stores its checked "open the received fax after reception": the engine would
    // open the fax in the message manager (started for it), and an opened fax is no longer new.
    e.WriteString("Receive1", "OpenManRecFile", "0");
  });
  QTest::keyClick(form_.get(), Qt::Key_A, Qt::AltModifier);
  // Answering on: its tip tells once where the rings are set.
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_NE(boxes_.front().find("Automatic answering is on"), std::string::npos) << boxes_.front();
  boxes_.clear();
  ASSERT_TRUE(Pump([] { return CurrentLineRecord->lineState == 1; }, std::chrono::seconds(60)))
      << "line " << CurrentLineRecord->lineState << "/" << CurrentLineRecord->statusCode << ", automatic reception "
      << CurrentLineBlock.AutoReceive;
  ASSERT_TRUE(Pump([&] {
    for (const std::string& line : remote_->ReportLines())
      if (line.rfind("CALL ringing", 0) == 0) return true;
    return false;
  }, std::chrono::seconds(60)));
  TAnimatedImage* start = form_->Face()->Picture("Btn_Start");
  ASSERT_NE(start, nullptr);
  QTest::mouseClick(start, Qt::LeftButton, {}, QPoint(start->width() / 2, start->height() / 2));
  ExpectSent();
  EXPECT_TRUE(Pump([] { return MessageCounters.NewFaxCount == 1; }, std::chrono::seconds(60)))
      << MessageCounters.NewFaxCount;
  ExpectBackAtRest("movrafax_first_day_received");
  // Automatic reception off again: the bench's caller leaves the line with its call, and a line
  // that waits for calls on a device that went away says so.
  QTest::keyClick(form_.get(), Qt::Key_A, Qt::AltModifier);
  ExpectNoBoxes();

  // And one more send after the reception.
  Remote({"--mode", "answer", "--rx", folder_.path() + "/remote3.tif"});
  ASSERT_NO_FATAL_FAILURE(SendThroughTheWizard(document));
  ExpectNoBoxes();
  ExpectSent();
  ExpectBackAtRest("movrafax_first_day_sent_after_receiving");
}

// A call that connects to no fax machine ends with its own text on the paper and promises no
// redial; a busy call waits its interval and is dialled again, and Start while that redial waits
// takes a call by hand as Start always does, ending with the text of what the line did.
TEST_F(FirstDayOnTheLine, AFailedCallShowsItsResultAndRedialsOnlyWhatIsRedialled) {
  platform::IniFile(data_ + "movrafax.ini").Update([&](platform::IniEditor& e) {
    e.WriteString("Modem1", "COMPort", "1");
    e.WriteString("Modem1", "COMDevice", Device());
    e.WriteString("MovraDrv1", "FullProtocol", "1");
    // The line waits for calls, so the Start key is free while a redial waits.
    e.WriteString("Receive1", "AutoReceive", "1");
    e.WriteString("Receive1", "Rings", "20");
    e.WriteString("Send", "RepeatDial", "3");
    e.WriteString("Send", "DialInterval", "60");
  });
  form_ = std::make_unique<TKXForm1>();
  ASSERT_TRUE(form_->FormCreate({}));
  form_->show();
  ASSERT_TRUE(Pump([] { return PerLineGui(1)->LineView && PerLineGui(1)->LineView->engineWindow != 0; },
                   std::chrono::seconds(30)));
  const std::string document = data_ + "offer.tif";
  ASSERT_TRUE(faxsim::WriteTestPages(document, 1, 100));

  Remote({"--mode", "answer", "--silent"});
  ASSERT_NO_FATAL_FAILURE(SendThroughTheWizard(document));
  EXPECT_TRUE(Pump([&] { return form_->Display().State().ErrorText.find("(29)") != std::string::npos; },
                   std::chrono::seconds(180)))
      << "shown: \"" << form_->Display().State().ErrorText << "\"";
  ExpectBackAtRest("movrafax_failed_call_no_fax");
  EXPECT_FALSE(PerLineGui(1)->RedialActive);
  remote_->WaitExit(20000);

  // Busy: dialled again after the interval.
  Remote({"--mode", "answer", "--dial-result", "busy", "--calls", "3"});
  ASSERT_NO_FATAL_FAILURE(SendThroughTheWizard(document));
  auto dials = [&] {
    int n = 0;
    for (const std::string& line : remote_->ReportLines()) n += line.rfind("CALL dialled", 0) == 0;
    return n;
  };
  ASSERT_TRUE(Pump([&] { return PerLineGui(1)->RedialWaiting; }, std::chrono::seconds(60)));
  EXPECT_NE(form_->Display().State().ErrorText.find("(16)"), std::string::npos) << form_->Display().State().ErrorText;
  EXPECT_FALSE(kx::testing::SaveGrab(*form_, "movrafax_failed_call_redial_waits").empty());
  const auto first = Clock::now();
  ASSERT_TRUE(Pump([&] { return dials() == 2; }, std::chrono::seconds(120))) << dials() << " dials";
  EXPECT_GE(Clock::now() - first, std::chrono::seconds(55));
  ASSERT_TRUE(Pump([&] { return PerLineGui(1)->RedialWaiting; }, std::chrono::seconds(60)));

  // Start while the next redial waits, once the line waits for calls again and Start is lit: the
  // redial is over and the line answers by hand; with no call on the line the modem finds no
  // carrier, shown as no answer from a fax.
  ASSERT_TRUE(Pump([&] { return CurrentLineRecord->lineState == 1 && form_->Display().State().StartEnabled; },
                   std::chrono::seconds(50)));
  ASSERT_TRUE(PerLineGui(1)->RedialWaiting);
  EXPECT_EQ(dials(), 2);
  EXPECT_FALSE(kx::testing::SaveGrab(*form_, "movrafax_failed_call_redial_waits_start_lit").empty());
  TAnimatedImage* start = form_->Face()->Picture("Btn_Start");
  ASSERT_NE(start, nullptr);
  QTest::mouseClick(start, Qt::LeftButton, {}, QPoint(start->width() / 2, start->height() / 2));
  EXPECT_FALSE(PerLineGui(1)->RedialActive);
  EXPECT_FALSE(PerLineGui(1)->RedialWaiting);
  const std::string shownAfter = form_->Display().State().ErrorText;
  EXPECT_TRUE(Pump([&] { return form_->Display().State().ErrorText != shownAfter && !form_->Display().State().ErrorText.empty(); },
                   std::chrono::seconds(120)))
      << "shown: \"" << form_->Display().State().ErrorText << "\"";
  EXPECT_NE(form_->Display().State().ErrorText.find("(29)"), std::string::npos) << form_->Display().State().ErrorText;
  ExpectBackAtRest("movrafax_failed_call_start_during_redial");
  EXPECT_EQ(dials(), 2) << "no redial after Start";
}

}  // namespace
}  // namespace movrafax
