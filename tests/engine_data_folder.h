// The data folder of an engine a test runs as a process of its own: the settings of a service
// engine on a simulated line, and what the test reads back, the log book's records and the logs.
#pragma once

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "client/common/log_book_file.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini.h"

namespace kxtest {

// The suite's registry stand-in at `registry`: the built programs' folder and `dataFolder`. True
// when it was written.
inline bool WriteSuiteRegistry(const std::string& registry, const std::string& dataFolder) {
  platform::IniFile keys(registry);
  return keys.WriteString("SOFTWARE\\Movra\\MovraFax", "Path", std::string(KX_PROGRAM_DIR) + "/") &&
         keys.WriteString("SOFTWARE\\Movra\\MovraFax", "DataPath", dataFolder);
}

// movrafax.ini of an engine with one line on the modem at `line`, its received faxes in In/, and
// the settings rows of `extra` (section, key, value) besides. True when it was written.
inline bool WriteLineSettings(const std::string& dataFolder, const std::string& line,
                              const std::vector<std::array<std::string, 3>>& extra) {
  platform::IniFile settings(dataFolder + "movrafax.ini");
  int code = 0;
  return settings.Update(
      [&](platform::IniEditor& e) {
        e.WriteString("Modem1", "COMPort", "9");
        e.WriteString("Modem1", "COMDevice", line);
        e.WriteString("Modem1", "Protocol", "1");
        e.WriteString("Receive1", "RecPath", dataFolder + "In/");
        for (const auto& [section, key, value] : extra) e.WriteString(section, key, value);
      },
      &code);
}

// The same for a service engine.
inline bool WriteServiceLineSettings(const std::string& dataFolder, const std::string& line,
                                     std::vector<std::array<std::string, 3>> extra) {
  extra.insert(extra.begin(), {{"MovraDrv", "NTService", "3"}, {"MovraDrv1", "FullProtocol", "1"}});
  return WriteLineSettings(dataFolder, line, extra);
}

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

// How many command texts beginning with `command` the engine's logs show it took ("/c": the
// settings read again).
inline int EngineCommandsTaken(const std::string& dataFolder, const std::string& command) {
  const std::string logs = EngineLogs(dataFolder), line = "CmdLine=" + command;
  int count = 0;
  for (size_t at = logs.find(line); at != std::string::npos; at = logs.find(line, at + 1)) ++count;
  return count;
}

}  // namespace kxtest
