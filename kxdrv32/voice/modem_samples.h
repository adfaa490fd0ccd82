// The samples in the modem's voice data bytes, for the formats the library's codecs carry (linear
// 8/16 bit, G.711, IMA ADPCM): bytes in, 16-bit samples out while recording, and samples in,
// bytes out (before DLE shielding) while playing.
#pragma once

#include <cstdint>
#include <string>

#include "kxcore32/kxcore32.h"

namespace voice {

// True for the formats below.
bool ModemFormatSupported(int32_t format);

class ModemSampleDecoder {
public:
    explicit ModemSampleDecoder(int32_t format) : format_(format) { ImaAdpcmInit(&ima_, 0, 0); }
    // Decodes one data byte; `emit(int)` gets each sample.
    template <class Emit>
    void Byte(uint8_t byte, Emit&& emit);

private:
    int16_t Expand(uint8_t byte) const;
    int32_t format_;
    int low_ = -1;  // the low byte of a 16-bit sample
    ImaAdpcmState ima_{};
};

class ModemSampleEncoder {
public:
    explicit ModemSampleEncoder(int32_t format) : format_(format) { ImaAdpcmInit(&ima_, 0, 0); }
    // Appends the bytes of one sample (a 4-bit format every second sample) to `out`.
    void Sample(int16_t sample, std::string& out);

private:
    int32_t format_;
    int nibble_ = -1;
    ImaAdpcmState ima_{};
};

template <class Emit>
void ModemSampleDecoder::Byte(uint8_t byte, Emit&& emit) {
    switch (format_) {
        case 289:
            if (low_ < 0) {
                low_ = byte;
                return;
            }
            emit(static_cast<int16_t>(low_ | byte << 8));
            low_ = -1;
            return;
        case 17:
        case 277:
            emit(ImaAdpcmDecode4(&ima_, byte & 0x0F));
            emit(ImaAdpcmDecode4(&ima_, byte >> 4));
            return;
        case 276:
            emit(ImaAdpcmDecode4(&ima_, byte >> 4));
            emit(ImaAdpcmDecode4(&ima_, byte & 0x0F));
            return;
        default:
            emit(Expand(byte));
            return;
    }
}

}  // namespace voice
