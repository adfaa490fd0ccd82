// GSM 06.10 synthesis of one 20 ms frame: RPE decoding and long-term synthesis of each sub-frame,
// short-term synthesis filtering, de-emphasis.
#include <cstring>

#include "kxcore32/voice/gsm_internal.h"

namespace gsm {
namespace {

// Adds the long-term prediction to the sub-frame's RPE sequence; drp has the 120 past
// reconstructed samples before it.
void LongTermSynthesis(GsmState& S, int Ncr, int bcr, const int16_t erp[40], int16_t* drp) {
    // A lag outside 40..120 (a damaged frame) repeats the last valid one.
    const int Nr = (Ncr < 40 || Ncr > 120) ? S.nrp : Ncr;
    S.nrp = static_cast<int16_t>(Nr);
    const int gain = kQLB[bcr];
    for (int k = 0; k < kSubframeSamples; ++k) drp[k] = Add(erp[k], MultR(gain, drp[k - Nr]));
    std::memmove(drp - 120, drp - 80, 120 * sizeof drp[0]);
}

// The lattice memory and coefficients live in locals so that the compiler keeps them in
// registers across the fully unrolled stages.
void SynthesisLattice(int16_t state[9], const int16_t rrp[8], const int16_t* wt, int16_t* sr, int count) {
    int v[9], r[8];
    for (int i = 0; i < 9; ++i) v[i] = state[i];
    for (int i = 0; i < 8; ++i) r[i] = rrp[i];
    for (int k = 0; k < count; ++k) {
        int sri = wt[k];
#pragma GCC unroll 8
        for (int i = 7; i >= 0; --i) {
            sri = Sub(sri, MultR(r[i], v[i]));
            v[i + 1] = Add(v[i], MultR(r[i], sri));
        }
        sr[k] = static_cast<int16_t>(v[0] = sri);
    }
    for (int i = 0; i < 9; ++i) state[i] = static_cast<int16_t>(v[i]);
}

void ShortTermSynthesis(GsmState& S, const int16_t LARcr[8], const int16_t* wt, int16_t* sr) {
    int16_t* current = S.LARpp[S.j];
    S.j ^= 1;
    const int16_t* previous = S.LARpp[S.j];
    DecodeLars(LARcr, current);
    for (int segment = 0; segment < 4; ++segment) {
        int16_t rrp[8];
        SegmentCoefficients(segment, previous, current, rrp);
        SynthesisLattice(S.v, rrp, wt, sr, kSegmentLength[segment]);
        wt += kSegmentLength[segment];
        sr += kSegmentLength[segment];
    }
}

// De-emphasis, then the standard's output scaling: doubled with saturation, three low bits clear.
void Postprocess(GsmState& S, int16_t* s) {
    int msr = S.msr;
    for (int k = 0; k < kFrameSamples; ++k) {
        msr = Add(s[k], MultR(msr, 28180));
        s[k] = static_cast<int16_t>(Add(msr, msr) & ~7);
    }
    S.msr = static_cast<int16_t>(msr);
}

}  // namespace

void DecodeFrame(GsmState& S, const Frame& frame, int16_t output[kFrameSamples]) {
    int16_t* drp = S.dp0 + 120;
    int16_t wt[kFrameSamples];
    for (int j = 0; j < 4; ++j) {
        int16_t erp[kSubframeSamples];
        DecodeRpe(frame.xmaxc[j], frame.Mc[j], frame.xMc[j], erp);
        LongTermSynthesis(S, frame.Nc[j], frame.bc[j], erp, drp);
        std::memcpy(wt + j * kSubframeSamples, drp, kSubframeSamples * sizeof wt[0]);
    }
    ShortTermSynthesis(S, frame.LARc, wt, output);
    Postprocess(S, output);
}

}  // namespace gsm
