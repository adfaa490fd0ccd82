#include "platform/clock/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <thread>

namespace platform {
namespace {

TEST(Clock, RealTickCountCountsMilliseconds) {
    const uint32_t start = TickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const uint32_t passed = TickCount() - start;
    EXPECT_GE(passed, 49u);
    EXPECT_LT(passed, 60000u);
}

TEST(Clock, EngineTicksAre55Milliseconds) {
    TestClock clock;
    struct Case { uint32_t ms; uint32_t ticks; };
    const Case cases[] = {{0, 0}, {54, 0}, {55, 1}, {109, 1}, {110, 2}, {1000, 18}, {60000, 1090},
                          {0xFFFFFFFFu, 78090314u}};
    for (const Case& c : cases) {
        clock.SetTickCount(c.ms);
        EXPECT_EQ(EngineTickCount(), c.ticks) << c.ms;
    }
}

TEST(Clock, TestClockWrapsAt32BitsLikeTheTickCount) {
    TestClock clock(0xFFFFFFF0u);
    const uint32_t start = TickCount();
    const uint32_t startTicks = EngineTickCount();
    clock.Advance(0x20);
    EXPECT_EQ(TickCount(), 0x10u);
    // Unsigned differences of the millisecond counter survive the wrap ...
    EXPECT_EQ(TickCount() - start, 0x20u);
    // ... the tick count falls back, which the engine's loop takes as a wrap.
    EXPECT_LT(static_cast<int32_t>(EngineTickCount() - startTicks), 0);
}

TEST(Clock, TestClockLocalTimeAdvancesAcrossTheCalendar) {
    TestClock clock;
    struct Case {
        uint16_t y, mo, d, h, mi, s, ms;
        uint32_t advance;
        LocalTime expected;
    };
    const Case cases[] = {
        {2008, 12, 31, 23, 59, 59, 900, 200, {2009, 1, 4, 1, 0, 0, 0, 100}},
        {2008, 2, 28, 23, 59, 59, 0, 1000, {2008, 2, 5, 29, 0, 0, 0, 0}},
        {2007, 2, 28, 12, 0, 0, 0, 86400000, {2007, 3, 4, 1, 12, 0, 0, 0}},
        {2024, 3, 31, 1, 59, 59, 999, 1, {2024, 3, 0, 31, 2, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        clock.SetLocalTime(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms);
        clock.Advance(c.advance);
        const LocalTime t = LocalTimeNow();
        EXPECT_EQ(t.year, c.expected.year);
        EXPECT_EQ(t.month, c.expected.month);
        EXPECT_EQ(t.dayOfWeek, c.expected.dayOfWeek);
        EXPECT_EQ(t.day, c.expected.day);
        EXPECT_EQ(t.hour, c.expected.hour);
        EXPECT_EQ(t.minute, c.expected.minute);
        EXPECT_EQ(t.second, c.expected.second);
        EXPECT_EQ(t.milliseconds, c.expected.milliseconds);
    }
}

TEST(Clock, RealLocalTimeIsTheSystemsLocalTime) {
    const time_t before = time(nullptr);
    const LocalTime t = LocalTimeNow();
    const time_t after = time(nullptr);
    struct tm tm {};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    tm.tm_isdst = -1;
    const time_t back = mktime(&tm);
    EXPECT_GE(back, before - 1);
    EXPECT_LE(back, after);
    EXPECT_EQ(t.dayOfWeek, tm.tm_wday);
    EXPECT_LT(t.milliseconds, 1000);
}

TEST(Clock, RealClockReturnsWhenTheTestClockGoes) {
    {
        TestClock clock(12345);
        EXPECT_EQ(TickCount(), 12345u);
    }
    const uint32_t a = TickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_NE(TickCount(), a);
}

}  // namespace
}  // namespace platform
