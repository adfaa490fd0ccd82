// Reading the header of a wave file to play or rescale: the formats the wave functions take
// (PCM 8/16, Microsoft ADPCM, IMA ADPCM, GSM 06.10) and where the data lie.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "kxcore32/voice/ms_adpcm_state.h"
#include "kxcore32/voice/wav_file_header.h"

namespace wave {

// Result codes of the wave functions.
constexpr int kNoMemory = -11;
constexpr int kCannotCreate = -60;
constexpr int kCannotOpen = -61;
constexpr int kNotWave = -62;
constexpr int kUnsupported = -63;
constexpr int kDeviceRefused = -90;

// Files are read and written in chunks of this size.
constexpr int kChunkBytes = 12288;

struct WaveInfo {
    int formatTag = 0;
    int channels = 0;
    uint32_t sampleRate = 0;
    uint32_t bytesPerSecond = 0;
    int blockAlign = 0;
    int bitsPerSample = 0;
    uint32_t riffLength = 0;
    uint64_t dataStart = 0;
    uint64_t dataLength = 0;
    std::vector<MsAdpcmCoefPair> pairs;  // Microsoft ADPCM: the file's own coefficient pairs
};

// Reads and checks the header at the start of `file`. 0, kNotWave or kUnsupported. A header
// whose rate, byte rate, block size or channel count is 0 is not a wave file we can take.
int ReadWaveInfo(std::FILE* file, WaveInfo& info);

// The byte offset into the data of a time in ms, rounded down to whole blocks.
uint64_t DataOffsetOfMs(const WaveInfo& info, int64_t ms);

// The header length this system writes for the file's format, when the file's layout is exactly
// that one (so that it can be rewritten in place); 0 otherwise. 8-bit PCM counts with `pcm8`.
int OwnLayoutHeaderLength(const WaveInfo& info, bool pcm8 = false);

// Reads a little-endian value.
inline uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24; }
inline uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace wave
