// A send made entirely through the wizard of the real main program, on the real engine, to the
// fax machine of the faxsim bench: the pages the user chose arrive pixel for pixel.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "client/common/engine_command.h"
#include "client/common/lang_unit.h"
#include "client/common/short_string.h"
#include "kxcore32/system/schedule_job.h"
#include "platform/codepage/codepage.h"
#include "client/common/message_dialogs.h"
#include "client/kxcovpg/tests/cover_template_fixture.h"
#include "client/common/tests/widget_input.h"
#include "client/common/tests/widgets_test_support.h"
#include "shared_records/line_record.h"
#include "movrafax/main_texts.h"
#include "movrafax/main_window.h"
#include "movrafax/send_handover.h"
#include "movrafax/send_wizard/scan_sheet.h"
#include "movrafax/send_wizard/send_dialog.h"
#include "movrafax/state_records.h"
#include "movrafax/tests/run_support.h"
#include "movrafax/tests/widget_driving.h"
#include "movrafax/tests/wizard_test_support.h"
#include "client/kxcovpg/kxcovpg.h"
#include "platform/binder/binder.h"
#include "platform/gdi/bitmap.h"
#include "platform/ini/ini.h"
#include "platform/msg/qt/message_pump.h"
#include "platform/scanner/tests/sane_test_config.h"
#include "platform/testing/test_env.h"
#include "tools/faxsim/faxsim_client.h"

namespace movrafax {
namespace {

using testing::ReadTiffPages;
using testing::Click;
using testing::Type;

constexpr int kComPort = 9;

class WizardSendOnTheLine : public ::testing::Test {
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
      e.WriteString("User1", "phone", "MOVRAFAX WIZARD");
      e.WriteString("Receive1", "AutoReceive", "0");
      e.WriteString("User", "HeaderOff", "1");  // the remote's pages are compared with the source's
    });
    kx::SetMessageBoxDouble([this](const kx::TMessageBoxRequest& request) {
      boxes_.push_back(request.text);
      return kx::mrOk;
    });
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
    // The first command started the engine; the tick attaches its line record.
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

  // F5, the document, the pages from..to (0: all), the number, and Finish.
  void SendThroughTheWizard(const std::string& document, int from, int to) {
    TSendDialog::OpenDocumentDialog = [document](const std::string&, int) { return document; };
    bool driven = false;
    QTimer::singleShot(0, [&] {
      TSendDialog& w = *form_->SendDialog();
      Click(&w, "btnOpenFile");
      if (from > 0) {
        Click(&w, "rbSelected");
        Type(&w, "sedFirstPage", QString::number(from));
        Type(&w, "sedLastPage", QString::number(to));
      }
      Click(&w, "NextBtn");
      Click(&w, "sbAutoTrans");
      Type(&w, "cbPhone", "5551234");
      Type(&w, "cbToCompany", "Faxsim Ltd");
      Type(&w, "cbTitle", "Remote Machine");
      driven = true;
      Click(&w, "NextBtn");
      if (w.isVisible()) w.reject();
    });
    QTest::keyClick(form_.get(), Qt::Key_F5);
    ASSERT_TRUE(driven);
    for (const std::string& box : boxes_) ADD_FAILURE() << box;
  }

  // F5, the documents joined as a batch (with "4 -> 1" when asked), the number, and Finish; the
  // batch is the line's last file afterwards.
  void SendABatchThroughTheWizard(std::vector<std::string> documents, bool fourToOne) {
    const size_t count = documents.size();
    testing::SendBatchThroughTheWizard(*form_, std::move(documents), [&](TSendDialog& w) {
      for (size_t k = count; k > 0; --k) Click(&w, "bbAddBatch");
      if (fourToOne) Click(&w, "cb4to1");
    });
    for (const std::string& box : boxes_) ADD_FAILURE() << box;
  }

  // The job of `document` for 5551234 put into the schedule through the wizard.
  bool PutIntoTheSchedule(const std::string& document, std::optional<QDateTime> earliest) {
    return testing::PutIntoTheSchedule(*form_, document, "5551234", earliest);
  }

  // The remote's pages equal the source's pages from..to (1-based), pixel for pixel.
  void ExpectReceived(const std::string& source, int from, int to) {
    auto result = remote_.WaitResult(240000);
    ASSERT_TRUE(result.has_value()) << "the remote reported nothing";
    EXPECT_EQ(result->Number("completion"), 0) << result->Text("text");
    const auto sent = ReadTiffPages(source);
    const auto got = ReadTiffPages(received_);
    ASSERT_EQ(got.size(), static_cast<size_t>(to - from + 1));
    for (int page = from; page <= to; ++page) {
      const auto& want = sent[static_cast<size_t>(page - 1)];
      const auto& have = got[static_cast<size_t>(page - from)];
      ASSERT_EQ(have.size(), want.size()) << "page " << page;
      for (size_t row = 0; row < want.size(); ++row) ASSERT_EQ(have[row], want[row]) << "page " << page << " row " << row;
    }
  }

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

// A cover-page template sent through the wizard arrives with its fields drawn as the cover-page
// library draws them with the addressee and the company typed in the wizard.
TEST_F(WizardSendOnTheLine, ACoverPageTemplateArrivesWithTheTypedValuesDrawn) {
  const std::string cover = data_ + "cover.kxc";
  const kx::TCoverFields fields = {kx::testing::TemplateField(0, "ФАКС", 700, 80, 400, 90, 0x21, 36),
                                   kx::testing::TemplateField(1, "Кому:", 120, 300, 1400, 60),
                                   kx::testing::TemplateField(2, "Куда:", 120, 380, 1400, 60)};
  ASSERT_EQ(kx::testing::WriteTemplate(cover, fields, 600) & 0xFFFF, 0);
  SendThroughTheWizard(cover, 0, 0);

  platform::SharedLibrary kxcovpg;
  std::string error;
  ASSERT_TRUE(kxcovpg.Load(std::string(KX_PROGRAM_DIR) + "/" + platform::SharedLibraryFileName("kxcovpg"), &error)) << error;
  std::remove_pointer_t<CoverPageToHBITMAPExExProc>* render = nullptr;
  std::vector<std::string> missing;
  const platform::SharedLibrary::Export exports[] = {platform::SharedLibrary::Slot("CoverPageToHBITMAPExEx", render)};
  ASSERT_TRUE(kxcovpg.BindAll(exports, &missing));
  TCoverFieldValues values{};
  values.addressee = "Remote Machine";
  values.destination = "Faxsim Ltd";
  const HBITMAP drawn = render(cover.c_str(), 1, &values, 0);
  ASSERT_NE(drawn, 0u);
  const std::string expected = data_ + "expected.tif";
  const HBITMAP list[2] = {drawn, 0};
  ASSERT_GT(GlueColorFaxs(expected.c_str(), list, "", nullptr, nullptr, nullptr, 0, GLUE_BITMAP_LIST | GLUE_FINE_BITMAPS,
                          nullptr),
            0);
  platform::DeleteBitmap(drawn);
  ExpectReceived(expected, 1, 1);
}

TEST_F(WizardSendOnTheLine, ATwoPageDocumentArrivesWhole) {
  const std::string document = data_ + "two pages.tif";
  ASSERT_TRUE(faxsim::WriteTestPages(document, 2, 400));
  SendThroughTheWizard(document, 0, 0);
  ExpectReceived(document, 1, 2);
}

// A range inside the document: the pages before and after it stay at home.
TEST_F(WizardSendOnTheLine, ThePagesChosenInTheWizardArriveAndNoOthers) {
  const std::string document = data_ + "five pages.tif";
  ASSERT_TRUE(faxsim::WriteTestPages(document, 5, 300));
  SendThroughTheWizard(document, 3, 3);
  ExpectReceived(document, 3, 3);
}

// A 2-page and a 3-page document joined as a batch in the wizard arrive as five pages in order.
TEST_F(WizardSendOnTheLine, ABatchArrivesWholeInListOrder) {
  const std::string two = data_ + "two.tif", three = data_ + "three.tif";
  ASSERT_TRUE(faxsim::WriteTestPages(two, 2, 300));
  ASSERT_TRUE(faxsim::WriteTestPages(three, 3, 200));
  SendABatchThroughTheWizard({two, three}, false);
  std::vector<std::vector<std::vector<uint8_t>>> joined = ReadTiffPages(two);
  for (const auto& page : ReadTiffPages(three)) joined.push_back(page);
  ASSERT_TRUE(std::filesystem::exists(CurrentLineBlock.LastFileName)) << CurrentLineBlock.LastFileName;
  ExpectReceived(CurrentLineBlock.LastFileName, 1, 5);
  EXPECT_EQ(ReadTiffPages(CurrentLineBlock.LastFileName), joined);
}

// With "4 -> 1" ticked the batch of five pages goes out as the two pages it was reduced to.
TEST_F(WizardSendOnTheLine, AFourToOneBatchArrivesAsItsReducedPages) {
  const std::string two = data_ + "two.tif", three = data_ + "three.tif";
  ASSERT_TRUE(faxsim::WriteTestPages(two, 2, 300));
  ASSERT_TRUE(faxsim::WriteTestPages(three, 3, 200));
  SendABatchThroughTheWizard({two, three}, true);
  const auto reduced = ReadTiffPages(CurrentLineBlock.LastFileName);
  ASSERT_EQ(reduced.size(), 2u) << CurrentLineBlock.LastFileName;
  ExpectReceived(CurrentLineBlock.LastFileName, 1, 2);
}

// A job put into the schedule through the wizard, its earliest start an hour ago, while scheduled
// sending is off: tip 1 asks, Yes switches it on, and the engine sends the job.
TEST_F(WizardSendOnTheLine, AScheduledJobIsSentByTheEngine) {
  std::vector<int> tips;
  TipHooks.box = [&](int32_t tip, int32_t, int32_t, const std::string&) {
    tips.push_back(tip);
    return 6;
  };
  const std::string document = data_ + "two pages.tif";
  ASSERT_TRUE(faxsim::WriteTestPages(document, 2, 400));
  const bool stored = PutIntoTheSchedule(document, QDateTime::currentDateTime().addSecs(-3600));
  TipHooks.box = {};
  for (const std::string& box : boxes_) ADD_FAILURE() << box;
  ASSERT_TRUE(stored);
  EXPECT_EQ(tips, std::vector<int>{1});
  ExpectReceived(document, 1, 2);
}

// A job without time limits put into the schedule through the wizard while scheduled sending is
// off: the real tip box asks, its "Да" switches scheduled sending on for the program and the line,
// and the job goes out at once.
TEST_F(WizardSendOnTheLine, TheTipsYesSwitchesScheduledSendingOnAndAJobWithoutLimitsGoesOut) {
  const std::string document = data_ + "scheduled.tif";
  ASSERT_TRUE(faxsim::WriteTestPages(document, 1, 300));
  std::string tipText;
  // The tip comes up after Finish, in its own loop: the user reads it and presses "Да".
  QTimer yes;
  QObject::connect(&yes, &QTimer::timeout, [&] {
    QWidget* tip = QApplication::activeModalWidget();
    if (!tip || tip->objectName() != "TTipsBox") return;
    tipText = tip->findChild<QLabel*>("lbTips")->text().toStdString();
    auto* button = tip->findChild<QAbstractButton*>("OKBtn");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text().toStdString(), "Да");
    button->click();
  });
  yes.start(50);
  const kx::TMessageBoxDouble answering = kx::SetMessageBoxDouble({});
  const bool stored = PutIntoTheSchedule(document, std::nullopt);
  kx::SetMessageBoxDouble(answering);
  yes.stop();
  for (const std::string& box : boxes_) ADD_FAILURE() << box;
  ASSERT_TRUE(stored);
  EXPECT_NE(tipText.find("Включить рассылку?"), std::string::npos) << tipText;
  platform::IniFile settings(data_ + "movrafax.ini");
  EXPECT_EQ(settings.ReadInt("Send", "SchedSendOn", 0), 1);
  EXPECT_EQ(settings.ReadInt("Send1", "ScheduleOn", 0), 1);
  ExpectReceived(document, 1, 1);
  // The job's record keeps its document and number once it was sent.
  std::ifstream details(data_ + "Service/" SCHEDULE_DETAIL_FILE, std::ios::binary);
  ScheduleJobDetail detail{};
  ASSERT_TRUE(details.read(reinterpret_cast<char*>(&detail), sizeof detail));
  EXPECT_EQ(platform::Cp1251ToUtf8(kx::FieldText(detail.document)), document);
  EXPECT_EQ(std::string(kx::FieldText(detail.dialNumber)), "5551234");
}

// Pages scanned in the wizard from SANE's `test` backend arrive as they were scanned.
TEST_F(WizardSendOnTheLine, ScannedPagesArriveAsScanned) {
  platform::testing::SaneTestConfig::Shared().Write(
      {"geometry_max 300.0", "br_x 215.9", "br_y 279.4", "test-picture \"Grid\""});
  std::string scanned;
  bool driven = false;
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
    scanned = CurrentLineBlock.LastFileName;
    Click(&w, "NextBtn");
    Click(&w, "sbAutoTrans");
    Type(&w, "cbPhone", "5551234");
    driven = true;
    Click(&w, "NextBtn");
    if (w.isVisible()) w.reject();
  });
  QTest::keyClick(form_.get(), Qt::Key_F5);
  ASSERT_TRUE(driven);
  for (const std::string& box : boxes_) ADD_FAILURE() << box;
  ASSERT_EQ(ReadTiffPages(scanned).size(), 2u) << scanned;
  ExpectReceived(scanned, 1, 2);
}

// The send window's Dial key dials the typed number on the line and Stop-dial hangs up; with no
// number the user is told and nothing is dialled.
TEST_F(WizardSendOnTheLine, TheSendWindowsDialKeyDialsAndStopDialHangsUp) {
  const std::string noNumber = kx::GetLangConst("Номер телефона не задан", "cwtNoPhone", kx::lsMovraFax);
  auto lineBusy = [] { return PerLineGui(1)->LineView && PerLineGui(1)->LineView->lineState != 0; };
  // The program's window messages run from the Qt event loop, as in the program.
  platform::MessagePump pump;
  bool driven = false;
  QTimer::singleShot(0, [&] {
    TSendDialog& w = *form_->SendDialog();
    auto* dial = w.findChild<QAbstractButton*>("bbDial");
    auto* stop = w.findChild<QAbstractButton*>("bbStopDial");
    ASSERT_TRUE(dial && stop && dial->isVisible());
    Click(&w, "bbDial");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes_.empty(); }, 10000)) << "no word for a dial without a number";
    EXPECT_EQ(boxes_, std::vector<std::string>{noNumber});
    boxes_.clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dial->isVisible(); }, 10000));

    Type(&w, "cbPhone2", "5551234");
    Click(&w, "bbDial");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          for (const std::string& line : remote_.ReportLines())
            if (line.starts_with("CALL dialled")) return true;
          return false;
        },
        60000))
        << "the engine dialled nothing";
    ASSERT_TRUE(QTest::qWaitFor([&] { return lineBusy() && stop->isVisible(); }, 30000));
    for (const std::string& line : remote_.ReportLines())
      if (line.starts_with("CALL dialled")) {
        EXPECT_NE(line.find("5551234"), std::string::npos) << line;
      }
    EXPECT_TRUE(PerLineGui(1)->DialingShown) << "the front panel shows the dial";
    Click(&w, "bbStopDial");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !PerLineGui(1)->DialingShown; }, 10000)) << "Stop-dial did not reach the line";
    driven = true;
    w.reject();
  });
  QTest::keyClick(form_.get(), Qt::Key_F5, Qt::AltModifier);
  ASSERT_TRUE(driven);
  for (const std::string& box : boxes_) ADD_FAILURE() << box;
}

}  // namespace
}  // namespace movrafax
