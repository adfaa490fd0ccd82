// A new user's first hour with the main program, in English and in Russian: the window in this
// process (offscreen) from an empty data folder, the real engine it starts, and tools/faxsim as
// the modem the machine has. The first start's set-up detects the modem and stores the station
// id; two TIFFs go out through the send wizard, then a text file (through Ghostscript, there
// being no fax printer), a fax comes in with automatic answering on, and a job put into the
// schedule goes out. Each step is checked on the fax machine's side and in the log book.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "client/common/desktop_app.h"
#include "client/common/lang_unit.h"
#include "client/common/log_book_file.h"
#include "client/common/log_lock.h"
#include "client/common/message_dialogs.h"
#include "client/common/short_string.h"
#include "client/common/text_utils.h"
#include "client/common/tests/widgets_test_support.h"
#include "kxcore32/system/schedule_job.h"
#include "movrafax/line_helpers.h"
#include "movrafax/main_texts.h"
#include "movrafax/main_window.h"
#include "movrafax/send_wizard/send_dialog.h"
#include "movrafax/settings/modem_fax_settings.h"
#include "movrafax/settings/param_dialog.h"
#include "movrafax/settings_store.h"
#include "movrafax/state_records.h"
#include "movrafax/tests/run_support.h"
#include "movrafax/tests/widget_driving.h"
#include "movrafax/tests/wizard_test_support.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini.h"
#include "platform/testing/test_env.h"
#include "tools/faxsim/faxsim_client.h"

namespace movrafax {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using platform::testing::ScopedEnv;
using testing::Click;
using testing::ReadTiffPages;
using testing::Type;

constexpr int kFaxWaitMs = 240000;
// The most rows the header line above a sent page takes.
constexpr size_t kHeaderRows = 100;

struct TUserLanguage {
  const char* locale;
  const char* language;  // [User] Language after the first start
  const char* station;   // typed on the header page of the first start's set-up
  const char* found;     // what Detect says of faxsim's Class 1 modem
};

void PrintTo(const TUserLanguage& user, std::ostream* out) { *out << user.language; }

const TUserLanguage kLanguages[] = {
    {"en_US.UTF-8", "English", "FIRST HOUR EN", "Found a modem without voice functions"},
    {"ru_RU.UTF-8", "Russian", "FIRST HOUR RU", "Найден модем без голосовых функций"},
};

class FirstHour : public ::testing::TestWithParam<TUserLanguage> {
 protected:
  void SetUp() override {
    kx::testing::App();
    // The program's window messages (the engine's events among them) run as in the program.
    units_ = std::make_unique<kx::TDesktopUnits>();
    fs::create_directories(dev_);
    // A data folder nobody has used: the first start's set-up comes up.
    testing::RegisterSuite(registry_, data_, false);
    // The machine's one modem is the simulated line.
    fs::create_symlink(line_, dev_ + "/ttyUSB0");
    SetModemDeviceFolders(dev_, objects_.folder().path() + "/tty");
    TKXForm1::OpenSettingsDialog = &ShowSettingsDialog;
    kx::SetMessageBoxDouble([this](const kx::TMessageBoxRequest& request) {
      boxes_.push_back(request.text);
      return kx::mrOk;
    });
    // A tip is read and its OK (the "Yes" of tip 1) pressed.
    TipHooks.box = [this](int32_t tip, int32_t, int32_t, const std::string&) {
      tips_.push_back(tip);
      return 1;
    };
  }
  void TearDown() override {
    if (HasFailure()) {
      std::error_code error;
      for (const auto& entry : fs::recursive_directory_iterator(data_ + "Logs", error)) {
        std::ifstream log(entry.path());
        std::cout << "---- " << entry.path() << "\n" << log.rdbuf() << "\n";
      }
    }
    if (form_) form_->close();
    form_.reset();
    EXPECT_TRUE(testing::WaitFor([] { return testing::OurEngines().empty(); }, std::chrono::seconds(30)))
        << "the engine ends with the main program";
    TKXForm1::OpenSettingsDialog = nullptr;
    TipHooks.box = {};
    SetModemDeviceFolders("", "");
    kx::SetMessageBoxDouble({});
    units_.reset();
  }

  // A fax machine on the line: it answers a call and receives, or (`call`) calls and sends `tx`.
  void StartRemote(bool call, const std::string& tx = {}) {
    remote_ = std::make_unique<faxsim::BenchProcess>();
    std::vector<std::string> options = {"--mode", call ? "call" : "answer", "--ident", "FAXSIM REMOTE",
                                        "--rx",   received_,                "--link",  line_,
                                        "--timeout", "400"};
    // A caller rings long enough for a set-up done meanwhile.
    if (call) options.insert(options.end(), {"--tx", tx, "--rings", "40"});
    fs::remove(received_);
    std::string error;
    ASSERT_TRUE(remote_->Start(options, &error)) << error;
  }
  // The remote's session ended well and the bench is gone, so that the next one takes the line.
  faxsim::RemoteResult RemoteEnded() {
    const auto result = remote_->WaitResult(kFaxWaitMs);
    EXPECT_TRUE(result.has_value()) << "the fax machine reported nothing";
    EXPECT_EQ(remote_->WaitExit(60000), 0);
    remote_.reset();
    if (!result) return {};
    EXPECT_EQ(result->Number("completion"), 0) << result->Text("text");
    return *result;
  }

  // The log book's records, oldest first.
  std::vector<TLogRecord> LogBook() const {
    std::vector<TLogRecord> records;
    const auto lock = kx::LockLogBook(false);
    kx::TLogBookImage image;
    if (!lock || !kx::ReadLogBook(kx::LogBookPath(data_), image)) return records;
    for (int64_t n : kx::RingOrder(image.header, static_cast<int64_t>(image.records.size())))
      records.push_back(image.records[static_cast<size_t>(n - 1)]);
    return records;
  }
  // The log book's next record of a session, once it is there. Between two benches the simulated
  // modem is gone, and the engine's tries to open its port meanwhile are logged (result 32): they
  // are no session of the user's.
  std::optional<TLogRecord> NextLogRecord() {
    constexpr uint16_t kPortAbsent = 32;
    std::optional<TLogRecord> found;
    (void)QTest::qWaitFor([&] {
      const std::vector<TLogRecord> records = LogBook();
      for (; !found && logged_ < records.size(); ++logged_)
        if (records[logged_].Result != kPortAbsent) found = records[logged_];
      return found.has_value();
    }, 60000);
    return found;
  }
  // The session's record: its direction, a normal end, the pages, the number dialled and the
  // remote's identification. The record, for more checks.
  TLogRecord ExpectLogged(bool outgoing, const std::string& phone, int pages) {
    const auto record = NextLogRecord();
    EXPECT_TRUE(record.has_value()) << "no record in the log book";
    if (!record) return {};
    EXPECT_EQ((record->Flags & kLogFlagOutgoing) != 0, outgoing);
    EXPECT_EQ(record->Result, 0) << "the session's result";
    EXPECT_EQ(record->Pages, pages);
    if (outgoing) {
      EXPECT_EQ(std::string(kx::FieldText(record->Phone)), phone);
    }
    // The identification as it came, padded to its 20 places.
    EXPECT_EQ(kx::TrimLeftSpaces(platform::Cp1251ToUtf8(kx::FieldText(record->RemoteId))), "FAXSIM REMOTE");
    return *record;
  }
  // The pages the remote received are those of `source` under the header line the engine puts
  // above each (the header is attached to the page: its rows come first).
  void ExpectReceivedPagesOf(const std::string& source) {
    const auto sent = ReadTiffPages(source);
    const auto got = ReadTiffPages(received_);
    ASSERT_FALSE(sent.empty()) << source;
    ASSERT_EQ(got.size(), sent.size()) << "pages";
    for (size_t page = 0; page < sent.size(); ++page) {
      ASSERT_GE(got[page].size(), sent[page].size()) << "rows of page " << page + 1;
      const size_t header = got[page].size() - sent[page].size();
      EXPECT_GT(header, 0u) << "page " << page + 1 << " has no header line";
      EXPECT_LE(header, kHeaderRows) << "page " << page + 1;
      size_t differing = 0;
      for (size_t row = 0; row < sent[page].size(); ++row) differing += got[page][header + row] != sent[page][row];
      EXPECT_EQ(differing, 0u) << "rows of page " << page + 1 << " differ";
    }
  }
  bool LineAtRest() const {
    return CurrentLineRecord && CurrentLineRecord->lineState <= kLineStateWaiting && CurrentLineRecord->statusCode == 0;
  }

  // The first start: tip 100, then the settings dialog of the first run, which finds the one
  // modem and detects it; the station id is typed on the header page and OK pressed.
  void FirstStart(const TUserLanguage& user) {
    bool done = false;
    std::string said;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      auto* dialog = dynamic_cast<TParamDialog*>(QApplication::activeModalWidget());
      if (done || !dialog || !dialog->isVisible() || dialog->Detection().pending()) return;
      // The first run identifies the only modem at once; its answer has come.
      if (auto* label = dialog->findChild<QLabel*>("lbDetected")) said = label->text().toStdString();
      if (said.empty()) return;
      done = true;
      EXPECT_FALSE(dialog->findChild<QAbstractButton*>("CancelBtn")->isEnabled());
      EXPECT_TRUE(dialog->findChild<QCheckBox*>("cbDisableVoice")->isChecked()) << "a fax modem has no voice";
      kx::testing::SaveGrab(*dialog, std::string("first_hour_detected_") + user.language);
      for (size_t k = 0; k < dialog->Nodes().size(); ++k)
        if (dialog->Nodes()[k].page == "shHeader2") dialog->SelectNode(static_cast<int>(k));
      auto* station = dialog->findChild<QLineEdit*>("edPhone2");
      ASSERT_NE(station, nullptr);
      ASSERT_TRUE(station->isVisible()) << "the header page is shown";
      station->selectAll();
      QTest::keyClicks(station, user.station);
      kx::testing::SaveGrab(*dialog, std::string("first_hour_station_id_") + user.language);
      dialog->findChild<QAbstractButton*>("OKBtn")->click();
    });
    watch.start(50);
    form_ = std::make_unique<TKXForm1>();
    ASSERT_TRUE(form_->FormCreate({}));
    form_->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done && !QApplication::activeModalWidget(); }, 120000))
        << "the first start's set-up; Detect said: " << said;
    watch.stop();
    EXPECT_EQ(said, user.found);
    EXPECT_EQ(tips_, std::vector<int>{100});
    tips_.clear();
    platform::IniFile settings(data_ + "movrafax.ini");
    EXPECT_EQ(settings.ReadString("User", "Language", ""), user.language);
    EXPECT_EQ(settings.ReadString("Modem1", "COMDevice", ""), dev_ + "/ttyUSB0");
    EXPECT_EQ(settings.ReadString("User1", "Phone", ""), user.station);
    // The detection's box about the voice functions; nothing else.
    for (size_t k = 1; k < boxes_.size(); ++k) ADD_FAILURE() << boxes_[k];
    boxes_.clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return LineAtRest(); }, 60000))
        << "the line after the set-up: state " << CurrentLineRecord->lineState << ", status "
        << CurrentLineRecord->statusCode;
  }

  // F5 on the main window, as the user gives it once back from whatever was open; `drive` runs
  // on the wizard it opens.
  void PressF5(const std::function<void()>& drive) {
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    QTimer::singleShot(0, drive);
    QTest::keyClick(form_.get(), Qt::Key_F5);
  }
  // F5: `document` chosen (`converted`: it comes back as fax pages first), automatic sending to
  // `number`, and Finish. The fax document the wizard sent.
  std::string SendThroughTheWizard(const std::string& document, const std::string& number, bool converted = false) {
    TSendDialog::OpenDocumentDialog = [document](const std::string&, int) { return document; };
    CurrentLineBlock.LastFileName.clear();
    std::string sent;
    bool driven = false;
    PressF5([&] {
      ASSERT_NE(form_->SendDialog(), nullptr) << "F5 opened no wizard";
      TSendDialog& w = *form_->SendDialog();
      Click(&w, "btnOpenFile");
      if (converted) {
        ASSERT_TRUE(QTest::qWaitFor([] { return CurrentLineBlock.LastFileName.ends_with(".tif"); }, 120000))
            << "the text never became fax pages";
      }
      sent = CurrentLineBlock.LastFileName;
      Click(&w, "NextBtn");
      Click(&w, "sbAutoTrans");
      Type(&w, "cbPhone", QString::fromStdString(number));
      driven = true;
      Click(&w, "NextBtn");
      if (w.isVisible()) w.reject();
    });
    TSendDialog::OpenDocumentDialog = {};
    EXPECT_TRUE(driven);
    for (const std::string& box : boxes_) ADD_FAILURE() << box;
    boxes_.clear();
    return sent;
  }
  // One send through the wizard to a fax machine that answers: the pages arrive, the station id
  // went with them, the log book has the send.
  void SendAndCheck(const std::string& document, const std::string& number, bool converted = false) {
    SCOPED_TRACE(document);
    ASSERT_NO_FATAL_FAILURE(StartRemote(false));
    const std::string sent = SendThroughTheWizard(document, number, converted);
    ASSERT_FALSE(sent.empty());
    const faxsim::RemoteResult result = RemoteEnded();
    EXPECT_EQ(result.Text("far_ident"), GetParam().station);
    EXPECT_EQ(result.Number("pages_rx"), static_cast<int>(ReadTiffPages(sent).size()));
    if (!converted) ExpectReceivedPagesOf(sent);
    ExpectLogged(true, number, static_cast<int>(ReadTiffPages(sent).size()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return LineAtRest(); }, 60000)) << "line state " << CurrentLineRecord->lineState;
  }

  platform::testing::IsolatedObjects objects_;
  std::string data_ = objects_.folder().path() + "/data/";
  std::string dev_ = objects_.folder().path() + "/dev";
  std::string line_ = objects_.folder().path() + "/line";
  std::string received_ = objects_.folder().path() + "/remote.tif";
  std::string registry_ = objects_.folder().path() + "/registry.ini";
  ScopedEnv registryFile_{"KX_REGISTRY_FILE", registry_};
  ScopedEnv telephony_{"KX_TELEPHONY_FILE", objects_.folder().path() + "/no-telephony.ini"};
  // The user's language is the locale's.
  ScopedEnv all_{"LC_ALL", std::nullopt};
  ScopedEnv messages_{"LC_MESSAGES", std::nullopt};
  ScopedEnv lang_{"LANG", GetParam().locale};
  // No print server: documents of other kinds go through Ghostscript.
  ScopedEnv cups_{"CUPS_SERVER", objects_.folder().path() + "/no-cupsd.sock"};
  ScopedEnv display_{"DISPLAY", std::nullopt};
  ScopedEnv wayland_{"WAYLAND_DISPLAY", std::nullopt};
  std::unique_ptr<kx::TDesktopUnits> units_;
  std::unique_ptr<faxsim::BenchProcess> remote_;
  std::unique_ptr<TKXForm1> form_;
  std::vector<std::string> boxes_;
  std::vector<int> tips_;
  size_t logged_ = 0;
};

TEST_P(FirstHour, SetUpSendReceiveAndTheSchedule) {
  const TUserLanguage& user = GetParam();
  // A fax machine calls the new user's line: the set-up finds the modem while it rings, and the
  // call is answered once automatic answering is on.
  const std::string incoming = objects_.folder().path() + "/incoming.tif";
  ASSERT_TRUE(faxsim::WriteTestPages(incoming, 1, 400));
  ASSERT_NO_FATAL_FAILURE(StartRemote(true, incoming));
  ASSERT_NO_FATAL_FAILURE(FirstStart(user));
  {
    SCOPED_TRACE("a fax comes in");
    const int before = MessageCounters.FaxTotal;
    // AUTO, as the user switches automatic answering on; the tip after it is read.
    form_->findChild<QAction*>("ActionAuto")->trigger();
    EXPECT_TRUE(CurrentLineBlock.AutoReceive);
    EXPECT_EQ(tips_, std::vector<int>{102});
    tips_.clear();
    EXPECT_TRUE(QTest::qWaitFor([&] { return MessageCounters.FaxTotal == before + 1; }, kFaxWaitMs))
        << "faxes: " << MessageCounters.FaxTotal;
    EXPECT_EQ(MessageCounters.NewFaxCount, 1);
    const faxsim::RemoteResult result = RemoteEnded();
    EXPECT_EQ(result.Number("pages_tx"), 1);
    EXPECT_EQ(result.Text("far_ident"), user.station) << "the station id of the set-up";
    const TLogRecord record = ExpectLogged(false, "", 1);
    const std::string file = platform::Cp1251ToUtf8(kx::FieldText(record.FileName));
    EXPECT_TRUE(ReadTiffPages(file) == ReadTiffPages(incoming)) << "the received pages in " << file;
    for (const std::string& box : boxes_) ADD_FAILURE() << box;
    boxes_.clear();
    kx::testing::SaveGrab(*form_, std::string("first_hour_after_the_reception_") + user.language);
    form_->findChild<QAction*>("ActionAuto")->trigger();
    EXPECT_FALSE(CurrentLineBlock.AutoReceive);
    tips_.clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return LineAtRest(); }, 60000)) << "line state " << CurrentLineRecord->lineState;
  }

  const std::string first = data_ + "first.tif";
  ASSERT_TRUE(faxsim::WriteTestPages(first, 2, 300));
  ASSERT_NO_FATAL_FAILURE(SendAndCheck(first, "5551001"));
  const std::string second = data_ + "second.tif";
  ASSERT_TRUE(faxsim::WriteTestPages(second, 1, 500));
  ASSERT_NO_FATAL_FAILURE(SendAndCheck(second, "5551002"));
  kx::testing::SaveGrab(*form_, std::string("first_hour_after_the_sends_") + user.language);

  const std::string letter = data_ + "letter.txt";
  {
    std::ofstream out(letter);
    for (int line = 1; line <= 20; ++line) out << "Line " << line << " of a letter, строка " << line << "\n";
  }
  ASSERT_NO_FATAL_FAILURE(SendAndCheck(letter, "5551003", true));

  {
    SCOPED_TRACE("a job put into the schedule");
    const std::string job = data_ + "scheduled.tif";
    ASSERT_TRUE(faxsim::WriteTestPages(job, 1, 300));
    ASSERT_NO_FATAL_FAILURE(StartRemote(false));
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    const bool stored = testing::PutIntoTheSchedule(*form_, job, "5551004", std::nullopt);
    ASSERT_TRUE(stored);
    // Scheduled sending was off: tip 1 asks, and its Yes switches it on.
    EXPECT_EQ(tips_, std::vector<int>{1});
    for (const std::string& box : boxes_) ADD_FAILURE() << box;
    boxes_.clear();
    const faxsim::RemoteResult result = RemoteEnded();
    EXPECT_EQ(result.Text("far_ident"), user.station);
    ExpectReceivedPagesOf(job);
    ExpectLogged(true, "5551004", 1);
    std::ifstream jobs(data_ + "Service/" SCHEDULE_JOB_FILE, std::ios::binary);
    ScheduleJob stamped{};
    ASSERT_TRUE(jobs.read(reinterpret_cast<char*>(&stamped), sizeof stamped));
    EXPECT_TRUE(QTest::qWaitFor([&] {
      std::ifstream again(data_ + "Service/" SCHEDULE_JOB_FILE, std::ios::binary);
      return again.read(reinterpret_cast<char*>(&stamped), sizeof stamped) && (stamped.flags & SCHEDULE_DONE);
    }, 30000)) << "the job's flags: " << std::hex << stamped.flags;
  }
  kx::testing::SaveGrab(*form_, std::string("first_hour_at_the_end_") + user.language);
  for (const std::string& box : boxes_) ADD_FAILURE() << box;
}

// The user closes the main window while the first start's set-up is still open: the set-up is
// stored as on every way out of it, and the program ends its engine as a normal close does.
TEST_P(FirstHour, ClosingTheWindowDuringTheSetUpEndsTheEngine) {
  ASSERT_NO_FATAL_FAILURE(StartRemote(false));
  bool closed = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* dialog = dynamic_cast<TParamDialog*>(QApplication::activeModalWidget());
    if (closed || !dialog || !dialog->isVisible()) return;
    closed = true;
    form_->close();
  });
  watch.start(50);
  form_ = std::make_unique<TKXForm1>();
  ASSERT_TRUE(form_->FormCreate({}));
  form_->show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return closed && !QApplication::activeModalWidget(); }, 120000))
      << "the set-up is still open after the close";
  watch.stop();
  EXPECT_FALSE(form_->isVisible());
  EXPECT_TRUE(testing::WaitFor([] {
    QCoreApplication::processEvents();
    return testing::OurEngines().empty();
  }, std::chrono::seconds(30))) << "the engine runs on after the close";
  // Nothing starts it again afterwards.
  QTest::qWait(2000);
  EXPECT_TRUE(testing::OurEngines().empty());
  EXPECT_NE(platform::IniFile(data_ + "movrafax.ini").ReadString("MovraDrv1", "ResetSpeed", ""), "")
      << "the set-up was stored";
  form_.reset();
}

INSTANTIATE_TEST_SUITE_P(InEachLanguage, FirstHour, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<TUserLanguage>& info) { return std::string(info.param.language); });

}  // namespace
}  // namespace movrafax
