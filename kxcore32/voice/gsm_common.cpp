// GSM 06.10 steps that the encoder and the decoder share: LAR decoding and interpolation, the
// conversion to reflection coefficients, and the inverse APCM quantisation of the RPE pulses.
#include "kxcore32/voice/gsm_internal.h"

namespace gsm {
namespace {

constexpr int16_t kMIC[8] = {-32, -32, -16, -16, -8, -8, -4, -4};
constexpr int16_t kB[8] = {0, 0, 2048, -2560, 94, -1792, -341, -1144};
constexpr int16_t kINVA[8] = {13107, 13107, 13107, 13107, 19223, 17476, 31454, 29708};
constexpr int16_t kFAC[8] = {18431, 20479, 22527, 24575, 26623, 28671, 30719, 32767};

int16_t LarToReflection(int lar) {
    const int magnitude = Abs(lar);
    const int value = magnitude < 11059 ? magnitude << 1
                      : magnitude < 20070 ? magnitude + 11059
                                          : Add(magnitude >> 2, 26112);
    return static_cast<int16_t>(lar < 0 ? -value : value);
}

}  // namespace

// The standard's 15-step restoring division gives the truncated quotient in Q15, and all ones
// (32767) when num equals denum.
int16_t Div(int num, int denum) {
    if (num == 0) return 0;
    const int32_t quotient = (int32_t{num} << 15) / denum;
    return static_cast<int16_t>(quotient > 32767 ? 32767 : quotient);
}

void DecodeLars(const int16_t LARc[8], int16_t LARpp[8]) {
    for (int i = 0; i < 8; ++i) {
        int temp = Add(LARc[i], kMIC[i]) << 10;
        temp = Sub(temp, kB[i] << 1);
        temp = MultRBy(kINVA[i], temp);
        LARpp[i] = Add(temp, temp);
    }
}

void SegmentCoefficients(int segment, const int16_t previous[8], const int16_t current[8], int16_t rp[8]) {
    // One loop per segment: the choice is made once, not for each coefficient.
    int16_t lar[8];
    switch (segment) {
        case 0:
            for (int i = 0; i < 8; ++i) lar[i] = Add(Add(previous[i] >> 2, current[i] >> 2), previous[i] >> 1);
            break;
        case 1:
            for (int i = 0; i < 8; ++i) lar[i] = Add(previous[i] >> 1, current[i] >> 1);
            break;
        case 2:
            for (int i = 0; i < 8; ++i) lar[i] = Add(Add(previous[i] >> 2, current[i] >> 2), current[i] >> 1);
            break;
        default:
            for (int i = 0; i < 8; ++i) lar[i] = current[i];
            break;
    }
    for (int i = 0; i < 8; ++i) rp[i] = LarToReflection(lar[i]);
}

void XmaxcToExpMant(int xmaxc, int& exp, int& mant) {
    exp = xmaxc > 15 ? (xmaxc >> 3) - 1 : 0;
    mant = xmaxc - (exp << 3);
    if (mant == 0) {
        exp = -4;
        mant = 7;
    } else {
        while (mant <= 7) {
            mant = mant << 1 | 1;
            --exp;
        }
        mant -= 8;
    }
}

void ApcmInverseQuantize(const int16_t xMc[13], int mant, int exp, int16_t xMp[13]) {
    const int factor = kFAC[mant];
    const int shift = Sub(6, exp);
    // The standard's shift by (shift - 1) turns into a right shift, and so to 0, for shift 0.
    const int rounding = shift >= 1 ? 1 << (shift - 1) : 0;
    for (int i = 0; i < 13; ++i) {
        const int temp = ((xMc[i] << 1) - 7) << 12;
        xMp[i] = static_cast<int16_t>(Add(MultRBy(factor, temp), rounding) >> shift);
    }
}

void DecodeRpe(int xmaxc, int Mc, const int16_t xMc[13], int16_t ep[40]) {
    int exp, mant;
    XmaxcToExpMant(xmaxc, exp, mant);
    int16_t xMp[13];
    ApcmInverseQuantize(xMc, mant, exp, xMp);
    for (int k = 0; k < 40; ++k) ep[k] = 0;
    for (int i = 0; i < 13; ++i) ep[Mc + 3 * i] = xMp[i];
}

}  // namespace gsm
