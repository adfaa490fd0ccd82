// Listening to the line on the sound card: the voice samples that pass through the line thread,
// resampled to 11025 Hz and queued in a ring of 24 output buffers, with the assumed input rate
// corrected from how many buffers the card still holds. The line thread never waits for the card:
// when it is behind, samples are dropped.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "kxdrv32/voice/wave_files.h"
#include "platform/audio/audio_device.h"

namespace voice {

constexpr int kMonitorBuffers = 24;
constexpr int kMonitorBufferSamples = 1024;
constexpr int kMonitorRate = 11025;
constexpr int32_t kMonitorOutputStep = 24347;  // 2^28 / 11025
constexpr int kMonitorCloseRounds = 54;

struct LineMonitor {
    struct Buffer {
        int32_t samples = 0;  // 1024 also marks a buffer handed to the card
        platform::AudioBuffer header;
        std::array<int16_t, kMonitorBufferSamples> data{};
    };

    std::unique_ptr<std::array<Buffer, kMonitorBuffers>> buffers;
    std::unique_ptr<platform::AudioOutput> output;
    int state = 0;  // 0 not started, 1 running, -1 failed (not retried in this operation)
    int current = 0;
    int32_t modemRate = 8000;
    int32_t assumedRate = 8000;
    LinearResampler resampler;  // its input step follows the assumed rate
    int32_t counter = 0;
    int32_t busySeen = 0;
    bool recording = false;
    int64_t dropped = 0;
    // How the output is opened (tests give a device of their own).
    std::function<std::unique_ptr<platform::AudioOutput>(const platform::AudioFormat&)> open;
    // The line's setting still asks for listening.
    std::function<bool()> wanted;
    // A pause of one tick while closing.
    std::function<void()> sleepTick;
    std::function<void(const char*)> log;
};

// 0, or -11 when the buffers cannot be had.
int AllocMonitorBuffers(LineMonitor& m);
// 0 after "StartMonitoring"; -1 after "StartMonitoring failed".
int StartLineMonitoring(LineMonitor& m, int32_t modemRate, bool recording);
void MonitorResample(LineMonitor& m, int sample);
void MonitorPutSample(LineMonitor& m, int16_t sample);
// Hands the partly filled current buffer to the card.
void QueueMonitorBuffer(LineMonitor& m);
void CloseMonitorOutput(LineMonitor& m);
void StopLineMonitoring(LineMonitor& m);
// The queued length of a partial buffer of n samples, in bytes.
uint32_t PartialBufferBytes(int32_t samples);

}  // namespace voice
