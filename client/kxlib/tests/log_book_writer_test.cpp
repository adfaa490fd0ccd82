// The log book ring, the header a dead writer leaves behind, and the queue of records that waited
// for the lock.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "client/common/record_file.h"
#include "client/kxlib/log_book_writer.h"
#include "client/kxlib/log_queue.h"
#include "client/kxlib/tests/kxlib_fixture.h"

namespace kx {
namespace {

using testing::KxLibFolder;

class LogBookWriter : public KxLibFolder {
 protected:
  int32_t Write(int32_t limit, const std::string& phone = "1") {
    TLogRecord record = Record(phone);
    std::string error;
    int32_t result = AppendLogRecord(record, limit, LogBook(), &error);
    EXPECT_GT(result, 0) << error;
    EXPECT_EQ(record.Serial, result);
    return result;
  }

  // A log book of records with serials 1..n, written as the writer does.
  void Grow(int n) {
    for (int i = 0; i < n; ++i) Write(kLogBookUnlimited);
  }

  // Writes a record straight into the file, as a writer that dies before its header would.
  void WriteRecordOnly(int64_t slot, int32_t serial) {
    TRecordFile file(kLogRecordSize);
    ASSERT_TRUE(file.Open(LogBook(), TRecordFile::Mode::ReadWrite));
    TLogRecord record = Record("unfinished");
    record.Serial = serial;
    ASSERT_TRUE(file.Write(slot, &record));
  }

  void SetNextSlot(int32_t nextSlot) {
    SetHeader([nextSlot](TLogBookHeader& header) { header.NextSlot = nextSlot; });
  }

  template <typename Change>
  void SetHeader(Change change) {
    TRecordFile file(kLogRecordSize);
    ASSERT_TRUE(file.Open(LogBook(), TRecordFile::Mode::ReadWrite));
    TLogBookHeader header;
    ASSERT_TRUE(file.Read(0, &header));
    change(header);
    ASSERT_TRUE(file.Write(0, &header));
  }
};

struct RingCase {
  const char* name;
  int32_t limit;
  int writes;
  std::vector<int32_t> serialsBySlot;  // records 1.. of the file
  int32_t nextSlot;
};

TEST_F(LogBookWriter, RingKeepsItsLimitAndOverwritesTheOldestInTurn) {
  const RingCase cases[] = {
      {"first record of a new folder", 10000, 1, {1}, 1},
      {"ring of 3, fourth record", 3, 4, {4, 2, 3}, 2},
      {"ring of 3, sixth record", 3, 6, {4, 5, 6}, 1},
      {"ring of 3, seventh record", 3, 7, {7, 5, 6}, 2},
      {"archive grows without limit", kLogBookUnlimited, 5, {1, 2, 3, 4, 5}, 1},
      {"a limit of 0 keeps one record", 0, 3, {3}, 1},
  };
  for (const RingCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dataPath_ + "Service");
    for (int i = 0; i < c.writes; ++i) EXPECT_EQ(Write(c.limit), i + 1);
    TLogBookImage image = ReadBack();
    EXPECT_EQ(Serials(image), c.serialsBySlot);
    EXPECT_EQ(image.header.LastSerial, c.writes);
    EXPECT_EQ(image.header.NextSlot, c.nextSlot);
    EXPECT_EQ(std::filesystem::file_size(LogBook()), (c.serialsBySlot.size() + 1) * kLogRecordSize);
  }
}

TEST_F(LogBookWriter, LoweredLimitOverwritesTheNamedSlotThenTheFirstRecordsOnly) {
  Grow(6);
  SetNextSlot(5);
  for (int i = 0; i < 3; ++i) Write(3);
  TLogBookImage image = ReadBack();
  EXPECT_EQ(Serials(image), (std::vector<int32_t> {8, 9, 3, 4, 7, 6}));
  EXPECT_EQ(image.header.NextSlot, 3);
}

TEST_F(LogBookWriter, EmptyFileGetsAHeaderFirst) {
  std::filesystem::create_directories(dataPath_ + "Service");
  std::ofstream(LogBook()).close();
  EXPECT_EQ(Write(10000), 1);
  TLogBookImage image = ReadBack();
  EXPECT_EQ(Serials(image), (std::vector<int32_t> {1}));
  EXPECT_EQ(image.header.NextSlot, 1);
}

TEST_F(LogBookWriter, FailuresToOpenOrCreateAreReportedAndChangeNothing) {
  TLogRecord record = Record("1");
  // The data folder's place is taken by a file: neither folder nor log book can be made.
  std::ofstream(root_ + "/plain").close();
  EXPECT_EQ(AppendLogRecord(record, 10000, root_ + "/plain/Service/logbook.mlg"), kReportNotCreated);
  // A folder where the log book should be cannot be opened as one (Windows error 31).
  std::filesystem::create_directories(LogBook());
  EXPECT_EQ(AppendLogRecord(record, 10000, LogBook()), -31);
  EXPECT_EQ(record.Serial, 0);
}

// A writer killed after its record but before the header: the record stays, its serial is not
// given again, and the ring goes on after it.
TEST_F(LogBookWriter, RecordOfAWriterThatDiedBeforeItsHeaderIsKept) {
  struct Case {
    const char* name;
    int32_t limit;
    int grown;
    int64_t slot;  // where the dead writer put serial grown + 1
    std::vector<int32_t> serials;
    int32_t nextSlot;
  } cases[] = {
      {"growing log book", 10000, 2, 3, {1, 2, 3, 4}, 1},
      {"full ring", 3, 3, 1, {4, 5, 3}, 3},
      {"ring at its last slot", 3, 3, 3, {5, 2, 4}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dataPath_ + "Service");
    Grow(c.grown);
    if (c.slot != c.grown + 1) SetNextSlot(static_cast<int32_t>(c.slot));
    WriteRecordOnly(c.slot, c.grown + 1);
    EXPECT_EQ(Write(c.limit), c.grown + 2);
    TLogBookImage image = ReadBack();
    EXPECT_EQ(Serials(image), c.serials);
    EXPECT_EQ(image.header.LastSerial, c.grown + 2);
    EXPECT_EQ(image.header.NextSlot, c.nextSlot);
  }
}

// A damaged header is rebuilt from the records: the next record takes the serial after the newest
// one and its place in the ring. A header ahead of its records (the newest were deleted) is kept.
TEST_F(LogBookWriter, HeaderThatDisagreesWithTheRecordsIsRebuiltFromThem) {
  struct Case {
    const char* name;
    int32_t limit;
    int grown;
    int32_t lastSerial;  // the header's damaged value
    int32_t nextSlot;    // and its slot to overwrite next (0: as written)
    std::vector<int32_t> serials;
    int32_t newSerial;
  } cases[] = {
      {"negative last serial", 10000, 3, -7, 0, {1, 2, 3, 4}, 4},
      {"the last serial there is", 10000, 3, std::numeric_limits<int32_t>::max(), 0, {1, 2, 3, 4}, 4},
      {"a header behind its records", 10000, 3, 1, 0, {1, 2, 3, 4}, 4},
      {"negative in a full ring", 3, 5, -1, 1, {4, 5, 6}, 6},
      {"empty log book with a negative serial", 10000, 0, -1, 0, {1}, 1},
      {"a header ahead of its records", 10000, 2, 40, 0, {1, 2, 41}, 41},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dataPath_ + "Service");
    std::filesystem::create_directories(dataPath_ + "Service");
    std::ofstream(LogBook()).close();
    for (int i = 0; i < c.grown; ++i) Write(c.limit);
    if (c.grown == 0) {
      TLogBookHeader header;
      InitLogBookHeader(header);
      TRecordFile file(kLogRecordSize);
      ASSERT_TRUE(file.Open(LogBook(), TRecordFile::Mode::ReadWrite));
      ASSERT_TRUE(file.Write(0, &header));
    }
    SetHeader([&c](TLogBookHeader& header) {
      header.LastSerial = c.lastSerial;
      if (c.nextSlot) header.NextSlot = c.nextSlot;
    });
    EXPECT_EQ(Write(c.limit), c.newSerial);
    TLogBookImage image = ReadBack();
    EXPECT_EQ(Serials(image), c.serials);
    EXPECT_EQ(image.header.LastSerial, c.newSerial);
  }
}

class LogQueue : public LogBookWriter {
 protected:
  std::string Folder() const { return LogQueueFolder(dataPath_); }

  // Drains under a fresh appender; the phones of the records written.
  std::vector<std::string> Drain() {
    TLogBookAppender appender;
    EXPECT_EQ(appender.Open(LogBook(), kLogBookUnlimited), 0);
    std::vector<std::string> phones;
    std::string error;
    EXPECT_TRUE(DrainLogQueue(Folder(), appender, [&](const TLogRecord& r) { phones.push_back(FieldText(r.Phone)); },
                              &error))
        << error;
    return phones;
  }

  std::vector<std::filesystem::path> Files() const {
    std::vector<std::filesystem::path> files;
    for (const auto& item : std::filesystem::directory_iterator(Folder())) files.push_back(item.path());
    std::sort(files.begin(), files.end());
    return files;
  }
};

TEST_F(LogQueue, QueuedRecordsAreAppendedOldestFirstAndLeaveTheQueue) {
  Grow(1);
  for (const char* phone : {"a", "b", "c"}) ASSERT_TRUE(QueueLogRecord(Folder(), Record(phone)));
  EXPECT_TRUE(LogQueueHasRecords(Folder()));
  EXPECT_EQ(Drain(), (std::vector<std::string> {"a", "b", "c"}));
  EXPECT_FALSE(LogQueueHasRecords(Folder()));
  TLogBookImage image = ReadBack();
  EXPECT_EQ(Serials(image), (std::vector<int32_t> {1, 2, 3, 4}));
  EXPECT_EQ(FieldText(image.records[3].Phone), "c");
}

// A drainer that died after claiming a record: if the log book gave the claimed serial, the record
// is in it already and is not written again; otherwise it is written now.
TEST_F(LogQueue, ClaimedRecordIsWrittenExactlyOnce) {
  Grow(2);
  ASSERT_TRUE(QueueLogRecord(Folder(), Record("written")));
  ASSERT_TRUE(QueueLogRecord(Folder(), Record("not yet")));
  std::vector<std::filesystem::path> files = Files();
  ASSERT_EQ(files.size(), 2u);
  std::filesystem::rename(files[0], files[0].string() + ".2");  // serial 2 is in the log book
  std::filesystem::rename(files[1], files[1].string() + ".3");  // serial 3 was never given
  EXPECT_EQ(Drain(), (std::vector<std::string> {"written", "not yet"}));
  TLogBookImage image = ReadBack();
  EXPECT_EQ(Serials(image), (std::vector<int32_t> {1, 2, 3}));
  EXPECT_EQ(FieldText(image.records[2].Phone), "not yet");
  EXPECT_TRUE(Files().empty());
}

TEST_F(LogQueue, DamagedQueueFileIsSetAsideAndTheRestWritten) {
  Grow(1);
  ASSERT_TRUE(QueueLogRecord(Folder(), Record("kept")));
  std::ofstream(Folder() + "00000000000000000001-1-1.mlq") << "short";
  EXPECT_EQ(Drain(), (std::vector<std::string> {"kept"}));
  std::vector<std::filesystem::path> files = Files();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].filename(), "00000000000000000001-1-1.mlq.bad");
  EXPECT_FALSE(LogQueueHasRecords(Folder()));
}

}  // namespace
}  // namespace kx
