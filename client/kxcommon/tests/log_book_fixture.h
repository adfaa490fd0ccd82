// A data folder with a log book for the tests of kxcommon, its own runtime folder (so the log book
// lock of one test process never meets another's), and a writer that appends the way the engine's
// session end does.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "client/common/log_book_file.h"
#include "client/common/log_lock.h"
#include "client/common/record_file.h"
#include "client/common/short_string.h"
#include "platform/codepage/codepage.h"

namespace kx::testing {

class LogBookFolder : public ::testing::Test {
 protected:
  LogBookFolder() {
    char pattern[] = "/tmp/kxlogbook-XXXXXX";
    root_ = mkdtemp(pattern);
    dataPath_ = root_ + "/data/";
    std::filesystem::create_directories(dataPath_ + "Service");
    std::filesystem::create_directories(root_ + "/run");
    setenv("XDG_RUNTIME_DIR", (root_ + "/run").c_str(), 1);
  }
  ~LogBookFolder() override { std::filesystem::remove_all(root_); }

  std::string LogBook() const { return dataPath_ + "Service/logbook.mlg"; }

  static TLogRecord Record(int32_t serial, const std::string& file, TLogDateTime start, uint16_t flags = 0) {
    TLogRecord record {};
    record.Serial = serial;
    record.Start = start;
    record.Flags = flags;
    SetFieldText(record.FileName, platform::Utf8ToCp1251(file));
    return record;
  }

  void WriteLogBook(const std::vector<TLogRecord>& records, int32_t nextSlot = 1) {
    TLogBookHeader header {};
    header.NextSlot = nextSlot;
    for (const TLogRecord& r : records) header.LastSerial = std::max(header.LastSerial, r.Serial);
    ASSERT_TRUE(ReplaceFileAtomically(LogBook(), LogBookBytes(header, records)));
  }

  TLogBookImage ReadBack(const std::string& path) const {
    TLogBookImage image;
    EXPECT_TRUE(ReadLogBook(path, image));
    return image;
  }

  // Appends under the lock as the session-end writer does; the serial it gave, or -1.
  static int32_t Append(const std::string& logBook, TLogRecord record) {
    auto lock = LockLogBook(false);
    if (!lock) return -1;
    TRecordFile file(kLogRecordSize);
    if (!file.Open(logBook, TRecordFile::Mode::ReadWrite)) return -1;
    TLogBookHeader header;
    if (!file.Read(0, &header)) return -1;
    record.Serial = ++header.LastSerial;
    header.NextSlot = 1;
    if (!file.Append(&record) || !file.Write(0, &header)) return -1;
    return record.Serial;
  }

  std::string root_;
  std::string dataPath_;
};

}  // namespace kx::testing
