#include "kxdrv32/core/service_mode.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "kxcore32/kxcore32.h"
#include "kxdrv32/core/engine_hooks.h"
#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "shared_records/line_record.h"
#include "kxdrv32/core/run_loop.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/core/settings/engine_settings.h"
#include "platform/codepage/codepage.h"
#include "platform/msg/msg.h"
#include "platform/process/process.h"
#include "platform/service/service_notify.h"
#include "platform/service/systemd_service.h"

namespace {

constexpr std::string_view kServiceSwitch = "/&service";
constexpr std::string_view kServiceName = "KxDrv32";
// The stop of a running engine may take this long: its line jobs hang up and write their records.
constexpr const char* kStopTimeExtension = "EXTEND_TIMEOUT_USEC=29000000";
constexpr int kDesktopEngineStopPauseMs = 300;

std::atomic<int> gStopSignal{0};
std::atomic<bool> gReady{false};
bool gStopTaken = false;

// The stop signals are taken by one thread of their own, so that no line thread's port wait or
// file write is ever cut short by them.
void WatchStopSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&set, signal);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread([set] {
    for (;;) {
      int signal = 0;
      if (sigwait(&set, &signal) != 0) continue;
      // The engine's next step (every 110 ms) takes the stop up.
      gStopSignal.store(signal, std::memory_order_release);
    }
  }).detach();
}

std::string LineCountStatus() {
  const int lines = IsMultiLine() ? ServedLineCount() : 1;
  return "STATUS=Serving " + std::to_string(lines) + (lines == 1 ? " line" : " lines");
}

void EngineReady() {
  gReady = true;
  platform::NotifyServiceManager("READY=1\n" + LineCountStatus());
}

// The service manager's stop, or a desktop engine's end with the session: the engine closes
// through its tray window as on an exit command, ending every line's job first; it does not start
// itself again.
void ServiceTick() {
  const int signal = gStopSignal.load(std::memory_order_acquire);
  if (!signal || gStopTaken) return;
  gStopTaken = true;
  LineContext* mainContext = gEngine.contexts[0];
  const bool running = mainContext && !mainContext->log.ring.empty();
  if (mainContext) {
    if (!gEngine.serviceMode)
      LogText(mainContext, std::string("Stop signal ") + sigabbrev_np(signal) + ": the engine ends as on /e");
    else
      LogText(mainContext, signal == SIGTERM ? "SERVICE_CONTROL_STOP" : "SERVICE_CONTROL_SHUTDOWN");
    FlushLog(mainContext, kFlushRingOnly);
  }
  gEngine.restartFlag = 0;
  if (gEngine.serviceMode) {
    std::string state = "STOPPING=1\nSTATUS=Stopping: the lines end their jobs";
    if (running) state += std::string("\n") + kStopTimeExtension;
    platform::NotifyServiceManager(state);
  }
  platform::PostMessage(gEngine.trayWindow, platform::WM_CLOSE, 0, 0);
}

int ServiceMain() {
  WatchStopSignals();
  platform::NotifyServiceManager("STATUS=Starting");
  RunEngine(1, {});
  if (!gReady) {
    platform::NotifyServiceManager("STATUS=The engine could not start; its log tells why");
    std::fprintf(stderr, "kxdrv32: the service engine could not start (see the logs of %sLogs)\n",
                 gEngine.dataFolder.c_str());
    return -1;
  }
  platform::NotifyServiceManager("STATUS=Stopped");
  return 2;
}

// Installs and starts the service: directly for an administrator, otherwise through the suite's
// privileged helper, which is not waited for.
int InstallAndStartService(int startType) {
  const char* option = startType == platform::kServiceAutoStart ? "1" : "0";
  if (platform::CanManageServices()) {
    const int32_t result = InstallKXService(option);
    if (result == 0) return 0;
    if (result == -1) return 1;
  }
  const std::string action = startType == platform::kServiceAutoStart ? "service-install-auto" : "service-install";
  if (platform::StartDetached({"pkexec", ProgramFilePath("kxelevation"), action}) != 0) {
    std::fprintf(stderr, "kxdrv32: the service cannot be installed: no administrator rights and no pkexec\n");
    return -1;
  }
  return 0;
}

// Stops and removes the service when the engine moves back to the desktop.
int RemoveServiceLocal() {
  if (platform::CanManageServices()) return RemoveService(std::string(kServiceName).c_str()) >= 0 ? 0 : -1;
  return platform::StartDetached({"pkexec", ProgramFilePath("kxelevation"), "service-remove"}) == 0 ? 0 : -1;
}

}  // namespace

bool IsServiceStart(std::string_view commandLine) { return platform::Cp1251EqualNoCase(commandLine, kServiceSwitch); }

int RunAsService(std::string_view commandLine) {
  if (IsServiceStart(commandLine)) return ServiceMain();
  const int state = platform::QueryServiceState(kServiceName);
  if (state == platform::kServiceRunning || state == platform::kServiceStartPending || EngineOfModeRuns(true)) return 0;
  // A desktop engine makes room for the service.
  if (platform::FindRunningProgram("kxdrv32", true)) {
    SendCommandText(1, false, "/~~ /e");
    std::this_thread::sleep_for(std::chrono::milliseconds(kDesktopEngineStopPauseMs));
  }
  int32_t autoRun;
  {
    std::lock_guard lock(gEngine.settingsLock);
    autoRun = gEngine.settings.autoRun;
  }
  const int result = InstallAndStartService(autoRun ? platform::kServiceAutoStart : platform::kServiceDemandStart);
  // Once started, the service engine takes this start's command line.
  return result;
}

void InstallServiceCalls() {
  gService.runAsService = &RunAsService;
  gService.isServiceStart = &IsServiceStart;
  gService.removeService = &RemoveServiceLocal;
  gService.engineReady = &EngineReady;
  gService.tick = &ServiceTick;
  gService.watchStopSignals = &WatchStopSignals;
}
