// PlayingWav: plays a wave file on the sound card, steered through WavParams by another thread
// (stop, restart from a position, pause), writing its position and level history as it goes.
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "kxcore32/kxcore32.h"
#include "kxcore32/voice/wave_codec.h"
#include "kxcore32/voice/wave_control.h"
#include "platform/audio/audio_device.h"

namespace wave {
namespace {

constexpr int kRingBuffers = 8;
constexpr int kBufferSamples = 1024;
constexpr int kMinimumDeviceRate = 11025;
constexpr int kBusyWaitTicks = 9;    // of 55 ms, for a buffer still with the device
constexpr int kBusyLookMs = 15;
constexpr int kCloseTicks = 54;
constexpr int kPausePollMs = 50;
constexpr int kPausePolls = 40000;

struct RingEntry {
    uint32_t fill = 0;  // samples; kBufferSamples marks a buffer handed to the device
    platform::AudioBuffer header;
    int16_t samples[kBufferSamples] = {};
};

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The device side of playing: the rate conversion of one-channel sound and the ring of eight
// buffers, the first eight queued before the paused device starts.
class OutputStage {
public:
    OutputStage(WavParams& params, int channels, int fileRate, int deviceRate)
        : params_(params), channels_(channels), deviceRate_(deviceRate),
          inputStep_((1 << 28) / fileRate), outputStep_((1 << 28) / deviceRate) {}

    bool Allocate() {
        ring_.reset(new (std::nothrow) RingEntry[kRingBuffers]);
        return ring_ != nullptr;
    }
    int Open() {
        device_ = platform::OpenAudioOutput({channels_, deviceRate_});
        if (!device_) return kDeviceRefused;
        device_->Pause();
        return 0;
    }

    // After a device reset (restart or pause): an empty ring and a fresh rate converter.
    void Restart() {
        device_->Reset();
        for (int i = 0; i < kRingBuffers; ++i) Release(ring_[i]);
        current_ = 0;
        phase_ = 0;
        first_ = true;
    }

    void Put(int16_t sample) {
        if (channels_ != 1) {
            Append(sample);
            return;
        }
        if (first_) {
            previous_ = sample;
            first_ = false;
        }
        phase_ -= inputStep_;
        while (phase_ < 0) {
            Append(static_cast<int16_t>((int64_t{sample} * (phase_ + inputStep_) - int64_t{previous_} * phase_) / inputStep_));
            phase_ += outputStep_;
        }
        previous_ = sample;
    }

    // The end of the sound: the partly filled buffer goes out rounded up to a multiple of 512
    // bytes of which the rest is silence (so a start beyond the end plays one silent buffer).
    void Flush() {
        RingEntry& entry = ring_[current_];
        if (entry.fill == kBufferSamples && !WaitForBuffer(entry)) return;
        const uint32_t bytes = std::max<uint32_t>(512, (entry.fill * 2 + 511) / 512 * 512);
        HandOver(entry, bytes);
    }

    void Close() {
        if (handed_ < kRingBuffers) device_->Restart();
        for (int tick = 0; tick < kCloseTicks; ++tick) {
            bool busy = false;
            for (int i = 0; i < kRingBuffers; ++i) {
                if (ring_[i].fill != kBufferSamples) continue;
                if (device_->Done(ring_[i].header))
                    Release(ring_[i]);
                else
                    busy = true;
            }
            if (!busy) break;
            SleepMs(kTickMs);
        }
        UpdatePosition();
        device_->Reset();
        device_.reset();
    }

    void UpdatePosition() {
        wave::Store(params_.PositionMs, Load(params_.StartMs) + MsOfSamples(device_->Position(), deviceRate_));
    }

private:
    void Append(int16_t sample) {
        RingEntry& entry = ring_[current_];
        if (entry.fill == kBufferSamples && !WaitForBuffer(entry)) return;  // the device is stuck: drop it
        entry.samples[entry.fill++] = sample;
        if (entry.fill == kBufferSamples) {
            HandOver(entry, kBufferSamples * 2);
            current_ = (current_ + 1) % kRingBuffers;
        }
    }

    bool WaitForBuffer(RingEntry& entry) {
        for (int waited = 0; waited < kBusyWaitTicks * kTickMs; waited += kBusyLookMs) {
            UpdatePosition();
            if (device_->Done(entry.header)) {
                Release(entry);
                return true;
            }
            SleepMs(kBusyLookMs);
        }
        return false;
    }

    void HandOver(RingEntry& entry, uint32_t bytes) {
        entry.fill = kBufferSamples;
        entry.header.data = entry.samples;
        entry.header.bytes = bytes;
        device_->Queue(entry.header);
        if (++handed_ == kRingBuffers) device_->Restart();
    }

    static void Release(RingEntry& entry) {
        entry.fill = 0;
        std::memset(entry.samples, 0, sizeof entry.samples);
    }

    WavParams& params_;
    int channels_;
    int deviceRate_;
    int32_t inputStep_;
    int32_t outputStep_;
    std::unique_ptr<platform::AudioOutput> device_;
    std::unique_ptr<RingEntry[]> ring_;
    int current_ = 0;
    int handed_ = 0;  // buffers handed over in this call
    int32_t phase_ = 0;
    int16_t previous_ = 0;
    bool first_ = true;
};

// How a pass over the data ends; Continue is a pause whose polls ran out.
enum class Pass { Ended, Stopped, Restart, Continue };

class Player {
public:
    Player(WavParams& params, const WaveInfo& info, std::FILE* file, uint8_t* chunk)
        : params_(params), info_(info), file_(file), chunk_(chunk), decoder_(info),
          levels_(params, SamplesPerPoint(params, info)),
          output_(params, DeviceChannels(info), static_cast<int>(info.sampleRate), DeviceRate(info)) {}

    int Run() {
        bool firstPass = true;
        for (;;) {
            Prepare();
            if (firstPass) {
                if (!output_.Allocate()) return kNoMemory;
                if (const int rc = output_.Open()) return rc;
                firstPass = false;
            }
            ClearFlags(params_, kWavRestart);
            const Pass pass = PlayFromStart();
            if (pass == Pass::Restart) {
                output_.Restart();
                continue;
            }
            if (pass == Pass::Ended) output_.Flush();
            output_.Close();
            return 0;
        }
    }

private:
    static int DeviceChannels(const WaveInfo& info) {
        return info.formatTag == kWavTagPcm || info.formatTag == kWavTagMsAdpcm ? info.channels : 1;
    }
    // One-channel sound is converted up to at least 11025 Hz; two-channel sound goes out as it is,
    // so the device takes the file's own rate.
    static int DeviceRate(const WaveInfo& info) {
        const int rate = static_cast<int>(info.sampleRate);
        return DeviceChannels(info) == 1 ? std::max(rate, kMinimumDeviceRate) : rate;
    }
    static int64_t SamplesPerPoint(WavParams& params, const WaveInfo& info) {
        if (Load(params.LevelIntervalMs) == 0) Store(params.LevelIntervalMs, 1);
        return int64_t{info.sampleRate} * Load(params.LevelIntervalMs) / 1000;
    }

    void Prepare() {
        // The length in steps of 100 ms, with an estimate of 30 header bytes.
        const int64_t riff = info_.riffLength;
        const int64_t tenths = riff * 5 > 150 ? (riff * 5 - 150) * 2 / info_.bytesPerSecond : 0;
        Store(params_.LengthMs, tenths * 100);
        Store(params_.FormatTag, info_.formatTag);
        Store(params_.SampleRate, info_.sampleRate);
        decoder_.Reset();
    }

    Pass PlayFromStart() {
        const uint64_t offset = DataOffsetOfMs(info_, Load(params_.StartMs));
        uint64_t left = offset < info_.dataLength ? info_.dataLength - offset : 0;
        if (std::fseek(file_, static_cast<long>(info_.dataStart + offset), SEEK_SET) != 0) left = 0;
        while (left > 0) {
            const size_t want = static_cast<size_t>(std::min<uint64_t>(left, kChunkBytes));
            const size_t got = std::fread(chunk_, 1, want, file_);
            for (size_t i = 0; i < got; ++i) {
                const uint32_t flags = LoadFlags(params_);
                if (flags & (kWavStopRequest | kWavRestart | kWavPause)) {
                    const Pass pass = ActOnFlags(flags);
                    if (pass != Pass::Continue) return pass;
                }
                decoder_.Byte(chunk_[i], [this](int16_t sample) {
                    levels_.Add(sample);
                    output_.Put(sample);
                });
            }
            left -= got;
            if (got < kChunkBytes) break;
        }
        return Pass::Ended;
    }

    Pass ActOnFlags(uint32_t flags) {
        if (flags & kWavStopRequest) {
            ClearFlags(params_, kWavStopRequest);
            return Pass::Stopped;
        }
        if (flags & kWavRestart) {
            ClearFlags(params_, kWavRestart);
            return Pass::Restart;
        }
        Store(params_.StartMs, Load(params_.PositionMs));
        output_.Restart();
        for (int poll = 0; poll < kPausePolls; ++poll) {
            SleepMs(kPausePollMs);
            const uint32_t now = LoadFlags(params_);
            if (now & kWavStopRequest) {
                ClearFlags(params_, kWavStopRequest);
                return Pass::Stopped;
            }
            if (!(now & kWavPause)) return Pass::Restart;
        }
        return Pass::Continue;
    }

    WavParams& params_;
    const WaveInfo& info_;
    std::FILE* file_;
    uint8_t* chunk_;
    WaveDecoder decoder_;
    LevelHistory levels_;
    OutputStage output_;
};

}  // namespace
}  // namespace wave

int PlayingWav(const char* path, WavParams* params) {
    using namespace wave;
    std::unique_ptr<uint8_t[]> chunk(new (std::nothrow) uint8_t[kChunkBytes]);
    if (!chunk) return kNoMemory;
    if (!path || !params) return kCannotOpen;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rb"));
    if (!file) return kCannotOpen;
    WaveInfo info;
    if (const int rc = ReadWaveInfo(file.get(), info)) return rc;
    Player player(*params, info, file.get(), chunk.get());
    return player.Run();
}
