// GSM 06.10 synthesis of one 20 ms frame: RPE decoding and long-term synthesis of each sub-frame,
// short-term synthesis filtering with the de-emphasis.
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
    for (int k = 0; k < kSubframeSamples; ++k) drp[k] = AddWords(erp[k], static_cast<int16_t>(MultRBy(gain, drp[k - Nr])));
    std::memmove(drp - 120, drp - 80, 120 * sizeof drp[0]);
}

// The lattice memory and coefficients live in locals so that the compiler keeps them in
// registers across the fully unrolled stages. The de-emphasis follows each sample at once, so that
// its own serial path runs beside the lattice's, then the standard's output scaling: doubled with
// saturation, three low bits clear.
void SynthesisLattice(GsmState& S, const int16_t rrp[8], const int16_t* wt, int16_t* out, int count) {
    int16_t v[9];
    int r[8];
    for (int i = 0; i < 9; ++i) v[i] = S.v[i];
    for (int i = 0; i < 8; ++i) r[i] = rrp[i];
    int16_t msr = S.msr;
    for (int k = 0; k < count; ++k) {
        int16_t sri = wt[k];
#pragma GCC unroll 8
        for (int i = 7; i >= 0; --i) {
            sri = SubWords(sri, static_cast<int16_t>(MultRBy(r[i], v[i])));
            v[i + 1] = AddWords(v[i], static_cast<int16_t>(MultRBy(r[i], sri)));
        }
        v[0] = sri;
        msr = AddWords(sri, static_cast<int16_t>(MultRBy(28180, msr)));
        out[k] = static_cast<int16_t>(AddWords(msr, msr) & ~7);
    }
    for (int i = 0; i < 9; ++i) S.v[i] = v[i];
    S.msr = msr;
}

void ShortTermSynthesis(GsmState& S, const int16_t LARcr[8], const int16_t* wt, int16_t* out) {
    int16_t* current = S.LARpp[S.j];
    S.j ^= 1;
    const int16_t* previous = S.LARpp[S.j];
    DecodeLars(LARcr, current);
    for (int segment = 0; segment < 4; ++segment) {
        int16_t rrp[8];
        SegmentCoefficients(segment, previous, current, rrp);
        SynthesisLattice(S, rrp, wt, out, kSegmentLength[segment]);
        wt += kSegmentLength[segment];
        out += kSegmentLength[segment];
    }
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
}

}  // namespace gsm
