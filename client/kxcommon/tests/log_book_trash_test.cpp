/*
 * Runs TrashLogBookIn over log books written for each test and reads back what it leaves behind:
 * the shortened log book, the archive log book beside it in the Service folder, and the received
 * files it moves. The cut-off is counted back from a fixed today, 1 May 2024, so the results do
 * not depend on the clock. A return of -1 goes with records having been archived, and 0 with
 * nothing old enough or with a failure. The last test runs the trash against a second process that
 * appends, both meeting at the log book lock.
 */
#include "client/kxcommon/log_book_trash.h"

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>

#include "client/common/paths.h"
#include "client/kxcommon/tests/log_book_fixture.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

// Both lie before the cut-off of the largest keepDays used here, 365 days back from 1 May 2024.
constexpr TLogDateTime kOld {2020, 1, 10, 9, 0, 0};
constexpr TLogDateTime kOlder {2019, 6, 2, 9, 0, 0};

class LogBookTrash : public testing::LogBookFolder {
 protected:
  LogBookTrash() {
    place_.dataPath = dataPath_;
    place_.today = EncodeDate(2024, 5, 1);
    receive_ = root_ + "/receive/";
    fs::create_directories(receive_);
  }

  // Keeps the order of the file, so comparing with a vector checks the order of the records as
  // well as which are there.
  std::vector<int32_t> Serials(const std::string& path) {
    std::vector<int32_t> out;
    for (const TLogRecord& r : ReadBack(path).records) out.push_back(r.Serial);
    return out;
  }

  // The archive log books of the Service folder.
  std::vector<std::string> Archives() {
    std::vector<std::string> out;
    // Whatever is not logbook.mlg counts as an archive, so a stray file left in the folder would
    // upset the size checks.
    for (const auto& item : fs::directory_iterator(dataPath_ + "Service"))
      if (item.path().filename() != "logbook.mlg") out.push_back(item.path().string());
    // directory_iterator promises no order.
    std::sort(out.begin(), out.end());
    return out;
  }

  // Returns the path so that a file can be made right where a record names it.
  std::string Touch(const std::string& path) {
    std::ofstream(path) << "fax";
    return path;
  }

  TTrashPlace place_;
  TTrashSettings settings_;
  std::string receive_;
};

TEST_F(LogBookTrash, WithKeepDaysZeroEverythingBeforeTodayGoes) {
  TLogDateTime today {2024, 5, 1, 8, 0, 0};
  TLogDateTime yesterday {2024, 4, 30, 23, 59, 59};
  // The cut-off is the start of today: one second before midnight goes, 08:00 today stays. The
  // archived records are not in date order, yet the archive's name must run from the earliest date
  // to the latest, 10.01.2020 to 30.04.2024.
  WriteLogBook({Record(1, "", yesterday), Record(2, "", today), Record(3, "", kOld)});
  settings_.keepDays = 0;
  settings_.arcName = "Arc";
  EXPECT_EQ(TrashLogBookIn(place_, settings_), -1);
  EXPECT_EQ(Serials(LogBook()), (std::vector<int32_t>{2}));
  ASSERT_EQ(Archives().size(), 1u);
  EXPECT_EQ(fs::path(Archives()[0]).filename(), "Arc 10.01.2020-30.04.2024.mlg");
  EXPECT_EQ(Serials(Archives()[0]), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(TrashLogBookIn(place_, settings_), 0);  // nothing old enough now
  EXPECT_EQ(Archives().size(), 1u);
}

TEST_F(LogBookTrash, FullRingIsRewrittenOldestFirstWithTheSerialCounterKept) {
  TLogDateTime recent {2024, 4, 1, 0, 0, 0};
  std::vector<TLogRecord> ring;
  // Slots 1 to 4 get serials 101 to 104 and slots 5 to 8 get 95 to 98. With NextSlot 5 the oldest
  // record is in slot 5, so reading in age order starts there and wraps to slot 1.
  for (int slot = 1; slot <= 8; ++slot) ring.push_back(Record(slot < 5 ? 100 + slot : 90 + slot, "", recent));
  ring[2].Start = kOld;  // slot 3 is archived
  WriteLogBook(ring, 5);
  settings_.keepDays = 365;
  EXPECT_EQ(TrashLogBookIn(place_, settings_), -1);
  TLogBookImage kept = ReadBack(LogBook());
  EXPECT_EQ(kept.header.NextSlot, 1);
  EXPECT_EQ(kept.header.LastSerial, 104);
  std::vector<int32_t> serials;
  for (const TLogRecord& r : kept.records) serials.push_back(r.Serial);
  EXPECT_EQ(serials, (std::vector<int32_t>{95, 96, 97, 98, 101, 102, 104}));
  ASSERT_EQ(Archives().size(), 1u);
  TLogBookImage archive = ReadBack(Archives()[0]);
  EXPECT_EQ(archive.header.NextSlot, 1);
  // The archive carries the counter of the log book, 104, not the 103 of its single record.
  EXPECT_EQ(archive.header.LastSerial, 104);
}

TEST_F(LogBookTrash, ImpossibleDatesCountAsTheFirstOf2001) {
  // 30 February 2023. The record would be too old by its year alone, so it is the archive's name
  // that shows which date was put in its place.
  TLogDateTime broken {2023, 2, 30, 0, 0, 0};
  WriteLogBook({Record(1, "", broken), Record(2, "", TLogDateTime{2024, 4, 1, 0, 0, 0})});
  settings_.keepDays = 365;
  EXPECT_EQ(TrashLogBookIn(place_, settings_), -1);
  EXPECT_EQ(fs::path(Archives()[0]).filename(), "01.01.2001-01.01.2001.mlg");
}

TEST_F(LogBookTrash, ReceivedFilesMoveOnlyFromTheReceiveFolder) {
  std::string outside = Touch(root_ + "/elsewhere.tif");
  std::string inside = Touch(receive_ + "fax1.tif");
  std::string demo = Touch(receive_ + "demo.kxf");
  std::string sent = Touch(receive_ + "sent.tif");
  // One record for each way a file is treated: received inside the folder, received outside it,
  // the demo document, and a sent one inside the folder.
  WriteLogBook({Record(1, inside, kOld), Record(2, outside, kOld), Record(3, demo, kOlder),
                Record(4, sent, kOld, kLogFlagOutgoing)});
  settings_.keepDays = 30;
  settings_.arcName = "Old";
  settings_.arcRecFiles = true;
  settings_.recPath = receive_;
  EXPECT_EQ(TrashLogBookIn(place_, settings_), -1);
  std::string folder = receive_ + "Old 01.05.2024/";
  EXPECT_FALSE(fs::exists(inside));
  EXPECT_TRUE(fs::exists(folder + "fax1.tif"));
  EXPECT_TRUE(fs::exists(outside));
  EXPECT_TRUE(fs::exists(demo));  // copied, never moved
  EXPECT_TRUE(fs::exists(folder + "demo.kxf"));
  EXPECT_TRUE(fs::exists(sent));  // outgoing sessions keep their documents
  TLogBookImage archive = ReadBack(Archives()[0]);
  ASSERT_EQ(archive.records.size(), 4u);
  std::map<int32_t, std::string> files;
  // Records whose file was moved or copied must name the new place, the others the old one.
  for (const TLogRecord& r : archive.records) files[r.Serial] = FieldText(r.FileName);
  EXPECT_EQ(files[1], folder + "fax1.tif");
  EXPECT_EQ(files[2], outside);
  EXPECT_EQ(files[3], folder + "demo.kxf");
  EXPECT_EQ(files[4], sent);
  EXPECT_TRUE(ReadBack(LogBook()).records.empty());
}

TEST_F(LogBookTrash, FailedRewriteLeavesTheLogBookAndPutsTheFilesBack) {
  std::string inside = Touch(receive_ + "fax1.tif");
  // Record 2 is a day old and stays within the 30 days, so record 1 is the one that calls for an
  // archive.
  WriteLogBook({Record(1, inside, kOld), Record(2, "", TLogDateTime{2024, 4, 30, 0, 0, 0})});
  std::string before;
  ASSERT_TRUE(ReadWholeFile(LogBook(), before));
  settings_.keepDays = 30;
  settings_.arcRecFiles = true;
  settings_.recPath = receive_;
  settings_.arcName = "no/such/folder/x";  // the archive log book cannot be made
  std::string error;
  EXPECT_EQ(TrashLogBookIn(place_, settings_, &error), 0);
  EXPECT_FALSE(error.empty());
  std::string after;
  ASSERT_TRUE(ReadWholeFile(LogBook(), after));
  // Compared byte for byte, header included.
  EXPECT_EQ(after, before);
  EXPECT_TRUE(fs::exists(inside));
}

// Sessions that end while the trash runs are neither lost nor doubled.
TEST_F(LogBookTrash, SessionsAppendedMeanwhileAreKept) {
  constexpr int kOldRecords = 400;
  constexpr int kAppends = 100;
  std::vector<TLogRecord> records;
  // Each old record has a file to move, which lengthens the run and gives the appends time to fall
  // into it.
  for (int i = 1; i <= kOldRecords; ++i)
    records.push_back(Record(i, Touch(receive_ + "f" + std::to_string(i) + ".tif"), kOld));
  WriteLogBook(records);
  settings_.keepDays = 30;
  settings_.arcRecFiles = true;
  settings_.recPath = receive_;
  // The child inherits XDG_RUNTIME_DIR, so both processes take the same lock. It must leave
  // through _exit: a normal return would run the fixture's destructor and delete the folder under
  // the parent.
  pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    for (int i = 0; i < kAppends; ++i)
      if (Append(LogBook(), Record(0, "", TLogDateTime{2024, 5, 1, 12, 0, 0})) < 0) _exit(1);
    _exit(0);
  }
  int32_t result = TrashLogBookIn(place_, settings_);
  int status = 0;
  ASSERT_EQ(waitpid(writer, &status, 0), writer);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(result, -1);
  // A multiset, so a record found both in the log book and in an archive counts twice. The appends
  // continue from LastSerial 400 and must get 401 to 500; a counter lost in the rewrite would show
  // as missing or repeated serials.
  std::multiset<int32_t> seen;
  for (int32_t s : Serials(LogBook())) seen.insert(s);
  for (const std::string& archive : Archives())
    for (int32_t s : Serials(archive)) seen.insert(s);
  ASSERT_EQ(seen.size(), static_cast<size_t>(kOldRecords + kAppends));
  for (int32_t s = 1; s <= kOldRecords + kAppends; ++s) EXPECT_EQ(seen.count(s), 1u) << s;
  EXPECT_EQ(ReadBack(LogBook()).header.LastSerial, kOldRecords + kAppends);
}

}  // namespace
}  // namespace kx
