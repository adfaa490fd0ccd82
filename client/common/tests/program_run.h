// What the tests that start a built program of the suite share: its command line in the program
// folder, its window found by class, and the broadcast that closes every program of the suite.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "platform/msg/msg.h"
#include "platform/testing/test_env.h"

namespace kx::testing {

// The program `name` of the program folder, then its arguments.
inline std::vector<std::string> ProgramCommand(const std::string& name, const std::vector<std::string>& arguments = {}) {
  std::vector<std::string> command{std::string(KX_PROGRAM_DIR) + "/" + name};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

// A window of the class whose caption starts with `caption`; 0 when none comes within `limit`.
inline platform::WindowId WaitForWindow(const char* className, const std::string& caption = {},
                                        std::chrono::milliseconds limit = std::chrono::seconds(15)) {
  platform::WindowId window = 0;
  platform::testing::WaitFor([&] { return (window = platform::FindWindow(className, caption)) != 0; }, limit);
  return window;
}

// The windows of the class now.
inline size_t WindowCount(const char* className) { return platform::FindWindows(className).size(); }

// KXCloseAllApplMes to every window of the user; false when the message has no number.
inline bool BroadcastCloseAll() {
  const uint32_t closeAll = platform::RegisterWindowMessage("KXCloseAllApplMes");
  if (closeAll == 0) return false;
  platform::BroadcastMessage(closeAll, 0, 0, 3000);
  return true;
}

}  // namespace kx::testing
