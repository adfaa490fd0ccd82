/*
 * Handles an exception that ended one of the engine's threads: it logs the failure, frees what the
 * line held and may restart the engine. Helper threads are only logged. For the others, the log
 * book lock and the port are released before the restart is considered, and a restart happens only
 * when no other line is in a call.
 */
#include "kxdrv32/core/session/thread_exceptions.h"

#include <cstdio>
#include <string>

#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/run_loop.h"
#include "kxdrv32/core/session/session_end.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/core/settings/file_helpers.h"

EngineRestartCalls gEngineRestart;

namespace {

// Indexed by the thread kind, so the order must match the kThread constants; kinds from 11 to 31
// are logged as "?".
constexpr const char* kThreadNames[] = {"Main",        "Sesion",  "TapiCallback",  "PhoneFinder",
                                        "PhoneSpeaker", "SendMailNet", "SendMailRas", "USRSesion",
                                        "TTSConversion", "Preload", "NetDevicesConnection"};
// File times count 100 ns units: 60 s x 10,000,000.
constexpr uint64_t kFileTimePerMinute = 600000000ull;

bool InCall(const LineContext* ctx) {
  const int32_t mode = ctx->threadMode;
  if (mode == 0) return false;
  // A line that only waits for a ring loses nothing by a restart.
  return !(ctx->waitingFlag != 0 && ctx->ringCount == 0 && !ctx->answered);
}

}  // namespace

// Starts at 1 because slot 0 holds the main context.
bool OtherLineInSession(const LineContext* except) {
  for (int line = 1; line <= gEngine.lineSlots; ++line) {
    const LineContext* ctx = gEngine.contexts[line];
    if (ctx && ctx != except && InCall(ctx)) return true;
  }
  return false;
}

int ThreadExceptionHandler(std::string_view what, uint32_t threadWord) {
  const uint32_t kind = threadWord & 0x1F;
  const int line = static_cast<int>((threadWord >> 8) & 0x3F);
  LineContext* mainContext = gEngine.contexts[0];
  LineContext* lineContext = IsMultiLine() ? ContextOfLine(line) : mainContext;
  const char* name = kind < std::size(kThreadNames) ? kThreadNames[kind] : "?";
  char text[256];
  std::snprintf(text, sizeof text, "%sThread (Line %d) Exception=%08X  Addr=%08X  Module %s", name, line, 0u, 0u,
                "kxdrv32");
  const std::string detail = "Exception: " + std::string(what);
  if (mainContext) {
    LogText(mainContext, text);
    LogText(mainContext, detail);
  }
  if (kind == kThreadPhoneFinder || kind == kThreadPhoneSpeaker || kind == kThreadSendMailNet ||
      kind == kThreadSendMailRas || kind == kThreadNetDevicesConnection) {
    if (mainContext) FlushLog(mainContext, kFlushRingOnly);
    return 1;
  }
  if (lineContext && lineContext != mainContext) {
    LogText(lineContext, text);
    LogText(lineContext, detail);
    FlushLog(lineContext, kFlushSessionEnd);
  }
  if (mainContext) FlushLog(mainContext, IsMultiLine() ? kFlushRingOnly : kFlushSessionEnd);
  if (lineContext) {
    ReleaseLogBookLock(lineContext);
    if (kind == kThreadSession) ClosePortAndLine(lineContext, kCloseAll);
  }

  const uint64_t now = FileTimeNow();
  // The check that now is later keeps the unsigned difference from wrapping when the clock was set
  // back.
  const bool oldEnough = gEngine.startTime != 0 && now > gEngine.startTime &&
                         (now - gEngine.startTime) / kFileTimePerMinute > kRestartAgeMinutes;
  if (oldEnough && gEngineRestart.restart && !OtherLineInSession(lineContext)) {
    for (LineContext* ctx : {lineContext, mainContext}) {
      if (!ctx) continue;
      LogText(ctx, "!!! RESTART !!!");
      FlushLog(ctx, ctx == mainContext ? kFlushRingOnly : kFlushSessionEnd);
      // On a single-line engine both entries are the same context, which must be logged once.
      if (lineContext == mainContext) break;
    }
    gEngineRestart.restart();
  }
  if (mainContext) FlushLog(mainContext, kFlushRingOnly);
  return 1;
}
