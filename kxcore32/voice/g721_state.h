// The state of one ITU-T G.721 (32 kbit/s ADPCM) coder, as the Recommendation names its
// memories. Modem format 64 carries its 4-bit codes.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct G721State {
    int32_t yl;      // slow (locked) quantizer scale factor
    int16_t yu;      // fast (unlocked) quantizer scale factor
    int16_t dms;     // short-term mean of F(I)
    int16_t dml;     // long-term mean of F(I)
    int16_t ap;      // speed control
    int16_t a[2];    // pole predictor coefficients
    int16_t b[6];    // zero predictor coefficients
    int16_t pk[2];   // signs of the last two partial reconstructions
    int16_t dq[6];   // last six quantized differences, in the coder's floating format
    int16_t sr[2];   // last two reconstructed samples, in the floating format
    int16_t td;      // tone detected
    int16_t spare;
};
static_assert(sizeof(G721State) == 52);
static_assert(offsetof(G721State, yu) == 4);
static_assert(offsetof(G721State, a) == 12);
static_assert(offsetof(G721State, dq) == 32);
static_assert(offsetof(G721State, td) == 48);
