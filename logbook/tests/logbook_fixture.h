// What the log book viewer's tests share: a suite installation of their own (registry file,
// program folder of the built programs and libraries, data folder with its Service folder, private
// runtime folder and namespace), log book records made field by field and written by kxlib's own
// log book writer, and the log book read back.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "client/common/ini_file.h"
#include "client/common/log_book_file.h"
#include "client/common/log_lock.h"
#include "client/common/main_ini.h"
#include "client/common/paths.h"
#include "client/common/short_string.h"
#include "client/kxlib/log_book_writer.h"
#include "shared_records/logbook_record.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini.h"
#include "platform/testing/test_env.h"

namespace logbook::testing {

namespace fs = std::filesystem;
using platform::testing::ScopedEnv;

// A session as the tests describe it, its fields in this order.
struct TSession {
  TSession() = default;
  TSession(std::string phone, uint16_t flags = 0, uint16_t result = 0, std::string file = {}, int minute = 0,
           uint16_t line = 1, uint32_t flags2 = 0, int16_t ringType = 0, int32_t owner = 0, uint16_t pages = 0,
           uint16_t pages2 = 0)
      : phone(std::move(phone)), flags(flags), result(result), file(std::move(file)), minute(minute), line(line),
        flags2(flags2), ringType(ringType), owner(owner), pages(pages), pages2(pages2) {}

  std::string phone;
  uint16_t flags = 0;
  uint16_t result = 0;
  std::string file;  // empty: the session left none
  int minute = 0;    // start 2024-03-05 10:<minute>:00
  uint16_t line = 1;
  uint32_t flags2 = 0;
  int16_t ringType = 0;
  int32_t owner = 0;
  uint16_t pages = 0;
  uint16_t pages2 = 0;
};

inline TLogRecord MakeRecord(const TSession& s) {
  TLogRecord record {};
  kx::SetFieldText(record.Phone, platform::Utf8ToCp1251(s.phone));
  kx::SetFieldText(record.FileName, platform::Utf8ToCp1251(s.file));
  record.Flags = s.flags;
  record.Flags2 = s.flags2;
  record.Result = s.result;
  record.Line = s.line;
  record.RingType = s.ringType;
  record.UserId = s.owner;
  record.Pages = s.pages;
  record.Pages2 = s.pages2;
  record.Start = TLogDateTime{2024, 3, 5, 10, static_cast<uint16_t>(s.minute % 60), 0};
  return record;
}

// A private installation; MainIni names its movrafax.ini while it lives.
class TSuiteFolder {
 public:
  TSuiteFolder() {
    root_ = objects_.folder().path();
    data_ = root_ + "/data/";
    fs::create_directories(data_ + "Service");
    fs::create_directories(data_ + "In");
    platform::IniFile(registry_).Update([&](platform::IniEditor& e) {
      e.WriteString("SOFTWARE\\Movra\\MovraFax", "Path", std::string(KX_PROGRAM_DIR) + "/");
      e.WriteString("SOFTWARE\\Movra\\MovraFax", "DataPath", data_);
    });
    kx::DataPath = data_;
    kx::ProgramPath = std::string(KX_PROGRAM_DIR) + "/";
    kx::MainIni = std::make_unique<kx::TIniFile>(data_ + "movrafax.ini");
  }
  ~TSuiteFolder() { kx::MainIni.reset(); }

  std::string LogBook() const { return data_ + "Service/logbook.mlg"; }
  std::string Data() const { return data_; }
  std::string Root() const { return root_; }
  kx::TIniFile& Ini() const { return *kx::MainIni; }

  // A message file of the data folder's In folder that exists.
  std::string MessageFile(const std::string& name) const {
    const std::string path = data_ + "In/" + name;
    platform::IniFile(path).WriteString("x", "y", "z");
    return path;
  }

  // Appends the sessions through kxlib's log book writer, a ring of `limit` records, under the
  // log book lock as every writer does. The serials given.
  std::vector<int32_t> Write(const std::vector<TSession>& sessions, int32_t limit = 10000) const {
    std::vector<TLogRecord> records;
    for (const TSession& session : sessions) records.push_back(MakeRecord(session));
    return WriteRecords(records, limit);
  }
  // The same for records made whole by the caller.
  std::vector<int32_t> WriteRecords(std::vector<TLogRecord> records, int32_t limit = 10000) const {
    std::vector<int32_t> serials;
    auto lock = kx::LockLogBook(false);
    EXPECT_TRUE(lock);
    for (TLogRecord& record : records) {
      std::string error;
      const int32_t serial = kx::AppendLogRecord(record, limit, LogBook(), &error);
      EXPECT_GT(serial, 0) << error;
      serials.push_back(serial);
    }
    return serials;
  }

  kx::TLogBookImage ReadBack() const {
    kx::TLogBookImage image;
    EXPECT_TRUE(kx::ReadLogBook(LogBook(), image));
    return image;
  }
  // The serials of the file's records, in file order.
  std::vector<int32_t> FileSerials() const {
    std::vector<int32_t> serials;
    for (const TLogRecord& record : ReadBack().records) serials.push_back(record.Serial);
    return serials;
  }

 private:
  platform::testing::IsolatedObjects objects_;
  std::string root_;
  std::string data_;
  std::string registry_ = objects_.folder().path() + "/registry.ini";
  ScopedEnv registryFile_{"KX_REGISTRY_FILE", registry_};
};

// The phones (the tests' names of the sessions) of records in the given order.
inline std::vector<std::string> Phones(const std::vector<TLogRecord>& records) {
  std::vector<std::string> phones;
  for (const TLogRecord& record : records) phones.push_back(platform::Cp1251ToUtf8(kx::FieldText(record.Phone)));
  return phones;
}

}  // namespace logbook::testing
