// Scanning in the send wizard, driven as a user drives it, offscreen, against SANE's `test`
// backend in a private configuration: the sheet's devices and resolution, the pages a press
// takes, the page files (read back with tiffinfo), the joined scan as the wizard's document, a
// stop and a device error that keep the pages, and the [Scanner] keys on close.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <regex>

#include "client/common/date_time.h"
#include "client/common/lang_unit.h"
#include "client/common/message_dialogs.h"
#include "client/common/tests/tool_output.h"
#include "client/common/tests/widgets_test_support.h"
#include "shared_records/line_record.h"
#include "movrafax/main_window.h"
#include "movrafax/send_handover.h"
#include "movrafax/send_wizard/scan_sheet.h"
#include "movrafax/send_wizard/send_dialog.h"
#include "movrafax/state_records.h"
#include "movrafax/tests/widget_driving.h"
#include "movrafax/tests/wizard_test_support.h"
#include "platform/ini/ini.h"
#include "platform/scanner/tests/sane_test_config.h"
#include "platform/shm/shared_memory.h"
#include "platform/testing/test_env.h"

namespace movrafax {
namespace {

using testing::Click;
using testing::IniValues;
using testing::Type;

// A letter page: 1700 x 2200 pixels at 200 dpi.
const std::vector<std::string> kLetterPage = {"geometry_max 300.0", "br_x 215.9", "br_y 279.4", "test-picture \"Grid\""};

// The defaults are what a test sees when tiffinfo prints no such line: no pages for a file that is
// missing or unreadable, and one bit and one sample for a page that doesn't state them.
struct TTiffInfo {
  int pages = 0;
  int width = 0, length = 0;
  std::string resolution;
  int bitsPerSample = 1, samplesPerPixel = 1;
};

// What tiffinfo says of a file's first page, and its page count.
TTiffInfo TiffInfo(const std::string& path) {
  // The quotes are needed because the scan names hold spaces, brackets and braces. Error output is
  // dropped, so a file that can't be read gives an empty text and thus zero pages.
  const std::string text = kx::testing::ToolOutput("tiffinfo '" + path + "' 2>/dev/null");
  TTiffInfo info;
  // tiffinfo prints one such header for each page, so counting the headers counts the pages.
  for (size_t at = text.find("TIFF Directory"); at != std::string::npos; at = text.find("TIFF Directory", at + 1))
    ++info.pages;
  std::smatch m;
  // regex_search stops at the first match, which is why the sizes and the resolution are those of
  // the first page.
  if (std::regex_search(text, m, std::regex("Image Width: (\\d+) Image Length: (\\d+)"))) {
    info.width = std::stoi(m[1]);
    info.length = std::stoi(m[2]);
  }
  if (std::regex_search(text, m, std::regex("Resolution: ([0-9.]+, [0-9.]+)"))) info.resolution = m[1];
  if (std::regex_search(text, m, std::regex("Bits/Sample: (\\d+)"))) info.bitsPerSample = std::stoi(m[1]);
  if (std::regex_search(text, m, std::regex("Samples/Pixel: (\\d+)"))) info.samplesPerPixel = std::stoi(m[1]);
  return info;
}

// EXPECT is used because gtest's ASSERT macros can't stand in a function that returns a value. A
// missing widget is reported by its name and the null pointer is still returned.
template <class W>
W* Find(QWidget* parent, const char* name) {
  W* widget = parent->findChild<W*>(name);
  EXPECT_NE(widget, nullptr) << name;
  return widget;
}

class ScanWizard : public ::testing::Test {
 protected:
  void SetUp() override {
    Objects();
    kx::testing::App();
    // Written anew for each test, since the configuration is shared and a test may have left a
    // slow or a missing device in it.
    config_.Write(kLetterPage);
    std::filesystem::create_directories(data_);
    platform::IniFile(registry_).Update([&](platform::IniEditor& e) {
      e.WriteString("SOFTWARE\\Movra\\MovraFax", "Path", std::string(KX_PROGRAM_DIR) + "/");
      e.WriteString("SOFTWARE\\Movra\\MovraFax", "DataPath", data_);
    });
    // The record has to exist with a non-zero engine window before FormCreate runs. The 77 is a
    // made-up id with no window behind it in this test.
    ASSERT_TRUE(record_.Create(LineRecordName(1, false), sizeof(LineRecord)));
    static_cast<LineRecord*>(record_.data())->engineWindow = 77;
    // Confirmations are answered with Yes, which the removal of a page relies on, and other boxes
    // with OK. The texts are kept in order, so tests can check both how many boxes came and what
    // they said.
    kx::SetMessageBoxDouble([this](const kx::TMessageBoxRequest& request) {
      boxes_.push_back(request.text);
      return request.kind == kx::mdConfirmation ? kx::mrYes : kx::mrOk;
    });
    SendRequest = TSendRequestState();
    form_ = std::make_unique<TKXForm1>();
    ASSERT_TRUE(form_->FormCreate({})) << (boxes_.empty() ? std::string() : boxes_.front());
    form_->show();
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  }
  void TearDown() override {
    if (form_) form_->close();
    form_.reset();
    kx::SetMessageBoxDouble({});
  }
  // Opens the wizard with F5 and runs `drive` on it. The key press doesn't return until the wizard
  // has closed, so the driving is queued first and runs inside the wizard's event loop. A wizard
  // that `drive` leaves open is rejected, and by the end SendDialog() must be null again.
  template <class Drive>
  void OpenWizard(Drive drive) {
    // A test may open the wizard twice, and the key press needs the main window active again after
    // the first run.
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    bool driven = false;
    QTimer::singleShot(0, [&] {
      TSendDialog* wizard = form_->SendDialog();
      ASSERT_NE(wizard, nullptr);
      ASSERT_TRUE(QTest::qWaitForWindowExposed(wizard));
      drive(*wizard);
      // Stays false if an ASSERT above ends the lambda early. An ASSERT inside `drive` itself
      // leaves just `drive`.
      driven = true;
      if (wizard->isVisible()) wizard->reject();
    });
    QTest::keyClick(form_.get(), Qt::Key_F5);
    EXPECT_TRUE(driven);
    EXPECT_EQ(form_->SendDialog(), nullptr);
  }
  // The scan sheet opened from the document sheet's scan button.
  TScanSheet& OpenScanSheet(TSendDialog& w) {
    Click(&w, "btnScan");
    auto* sheets = Find<QStackedWidget>(&w, "PageControl1");
    EXPECT_EQ(sheets->currentWidget()->objectName(), "ScanSheet");
    return *Find<TScanSheet>(&w, "ScanSheet");
  }
  // One press of the scan button, until the acquisition has ended.
  void Scan(TSendDialog& w, TScanSheet& sheet) {
    Click(&w, "btnNextScan");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.IsScanning(); }, 60000)) << "the acquisition never ended";
  }
  // Pages are numbered from 1 through the whole wizard run, not anew for each press of the scan
  // button.
  std::string PageFile(int n) const { return data_ + "Temp/Scan (Page " + std::to_string(n) + ").tif"; }
  // The suffix goes between the date and the extension: " (2)" gives the name of the day's second
  // scan.
  std::string ScanName(const std::string& suffix) const {
    return CurrentLineBlock.SendPath + "Scan {" + kx::FormatDateTime("yyyy-mm-dd", kx::Now()) + "}" + suffix + ".tif";
  }
  // Reads the file from disk, so the tests see what was really stored and not what the program
  // holds in memory.
  std::string Ini() const {
    std::ifstream in(data_ + "movrafax.ini", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  static platform::testing::IsolatedObjects& Objects() { return platform::testing::ProcessObjects(); }
  platform::testing::SaneTestConfig& config_ = platform::testing::SaneTestConfig::Shared();
  // The data folder, the registry path and the environment variable are built from this one in the
  // order of declaration, so it has to stay above them.
  platform::testing::TempFolder folder_;
  std::string data_ = folder_.path() + "/data/";
  std::string registry_ = folder_.path() + "/registry.ini";
  platform::testing::ScopedEnv registryFile_{"KX_REGISTRY_FILE", registry_};
  platform::SharedMemory record_;
  std::unique_ptr<TKXForm1> form_;
  std::vector<std::string> boxes_;
};

TEST_F(ScanWizard, PagesScannedAtTheSheetsResolutionBecomeTheWizardsDocument) {
  // Set inside the wizard and used after it has closed, when the joined file is read back.
  std::string joined;
  OpenWizard([&](TSendDialog& w) {
    TScanSheet& sheet = OpenScanSheet(w);
    auto* sources = Find<QComboBox>(&w, "CBxSources");
    ASSERT_EQ(sources->count(), 2);
    EXPECT_TRUE(sources->itemText(0).endsWith("(test:0)")) << sources->itemText(0).toStdString();
    EXPECT_TRUE(sources->itemText(1).endsWith("(test:1)"));
    auto* range = Find<QSpinBox>(&w, "udRangeRes");
    // The test backend offers its resolution as a range, so the number field shows and the list
    // stays hidden.
    EXPECT_TRUE(range->isVisibleTo(&w));
    EXPECT_FALSE(Find<QComboBox>(&w, "cbDPI")->isVisibleTo(&w));
    EXPECT_EQ(range->minimum(), 1);
    EXPECT_EQ(range->maximum(), 1200);
    auto* notOpen = Find<QCheckBox>(&w, "cbNotOpenScanDlg");
    EXPECT_TRUE(notOpen->isChecked() && !notOpen->isEnabled()) << "there is no scanner window to open";
    EXPECT_FALSE(Find<QPushButton>(&w, "NextBtn")->isEnabled()) << "no pages yet";
    EXPECT_FALSE(Find<QPushButton>(&w, "btnRemove")->isEnabled());
    Type(&w, "udRangeRes", "200");
    EXPECT_EQ(Find<QComboBox>(&w, "cbPalette")->currentData().toInt(), 0) << "black and white";

    // Without the feeder one page a press.
    Scan(w, sheet);
    EXPECT_EQ(Find<QLabel>(&w, "lbScanCount")->text(), "Отсканировано страниц: 1");
    const TTiffInfo page = TiffInfo(PageFile(1));
    EXPECT_EQ(page.pages, 1);
    // The 1700 pixels of the letter page are stretched to 1734 and the page keeps 1728 of them.
    EXPECT_EQ(page.width, 1728);
    EXPECT_EQ(page.resolution, "204, 196");
    EXPECT_EQ(page.length, 2348) << "2156 rows of the letter page, a full page with full pages on";
    EXPECT_EQ(Find<QPushButton>(&w, "btnNextScan")->text(), "Следующая страница");
    EXPECT_TRUE(Find<QPushButton>(&w, "NextBtn")->isEnabled());
    Scan(w, sheet);
    EXPECT_EQ(Find<QLabel>(&w, "lbScanCount")->text(), "Отсканировано страниц: 2");

    // With the feeder and three pages set the source stops after the third.
    Click(&w, "cbUseFeeder");
    Click(&w, "rbScanPages");
    Type(&w, "udScanPages", "3");
    Scan(w, sheet);
    // The count of three applies to one press: the two pages from before stay and three are added.
    // Page 6 must not exist, or the source would have stopped too late.
    EXPECT_EQ(Find<QLabel>(&w, "lbScanCount")->text(), "Отсканировано страниц: 5");
    EXPECT_TRUE(std::filesystem::exists(PageFile(5)));
    EXPECT_FALSE(std::filesystem::exists(PageFile(6)));
    // The view follows the newest page, so one step back from page 5 shows page 4.
    EXPECT_EQ(Find<QLabel>(&w, "lbViewPage")->text(), "Страница 5");
    Click(&w, "btnPrevV");
    EXPECT_EQ(Find<QLabel>(&w, "lbViewPage")->text(), "Страница 4");
    kx::testing::SaveGrab(w, "send_wizard_3_scan_ru");
    // The flags and the language file have to be in place before SetLanguageTexts puts the texts
    // on the sheet. The button reads "Next page" because there are pages already.
    kx::LanguageName = "English";
    kx::SetLanguageFlags();
    kx::OpenLanguageFile(std::string(KX_SOURCE_DIR) + "/client/common/English.lng");
    sheet.SetLanguageTexts();
    // Delivers the pending layout events, so that the picture shows the sheet with its new texts.
    QApplication::sendPostedEvents();
    kx::testing::SaveGrab(w, "send_wizard_3_scan_en");
    EXPECT_EQ(Find<QPushButton>(&w, "btnNextScan")->text(), "Next page");
    // The language is global to the process, and the other tests compare Russian texts.
    kx::LanguageName = "Russian";
    kx::SetLanguageFlags();
    sheet.SetLanguageTexts();

    Click(&w, "NextBtn");
    EXPECT_EQ(Find<QStackedWidget>(&w, "PageControl1")->currentWidget()->objectName(), "MessSheet");
    joined = ScanName("");
    EXPECT_EQ(CurrentLineBlock.LastFileName, joined);
    EXPECT_EQ(MainWorkBlock.LastOpenPath, CurrentLineBlock.SendPath);
  });
  for (const std::string& box : boxes_) ADD_FAILURE() << box;
  const TTiffInfo document = TiffInfo(joined);
  EXPECT_EQ(document.pages, 5);
  EXPECT_EQ(document.width, 1728);
  EXPECT_EQ(document.resolution, "204, 196");
  EXPECT_FALSE(std::filesystem::exists(PageFile(1))) << "the page files go with the wizard run";
  // Read after the wizard has closed, because the [Scanner] keys are written then. ScanAll is 0
  // since a fixed number of pages was chosen.
  const auto ini = IniValues(Ini());
  EXPECT_EQ(ini.at("Scanner.ScannerName"), "test:0");
  EXPECT_EQ(ini.at("Scanner.ResolutionRange"), "200");
  EXPECT_EQ(ini.at("Scanner.Feeder"), "1");
  EXPECT_EQ(ini.at("Scanner.ScanAll"), "0");
  EXPECT_EQ(ini.at("Scanner.Pages"), "3");
  EXPECT_EQ(ini.at("Scanner.Palette"), "0");
  EXPECT_EQ(ini.at("Scanner.CompBWFormat"), "12288");
}

TEST_F(ScanWizard, GreyAndColourPagesAreWrittenAsTheirKind) {
  // Grey is one sample of 8 bits and colour three samples of 8 bits each.
  struct Case {
    int palette, bits, samples;
  } cases[] = {{1, 8, 1}, {2, 8, 3}};
  OpenWizard([&](TSendDialog& w) {
    TScanSheet& sheet = OpenScanSheet(w);
    auto* palette = Find<QComboBox>(&w, "cbPalette");
    int n = 0;
    for (const Case& c : cases) {
      // The entry is looked up by its data value, so the test doesn't depend on the order of the
      // list.
      palette->setCurrentIndex(palette->findData(c.palette));
      Scan(w, sheet);
      const TTiffInfo page = TiffInfo(PageFile(++n));
      EXPECT_EQ(page.width, 1728) << "palette " << c.palette;
      EXPECT_EQ(page.resolution, "204, 196") << "palette " << c.palette;
      EXPECT_EQ(page.bitsPerSample, c.bits) << "palette " << c.palette;
      EXPECT_EQ(page.samplesPerPixel, c.samples) << "palette " << c.palette;
    }
  });
  for (const std::string& box : boxes_) ADD_FAILURE() << box;
  EXPECT_EQ(IniValues(Ini()).at("Scanner.Palette"), "2");
}

TEST_F(ScanWizard, TheNextScanOfTheDayIsNumberedAndTheSecondDeviceIsRemembered) {
  // The file written below needs its folder, and std::ofstream creates none.
  std::filesystem::create_directories(data_ + "Out");
  OpenWizard([&](TSendDialog& w) {
    TScanSheet& sheet = OpenScanSheet(w);
    std::ofstream(ScanName("")) << "taken";
    auto* sources = Find<QComboBox>(&w, "CBxSources");
    sources->setCurrentIndex(1);
    // Qt emits activated() for a choice made by the user and not for setCurrentIndex, so the test
    // sends it by hand.
    emit sources->activated(1);
    Scan(w, sheet);
    Click(&w, "NextBtn");
    EXPECT_EQ(CurrentLineBlock.LastFileName, ScanName(" (2)"));
  });
  EXPECT_EQ(TiffInfo(ScanName(" (2)")).pages, 1);
  EXPECT_EQ(IniValues(Ini()).at("Scanner.ScannerName"), "test:1");
  // The next run starts on the remembered device.
  OpenWizard([&](TSendDialog& w) {
    OpenScanSheet(w);
    EXPECT_EQ(Find<QComboBox>(&w, "CBxSources")->currentIndex(), 1);
  });
}

TEST_F(ScanWizard, TheScanActionOpensTheWizardOnItsScanningSheet) {
  auto* action = form_->findChild<QAction*>("ActionScan");
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->text().remove('&'), "Сканировать...");
  bool driven = false;
  // The wizard opens from a message: it is driven once it shows.
  QTimer poll;
  poll.setInterval(50);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    TSendDialog* w = form_->SendDialog();
    // The timer keeps firing while the wizard closes. `driven` lets the checks run once, and until
    // the wizard is visible a tick does nothing.
    if (driven || !w || !w->isVisible()) return;
    driven = true;
    EXPECT_EQ(Find<QStackedWidget>(w, "PageControl1")->currentWidget()->objectName(), "ScanSheet");
    EXPECT_EQ(Find<QComboBox>(w, "CBxSources")->count(), 2);
    EXPECT_FALSE(SendRequest.ScanRequest) << "the request is taken";
    w->reject();
  });
  poll.start();
  action->trigger();
  // Waits for the wizard to be gone too, not just driven, because the timer's lambda uses locals
  // of this test.
  ASSERT_TRUE(QTest::qWaitFor([&] { return driven && form_->SendDialog() == nullptr; }, 20000));
}

TEST_F(ScanWizard, RemovingTheOnlyPageDisablesRemoveAndNext) {
  OpenWizard([&](TSendDialog& w) {
    TScanSheet& sheet = OpenScanSheet(w);
    Scan(w, sheet);
    ASSERT_TRUE(std::filesystem::exists(PageFile(1)));
    Click(&w, "btnRemove");
    // The one box is the question whether to remove the page, and the double has answered Yes.
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], "Удалить текущую страницу?");
    EXPECT_FALSE(Find<QPushButton>(&w, "btnRemove")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(&w, "NextBtn")->isEnabled());
    EXPECT_FALSE(std::filesystem::exists(PageFile(1)));
    // With no page left the button returns to its first text, as before any scan.
    EXPECT_EQ(Find<QPushButton>(&w, "btnNextScan")->text(), "Сканировать");
  });
}

TEST_F(ScanWizard, AStopAndADeviceErrorSaySoAndKeepThePagesWritten) {
  OpenWizard([&](TSendDialog& w) {
    TScanSheet& sheet = OpenScanSheet(w);
    auto* sources = Find<QComboBox>(&w, "CBxSources");
    sources->setCurrentIndex(1);
    emit sources->activated(1);
    Scan(w, sheet);
    ASSERT_TRUE(boxes_.empty());

    // The chosen device has gone when the next page is asked for.
    config_.Write({"number_of_devices 1"});
    // The configuration now has one device, test:0, while the sheet still has test:1 chosen.
    // Opening it fails, and the message must name the device and the page that was kept.
    Scan(w, sheet);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_NE(boxes_[0].find("Сканер недоступен: test:1"), std::string::npos) << boxes_[0];
    EXPECT_NE(boxes_[0].find("Страниц сохранено: 1"), std::string::npos) << boxes_[0];
    EXPECT_EQ(Find<QLabel>(&w, "lbScanCount")->text(), "Отсканировано страниц: 1");
    EXPECT_TRUE(std::filesystem::exists(PageFile(1)));
    EXPECT_TRUE(Find<QPushButton>(&w, "NextBtn")->isEnabled());
    // A slow device, stopped while it reads.
    std::vector<std::string> slow = kLetterPage;
    // Built from kLetterPage, without the line that limits the devices, so test:1 can be opened
    // again. The delay keeps the page from being complete when the stop comes 300 ms later.
    slow.insert(slow.end(), {"read-delay true", "read-delay-duration 200000"});
    config_.Write(slow);
    Click(&w, "btnNextScan");
    EXPECT_FALSE(Find<QPushButton>(&w, "NextBtn")->isEnabled()) << "no finishing while a page comes";
    QTest::qWait(300);
    Click(&w, "btnStopScan");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.IsScanning(); }, 30000));
    ASSERT_EQ(boxes_.size(), 2u);
    // The page that was being read is dropped and not counted, so the number is still 1.
    EXPECT_EQ(boxes_[1], "Сканирование остановлено. Страниц сохранено: 1");

    // After an error and a stop the wizard can still finish: the one page kept becomes a document
    // of one page.
    config_.Write(kLetterPage);
    Click(&w, "NextBtn");
    EXPECT_EQ(TiffInfo(ScanName("")).pages, 1);
  });
}

}  // namespace
}  // namespace movrafax
