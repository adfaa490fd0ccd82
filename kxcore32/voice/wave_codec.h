// The sample streams of wave files: a decoder that turns the data bytes of any format we play
// into 16-bit samples, byte by byte (so a cut last ADPCM block still yields its samples), and an
// encoder that turns samples into the blocks of the formats we write.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "kxcore32/kxcore32.h"
#include "kxcore32/voice/wave_format.h"

namespace wave {

class WaveDecoder {
public:
    explicit WaveDecoder(const WaveInfo& info) : info_(info) {}

    // Back to the start of a block, with fresh codec states.
    void Reset();

    // Decodes one data byte; `emit(int16_t)` receives each sample it completes, channels
    // interleaved (IMA ADPCM: the first channel only).
    template <class Emit>
    void Byte(uint8_t byte, Emit&& emit);

private:
    void ImaByte(uint8_t byte, int16_t out[2], int& count);
    void MsByte(uint8_t byte, int16_t out[4], int& count);

    const WaveInfo& info_;
    int position_ = 0;  // byte within the block
    uint8_t pending_[kGsmBlockBytes];  // PCM 16: the low byte; ADPCM: the block header; GSM: the block
    ImaAdpcmState ima_{};
    MsAdpcmState ms_[2]{};
    GsmState gsm_;
};

// Collects output bytes and writes them to the file in chunks.
class WriteBuffer {
public:
    explicit WriteBuffer(std::FILE* file) : file_(file), bytes_(kChunkBytes) {}
    bool Allocated() const { return bytes_.size() == kChunkBytes; }
    void Put(uint8_t byte) {
        bytes_[fill_++] = byte;
        ++total_;
        if (fill_ == kChunkBytes) Flush();
    }
    void Flush();
    uint64_t Total() const { return total_; }
    // The bytes that reached the file; short of Total() after a failed write (a full disk).
    uint64_t Written() const { return written_; }
    bool Failed() const { return failed_; }

private:
    std::FILE* file_;
    std::vector<uint8_t> bytes_;
    size_t fill_ = 0;
    uint64_t total_ = 0;
    uint64_t written_ = 0;
    bool failed_ = false;
};

// Encodes one-channel samples into the format a recording or a rescale writes: 16-bit PCM,
// Microsoft ADPCM, IMA ADPCM or GSM 06.10 in whole blocks; the samples of an unfinished block
// are not written.
class WaveEncoder {
public:
    // `choiceSamples`: how many samples the Microsoft ADPCM predictor choice looks ahead. PCM is
    // written with `pcmBits` 16 or 8 (unsigned, the sample's high byte + 128).
    WaveEncoder(int formatTag, WriteBuffer& out, int choiceSamples, int pcmBits = 16);
    int FormatTag() const { return formatTag_; }
    void Sample(int16_t sample);
    // Back to a fresh codec state and an empty block.
    void Reset();

private:
    void EncodeBlock();

    int formatTag_;
    WriteBuffer& out_;
    int choiceSamples_;
    int pcmBits_;
    std::vector<int16_t> block_;
    size_t fill_ = 0;
    ImaAdpcmState ima_{};
    MsAdpcmState ms_{0, 16, 0, 0};
    GsmState gsm_;
};

// The format a file of `formatTag` is rewritten in: 8-bit PCM becomes 16-bit PCM.
inline int OutputFormatOf(int formatTag) {
    return formatTag == kWavTagMsAdpcm || formatTag == kWavTagImaAdpcm || formatTag == kWavTagGsm610 ? formatTag
                                                                                                    : kWavTagPcm;
}

template <class Emit>
void WaveDecoder::Byte(uint8_t byte, Emit&& emit) {
    switch (info_.formatTag) {
        case kWavTagPcm:
            if (info_.bitsPerSample == 8) {
                emit(static_cast<int16_t>((byte - 128) * 256));
            } else if (position_ == 0) {
                pending_[0] = byte;
                position_ = 1;
            } else {
                emit(static_cast<int16_t>(pending_[0] | byte << 8));
                position_ = 0;
            }
            return;
        case kWavTagGsm610:
            pending_[position_++] = byte;
            if (position_ == kGsmBlockBytes) {
                int16_t samples[kGsmBlockSamples];
                GsmDecodeBlock(&gsm_, pending_, samples, 0);
                for (int16_t s : samples) emit(s);
                position_ = 0;
            }
            return;
        case kWavTagImaAdpcm: {
            int16_t out[2];
            int count = 0;
            ImaByte(byte, out, count);
            for (int i = 0; i < count; ++i) emit(out[i]);
            return;
        }
        case kWavTagMsAdpcm: {
            int16_t out[4];
            int count = 0;
            MsByte(byte, out, count);
            for (int i = 0; i < count; ++i) emit(out[i]);
            return;
        }
    }
}

}  // namespace wave
