// The state of one Microsoft ADPCM channel. Its seven bytes, in this order, are also the block
// header of a one-channel Microsoft ADPCM wave block.
#pragma once

#include <stddef.h>
#include <stdint.h>

#pragma pack(push, 1)
struct MsAdpcmState {
    uint8_t predictor;  // index of the coefficient pair, 0..6 for the standard set
    int16_t delta;
    int16_t sample1;    // newest
    int16_t sample2;    // older
};
#pragma pack(pop)
static_assert(sizeof(MsAdpcmState) == 7);
static_assert(offsetof(MsAdpcmState, predictor) == 0);
static_assert(offsetof(MsAdpcmState, delta) == 1);
static_assert(offsetof(MsAdpcmState, sample1) == 3);
static_assert(offsetof(MsAdpcmState, sample2) == 5);

// One predictor coefficient pair as the wave header stores it (fixed point, 256 = 1.0).
struct MsAdpcmCoefPair {
    int16_t coef1;
    int16_t coef2;
};
static_assert(sizeof(MsAdpcmCoefPair) == 4);

// The seven pairs of the Microsoft ADPCM format; every file this system writes carries them.
inline constexpr int kMsAdpcmStandardPairCount = 7;
inline constexpr MsAdpcmCoefPair kMsAdpcmStandardPairs[kMsAdpcmStandardPairCount] = {
    {256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};
