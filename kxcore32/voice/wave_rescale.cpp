// Rescaling the loudness of a wave file, for ScaleWav and the engine's normalisation.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "kxcore32/voice/wave_codec.h"
#include "kxcore32/voice/wave_rescale.h"

namespace wave {
namespace {

constexpr int kScaleChoiceSamples = 50;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool SameFile(const char* a, const char* b) {
    std::error_code error;
    return std::filesystem::equivalent(a, b, error);
}

}  // namespace

int Rescale(const char* destination, const char* source, int32_t multiplier, int32_t divisor, int32_t startMs,
            int32_t endMs, bool keepPcmBits) {
    if (!destination || !source || divisor == 0) return kCannotOpen;
    File in(std::fopen(source, "rb"));
    if (!in) return kCannotOpen;
    // The header is checked before the destination is created, so that a bad source costs the
    // destination nothing.
    WaveInfo info;
    if (const int rc = ReadWaveInfo(in.get(), info)) return rc;
    // Our encoders write one channel; IMA ADPCM decodes to its first channel only.
    if (info.channels != 1 && info.formatTag != kWavTagImaAdpcm) return kUnsupported;

    const int pcmBits = keepPcmBits && info.formatTag == kWavTagPcm && info.bitsPerSample == 8 ? 8 : 16;
    const bool inPlace = SameFile(destination, source);
    // Rewriting in place keeps the data where they are: only a layout of our own, whose data start
    // equals the header we write and whose blocks keep their size, can be rewritten without the
    // writer overtaking the reader.
    if (inPlace && OwnLayoutHeaderLength(info, pcmBits == 8) == 0) return kUnsupported;
    File out(std::fopen(destination, inPlace ? "r+b" : "wb"));
    if (!out) return inPlace ? kCannotOpen : kCannotCreate;

    const int outputTag = OutputFormatOf(info.formatTag);
    uint8_t header[sizeof(WavMsAdpcmHeader)];
    const size_t headerLength = FillWavFileHeader(outputTag, pcmBits, info.sampleRate, 0, header);

    const uint64_t start = std::min(DataOffsetOfMs(info, startMs), info.dataLength);
    const uint64_t end = endMs > startMs ? std::min(DataOffsetOfMs(info, endMs), info.dataLength) : info.dataLength;
    uint64_t left = end > start ? end - start : 0;
    if (std::fseek(in.get(), static_cast<long>(info.dataStart + start), SEEK_SET) != 0 ||
        std::fseek(out.get(), static_cast<long>(headerLength), SEEK_SET) != 0)
        return inPlace ? kCannotOpen : kCannotCreate;

    std::unique_ptr<uint8_t[]> chunk(new (std::nothrow) uint8_t[kChunkBytes]);
    WriteBuffer buffer(out.get());
    if (!chunk || !buffer.Allocated()) return kNoMemory;
    WaveDecoder decoder(info);
    decoder.Reset();
    WaveEncoder encoder(info.formatTag, buffer, kScaleChoiceSamples, pcmBits);
    while (left > 0) {
        const size_t got = std::fread(chunk.get(), 1, static_cast<size_t>(std::min<uint64_t>(left, kChunkBytes)), in.get());
        for (size_t i = 0; i < got; ++i)
            decoder.Byte(chunk[i], [&](int16_t sample) {
                encoder.Sample(static_cast<int16_t>(std::clamp(sample * multiplier / divisor, -32768, 32767)));
            });
        left -= got;
        if (got < kChunkBytes) break;
    }
    buffer.Flush();

    const uint64_t dataLength = buffer.Total();
    FillWavFileHeader(outputTag, pcmBits, info.sampleRate, static_cast<uint32_t>(dataLength), header);
    const bool written = !buffer.Failed() && std::fseek(out.get(), 0, SEEK_SET) == 0 &&
                         std::fwrite(header, 1, headerLength, out.get()) == headerLength;
    in.reset();
    const bool closed = std::fclose(out.release()) == 0;
    std::error_code error;
    std::filesystem::resize_file(destination, headerLength + dataLength, error);
    if (!written || !closed || error) return inPlace ? kCannotOpen : kCannotCreate;
    return 0;
}

}  // namespace wave
