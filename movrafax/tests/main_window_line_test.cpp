// The main window in this process on the real engine, whose line is tools/faxsim: a send to a
// busy number is dialled again at the set interval as often as the settings say, and a fax that
// comes in afterwards is counted from the log book the engine wrote.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QMimeData>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <memory>
#include <regex>

#include <cups/cups.h>
#include <tiffio.h>

#include "client/common/desktop_app.h"
#include "client/common/engine_command.h"
#include "client/common/log_book_file.h"
#include "client/common/log_lock.h"
#include "client/common/message_dialogs.h"
#include "client/common/short_string.h"
#include "client/common/tests/widgets_test_support.h"
#include "shared_records/line_record.h"
#include "movrafax/engine_events.h"
#include "movrafax/main_face.h"
#include "movrafax/line_helpers.h"
#include "movrafax/main_window.h"
#include "movrafax/handover.h"
#include "client/common/product_names.h"
#include "client/common/tests/private_cups.h"
#include "movrafax/application_tree.h"
#include "movrafax/fax_paper.h"
#include "movrafax/send_wizard/send_dialog.h"
#include "movrafax/program_settings.h"
#include "movrafax/settings_store.h"
#include "movrafax/state_records.h"
#include "movrafax/tests/run_support.h"
#include "tools/faxsim/faxsim_client.h"

namespace movrafax {
namespace {

using namespace testing;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kRedials = 3;
constexpr int kIntervalSeconds = 60;

class MainWindowOnTheLine : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    suite_ = new PrivateSuite();
    line_ = suite_->objects_.folder().path() + "/line";
    kx::testing::App();
    units_ = new kx::TDesktopUnits();
    std::filesystem::create_directories(suite_->data_ + "In");
    // Line 1 on COM9, whose device is the simulated line.
    WriteSettings({{"Modem1", {"COMPort", "9"}},
                   {"Modem1", {"COMDevice", line_}},
                   {"Modem1", {"Protocol", "1"}},
                   {"MovraDrv1", {"FullProtocol", "1"}},
                   {"Receive1", {"AutoReceive", "0"}},
                   {"Receive1", {"RecPath", suite_->data_ + "In/"}}});
  }
  static void TearDownTestSuite() {
    // The close ends the engine the window started.
    if (form_) form_->close();
    EXPECT_TRUE(WaitFor([] { return OurEngines().empty(); }, std::chrono::seconds(20)))
        << "the engine did not end after the close";
    delete form_;
    form_ = nullptr;
    delete units_;
    delete suite_;
  }

  static void WriteSettings(const std::vector<std::pair<std::string, std::pair<std::string, std::string>>>& keys) {
    platform::IniFile(suite_->data_ + "movrafax.ini").Update([&](platform::IniEditor& e) {
      for (const auto& [section, pair] : keys) e.WriteString(section, pair.first, pair.second);
    });
  }

  // Runs the program's loop until the condition holds or the time is over.
  static bool Pump(const std::function<bool()>& condition, std::chrono::seconds limit,
                   const std::function<void()>& each = {}) {
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      if (each) each();
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
  }

  static void StartWindow() {
    if (form_) return;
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

  // A left click on the face's key of `section`, as the user gives it.
  static void Click(const std::string& section) {
    TAnimatedImage* key = form_->Face()->Picture(section);
    ASSERT_NE(key, nullptr) << section;
    QTest::mouseClick(key, Qt::LeftButton, {}, QPoint(key->width() / 2, key->height() / 2));
  }
  static bool SawReport(faxsim::BenchProcess& bench, const std::string& line) {
    for (const std::string& report : bench.ReportLines())
      if (report.rfind(line, 0) == 0) return true;
    return false;
  }

  static PrivateSuite* suite_;
  static kx::TDesktopUnits* units_;
  static TKXForm1* form_;
  static std::string line_;
};

PrivateSuite* MainWindowOnTheLine::suite_ = nullptr;
kx::TDesktopUnits* MainWindowOnTheLine::units_ = nullptr;
TKXForm1* MainWindowOnTheLine::form_ = nullptr;
std::string MainWindowOnTheLine::line_;

TEST_F(MainWindowOnTheLine, ABusyNumberIsDialledAsOftenAsSetAtTheSetInterval) {
  WriteSettings({{"Send", {"RepeatDial", std::to_string(kRedials)}},
                 {"Send", {"DialInterval", std::to_string(kIntervalSeconds)}}});
  faxsim::BenchProcess bench;
  std::string error;
  ASSERT_TRUE(bench.Start({"--mode", "answer", "--dial-result", "busy", "--calls", std::to_string(kRedials), "--link",
                           line_, "--timeout", "400"},
                          &error))
      << error;
  StartWindow();
  ASSERT_EQ(Settings.RepeatDial, kRedials);
  const std::string document = suite_->data_ + "offer.tif";
  ASSERT_TRUE(faxsim::WriteTestPages(document, 1, 200));

  // The send as the send hand-over arms it: the command prefix, the number, the first dial.
  const std::string prefix = " /s:" + kx::CommandArgument(document) + " /t:";
  WT_StartRedial(prefix, 1);
  PerLineGui(1)->LineList1 = {"5551234"};
  SendLineCommand(prefix + kx::DialStringArgument("5551234"), 1);

  std::vector<Clock::time_point> dials;
  size_t seen = 0;
  auto watch = [&] {
    const std::vector<std::string> lines = bench.ReportLines();
    for (; seen < lines.size(); ++seen)
      if (lines[seen].rfind("CALL dialled", 0) == 0) dials.push_back(Clock::now());
  };
  const TPerLineGuiRecord& gui = *PerLineGui(1);
  EXPECT_TRUE(Pump([&] { return dials.size() == kRedials && !gui.RedialActive && !gui.RedialWaiting; },
                   std::chrono::seconds(kRedials * (kIntervalSeconds + 40)), watch))
      << dials.size() << " dials; the redial is " << (gui.RedialActive ? "still on" : "off");
  // No fourth dial follows.
  Pump([] { return false; }, std::chrono::seconds(5), watch);
  EXPECT_EQ(dials.size(), static_cast<size_t>(kRedials));
  for (size_t i = 1; i < dials.size(); ++i) {
    const double gap = std::chrono::duration<double>(dials[i] - dials[i - 1]).count();
    // The interval, plus the busy tone before the event and the modem's set-up before the dial.
    EXPECT_GE(gap, kIntervalSeconds) << "dial " << i + 1;
    EXPECT_LE(gap, kIntervalSeconds + 30) << "dial " << i + 1;
  }
  EXPECT_EQ(gui.RedialAttempt, kRedials);
  const std::string shown = form_->Display().State().ErrorText;
  EXPECT_NE(shown.find("(16)"), std::string::npos) << shown;
  bench.WaitExit(20000);
}

TEST_F(MainWindowOnTheLine, AReceivedFaxIsCountedFromTheLogBook) {
  StartWindow();
  const std::string document = suite_->data_ + "incoming.tif";
  ASSERT_TRUE(faxsim::WriteTestPages(document, 1, 200));
  faxsim::BenchProcess bench;
  std::string error;
  ASSERT_TRUE(bench.Start({"--mode", "call", "--tx", document, "--link", line_, "--timeout", "300"}, &error)) << error;
  EXPECT_EQ(MessageCounters.NewFaxCount, 0);
  // The simulated line is a fax modem: the answering machine is off, so the fax receiver answers.
  WriteSettings({{"Receive1", {"AutoReceive", "1"}}, {"Receive1", {"Rings", "1"}}, {"Voice1", {"AnswerMode", "0"}}});
  SendLineCommand(" /c", 1);
  EXPECT_TRUE(Pump([] { return MessageCounters.NewFaxCount == 1; }, std::chrono::seconds(240)))
      << "new faxes: " << MessageCounters.NewFaxCount;
  EXPECT_EQ(MessageCounters.FaxTotal, 1);
  EXPECT_EQ(form_->Display().State().NewMes, "Новых: 0/1");
  // The session ended well: no error on the paper. (Once the simulated line has gone, the engine
  // reports its port missing.)
  EXPECT_TRUE(form_->Display().State().ErrorText.empty()) << form_->Display().State().ErrorText;
  EXPECT_FALSE(kx::testing::SaveGrab(*form_, "movrafax_main_window_after_a_received_fax").empty());
  const auto result = bench.WaitResult(30000);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->Number("completion"), 0);
  WriteSettings({{"Receive1", {"AutoReceive", "0"}}});
  SendLineCommand(" /c", 1);
}

// "Automatic answering is on", the tip after AUTO, stays open while a fax machine calls: the line
// is served all the same, and the fax comes in.
TEST_F(MainWindowOnTheLine, AFaxComesInWhileTheTipAfterTheAutoKeyIsOpen) {
  StartWindow();
  const std::string document = suite_->data_ + "during_tip.tif";
  ASSERT_TRUE(faxsim::WriteTestPages(document, 1, 200));
  WriteSettings({{"Receive1", {"AutoReceive", "0"}}, {"Receive1", {"Rings", "2"}}, {"Voice1", {"AnswerMode", "0"}}});
  platform::IniFile(suite_->data_ + "movrafax.ini").Update([](platform::IniEditor& e) { e.DeleteKey("Tips", "HideTips102"); });
  CurrentLineBlock.AutoReceive = false;
  SendLineCommand(" /c", 1);
  const int before = MessageCounters.FaxTotal;
  faxsim::BenchProcess bench;
  std::string error;
  ASSERT_TRUE(bench.Start({"--mode", "call", "--tx", document, "--link", line_, "--timeout", "300"}, &error)) << error;

  // The checks run inside whatever loop the tip keeps going; they close it at the end.
  bool tipSeen = false, tipOpenAtTheEnd = false;
  const auto deadline = Clock::now() + std::chrono::seconds(240);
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
  EXPECT_TRUE(Pump([&] { return MessageCounters.FaxTotal == before + 1; }, std::chrono::seconds(240)))
      << "faxes: " << MessageCounters.FaxTotal;
  EXPECT_TRUE(tipOpenAtTheEnd) << "the fax came in while the tip was up";
  const auto result = bench.WaitResult(30000);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->Number("completion"), 0);
  WriteSettings({{"Receive1", {"AutoReceive", "0"}}});
  CurrentLineBlock.AutoReceive = false;
  SendLineCommand(" /c", 1);
}

TEST_F(MainWindowOnTheLine, TheDialPadAndTheDialKeyDialTheNumberOnTheLine) {
  faxsim::BenchProcess bench;
  std::string error;
  ASSERT_TRUE(bench.Start({"--mode", "answer", "--dial-result", "busy", "--link", line_, "--timeout", "120"}, &error))
      << error;
  StartWindow();
  CurrentLineBlock.LastPhoneNumber.clear();
  for (const char* key : {"Btn_5", "Btn_5", "Btn_5", "Btn_0", "Btn_1", "Btn_9", "Btn_8"}) Click(key);
  EXPECT_EQ(form_->Face()->NumberField()->text().toStdString(), "5550198");
  Click("Btn_Dial");
  EXPECT_TRUE(Pump([&] { return SawReport(bench, "CALL dialled 5550198"); }, std::chrono::seconds(60)))
      << "the line was not dialled";
  EXPECT_FALSE(kx::testing::SaveGrab(*form_, "movrafax_front_keys_dialling_on_the_line").empty());
  // Stop ends what is left of the call; the line comes back to rest.
  Click("Btn_Stop");
  EXPECT_TRUE(Pump([] { return CurrentLineRecord && CurrentLineRecord->lineState <= kLineStateWaiting &&
                               CurrentLineRecord->statusCode == 0; },
                   std::chrono::seconds(60)))
      << "line state " << (CurrentLineRecord ? CurrentLineRecord->lineState : -1);
  bench.WaitExit(20000);
}


TEST_F(MainWindowOnTheLine, ASentPageRisesOutOfTheMachineFourPixelsATickAt9600) {
  const std::string received = suite_->objects_.folder().path() + "/remote.tif";
  faxsim::BenchProcess bench;
  std::string error;
  ASSERT_TRUE(bench.Start({"--mode", "answer", "--max-rate", "9600", "--rx", received, "--link", line_, "--timeout",
                           "300"},
                          &error))
      << error;
  StartWindow();
  EXPECT_NE(form_->AppTree(), nullptr);
  const std::string document = suite_->data_ + "paper.tif";
  ASSERT_TRUE(faxsim::WriteTestPages(document, 1, 1100));
  SendLineCommand(" /s:" + kx::CommandArgument(document) + " /t:" + kx::DialStringArgument("5550100"), 1);
  TFaxPaper* paper = form_->Paper();
  ASSERT_NE(paper, nullptr);
  std::vector<int> offsets;
  // Read after each of the window's ticks, so that a loaded machine that runs the test's own loop
  // less often than the ticks does not see two steps as one.
  QTimer* tick = form_->findChild<QTimer*>("timerModem");
  ASSERT_NE(tick, nullptr);
  const QMetaObject::Connection sampling = QObject::connect(tick, &QTimer::timeout, [&] {
    if (offsets.empty() || offsets.back() != paper->PaperOffset()) offsets.push_back(paper->PaperOffset());
  });
  bool grabbed = false;
  const bool sent = Pump([&] { return !bench.ReportLines().empty() && SawReport(bench, "RESULT"); },
                         std::chrono::seconds(240), [&] {
                           if (!grabbed && paper->isVisible() && paper->PaperOffset() >= 40 && CurrentLineRecord &&
                               CurrentLineRecord->speed == 9600) {
                             grabbed = !kx::testing::SaveGrab(*form_, "movrafax_main_window_paper_rising").empty();
                             // The top of the test page: its first bars.
                             const QImage page = paper->Page();
                             int dark = 0;
                             for (int y = 0; y < 40; ++y)
                               for (int x = 0; x < page.width(); ++x) dark += qGray(page.pixel(x, y)) < 128;
                             EXPECT_GT(dark, 0) << "the top rows of the page are blank";
                           }
                         });
  QObject::disconnect(sampling);
  EXPECT_TRUE(grabbed) << "the paper never rose at 9600 bit/s";
  // At 9600 bit/s the paper rises by 4 pixels a tick, or less where it catches up with the rows
  // the engine has fed.
  int steps4 = 0;
  for (size_t i = 1; i < offsets.size(); ++i) {
    if (offsets[i] < offsets[i - 1]) continue;  // a new page, or the paper gone
    EXPECT_LE(offsets[i] - offsets[i - 1], 4) << "step " << i;
    steps4 += offsets[i] - offsets[i - 1] == 4;
  }
  EXPECT_GT(steps4, 5);
  (void)sent;
  bench.WaitExit(60000);
}

// The document the wizard opens with once `act` has run: the wizard is closed as cancelled.
std::string WizardDocumentAfter(TKXForm1& form, const std::function<void()>& act, std::chrono::seconds limit) {
  std::string chosen;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (TSendDialog* dialog = form.SendDialog(); dialog && dialog->isVisible()) {
      // The document box of the wizard's sheet names the chosen file.
      if (auto* box = dialog->findChild<QComboBox*>("cbSendFileName")) chosen = box->toolTip().toStdString();
      kx::testing::SaveGrab(*dialog, "movrafax_wizard_after_a_drop");
      dialog->reject();
    }
  });
  watch.start(100);
  act();
  const auto deadline = Clock::now() + limit;
  while (chosen.empty() && Clock::now() < deadline) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The cancelled wizard's question about a prepared file is answered by the box double.
  return chosen;
}

// Files dragged from a file manager onto the window: the drag enters, then drops.
void DropFiles(QWidget& form, const std::vector<std::string>& files) {
  QMimeData data;
  QList<QUrl> urls;
  for (const std::string& file : files) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(file)));
  data.setUrls(urls);
  QDragEnterEvent enter(QPoint(300, 200), Qt::CopyAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(&form, &enter);
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(300, 200), Qt::CopyAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(&form, &drop);
}

int TiffPages(const std::string& file) {
  TIFF* tif = TIFFOpen(file.c_str(), "r");
  if (!tif) return 0;
  const int pages = TIFFNumberOfDirectories(tif);
  TIFFClose(tif);
  return pages;
}

TEST_F(MainWindowOnTheLine, AFaxDroppedOnTheWindowOpensTheWizardWithIt) {
  StartWindow();
  const std::string document = suite_->data_ + "dropped.tif";
  ASSERT_TRUE(faxsim::WriteTestPages(document, 1, 200));
  EXPECT_EQ(WizardDocumentAfter(*form_, [&] { DropFiles(*form_, {document}); }, std::chrono::seconds(30)), document);
  Pump([] { return false; }, std::chrono::seconds(1));
  EXPECT_FALSE(kx::testing::SaveGrab(*form_, "movrafax_main_window_with_the_application_tree").empty());
}

TEST_F(MainWindowOnTheLine, ElevenDroppedFaxesBecomeOneDocumentOfTheFirstTen) {
  StartWindow();
  std::vector<std::string> files;
  for (int n = 1; n <= 11; ++n) {
    files.push_back(suite_->data_ + "part" + std::to_string(n) + ".tif");
    ASSERT_TRUE(faxsim::WriteTestPages(files.back(), 1, 100 + n));
  }
  const std::string joined = WizardDocumentAfter(*form_, [&] { DropFiles(*form_, files); }, std::chrono::seconds(60));
  ASSERT_FALSE(joined.empty()) << "no wizard opened";
  EXPECT_EQ(fs::path(joined).filename().string().rfind("mix_", 0), 0u) << joined;
  EXPECT_EQ(TiffPages(joined), 10);
}

TEST_F(MainWindowOnTheLine, APictureDroppedOnTheWindowIsPrintedToTheFaxPrintersQueue) {
  kx::testing::TPrivateCups cups(suite_->objects_.folder().path());
  ASSERT_TRUE(cups.Running()) << cups.Log();
  const std::string out = cups.AddFileQueue(std::string(kx::kFaxPrinterQueue));
  // This process may have asked another server already.
  cupsSetServer(cups.Server().c_str());
  StartWindow();
  const std::string picture = suite_->data_ + "picture.png";
  QImage image(400, 300, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter(&image).fillRect(50, 50, 200, 100, Qt::black);
  ASSERT_TRUE(image.save(QString::fromStdString(picture)));
  DropFiles(*form_, {picture});
  EXPECT_TRUE(Pump([&] { return fs::exists(out) && fs::file_size(out) > 0 && cups.Idle(); }, std::chrono::seconds(60)))
      << cups.Log();
  const std::string info = kx::testing::ToolOutput("pdfinfo '" + out + "' 2>&1");
  EXPECT_TRUE(std::regex_search(info, std::regex("Pages: +1\\n"))) << info;
  // The fax printer hands the converted fax back as "2 <file>": the wizard opens with it.
  const std::string converted = suite_->data_ + "Spool/converted.tif";
  fs::create_directories(suite_->data_ + "Spool");
  ASSERT_TRUE(faxsim::WriteTestPages(converted, 1, 300));
  EXPECT_EQ(WizardDocumentAfter(*form_, [&] {
              ASSERT_TRUE(WriteHandover({"2", converted}));
              platform::PostMessage(form_->WindowId(), HandoverMessage(), 0, 0);
            }, std::chrono::seconds(30)),
            converted);
  cupsSetServer(nullptr);
}

}  // namespace
}  // namespace movrafax

namespace movrafax {
namespace {

// A call the line could not answer: the modem refused the answer command, or the call went
// silent before any fax protocol. The panel and the log book say what it was, not a message.
TEST_F(MainWindowOnTheLine, ACallTheLineCouldNotAnswerIsShownAndLoggedAsWhatItWas) {
  struct TCase {
    const char* what;
    std::vector<std::string> options;
  };
  const std::string document = suite_->data_ + "unanswered.tif";
  ASSERT_TRUE(faxsim::WriteTestPages(document, 1, 200));
  const TCase cases[] = {{"the modem refused to answer", {"--error-on", "ATA"}},
                         {"no fax machine after the answer", {"--silent"}}};
  StartWindow();
  WriteSettings({{"Receive1", {"AutoReceive", "1"}}, {"Receive1", {"Rings", "1"}}, {"Voice1", {"AnswerMode", "0"}}});
  CurrentLineBlock.AutoReceive = true;
  SendLineCommand(" /c", 1);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto records = [&] {
      kx::TLogBookImage image;
      const auto lock = kx::LockLogBook(false);
      if (lock) kx::ReadLogBook(kx::LogBookPath(suite_->data_), image);
      return image.records;
    };
    const size_t before = records().size();
    const int faxes = MessageCounters.FaxTotal;
    faxsim::BenchProcess bench;
    std::string error;
    std::vector<std::string> options = {"--mode", "call", "--tx", document, "--link", line_, "--timeout", "300"};
    options.insert(options.end(), c.options.begin(), c.options.end());
    ASSERT_TRUE(bench.Start(options, &error)) << error;
    ASSERT_TRUE(Pump([&] { return records().size() > before; }, std::chrono::seconds(240))) << "nothing logged";
    const TLogRecord record = records().back();
    EXPECT_EQ(record.Flags & kLogFlagOutgoing, 0);
    EXPECT_NE(record.Result, 0) << "logged as a normal reception";
    EXPECT_EQ(kx::FieldText(record.FileName), std::string()) << "no message came";
    // The error paper comes out of the machine with the text.
    EXPECT_TRUE(Pump([] { return form_->Display().State().ErrorLabelVisible; }, std::chrono::seconds(30)))
        << "the panel says nothing";
    const std::string shown = form_->Display().State().ErrorText;
    EXPECT_NE(shown.find("(" + std::to_string(record.Result) + ")"), std::string::npos) << shown;
    EXPECT_EQ(MessageCounters.FaxTotal, faxes) << "counted as a fax";
    kx::testing::SaveGrab(*form_, std::string("movrafax_unanswered_call_") + (c.options[0] == "--silent" ? "silent" : "refused"));
    bench.Kill();
    bench.WaitExit(20000);
    EXPECT_TRUE(Pump([] { return CurrentLineRecord && CurrentLineRecord->lineState <= kLineStateWaiting; },
                     std::chrono::seconds(60)));
  }
  WriteSettings({{"Receive1", {"AutoReceive", "0"}}});
  CurrentLineBlock.AutoReceive = false;
  SendLineCommand(" /c", 1);
}

}  // namespace
}  // namespace movrafax

namespace movrafax {
namespace {

// Stop pressed once the dialled fax machine has answered: the engine hangs up, the line comes back
// to rest and the panel shows it at rest. The modem stays on the line afterwards (a second call).
TEST_F(MainWindowOnTheLine, StopAfterTheCallWasAnsweredBringsTheLineBackToRest) {
  faxsim::BenchProcess bench;
  std::string error;
  ASSERT_TRUE(bench.Start({"--mode", "answer", "--calls", "2", "--link", line_, "--timeout", "200"}, &error)) << error;
  StartWindow();
  CurrentLineBlock.LastPhoneNumber.clear();
  for (const char* key : {"Btn_5", "Btn_5", "Btn_5", "Btn_0", "Btn_1", "Btn_7", "Btn_7"}) Click(key);
  Click("Btn_Dial");
  ASSERT_TRUE(Pump([&] { return SawReport(bench, "CALL connected"); }, std::chrono::seconds(60))) << "no answer";
  Click("Btn_Stop");
  EXPECT_TRUE(Pump([] { return CurrentLineRecord && CurrentLineRecord->lineState <= kLineStateWaiting &&
                               CurrentLineRecord->statusCode == 0; },
                   std::chrono::seconds(90)))
      << "line state " << (CurrentLineRecord ? CurrentLineRecord->lineState : -1) << ", status "
      << (CurrentLineRecord ? CurrentLineRecord->statusCode : -1);
  EXPECT_TRUE(Pump([] { return PerLineGui(1)->ShownLineState == CurrentLineRecord->lineState; }, std::chrono::seconds(10)))
      << "the panel shows line state " << PerLineGui(1)->ShownLineState;
  EXPECT_TRUE(Pump([&] { return SawReport(bench, "CALL hangup"); }, std::chrono::seconds(30))) << "the call was not ended";
  kx::testing::SaveGrab(*form_, "movrafax_after_stop_on_an_answered_call");
  bench.Kill();
  bench.WaitExit(20000);
}

}  // namespace
}  // namespace movrafax
