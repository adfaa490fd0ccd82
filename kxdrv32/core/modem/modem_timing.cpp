// Timing of the modem layer: the tick count, running-time tests and sleeps that keep the abort
// rule.
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <thread>

#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/modem/modem_port.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "platform/clock/clock.h"

ModemCalls gModemCalls;

namespace {

// The tick count is the millisecond count divided by 55, so it wraps with it: after the largest
// tick it starts again at 0.
constexpr uint64_t kTicksPerWrap = ((uint64_t{1} << 32) + platform::kEngineTickMs - 1) / platform::kEngineTickMs;

}  // namespace

uint32_t TicksSince(uint32_t startTick) {
  uint32_t now = ModemTickCount();
  if (now >= startTick) return now - startTick;
  return static_cast<uint32_t>(now + kTicksPerWrap - startTick);
}

uint32_t ModemTickCount() { return platform::EngineTickCount(); }

bool MsRunning(uint32_t startMs, int ms) {
  if (ms < 0) return false;
  return platform::TickCount() - startMs < static_cast<uint32_t>(ms);
}

// A wait longer than any fixed cut-off runs its full length: only the counter's wrap is special.
bool TicksRunning(uint32_t startTick, int ticks) {
  if (ticks <= 0) return false;
  return TicksSince(startTick) < static_cast<uint32_t>(ticks);
}

void ModemSleepMs(int ms) {
  if (ms <= 0) return;
  if (gModemCalls.sleepMs) {
    gModemCalls.sleepMs(ms);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void ModemLogf(LineContext* ctx, int level, const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  LogLine(ctx, kLogText, level, 0, text);
}

bool ModemDemoLine(const LineContext* ctx) { return ctx->demoJob != 0 || ctx->demo != 0; }

bool ModemStopRequested(const LineContext* ctx) { return ctx->requestWord > 0 && ctx->noAbort == 0; }

int ModemAbort(LineContext* ctx, bool hangUp) {
  if (hangUp && !ModemDemoLine(ctx) && gModemCalls.hangUp) gModemCalls.hangUp(ctx);
  return kModemAborted;
}

// A stop request is seen within a tick, as by the port's waits: a shorter step only wakes the
// line for nothing.
int ModemGuardDelay(LineContext* ctx, int ms) {
  const int step = static_cast<int>(platform::kEngineTickMs);
  for (int waited = 0; waited < ms; waited += step) {
    ModemSleepMs(step < ms - waited ? step : ms - waited);
    if (ModemStopRequested(ctx)) return ModemAbort(ctx, true);
  }
  return kModemOk;
}

int SleepTicks(LineContext* ctx, int ticks) {
  for (int i = 0; i < ticks; ++i) {
    if (ModemStopRequested(ctx)) return kModemAborted;
    ModemSleepMs(platform::kEngineTickMs);
  }
  return ModemStopRequested(ctx) ? kModemAborted : kModemOk;
}

int SleepTicksOrHangUp(LineContext* ctx, int ticks) {
  if (SleepTicks(ctx, ticks) == kModemAborted) return ModemAbort(ctx, true);
  return kModemOk;
}
