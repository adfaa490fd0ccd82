// What the tests of the engine shell share: one private runtime folder and object namespace for
// the whole test process (a thread's message queue, once opened, lives in one folder), windows
// that keep what they are sent, and a fixture that connects the shell's layers.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "kxdrv32/core/engine_hooks.h"
#include "kxdrv32/core/line_thread.h"
#include "kxdrv32/core/line_window.h"
#include "kxdrv32/core/ring_sound.h"
#include "kxdrv32/core/settings/message_names.h"
#include "kxdrv32/core/run_loop.h"
#include "kxdrv32/core/settings/settings_writers.h"
#include "kxdrv32/core/tests/engine_fixture.h"
#include "kxdrv32/core/tray_window.h"
#include "platform/msg/msg.h"
#include "platform/testing/test_env.h"

namespace kxtest {

inline platform::testing::IsolatedObjects gShellObjects;

// Delivers everything the calling thread's queue holds now.
inline void DrainMessages() {
  platform::Msg msg;
  while (platform::PeekMessage(&msg)) {
    if (msg.message == platform::WM_QUIT) continue;
    platform::DispatchMessage(msg);
  }
}

// A window of this thread that keeps the messages it gets.
class Recorder {
 public:
  explicit Recorder(std::string_view className = "KxTestRecorder", std::string_view caption = "") {
    window_ = platform::CreateWindow(className, caption, [this](uint32_t w, uint32_t m, uint64_t wp, int64_t lp) {
      if (m != platform::WM_CREATE && m != platform::WM_DESTROY && m != platform::WM_TIMER) got_.push_back({w, m, wp, lp});
      return int64_t{0};
    });
  }
  ~Recorder() { platform::DestroyWindow(window_); }
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  uint32_t window() const { return window_; }
  const std::vector<platform::Msg>& got() {
    DrainMessages();
    return got_;
  }
  // The WM_COMMAND codes it got, in order.
  std::vector<uint64_t> Commands() {
    std::vector<uint64_t> codes;
    for (const platform::Msg& m : got())
      if (m.message == platform::WM_COMMAND) codes.push_back(m.wParam);
    return codes;
  }
  int Count(uint32_t message) {
    int n = 0;
    for (const platform::Msg& m : got()) n += m.message == message;
    return n;
  }
  void Clear() {
    DrainMessages();
    got_.clear();
  }

 private:
  uint32_t window_ = 0;
  std::vector<platform::Msg> got_;
};

// The engine's layers connected, the other layers' rows empty, and nothing left behind.
class ShellTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    InstallShellCalls();
  }
  void TearDown() override {
    for (LineContext* ctx : gEngine.contexts)
      if (ctx && ctx->lineWindow) {
        platform::SetWindowUserData(ctx->lineWindow, nullptr);
        platform::DestroyWindow(ctx->lineWindow);
      }
    if (gEngine.trayWindow) {
      uint32_t tray = gEngine.trayWindow;
      gEngine.trayWindow = 0;
      platform::DestroyWindow(tray);
    }
    DrainMessages();
    gLineSetup = LineSetupCalls{};
    gWindowCalls = WindowCalls{};
    StopRingSound();
    gRingSound = RingSoundCalls{};
    gModemLayer = ModemLayerCalls{};
    gSessionReset = SessionResetCalls{};
    gSchedule = ScheduleCalls{};
    gDesktop = DesktopViewCalls{};
    gStartLineThread = &StartLineThread;
    EngineTest::TearDown();
  }
};

}  // namespace kxtest
