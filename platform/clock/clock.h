// Time as the system counts it: a millisecond counter that wraps at 32 bits like the Windows tick
// count, the engine's 55 ms tick derived from it, and local date and time in the fields the
// records store. Tests put a TestClock in place of the real one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

inline constexpr uint32_t kEngineTickMs = 55;

// Waits of the platform layer take milliseconds; this one waits without limit.
inline constexpr int kWaitForever = -1;

// Milliseconds of the monotonic clock (since boot), modulo 2^32: it wraps after 49.7 days.
uint32_t TickCount();

// TickCount() / 55: the engine's ticks. At the millisecond wrap it falls back to 0, so callers
// that subtract must treat a negative difference as a wrap.
inline uint32_t EngineTickCount() { return TickCount() / kEngineTickMs; }

// Local date and time, the field order of the Windows SYSTEMTIME, so a record that stores one
// (or its six date and time words) is filled field by field.
struct LocalTime {
    uint16_t year;
    uint16_t month;      // 1..12
    uint16_t dayOfWeek;  // 0 = Sunday
    uint16_t day;        // 1..31
    uint16_t hour;
    uint16_t minute;
    uint16_t second;
    uint16_t milliseconds;
};
static_assert(sizeof(LocalTime) == 16);

LocalTime LocalTimeNow();

// A date in a file-name picture: d, dd, M or m, MM or mm (both cases mean the month, as the
// settings pages' "yyyy-mm-dd" does), yy, yyyy; other characters stand as they are. At most
// 63 characters. The engine names received messages with it and the settings pages show their
// samples with it, so a sample is the name the engine gives.
std::string FormatDatePicture(std::string_view picture, const LocalTime& t);

// While one lives, TickCount() and LocalTimeNow() read it instead of the system clocks. One at a
// time; thread-safe to read and advance.
class TestClock {
public:
    explicit TestClock(uint32_t tickCount = 0);
    ~TestClock();
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

    // Sets the tick count; local time stays.
    void SetTickCount(uint32_t ms);
    // Sets local time; the tick count stays. The day of the week is worked out.
    void SetLocalTime(uint16_t year, uint16_t month, uint16_t day, uint16_t hour, uint16_t minute,
                      uint16_t second, uint16_t milliseconds = 0);
    // Moves both on, the tick count wrapping at 2^32.
    void Advance(uint32_t ms);

    uint32_t tickCount() const;
    LocalTime localTime() const;

private:
    struct State;
    State* state_;
};

}  // namespace platform
