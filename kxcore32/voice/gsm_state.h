// The state of one GSM 06.10 full-rate coder: one per stream and direction, 650 bytes, holding
// the memories the standard names. Reset values are all zero except the decoder's last lag (40).
#pragma once

#include <stddef.h>
#include <stdint.h>

struct GsmState {
    // Long-term residual history: the encoder keeps 120 past reconstructed samples ahead of the
    // 160 of the frame; the decoder 120 past ones ahead of the 40 of the sub-frame.
    int16_t dp0[280];
    int16_t z1;         // offset compensation
    uint16_t L_z2Low;   // offset compensation, 32 bits kept as two halves
    int16_t L_z2High;
    int16_t mp;         // pre-emphasis
    int16_t u[8];       // short-term analysis lattice
    int16_t LARpp[2][8];  // decoded log-area ratios of the previous and the current frame
    int16_t j;          // which row of LARpp is the current frame's
    int16_t nrp;        // decoder's last valid lag
    int16_t v[9];       // short-term synthesis lattice
    int16_t msr;        // de-emphasis
    uint8_t reserved[10];
};
static_assert(sizeof(GsmState) == 650);
static_assert(offsetof(GsmState, z1) == 560);
static_assert(offsetof(GsmState, L_z2Low) == 562);
static_assert(offsetof(GsmState, mp) == 566);
static_assert(offsetof(GsmState, u) == 568);
static_assert(offsetof(GsmState, LARpp) == 584);
static_assert(offsetof(GsmState, j) == 616);
static_assert(offsetof(GsmState, nrp) == 618);
static_assert(offsetof(GsmState, v) == 620);
static_assert(offsetof(GsmState, msr) == 638);
