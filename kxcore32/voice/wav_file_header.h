// The four RIFF wave header layouts that the system writes before recorded and rescaled sound:
// 16-bit (or 8-bit) PCM in 56 bytes, IMA ADPCM and GSM 06.10 in 60, Microsoft ADPCM in 90. Each
// carries a fact chunk with the sample count. The RIFF length field holds the whole file's length
// (data plus header), not the length less 8 as RIFF has it; the tools that read these files rely on
// the layout, and sox and libsndfile read them as they are.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "kxcore32/voice/ms_adpcm_state.h"

#pragma pack(push, 1)

struct WavPcmHeader {
    char riff[4];
    uint32_t riffLength;
    char wave[4];
    char fmt[4];
    uint32_t fmtLength;  // 16
    uint16_t formatTag;  // 1
    uint16_t channels;
    uint32_t sampleRate;
    uint32_t bytesPerSecond;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
    char fact[4];
    uint32_t factLength;  // 4
    uint32_t sampleCount;
    char data[4];
    uint32_t dataLength;
};
static_assert(sizeof(WavPcmHeader) == 56);
static_assert(offsetof(WavPcmHeader, formatTag) == 20);
static_assert(offsetof(WavPcmHeader, sampleRate) == 24);
static_assert(offsetof(WavPcmHeader, fact) == 36);
static_assert(offsetof(WavPcmHeader, sampleCount) == 44);
static_assert(offsetof(WavPcmHeader, dataLength) == 52);

// IMA ADPCM (tag 17) and GSM 06.10 (tag 49).
struct WavImaGsmHeader {
    char riff[4];
    uint32_t riffLength;
    char wave[4];
    char fmt[4];
    uint32_t fmtLength;  // 20
    uint16_t formatTag;
    uint16_t channels;
    uint32_t sampleRate;
    uint32_t bytesPerSecond;
    uint16_t blockAlign;
    uint16_t bitsPerSample;  // 4 for IMA, 0 for GSM
    uint16_t extraBytes;     // 2
    uint16_t samplesPerBlock;
    char fact[4];
    uint32_t factLength;
    uint32_t sampleCount;
    char data[4];
    uint32_t dataLength;
};
static_assert(sizeof(WavImaGsmHeader) == 60);
static_assert(offsetof(WavImaGsmHeader, extraBytes) == 36);
static_assert(offsetof(WavImaGsmHeader, samplesPerBlock) == 38);
static_assert(offsetof(WavImaGsmHeader, fact) == 40);
static_assert(offsetof(WavImaGsmHeader, sampleCount) == 48);
static_assert(offsetof(WavImaGsmHeader, dataLength) == 56);

struct WavMsAdpcmHeader {
    char riff[4];
    uint32_t riffLength;
    char wave[4];
    char fmt[4];
    uint32_t fmtLength;  // 50
    uint16_t formatTag;  // 2
    uint16_t channels;
    uint32_t sampleRate;
    uint32_t bytesPerSecond;
    uint16_t blockAlign;
    uint16_t bitsPerSample;  // 4
    uint16_t extraBytes;     // 32
    uint16_t samplesPerBlock;
    uint16_t pairCount;      // 7
    MsAdpcmCoefPair pairs[7];
    char fact[4];
    uint32_t factLength;
    uint32_t sampleCount;
    char data[4];
    uint32_t dataLength;
};
static_assert(sizeof(WavMsAdpcmHeader) == 90);
static_assert(offsetof(WavMsAdpcmHeader, pairCount) == 40);
static_assert(offsetof(WavMsAdpcmHeader, pairs) == 42);
static_assert(offsetof(WavMsAdpcmHeader, fact) == 70);
static_assert(offsetof(WavMsAdpcmHeader, sampleCount) == 78);
static_assert(offsetof(WavMsAdpcmHeader, data) == 82);
static_assert(offsetof(WavMsAdpcmHeader, dataLength) == 86);

#pragma pack(pop)

inline constexpr int kWavTagPcm = 1;
inline constexpr int kWavTagMsAdpcm = 2;
inline constexpr int kWavTagImaAdpcm = 17;
inline constexpr int kWavTagGsm610 = 49;

// Block sizes of the layouts we write (one channel).
inline constexpr int kImaBlockBytes = 256;
inline constexpr int kImaBlockSamples = 505;
inline constexpr int kMsBlockBytes = 256;
inline constexpr int kMsBlockSamples = 500;
inline constexpr int kGsmBlockBytes = 65;
inline constexpr int kGsmBlockSamples = 320;

// Fills `out` (at least 90 bytes) with the header of `formatTag` (anything but 2, 17 and 49 is
// PCM with `pcmBits` 8 or 16) for one channel at `sampleRate` and `dataLength` bytes of data.
// Returns the header length. With `placeholder` it writes the template that stands before the data
// while recording: zero lengths and the template's own rate values.
inline size_t FillWavFileHeader(int formatTag, int pcmBits, uint32_t sampleRate, uint32_t dataLength,
                                void* out, bool placeholder = false) {
    auto common = [&](auto& h, uint16_t tag, uint32_t fmtLength) {
        memcpy(h.riff, "RIFF", 4);
        memcpy(h.wave, "WAVE", 4);
        memcpy(h.fmt, "fmt ", 4);
        memcpy(h.fact, "fact", 4);
        memcpy(h.data, "data", 4);
        h.riffLength = placeholder ? 0 : dataLength + static_cast<uint32_t>(sizeof h);
        h.fmtLength = fmtLength;
        h.formatTag = tag;
        h.channels = 1;
        h.factLength = 4;
        h.dataLength = placeholder ? 0 : dataLength;
    };
    if (formatTag == kWavTagImaAdpcm || formatTag == kWavTagGsm610) {
        const bool ima = formatTag == kWavTagImaAdpcm;
        WavImaGsmHeader h;
        common(h, static_cast<uint16_t>(formatTag), 20);
        h.sampleRate = placeholder ? 8000 : sampleRate;
        h.bytesPerSecond = ima ? h.sampleRate * kImaBlockBytes / kImaBlockSamples
                               : h.sampleRate * kGsmBlockBytes / kGsmBlockSamples;
        h.blockAlign = ima ? kImaBlockBytes : kGsmBlockBytes;
        h.bitsPerSample = ima ? 4 : 0;
        h.extraBytes = 2;
        h.samplesPerBlock = ima ? kImaBlockSamples : kGsmBlockSamples;
        h.sampleCount = placeholder ? 0 : h.samplesPerBlock * (dataLength / h.blockAlign);
        memcpy(out, &h, sizeof h);
        return sizeof h;
    }
    if (formatTag == kWavTagMsAdpcm) {
        WavMsAdpcmHeader h;
        common(h, kWavTagMsAdpcm, 50);
        h.sampleRate = placeholder ? 4800 : sampleRate;
        h.bytesPerSecond = placeholder ? 2400 : sampleRate * kMsBlockBytes / kMsBlockSamples;
        h.blockAlign = kMsBlockBytes;
        h.bitsPerSample = 4;
        h.extraBytes = 32;
        h.samplesPerBlock = kMsBlockSamples;
        h.pairCount = kMsAdpcmStandardPairCount;
        memcpy(h.pairs, kMsAdpcmStandardPairs, sizeof h.pairs);
        h.sampleCount = placeholder ? 0 : kMsBlockSamples * (dataLength / kMsBlockBytes);
        memcpy(out, &h, sizeof h);
        return sizeof h;
    }
    WavPcmHeader h;
    common(h, kWavTagPcm, 16);
    const uint16_t blockAlign = pcmBits == 8 ? 1 : 2;
    h.sampleRate = placeholder ? 4800 : sampleRate;
    h.bytesPerSecond = placeholder ? 4800 : sampleRate * blockAlign;
    h.blockAlign = placeholder ? 1 : blockAlign;
    h.bitsPerSample = placeholder ? 8 : static_cast<uint16_t>(pcmBits == 8 ? 8 : 16);
    h.sampleCount = placeholder ? 0 : dataLength / blockAlign;
    memcpy(out, &h, sizeof h);
    return sizeof h;
}
