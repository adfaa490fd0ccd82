// A suite installation of its own for the tests of kxlib: program and data folders named by a
// registry file of the test, a private runtime folder (so the log book lock of one test process
// never meets another's), and helpers to make and read log book records.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "client/common/ini_file.h"
#include "client/common/log_book_file.h"
#include "client/common/short_string.h"
#include "shared_records/logbook_record.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini.h"

namespace kx::testing {

// Polls `condition` until it holds; false after `limit`.
template <typename Condition>
bool WaitFor(Condition condition, std::chrono::seconds limit = std::chrono::seconds(30)) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class KxLibFolder : public ::testing::Test {
 protected:
  KxLibFolder() {
    char pattern[] = "/tmp/kxlib-XXXXXX";
    root_ = mkdtemp(pattern);
    programPath_ = root_ + "/bin/";
    dataPath_ = root_ + "/data/";
    std::filesystem::create_directories(programPath_);
    std::filesystem::create_directories(dataPath_);
    std::filesystem::create_directories(root_ + "/run");
    setenv("XDG_RUNTIME_DIR", (root_ + "/run").c_str(), 1);
    std::string registry = root_ + "/registry.ini";
    platform::IniFile(registry).WriteString("SOFTWARE\\Movra\\MovraFax", "Path", programPath_);
    platform::IniFile(registry).WriteString("SOFTWARE\\Movra\\MovraFax", "DataPath", dataPath_);
    setenv("KX_REGISTRY_FILE", registry.c_str(), 1);
  }
  ~KxLibFolder() override { std::filesystem::remove_all(root_); }

  std::string LogBook() const { return dataPath_ + "Service/logbook.mlg"; }
  TIniFile Settings() const { return TIniFile(dataPath_ + "movrafax.ini"); }

  // Makes `name` of the program folder a link to a library built in the tree.
  void InstallLibrary(const std::string& builtPath, const std::string& name) const {
    std::filesystem::create_symlink(builtPath, programPath_ + name);
  }

 public:
  static TLogRecord Record(const std::string& phone, uint16_t flags = 0, const std::string& file = "") {
    TLogRecord record {};
    SetFieldText(record.Phone, platform::Utf8ToCp1251(phone));
    SetFieldText(record.FileName, platform::Utf8ToCp1251(file));
    record.Flags = flags;
    record.Line = 1;
    return record;
  }

 protected:
  TLogBookImage ReadBack() const {
    TLogBookImage image;
    EXPECT_TRUE(ReadLogBook(LogBook(), image));
    return image;
  }

  // Serials of the records, in the file's order.
  static std::vector<int32_t> Serials(const TLogBookImage& image) {
    std::vector<int32_t> serials;
    for (const TLogRecord& record : image.records) serials.push_back(record.Serial);
    return serials;
  }

  std::string root_;
  std::string programPath_;
  std::string dataPath_;
};

}  // namespace kx::testing
