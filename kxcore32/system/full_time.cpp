// FullTime: the schedule's 32-bit count of seconds, with every month counted as 31 days and every
// year as 372.
#include "kxcore32/kxcore32.h"
#include "platform/clock/clock.h"

namespace {

uint32_t FullTimeOf(uint32_t year, uint32_t month, uint32_t day, uint32_t hour, uint32_t minute,
                    uint32_t second) {
    // Unsigned arithmetic: the count is taken modulo 2^32.
    return (year * 535680u + month * 44640u + day * 1440u + hour * 60u + minute + 13049344u) * 60u + second;
}

}  // namespace

KX_EXPORT uint32_t GetFullTime(void) {
    platform::LocalTime now = platform::LocalTimeNow();
    return FullTimeOf(now.year, now.month, now.day, now.hour, now.minute, now.second);
}

KX_EXPORT uint32_t Convert_DT(const uint16_t* dateTime) {
    if (!dateTime || (dateTime[0] == 0 && dateTime[1] == 0 && dateTime[2] == 0)) return 0;
    return FullTimeOf(dateTime[0], dateTime[1], dateTime[2], dateTime[3], dateTime[4], dateTime[5]);
}
