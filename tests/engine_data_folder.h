// What a test reads back from the data folder of an engine it runs as a process of its own: the
// log book's records and the line logs.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "client/common/log_book_file.h"
#include "platform/codepage/codepage.h"

namespace kxtest {

// The records of the log book in Service/ (none when it cannot be read).
inline std::vector<TLogRecord> LogBookRecords(const std::string& dataFolder) {
  kx::TLogBookImage image;
  if (!kx::ReadLogBook(dataFolder + "Service/logbook.mlg", image)) return {};
  return image.records;
}

// Every log of Logs/ as UTF-8, a long entry on one line with its continuations.
inline std::string EngineLogs(const std::string& dataFolder) {
  std::string text;
  std::error_code ec;
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(dataFolder + "Logs", ec)) {
    std::ifstream in(entry.path(), std::ios::binary);
    text += platform::Cp1251ToUtf8(std::string(std::istreambuf_iterator<char>(in), {}));
  }
  static const std::regex kContinuation("\r\n[0-9:.]+ \\+ ");
  return std::regex_replace(text, kContinuation, "");
}

}  // namespace kxtest
