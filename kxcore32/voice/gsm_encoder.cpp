// GSM 06.10 RPE-LTP analysis of one 20 ms frame: preprocessing, LPC analysis, short-term
// analysis filtering, long-term prediction and RPE coding of each 5 ms sub-frame.
#include <cstring>

#include "kxcore32/voice/gsm_internal.h"

namespace gsm {
namespace {

// ---- Preprocessing --------------------------------------------------------------------------

// Input scaling, offset compensation and pre-emphasis. Our callers hand in full 16-bit samples;
// they are taken 6 dB down before the standard's 13-bit scaling, which keeps loud speech from
// overloading the coder.
void Preprocess(GsmState& S, const int16_t* input, int16_t* so) {
    int z1 = S.z1;
    int32_t L_z2 = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(S.L_z2High)) << 16 | S.L_z2Low);
    int mp = S.mp;
    for (int k = 0; k < kFrameSamples; ++k) {
        const int halved = (input[k] >> 1) & ~3;
        const int SO = (halved / 2) & ~3;

        const int s1 = SO - z1;
        z1 = SO;
        int32_t L_s2 = s1 << 15;
        const int msp = L_z2 >> 15;
        const int lsp = L_z2 - (msp << 15);
        L_s2 += MultRBy(32735, lsp);
        L_z2 = LAdd(msp * 32735, L_s2);

        const int32_t L_temp = LAdd(L_z2, 16384);
        const int emphasis = MultR(mp, -28180);
        mp = L_temp >> 15;
        so[k] = Add(mp, emphasis);
    }
    S.z1 = static_cast<int16_t>(z1);
    S.L_z2Low = static_cast<uint16_t>(L_z2 & 0xFFFF);
    S.L_z2High = static_cast<int16_t>(L_z2 >> 16);
    S.mp = static_cast<int16_t>(mp);
}

// ---- LPC analysis ---------------------------------------------------------------------------

// The autocorrelation of the frame, scaled so that no sum overflows. The frame is scaled back up
// in place afterwards, losing the bits that were shifted out, as the standard prescribes.
void Autocorrelation(int16_t* s, int32_t L_ACF[9]) {
    int smax = 0;
    for (int k = 0; k < kFrameSamples; ++k) {
        const int magnitude = Abs(s[k]);
        if (magnitude > smax) smax = magnitude;
    }
    const int scalauto = smax == 0 ? 0 : 4 - Norm(smax << 16);
    if (scalauto > 0) {
        const int factor = 16384 >> (scalauto - 1);
        for (int k = 0; k < kFrameSamples; ++k) s[k] = static_cast<int16_t>(MultRBy(factor, s[k]));
    }
    // Zeros past the end let every lag run over the whole frame, a loop the compiler vectorises.
    int16_t padded[kFrameSamples + 8] = {};
    std::memcpy(padded, s, kFrameSamples * sizeof s[0]);
    for (int lag = 0; lag < 9; ++lag) {
        int32_t sum = 0;
        for (int i = 0; i < kFrameSamples; ++i) sum += padded[i] * padded[i + lag];
        L_ACF[lag] = sum << 1;
    }
    if (scalauto > 0)
        for (int k = 0; k < kFrameSamples; ++k) s[k] = static_cast<int16_t>(s[k] << scalauto);
}

// Reflection coefficients by the Schur recursion.
void ReflectionCoefficients(const int32_t L_ACF[9], int16_t r[8]) {
    if (L_ACF[0] == 0) {
        for (int i = 0; i < 8; ++i) r[i] = 0;
        return;
    }
    const int shift = Norm(L_ACF[0]);
    int16_t P[9], K[9];
    for (int i = 0; i <= 8; ++i) P[i] = static_cast<int16_t>((L_ACF[i] << shift) >> 16);
    for (int i = 1; i <= 7; ++i) K[i] = P[i];

    for (int n = 0; n < 8; ++n) {
        const int magnitude = Abs(P[1]);
        if (P[0] < magnitude) {
            for (int i = n; i < 8; ++i) r[i] = 0;
            return;
        }
        r[n] = Div(magnitude, P[0]);
        if (P[1] > 0) r[n] = static_cast<int16_t>(-r[n]);
        if (n == 7) return;

        P[0] = Add(P[0], MultRBy(r[n], P[1]));
        for (int m = 1; m < 8 - n; ++m) {
            const int16_t Pnext = P[m + 1];
            P[m] = Add(Pnext, MultRBy(r[n], K[m]));
            K[m] = Add(K[m], MultRBy(r[n], Pnext));
        }
    }
}

// Reflection coefficients to log-area ratios, then quantised and coded.
void CodeLars(const int16_t r[8], int16_t LARc[8]) {
    constexpr int16_t A[8] = {20480, 20480, 20480, 20480, 13964, 15360, 8534, 9036};
    constexpr int16_t B[8] = {0, 0, 2048, -2560, 94, -1792, -341, -1144};
    constexpr int16_t MIC[8] = {-32, -32, -16, -16, -8, -8, -4, -4};
    constexpr int16_t MAC[8] = {31, 31, 15, 15, 7, 7, 3, 3};
    for (int i = 0; i < 8; ++i) {
        int magnitude = Abs(r[i]);
        if (magnitude < 22118)
            magnitude >>= 1;
        else if (magnitude < 31130)
            magnitude -= 11059;
        else
            magnitude = (magnitude - 26112) << 2;
        const int lar = r[i] < 0 ? -magnitude : magnitude;

        int temp = Mult(A[i], lar);
        temp = Add(temp, B[i]);
        temp = Add(temp, 256);
        temp >>= 9;
        LARc[i] = static_cast<int16_t>(temp > MAC[i] ? MAC[i] - MIC[i] : temp < MIC[i] ? 0 : temp - MIC[i]);
    }
}

// ---- Short-term analysis filtering -----------------------------------------------------------

// Memory and coefficients in locals, stages unrolled, as in the synthesis lattice.
void AnalysisLattice(int16_t state[8], const int16_t rp[8], int16_t* s, int count) {
    int16_t u[8];
    int r[8];
    for (int i = 0; i < 8; ++i) {
        u[i] = state[i];
        r[i] = rp[i];
    }
    for (int k = 0; k < count; ++k) {
        int16_t di = s[k];
        int16_t sav = di;
#pragma GCC unroll 8
        for (int i = 0; i < 8; ++i) {
            const int16_t ui = u[i];
            u[i] = sav;
            sav = AddWords(ui, static_cast<int16_t>(MultRBy(r[i], di)));
            di = AddWords(di, static_cast<int16_t>(MultRBy(r[i], ui)));
        }
        s[k] = di;
    }
    for (int i = 0; i < 8; ++i) state[i] = u[i];
}

// Turns the frame into the short-term residual d, with coefficients interpolated between the
// previous and the current frame's LARs over four segments.
void ShortTermAnalysis(GsmState& S, const int16_t LARc[8], int16_t* s) {
    int16_t* current = S.LARpp[S.j];
    S.j ^= 1;
    const int16_t* previous = S.LARpp[S.j];
    DecodeLars(LARc, current);
    for (int segment = 0; segment < 4; ++segment) {
        int16_t rp[8];
        SegmentCoefficients(segment, previous, current, rp);
        AnalysisLattice(S.u, rp, s, kSegmentLength[segment]);
        s += kSegmentLength[segment];
    }
}

// ---- Long-term prediction -------------------------------------------------------------------

// The lag Nc (40..120) of the best cross-correlation between the sub-frame and the past
// reconstructed residual, and the coded gain bc.
void LtpParameters(const int16_t* d, const int16_t* dp, int16_t& bcOut, int16_t& NcOut) {
    constexpr int16_t DLB[4] = {6554, 16384, 26214, 32767};
    int dmax = 0;
    for (int k = 0; k < kSubframeSamples; ++k) {
        const int magnitude = Abs(d[k]);
        if (magnitude > dmax) dmax = magnitude;
    }
    const int shift = dmax == 0 ? 0 : Norm(dmax << 16);
    const int scal = shift > 6 ? 0 : 6 - shift;

    int16_t wt[kSubframeSamples];
    for (int k = 0; k < kSubframeSamples; ++k) wt[k] = static_cast<int16_t>(d[k] >> scal);

    int32_t L_max = 0;
    int Nc = 40;
    for (int lambda = 40; lambda <= 120; ++lambda) {
        const int16_t* past = dp - lambda;
        int32_t sum = 0;
        for (int k = 0; k < kSubframeSamples; ++k) sum += wt[k] * past[k];
        if (sum > L_max) {
            Nc = lambda;
            L_max = sum;
        }
    }
    NcOut = static_cast<int16_t>(Nc);
    L_max = (L_max << 1) >> (6 - scal);

    int32_t L_power = 0;
    for (int k = 0; k < kSubframeSamples; ++k) {
        const int value = dp[k - Nc] >> 3;
        L_power += value * value;
    }
    L_power <<= 1;

    if (L_max <= 0) {
        bcOut = 0;
        return;
    }
    if (L_max >= L_power) {
        bcOut = 3;
        return;
    }
    const int normal = Norm(L_power);
    const int R = (L_max << normal) >> 16;
    const int S = (L_power << normal) >> 16;
    int bc = 0;
    while (bc < 3 && R > Mult(S, DLB[bc])) ++bc;
    bcOut = static_cast<int16_t>(bc);
}

// ---- RPE coding -----------------------------------------------------------------------------

// The perceptual weighting filter (block filter of 11 taps) over the long-term residual e,
// which holds five zeros on each side of its 40 samples.
void WeightingFilter(const int16_t* e, int16_t x[40]) {
    constexpr int16_t H[11] = {-134, -374, 0, 2054, 5741, 8192, 5741, 2054, 0, -374, -134};
    for (int k = 0; k < kSubframeSamples; ++k) {
        // The standard's rounding 8192 and scaling by 4 of doubled products, folded together.
        int32_t sum = 4096;
        for (int i = 0; i < 11; ++i) sum += e[k + i - 5] * H[i];
        x[k] = Saturate(sum >> 13);
    }
}

int GridSelection(const int16_t x[40], int16_t xM[13]) {
    int32_t EM = 0;
    int Mc = 0;
    for (int m = 0; m < 4; ++m) {
        int32_t sum = 0;
        for (int i = 0; i < 13; ++i) {
            const int value = x[m + 3 * i] >> 2;
            sum += value * value;
        }
        if (sum > EM) {
            Mc = m;
            EM = sum;
        }
    }
    for (int i = 0; i < 13; ++i) xM[i] = x[Mc + 3 * i];
    return Mc;
}

// APCM: the block maximum coded on a logarithmic scale, the pulses relative to it in 3 bits.
int ApcmQuantize(const int16_t xM[13], int16_t xMc[13], int& mant, int& exp) {
    constexpr int16_t NRFAC[8] = {29128, 26215, 23832, 21846, 20165, 18725, 17476, 16384};
    int xmax = 0;
    for (int i = 0; i < 13; ++i) {
        const int magnitude = Abs(xM[i]);
        if (magnitude > xmax) xmax = magnitude;
    }
    exp = 0;
    int temp = xmax >> 9;
    bool reached = false;
    for (int i = 0; i <= 5; ++i) {
        reached |= temp <= 0;
        temp >>= 1;
        if (!reached) ++exp;
    }
    const int xmaxc = Add(xmax >> (exp + 5), exp << 3);

    XmaxcToExpMant(xmaxc, exp, mant);
    const int shift = 6 - exp;
    const int factor = NRFAC[mant];
    for (int i = 0; i < 13; ++i) {
        const auto normalised = static_cast<int16_t>(xM[i] << shift);
        xMc[i] = static_cast<int16_t>((Mult(normalised, factor) >> 12) + 4);
    }
    return xmaxc;
}

// Codes one sub-frame's residual e and leaves in e the RPE sequence the decoder will rebuild.
void RpeEncode(int16_t* e, int16_t& xmaxc, int16_t& Mc, int16_t xMc[13]) {
    int16_t x[40], xM[13], xMp[13];
    WeightingFilter(e, x);
    Mc = static_cast<int16_t>(GridSelection(x, xM));
    int mant, exp;
    xmaxc = static_cast<int16_t>(ApcmQuantize(xM, xMc, mant, exp));
    ApcmInverseQuantize(xMc, mant, exp, xMp);
    for (int k = 0; k < kSubframeSamples; ++k) e[k] = 0;
    for (int i = 0; i < 13; ++i) e[Mc + 3 * i] = xMp[i];
}

}  // namespace

void EncodeFrame(GsmState& S, const int16_t input[kFrameSamples], Frame& frame) {
    int16_t s[kFrameSamples];
    Preprocess(S, input, s);

    int32_t L_ACF[9];
    Autocorrelation(s, L_ACF);
    int16_t r[8];
    ReflectionCoefficients(L_ACF, r);
    CodeLars(r, frame.LARc);
    ShortTermAnalysis(S, frame.LARc, s);

    int16_t* dp = S.dp0 + 120;
    int16_t e[5 + kSubframeSamples + 5] = {};
    for (int j = 0; j < 4; ++j, dp += kSubframeSamples) {
        const int16_t* d = s + j * kSubframeSamples;
        LtpParameters(d, dp, frame.bc[j], frame.Nc[j]);
        const int gain = kQLB[frame.bc[j]];
        int16_t dpp[kSubframeSamples];
        for (int k = 0; k < kSubframeSamples; ++k) {
            dpp[k] = static_cast<int16_t>(MultRBy(gain, dp[k - frame.Nc[j]]));
            e[5 + k] = Sub(d[k], dpp[k]);
        }
        RpeEncode(e + 5, frame.xmaxc[j], frame.Mc[j], frame.xMc[j]);
        for (int k = 0; k < kSubframeSamples; ++k) dp[k] = Add(e[5 + k], dpp[k]);
    }
    std::memmove(S.dp0, S.dp0 + kFrameSamples, 120 * sizeof S.dp0[0]);
}

}  // namespace gsm
