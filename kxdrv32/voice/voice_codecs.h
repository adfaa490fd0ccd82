// The voice codecs the engine carries itself for the modems' own formats: Rockwell ADPCM (2, 3 and
// 4 bits; blocks of three 16-bit words) and Kelto ADPCM (2, 3 and 4 bits; whole bytes). G.721,
// IMA ADPCM, GSM 06.10, A-law and mu-law come from kxcore32. Integer arithmetic only, no
// allocation: they run per sample inside the line thread's voice loop.
#pragma once

#include <cstdint>

namespace voice {

// ---- Rockwell ADPCM -----------------------------------------------------------------------------

// One direction's state. The history ring holds, from `position` on, the last two reconstructed
// values and the last six quantized differences.
struct RockwellState {
    int16_t coefficients[8];  // Q15 predictor weights: two pole taps, then six zero taps
    int16_t history[8];
    int position;
    int bits;  // 2, 3 or 4
    int16_t step;
    int16_t maxStep;
    int16_t lastOutput;
    int16_t lastDifference;
    // Encoder only.
    int16_t lastInput;
    int16_t lastPrediction;
    int lastCode;
};

// Samples per three-word block of a width.
constexpr int RockwellBlockSamples(int bits) { return 48 / bits; }
constexpr int kRockwellBlockBytes = 6;

// Resets the state for a new stream of `bits` (2, 3 or 4; anything else is taken as 4).
void RockwellInit(RockwellState* state, int bits);

// One block of three little-endian 16-bit words: 24, 16 or 12 samples.
void RockwellDecodeBlock2(RockwellState* state, const uint16_t words[3], int16_t* samples);
void RockwellDecodeBlock3(RockwellState* state, const uint16_t words[3], int16_t* samples);
void RockwellDecodeBlock4(RockwellState* state, const uint16_t words[3], int16_t* samples);
void RockwellEncodeBlock2(RockwellState* state, const int16_t* samples, uint16_t words[3]);
void RockwellEncodeBlock3(RockwellState* state, const int16_t* samples, uint16_t words[3]);
void RockwellEncodeBlock4(RockwellState* state, const int16_t* samples, uint16_t words[3]);

// The codec of one code or sample, for the block functions and tests of the arithmetic.
int16_t RockwellDecodeCode(RockwellState* state, int code);
int RockwellEncodeSample(RockwellState* state, int16_t sample);

// ---- Kelto ADPCM --------------------------------------------------------------------------------

struct KeltoState {
    int mode;  // 1 two bits, 2 three bits, 3 four bits
    int32_t prediction;
    int32_t step;
    const int16_t* multipliers;  // Q14, by code magnitude
    int signBit;
    // Format 340 keeps the step on a 4-bit code 0; the others take code 0 as a step reset.
    bool keepStepOnZero;
};

// Codes per byte group: mode 1 one byte of 4, mode 2 three bytes of 8, mode 3 one byte of 2.
constexpr int KeltoGroupBytes(int mode) { return mode == 2 ? 3 : 1; }
constexpr int KeltoGroupSamples(int mode) { return mode == 1 ? 4 : mode == 2 ? 8 : 2; }

// `mode` 1, 2 or 3 (above 3 is 3); `formatCode` the line's record format (340 keeps the step).
void KeltoInit(KeltoState* state, int mode, int32_t formatCode);
// Decodes one group (one byte; three in mode 2) into samples -8192..8191. Returns the count.
int KeltoDecodeByte(KeltoState* state, const uint8_t* bytes, int16_t* samples);
// Encodes `count` samples (-8192..8191; a group's worth) and returns the packed bits, most
// significant code first (mode 2: a 24-bit value, its top byte sent first).
uint32_t KeltoEncode(KeltoState* state, const int16_t* samples, int count);

int16_t KeltoDecodeCode(KeltoState* state, int code);

}  // namespace voice
