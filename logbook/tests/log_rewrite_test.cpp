// Deleting and truncating through the copy procedure, on log books written by kxlib's writer:
// the result is always in chronological order from slot 1, a row acts only on the record its
// serial names, a client administrator's first deletion only marks, the session records kxlib
// queued meanwhile are appended; and, with another process appending through kxlib while records
// are deleted, or a rewrite killed in the middle, no record is lost and the file stays readable.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "client/common/record_file.h"
#include "client/kxlib/kxlib.h"
#include "client/kxlib/log_queue.h"
#include "logbook/journal_loader.h"
#include "logbook/log_rewrite.h"
#include "logbook/tests/logbook_fixture.h"
#include "platform/binder/binder.h"

namespace logbook {
namespace {

using namespace testing;
using namespace std::chrono_literals;

class LogRewrite : public ::testing::Test, public TSuiteFolder {
 protected:
  LogRewrite() { access_.LogPath = LogBook(); }

  std::vector<TSession> Sessions(int n, int first = 1) {
    std::vector<TSession> sessions;
    for (int i = first; i < first + n; ++i) sessions.push_back({"s" + std::to_string(i), 0, 0, "", i});
    return sessions;
  }
  // The rows of the general journal as the window lists them.
  std::vector<RowCacheEntry> Rows(bool newestFirst = false) {
    TLoadRequest request;
    request.newestFirst = newestFirst;
    return LoadJournal(access_, mode_, request).rows;
  }
  TRewriteRequest DeleteRows(const std::vector<RowCacheEntry>& rows, const std::vector<int>& chosen) {
    TRewriteRequest request;
    for (int row : chosen) request.targets.push_back({rows[row].RecordNumber, rows[row].Serial, row});
    request.dataPath = Data();
    request.ringLimit = 5;
    return request;
  }
  TRewriteRequest Truncate(int64_t limit) {
    TRewriteRequest request;
    request.truncate = true;
    request.newLimit = limit;
    request.dataPath = Data();
    return request;
  }
  // The whole file is in chronological order from slot 1.
  void ExpectChronological(const std::vector<int32_t>& serials) {
    const kx::TLogBookImage image = ReadBack();
    EXPECT_EQ(image.header.NextSlot, 1);
    EXPECT_EQ(FileSerials(), serials);
  }

  TLogBookAccess access_;
  TViewerMode mode_;
};

TEST_F(LogRewrite, TruncationKeepsTheNewestRecordsInChronologicalOrder) {
  struct Case {
    const char* name;
    int sessions;
    int32_t ring;
    int64_t limit;
    std::vector<int32_t> kept;
  };
  const Case cases[] = {
      {"wrapped ring of 5 after 8 sessions, to 3", 8, 5, 3, {6, 7, 8}},
      {"wrapped ring, to its own size: rewritten in order", 8, 5, 5, {4, 5, 6, 7, 8}},
      {"a limit above the count drops nothing", 3, 10, 50, {1, 2, 3}},
      {"to 0 keeps the header only", 4, 10, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(LogBook());
    Write(Sessions(c.sessions), c.ring);
    const int32_t lastSerial = ReadBack().header.LastSerial;
    const TRewriteResult result = RewriteLogBook(access_, mode_, Truncate(c.limit));
    EXPECT_EQ(result.outcome, TRewriteOutcome::kReplaced);
    ExpectChronological(c.kept);
    EXPECT_EQ(ReadBack().header.LastSerial, lastSerial) << "serials are never given twice";
  }
}

TEST_F(LogRewrite, AHeaderOnlyLogBookStaysAHeaderWithItsOldestSlotOne) {
  ASSERT_TRUE(CreateEmptyLogBook(LogBook()));
  EXPECT_EQ(RewriteLogBook(access_, mode_, Truncate(10)).outcome, TRewriteOutcome::kReplaced);
  ExpectChronological({});
  EXPECT_EQ(std::filesystem::file_size(LogBook()), sizeof(TLogBookHeader));
}

TEST_F(LogRewrite, DeletingLeavesTheRestInChronologicalOrderWhicheverWayTheListRuns) {
  for (bool newestFirst : {false, true}) {
    SCOPED_TRACE(newestFirst ? "newest first" : "oldest first");
    fs::remove(LogBook());
    Write(Sessions(8), 5);  // 4 5 6 7 8 in slots 4 5 1 2 3
    const std::vector<RowCacheEntry> rows = Rows(newestFirst);
    // The two newest and the oldest, as the list shows them.
    const std::vector<int> chosen = newestFirst ? std::vector<int>{0, 1, 4} : std::vector<int>{0, 3, 4};
    const TRewriteResult result = RewriteLogBook(access_, mode_, DeleteRows(rows, chosen));
    EXPECT_EQ(result.outcome, TRewriteOutcome::kReplaced);
    EXPECT_EQ(std::set<int32_t>(result.removedSerials.begin(), result.removedSerials.end()),
              (std::set<int32_t>{4, 7, 8}));
    EXPECT_EQ(result.changedRows, 0);
    ExpectChronological({5, 6});
    // The writer carries on after it.
    Write(Sessions(1, 9), 5);
    EXPECT_EQ(FileSerials(), (std::vector<int32_t>{5, 6, 9}));
  }
}

TEST_F(LogRewrite, ARowWhoseSlotHoldsANewerRecordIsLeftAloneAndCounted) {
  Write(Sessions(5), 5);
  const std::vector<RowCacheEntry> rows = Rows();  // serials 1..5
  // Two sessions end after the list was loaded: slots 1 and 2 now hold serials 6 and 7.
  Write(Sessions(2, 6), 5);
  // Rows 0 (slot 1) and 3 (slot 4) are chosen: slot 1 holds another record now.
  const TRewriteResult result = RewriteLogBook(access_, mode_, DeleteRows(rows, {0, 3}));
  EXPECT_EQ(result.outcome, TRewriteOutcome::kReplaced);
  EXPECT_EQ(result.removedSerials, (std::vector<int32_t>{4}));
  EXPECT_EQ(result.changedRows, 1);
  ExpectChronological({3, 5, 6, 7});
}

TEST_F(LogRewrite, OnlyTheDeletedRecordsOwnFilesAreOfferedForDeletion) {
  const std::string received = MessageFile("f1.tif");
  const std::string sent = MessageFile("out.tif");
  const std::string service = Data() + "Service/greeting.wav";
  platform::IniFile(service).WriteString("x", "y", "z");
  const std::string polled = MessageFile("poll.tif");
  Write({{"received", 0, 0, received, 1},
         {"sent", kLogFlagOutgoing | kLogFlagSentFromHere, 0, sent, 2},
         {"service folder", 0, 0, service, 3},
         {"polled", kLogFlagMarkP, 0, polled, 4},
         {"service message", kLogFlagMarkS, 0, MessageFile("s.wav"), 5},
         {"gone", 0, 0, Data() + "In/gone.tif", 6},
         {"kept", 0, 0, MessageFile("kept.tif"), 7}});
  const std::vector<RowCacheEntry> rows = Rows();
  const TRewriteResult result = RewriteLogBook(access_, mode_, DeleteRows(rows, {0, 1, 2, 3, 4, 5}));
  ASSERT_EQ(result.outcome, TRewriteOutcome::kReplaced);
  ASSERT_EQ(result.files.size(), 1u);
  EXPECT_EQ(result.files[0].first, received);
  EXPECT_EQ(result.files[0].second, 0);
  EXPECT_EQ(FileSerials(), (std::vector<int32_t>{7}));
}

TEST_F(LogRewrite, AClientAdministratorsFirstDeletionMarksTheRecordAndTheSecondRemovesIt) {
  Write({{"a", kLogFlagNew, 0, "", 1, 1, 0, 0, 3}, {"b", 0, 0, "", 2, 1, 0, 0, 4}});
  TClientStatusRecord status {};
  status.Rights = kRightsAll;
  status.Connected = 1;
  status.OwnUserId = 3;
  mode_.client = true;
  mode_.clientStatus = &status;
  std::vector<std::vector<int32_t>> told;
  auto request = [&](const std::vector<RowCacheEntry>& rows, std::vector<int> chosen) {
    TRewriteRequest r = DeleteRows(rows, chosen);
    r.serverDelete = [&](const std::vector<int32_t>& serials) {
      told.push_back(serials);
      return true;
    };
    return r;
  };
  TRewriteResult result = RewriteLogBook(access_, mode_, request(Rows(), {0}));
  EXPECT_EQ(result.outcome, TRewriteOutcome::kReplaced);
  kx::TLogBookImage image = ReadBack();
  ASSERT_EQ(image.records.size(), 2u);
  EXPECT_EQ(image.records[0].Flags & (kFlagMarkedDeleted | kLogFlagNew), kFlagMarkedDeleted);
  result = RewriteLogBook(access_, mode_, request(Rows(), {0}));
  EXPECT_EQ(FileSerials(), (std::vector<int32_t>{2}));
  EXPECT_EQ(told, (std::vector<std::vector<int32_t>>{{1}, {1}}));

  // Without the right to delete others' records another user's record stays and is reported.
  status.Rights = 0x40;
  result = RewriteLogBook(access_, mode_, request(Rows(), {0}));
  EXPECT_TRUE(result.refused);
  EXPECT_EQ(FileSerials(), (std::vector<int32_t>{2}));
  // A server that refuses leaves the log book as it was.
  status.Rights = kRightsDelete;
  TRewriteRequest refused = DeleteRows(Rows(), {0});
  refused.serverDelete = [](const std::vector<int32_t>&) { return false; };
  EXPECT_EQ(RewriteLogBook(access_, mode_, refused).outcome, TRewriteOutcome::kServerRefused);
  // Without the network client library nothing is deleted either.
  EXPECT_EQ(RewriteLogBook(access_, mode_, DeleteRows(Rows(), {0})).outcome, TRewriteOutcome::kServerRefused);
  EXPECT_EQ(FileSerials(), (std::vector<int32_t>{2}));
  for (const fs::directory_entry& entry : fs::directory_iterator(Data() + "Service"))
    EXPECT_EQ(entry.path().filename(), "logbook.mlg") << "an abandoned copy stays behind";
}

TEST_F(LogRewrite, SessionsQueuedWhileTheLockWasHeldAreAppendedBeforeItIsReleased) {
  Write(Sessions(4), 10);
  TLogRecord queued = MakeRecord({"queued", 0, 0, "", 30});
  ASSERT_TRUE(kx::QueueLogRecord(kx::LogQueueFolder(Data()), queued));
  const TRewriteResult result = RewriteLogBook(access_, mode_, DeleteRows(Rows(), {1}));
  EXPECT_EQ(result.outcome, TRewriteOutcome::kReplaced);
  EXPECT_EQ(result.drained, 1);
  EXPECT_EQ(Phones(ReadBack().records), (std::vector<std::string>{"s1", "s3", "s4", "queued"}));
  EXPECT_EQ(FileSerials().back(), 5);
  EXPECT_FALSE(kx::LogQueueHasRecords(kx::LogQueueFolder(Data())));
  // An archive shown is rewritten alone.
  TRewriteRequest archive = DeleteRows(Rows(), {0});
  archive.drainQueue = false;
  ASSERT_TRUE(kx::QueueLogRecord(kx::LogQueueFolder(Data()), queued));
  EXPECT_EQ(RewriteLogBook(access_, mode_, archive).drained, 0);
  EXPECT_TRUE(kx::LogQueueHasRecords(kx::LogQueueFolder(Data())));
}

TEST_F(LogRewrite, NothingHappensWithoutTheLockOrASelection) {
  Write(Sessions(3), 10);
  EXPECT_EQ(RewriteLogBook(access_, mode_, DeleteRows(Rows(), {})).outcome, TRewriteOutcome::kNothingSelected);
  access_.LogPath = Data() + "Service/missing.mlg";
  EXPECT_EQ(RewriteLogBook(access_, mode_, Truncate(1)).outcome, TRewriteOutcome::kCannotOpen);
  EXPECT_FALSE(fs::exists(access_.LogPath));
}

// A process of its own that ends sessions through kxlib's WriteReport, as the engine does, until
// told to stop; it writes the number of records handed over to `reportFd` at its end.
[[noreturn]] void RunAppender(int stopFd, int reportFd) {
  platform::SharedLibrary kxlib;
  if (!kxlib.Load(platform::SharedLibraryFileName("kxlib"))) _exit(10);
  auto* writeReport = kxlib.Bind<std::remove_pointer_t<WriteReportProc>>("WriteReport");
  if (!writeReport) _exit(11);
  int32_t handed = 0;
  for (;; ++handed) {
    pollfd stop {stopFd, POLLIN, 0};
    if (poll(&stop, 1, 0) > 0) break;
    TLogRecord record = MakeRecord({"w" + std::to_string(handed), kLogFlagOutgoing, 8});
    const int32_t result = writeReport(&record);
    if (result <= 0 && result != -1001) _exit(12);
    std::this_thread::sleep_for(2ms);
  }
  kxlib.Unload();
  if (write(reportFd, &handed, sizeof handed) != sizeof handed) _exit(13);
  _exit(0);
}

TEST_F(LogRewrite, DeletionsRacingAnotherProcessesAppendsLoseNoRecordAndDeleteOnlyTheirOwn) {
  Ini().WriteInteger("Report", "Records", 100000);
  Write(Sessions(20), 100000);
  int stop[2], report[2];
  ASSERT_EQ(pipe(stop), 0);
  ASSERT_EQ(pipe(report), 0);
  fflush(nullptr);
  const pid_t appender = fork();
  if (appender == 0) {
    close(stop[1]);
    close(report[0]);
    RunAppender(stop[0], report[1]);
  }
  ASSERT_GT(appender, 0);
  close(stop[0]);
  close(report[1]);

  std::set<int32_t> deleted;
  for (int round = 0; round < 12; ++round) {
    std::this_thread::sleep_for(20ms);
    const std::vector<RowCacheEntry> rows = Rows();
    if (rows.size() < 3) continue;
    // The oldest and a row in the middle, named by number and serial.
    const TRewriteResult result = RewriteLogBook(access_, mode_, DeleteRows(rows, {0, static_cast<int>(rows.size() / 2)}));
    ASSERT_EQ(result.outcome, TRewriteOutcome::kReplaced);
    EXPECT_EQ(result.changedRows, 0) << "nothing moves a record while the lock is held";
    for (int32_t serial : result.removedSerials) {
      EXPECT_TRUE(serial == rows[0].Serial || serial == rows[rows.size() / 2].Serial);
      deleted.insert(serial);
    }
  }
  signal(SIGPIPE, SIG_IGN);  // an appender that ended early is reported below
  const bool told = write(stop[1], "x", 1) == 1;
  int32_t handed = 0;
  const ssize_t got = read(report[0], &handed, sizeof handed);
  close(stop[1]);
  close(report[0]);
  int status = 0;
  ASSERT_EQ(waitpid(appender, &status, 0), appender);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  ASSERT_TRUE(told);
  ASSERT_EQ(got, static_cast<ssize_t>(sizeof handed));
  EXPECT_GT(handed, 20) << "the appender hardly ran";

  // Every serial up to the last is there unless it was deleted; every appended record once.
  const kx::TLogBookImage image = ReadBack();
  EXPECT_EQ(fs::file_size(LogBook()) % kLogRecordSize, 0u);
  std::set<int32_t> present;
  std::set<std::string> appended;
  for (const TLogRecord& record : image.records) {
    EXPECT_TRUE(present.insert(record.Serial).second) << "serial " << record.Serial << " twice";
    const std::string phone = platform::Cp1251ToUtf8(kx::FieldText(record.Phone));
    if (phone[0] == 'w') appended.insert(phone);
  }
  const int32_t last = image.header.LastSerial;
  EXPECT_EQ(last, 20 + handed);
  for (int32_t serial = 1; serial <= last; ++serial)
    EXPECT_NE(present.count(serial) != 0, deleted.count(serial) != 0) << "serial " << serial;
  int deletedAppended = 0;
  for (int32_t serial : deleted) deletedAppended += serial > 20;
  EXPECT_EQ(static_cast<int>(appended.size()) + deletedAppended, handed);
}

TEST_F(LogRewrite, ARewriteKilledInTheMiddleLeavesTheLogBookAsItWas) {
  // A large log book, written whole, so that a copy takes a while.
  constexpr int kRecords = 40000;
  TLogBookHeader header;
  kx::InitLogBookHeader(header);
  std::vector<TLogRecord> records;
  for (int i = 1; i <= kRecords; ++i) {
    records.push_back(MakeRecord({"r" + std::to_string(i), 0, 0, "", i}));
    records.back().Serial = i;
  }
  header.LastSerial = kRecords;
  const std::string original = kx::LogBookBytes(header, records);
  for (int delayMs : {0, 5, 20, 60}) {
    SCOPED_TRACE("killed after " + std::to_string(delayMs) + " ms");
    ASSERT_TRUE(kx::ReplaceFileAtomically(LogBook(), original));
    fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
      TLogBookAccess access;
      access.LogPath = LogBook();
      RewriteLogBook(access, TViewerMode{}, Truncate(kRecords / 2));
      _exit(0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    std::string now;
    ASSERT_TRUE(kx::ReadWholeFile(LogBook(), now));
    const bool untouched = now == original;
    const bool finished = now.size() == (kRecords / 2 + 1) * kLogRecordSize &&
                          now.compare(kLogRecordSize, std::string::npos, original, (kRecords / 2 + 1) * kLogRecordSize) == 0;
    EXPECT_TRUE(untouched || finished) << now.size() << " bytes";
  }
  // The next rewrite clears what a killed one left behind.
  EXPECT_EQ(RewriteLogBook(access_, mode_, Truncate(10)).outcome, TRewriteOutcome::kReplaced);
  std::vector<std::string> left;
  for (const fs::directory_entry& entry : fs::directory_iterator(Data() + "Service"))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, (std::vector<std::string>{"logbook.mlg"}));
  EXPECT_EQ(ReadBack().records.size(), 10u);
}

}  // namespace
}  // namespace logbook
