#include "tools/faxsim/line_clock.h"

#include <algorithm>
#include <atomic>
#include <csignal>

namespace faxsim {
namespace {

std::atomic<bool> gStop{false};
void OnSignal(int) { gStop = true; }

}  // namespace

bool HasSignal(const int16_t* samples) {
    for (int i = 0; i < kBlock; ++i)
        if (samples[i] > 64 || samples[i] < -64) return true;
    return false;
}

LineClock::LineClock(double speed)
    : period_(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(20.0 / speed))) {}

void LineClock::Advance(Clock::time_point now) {
    next_ += period_;
    if (now - next_ > std::chrono::milliseconds(200)) next_ = now + period_;  // caught up
}

int LineClock::MillisecondsLeft(Clock::time_point now) const {
    auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next_ - now).count();
    return static_cast<int>(std::max<int64_t>(wait, 0));
}

void CatchStopSignals() {
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGPIPE, SIG_IGN);
}

bool StopRequested() { return gStop; }

}  // namespace faxsim
