// The engine's clock: the platform's milliseconds and local time, and the schedule's seconds count,
// which tests can replace. It sits below the engine's state, so that the log and the settings
// readers take their time from here.
#pragma once

#include <cstdint>

#include "platform/clock/clock.h"

using LocalTime = platform::LocalTime;

// The schedule's seconds count of the local time, replaceable by tests.
struct EngineClock {
  uint32_t (*fullTime)() = nullptr;
};
extern EngineClock gEngineClock;

// Milliseconds (wrapping at 32 bits) and local time, from the platform clock.
uint32_t EngineTickMs();
LocalTime EngineLocalTime();
// The schedule's seconds count of the local time now.
uint32_t CurrentFullTime();
