/*
 * Exercises the changes of the new-message mark in the log book, from the request to the flag in
 * the file. RunMarkChange carries out a whole request, with a begin and an end broadcast around
 * it; FindMarkChange and WriteMarkChange are also called apart, so that the log book can change
 * between them. The tests write a log book, run requests and read the flags back from the file.
 * The last two go through the worker's queue and through several processes at once.
 */
#include "client/kxcommon/new_message_marks.h"

#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <mutex>

#include "client/kxcommon/tests/log_book_fixture.h"

namespace kx {
namespace {

constexpr TLogDateTime kDay {2024, 5, 1, 10, 0, 0};

// One captured call of the broadcast function.
struct Broadcast {
  uint32_t message;
  uint64_t wParam;
  int64_t lParam;
};

class NewMessageMarks : public testing::LogBookFolder {
 protected:
  TMarkPlace Place() {
    TMarkPlace place;
    place.dataPath = dataPath_;
    place.beginMessage = 0xC101;
    place.endMessage = 0xC102;
    // The lock is there because the worker may broadcast from its own thread. The function holds
    // this, so a place must not outlive the fixture.
    place.broadcast = [this](uint32_t message, uint64_t wParam, int64_t lParam) {
      std::lock_guard<std::mutex> guard(mutex_);
      sent_.push_back({message, wParam, lParam});
    };
    return place;
  }

  // Reads the file anew on each call. A missing serial fails the test, so the returned 0 cannot
  // pass for a cleared mark.
  uint16_t Flags(int32_t serial) {
    for (const TLogRecord& r : ReadBack(LogBook()).records)
      if (r.Serial == serial) return r.Flags;
    ADD_FAILURE() << "no record " << serial;
    return 0;
  }

  std::mutex mutex_;
  std::vector<Broadcast> sent_;
};

TEST_F(NewMessageMarks, ClearByFileNameTakesOnlyTheFirstNewRecordOfTheFile) {
  // Records 1 and 2 differ in the case of the name alone; the change ends with record 1 and leaves
  // record 2 marked.
  WriteLogBook({Record(1, "/in/a.tif", kDay, kLogFlagNew), Record(2, "/in/A.TIF", kDay, kLogFlagNew),
                Record(3, "/in/b.tif", kDay, kLogFlagNew)});
  RunMarkChange({TMarkRequest::Kind::Clear, "/in/a.tif", 0, 0}, Place(), "TClearNewAttrExThread");
  EXPECT_EQ(Flags(1) & kLogFlagNew, 0);
  EXPECT_EQ(Flags(2) & kLogFlagNew, kLogFlagNew);
  EXPECT_EQ(Flags(3) & kLogFlagNew, kLogFlagNew);
  ASSERT_EQ(sent_.size(), 2u);
  EXPECT_EQ(sent_[0].message, 0xC101u);
  // 0 stands for a cleared mark on a file that is no voice message; the next test has 3 for the
  // opposite on both counts.
  EXPECT_EQ(sent_[0].wParam, 0u);
  EXPECT_EQ(sent_[0].lParam, 1);
  EXPECT_EQ(sent_[1].message, 0xC102u);
}

TEST_F(NewMessageMarks, ClearBySerialInvertsAndSetFollowsTheValue) {
  WriteLogBook({Record(1, "/in/v.wav", kDay, 0), Record(2, "/in/f.tif", kDay, kLogFlagNew | kLogFlagAutoAnswer)});
  TMarkPlace place = Place();
  // Clear by serial toggles: record 1 has no mark, so it gets one.
  RunMarkChange({TMarkRequest::Kind::Clear, "", 1, 0}, place, "TClearNewAttrExThread");
  EXPECT_EQ(Flags(1), kLogFlagNew);
  ASSERT_EQ(sent_.size(), 2u);
  EXPECT_EQ(sent_[0].wParam, 3u);  // new mark, voice message
  RunMarkChange({TMarkRequest::Kind::Set, "", 2, 0}, place, "TSetNewAttrThread");
  EXPECT_EQ(Flags(2), kLogFlagAutoAnswer);
  // Any value but zero sets the mark; 7 does not reach the other flag bits, and the auto answer
  // flag survives both changes.
  RunMarkChange({TMarkRequest::Kind::Set, "", 2, 7}, place, "TSetNewAttrThread");
  EXPECT_EQ(Flags(2), kLogFlagNew | kLogFlagAutoAnswer);
  sent_.clear();
  // No record has serial 99, so not even the begin message goes out.
  RunMarkChange({TMarkRequest::Kind::Set, "", 99, 1}, place, "TSetNewAttrThread");
  EXPECT_TRUE(sent_.empty());
}

TEST_F(NewMessageMarks, NetworkRolesTouchOnlyTheirUsersRecordsAndClientsHandTheChangeOn) {
  // Both records name the same file and are marked, and the other user's comes first, so only
  // UserId can lead to record 2.
  TLogRecord other = Record(1, "/in/a.tif", kDay, kLogFlagNew);
  other.UserId = 5;
  TLogRecord mine = Record(2, "/in/a.tif", kDay, kLogFlagNew);
  mine.UserId = -1;
  WriteLogBook({other, mine});
  TMarkPlace place = Place();
  place.networkRole = true;
  place.isClient = true;
  place.userId = -1;
  // Stays 0 if the function is never called, so the check for 2 also proves the call.
  int32_t handedSerial = 0;
  place.changeNewAttr = [&](TLogRecord* record, int32_t serial) {
    handedSerial = serial;
    EXPECT_EQ(record->Flags & kLogFlagNew, 0);
  };
  RunMarkChange({TMarkRequest::Kind::Clear, "/in/a.tif", 0, 0}, place, "TClearNewAttrExThread");
  EXPECT_EQ(handedSerial, 2);
  EXPECT_TRUE(sent_.empty());
  EXPECT_EQ(Flags(1), kLogFlagNew);  // nothing written locally
  EXPECT_EQ(Flags(2), kLogFlagNew);
}

TEST_F(NewMessageMarks, RecordReplacedBetweenReadAndWriteIsLeftAlone) {
  WriteLogBook({Record(1, "/in/a.tif", kDay, kLogFlagNew), Record(2, "/in/b.tif", kDay, 0)});
  TMarkPlace place = Place();
  // Finding writes nothing yet. The gap up to WriteMarkChange is where other programs may rewrite
  // the log book.
  auto change = FindMarkChange({TMarkRequest::Kind::Clear, "/in/a.tif", 0, 0}, place);
  ASSERT_TRUE(change);
  // The ring wraps meanwhile: slot 1 now holds a newer session.
  WriteLogBook({Record(3, "/in/c.tif", kDay, kLogFlagNew), Record(2, "/in/b.tif", kDay, 0)});
  EXPECT_FALSE(WriteMarkChange(*change, LogBook(), place));
  EXPECT_EQ(Flags(3), kLogFlagNew);
  // Moved by the trash meanwhile: the record is found by its serial, and another program's change
  // of its other flags is kept.
  WriteLogBook({Record(2, "/in/b.tif", kDay, 0), Record(1, "/in/a.tif", kDay, kLogFlagNew | kLogFlagMarkS)});
  EXPECT_TRUE(WriteMarkChange(*change, LogBook(), place));
  // The new mark is gone and the flag added since the find is still there, so the write works on
  // the flags now in the file, not on those found earlier.
  EXPECT_EQ(Flags(1), kLogFlagMarkS);
}

TEST_F(NewMessageMarks, WorkerRunsChangesInTheOrderAsked) {
  WriteLogBook({Record(1, "/in/a.tif", kDay, 0)});
  {
    // The block ends the worker before the checks: its destructor has to finish the queue, and
    // afterwards sent_ can be read without the lock.
    TNewAttrThread worker("TSetNewAttrThread", [this] { return Place(); });
    // The values alternate and the 20th sets the mark, so the record ends clear only if the last
    // request really runs last. 21 requests with two broadcasts each make 42, including those that
    // change nothing.
    for (int i = 0; i < 20; ++i) worker.Enqueue({TMarkRequest::Kind::Set, "", 1, i % 2});
    worker.Enqueue({TMarkRequest::Kind::Set, "", 1, 0});
  }
  EXPECT_EQ(Flags(1), 0);
  EXPECT_EQ(sent_.size(), 42u);
}

// Several processes change marks while another appends sessions: every change lands on its own
// record, no appended record is lost or damaged.
TEST_F(NewMessageMarks, ConcurrentWritersFromSeveralProcessesLoseNothing) {
  constexpr int kRecords = 60;
  constexpr int kMarkers = 4;
  constexpr int kAppends = 40;
  std::vector<TLogRecord> records;
  for (int i = 1; i <= kRecords; ++i) records.push_back(Record(i, "/in/" + std::to_string(i) + ".tif", kDay, 0));
  WriteLogBook(records);

  std::vector<pid_t> children;
  for (int k = 0; k < kMarkers; ++k) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      TMarkPlace place;
      place.dataPath = dataPath_;
      // Each child takes every fourth serial, the first 1, 5, 9 and so on. No two touch the same
      // record, but all write to the same file.
      for (int serial = 1 + k; serial <= kRecords; serial += kMarkers) {
        RunMarkChange({TMarkRequest::Kind::Set, "", serial, 1}, place, "TSetNewAttrThread");
        // Clear toggles the mark just set: serial 9 ends without it, serial 10 keeps it.
        if (serial % 3 == 0) RunMarkChange({TMarkRequest::Kind::Clear, "", serial, 0}, place, "TClearNewAttrExThread");
      }
      // _exit skips the fixture's destructor, which would delete the folder the other processes
      // still use.
      _exit(0);
    }
    children.push_back(pid);
  }
  pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    for (int i = 0; i < kAppends; ++i)
      if (Append(LogBook(), Record(0, "/in/new" + std::to_string(i) + ".wav", kDay, kLogFlagNew)) < 0) _exit(1);
    _exit(0);
  }
  children.push_back(writer);
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  TLogBookImage image = ReadBack(LogBook());
  ASSERT_EQ(image.records.size(), static_cast<size_t>(kRecords + kAppends));
  EXPECT_EQ(image.header.LastSerial, kRecords + kAppends);
  for (size_t i = 0; i < image.records.size(); ++i) {
    const TLogRecord& r = image.records[i];
    // Marking must not move records, and the appended ones follow in order from 61 to 100.
    ASSERT_EQ(r.Serial, static_cast<int32_t>(i + 1));
    bool expectNew = r.Serial > kRecords || r.Serial % 3 != 0;
    EXPECT_EQ((r.Flags & kLogFlagNew) != 0, expectNew) << "serial " << r.Serial;
    // A single process appends, so its file numbers follow the serials: 61 belongs to new0.wav.
    std::string expectedFile = r.Serial > kRecords ? "/in/new" + std::to_string(r.Serial - kRecords - 1) + ".wav"
                                                   : "/in/" + std::to_string(r.Serial) + ".tif";
    EXPECT_EQ(FieldText(r.FileName), expectedFile);
  }
}

}  // namespace
}  // namespace kx
