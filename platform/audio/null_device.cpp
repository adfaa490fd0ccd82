// The null device: plays into nothing and records silence, both at the pace of a real card, so
// that positions and progress behave on a machine without sound hardware.
#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/audio/audio_backends.h"

namespace platform::audio {
namespace {

using Clock = std::chrono::steady_clock;

// Frames a card at `rate` would have moved since `start`.
int64_t FramesSince(Clock::time_point start, int rate) {
    // Elapsed time is taken in whole microseconds and multiplied by the rate before the division,
    // so fractions of a second count: 250000 microseconds at 8000 Hz give 2000 frames. The result
    // rounds down.
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
    return elapsed * rate / 1000000;
}

class NullOutput final : public AudioOutput {
public:
    explicit NullOutput(const AudioFormat& format) : format_(format) {}

    bool Queue(AudioBuffer& buffer) override {
        // Settles the clock against the old total before the buffer joins. With 800 frames queued
        // at 8000 Hz and the next call a second later, this stops at 800; pushing first would
        // count the idle time as playing time of the new buffer.
        Advance();
        queue_.Push(buffer, format_.channels);
        if (!paused_ && !clockRunning_) StartClock();
        return true;
    }
    bool Done(AudioBuffer& buffer) override {
        Advance();
        return buffer.done.load(std::memory_order_acquire);
    }
    void Pause() override {
        Advance();
        clockRunning_ = false;
        paused_ = true;
    }
    void Restart() override {
        paused_ = false;
        // A clock already running is left alone: starting it anew from played_ would lose the time
        // since the last Advance.
        if (!queue_.Empty() && !clockRunning_) StartClock();
    }
    // A pause outlasts the reset, so buffers queued afterwards wait for Restart.
    void Reset() override {
        queue_.Clear();
        played_ = 0;
        clockRunning_ = false;
    }
    int64_t Position() override {
        Advance();
        return played_;
    }

private:
    void StartClock() {
        clockStart_ = Clock::now();
        clockBase_ = played_;
        clockRunning_ = true;
    }
    void Advance() {
        if (!clockRunning_) return;
        // Counting from the clock's start, not from the last call, keeps rounding from adding up
        // over frequent polls. The cap at the queued total stops the position at the end of the
        // sound.
        played_ = std::min(queue_.QueuedFrames(), clockBase_ + FramesSince(clockStart_, format_.sampleRate));
        queue_.FinishPlayed(played_);
        if (played_ == queue_.QueuedFrames()) clockRunning_ = false;  // idle until the next buffer
    }

    AudioFormat format_;
    BufferQueue queue_;
    int64_t played_ = 0;
    bool paused_ = false;
    bool clockRunning_ = false;
    Clock::time_point clockStart_;
    int64_t clockBase_ = 0;
};

class NullInput final : public QueuedInput {
public:
    explicit NullInput(const AudioFormat& format) : QueuedInput(format) {}

    void Start() override {
        if (running_) return;
        running_ = true;
        start_ = Clock::now();
        base_ = recorded_;
    }
    void Stop() override {
        // Must come before running_ is cleared, since Pump does nothing on a stopped device and
        // the silence due up to now would be missing.
        Pump();
        running_ = false;
        queue_.FinishPartial(format_.channels);
    }
    int64_t Position() override {
        Pump();
        return recorded_;
    }

private:
    void Pump() override {
        if (!running_) return;
        const int64_t target = base_ + FramesSince(start_, format_.sampleRate);
        while (recorded_ < target && !queue_.Empty()) {
            AudioBuffer& front = queue_.Front();
            const int64_t room = FramesOf(front, format_.channels) - queue_.FrontFrames();
            const int64_t n = std::min(room, target - recorded_);
            // The offset counts 16-bit samples and the length counts bytes, hence the factor 2 in
            // the length alone.
            std::memset(front.data + queue_.FrontFrames() * format_.channels, 0, n * 2 * format_.channels);
            queue_.FrontFrames() += n;
            recorded_ += n;
            if (queue_.FrontFrames() == FramesOf(front, format_.channels)) queue_.Finish(front.bytes);
        }
        // A card with no buffer to fill drops what it hears; so does this one.
        if (queue_.Empty()) {
            // With room for 800 frames and 2000 due, 800 are recorded and the other 1200 are never
            // made up, because the count starts again from here.
            base_ = recorded_;
            start_ = Clock::now();
        }
    }

    bool running_ = false;
    Clock::time_point start_;
    int64_t base_ = 0;
    int64_t recorded_ = 0;
};

}  // namespace

std::unique_ptr<AudioOutput> OpenNullOutput(const AudioFormat& format) { return std::make_unique<NullOutput>(format); }
std::unique_ptr<AudioInput> OpenNullInput(const AudioFormat& format) { return std::make_unique<NullInput>(format); }

}  // namespace platform::audio
