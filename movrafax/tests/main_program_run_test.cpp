// The real program on the real engine: movrafax started offscreen with a registry, runtime folder
// and namespace of the test's own.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "kxdrv32/core/line_record.h"
#include "platform/ini/ini.h"
#include "platform/msg/message_ids.h"
#include "platform/msg/msg.h"
#include "platform/shm/shared_memory.h"
#include "platform/testing/test_env.h"

namespace {

using namespace std::chrono_literals;
using platform::testing::Child;
using platform::testing::ScopedEnv;

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(20ms);
  }
  return condition();
}

// The exit code, or -1 when the child is still running after `limit`.
int WaitForExit(Child& child, std::chrono::milliseconds limit) {
  int code = -1;
  WaitFor([&] {
    int status = 0;
    if (waitpid(child.pid(), &status, WNOHANG) != child.pid()) return false;
    code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
  }, limit);
  return code;
}

// The kxdrv32 processes of this test's namespace.
std::vector<pid_t> OurEngines() {
  const std::string engine = std::filesystem::weakly_canonical(std::string(KX_PROGRAM_DIR) + "/kxdrv32").string();
  const std::string mark = std::string("KX_NAMESPACE=") + std::getenv("KX_NAMESPACE");
  std::vector<pid_t> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code error;
    if (std::filesystem::read_symlink(entry.path() / "exe", error).string() != engine) continue;
    std::ifstream environment(entry.path() / "environ", std::ios::binary);
    std::string variable;
    while (std::getline(environment, variable, '\0'))
      if (variable == mark) found.push_back(std::stoi(name));
  }
  return found;
}

class MainProgramRun : public ::testing::Test {
 protected:
  MainProgramRun() {
    data_ = objects_.folder().path() + "/data/";
    std::filesystem::create_directories(data_);
    platform::IniFile(registry_).Update([&](platform::IniEditor& e) {
      e.WriteString("SOFTWARE\\Movra\\MovraFax", "Path", std::string(KX_PROGRAM_DIR) + "/");
      e.WriteString("SOFTWARE\\Movra\\MovraFax", "DataPath", data_);
    });
  }
  std::vector<std::string> Program() const { return {std::string(KX_PROGRAM_DIR) + "/movrafax"}; }

  platform::testing::IsolatedObjects objects_;
  std::string registry_ = objects_.folder().path() + "/registry.ini";
  ScopedEnv registryFile_{"KX_REGISTRY_FILE", registry_};
  ScopedEnv platform_{"QT_QPA_PLATFORM", "offscreen"};
  ScopedEnv display_{"DISPLAY", std::nullopt};
  ScopedEnv wayland_{"WAYLAND_DISPLAY", std::nullopt};
  std::string data_;
};

TEST_F(MainProgramRun, StartsTheEngineAttachesItsWindowAndEndsTheEngineOnClose) {
  Child first(Program());
  ASSERT_TRUE(first.started());
  platform::WindowId window = 0;
  ASSERT_TRUE(WaitFor([&] { return (window = platform::FindWindow("TKXForm1", "MovraFax")) != 0; }, 15s));

  platform::SharedMemory record;
  ASSERT_TRUE(WaitFor([&] {
    return record.Open("MovraFax_MMF1") && record.size() >= sizeof(LineRecord) &&
           static_cast<const LineRecord*>(record.data())->mainWindow == window;
  }, 15s)) << "the engine's record never named the main window";
  const std::vector<pid_t> engines = OurEngines();
  ASSERT_EQ(engines.size(), 1u) << "movrafax starts one kxdrv32";

  // The first start completed the settings file and made the data folders.
  platform::IniFile settings(data_ + "movrafax.ini");
  EXPECT_EQ(settings.ReadString("Modem1", "Class", ""), "1");
  EXPECT_EQ(settings.ReadString("Receive1", "Rings", ""), "2");
  EXPECT_TRUE(std::filesystem::is_directory(data_ + "Spool"));

  // A document whose name a blank-joined command line would split.
  const std::string document = objects_.folder().path() + "/my \"offer\" 1.tif";
  std::ofstream(document) << "II*";
  std::vector<std::string> withDocument = Program();
  withDocument.push_back(document);
  Child second(withDocument);
  EXPECT_EQ(WaitForExit(second, 10s), 0) << "a second instance must hand over and end";
  EXPECT_EQ(platform::FindWindows("TKXForm1", "MovraFax").size(), 1u);
  EXPECT_TRUE(WaitFor([&] {
    for (const auto& entry : std::filesystem::directory_iterator(data_ + "Spool"))
      if (entry.path().filename().string().rfind("parstr-", 0) == 0) return false;
    return true;
  }, 5s)) << "the first instance did not take the hand-over";

  ASSERT_TRUE(platform::PostMessage(window, platform::WM_CLOSE, 0, 0));
  EXPECT_EQ(WaitForExit(first, 15s), 0);
  EXPECT_EQ(settings.ReadString("History", "LastFileName", ""), document);
  EXPECT_EQ(static_cast<const LineRecord*>(record.data())->mainWindow, 0u);
  // " /e": the engine ends and its window goes.
  EXPECT_TRUE(WaitFor([] { return platform::FindWindows("TKXForm1").empty(); }, 5s));
  EXPECT_TRUE(WaitFor([&] { return OurEngines().empty(); }, 15s)) << "the engine did not end after the close";
}

}  // namespace
