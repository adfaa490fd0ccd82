// RecindingWav: records from the sound card into a new wave file until stopped or until the time
// limit, then brings a quiet or moderately loud recording up to full loudness.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include "kxcore32/kxcore32.h"
#include "kxcore32/voice/wave_codec.h"
#include "kxcore32/voice/wave_control.h"
#include "kxcore32/voice/wave_rescale.h"
#include "platform/audio/audio_device.h"

namespace wave {
namespace {

constexpr int kRingBuffers = 8;
constexpr int kBufferBytes = 2048;
constexpr int kStopPasses = 8;
constexpr int kRecordChoiceSamples = 100;
constexpr int kDefaultRate = 11025;
constexpr int kNormaliseBelow = 40;
constexpr int kNormaliseAbove = 22000;

struct RingEntry {
    platform::AudioBuffer header;
    int16_t samples[kBufferBytes / 2];
};

class Recorder {
public:
    Recorder(WavParams& params, std::FILE* file)
        : params_(params), file_(file), buffer_(file), rate_(Load(params.SampleRate)),
          formatTag_(OutputFormatOf(Load(params.FormatTag))), encoder_(formatTag_, buffer_, kRecordChoiceSamples),
          levels_(params, std::max<int64_t>(2, int64_t{rate_} * Load(params.LevelIntervalMs) / 1000)) {}

    int Run() {
        if (!buffer_.Allocated()) return kNoMemory;
        uint8_t header[sizeof(WavMsAdpcmHeader)];
        headerLength_ = FillWavFileHeader(formatTag_, 16, 0, 0, header, true);
        for (size_t i = 0; i < headerLength_; ++i) buffer_.Put(header[i]);
        // The first ADPCM block starts with one sample of silence.
        if (formatTag_ == kWavTagMsAdpcm || formatTag_ == kWavTagImaAdpcm) encoder_.Sample(0);

        int result = Record();
        buffer_.Flush();
        if (!Finalise() && result == 0) result = kCannotCreate;
        Store(params_.PositionMs, MsOfSamples(samples_, rate_));
        Store(params_.LengthMs, MsOfSamples(samples_, rate_));
        return result;
    }

    int Peak() const { return peak_; }

private:
    // The card runs at 8000 or 11025 Hz, or above 11025 at the rate itself; the file and every
    // time use the rate asked for.
    int DeviceRate() const { return rate_ <= 8000 ? 8000 : rate_ <= 11025 ? 11025 : rate_; }

    int Record() {
        const WallClock clock;
        std::unique_ptr<RingEntry[]> ring(new (std::nothrow) RingEntry[kRingBuffers]);
        if (!ring) return kNoMemory;
        device_ = platform::OpenAudioInput({1, DeviceRate()});
        if (!device_) return kDeviceRefused;
        device_->Start();
        for (int i = 0; i < kRingBuffers; ++i) Queue(ring[i]);

        int current = 0;
        bool stopping = false;
        int passes = 0;
        int takenWhileStopping = 0;
        for (;;) {
            if (!stopping) {
                const int64_t elapsed = clock.ElapsedMs();
                if ((LoadFlags(params_) & kWavStopRequest) || elapsed < 0 || elapsed > Load(params_.LengthMs)) {
                    device_->Stop();
                    ClearFlags(params_, kWavStopRequest);
                    stopping = true;
                    passes = kStopPasses;
                }
            }
            RingEntry& entry = ring[current];
            if (device_->Done(entry.header)) {
                Take(entry);
                if (stopping)
                    ++takenWhileStopping;
                else
                    Queue(entry);
                current = (current + 1) % kRingBuffers;
            } else {
                Store(params_.PositionMs, MsOfSamples(samples_, rate_));
                Store(params_.FileBytes, static_cast<int64_t>(buffer_.Total()));
                SleepMs(kTickMs);
            }
            if (stopping && (takenWhileStopping == kRingBuffers || --passes <= 0)) break;
        }
        device_->Reset();
        device_.reset();
        return buffer_.Failed() ? kCannotCreate : 0;
    }

    void Queue(RingEntry& entry) {
        entry.header.data = entry.samples;
        entry.header.bytes = kBufferBytes;
        device_->Queue(entry.header);
    }

    void Take(RingEntry& entry) {
        const uint32_t count = entry.header.recordedBytes.load(std::memory_order_acquire) / 2;
        for (uint32_t i = 0; i < count; ++i) {
            const int16_t sample = entry.samples[i];
            peak_ = std::max(peak_, std::abs(int{sample}));
            levels_.Add(sample);
            encoder_.Sample(sample);
        }
        samples_ += count;
    }

    // Rewrites the header with the final lengths; the samples of an unfinished block are not in
    // the file.
    bool Finalise() {
        const uint64_t dataLength = buffer_.Total() - headerLength_;
        uint8_t header[sizeof(WavMsAdpcmHeader)];
        FillWavFileHeader(formatTag_, 16, static_cast<uint32_t>(rate_), static_cast<uint32_t>(dataLength), header);
        Store(params_.FileBytes, static_cast<int64_t>(buffer_.Total()));
        return !buffer_.Failed() && std::fseek(file_, 0, SEEK_SET) == 0 &&
               std::fwrite(header, 1, headerLength_, file_) == headerLength_;
    }

    WavParams& params_;
    std::FILE* file_;
    WriteBuffer buffer_;
    int rate_;
    int formatTag_;
    WaveEncoder encoder_;
    LevelHistory levels_;
    std::unique_ptr<platform::AudioInput> device_;
    size_t headerLength_ = 0;
    int64_t samples_ = 0;
    int peak_ = 0;
};

}  // namespace
}  // namespace wave

int RecindingWav(const char* path, WavParams* params) {
    using namespace wave;
    if (!path || !params) return kCannotCreate;
    // 0 means 11025 Hz; a negative rate is taken the same way rather than put into the header.
    if (Load(params->SampleRate) <= 0) Store(params->SampleRate, kDefaultRate);
    if (Load(params->LevelIntervalMs) == 0) Store(params->LevelIntervalMs, 1);
    std::FILE* file = std::fopen(path, "wb");
    if (!file) return kCannotCreate;
    int peak = 0;
    int result;
    {
        Recorder recorder(*params, file);
        result = recorder.Run();
        peak = recorder.Peak();
    }
    if (std::fclose(file) != 0 && result == 0) result = kCannotCreate;
    // Brought up to a peak of 32000; a failure leaves the recording as it is.
    if (peak >= kNormaliseBelow && peak <= kNormaliseAbove) Rescale(path, path, 32000, peak, 0, 0, false);
    return result;
}
