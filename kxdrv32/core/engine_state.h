// Engine-wide values: one set per engine process, shared by every line. The part the settings
// readers and the log work from is the frame below (engine_frame.h); the state adds the shell's run
// state and owns the line contexts of the table.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kxdrv32/core/engine_clock.h"
#include "kxdrv32/core/engine_frame.h"
#include "platform/lock/named_mutex.h"

struct LineContext;

constexpr int32_t kDefaultPageBufferSize = 294912;

struct EngineState : EngineFrame {
  std::vector<std::unique_ptr<LineContext>> ownedContexts;  // the contexts of the table

  std::mutex namingLock;                     // name choosing in a multi-line engine
  std::atomic<int32_t> newVoiceMessages{0};  // waiting, counted from the log book

  // The notice mode (AnotherShow with the service bit).
  int32_t displayFlags = 0;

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
};

extern EngineState gEngine;

inline bool NoticesViaLineRecord() { return (gEngine.displayFlags & 3) == 3; }

// The context of line n (0 = the main context), or null.
LineContext* ContextOfLine(int line);

// Makes the contexts at start-up for gEngine.lineSlots and the line mask in force. Returns 0, or 1
// when memory ran out.
int AllocLineContexts();
// Frees every context and clears the table. Returns 0.
int FreeLineContexts();
// Re-reads the context's settings and applies the caller-ID rule to them: with pCID the modem's
// caller ID stands for the AON bit of AnswerMode, which it clears; without that bit pCID is off.
// CreateLineContexts, and the line's own thread at the start and end of its jobs (where the line
// mask stays the main thread's business).
void ReloadLineContext(LineContext* ctx);
// Applies the current LinesMask (contexts for added lines, a stop for removed ones) and then the
// given context's settings. Returns 0.
int CreateLineContexts(LineContext* ctx);

// What CreateLineContexts needs of the line window and the line record for a line added while the
// engine runs. Set by the engine shell; while unset an added line gets its context and settings but
// no window.
struct LineSetupCalls {
  int (*allocLineBuffers)(LineContext* ctx) = nullptr;           // 0 = done
  int (*openLineRecord)(LineContext* ctx, int create) = nullptr;  // 0 = done
  void (*createLineWindow)(LineContext* ctx, int showCommand) = nullptr;
  void (*postCommand)(LineContext* ctx, int command) = nullptr;   // WM_COMMAND to the line window
};
extern LineSetupCalls gLineSetup;

// Frees every context and puts the engine-wide values back to their start (tests, and the end of
// the run loop).
void ResetEngineState();
