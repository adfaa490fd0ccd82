// The handler of an exception that ended the work of an engine thread: the line's devices are
// closed and the thread restarted; the engine restarts itself only after a long run and only
// when no other line is in a call.
#pragma once

#include <cstdint>
#include <string_view>

struct LineContext;

// Thread kinds of the thread word (bits 0-4; the line in bits 8-13).
enum EngineThreadKind : uint32_t {
  kThreadMain = 0,
  kThreadSession = 1,  // a line thread
  kThreadTapiCallback = 2,
  kThreadPhoneFinder = 3,
  kThreadPhoneSpeaker = 4,
  kThreadSendMailNet = 5,
  kThreadSendMailRas = 6,
  kThreadUsrSession = 7,
  kThreadTtsConversion = 8,
  kThreadPreload = 9,
  kThreadNetDevicesConnection = 10,
};
constexpr uint32_t ThreadWord(uint32_t kind, int line) { return kind | (static_cast<uint32_t>(line & 0x3F) << 8); }

// Minutes the engine must have run before an exception restarts it.
constexpr int kRestartAgeMinutes = 90;

// Logs the exception of the thread and, for a line thread, closes the line's port and line.
// Returns 1: the thread's own handler ends (or restarts) the thread. Restarts the engine (and
// never returns) when it has run for more than kRestartAgeMinutes and no other line is in a call.
int ThreadExceptionHandler(std::string_view what, uint32_t threadWord);

// The engine's self-restart; set by the engine shell. While unset the engine never restarts itself.
struct EngineRestartCalls {
  void (*restart)() = nullptr;  // starts "kxdrv32 /&restart" and ends this process with -33
};
extern EngineRestartCalls gEngineRestart;

// A line other than `except` is in a call (its thread runs a job that is not an idle wait).
bool OtherLineInSession(const LineContext* except);
