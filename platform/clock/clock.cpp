/*
 * Supplies a millisecond tick count and the local time, from the system or from an installed
 * TestClock. Constructing a TestClock redirects both functions for the whole process, and
 * destroying it gives the system clocks back. The test clock keeps ticks and calendar time apart:
 * each can be set alone, and Advance moves both.
 */
#include "platform/clock/clock.h"

#include <cstdio>

#include <atomic>
#include <ctime>

namespace platform {
namespace {

std::atomic<TestClock*> testClock{nullptr};

// struct tm counts years from 1900 and months from 0, while LocalTime holds the calendar's own
// numbers. The weekday passes through unchanged, with Sunday as 0.
LocalTime FromTm(const struct tm& tm, long milliseconds) {
    return LocalTime{static_cast<uint16_t>(tm.tm_year + 1900), static_cast<uint16_t>(tm.tm_mon + 1),
                     static_cast<uint16_t>(tm.tm_wday),        static_cast<uint16_t>(tm.tm_mday),
                     static_cast<uint16_t>(tm.tm_hour),        static_cast<uint16_t>(tm.tm_min),
                     static_cast<uint16_t>(tm.tm_sec),         static_cast<uint16_t>(milliseconds)};
}

}  // namespace

// The test clock keeps local time as milliseconds since the epoch of a calendar without time
// zones (the fields read as UTC), so advancing it never meets a daylight-saving jump.
struct TestClock::State {
    std::atomic<uint32_t> tick{0};
    std::atomic<int64_t> calendarMs{0};
};

uint32_t TickCount() {
    if (TestClock* clock = testClock.load(std::memory_order_acquire)) return clock->tickCount();
    struct timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec / 1000000);
    // Keeps the low 32 bits, so the count wraps to 0 after about 49.7 days. Intervals stay right
    // across the wrap if taken as an unsigned 32-bit difference.
    return static_cast<uint32_t>(ms);
}

LocalTime LocalTimeNow() {
    if (TestClock* clock = testClock.load(std::memory_order_acquire)) return clock->localTime();
    struct timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    struct tm tm {};
    localtime_r(&ts.tv_sec, &tm);
    return FromTm(tm, ts.tv_nsec / 1000000);
}

TestClock::TestClock(uint32_t tickCount) : state_(new State) {
    state_->tick = tickCount;
    SetLocalTime(2008, 7, 7, 10, 30, 0);
    // Published last, once the state is filled: the release pairs with the acquire in the readers,
    // so another thread that sees the clock also sees its starting time.
    testClock.store(this, std::memory_order_release);
}

TestClock::~TestClock() {
    TestClock* self = this;
    // Takes the clock out only if it is still the installed one; a TestClock created later stays
    // in place.
    testClock.compare_exchange_strong(self, nullptr);
    delete state_;
}

void TestClock::SetTickCount(uint32_t ms) { state_->tick = ms; }

void TestClock::SetLocalTime(uint16_t year, uint16_t month, uint16_t day, uint16_t hour, uint16_t minute,
                             uint16_t second, uint16_t milliseconds) {
    struct tm tm {};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // timegm reads the fields as UTC and ignores the weekday, which localTime works out again from
    // the date.
    state_->calendarMs = static_cast<int64_t>(timegm(&tm)) * 1000 + milliseconds;
}

void TestClock::Advance(uint32_t ms) {
    state_->tick.fetch_add(ms);
    state_->calendarMs.fetch_add(ms);
}

uint32_t TestClock::tickCount() const { return state_->tick.load(); }

LocalTime TestClock::localTime() const {
    const int64_t ms = state_->calendarMs.load();
    const time_t seconds = static_cast<time_t>(ms / 1000);
    struct tm tm {};
    gmtime_r(&seconds, &tm);
    return FromTm(tm, static_cast<long>(ms % 1000));
}

// Works through runs of equal characters. For 7 July 2008, "dd/MM/yy" gives "07/07/08" and
// "d.M.yyyy" gives "7.7.2008". Longer runs of d or M add no names, so "ddd" is still "07". Other
// characters are copied, and an empty picture gives an empty string.
std::string FormatDatePicture(std::string_view picture, const LocalTime& t) {
    constexpr size_t kDateMax = 63;
    std::string out;
    for (size_t i = 0; i < picture.size();) {
        const char c = picture[i];
        size_t run = 1;
        while (i + run < picture.size() && picture[i + run] == c) ++run;
        char part[16];
        if (c == 'd') {
            std::snprintf(part, sizeof part, run >= 2 ? "%02d" : "%d", t.day);
        } else if (c == 'M' || c == 'm') {
            std::snprintf(part, sizeof part, run >= 2 ? "%02d" : "%d", t.month);
        } else if (c == 'y') {
            // One or two y give the last two digits, three or more the full year.
            std::snprintf(part, sizeof part, run >= 3 ? "%04d" : "%02d", run >= 3 ? t.year : t.year % 100);
        } else {
            out.append(run, c);
            i += run;
            continue;
        }
        out += part;
        i += run;
    }
    // The result is cut at 63 characters, however long the picture is.
    return out.substr(0, kDateMax);
}

}  // namespace platform
