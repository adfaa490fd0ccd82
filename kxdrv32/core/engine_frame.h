// The engine-wide values the settings readers and the log work from: the line slots and the
// table of contexts, the folders, the engine-wide settings with their counters, the process state
// the settings follow, and the texts of the log's marker line. The engine's state is built on this
// frame, so that the readers and the log need nothing above them.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "kxdrv32/core/settings/line_settings.h"

struct LineContext;

constexpr int kMaxLineSlots = 32;
constexpr int32_t kReceivedFaxTiff = 2;

struct ScreenRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct EngineFrame {
  // Line slots (1..32) and the mask of served lines in force (bit i-1 = line i).
  int32_t lineSlots = 1;
  std::atomic<int32_t> lineMask{0};

  // Context table: entry 0 is the main context; entries 1..lineSlots the served lines.
  std::array<LineContext*, kMaxLineSlots + 1> contexts{};

  // Program and data folders, each ending with '/'.
  std::string programFolder, dataFolder;

  // The engine-wide part of the settings; settingsLock guards writes by the readers, which run on
  // the main thread and on line threads.
  EngineSettings settings;
  std::mutex settingsLock;

  // Message counters (only grow) and received-fax format (kReceivedFaxTiff).
  std::atomic<uint32_t> recordNumber{0}, wavRecordNumber{0};
  std::atomic<int32_t> receivedFaxFormat{0};

  // Process state set by the shell: the /p number (private test mode), the self-restart armed by
  // the memory watch, service mode (and whether it is attached to the desktop).
  int32_t privateTestNumber = 0;
  std::atomic<int32_t> restartFlag{0};
  int32_t serviceMode = 0;
  bool attachedToDesktop = false;

  // The desktop the line windows are fitted to.
  ScreenRect desktop{0, 0, 1920, 1080};

  // Texts of the log's marker line.
  std::string versionText = "kxdrv32 0.1", buildText = "linux", kxcoreVersionText;
};

// The engine's frame: the engine's state (gEngine) seen from below.
extern EngineFrame& gEngineFrame;

inline bool IsMultiLine() { return gEngineFrame.lineSlots >= 2; }
// The line slots whose bit is set in the line mask in force.
inline int ServedLineCount() {
  int lines = 0;
  for (int line = 1; line <= gEngineFrame.lineSlots; ++line)
    if ((static_cast<uint32_t>(gEngineFrame.lineMask.load()) >> (line - 1)) & 1u) ++lines;
  return lines;
}
