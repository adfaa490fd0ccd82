// GSM 06.10 internals shared by the encoder, the decoder and the block packing: the standard's
// saturating fixed-point operations, its tables and the parameters of one 20 ms frame.
#pragma once

#include <cstdint>

#include "kxcore32/voice/gsm_state.h"

namespace gsm {

constexpr int kFrameSamples = 160;
constexpr int kSubframeSamples = 40;

// The 76 parameters of one frame, in the standard's order; LARc are the coded (non-negative)
// values.
struct Frame {
    int16_t LARc[8];
    int16_t Nc[4];
    int16_t bc[4];
    int16_t Mc[4];
    int16_t xmaxc[4];
    int16_t xMc[4][13];
};

// Bits of each parameter in the bit stream.
inline constexpr int kLarBits[8] = {6, 6, 5, 5, 4, 4, 3, 3};

// ---- The standard's arithmetic -------------------------------------------------------------

inline int16_t Saturate(int32_t value) {
    return static_cast<int16_t>(value < -32768 ? -32768 : value > 32767 ? 32767 : value);
}
// The saturating operations test for the rare overflow with a branch the processor predicts,
// which keeps the serial filter lattices short.
inline int16_t Add(int a, int b) {
    const int sum = a + b;
    if (__builtin_expect(sum != static_cast<int16_t>(sum), 0)) return Saturate(sum);
    return static_cast<int16_t>(sum);
}
inline int16_t Sub(int a, int b) {
    const int difference = a - b;
    if (__builtin_expect(difference != static_cast<int16_t>(difference), 0)) return Saturate(difference);
    return static_cast<int16_t>(difference);
}
// The same for operands known to be 16-bit words, as in the filter lattices: the processor's own
// 16-bit overflow flag tells the rare saturation.
inline int16_t AddWords(int16_t a, int16_t b) {
    int16_t sum;
    if (__builtin_expect(__builtin_add_overflow(a, b, &sum), 0)) return Saturate(int{a} + b);
    return sum;
}
inline int16_t SubWords(int16_t a, int16_t b) {
    int16_t difference;
    if (__builtin_expect(__builtin_sub_overflow(a, b, &difference), 0)) return Saturate(int{a} - b);
    return difference;
}
// Only -32768 x -32768 leaves the 16-bit range; it saturates to 32767.
inline int16_t Mult(int a, int b) {
    const int product = (a * b) >> 15;
    if (__builtin_expect(product > 32767, 0)) return 32767;
    return static_cast<int16_t>(product);
}
inline int16_t MultR(int a, int b) {
    const int product = (a * b + 16384) >> 15;
    if (__builtin_expect(product > 32767, 0)) return 32767;
    return static_cast<int16_t>(product);
}
// The standard's rounded product (mult_r) by a factor that is never -32768: a reflection
// coefficient, a gain or a constant of the standard. Only -32768 x -32768 leaves the 16-bit range,
// so no test sits on the filters' serial paths.
inline int MultRBy(int factor, int b) { return (factor * b + 16384) >> 15; }
inline int16_t Abs(int a) { return static_cast<int16_t>(a < 0 ? (a == -32768 ? 32767 : -a) : a); }
inline int32_t LAdd(int32_t a, int32_t b) {
    int32_t sum;
    if (__builtin_expect(__builtin_add_overflow(a, b, &sum), 0)) return a < 0 ? INT32_MIN : INT32_MAX;
    return sum;
}
// Left shifts that normalise a 32-bit value (bit 30 differs from the sign afterwards).
inline int Norm(int32_t a) {
    const uint32_t magnitude = static_cast<uint32_t>(a < 0 ? ~a : a);
    return magnitude == 0 ? 31 : __builtin_clz(magnitude) - 1;
}
// Fractional division for 0 <= num <= denum, denum > 0.
int16_t Div(int num, int denum);

// ---- Shared steps of both directions ---------------------------------------------------------

// Coded LARs to the decoded LARpp of the current frame.
void DecodeLars(const int16_t LARc[8], int16_t LARpp[8]);
// The reflection coefficients of one of the four interpolation segments of a frame.
void SegmentCoefficients(int segment, const int16_t previous[8], const int16_t current[8], int16_t rp[8]);
// Samples in each interpolation segment: 0-12, 13-26, 27-39, 40-159.
inline constexpr int kSegmentLength[4] = {13, 14, 13, 120};

// Reconstructs a sub-frame's RPE sequence from its coded parameters (40 samples, others zero).
void DecodeRpe(int xmaxc, int Mc, const int16_t xMc[13], int16_t ep[40]);
// The exponent and mantissa of a coded block maximum.
void XmaxcToExpMant(int xmaxc, int& exp, int& mant);
void ApcmInverseQuantize(const int16_t xMc[13], int mant, int exp, int16_t xMp[13]);

inline constexpr int16_t kQLB[4] = {3277, 11469, 21299, 32767};

// ---- Frames --------------------------------------------------------------------------------

void EncodeFrame(GsmState& state, const int16_t input[kFrameSamples], Frame& frame);
void DecodeFrame(GsmState& state, const Frame& frame, int16_t output[kFrameSamples]);

}  // namespace gsm
