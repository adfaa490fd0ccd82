#include "kxdrv32/core/engine_state.h"

#include "kxdrv32/core/line_context.h"

EngineState gEngine;

uint32_t EngineTickMs() { return platform::TickCount(); }

LocalTime EngineLocalTime() { return platform::LocalTimeNow(); }

uint32_t CurrentFullTime() {
  if (gEngine.clock.fullTime) return gEngine.clock.fullTime();
  // Every month counted as 31 days and every year as 372, in unsigned 32-bit arithmetic.
  LocalTime t = EngineLocalTime();
  uint32_t minutes = static_cast<uint32_t>(t.year) * 535680u + static_cast<uint32_t>(t.month) * 44640u +
                     static_cast<uint32_t>(t.day) * 1440u + static_cast<uint32_t>(t.hour) * 60u +
                     static_cast<uint32_t>(t.minute) + 13049344u;
  return minutes * 60u + static_cast<uint32_t>(t.second);
}

LineContext* ContextOfLine(int line) {
  if (line < 0 || line > kMaxLineSlots) return nullptr;
  return gEngine.contexts[line];
}

void ResetEngineState() {
  FreeLineContexts();
  gEngine.lineSlots = 1;
  gEngine.lineMask = 0;
  gEngine.programFolder.clear();
  gEngine.dataFolder.clear();
  gEngine.settings = EngineSettings{};
  gEngine.recordNumber = 0;
  gEngine.wavRecordNumber = 0;
  gEngine.receivedFaxFormat = 0;
  gEngine.newVoiceMessages = 0;
  gEngine.privateTestNumber = 0;
  gEngine.restartFlag = 0;
  gEngine.serviceMode = 0;
  gEngine.displayFlags = 0;
  gEngine.attachedToDesktop = false;
  gEngine.startTime = 0;
  gEngine.tickBase = 0;
  gEngine.stepCounter = 0;
  gEngine.pageBufferSize = kDefaultPageBufferSize;
  gEngine.stopCountdown = 0;
  gEngine.hotKeyPause = 0;
  gEngine.newMessageFlag = 0;
  gEngine.showLineWindows = false;
  gEngine.forceDesktop = false;
  gEngine.suspended = false;
  gEngine.desktopView = false;
  gEngine.trayIconShown = 0;
  gEngine.trayReAddCountdown = 0;
  gEngine.trayIcon = -1;
  gEngine.trayTip.clear();
  gEngine.trayWindow = 0;
  gEngine.closeAllMessage = 0;
  gEngine.commandLine.clear();
  gEngine.engineLock.Release();
  gEngine.desktop = ScreenRect{0, 0, 1920, 1080};
  gEngine.clock = EngineClock{};
}
