/*
 * Turns the start of a wave file into a WaveInfo, then answers from that struct alone where a time
 * falls in the data and whether the file could be rewritten in place. ReadWaveInfo takes the
 * format fields from fixed offsets, rejects what the decoders do not take, and only then looks for
 * the data. The other two functions need a WaveInfo it returned 0 for, since DataOffsetOfMs
 * divides by blockAlign. The file position is left wherever the last read ended, so callers seek
 * to the data themselves.
 */
#include "kxcore32/voice/wave_format.h"

#include <algorithm>
#include <cstring>

namespace wave {
namespace {

constexpr int kHeadBytes = 128;
constexpr int kMaxPairs = 256;

bool ReadAt(std::FILE* file, uint64_t offset, void* out, size_t bytes) {
    return std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0 && std::fread(out, 1, bytes, file) == bytes;
}

uint64_t FileSize(std::FILE* file) {
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    return size < 0 ? 0 : static_cast<uint64_t>(size);
}

bool Accepted(const WaveInfo& info) {
    // Two channels at most; a rate beyond any card would turn the rate converter's step into 0.
    if (info.channels > 2 || info.sampleRate > (1u << 24)) return false;
    switch (info.formatTag) {
        case kWavTagPcm: return info.bitsPerSample == 8 || info.bitsPerSample == 16;
        // A block must at least hold its own preamble: 7 bytes per channel here, 4 per channel for
        // IMA.
        case kWavTagMsAdpcm: return info.bitsPerSample == 4 && info.blockAlign >= 7 * info.channels;
        case kWavTagImaAdpcm: return info.bitsPerSample == 4 && info.blockAlign >= 4 * info.channels;
        case kWavTagGsm610: return info.channels == 1 && info.blockAlign == kGsmBlockBytes;
        default: return false;
    }
}

// The coefficient pairs of a Microsoft ADPCM fmt chunk (count at 40, pairs from 42).
bool ReadPairs(std::FILE* file, uint32_t fmtLength, WaveInfo& info) {
    uint8_t count[2];
    if (fmtLength < 22 || !ReadAt(file, 40, count, 2)) return false;
    // The count in the file is capped by what the chunk can hold: a length of 50 leaves room for
    // (50 - 22) / 4 = 7 pairs.
    const int pairs = std::min<int>({Le16(count), kMaxPairs, static_cast<int>((fmtLength - 22) / 4)});
    if (pairs <= 0) return false;
    std::vector<uint8_t> bytes(4 * pairs);
    if (!ReadAt(file, 42, bytes.data(), bytes.size())) return false;
    info.pairs.resize(pairs);
    for (int i = 0; i < pairs; ++i)
        info.pairs[i] = {static_cast<int16_t>(Le16(&bytes[4 * i])), static_cast<int16_t>(Le16(&bytes[4 * i + 2]))};
    return true;
}

}  // namespace

int ReadWaveInfo(std::FILE* file, WaveInfo& info) {
    uint8_t head[kHeadBytes] = {};
    std::rewind(file);
    const size_t got = std::fread(head, 1, sizeof head, file);
    if (got < 36 || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0 ||
        std::memcmp(head + 12, "fmt ", 4) != 0)
        return kNotWave;
    const uint32_t fmtLength = Le32(head + 16);
    info.riffLength = Le32(head + 4);
    info.formatTag = Le16(head + 20);
    info.channels = Le16(head + 22);
    info.sampleRate = Le32(head + 24);
    info.bytesPerSecond = Le32(head + 28);
    info.blockAlign = Le16(head + 32);
    info.bitsPerSample = Le16(head + 34);
    // Every one of these divides somewhere in playing or seeking.
    if (info.sampleRate == 0 || info.bytesPerSecond == 0 || info.blockAlign == 0 || info.channels == 0)
        return kNotWave;
    if (!Accepted(info)) return kUnsupported;
    if (info.formatTag == kWavTagMsAdpcm && !ReadPairs(file, fmtLength, info)) return kUnsupported;

    // The chunk after fmt: a fact chunk is skipped; then the data chunk, or, without one, the
    // rest of the file from 8 bytes on.
    const uint64_t fileSize = FileSize(file);
    // The fmt contents begin at byte 20, so a length of 16 puts the next chunk at 36. The 64-bit
    // sum keeps a huge length from wrapping back into the header.
    uint64_t at = 20 + uint64_t{fmtLength};
    uint8_t chunk[8] = {};
    if (ReadAt(file, at, chunk, 8) && std::memcmp(chunk, "fact", 4) == 0) {
        at += 8 + uint64_t{Le32(chunk + 4)};
        if (!ReadAt(file, at, chunk, 8)) std::memset(chunk, 0, sizeof chunk);
    }
    info.dataStart = at + 8;
    // The file size is only an upper bound here; the reading loops end at the first short read.
    info.dataLength = std::memcmp(chunk, "data", 4) == 0 ? Le32(chunk + 4) : fileSize;
    return 0;
}

uint64_t DataOffsetOfMs(const WaveInfo& info, int64_t ms) {
    if (ms <= 0) return 0;
    const uint64_t block = static_cast<uint64_t>(info.blockAlign);
    // Time counts in whole 10 ms steps: at 22050 bytes per second and 2-byte blocks, 1234 ms gives
    // 123 * 22050 / 2 / 100 = 13560 blocks, byte 27120.
    return block * (((static_cast<uint64_t>(ms) / 10) * info.bytesPerSecond / block) / 100);
}

int OwnLayoutHeaderLength(const WaveInfo& info, bool pcm8) {
    if (info.channels != 1) return 0;
    int length = 0;
    switch (info.formatTag) {
        case kWavTagPcm: length = info.bitsPerSample == (pcm8 ? 8 : 16) ? sizeof(WavPcmHeader) : 0; break;
        case kWavTagImaAdpcm: length = info.blockAlign == kImaBlockBytes ? sizeof(WavImaGsmHeader) : 0; break;
        case kWavTagGsm610: length = sizeof(WavImaGsmHeader); break;
        case kWavTagMsAdpcm: length = info.blockAlign == kMsBlockBytes ? sizeof(WavMsAdpcmHeader) : 0; break;
    }
    // An extra chunk or a longer fmt moves dataStart, and the layout no longer matches.
    return info.dataStart == static_cast<uint64_t>(length) ? length : 0;
}

}  // namespace wave
