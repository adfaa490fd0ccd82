// Bench program: time from starting movrafax to its window attached to the engine's line record
// (the engine started by the program itself), on a fresh data folder each run; then the program is
// closed and the engine ends. Prints each run and the median in milliseconds.
#include <algorithm>
#include <cstdio>

#include "platform/msg/message_ids.h"
#include "movrafax/tests/run_support.h"

int main(int argc, char** argv) {
  using namespace movrafax::testing;
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  std::vector<double> times;
  // One private suite for all runs: the message layer keeps the runtime folder it first found.
  PrivateSuite suite;
  for (int run = 0; run < runs; ++run) {
    std::filesystem::remove_all(suite.data_);
    std::filesystem::create_directories(suite.data_);
    const auto start = std::chrono::steady_clock::now();
    Child program(suite.Program());
    platform::SharedMemory record;
    const platform::WindowId window = WaitForAttachedWindow(record, 30s);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!window) {
      std::printf("run %d: the window was never attached\n", run + 1);
      return 1;
    }
    std::printf("run %d: %.1f ms\n", run + 1, ms);
    std::fflush(stdout);
    times.push_back(ms);
    platform::PostMessage(window, platform::WM_CLOSE, 0, 0);
    WaitForExit(program, 15s);
    WaitFor([] { return OurEngines().empty(); }, 15s);
  }
  std::sort(times.begin(), times.end());
  std::printf("median start to attached window: %.1f ms over %d runs\n", times[times.size() / 2], runs);
  return 0;
}
