// The real program on the real engine for tests and benchmarks: movrafax started offscreen with
// a registry, runtime folder and namespace of the caller's own.
#pragma once

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "shared_records/line_record.h"
#include "platform/ini/ini.h"
#include "platform/msg/msg.h"
#include "platform/shm/shared_memory.h"
#include "platform/testing/test_env.h"

namespace movrafax::testing {

using namespace std::chrono_literals;
using platform::testing::Child;
using platform::testing::ScopedEnv;

using platform::testing::WaitFor;
using platform::testing::WaitForExit;

// The registry of an installed suite: the program folder of this build and the data folder.
// The line of `dataFolder` as set up before, so that the first start's settings dialog stays shut.
inline void MarkLineSetUp(const std::string& dataFolder) {
  std::filesystem::create_directories(dataFolder);
  platform::IniFile(dataFolder + "movrafax.ini").Update([](platform::IniEditor& e) {
    if (e.ReadString("MovraDrv1", "ResetSpeed", "").empty()) e.WriteString("MovraDrv1", "ResetSpeed", "1");
  });
}

// `lineSetUp`: see MarkLineSetUp; a first start is tested without it.
inline void RegisterSuite(const std::string& registryFile, const std::string& dataFolder, bool lineSetUp = true) {
  platform::IniFile(registryFile).Update([&](platform::IniEditor& e) {
    e.WriteString("SOFTWARE\\Movra\\MovraFax", "Path", std::string(KX_PROGRAM_DIR) + "/");
    e.WriteString("SOFTWARE\\Movra\\MovraFax", "DataPath", dataFolder);
  });
  if (lineSetUp) MarkLineSetUp(dataFolder);
  // A user who declined the fax printer before: a start on a machine without it asks nothing.
  platform::IniFile(dataFolder + "movrafax.ini").Update([](platform::IniEditor& e) {
    if (e.ReadString("History", "AskPrinterInstall", "").empty()) e.WriteString("History", "AskPrinterInstall", "0");
  });
}

// The processes of this build's `program` started in this test's namespace (other test processes
// and other builds may run the same program meanwhile).
inline std::vector<pid_t> OurPrograms(const std::string& program) {
  const std::string path = std::filesystem::weakly_canonical(std::string(KX_PROGRAM_DIR) + "/" + program).string();
  std::vector<pid_t> found;
  for (pid_t pid : platform::testing::ProcessesOfNamespace(std::getenv("KX_NAMESPACE"))) {
    std::error_code error;
    if (std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).string() == path)
      found.push_back(pid);
  }
  return found;
}

// The kxdrv32 processes of this test's namespace.
inline std::vector<pid_t> OurEngines() { return OurPrograms("kxdrv32"); }

class PrivateSuite {
 public:
  PrivateSuite() {
    data_ = objects_.folder().path() + "/data/";
    RegisterSuite(registry_, data_);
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

// The main window's id once line 1's record names it, else 0.
inline platform::WindowId WaitForAttachedWindow(platform::SharedMemory& record, std::chrono::milliseconds limit) {
  platform::WindowId window = 0;
  WaitFor([&] {
    window = platform::FindWindow("TKXForm1", "MovraFax");
    return window != 0 && record.Open("MovraFax_MMF1") && record.size() >= sizeof(LineRecord) &&
           static_cast<const LineRecord*>(record.data())->mainWindow == window;
  }, limit);
  return record.mapped() && static_cast<const LineRecord*>(record.data())->mainWindow == window ? window : 0;
}

}  // namespace movrafax::testing
