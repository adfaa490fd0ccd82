// The log's record of a line: the ring of fixed-size items the debug window shows, and the state of
// the line's log file. Part of every line context; the functions are in engine_log.h.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "kxdrv32/core/engine_clock.h"

enum LogKind : uint8_t {
  kLogText = 0,
  kLogHex = 1,       // bytes in hexadecimal
  kLogHexChars = 2,  // bytes in hexadecimal and as characters
  kLogEmptySlot = 0xFF,
};

enum LogLevel : uint8_t {
  kLogFromModem = 0,     // "<"
  kLogToModem = 1,       // ">"
  kLogEngine = 2,        // "#"
  kLogContinuation = 3,  // "+"
};

#pragma pack(push, 1)
struct LogRingItem {
  uint8_t kind;
  uint8_t level;
  int32_t length;  // data bytes of a binary item
  uint32_t tick;   // ms
  char text[92];
};
#pragma pack(pop)
static_assert(sizeof(LogRingItem) == 102);
static_assert(offsetof(LogRingItem, length) == 2);
static_assert(offsetof(LogRingItem, tick) == 6);
static_assert(offsetof(LogRingItem, text) == 10);

constexpr int kLogItemCapacity = 92;
constexpr int kLogMaxItemsPerMessage = 8;
constexpr int kLogSharedPortCapacity = 66;
constexpr int kLogSharedPortMaxItems = 129;

// The per-line log state of a line context.
struct LogState {
  std::vector<LogRingItem> ring;  // ringItems + 1 items; empty while the line has no ring
  int32_t ringItems = 0;          // items in use: the line's ProtocolSize when the ring was made
  int32_t writeIndex = 0;         // the item written last
  int32_t itemCapacity = 0;
  int32_t maxItemsPerMessage = 0;
  LocalTime startTime{};
  uint32_t startTick = 0;
  std::atomic<int32_t> newEntries{0};       // read by the line tick to refresh the displays
  std::atomic<int32_t> suspended{0};        // LogLine does nothing while set
  std::recursive_mutex lock;                // guards the ring and the file; LogLine may flush inside it
  std::string secret;                       // under lock: a text no entry may show (a PIN)
  std::FILE* file = nullptr;                // under lock: the log file open for appending
  std::string filePath;                     // under lock: its path

  LogState() = default;
  LogState(const LogState&) = delete;
  LogState& operator=(const LogState&) = delete;
  ~LogState() {
    if (file) std::fclose(file);
  }
};
