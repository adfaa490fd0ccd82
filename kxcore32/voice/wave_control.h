// What the play and record calls share about their control record and their pace: whole-word
// access to the fields another thread reads and writes, the level history, and the waits.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "kxcore32/voice/wav_params.h"
#include "platform/clock/clock.h"

namespace wave {

static_assert(std::atomic_ref<int32_t>::required_alignment <= alignof(int32_t));
static_assert(std::atomic_ref<int16_t>::required_alignment <= alignof(int16_t));

inline uint32_t LoadFlags(WavParams& p) {
    return std::atomic_ref<uint32_t>(p.Flags).load(std::memory_order_acquire);
}
inline void ClearFlags(WavParams& p, uint32_t bits) {
    std::atomic_ref<uint32_t>(p.Flags).fetch_and(~bits, std::memory_order_acq_rel);
}
inline void Store(int32_t& field, int64_t value) {
    std::atomic_ref<int32_t>(field).store(static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)),
                                          std::memory_order_release);
}
inline int32_t Load(int32_t& field) { return std::atomic_ref<int32_t>(field).load(std::memory_order_acquire); }

// Milliseconds of `samples` at `rate`, without the 32-bit overflow of long recordings.
inline int64_t MsOfSamples(int64_t samples, int64_t rate) { return rate > 0 ? samples * 1000 / rate : 0; }

// The waits of the wave calls: 55-ms ticks while recording and closing, 15-ms looks while a
// playing buffer is busy, 50-ms polls while paused.
inline void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
constexpr int kTickMs = 55;

// Milliseconds since the start of a call on the system's tick count; across its 32-bit wrap the
// difference still counts forward.
class WallClock {
public:
    int64_t ElapsedMs() const { return static_cast<uint32_t>(platform::TickCount() - start_); }

private:
    uint32_t start_ = platform::TickCount();
};

// The level history in WavParams.Levels: per level point of P samples the (maximum, minimum)
// pair, shifted in from the end; with P below 2 the raw samples, 128 at a time.
class LevelHistory {
public:
    LevelHistory(WavParams& params, int64_t samplesPerPoint) : params_(params), perPoint_(samplesPerPoint) {}

    void Add(int16_t sample) {
        ++count_;
        maximum_ = std::max<int>(maximum_, sample);
        minimum_ = std::min<int>(minimum_, sample);
        if (perPoint_ < 2) {
            const int i = static_cast<int>(count_ % 128);
            if (i == 0)
                for (int k = 0; k < 128; ++k) {
                    Set(k, Get(128 + k));
                    Set(128 + k, 0);
                }
            Set(128 + i, sample);
        } else if (count_ % perPoint_ == perPoint_ - 1) {
            for (int k = 0; k < 254; ++k) Set(k, Get(k + 2));
            Set(254, static_cast<int16_t>(maximum_));
            Set(255, static_cast<int16_t>(minimum_));
            maximum_ = -32767;
            minimum_ = 32767;
        }
    }

private:
    int16_t Get(int i) { return std::atomic_ref<int16_t>(params_.Levels[i]).load(std::memory_order_relaxed); }
    void Set(int i, int16_t v) { std::atomic_ref<int16_t>(params_.Levels[i]).store(v, std::memory_order_relaxed); }

    WavParams& params_;
    int64_t perPoint_;
    int64_t count_ = 0;
    int maximum_ = -32767;
    int minimum_ = 32767;
};

}  // namespace wave
