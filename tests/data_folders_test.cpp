// One spelling of the data folder's subfolders for the engine, kxcore32, kxlib and kxcommon. Over a
// data folder as a user may have it (new, left by a build that spelt Service two ways, or copied
// from Windows in capitals), each of them finds the files already there and puts what it adds
// where the others look for it, and none makes a folder of a second spelling.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "client/common/ini_file.h"
#include "client/common/log_book_file.h"
#include "client/common/record_file.h"
#include "client/kxcommon/kxcommon.h"
#include "client/kxlib/kxlib.h"
#include "client/kxlib/tests/kxlib_fixture.h"
#include "kxcore32/kxcore32.h"
#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/settings/engine_settings.h"
#include "platform/binder/binder.h"
#include "platform/paths/data_folders.h"

namespace {

namespace fs = std::filesystem;

constexpr TLogDateTime kLongAgo {2001, 1, 1, 9, 0, 0};

// A data folder as the user has it: the folders and the files the suite left in them.
struct TLayout {
  const char* name;
  const char* scheduleFolder;  // holding two jobs already, or null
  const char* logBookFolder;   // holding a log book of three records already, or null
  std::vector<std::string> otherFolders;
  // Where each library is expected to work.
  const char* expectedSchedule;
  const char* expectedLogBook;
  const char* expectedLogs;
};

const TLayout kLayouts[] = {
    {"a new data folder", nullptr, nullptr, {}, "Service/", "Service/", "Logs/"},
    {"an older build's two spellings", "service/", "Service/", {}, "service/", "Service/", "Logs/"},
    {"a copy from Windows in capitals", "SERVICE/", "SERVICE/", {"LOGS/", "TEMP/"}, "SERVICE/", "SERVICE/", "LOGS/"},
};

// An installation of the suite of its own (kxlib's test fixture) with the three libraries.
class DataFolderSpelling : public kx::testing::KxLibFolder {
 protected:
  DataFolderSpelling() : program_(programPath_), data_(dataPath_) {
    for (const char* library : {"kxcore32", "kxlib", "kxcommon"}) {
      std::string file = platform::SharedLibraryFileName(library);
      InstallLibrary(std::string(KX_PROGRAM_DIR) + "/" + file, file);
    }
    Settings().WriteInteger("Report", "KeepDays", 30);
    gEngine.dataFolder = data_;
  }

  void Make(const TLayout& layout) const {
    for (const std::string& folder : layout.otherFolders) fs::create_directories(data_ + folder);
    if (layout.scheduleFolder) {
      fs::create_directories(data_ + layout.scheduleFolder);
      std::vector<ScheduleJob> jobs(2);
      std::vector<ScheduleJobDetail> details(2);
      for (ScheduleJob& job : jobs) job.flags = SCHEDULE_DONE;
      std::ofstream(data_ + layout.scheduleFolder + SCHEDULE_JOB_FILE, std::ios::binary)
          .write(reinterpret_cast<const char*>(jobs.data()), static_cast<std::streamsize>(jobs.size() * sizeof jobs[0]));
      std::ofstream(data_ + layout.scheduleFolder + SCHEDULE_DETAIL_FILE, std::ios::binary)
          .write(reinterpret_cast<const char*>(details.data()),
                 static_cast<std::streamsize>(details.size() * sizeof details[0]));
    }
    if (layout.logBookFolder) {
      fs::create_directories(data_ + layout.logBookFolder);
      std::vector<TLogRecord> records;
      for (int32_t serial = 1; serial <= 3; ++serial) records.push_back(Record(serial));
      TLogBookHeader header {};
      header.LastSerial = 3;
      header.NextSlot = 1;
      ASSERT_TRUE(kx::ReplaceFileAtomically(data_ + layout.logBookFolder + kLogBookFileName,
                                            kx::LogBookBytes(header, records)));
    }
  }

  // An old sent record: no report card, no printing, and old enough for the trash.
  static TLogRecord Record(int32_t serial) {
    TLogRecord record = KxLibFolder::Record("5551234", kLogFlagOutgoing);
    record.Serial = serial;
    record.Result = 8;
    record.Start = kLongAgo;
    return record;
  }

  // The folders of the data folder: those each library found or made.
  std::set<std::string> Folders() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(data_))
      if (entry.is_directory()) names.insert(entry.path().filename().string());
    return names;
  }

  const std::string program_, data_;
};

TEST_F(DataFolderSpelling, EveryLibraryWorksInTheFoldersTheOthersUse) {
  for (const TLayout& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    for (const auto& entry : fs::directory_iterator(data_))
      if (entry.is_directory()) fs::remove_all(entry.path());
    Make(layout);
    const int32_t jobsBefore = layout.scheduleFolder ? 2 : 0;
    const int32_t recordsBefore = layout.logBookFolder ? 3 : 0;

    // The engine's paths.
    EXPECT_EQ(DataFilePath(platform::kServiceFolderName, kLogBookFileName), data_ + layout.expectedLogBook + kLogBookFileName);
    EXPECT_EQ(DataFilePath(platform::kServiceFolderName, SCHEDULE_JOB_FILE),
              data_ + layout.expectedSchedule + SCHEDULE_JOB_FILE);
    EXPECT_EQ(DataFilePath(platform::kLogsFolderName, "LOG_01.TXT"), data_ + layout.expectedLogs + "LOG_01.TXT");

    // kxcore32 reads the jobs already there and adds one beside them.
    platform::SharedLibrary kxcore32;
    ASSERT_TRUE(kxcore32.Load(program_ + platform::SharedLibraryFileName("kxcore32")));
    ScheduleStats stats {};
    ASSERT_EQ(kxcore32.Bind<int32_t(ScheduleStats*)>("GetStatShedule")(&stats), 0);
    EXPECT_EQ(stats.records, static_cast<uint32_t>(jobsBefore));
    ScheduleJob job {};
    ScheduleJobDetail detail {};
    job.flags = SCHEDULE_IMMEDIATE;
    ASSERT_EQ(kxcore32.Bind<int32_t(const ScheduleJob*, const ScheduleJobDetail*)>("PutInShedule")(&job, &detail), 0);
    EXPECT_EQ(fs::file_size(data_ + layout.expectedSchedule + SCHEDULE_JOB_FILE), (jobsBefore + 1) * sizeof(ScheduleJob));
    EXPECT_EQ(fs::file_size(data_ + layout.expectedSchedule + SCHEDULE_DETAIL_FILE),
              (jobsBefore + 1) * sizeof(ScheduleJobDetail));

    // kxlib appends to the log book there is, and kxcommon archives from it beside it.
    {
      platform::SharedLibrary kxlib;
      ASSERT_TRUE(kxlib.Load(program_ + platform::SharedLibraryFileName("kxlib")));
      TLogRecord record = Record(0);
      EXPECT_EQ(kxlib.Bind<std::remove_pointer_t<WriteReportProc>>("WriteReport")(&record), recordsBefore + 1);
    }
    EXPECT_EQ(fs::file_size(data_ + layout.expectedLogBook + kLogBookFileName),
              (recordsBefore + 2) * sizeof(TLogRecord));
    {
      platform::SharedLibrary kxcommon;
      ASSERT_TRUE(kxcommon.Load(program_ + platform::SharedLibraryFileName("kxcommon")));
      EXPECT_EQ(kxcommon.Bind<std::remove_pointer_t<TrashLogBookProc>>("TrashLogBook")(), -1);
    }
    std::vector<std::string> archives;
    for (const auto& entry : fs::directory_iterator(data_ + layout.expectedLogBook))
      if (entry.path().extension() == ".mlg" && entry.path().filename() != kLogBookFileName)
        archives.push_back(entry.path().filename().string());
    EXPECT_EQ(archives.size(), 1u);

    std::set<std::string> expected {fs::path(layout.expectedSchedule).parent_path().string(),
                                    fs::path(layout.expectedLogBook).parent_path().string()};
    for (const std::string& folder : layout.otherFolders) expected.insert(fs::path(folder).parent_path().string());
    EXPECT_EQ(Folders(), expected);
  }
}

}  // namespace
