// The log book window's commands on the engine's own log book: the real main program (its window
// in this process, its engine a process of its own) on the line of tools/faxsim, the message
// manager running as a program of its own. A fax comes in from faxsim; on its record the quick
// view shows kxcovpg's page, Open makes the manager show the file, Mail stamps the header line,
// the new mark goes and comes back, Send again fills the main program's wizard with a copy of its
// own whose send reaches faxsim, Dial makes the main program dial the number; two rows deleted
// while a session runs leave the session's record and go from a second window at once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "client/common/desktop_app.h"
#include "client/common/message_dialogs.h"
#include "client/common/page_image.h"
#include "client/common/tests/tool_output.h"
#include "client/common/tests/widget_input.h"
#include "client/common/tests/widgets_test_support.h"
#include "shared_records/line_record.h"
#include "kxmanager/tests/manager_fixture.h"
#include "logbook/library_binding.h"
#include "logbook/main_window_lb.h"
#include "logbook/quick_view.h"
#include "logbook/record_commands.h"
#include "logbook/tests/line_fixture.h"
#include "movrafax/main_window.h"
#include "movrafax/send_wizard/send_dialog.h"
#include "movrafax/state_records.h"
#include "movrafax/tests/run_support.h"
#include "platform/gdi/bitmap.h"
#include "tools/faxsim/faxsim_client.h"

namespace logbook {
namespace {

namespace fs = std::filesystem;
using namespace testing;
using kx::testing::SaveGrab;
using kx::testing::ToolOutput;
using movrafax::testing::OurEngines;
using platform::testing::Child;
using platform::testing::WaitForExit;

constexpr char kRemoteIdent[] = "5557777";

using kx::testing::Click;
using kx::testing::Type;

class CommandsOnTheLine : public testing::TLineSuite {
 protected:
  void SetUp() override {
    TLineSuite::SetUp();
    kx::SetMessageBoxDouble([this](const kx::TMessageBoxRequest& request) {
      boxes_.push_back(request.text);
      return kx::mrYes;
    });
    fs::create_directories(Root() + "/bin");
    fs::create_directories(Root() + "/share");
    WriteSettings({{"User1", "phone", "MOVRAFAX LOGBOOK"}});
    // xdg-email of the test's own: it writes its arguments, one a line.
    mailLog_ = Root() + "/xdg-email.args";
    platform::testing::WriteArgumentRecorder(Root() + "/bin/xdg-email", mailLog_);
  }
  void TearDown() override {
    second_.reset();
    form_.reset();
    if (main_) main_->close();
    main_.reset();
    TLineSuite::TearDown();
  }

  std::set<int32_t> Serials() const {
    std::set<int32_t> serials;
    for (const TLogRecord& r : Book().records) serials.insert(r.Serial);
    return serials;
  }
  static std::set<int32_t> Listed(const TMainWindowLB& form) {
    std::set<int32_t> serials;
    for (const RowCacheEntry& row : form.Rows1) serials.insert(row.Serial);
    return serials;
  }
  int RowOf(int32_t serial) const {
    for (size_t i = 0; i < form_->Rows1.size(); ++i)
      if (form_->Rows1[i].Serial == serial) return static_cast<int>(i);
    return -1;
  }
  void Choose(int32_t serial) {
    const int row = RowOf(serial);
    ASSERT_GE(row, 0) << serial;
    form_->SelectRows({row}, row);
    form_->RefreshCurrentRecord();
  }
  // faxsim calls with the document; the engine answers by itself from now on.
  void CallIn(faxsim::BenchProcess& calling, const std::string& document) {
    std::string error;
    ASSERT_TRUE(calling.Start({"--mode", "call", "--tx", document, "--ident", kRemoteIdent, "--link", line_, "--timeout", "300"},
                              &error))
        << error;
    WriteSettings({{"Receive1", "AutoReceive", "1"}});
    ASSERT_EQ(SendCommandText(1, false, "/c"), CommandSendResult::kSent);
  }
  QAction* Action(const char* name) const { return form_->findChild<QAction*>(name); }
  // Waits for the engine's line to be free again: faxsim gone, no session on.
  void LineIdle() { Pump([] { return false; }, std::chrono::milliseconds(1500)); }

  std::unique_ptr<movrafax::TKXForm1> main_;
  std::unique_ptr<TMainWindowLB> second_;
  std::vector<std::string> boxes_;
  std::string mailLog_;
  ScopedEnv telephony_{"KX_TELEPHONY_FILE", Root() + "/no-telephony.ini"};
  ScopedEnv dataHome_{"XDG_DATA_HOME", Root() + "/share"};
  ScopedEnv path_{"PATH", Root() + "/bin:" + std::string(getenv("PATH") ? getenv("PATH") : "")};
};

TEST_F(CommandsOnTheLine, TheRecordsCommandsActOnTheRealProgramsAndLine) {
  const std::string document = Data() + "offer.tif";
  // Two fine pages with a black square, the second's 100 rows lower.
  ASSERT_TRUE(kxmanager::testing::WriteFaxTiff(document, 2, 1100, true, {200, 300, 400}));

  // The main program, in this process, starts its engine.
  movrafax::SendRequest = movrafax::TSendRequestState();
  main_ = std::make_unique<movrafax::TKXForm1>();
  ASSERT_TRUE(main_->FormCreate({}));
  main_->show();
  ASSERT_TRUE(Pump([] { return movrafax::PerLineGui(1)->LineView && movrafax::PerLineGui(1)->LineView->engineWindow != 0; },
                   std::chrono::seconds(60)))
      << "the engine did not attach";

  // A fax comes in from faxsim.
  {
    faxsim::BenchProcess calling;
    ASSERT_NO_FATAL_FAILURE(CallIn(calling, document));
    ASSERT_TRUE(Pump([&] { return !Book().records.empty(); }, std::chrono::seconds(240))) << "no record of the received fax";
    const auto sent = calling.WaitResult(60000);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->Number("completion"), 0);
    calling.WaitExit(20000);
    WriteSettings({{"Receive1", "AutoReceive", "0"}});
    ASSERT_EQ(SendCommandText(1, false, "/c"), CommandSendResult::kSent);
  }
  const TLogRecord received = Book().records.front();
  const std::string faxFile = kx::FieldText(received.FileName);
  ASSERT_TRUE(fs::exists(faxFile)) << Described();

  // The log book window, beside the main program.
  form_ = std::make_unique<TMainWindowLB>();
  ASSERT_TRUE(form_->FormCreate({}));
  form_->resize(1100, 600);
  form_->show();
  ASSERT_TRUE(Pump([&] { return RowOf(received.Serial) >= 0; }, std::chrono::seconds(5)));
  Choose(received.Serial);

  // The quick view: kxcovpg's page with the record's values, as wide as the view shows it.
  if (!Action("ActionPreview")->isChecked()) Action("ActionPreview")->trigger();
  TQuickView* view = form_->QuickView();
  ASSERT_TRUE(Pump([&] { return view->Bitmap() != 0; }, std::chrono::seconds(5))) << "no quick view";
  {
    TRecordCoverValues values;
    TLogRecord record;
    ASSERT_TRUE(form_->CurrentRecord(record));
    FillCoverValues(record, values);
    values.values.currentPage = 1;
    HBITMAP reference = Exports.CoverPageToHBITMAPExEx(faxFile.c_str(), 1, &values.values, 0);
    ASSERT_TRUE(reference);
    const QImage page = kx::PageBitmapImage(reference).convertToFormat(QImage::Format_Grayscale8);
    platform::DeleteBitmap(reference);
    QTest::qWait(100);
    const QRect area = view->PictureArea();
    const QImage shown = view->grab(area).toImage().convertToFormat(QImage::Format_Grayscale8);
    const QImage expected = page.scaledToWidth(area.width(), Qt::SmoothTransformation);
    const int rows = std::min(area.height(), expected.height());
    ASSERT_GT(rows, 60);
    double difference = 0;
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < area.width(); ++x) difference += std::abs(qGray(shown.pixel(x, y)) - qGray(expected.pixel(x, y)));
    EXPECT_LT(difference / (area.width() * rows), 6.0);
    SaveGrab(*form_, "logbook-line-quick-view");
  }

  // Open: the running manager shows the file.
  {
    Child manager({std::string(KX_PROGRAM_DIR) + "/kxmanager"});
    ASSERT_TRUE(manager.started());
    platform::WindowId managerWindow = 0;
    ASSERT_TRUE(Pump([&] { return (managerWindow = platform::FindWindow(kManagerWindowClass)) != 0; }, std::chrono::seconds(30)));
    Pump([] { return false; }, std::chrono::milliseconds(500));
    Action("ActionView")->trigger();
    const std::string name = fs::path(faxFile).filename().string();
    EXPECT_TRUE(Pump([&] { return platform::GetWindowText(managerWindow).ends_with(name + "]"); }, std::chrono::seconds(20)))
        << platform::GetWindowText(managerWindow);
    platform::PostMessage(managerWindow, platform::WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForExit(manager, std::chrono::seconds(20)), 0);
  }

  // Mail: a copy whose page 1 carries the header line.
  {
    Action("ActionEMail")->trigger();
    ASSERT_TRUE(Pump([&] { return fs::exists(mailLog_) && fs::file_size(mailLog_) > 0; }, std::chrono::seconds(10)));
    std::ifstream in(mailLog_);
    std::string argument, copy;
    while (std::getline(in, argument))
      if (argument.ends_with(".tif")) copy = argument;
    ASSERT_FALSE(copy.empty());
    EXPECT_TRUE(copy.starts_with(Data() + "Temp/")) << copy;
    EXPECT_THAT(ToolOutput("tiffinfo '" + copy + "' 2>&1"), ::testing::HasSubstr("Image Width: 1728"));
    const kxmanager::testing::TGreyPage original = kxmanager::testing::DecodeWithLibtiff(faxFile, 1);
    const kxmanager::testing::TGreyPage stamped = kxmanager::testing::DecodeWithLibtiff(copy, 1);
    ASSERT_GT(stamped.height, 40);
    ASSERT_GT(original.height, 40);
    int blackOriginal = 0, blackStamped = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 1728; ++x) {
        blackOriginal += original.at(x, y) < 128;
        blackStamped += stamped.at(x, y) < 128;
      }
    EXPECT_EQ(blackOriginal, 0);
    EXPECT_GT(blackStamped, 200) << "the header's text on the copy's top rows";
  }

  // The new mark, toggled twice, is back where it was.
  {
    auto flags = [&] {
      for (const TLogRecord& r : Book().records)
        if (r.Serial == received.Serial) return r.Flags & kLogFlagNew;
      return -1;
    };
    const int before = flags();
    for (int round = 0; round < 2; ++round) {
      const int now = flags();
      // The mark is written under the log book's lock, which the engine and the manager beside it
      // may hold longer than the viewer waits on a loaded machine: the user's next try then.
      EXPECT_TRUE(Pump([&] {
        if (flags() != now) return true;
        Choose(received.Serial);
        form_->ShowFlagsMenu(QPoint(10, 10));
        Action("ActionFlagNew")->trigger();
        form_->FlagsMenu()->hide();
        return flags() != now;
      }, std::chrono::seconds(30))) << "round " << round;
    }
    EXPECT_EQ(flags(), before);
    Choose(received.Serial);
  }

  // Send again: the main program's wizard gets a copy of its own, whose send reaches faxsim.
  {
    faxsim::BenchProcess answering;
    std::string error;
    const std::string remote = Root() + "/remote.tif";
    ASSERT_TRUE(answering.Start({"--mode", "answer", "--rx", remote, "--link", line_, "--timeout", "300"}, &error)) << error;
    // A file of the copy's name is in the send folder already: it stays as it is.
    fs::create_directories(SendFolder());
    const std::string occupied = SendFolder() + fs::path(faxFile).filename().string();
    std::ofstream(occupied) << "occupied";
    std::string shownFile;
    bool driven = false;
    QTimer drive;
    drive.setInterval(100);
    QObject::connect(&drive, &QTimer::timeout, [&] {
      movrafax::TSendDialog* wizard = main_->SendDialog();
      if (!wizard || !wizard->isVisible()) return;
      drive.stop();
      auto* files = wizard->findChild<QComboBox*>("cbSendFileName");
      if (files) shownFile = files->currentText().toStdString();
      SaveGrab(*wizard, "logbook-line-send-again-wizard");
      Click(wizard, "NextBtn");
      Click(wizard, "sbAutoTrans");
      Type(wizard, "cbPhone", "5551234");
      driven = true;
      Click(wizard, "NextBtn");
      if (wizard->isVisible()) wizard->reject();
    });
    drive.start();
    // The list may be loaded again after the marks' changes (the engine and the manager hear of
    // them too): the record is chosen again until its commands stand enabled.
    const bool sendEnabled = Pump([&] {
      if (!Action("ActionSend")->isEnabled()) Choose(received.Serial);
      return Action("ActionSend")->isEnabled();
    }, std::chrono::seconds(20));
    Action("ActionSend")->trigger();
    ASSERT_TRUE(Pump([&] { return driven; }, std::chrono::seconds(20)))
        << "the wizard did not open; Send " << (sendEnabled ? "enabled" : "disabled") << ", row " << form_->CurrentRow()
        << ", folders taken for missing " << ::testing::PrintToString(form_->Access.MissingFolders()) << ", boxes "
        << ::testing::PrintToString(boxes_);
    // The copy, under a name of its own beside the file it did not overwrite, is the wizard's document.
    const std::string copy = SendFolder() + fs::path(faxFile).stem().string() + " (2)" + fs::path(faxFile).extension().string();
    EXPECT_TRUE(fs::exists(copy)) << copy;
    EXPECT_EQ(fs::file_size(occupied), 8u) << "the file there was left alone";
    EXPECT_THAT(shownFile, ::testing::HasSubstr(fs::path(copy).filename().string()));
    const auto result = answering.WaitResult(240000);
    ASSERT_TRUE(result) << "faxsim reported nothing";
    EXPECT_EQ(result->Number("completion"), 0) << result->Text("text");
    EXPECT_EQ(result->Number("pages_rx"), 2);
    answering.WaitExit(20000);
  }
  LineIdle();

  // Dial: the main program dials the record's number.
  {
    faxsim::BenchProcess answering;
    std::string error;
    ASSERT_TRUE(answering.Start({"--mode", "answer", "--rx", Root() + "/dialled.tif", "--link", line_, "--timeout", "120"},
                                &error))
        << error;
    // The record of the fax sent again holds the number dialled for it.
    int32_t sentSerial = 0;
    for (const TLogRecord& r : Book().records)
      if ((r.Flags & kLogFlagOutgoing) && kx::FieldText(r.Phone).find("5551234") != std::string::npos) sentSerial = r.Serial;
    ASSERT_NE(sentSerial, 0) << Described();
    ASSERT_TRUE(Pump([&] { return RowOf(sentSerial) >= 0; }, std::chrono::seconds(5)));
    Choose(sentSerial);
    ASSERT_TRUE(Action("ActionDialPhoneNumber")->isEnabled());
    Action("ActionDialPhoneNumber")->trigger();
    std::optional<std::string> dialled;
    ASSERT_TRUE(Pump([&] { return (dialled = answering.WaitReport("CALL dialled", 10)).has_value(); }, std::chrono::seconds(60)))
        << "faxsim saw no dial";
    EXPECT_THAT(*dialled, ::testing::HasSubstr("5551234"));
    answering.Kill();
    answering.WaitExit(20000);
    QTest::keyClick(main_.get(), Qt::Key_Escape);
  }
  LineIdle();

  // Two rows deleted while a session runs: the session's record stays, the two go, and a second
  // window follows at once.
  second_ = std::make_unique<TMainWindowLB>();
  ASSERT_TRUE(second_->FormCreate({}));
  second_->show();
  ASSERT_TRUE(Pump([&] { return Listed(*second_) == Serials() && Listed(*form_) == Serials(); }, std::chrono::seconds(10)))
      << Described();
  const std::set<int32_t> before = Serials();
  ASSERT_GE(before.size(), 3u) << Described();
  {
    faxsim::BenchProcess calling;
    ASSERT_NO_FATAL_FAILURE(CallIn(calling, document));
    ASSERT_TRUE(calling.WaitReport("CALL answered", 60000).has_value()) << "the engine did not answer";
    // The first two rows, while the fax comes in.
    const int32_t first = form_->Rows1[0].Serial, second = form_->Rows1[1].Serial;
    form_->SelectRows({0, 1}, 1);
    for (const std::string& box : boxes_) ADD_FAILURE() << "box: " << box;
    boxes_.clear();
    const auto deleted = Clock::now();
    form_->ActionDeleteStringExecute();
    ASSERT_FALSE(boxes_.empty());
    EXPECT_EQ(boxes_[0], "Удалить отмеченные записи?");
    for (size_t i = 1; i < boxes_.size(); ++i) EXPECT_THAT(boxes_[i], ::testing::StartsWith("Удалить файл: ")) << "the files asked for";
    boxes_.clear();
    ASSERT_TRUE(Pump([&] { return !Listed(*second_).contains(first) && !Listed(*second_).contains(second); },
                     std::chrono::seconds(5)));
    const double followed = std::chrono::duration<double>(Clock::now() - deleted).count();
    EXPECT_LT(followed, 2.0) << "the second window followed " << followed << " s later";
    RecordProperty("second_window_followed_ms", static_cast<int>(followed * 1000));
    const auto result = calling.WaitResult(240000);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Number("completion"), 0);
    calling.WaitExit(20000);
    WriteSettings({{"Receive1", "AutoReceive", "0"}});
    ASSERT_TRUE(Pump([&] {
      const std::set<int32_t> now = Serials();
      return std::any_of(now.begin(), now.end(), [&](int32_t s) { return !before.contains(s); });
    }, std::chrono::seconds(60))) << "no record of the session" << Described();
    std::set<int32_t> expected = before;
    expected.erase(first);
    expected.erase(second);
    std::set<int32_t> kept;
    for (int32_t s : Serials())
      if (before.contains(s)) kept.insert(s);
    EXPECT_EQ(kept, expected) << "exactly the two chosen serials are gone" << Described();
    bool sessionFax = false;
    for (const TLogRecord& r : Book().records)
      if (!before.contains(r.Serial) && r.Result == 0 && !(r.Flags & kLogFlagOutgoing)) sessionFax = true;
    EXPECT_TRUE(sessionFax) << "the session's received fax is in the log book" << Described();
  }
  EXPECT_TRUE(Pump([&] { return Listed(*form_) == Serials() && Listed(*second_) == Serials(); }, std::chrono::seconds(5)))
      << "both windows list the session's record";
  SaveGrab(*form_, "logbook-line-after-delete");
  for (const std::string& box : boxes_) ADD_FAILURE() << "box: " << box;
}

}  // namespace
}  // namespace logbook
