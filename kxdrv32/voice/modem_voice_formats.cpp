#include "kxdrv32/voice/modem_voice_formats.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace voice {
namespace {

constexpr int kGsmTwoFrames = 2;  // GsmEncodeBlock/GsmDecodeBlock layout: two 33-byte frames
constexpr int kGsmFrameBytes = 33;
constexpr uint8_t kGsmSyncA = 0xFE;
constexpr uint8_t kGsmSyncB = 0xB6;
constexpr int kGsmSecondSync = 38;  // second half of a framed packet
constexpr uint8_t kDle = 0x10;

int RockwellBits(int32_t format) { return format == kVoiceRockwell4 ? 4 : format == kVoiceRockwell3 ? 3 : 2; }
int KeltoMode(int32_t format) {
    return format == kVoiceKelto2 || format == kVoiceRc2 ? 1 : format == kVoiceKelto3 ? 2 : 3;
}

// 338 carries the four codes of 322 in the opposite order within a byte.
uint8_t ReverseBitPairs(uint8_t b) {
    return static_cast<uint8_t>((b & 0x03) << 6 | (b & 0x0C) << 2 | (b & 0x30) >> 2 | (b & 0xC0) >> 6);
}
// 340 carries the nibbles of 324 swapped.
uint8_t SwapNibbles(uint8_t b) { return static_cast<uint8_t>(b << 4 | b >> 4); }

bool IsGsmSync(const uint8_t* b) { return b[0] == b[1] && (b[0] == kGsmSyncA || b[0] == kGsmSyncB); }

int DecodeRockwell(ModemVoiceCodec* c, uint8_t byte, int16_t* samples) {
    c->bytes[c->fill++] = byte;
    if (c->fill < kRockwellBlockBytes) return 0;
    c->fill = 0;
    const uint16_t words[3] = {static_cast<uint16_t>(c->bytes[0] | c->bytes[1] << 8),
                               static_cast<uint16_t>(c->bytes[2] | c->bytes[3] << 8),
                               static_cast<uint16_t>(c->bytes[4] | c->bytes[5] << 8)};
    switch (c->rockwell.bits) {
        case 2: RockwellDecodeBlock2(&c->rockwell, words, samples); break;
        case 3: RockwellDecodeBlock3(&c->rockwell, words, samples); break;
        default: RockwellDecodeBlock4(&c->rockwell, words, samples); break;
    }
    return RockwellBlockSamples(c->rockwell.bits);
}

int DecodeKelto(ModemVoiceCodec* c, uint8_t byte, int16_t* samples) {
    if (c->format == kVoiceRc2) byte = ReverseBitPairs(byte);
    if (c->format == kVoiceRc4) byte = SwapNibbles(byte);
    c->bytes[c->fill++] = byte;
    if (c->fill < KeltoGroupBytes(c->kelto.mode)) return 0;
    c->fill = 0;
    const int count = KeltoDecodeByte(&c->kelto, c->bytes, samples);
    for (int i = 0; i < count; ++i) samples[i] = static_cast<int16_t>(samples[i] * 4);
    return count;
}

// A framed packet starts with a sync word and holds another at 38; a byte that breaks either
// drops what was collected, so the decoder finds the next packet after a lost byte.
int DecodeGsm(ModemVoiceCodec* c, uint8_t byte, int16_t* samples) {
    if (c->format == kVoiceGsmUsrFramed) {
        if (c->fill == 0 && byte != kGsmSyncA && byte != kGsmSyncB) return 0;
        c->bytes[c->fill++] = byte;
        if ((c->fill == 2 && !IsGsmSync(c->bytes)) ||
            (c->fill == kGsmSecondSync + 2 && !IsGsmSync(c->bytes + kGsmSecondSync))) {
            c->fill = 0;
            return 0;
        }
        if (c->fill < kGsmUsrFramedBytes) return 0;
        c->fill = 0;
        uint8_t frames[2 * kGsmFrameBytes];
        std::memcpy(frames, c->bytes + 2, kGsmFrameBytes);
        std::memcpy(frames + kGsmFrameBytes, c->bytes + kGsmSecondSync + 2, kGsmFrameBytes);
        GsmDecodeBlock(&c->gsm, frames, samples, kGsmTwoFrames);
        return kGsmBlockSamples;
    }
    c->bytes[c->fill++] = byte;
    if (c->fill < kGsmUsrPlainBytes) return 0;
    c->fill = 0;
    GsmDecodeBlock(&c->gsm, c->bytes, samples, kGsmTwoFrames);
    return kGsmBlockSamples;
}

// Collects a group of samples; true when the group of `size` is complete.
bool Collect(ModemVoiceCodec* c, int16_t sample, int size) {
    c->samples[c->fill++] = sample;
    if (c->fill < size) return false;
    c->fill = 0;
    return true;
}

int EncodeRockwell(ModemVoiceCodec* c, int16_t sample, uint8_t* out) {
    const int bits = c->rockwell.bits;
    if (!Collect(c, sample, RockwellBlockSamples(bits))) return 0;
    uint16_t words[3];
    switch (bits) {
        case 2: RockwellEncodeBlock2(&c->rockwell, c->samples, words); break;
        case 3: RockwellEncodeBlock3(&c->rockwell, c->samples, words); break;
        default: RockwellEncodeBlock4(&c->rockwell, c->samples, words); break;
    }
    for (int i = 0; i < 3; ++i) {
        out[2 * i] = static_cast<uint8_t>(words[i]);
        out[2 * i + 1] = static_cast<uint8_t>(words[i] >> 8);
    }
    return kRockwellBlockBytes;
}

// The Kelto codecs work on 14-bit samples: the play direction sends a sample / 4.
int EncodeKelto(ModemVoiceCodec* c, int16_t sample, uint8_t* out) {
    const int mode = c->kelto.mode;
    if (!Collect(c, static_cast<int16_t>(sample / 4), KeltoGroupSamples(mode))) return 0;
    const uint32_t packed = KeltoEncode(&c->kelto, c->samples, KeltoGroupSamples(mode));
    if (mode == 2) {
        out[0] = static_cast<uint8_t>(packed >> 16);
        out[1] = static_cast<uint8_t>(packed >> 8);
        out[2] = static_cast<uint8_t>(packed);
        return 3;
    }
    uint8_t byte = static_cast<uint8_t>(packed);
    if (c->format == kVoiceRc2) byte = ReverseBitPairs(byte);
    if (c->format == kVoiceRc4) byte = SwapNibbles(byte);
    out[0] = byte;
    return 1;
}

int EncodeGsm(ModemVoiceCodec* c, int16_t sample, uint8_t* out) {
    if (!Collect(c, sample, kGsmBlockSamples)) return 0;
    uint8_t frames[2 * kGsmFrameBytes];
    GsmEncodeBlock(&c->gsm, c->samples, frames, kGsmTwoFrames);
    if (c->format == kVoiceGsmUsrPlain) {
        std::memcpy(out, frames, sizeof frames);
        return kGsmUsrPlainBytes;
    }
    for (int half = 0; half < 2; ++half) {
        uint8_t* p = out + half * kGsmSecondSync;
        p[0] = p[1] = kGsmSyncA;
        std::memcpy(p + 2, frames + half * kGsmFrameBytes, kGsmFrameBytes);
        p[35] = 0x00;
        p[36] = p[37] = 0xA5;
    }
    return kGsmUsrFramedBytes;
}

// Two 4-bit codes a byte; `lowFirst` puts the first sample's code in the low nibble.
template <class Encode>
int EncodeNibbles(ModemVoiceCodec* c, int16_t sample, uint8_t* out, bool lowFirst, Encode encode) {
    const int code = encode(sample) & 15;
    if (c->fill == 0) {
        c->bytes[0] = static_cast<uint8_t>(code);
        c->fill = 1;
        return 0;
    }
    c->fill = 0;
    out[0] = static_cast<uint8_t>(lowFirst ? c->bytes[0] | code << 4 : c->bytes[0] << 4 | code);
    return 1;
}

}  // namespace

bool IsKnownVoiceFormat(int32_t format) {
    return std::find(std::begin(kVoiceFormats), std::end(kVoiceFormats), format) != std::end(kVoiceFormats);
}

bool InitModemVoiceCodec(ModemVoiceCodec* codec, int32_t format) {
    codec->format = format;
    codec->fill = 0;
    ImaAdpcmInit(&codec->ima, 0, 0);
    G721Init(&codec->g721);
    RockwellInit(&codec->rockwell, RockwellBits(format));
    KeltoInit(&codec->kelto, KeltoMode(format), format);
    GsmStateReset(&codec->gsm);
    return IsKnownVoiceFormat(format);
}

int DecodeModemVoiceByte(ModemVoiceCodec* c, uint8_t byte, int16_t* samples) {
    switch (c->format) {
        case kVoiceImaAdpcm:
        case kVoiceImaUsr:
            samples[0] = ImaAdpcmDecode4(&c->ima, byte & 15);
            samples[1] = ImaAdpcmDecode4(&c->ima, byte >> 4);
            return 2;
        case kVoiceImaKelto:  // the IMA codes of 17 with the first sample in the high nibble
            samples[0] = ImaAdpcmDecode4(&c->ima, byte >> 4);
            samples[1] = ImaAdpcmDecode4(&c->ima, byte & 15);
            return 2;
        case kVoiceG721:
            samples[0] = G721Decode(byte & 15, &c->g721);
            samples[1] = G721Decode(byte >> 4, &c->g721);
            return 2;
        case kVoiceIma3: {
            c->bytes[c->fill++] = byte;
            if (c->fill < 3) return 0;
            c->fill = 0;
            const uint32_t group = c->bytes[0] | c->bytes[1] << 8 | uint32_t{c->bytes[2]} << 16;
            for (int i = 0; i < 8; ++i) samples[i] = ImaAdpcmDecode3(&c->ima, (group >> (3 * i)) & 7);
            return 8;
        }
        case kVoiceMuLaw: samples[0] = MuLawToLinear(byte); return 1;
        case kVoiceALaw: samples[0] = ALawToLinear(byte); return 1;
        case kVoiceCirrusALaw: samples[0] = Log8ToLinear(byte); return 1;
        case kVoiceRockwell4:
        case kVoiceRockwell3:
        case kVoiceRockwell2: return DecodeRockwell(c, byte, samples);
        case kVoiceSigned8: samples[0] = static_cast<int16_t>(static_cast<int8_t>(byte) * 256); return 1;
        case kVoicePcm8: samples[0] = static_cast<int16_t>((byte - 128) * 256); return 1;
        case kVoiceSigned16:
            if (c->fill == 0) {
                c->bytes[0] = byte;
                c->fill = 1;
                return 0;
            }
            c->fill = 0;
            samples[0] = static_cast<int16_t>(c->bytes[0] | byte << 8);
            return 1;
        case kVoiceKelto2:
        case kVoiceKelto3:
        case kVoiceKelto4:
        case kVoiceRc2:
        case kVoiceRc4: return DecodeKelto(c, byte, samples);
        case kVoiceGsmUsrFramed:
        case kVoiceGsmUsrPlain: return DecodeGsm(c, byte, samples);
        default: return 0;
    }
}

int EncodeModemVoiceSample(ModemVoiceCodec* c, int16_t sample, uint8_t* out) {
    switch (c->format) {
        case kVoiceImaAdpcm:
        case kVoiceImaUsr:
            return EncodeNibbles(c, sample, out, true, [c](int16_t s) { return ImaAdpcmEncode4(&c->ima, s); });
        case kVoiceImaKelto:
            return EncodeNibbles(c, sample, out, false, [c](int16_t s) { return ImaAdpcmEncode4(&c->ima, s); });
        case kVoiceG721:
            return EncodeNibbles(c, sample, out, true, [c](int16_t s) { return G721Encode(s, &c->g721); });
        case kVoiceMuLaw: out[0] = static_cast<uint8_t>(LinearToMuLaw(sample)); return 1;
        case kVoiceALaw: out[0] = static_cast<uint8_t>(LinearToALaw(sample)); return 1;
        case kVoiceCirrusALaw: out[0] = static_cast<uint8_t>(LinearToLog8(sample)); return 1;
        case kVoiceRockwell4:
        case kVoiceRockwell3:
        case kVoiceRockwell2: return EncodeRockwell(c, sample, out);
        case kVoiceSigned8: out[0] = static_cast<uint8_t>(sample >> 8); return 1;
        case kVoicePcm8: out[0] = static_cast<uint8_t>((sample >> 8) + 128); return 1;
        case kVoiceSigned16:
            // A modem that takes 16-bit samples must never see a DLE: 0x10 goes as 0x11.
            out[0] = static_cast<uint8_t>(sample);
            out[1] = static_cast<uint8_t>(sample >> 8);
            for (int i = 0; i < 2; ++i)
                if (out[i] == kDle) out[i] = kDle + 1;
            return 2;
        case kVoiceKelto2:
        case kVoiceKelto3:
        case kVoiceKelto4:
        case kVoiceRc2:
        case kVoiceRc4: return EncodeKelto(c, sample, out);
        case kVoiceGsmUsrFramed:
        case kVoiceGsmUsrPlain: return EncodeGsm(c, sample, out);
        default: return 0;  // 275 and unknown formats are not sent
    }
}

}  // namespace voice
