// The viewer beside the main program on the real engine, whose line is tools/faxsim: the main
// program (a process of its own) runs kxdrv32; a fax is sent to the simulated fax machine and
// then one comes in from it; the viewer, in this process, shows each session's record within
// about a second of the record's arrival (the main program's refresh notice, the file's age),
// keeps the row chosen, shows the session's columns and puts each record in the built-in
// journals that admit it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "client/common/desktop_app.h"
#include "client/common/message_dialogs.h"
#include "client/common/tests/widgets_test_support.h"
#include "shared_records/line_record.h"
#include "logbook/journals.h"
#include "logbook/main_window_lb.h"
#include "logbook/row_list_model.h"
#include "logbook/tests/line_fixture.h"
#include "movrafax/tests/run_support.h"
#include "tools/faxsim/faxsim_client.h"

namespace logbook {
namespace {

using namespace testing;
using ::testing::MatchesRegex;
using ::testing::StartsWith;
using movrafax::testing::OurEngines;
using movrafax::testing::WaitForAttachedWindow;
using platform::testing::Child;
using platform::testing::WaitFor;
using platform::testing::WaitForExit;

constexpr char kRemoteNumber[] = "5551234";
constexpr double kListedWithinSeconds = 2.0;

class ViewerOnTheLine : public testing::TLineSuite {
 protected:
  void SetUp() override {
    TLineSuite::SetUp();
    kx::SetMessageBoxDouble([](const kx::TMessageBoxRequest& request) {
      ADD_FAILURE() << "message box: " << request.text;
      return kx::mrOk;
    });
  }
  size_t RecordsInFile() const {
    kx::TLogBookImage image;
    return kx::ReadLogBook(LogBook(), image) ? image.records.size() : 0;
  }
  // Waits for the log book to hold `count` records and then for the viewer to list them; the
  // seconds between the two. `notice`: the main program's refresh notice reached the viewer.
  double SecondsUntilListed(size_t count, std::chrono::seconds limit, bool& notice) {
    Clock::time_point written {};
    notice = false;
    auto watch = [&] {
      if (written == Clock::time_point{} && RecordsInFile() >= count) written = Clock::now();
      notice = notice || form_->Reload.RefreshPending();
    };
    EXPECT_TRUE(Pump([&] { return written != Clock::time_point{} && form_->Rows1.size() >= count; }, limit, watch))
        << RecordsInFile() << " records in the file, " << form_->Rows1.size() << " listed";
    return std::chrono::duration<double>(Clock::now() - written).count();
  }
  std::string Cell(int row, int id) const {
    const TBuiltColumns& built = form_->Built;
    for (size_t i = 0; i < built.shownIds.size(); ++i)
      if (built.shownIds[i] == id)
        return form_->Model1()->data(form_->Model1()->index(row, static_cast<int>(i) + 1), Qt::DisplayRole).toString().toStdString();
    return "?";
  }
  std::vector<int32_t> Listed() const {
    std::vector<int32_t> serials;
    for (const RowCacheEntry& row : form_->Rows1) serials.push_back(row.Serial);
    return serials;
  }
};

TEST_F(ViewerOnTheLine, ShowsTheSentAndTheReceivedFaxAsTheirSessionsEnd) {
  const std::string document = Data() + "offer.tif";
  ASSERT_TRUE(faxsim::WriteTestPages(document, 2, 200));
  faxsim::BenchProcess answering;
  std::string error;
  ASSERT_TRUE(answering.Start({"--mode", "answer", "--rx", Root() + "/remote.tif", "--link", line_, "--timeout", "300"},
                              &error))
      << error;

  // The main program starts the engine; the viewer opens beside it on an empty log book.
  Child mainProgram({std::string(KX_PROGRAM_DIR) + "/movrafax"});
  ASSERT_TRUE(mainProgram.started());
  platform::SharedMemory lineRecord;
  ASSERT_NE(WaitForAttachedWindow(lineRecord, std::chrono::seconds(60)), 0u) << "the main program did not attach";
  form_ = std::make_unique<TMainWindowLB>();
  ASSERT_TRUE(form_->FormCreate({}));
  form_->resize(1000, 500);
  form_->show();
  EXPECT_TRUE(form_->Rows1.empty());

  // The send, as the main program's send hands it to the engine.
  ASSERT_EQ(SendCommandText(1, false, "/s:" + QuoteCommandArgument(document) + " /t:" + kRemoteNumber),
            CommandSendResult::kSent);
  bool notice = false;
  const double afterSend = SecondsUntilListed(1, std::chrono::seconds(240), notice);
  // Five ticks of 200 ms after the notice, or the file's age looked at once a second; the rest is
  // the main program's turn and the timers' lateness on a loaded machine.
  EXPECT_LE(afterSend, kListedWithinSeconds) << "the sent fax was listed " << afterSend << " s after its record";
  EXPECT_TRUE(notice) << "no refresh notice from the main program";
  ASSERT_EQ(form_->Rows1.size(), 1u) << Described();
  EXPECT_EQ(Cell(0, colPhone), kRemoteNumber);
  EXPECT_EQ(Cell(0, colResult), "OK");
  EXPECT_EQ(Cell(0, colPages), "2/2");
  EXPECT_THAT(Cell(0, colSpeed), MatchesRegex("[0-9]+00"));
  EXPECT_THAT(Cell(0, colDuration), MatchesRegex("[0-9]+:[0-9][0-9]"));
  EXPECT_THAT(Cell(0, colDate), StartsWith("< "));
  const auto remote = answering.WaitResult(30000);
  ASSERT_TRUE(remote);
  EXPECT_EQ(remote->Number("pages_rx"), 2);
  answering.WaitExit(20000);

  // The fax machine calls back; the engine answers by itself. The sent record stays chosen.
  form_->SelectRows({0}, 0);
  faxsim::BenchProcess calling;
  ASSERT_TRUE(calling.Start({"--mode", "call", "--tx", document, "--link", line_, "--timeout", "300"}, &error)) << error;
  WriteSettings({{"Receive1", "AutoReceive", "1"}});
  ASSERT_EQ(SendCommandText(1, false, "/c"), CommandSendResult::kSent);
  const double afterReceive = SecondsUntilListed(2, std::chrono::seconds(240), notice);
  EXPECT_LE(afterReceive, kListedWithinSeconds) << "the received fax was listed " << afterReceive << " s after its record";
  EXPECT_TRUE(notice) << "no refresh notice from the main program";
  RecordProperty("listed_after_send_ms", static_cast<int>(afterSend * 1000));
  RecordProperty("listed_after_receive_ms", static_cast<int>(afterReceive * 1000));
  ASSERT_GE(form_->Rows1.size(), 2u) << Described();
  const int32_t sentSerial = form_->Rows1[0].Serial;
  const int32_t receivedSerial = form_->Rows1[1].Serial;
  EXPECT_EQ(form_->SelectedRows(), std::vector<int>{0}) << "the chosen row stays chosen";
  EXPECT_EQ(Cell(1, colResult), "OK");
  EXPECT_EQ(Cell(1, colPages), "2");
  EXPECT_THAT(Cell(1, colDate), StartsWith("> "));
  EXPECT_THAT(Cell(1, colFile), StartsWith("> "));
  EXPECT_THAT(Cell(1, colSpeed), MatchesRegex("[0-9]+00"));
  const auto sent = calling.WaitResult(30000);
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->Number("completion"), 0);
  calling.WaitExit(20000);
  // When the simulated line goes away the engine records its port missing (result 32): calls
  // that brought no message, in the journals of sessions only.
  Pump([] { return false; }, std::chrono::seconds(2));
  std::vector<int32_t> all = {sentSerial, receivedSerial}, incoming = {receivedSerial};
  const kx::TLogBookImage book = Book();
  for (const TLogRecord& record : book.records) {
    if (record.Serial == sentSerial || record.Serial == receivedSerial) continue;
    EXPECT_EQ(record.Result, 32) << Described();
    EXPECT_FALSE(record.Flags & kLogFlagOutgoing);
    all.push_back(record.Serial);
    incoming.push_back(record.Serial);
  }
  QTest::qWait(200);
  EXPECT_FALSE(kx::testing::SaveGrab(*form_, "logbook-on-the-line").empty());

  // Each built-in journal shows the sessions it admits.
  struct Journal {
    int number;
    std::vector<int32_t> serials;
  };
  const std::vector<Journal> journals = {
      {kJournalGeneral, all},           {kJournalIncoming, incoming},     {kJournalOutgoing, {sentSerial}},
      {kJournalNew, {receivedSerial}},  {kJournalReceived, {receivedSerial}}, {kJournalSent, {sentSerial}},
  };
  for (const Journal& journal : journals) {
    SCOPED_TRACE("journal " + std::to_string(journal.number));
    form_->SelectJournal(journal.number);
    EXPECT_EQ(Listed(), journal.serials);
  }

  // The viewer closes; the main program ends with its engine.
  form_->close();
  form_.reset();
  WriteSettings({{"Receive1", "AutoReceive", "0"}});
  const platform::WindowId mainWindow = platform::FindWindow("TKXForm1", "MovraFax");
  ASSERT_NE(mainWindow, 0u);
  ASSERT_TRUE(platform::PostMessage(mainWindow, platform::WM_CLOSE, 0, 0));
  EXPECT_EQ(WaitForExit(mainProgram, std::chrono::seconds(30)), 0);
  EXPECT_TRUE(WaitFor([] { return OurEngines().empty(); }, std::chrono::seconds(20))) << "the engine did not end";
  EXPECT_EQ(RecordsInFile(), book.records.size()) << "the viewer wrote no record of its own";
}

}  // namespace
}  // namespace logbook
