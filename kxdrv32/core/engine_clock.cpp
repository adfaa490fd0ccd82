#include "kxdrv32/core/engine_clock.h"

EngineClock gEngineClock;

uint32_t EngineTickMs() { return platform::TickCount(); }

LocalTime EngineLocalTime() { return platform::LocalTimeNow(); }

uint32_t CurrentFullTime() {
  if (gEngineClock.fullTime) return gEngineClock.fullTime();
  // Every month counted as 31 days and every year as 372, in unsigned 32-bit arithmetic.
  LocalTime t = EngineLocalTime();
  uint32_t minutes = static_cast<uint32_t>(t.year) * 535680u + static_cast<uint32_t>(t.month) * 44640u +
                     static_cast<uint32_t>(t.day) * 1440u + static_cast<uint32_t>(t.hour) * 60u +
                     static_cast<uint32_t>(t.minute) + 13049344u;
  return minutes * 60u + static_cast<uint32_t>(t.second);
}
