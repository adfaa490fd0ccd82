// Sound-card play and record in the shape the system's wave code drives a wave device: 16-bit
// linear PCM, buffers handed over in order and polled for completion (no callbacks), a position
// counter, reset, pause and restart.
//
// The device behind the calls is chosen by KX_AUDIO_OUTPUT and KX_AUDIO_INPUT:
//   unset or empty  ALSA's "default" device, or the null device when the machine has no sound card
//   "null"          the null device: plays into nothing and records silence, in real time
//   "file:PATH"     the file device: plays into the 16-bit wave file PATH, records from it
//   "alsa:NAME"     the ALSA device NAME ("default", "hw:1,0", "null", ...)
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

struct AudioFormat {
    int channels = 1;
    int sampleRate = 8000;  // Hz
};

// One buffer handed to a device. The caller owns the memory; the device owns the buffer from
// Queue until it reports it done, and never touches it after that.
struct AudioBuffer {
    int16_t* data = nullptr;
    uint32_t bytes = 0;  // playing: bytes to play; recording: room for recording
    std::atomic<uint32_t> recordedBytes{0};  // recording: bytes filled, valid once done
    std::atomic<bool> done{false};
};

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Appends a buffer to the device's queue; false when the device refuses it (it is then done).
    virtual bool Queue(AudioBuffer& buffer) = 0;
    // True once the buffer has been played (or returned by Reset).
    virtual bool Done(AudioBuffer& buffer) = 0;
    // A paused device keeps its queue without playing it until Restart.
    virtual void Pause() = 0;
    virtual void Restart() = 0;
    // Stops at once: every queued buffer is done, the position starts again from 0. The device
    // stays paused or running as it was.
    virtual void Reset() = 0;
    // Sample frames played since the device was opened or last reset.
    virtual int64_t Position() = 0;
};

class AudioInput {
public:
    virtual ~AudioInput() = default;
    // Appends an empty buffer to be filled; false when the device refuses it (it is then done).
    virtual bool Queue(AudioBuffer& buffer) = 0;
    // True once the buffer is full, or was returned by Stop or Reset with what it holds.
    virtual bool Done(AudioBuffer& buffer) = 0;
    virtual void Start() = 0;
    // Stops recording; the buffer being filled is done with what it holds, empty ones stay queued.
    virtual void Stop() = 0;
    // Stops and returns every queued buffer done.
    virtual void Reset() = 0;
    // Sample frames recorded since the device was started.
    virtual int64_t Position() = 0;
};

// Null when the device cannot be opened or refuses the format; `error` then says why.
std::unique_ptr<AudioOutput> OpenAudioOutput(const AudioFormat& format, std::string* error = nullptr);
std::unique_ptr<AudioInput> OpenAudioInput(const AudioFormat& format, std::string* error = nullptr);

}  // namespace platform
