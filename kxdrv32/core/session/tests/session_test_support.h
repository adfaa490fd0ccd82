// Test support for the session end: the engine's shell fixture with the real log book library
// loaded once for the test process. kxlib reads its folders when it is loaded, so every test of
// the process shares one data folder, emptied before each test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "client/common/log_book_file.h"
#include "kxdrv32/core/engine_libraries.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "platform/codepage/codepage.h"
#include "kxdrv32/core/tests/shell_test_support.h"
#include "platform/ini/ini.h"
#include "platform/testing/test_env.h"

namespace kxtest {

inline const std::string& KxlibDataFolder() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/kx-session-XXXXXX";
    std::string root = mkdtemp(pattern);
    platform::testing::RemoveAtExit(root);
    std::string registry = root + "/registry.ini";
    platform::IniFile(registry).WriteString("SOFTWARE\\Movra\\MovraFax", "Path", std::string(KX_PROGRAM_DIR) + "/");
    platform::IniFile(registry).WriteString("SOFTWARE\\Movra\\MovraFax", "DataPath", root + "/data/");
    setenv("KX_REGISTRY_FILE", registry.c_str(), 1);
    std::filesystem::create_directories(root + "/data/Service");
    return root + "/data/";
  }();
  return folder;
}

// The engine on the test process's data folder, its log book empty and kxlib's WriteReport bound
// (kxlib is loaded once for the process).
inline void UseKxlibDataFolder() {
  const std::string& data = KxlibDataFolder();
  std::error_code ec;
  std::filesystem::remove(data + "Service/logbook.mlg", ec);
  gEngine.dataFolder = data;
  gEngine.settings.title = "MovraFax & Voice";
  if (!gLibraries.writeReport) {
    std::string error;
    ASSERT_TRUE(gLibraries.kxlib.Load(std::string(KX_PROGRAM_DIR) + "/libkxlib.so", &error)) << error;
    gLibraries.writeReport = gLibraries.kxlib.Bind<WriteReportFn>("WriteReport", &error);
    ASSERT_NE(gLibraries.writeReport, nullptr) << error;
  }
}

class SessionTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    std::error_code ec;
    std::filesystem::remove(KxlibDataFolder() + "movrafax.ini", ec);
    UseKxlibDataFolder();
  }

  std::vector<TLogRecord> Records() const {
    kx::TLogBookImage image;
    if (!kx::ReadLogBook(gEngine.dataFolder + "Service/logbook.mlg", image)) return {};
    return image.records;
  }

  static std::string Text(const char* field, size_t size) {
    return platform::Cp1251ToUtf8(std::string_view(field, strnlen(field, size)));
  }
};

using SettingsRows = std::vector<std::array<std::string, 3>>;  // "Section", "Key", "Value"

// Line 1 of a one-line engine on the data folder: the settings written into movrafax.ini first,
// then the line's context with its log ring and a private line record. Null when it failed.
inline LineContext* OneEngineLine(const SettingsRows& settings) {
  platform::IniFile ini(gEngine.dataFolder + "movrafax.ini");
  for (const auto& [section, key, value] : settings)
    if (!ini.WriteString(section, key, value)) {
      ADD_FAILURE() << "cannot write " << section << "/" << key;
      return nullptr;
    }
  gEngine.lineSlots = 1;
  gEngine.lineMask = 1;
  if (AllocLineContexts() != 0) return nullptr;
  LineContext* ctx = gEngine.contexts[1];
  if (AllocLogRing(ctx) != 0) return nullptr;
  ctx->privateRecord = std::make_unique<LineRecord>();
  ctx->statusRecord = ctx->commandRecord = ctx->privateRecord.get();
  return ctx;
}

// The records of the data folder's log book (none when it cannot be read).
inline std::vector<TLogRecord> LogBookRecords() {
  kx::TLogBookImage image;
  if (!kx::ReadLogBook(gEngine.dataFolder + "Service/logbook.mlg", image)) return {};
  return image.records;
}

// The line's log file as text.
inline std::string EngineLogText(LineContext* ctx) {
  std::ifstream in(LogFilePath(ctx, false), std::ios::binary);
  std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return platform::Cp1251ToUtf8(log);
}

// The paths of the files in a folder.
inline std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path().string());
  return files;
}

// Polls `condition` until it holds; false after a generous limit (the machine may be busy).
template <class Condition>
bool WaitUntil(Condition condition, std::chrono::seconds limit = std::chrono::seconds(60)) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace kxtest
