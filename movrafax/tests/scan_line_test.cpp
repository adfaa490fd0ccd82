// Pages scanned in the wizard from SANE's `test` backend and sent by the real engine to the fax
// machine of the faxsim bench arrive as they were scanned, pixel for pixel.
#include <gtest/gtest.h>

#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <memory>

#include "client/common/message_dialogs.h"
#include "client/common/tests/widget_input.h"
#include "client/common/tests/widgets_test_support.h"
#include "movrafax/main_window.h"
#include "movrafax/send_handover.h"
#include "movrafax/send_wizard/scan_sheet.h"
#include "movrafax/send_wizard/send_dialog.h"
#include "movrafax/state_records.h"
#include "movrafax/tests/run_support.h"
#include "movrafax/tests/widget_driving.h"
#include "movrafax/tests/wizard_test_support.h"
#include "platform/ini/ini.h"
#include "platform/scanner/tests/sane_test_config.h"
#include "platform/testing/test_env.h"
#include "tools/faxsim/faxsim_client.h"

namespace movrafax {
namespace {

using testing::Click;
using testing::ReadTiffPages;
using testing::Type;

constexpr int kComPort = 9;

// Runs the main window with its real engine against a simulated remote fax on a private line.
// SetUp has a fixed order: scanner configuration, registry and ini first, then the remote, then
// the form, because the form and its engine read those files as they start.
class ScanSendOnTheLine : public ::testing::Test {
 protected:
  // Made at the first call and never deleted, so the isolated objects last until the process ends
  // and outlive each fixture.
  static platform::testing::IsolatedObjects& Objects() {
    static auto* objects = new platform::testing::IsolatedObjects;
    return *objects;
  }
  void SetUp() override {
    Objects();
    kx::testing::App();
    platform::testing::SaneTestConfig::Shared().Write(
        {"geometry_max 300.0", "br_x 215.9", "br_y 279.4", "test-picture \"Grid\""});
    std::filesystem::create_directories(data_);
    platform::IniFile(registry_).Update([&](platform::IniEditor& e) {
      e.WriteString("SOFTWARE\\Movra\\MovraFax", "Path", std::string(KX_PROGRAM_DIR) + "/");
      e.WriteString("SOFTWARE\\Movra\\MovraFax", "DataPath", data_);
    });
    // COMDevice is the same path that the remote gets as --link below, and this is what joins the
    // two ends. AutoReceive is off because the line is used here for sending.
    platform::IniFile(data_ + "movrafax.ini").Update([&](platform::IniEditor& e) {
      e.WriteString("Modem1", "COMPort", std::to_string(kComPort));
      e.WriteString("Modem1", "COMDevice", line_);
      e.WriteString("Modem1", "Protocol", "1");
      e.WriteString("User1", "phone", "MOVRAFAX SCAN");
      e.WriteString("Receive1", "AutoReceive", "0");
      e.WriteString("User", "HeaderOff", "1");  // the remote's pages are compared with the scan
    });
    // A real box would wait for a user and hang the test. The double answers OK and keeps the
    // text, which the test later reports as a failure.
    kx::SetMessageBoxDouble([this](const kx::TMessageBoxRequest& request) {
      boxes_.push_back(request.text);
      return kx::mrOk;
    });
    // SendRequest is a global, so what an earlier wizard run left there is cleared before the form
    // starts.
    SendRequest = TSendRequestState();
    std::string error;
    ASSERT_TRUE(remote_.Start({"--mode", "answer", "--rx", received_, "--ident", "FAXSIM REMOTE", "--link", line_,
                               "--timeout", "300"},
                              &error))
        << error;
    form_ = std::make_unique<TKXForm1>();
    ASSERT_TRUE(form_->FormCreate({}));
    form_->show();
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return PerLineGui(1)->LineView && PerLineGui(1)->LineView->engineWindow != 0; }, 30000));
  }
  void TearDown() override {
    // TearDown also runs when an ASSERT ended SetUp early, and form_ may then still be null.
    if (form_) form_->close();
    form_.reset();
    kx::SetMessageBoxDouble({});
    // The wait comes before the members are destroyed, since the engine's data folder is removed
    // together with folder_.
    EXPECT_TRUE(testing::WaitFor([] { return testing::OurEngines().empty(); }, std::chrono::seconds(30)))
        << "the engine ends with the main program";
  }

  // Declared first because the paths below are built from it. Members are destroyed in reverse
  // order, so the form and the remote go before the folder.
  platform::testing::TempFolder folder_;
  std::string data_ = folder_.path() + "/data/";
  std::string registry_ = folder_.path() + "/registry.ini";
  std::string line_ = folder_.path() + "/line";
  std::string received_ = folder_.path() + "/remote.tif";
  platform::testing::ScopedEnv registryFile_{"KX_REGISTRY_FILE", registry_};
  platform::testing::ScopedEnv telephony_{"KX_TELEPHONY_FILE", folder_.path() + "/no-telephony.ini"};
  platform::testing::ScopedEnv display_{"DISPLAY", std::nullopt};
  platform::testing::ScopedEnv wayland_{"WAYLAND_DISPLAY", std::nullopt};
  faxsim::BenchProcess remote_;
  std::unique_ptr<TKXForm1> form_;
  std::vector<std::string> boxes_;
};

TEST_F(ScanSendOnTheLine, TwoScannedPagesArriveAsScanned) {
  std::string scanned;
  bool driven = false;
  // The F5 key press below returns after the wizard has closed, so the driving is queued
  // beforehand and runs in the wizard's own event loop.
  QTimer::singleShot(0, [&] {
    TSendDialog& w = *form_->SendDialog();
    Click(&w, "btnScan");
    auto* sheet = w.findChild<TScanSheet*>("ScanSheet");
    ASSERT_NE(sheet, nullptr);
    Type(&w, "udRangeRes", "200");
    Click(&w, "cbUseFeeder");
    Click(&w, "rbScanPages");
    Type(&w, "udScanPages", "2");
    Click(&w, "btnNextScan");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->IsScanning(); }, 60000));
    Click(&w, "NextBtn");
    // Taken right after leaving the scan sheet, when LastFileName names the joined scan. This file
    // is the reference for the comparison.
    scanned = CurrentLineBlock.LastFileName;
    Click(&w, "NextBtn");
    Click(&w, "sbAutoTrans");
    Type(&w, "cbPhone", "5551234");
    // An ASSERT in the lambda leaves just the lambda. The flag tells the test body whether the
    // steps got as far as the last click.
    driven = true;
    Click(&w, "NextBtn");
    // A wizard that is still open would keep the key press from returning.
    if (w.isVisible()) w.reject();
  });
  QTest::keyClick(form_.get(), Qt::Key_F5);
  ASSERT_TRUE(driven);
  for (const std::string& box : boxes_) ADD_FAILURE() << box;

  auto result = remote_.WaitResult(240000);
  ASSERT_TRUE(result.has_value()) << "the remote reported nothing";
  EXPECT_EQ(result->Number("completion"), 0) << result->Text("text");
  const auto sent = ReadTiffPages(scanned);
  const auto got = ReadTiffPages(received_);
  // The page and row counts are asserted before anything is indexed, and the first differing row
  // ends the test instead of flooding the log.
  ASSERT_EQ(sent.size(), 2u) << scanned;
  ASSERT_EQ(got.size(), 2u);
  for (size_t page = 0; page < sent.size(); ++page) {
    ASSERT_EQ(got[page].size(), sent[page].size()) << "page " << page + 1;
    for (size_t row = 0; row < sent[page].size(); ++row) ASSERT_EQ(got[page][row], sent[page][row]) << "page " << page + 1 << " row " << row;
  }
}

}  // namespace
}  // namespace movrafax
