// The state of the filtered ADPCM of modem format 276: a four-tap history in a 15-bit range and
// a step index. A stream starts from the all-zero state.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct FilteredAdpcmState {
    int16_t y1;  // newest
    int16_t y2;
    int16_t y3;
    int16_t y4;
    uint8_t stepIndex;  // 0..136
    uint8_t spare;
};
static_assert(sizeof(FilteredAdpcmState) == 10);
static_assert(offsetof(FilteredAdpcmState, y1) == 0);
static_assert(offsetof(FilteredAdpcmState, y4) == 6);
static_assert(offsetof(FilteredAdpcmState, stepIndex) == 8);
