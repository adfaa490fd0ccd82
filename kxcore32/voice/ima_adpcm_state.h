// The state of one IMA ADPCM stream. Its four bytes are also the block header of an IMA ADPCM wave
// block, so a block is decoded by copying the header into the state.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct ImaAdpcmState {
    int16_t predictor;
    uint8_t stepIndex;  // 0..88
    uint8_t spare;      // 0 in every block header we write
};
static_assert(sizeof(ImaAdpcmState) == 4);
static_assert(offsetof(ImaAdpcmState, predictor) == 0);
static_assert(offsetof(ImaAdpcmState, stepIndex) == 2);
static_assert(offsetof(ImaAdpcmState, spare) == 3);
