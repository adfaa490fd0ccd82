// Test support for the engine: a private data folder, a movrafax.ini written from UTF-8 text in
// the file's code page, a fixed clock, and the engine-wide state put back after each test.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include <unistd.h>

#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/core/settings/language_tables.h"
#include "platform/clock/clock.h"
#include "platform/codepage/codepage.h"

namespace kxtest {

// Whether a line the line's log ring still holds contains `text`; the ring is read under its lock,
// so a running line thread may be writing it.
inline bool LogRingHolds(LineContext* ctx, std::string_view text) {
  for (const std::string& line : LogRingLines(ctx))
    if (line.find(text) != std::string::npos) return true;
  return false;
}

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEngineState();
    ResetEngineTexts();
    static std::atomic<int> serial{0};
    // The process's id: under the address checker the fixture lies at the same address in every
    // test process, which ctest runs side by side.
    folder_ = std::filesystem::temp_directory_path() /
              ("kx-engine-" + std::to_string(getpid()) + "-" + std::to_string(reinterpret_cast<uintptr_t>(this)) +
               "-" + std::to_string(serial++));
    std::filesystem::create_directories(folder_);
    gEngine.dataFolder = folder_.string() + "/";
    gEngine.programFolder = gEngine.dataFolder;
    gEngine.settings.fastIniRead = 1;
    clock_.SetLocalTime(2024, 3, 15, 10, 30, 0, 0);
  }
  void TearDown() override {
    ResetEngineState();
    ResetEngineTexts();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  std::string Path(std::string_view name) const { return gEngine.dataFolder + std::string(name); }

  // Writes a file of the system's own kind: the UTF-8 text in Windows-1251.
  void WriteCp1251(std::string_view name, std::string_view utf8) const {
    std::filesystem::create_directories(std::filesystem::path(Path(name)).parent_path());
    std::ofstream(Path(name), std::ios::binary) << platform::Utf8ToCp1251(utf8);
  }
  void WriteIni(std::string_view utf8) const { WriteCp1251("movrafax.ini", utf8); }

  std::string ReadFile(std::string_view name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  void Touch(std::string_view name) const {
    std::filesystem::create_directories(std::filesystem::path(Path(name)).parent_path());
    std::ofstream(Path(name), std::ios::binary) << "x";
  }

  // A one-line engine, its context made.
  LineContext* OneLine() {
    gEngine.lineSlots = 1;
    gEngine.lineMask = 1;
    EXPECT_EQ(AllocLineContexts(), 0);
    return gEngine.contexts[1];
  }
  // A one-line engine started afresh on the given settings file, its context not read yet.
  LineContext* FreshLine(std::string_view ini, int fastIniRead = 1) {
    ResetEngineState();
    gEngine.dataFolder = folder_.string() + "/";
    gEngine.programFolder = gEngine.dataFolder;
    gEngine.settings.fastIniRead = fastIniRead;
    WriteIni(ini);
    return OneLine();
  }
  // A multi-line engine with `slots` slots and the lines of `mask`.
  void Lines(int slots, int32_t mask) {
    gEngine.lineSlots = slots;
    gEngine.lineMask = mask;
    gEngine.settings.linesMask = mask;
    EXPECT_EQ(AllocLineContexts(), 0);
  }

  std::filesystem::path folder_;
  platform::TestClock clock_{1000};
};

}  // namespace kxtest
