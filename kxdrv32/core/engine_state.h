// Engine-wide values: one set per engine process, shared by every line.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/core/settings/line_settings.h"
#include "platform/lock/named_mutex.h"

struct LineContext;

constexpr int kMaxLineSlots = 32;
constexpr int32_t kDefaultPageBufferSize = 294912;

struct ScreenRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The schedule's seconds count of the local time, replaceable by tests.
struct EngineClock {
  uint32_t (*fullTime)() = nullptr;
};

struct EngineState {
  // Line slots (1..32) and the mask of served lines in force (bit i-1 = line i).
  int32_t lineSlots = 1;
  std::atomic<int32_t> lineMask{0};

  // Context table: entry 0 is the main context; entries 1..lineSlots the served lines.
  std::array<LineContext*, kMaxLineSlots + 1> contexts{};
  std::vector<std::unique_ptr<LineContext>> ownedContexts;

  // Program and data folders, each ending with '/'.
  std::string programFolder, dataFolder;

  // The engine-wide part of the settings; settingsLock guards writes by the readers, which run on
  // the main thread and on line threads.
  EngineSettings settings;
  std::mutex settingsLock;

  // Message counters (only grow) and received-fax format (2 = TIFF).
  std::atomic<uint32_t> recordNumber{0}, wavRecordNumber{0};
  std::atomic<int32_t> receivedFaxFormat{0};
  std::mutex namingLock;                     // name choosing in a multi-line engine
  std::atomic<int32_t> newVoiceMessages{0};  // waiting, counted from the log book

  // Process state set by the shell: the /p number (private test mode), the self-restart armed by
  // the memory watch, service mode, and the notice mode (AnotherShow with the service bit).
  int32_t privateTestNumber = 0;
  std::atomic<int32_t> restartFlag{0};
  int32_t serviceMode = 0;
  int32_t displayFlags = 0;
  bool attachedToDesktop = false;

  // --- The shell's run state ---
  uint64_t startTime = 0;      // system file time when the engine started
  uint32_t tickBase = 0;       // engine ticks at the last engine step
  uint32_t stepCounter = 0;    // engine steps taken
  int32_t pageBufferSize = kDefaultPageBufferSize;  // bytes per line; /m
  std::atomic<int32_t> stopCountdown{0};  // ticks; 5400 once the memory limit was exceeded
  int32_t hotKeyPause = 0;     // steps
  std::atomic<int32_t> newMessageFlag{0};  // a message arrived and was not looked at yet
  bool showLineWindows = false;  // /h
  bool forceDesktop = false;     // /p: run on the desktop whatever NTService says
  bool suspended = false;        // the system is in standby
  bool desktopView = false;      // a desktop with a display shows the engine's windows
  int32_t trayIconShown = 0;     // the last tray icon call was accepted
  int32_t trayReAddCountdown = 0;
  int32_t trayIcon = -1;         // the icon shown (TrayIconId), -1 none
  std::string trayTip;
  uint32_t trayWindow = 0;       // the tray window: every stop ends there
  uint32_t closeAllMessage = 0;  // the registered KXCloseAllApplMes
  std::string commandLine;       // the engine's own command line, in command text syntax
  platform::SingleInstanceLock engineLock;  // held by the one running engine
  std::string processorName;
  int32_t processorMhz = 0;

  // The desktop the line windows are fitted to.
  ScreenRect desktop{0, 0, 1920, 1080};

  // Texts of the log's marker line.
  std::string versionText = "kxdrv32 0.1", buildText = "linux", kxcoreVersionText;

  EngineClock clock;
};

extern EngineState gEngine;

inline bool IsMultiLine() { return gEngine.lineSlots >= 2; }
inline bool NoticesViaLineRecord() { return (gEngine.displayFlags & 3) == 3; }

// Milliseconds (wrapping at 32 bits) and local time, from the platform clock.
uint32_t EngineTickMs();
LocalTime EngineLocalTime();
// The schedule's seconds count of the local time now.
uint32_t CurrentFullTime();

// The context of line n (0 = the main context), or null.
LineContext* ContextOfLine(int line);

// Frees every context and puts the engine-wide values back to their start (tests, and the end of
// the run loop).
void ResetEngineState();
