#include "kxdrv32/core/session/interrupted_receptions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <vector>

#include "client/common/short_string.h"
#include "kxdrv32/core/session/session_end.h"
#include "kxdrv32/core/session/tests/session_test_support.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "tools/faxsim/faxsim_client.h"

namespace kxtest {
namespace {

namespace fs = std::filesystem;

// A fax file of `pages` pages of stripes.
bool WriteFax(const std::string& path, int pages) { return faxsim::WriteTestPages(path, pages, 100); }

void SetFileTime(const std::string& path, std::chrono::system_clock::time_point when) {
  fs::last_write_time(path, std::chrono::file_clock::from_sys(when));
}

TLogDateTime LocalStamp(std::chrono::system_clock::time_point when) {
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&t, &local);
  return TLogDateTime{static_cast<uint16_t>(local.tm_year + 1900), static_cast<uint16_t>(local.tm_mon + 1),
                      static_cast<uint16_t>(local.tm_mday),        static_cast<uint16_t>(local.tm_hour),
                      static_cast<uint16_t>(local.tm_min),         static_cast<uint16_t>(local.tm_sec)};
}

class InterruptedReceptionsTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    ctx = OneLine();
    ASSERT_EQ(AllocLogRing(ctx), 0);
    folder = gEngine.dataFolder + "In/";
    fs::remove_all(folder);
    fs::create_directories(folder);
    ctx->settings.recPath = folder;
  }
  void TearDown() override {
    fs::remove_all(folder);
    SessionTest::TearDown();
  }
  // A record of the log book for a fax received at `when` into `file`.
  void Record(const std::string& file, std::chrono::system_clock::time_point when) {
    TLogRecord record{};
    record.Start = LocalStamp(when);
    record.Result = 0;
    record.Pages = record.Pages2 = 1;
    record.Line = 1;
    kx::SetFieldText(record.FileName, platform::Utf8ToCp1251(file));
    ASSERT_GE(CallWriteReport(ctx, &record), 0);
  }
  std::string Logged() {
    std::string all;
    for (const std::string& line : LogRingLines(ctx)) all += line + "\n";
    return all;
  }

  LineContext* ctx = nullptr;
  std::string folder;
  const std::chrono::system_clock::time_point now = std::chrono::system_clock::now();
};

// Since the newest record: a file that a record names, a file older than that record, and a
// file that is no fax are left alone; a file that holds no page is only logged; the fax file
// that came in gets its record, once.
TEST_F(InterruptedReceptionsTest, FaxFileThatCameInSinceTheNewestRecordWithoutOneGetsItsRecordOnce) {
  const std::string named = folder + "f0000001.tif";
  ASSERT_TRUE(WriteFax(named, 1));
  Record(named, now - std::chrono::minutes(10));
  const std::string old = folder + "old.tif";
  ASSERT_TRUE(WriteFax(old, 1));
  SetFileTime(old, now - std::chrono::hours(2));
  std::ofstream(folder + "notes.txt") << "not a fax";
  std::ofstream(folder + "broken.tif") << "not a TIFF either";
  const std::string cut = folder + "f0000002.tif";
  ASSERT_TRUE(WriteFax(cut, 2));
  const auto cutTime = now - std::chrono::minutes(5);
  SetFileTime(cut, cutTime);

  EXPECT_EQ(RecordInterruptedReceptions(ctx), 1);

  std::vector<TLogRecord> records = Records();
  ASSERT_EQ(records.size(), 2u);
  const TLogRecord& r = records[1];
  EXPECT_EQ(Text(r.FileName, sizeof r.FileName), cut);
  EXPECT_EQ(r.Result, kResultReceptionCut);
  EXPECT_EQ(r.Pages, 2);
  EXPECT_EQ(r.Line, 1);
  EXPECT_TRUE(r.Flags & kLogFlagNew);
  EXPECT_FALSE(r.Flags & kLogFlagOutgoing);
  const TLogDateTime stamp = LocalStamp(cutTime);
  EXPECT_EQ(std::memcmp(&r.Start, &stamp, sizeof stamp), 0);
  EXPECT_NE(Logged().find("broken.tif\" has no record and holds no readable page"), std::string::npos) << Logged();
  EXPECT_TRUE(fs::exists(folder + "broken.tif"));

  EXPECT_EQ(RecordInterruptedReceptions(ctx), 0);
  EXPECT_EQ(Records().size(), 2u);
}

// Without a log book every fax file of the receive folder is one without a record, oldest first.
TEST_F(InterruptedReceptionsTest, WithoutALogBookEveryFaxFileGetsARecordOldestFirst) {
  const std::string first = folder + "a.tif";
  const std::string second = folder + "b.tif";
  ASSERT_TRUE(WriteFax(second, 1));
  SetFileTime(second, now - std::chrono::minutes(1));
  ASSERT_TRUE(WriteFax(first, 3));
  SetFileTime(first, now - std::chrono::hours(30));

  EXPECT_EQ(RecordInterruptedReceptions(ctx), 2);

  std::vector<TLogRecord> records = Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(Text(records[0].FileName, sizeof records[0].FileName), first);
  EXPECT_EQ(records[0].Pages, 3);
  EXPECT_EQ(Text(records[1].FileName, sizeof records[1].FileName), second);
  EXPECT_EQ(records[1].Pages, 1);
}

// A link is no file a reception wrote: neither a symbolic link to a fax elsewhere nor a second
// name of one gets a record, though both look like fax files of the folder.
TEST_F(InterruptedReceptionsTest, ALinkToAFaxElsewhereGetsNoRecord) {
  const std::string elsewhere = gEngine.dataFolder + "elsewhere.tif";
  ASSERT_TRUE(WriteFax(elsewhere, 1));
  fs::create_symlink(elsewhere, folder + "linked.tif");
  fs::create_hard_link(elsewhere, folder + "second-name.tif");

  EXPECT_EQ(RecordInterruptedReceptions(ctx), 0);

  EXPECT_TRUE(Records().empty());
  // A long entry whole, without the ring's continuations.
  const std::string logged = std::regex_replace(Logged(), std::regex("\n[0-9:.]+ \\+ "), "");
  for (const char* name : {"linked.tif", "second-name.tif"})
    EXPECT_NE(logged.find(name + std::string("\" has no record, but is no file this engine received: left alone")),
              std::string::npos)
        << logged;
  fs::remove(elsewhere);
}

}  // namespace
}  // namespace kxtest
