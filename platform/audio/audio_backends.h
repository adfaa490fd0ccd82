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

// The queue every device keeps: buffers in order, with the frames done of the front one.
class BufferQueue {
public:
    void Push(AudioBuffer& buffer) {
        buffer.done.store(false, std::memory_order_relaxed);
        buffer.recordedBytes.store(0, std::memory_order_relaxed);
        buffers_.push_back(&buffer);
    }
    bool Empty() const { return buffers_.empty(); }
    AudioBuffer& Front() { return *buffers_.front(); }
    int64_t& FrontFrames() { return frontFrames_; }
    // Hands the front buffer back to its owner.
    void Finish(uint32_t recordedBytes = 0) {
        AudioBuffer* buffer = buffers_.front();
        buffers_.pop_front();
        frontFrames_ = 0;
        buffer->recordedBytes.store(recordedBytes, std::memory_order_relaxed);
        buffer->done.store(true, std::memory_order_release);
    }
    void FinishAll() {
        while (!Empty()) Finish();
    }
    size_t Size() const { return buffers_.size(); }
    AudioBuffer& At(size_t index) { return *buffers_[index]; }

private:
    std::deque<AudioBuffer*> buffers_;
    int64_t frontFrames_ = 0;
};

bool MachineHasSoundCard();
std::unique_ptr<AudioOutput> OpenAlsaOutput(const std::string& name, const AudioFormat& format, std::string* error);
std::unique_ptr<AudioInput> OpenAlsaInput(const std::string& name, const AudioFormat& format, std::string* error);
std::unique_ptr<AudioOutput> OpenNullOutput(const AudioFormat& format);
std::unique_ptr<AudioInput> OpenNullInput(const AudioFormat& format);
std::unique_ptr<AudioOutput> OpenFileOutput(const std::string& path, const AudioFormat& format, std::string* error);
std::unique_ptr<AudioInput> OpenFileInput(const std::string& path, const AudioFormat& format, std::string* error);

}  // namespace platform::audio
