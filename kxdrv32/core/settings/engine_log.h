// The engine log: every part of the engine reports through LogLine, which appends to a ring of
// fixed-size items in the line's context (the debug window's view) and, while the line's Protocol
// is on, writes the entry through to the line's file in Logs/ at once, so that a session the
// engine does not live to end keeps its log. FlushLog writes the session and program markers and
// starts the ring afresh.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kxdrv32/core/settings/log_state.h"

struct LineContext;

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
