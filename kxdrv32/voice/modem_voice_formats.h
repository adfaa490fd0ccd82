// The data bytes of a voice modem in each of its formats (`VoiceFormatId`), turned into 16-bit
// samples while recording and made from them while playing: byte and nibble order, the grouping of
// codes into bytes, packets and blocks, and the codec behind each format. The record loop feeds
// `DecodeModemVoiceByte` the data bytes it has taken out of the DLE shielding; the play loop gets
// from `EncodeModemVoiceSample` the bytes to queue (the port layer doubles DLE bytes).
#pragma once

#include <cstdint>

#include "kxcore32/kxcore32.h"
#include "kxdrv32/voice/voice_codecs.h"

namespace voice {

// VoiceFormatId: the format codes of the chip profiles' rows.
enum VoiceFormatId : int32_t {
    kVoiceImaAdpcm = 17,
    kVoiceG721 = 64,
    kVoiceMuLaw = 257,
    kVoiceALaw = 258,
    kVoiceCirrusALaw = 259,
    kVoiceRockwell4 = 272,
    kVoiceRockwell3 = 273,
    kVoiceRockwell2 = 274,
    kVoiceIma3 = 275,
    kVoiceImaKelto = 276,
    kVoiceImaUsr = 277,
    kVoiceSigned8 = 288,
    kVoiceSigned16 = 289,
    kVoicePcm8 = 290,
    kVoiceKelto2 = 322,
    kVoiceKelto3 = 323,
    kVoiceKelto4 = 324,
    kVoiceRc2 = 338,
    kVoiceRc4 = 340,
    kVoiceGsmUsrFramed = 353,
    kVoiceGsmUsrPlain = 354,
};

// Every format the engine knows, for tables and tests.
inline constexpr int32_t kVoiceFormats[] = {17,  64,  257, 258, 259, 272, 273, 274, 275, 276, 277,
                                            288, 289, 290, 322, 323, 324, 338, 340, 353, 354};

bool IsKnownVoiceFormat(int32_t format);
// The record direction decodes 288 and 290 to 8 bits (so a PCM file of them is 8-bit).
inline bool DecodesTo8Bits(int32_t format) { return format == kVoiceSigned8 || format == kVoicePcm8; }
// Whether the play direction can encode the format (275 is decoded only).
inline bool CanEncodeVoiceFormat(int32_t format) { return IsKnownVoiceFormat(format) && format != kVoiceIma3; }

// The most samples one data byte can complete (a GSM packet).
constexpr int kMaxSamplesPerVoiceByte = 320;
// The most bytes one sample can complete (a framed GSM packet).
constexpr int kMaxBytesPerVoiceSample = 76;

constexpr int kGsmUsrFramedBytes = 76;
constexpr int kGsmUsrPlainBytes = 66;

// One direction's codec state and the bytes or samples of the group being collected.
struct ModemVoiceCodec {
    int32_t format = 0;
    int fill = 0;  // bytes (decoding) or samples (encoding) of the current group
    uint8_t bytes[kGsmUsrFramedBytes];
    int16_t samples[kGsmBlockSamples];
    ImaAdpcmState ima;
    G721State g721;
    RockwellState rockwell;
    KeltoState kelto;
    GsmState gsm;
};

// Resets the codec for a new stream of `format` (a voice mode's start). False for a format the
// engine does not know (the stream then yields nothing).
bool InitModemVoiceCodec(ModemVoiceCodec* codec, int32_t format);

// One data byte in; the samples it completes out (at most kMaxSamplesPerVoiceByte). Returns the
// count. Samples of 288 and 290 are 8-bit values times 256.
int DecodeModemVoiceByte(ModemVoiceCodec* codec, uint8_t byte, int16_t* samples);

// One sample in; the data bytes it completes out (at most kMaxBytesPerVoiceSample). Returns the
// count. 289 never yields the byte 0x10 (it goes as 0x11), so the stream holds no DLE at all.
int EncodeModemVoiceSample(ModemVoiceCodec* codec, int16_t sample, uint8_t* bytes);

}  // namespace voice
