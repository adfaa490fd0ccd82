// The simulated line's time: blocks of 20 ms of samples, run on a wall clock that may go faster
// than real time, until a signal or the end of the bench stops it.
#pragma once

#include <chrono>
#include <cstdint>

namespace faxsim {

using Clock = std::chrono::steady_clock;

constexpr int kSampleRate = 8000;
constexpr int kBlock = 160;  // 20 ms of line time

inline int64_t Samples(int ms) { return int64_t(ms) * kSampleRate / 1000; }

// Whether a block carries a signal rather than the quiet of an idle line.
bool HasSignal(const int16_t* samples);

// A block of line time every 20 ms of wall time divided by the speed.
class LineClock {
public:
    explicit LineClock(double speed);
    bool Due(Clock::time_point now) const { return now >= next_; }
    // The block ran: the next one is due a period later, or a period from now after a stall.
    void Advance(Clock::time_point now);
    int MillisecondsLeft(Clock::time_point now) const;

private:
    Clock::duration period_;
    Clock::time_point next_ = Clock::now();
};

// SIGTERM and SIGINT end the run as a finished one; a terminal gone does not end it with SIGPIPE.
void CatchStopSignals();
bool StopRequested();

}  // namespace faxsim
