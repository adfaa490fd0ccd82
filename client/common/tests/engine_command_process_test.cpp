// The engine command sender against a real engine process: commands from two senders at once each
// arrive once and in their order, and a line without an engine gets one started with the command.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <thread>

#include "client/common/engine_command.h"
#include "shared_records/line_record.h"
#include "kxdrv32/core/line_window.h"
#include "platform/msg/msg.h"
#include "platform/process/process.h"
#include "platform/testing/test_env.h"

namespace kx {
namespace {

namespace fs = std::filesystem;
using platform::testing::ScopedEnv;
using platform::testing::TempFolder;

platform::testing::IsolatedObjects gObjects;

constexpr int kWaitMs = 30000;

bool WaitFor(const std::function<bool()>& done, int timeoutMs = kWaitMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

class EngineCommandProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(Program());
    fs::create_directories(Data());
    // The suite's programs and libraries as built, the engine among them.
    for (const fs::directory_entry& entry : fs::directory_iterator(KX_PROGRAM_DIR))
      if (entry.path().filename().string().ends_with(".so")) fs::create_symlink(entry.path(), Program() / entry.path().filename());
    fs::create_symlink(KX_ENGINE, Program() / "kxdrv32");
    std::ofstream(folder_ / "registry.ini") << "[SOFTWARE\\Movra\\MovraFax]\nPath=" << Program().string()
                                            << "\nDataPath=" << Data().string() << "\n";
    std::ofstream(Data() / "movrafax.ini") << "[Modem1]\nProtocol=1\n[MovraDrv1]\nFullProtocol=1\n";
  }
  void TearDown() override {
    if (LineWindow() != 0) SendCommandText(1, false, "/e");
    WaitFor([] { return LineWindow() == 0; }, 5000);
    // An engine this test started that did not stop is ended by its own id (its window's owner in
    // this test's private runtime folder).
    platform::EnumWindows([](const platform::WindowInfo& info) {
      if (info.className == kLineWindowClass && info.processId > 0) kill(info.processId, SIGKILL);
      return true;
    });
  }

  fs::path Program() const { return fs::path(folder_.path()) / "prog"; }
  fs::path Data() const { return fs::path(folder_.path()) / "data"; }
  static uint32_t LineWindow() { return platform::FindWindow(kLineWindowClass); }

  std::string Log() const {
    std::ifstream in(Data() / "Logs" / "PROTCOM0.TXT", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    static const std::regex kContinuation("\r\n[0-9:.]+ \\+ ");
    return std::regex_replace(text, kContinuation, "");
  }
  // The command texts the engine took, in the order it took them.
  std::vector<std::string> TakenCommands() const {
    std::vector<std::string> taken;
    const std::string log = Log();
    static const std::regex kCmdLine("CmdLine=([^\r\n]*)");
    for (std::sregex_iterator it(log.begin(), log.end(), kCmdLine), end; it != end; ++it) taken.push_back((*it)[1]);
    return taken;
  }

  TempFolder folder_;
  ScopedEnv registry_{"KX_REGISTRY_FILE", folder_ / "registry.ini"};
  ScopedEnv noDisplay_{"DISPLAY", std::nullopt};
  ScopedEnv noWayland_{"WAYLAND_DISPLAY", std::nullopt};
};

TEST_F(EngineCommandProcessTest, CommandsOfTwoSendersArriveOnceEachAndInOrder) {
  ASSERT_EQ(SendEngineCommand(1, " /x:1", Program().string(), true, nullptr, nullptr), TEngineCommandResult::EngineStarted);
  ASSERT_TRUE(WaitFor([] { return LineWindow() != 0; }));

  constexpr int kPerSender = 40;
  // A full waiting text is refused whole; a sender tries again once the engine took it.
  auto send = [&](const std::string& command) {
    TEngineCommandResult result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while ((result = SendEngineCommand(1, command, Program().string(), true, nullptr, nullptr)) ==
               TEngineCommandResult::TooLong &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return result;
  };
  auto sender = [&](int base) {
    for (int i = 0; i < kPerSender; ++i) {
      const std::string command = " /x:" + std::to_string(base + i);
      EXPECT_EQ(send(command), TEngineCommandResult::Sent) << command;
      if (i % 7 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
  };
  std::thread a(sender, 1000), b(sender, 2000);
  a.join();
  b.join();
  ASSERT_EQ(send(" /e"), TEngineCommandResult::Sent);
  ASSERT_TRUE(WaitFor([] { return LineWindow() == 0; }));

  std::map<int, int> seen;
  int last[2] = {999, 1999};
  int texts = 0;
  for (const std::string& text : TakenCommands()) {
    if (!text.empty()) ++texts;
    for (std::string_view item : CommandSwitches(text)) {
      if (!item.starts_with("/x:")) continue;
      const int n = std::stoi(std::string(item.substr(3)));
      if (n < 1000) continue;
      ++seen[n];
      int& previous = last[n / 1000 - 1];
      EXPECT_GT(n, previous) << "out of order: " << text;
      previous = n;
    }
  }
  EXPECT_EQ(seen.size(), 2u * kPerSender);
  for (const auto& [n, count] : seen) EXPECT_EQ(count, 1) << n;
  // The engine took the commands in several texts (two senders met while it was busy).
  EXPECT_GT(texts, 1);
}

TEST_F(EngineCommandProcessTest, TheStartedEngineRunsTheCommandWithItsQuotedArguments) {
  const std::string command = " /s:" + CommandArgument("отчёт \"май\".kxf") + " /t:" + DialStringArgument("555-12 34");
  ASSERT_EQ(SendEngineCommand(1, command, Program().string(), true, nullptr, nullptr), TEngineCommandResult::EngineStarted);
  ASSERT_TRUE(WaitFor([] { return LineWindow() != 0; }));
  EXPECT_TRUE(WaitFor([&] { return Log().find("Job 52 (file \"отчёт \"май\".kxf\", number \"5551234\"") != std::string::npos; }))
      << Log();
  ASSERT_EQ(SendEngineCommand(1, " /e", Program().string(), true, nullptr, nullptr), TEngineCommandResult::Sent);
  EXPECT_TRUE(WaitFor([] { return LineWindow() == 0; }));
}

}  // namespace
}  // namespace kx
