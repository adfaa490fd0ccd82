// The engine log: every part of the engine reports through LogLine, which appends to a ring of
// fixed-size items in the line's context (the debug window's view) and, while the line's Protocol
// is on, writes the entry through to the line's file in Logs/ at once, so that a session the
// engine does not live to end keeps its log. FlushLog writes the session and program markers and
// starts the ring afresh.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock/clock.h"

struct LineContext;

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

using LocalTime = platform::LocalTime;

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

// FlushLog flags.
enum : int {
  kFlushMarkStarted = 1,  // "started" marker, ring not written
  kFlushMarkProgram = 2,  // "Program" marker, ring not written
  kFlushNoMarker = 4,
};
constexpr int kFlushSessionEnd = 0;
constexpr int kFlushSessionStarted = 1;
constexpr int kFlushProgramStopped = 2;
constexpr int kFlushProgramStarted = 3;
constexpr int kFlushRingOnly = 4;

// Sets the capacity parameters of a new context's log.
void InitLogState(LineContext* ctx);
// Makes the ring from the line's ProtocolSize and clears it. Returns 0, or 1 when memory ran out
// (the line then logs nothing).
int AllocLogRing(LineContext* ctx);
// Switches the item layout for a shared modem port (long data blocks whole) and back.
void SetLogSharedPortMode(LineContext* ctx, bool sharedPort);

void LogLine(LineContext* ctx, int kind, int level, int length, const void* text);
// Shorthand for an engine message (kind text, level engine).
void LogText(LineContext* ctx, std::string_view text);
// While set, every entry of the line shows `secret` as "****" (commands, echoes, answers and raw
// bytes alike); an empty text ends it.
void SetLogSecret(LineContext* ctx, std::string_view secret);
void LogFileMessage(LineContext* ctx, std::string_view fileName, std::string_view message);
void ClearLogRing(LineContext* ctx);
// The text line of one item, without the line end; empty for an empty slot.
std::string FormatLogItem(const LineContext* ctx, const LogRingItem& item);
void FlushLog(LineContext* ctx, int flags);

// The line's log file and its old copy (full paths).
std::string LogFilePath(LineContext* ctx, bool oldCopy);
// The formatted non-empty items, oldest first, taken under the line's log lock (the debug window).
std::vector<std::string> LogRingLines(LineContext* ctx);
