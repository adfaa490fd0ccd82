// The devices behind platform/audio; chosen by audio_device.cpp.
#pragma once

#include <deque>
#include <memory>
#include <string>

#include "platform/audio/audio_device.h"

namespace platform::audio {

// Frames a buffer holds or has room for.
inline int64_t FramesOf(const AudioBuffer& buffer, int channels) {
    return buffer.bytes / (2 * static_cast<int64_t>(channels));
}

// The queue every device keeps: buffers in order, with the frames done of the front one and,
// for playing, the frame at which each queued buffer ends.
class BufferQueue {
public:
    void Push(AudioBuffer& buffer, int channels) {
        buffer.done.store(false, std::memory_order_relaxed);
        buffer.recordedBytes.store(0, std::memory_order_relaxed);
        buffers_.push_back(&buffer);
        ends_.push_back(queuedFrames_ += FramesOf(buffer, channels));
    }
    bool Empty() const { return buffers_.empty(); }
    size_t Size() const { return buffers_.size(); }
    AudioBuffer& Front() { return *buffers_.front(); }
    AudioBuffer& At(size_t index) { return *buffers_[index]; }
    int64_t& FrontFrames() { return frontFrames_; }
    // Frames queued since the start or the last Clear.
    int64_t QueuedFrames() const { return queuedFrames_; }

    // Hands the front buffer back to its owner.
    void Finish(uint32_t recordedBytes = 0) {
        AudioBuffer* buffer = buffers_.front();
        buffers_.pop_front();
        ends_.pop_front();
        frontFrames_ = 0;
        buffer->recordedBytes.store(recordedBytes, std::memory_order_relaxed);
        buffer->done.store(true, std::memory_order_release);
    }
    // Playing: hands back every buffer that ends at or before `played`; returns how many.
    int FinishPlayed(int64_t played) {
        int finished = 0;
        for (; !ends_.empty() && ends_.front() <= played; ++finished) Finish();
        return finished;
    }
    // Recording stopped: the buffer being filled goes back with what it holds.
    void FinishPartial(int channels) {
        if (!Empty() && frontFrames_ > 0) Finish(static_cast<uint32_t>(frontFrames_ * 2 * channels));
    }
    // Every buffer back, the frame count from 0.
    void Clear() {
        while (!Empty()) Finish();
        queuedFrames_ = 0;
    }

private:
    std::deque<AudioBuffer*> buffers_;
    std::deque<int64_t> ends_;
    int64_t frontFrames_ = 0;
    int64_t queuedFrames_ = 0;
};

// What every recording device shares: its queue, and moving recorded frames in whenever the
// caller looks.
class QueuedInput : public AudioInput {
public:
    explicit QueuedInput(const AudioFormat& format) : format_(format) {}
    bool Queue(AudioBuffer& buffer) override {
        queue_.Push(buffer, format_.channels);
        Pump();
        return true;
    }
    bool Done(AudioBuffer& buffer) override {
        Pump();
        return buffer.done.load(std::memory_order_acquire);
    }
    void Reset() override {
        Stop();
        queue_.Clear();
    }

protected:
    virtual void Pump() = 0;

    AudioFormat format_;
    BufferQueue queue_;
};

bool MachineHasSoundCard();
std::unique_ptr<AudioOutput> OpenAlsaOutput(const std::string& name, const AudioFormat& format, std::string* error);
std::unique_ptr<AudioInput> OpenAlsaInput(const std::string& name, const AudioFormat& format, std::string* error);
std::unique_ptr<AudioOutput> OpenNullOutput(const AudioFormat& format);
std::unique_ptr<AudioInput> OpenNullInput(const AudioFormat& format);
std::unique_ptr<AudioOutput> OpenFileOutput(const std::string& path, const AudioFormat& format, std::string* error);
std::unique_ptr<AudioInput> OpenFileInput(const std::string& path, const AudioFormat& format, std::string* error);

}  // namespace platform::audio
