/*
 * Turns 16-bit samples into the modem's data bytes and expands single bytes back into samples. The
 * encoder keeps state between calls (the ADPCM predictor and a waiting 4-bit code), so one stream
 * needs one encoder, fed in order.
 */
#include "kxdrv32/voice/modem_samples.h"

#include "kxdrv32/voice/voice_profile.h"

namespace voice {

bool ModemFormatSupported(int32_t format) {
    switch (format) {
        case kFormatSigned16: case kFormatSigned8: case kFormatPcm8: case kFormatMuLaw: case kFormatALaw:
        case kFormatImaAdpcm: case kFormatImaAdpcmUsr: case kFormatImaAdpcmKelto:
            return true;
        default:
            return false;
    }
}

// Covers the formats with one sample in each byte; any other gives 0.
int16_t ModemSampleDecoder::Expand(uint8_t byte) const {
    switch (format_) {
        case kFormatSigned8: return static_cast<int16_t>(static_cast<int8_t>(byte) * 256);
        // Unsigned bytes have their zero at 128: 128 gives 0 and 0 gives -32768.
        case kFormatPcm8: return static_cast<int16_t>((byte - 128) * 256);
        case kFormatMuLaw: return MuLawToLinear(byte);
        case kFormatALaw: return ALawToLinear(byte);
        default: return 0;
    }
}

void ModemSampleEncoder::Sample(int16_t sample, std::string& out) {
    switch (format_) {
        case kFormatSigned16: {
            // A 16-bit stream never carries DLE: 0x10 goes as 0x11, a step too small to hear.
            auto byte = [](int b) { return static_cast<char>(b == 0x10 ? 0x11 : b); };
            // Low byte first: 0x1234 goes out as 0x34, 0x12.
            out += byte(sample & 0xFF);
            out += byte((sample >> 8) & 0xFF);
            return;
        }
        case kFormatSigned8: out += static_cast<char>((sample >> 8) & 0xFF); return;
        case kFormatPcm8: out += static_cast<char>(((sample >> 8) + 128) & 0xFF); return;
        case kFormatMuLaw: out += static_cast<char>(LinearToMuLaw(sample)); return;
        case kFormatALaw: out += static_cast<char>(LinearToALaw(sample)); return;
        case kFormatImaAdpcm:
        case kFormatImaAdpcmUsr:
        case kFormatImaAdpcmKelto: {
            int code = ImaAdpcmEncode4(&ima_, sample) & 0x0F;
            // The first code of a pair waits in nibble_, with -1 meaning none, and nothing is
            // written until the second sample comes.
            if (nibble_ < 0) {
                nibble_ = code;
                return;
            }
            // For codes 3 and then 10, the Kelto order gives 0x3A and the others 0xA3.
            out += static_cast<char>(format_ == kFormatImaAdpcmKelto ? nibble_ << 4 | code : code << 4 | nibble_);
            nibble_ = -1;
            return;
        }
        default: return;
    }
}

}  // namespace voice
