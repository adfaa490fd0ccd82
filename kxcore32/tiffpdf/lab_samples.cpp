#include "kxcore32/tiffpdf/lab_samples.h"

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace kxcore32 {
namespace {

// sRGB primaries adapted to D50 (Bradford), and back.
constexpr float kToXyz[3][3] = {
    {0.4360747f, 0.3850649f, 0.1430804f},
    {0.2225045f, 0.7168786f, 0.0606169f},
    {0.0139322f, 0.0971045f, 0.7141733f},
};
constexpr float kToRgb[3][3] = {
    {3.1338561f, -1.6168667f, -0.4906146f},
    {-0.9787684f, 1.9161415f, 0.0334540f},
    {0.0719453f, -0.2289914f, 1.4052427f},
};
constexpr float kWhite[3] = {0.9642f, 1.0f, 0.8249f};

// The default gamut of colour fax pages.
constexpr float kLRange = 100.0f;
constexpr float kAMin = -85.0f, kARange = 170.0f;
constexpr float kBMin = -75.0f, kBRange = 200.0f;

constexpr float kDelta = 6.0f / 29.0f;
// Curves over 0..1 are read at the nearest of this many steps: finer than an 8-bit sample needs.
constexpr int kCurveSteps = 16384;

float SrgbToLinear(float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); }
float LabCurve(float t) { return t > kDelta * kDelta * kDelta ? std::cbrt(t) : t / (3 * kDelta * kDelta) + 4.0f / 29.0f; }
float LabCurveInverse(float f) { return f > kDelta ? f * f * f : 3 * kDelta * kDelta * (f - 4.0f / 29.0f); }

uint8_t Sample(float v) { return uint8_t(std::clamp(int(v + 0.5f), 0, 255)); }

// The sRGB coding of a linear value at one of kCurveSteps steps, as an 8-bit sample. The power
// 1/2.4 of v = m x 2^e is 2^(5e/12), one of ten, times m^(5/12), a polynomial of m within 1.2e-5:
// arithmetic the wider vector rows do as it stands, and the table of the other rows holds.
constexpr float kRootOfMantissa[5] = {1.18405227f, 0.164401992f, -0.0159650576f, 0.00300751907f,
                                      -0.000665921428f};  // of t = 2m - 3
// 2^(-5n/12) for octave n = -e; the six after them are never chosen.
alignas(64) constexpr float kOctaveScales[16] = {1.0f, 0.7491535544395447f, 0.5612310171127319f,
                                                 0.4204482138156891f, 0.31498026847839355f, 0.23596857488155365f,
                                                 0.1767766922712326f, 0.13243289291858673f, 0.09921256452798843f,
                                                 0.07432544231414795f};

uint8_t SrgbSample(int32_t step) {
    const float v = float(step) * (1.0f / kCurveSteps);
    const uint32_t bits = std::bit_cast<uint32_t>(v);
    const int octave = int(127 - (bits >> 23)) & 15;
    const float m = std::bit_cast<float>((bits & 0x7FFFFFu) | 0x3F800000u);
    const float t = (m + m) - 3.0f;
    float root = kRootOfMantissa[4];
    for (int i = 3; i >= 0; --i) root = std::fma(root, t, kRootOfMantissa[i]);
    const float curve = std::fma(kOctaveScales[octave] * root, 1.055f, -0.055f);
    const float coded = v <= 0.0031308f ? v * 12.92f : curve;
    return uint8_t(std::clamp(int(std::fma(coded, 255.0f, 0.5f)), 0, 255));
}
int Step(float t) { return std::clamp(int(t * kCurveSteps + 0.5f), 0, kCurveSteps); }

// The conversions run on every pixel of a colour page, so they are integer arithmetic on small
// tables: each channel's linear value at 16 fraction bits, times the sRGB to X/Xn, Y/Yn, Z/Zn
// matrix at 14 (a white pixel sums to 1.0 exactly enough to reach the top step, and a sum stays
// within 32 bits), the curve f in Q15, and the samples from f by one product each.
constexpr int kLinearBits = 16;
constexpr int kXyzBits = 14;
constexpr int kShareToStep = kLinearBits + kXyzBits - 14;  // kCurveSteps = 2^14
static_assert(kCurveSteps == 1 << 14);
constexpr int kFractionBits = 15;                // f and the decoder's XYZ
constexpr int kSampleShift = 20;                 // the products that give 8-bit samples

constexpr int32_t Fixed(double v, int bits) { return int32_t(v * double(1 << bits) + (v < 0 ? -0.5 : 0.5)); }

// Sample = f-difference x 255 / range x 500 (a), 116 (L) or 200 (b), plus the offset, rounded.
constexpr int32_t kLPerF = Fixed(116.0 * 255 / kLRange, kSampleShift - kFractionBits);
constexpr int32_t kLBias = Fixed(-16.0 * 255 / kLRange + 0.5, kSampleShift);
constexpr int32_t kAPerF = Fixed(500.0 * 255 / kARange, kSampleShift - kFractionBits);
constexpr int32_t kABias = Fixed(-kAMin * 255.0 / kARange + 0.5, kSampleShift);
constexpr int32_t kBPerF = Fixed(200.0 * 255 / kBRange, kSampleShift - kFractionBits);
constexpr int32_t kBBias = Fixed(-kBMin * 255.0 / kBRange + 0.5, kSampleShift);

// The f parts of the decoder are straight lines of the sample: (sample x per + bias) >> 15, the
// product in Q30, so that the table rows and the vector rows give the same values.
struct SampleLine {
    int32_t per, bias;
    constexpr int32_t At(int32_t sample) const { return (sample * per + bias) >> 15; }
};
constexpr SampleLine kFyLine{Fixed(kLRange / 255 / 116, 30), Fixed(16.0 / 116, 30) + (1 << 14)};
constexpr SampleLine kFaLine{Fixed(kARange / 255 / 500, 30), Fixed(kAMin / 500, 30) + (1 << 14)};
constexpr SampleLine kFbLine{Fixed(kBRange / 255 / 200, 30), Fixed(kBMin / 200, 30) + (1 << 14)};

inline uint8_t Clamp8(int32_t v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

struct Tables {
    // Encoding: each 8-bit channel's linear value, and f over 0..1 in Q15.
    int32_t linear[256];
    uint16_t lab[kCurveSteps + 1];  // 32 KB: stays in the first-level cache beside the rest
    // Decoding: f(Y) of L*, the a and b samples' parts of f(X) and f(Z), all in Q15, and the sRGB
    // coding of a linear value at kCurveSteps steps.
    int32_t fy[256], fa[256], fb[256];
    uint8_t srgb[kCurveSteps + 1];
    uint8_t greyToL[256], lToGrey[256];

    Tables() {
        for (int i = 0; i < 256; ++i) {
            const float linear = SrgbToLinear(float(i) / 255);
            this->linear[i] = Fixed(linear, kLinearBits);
            fy[i] = kFyLine.At(i);
            fa[i] = kFaLine.At(i);
            fb[i] = kFbLine.At(i);
            greyToL[i] = Sample((116 * LabCurve(linear) - 16) * 255 / kLRange);
        }
        for (int i = 0; i <= kCurveSteps; ++i) {
            lab[i] = uint16_t(Fixed(LabCurve(float(i) / kCurveSteps), kFractionBits));
            srgb[i] = SrgbSample(i);
        }
        for (int i = 0; i < 256; ++i) lToGrey[i] = srgb[Step(LabCurveInverse(float(fy[i]) / (1 << kFractionBits)))];
    }
};

const Tables& T() {
    static const Tables tables;
    return tables;
}

struct XyzMatrix {
    int32_t m[3][3];
    constexpr XyzMatrix() : m{} {
        for (int k = 0; k < 3; ++k)
            for (int c = 0; c < 3; ++c) m[k][c] = Fixed(double(kToXyz[k][c]) / kWhite[k], kXyzBits);
    }
};
constexpr XyzMatrix kXyzMatrix;

inline int CurveStep(int32_t share) { return std::clamp((share + (1 << (kShareToStep - 1))) >> kShareToStep, 0, kCurveSteps); }

// L, a and b in the low three bytes.
inline uint32_t ToLab(const Tables& t, uint8_t r, uint8_t g, uint8_t b) {
    const int32_t rgb[3] = {t.linear[r], t.linear[g], t.linear[b]};
    int32_t f[3];
    for (int k = 0; k < 3; ++k) {
        const int32_t* m = kXyzMatrix.m[k];
        f[k] = t.lab[CurveStep(m[0] * rgb[0] + m[1] * rgb[1] + m[2] * rgb[2])];
    }
    return uint32_t(Clamp8((kLPerF * f[1] + kLBias) >> kSampleShift)) |
           uint32_t(Clamp8((kAPerF * (f[0] - f[1]) + kABias) >> kSampleShift)) << 8 |
           uint32_t(Clamp8((kBPerF * (f[1] - f[2]) + kBBias) >> kSampleShift)) << 16;
}

// The inverse curve in Q15 on Q15: the cube above 6/29, the line below.
constexpr int32_t kDeltaQ15 = Fixed(6.0 / 29, kFractionBits);
constexpr int32_t kLineSlope = Fixed(3.0 * 36 / 841, kFractionBits);  // 3 delta^2
constexpr int32_t kLineStart = Fixed(4.0 / 29, kFractionBits);
// Above 6/29 f is positive and below 1.375 (L* 100, b* -75), so its square and cube fit 32 bits
// unsigned: the vector rows compute them so, and this is the same arithmetic.
inline int32_t CurveInverse(int32_t f) {
    const uint32_t u = uint32_t(f);
    const auto cube = int32_t((u * u >> kFractionBits) * u >> kFractionBits);
    const int32_t line = (kLineSlope * (f - kLineStart)) >> kFractionBits;
    return f > kDeltaQ15 ? cube : line;
}

// The XYZ to linear sRGB matrix with the white folded in, in Q13 so that a channel's three
// products sum within 32 bits (|sum| < 5 x 2^28 for any sample), and land on the curve's steps.
constexpr int kMatrixBits = 13;
constexpr int kChannelShift = kMatrixBits + kFractionBits - 14;  // to kCurveSteps = 2^14
struct RgbMatrix {
    int32_t m[3][3];
    constexpr RgbMatrix() : m{} {
        for (int k = 0; k < 3; ++k)
            for (int c = 0; c < 3; ++c) m[k][c] = Fixed(double(kToRgb[k][c]) * kWhite[c], kMatrixBits);
    }
};
constexpr RgbMatrix kRgbMatrix;

// One Lab sample as 8-bit sRGB: red, green and blue in the low three bytes.
inline uint32_t FromLab(const Tables& t, uint8_t l, uint8_t a, uint8_t b) {
    const int32_t fy = t.fy[l];
    const int32_t xyz[3] = {CurveInverse(fy + t.fa[a]), CurveInverse(fy), CurveInverse(fy - t.fb[b])};
    auto channel = [&](int k) {
        const int32_t v = (kRgbMatrix.m[k][0] * xyz[0] + kRgbMatrix.m[k][1] * xyz[1] + kRgbMatrix.m[k][2] * xyz[2] +
                           (1 << (kChannelShift - 1))) >> kChannelShift;
        return uint32_t(t.srgb[std::clamp(v, 0, kCurveSteps)]);
    };
    return channel(0) | channel(1) << 8 | channel(2) << 16;
}

// FromLab on eight pixels at once, the same arithmetic lane by lane, but for the last look-up:
// a colour page decodes several million samples, and the scalar form was most of the decoding's
// time. No gathers: on processors that guard them against data sampling they cost more than the
// scalar loads.
#define KX_AVX2 __attribute__((target("avx2"), always_inline)) inline

KX_AVX2 __m256i LineEight(const SampleLine& line, __m256i sample) {
    return _mm256_srai_epi32(
        _mm256_add_epi32(_mm256_mullo_epi32(sample, _mm256_set1_epi32(line.per)), _mm256_set1_epi32(line.bias)), 15);
}

KX_AVX2 __m256i CurveInverseEight(__m256i f) {
    const __m256i cube = _mm256_srli_epi32(
        _mm256_mullo_epi32(_mm256_srli_epi32(_mm256_mullo_epi32(f, f), kFractionBits), f), kFractionBits);
    const __m256i line = _mm256_srai_epi32(
        _mm256_mullo_epi32(_mm256_set1_epi32(kLineSlope), _mm256_sub_epi32(f, _mm256_set1_epi32(kLineStart))),
        kFractionBits);
    return _mm256_blendv_epi8(line, cube, _mm256_cmpgt_epi32(f, _mm256_set1_epi32(kDeltaQ15)));
}

// A channel's step on the sRGB curve.
KX_AVX2 __m256i ChannelEight(int k, __m256i x, __m256i y, __m256i z) {
    __m256i v = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_set1_epi32(kRgbMatrix.m[k][0]), x),
                                 _mm256_mullo_epi32(_mm256_set1_epi32(kRgbMatrix.m[k][1]), y));
    v = _mm256_add_epi32(v, _mm256_mullo_epi32(_mm256_set1_epi32(kRgbMatrix.m[k][2]), z));
    v = _mm256_srai_epi32(_mm256_add_epi32(v, _mm256_set1_epi32(1 << (kChannelShift - 1))), kChannelShift);
    return _mm256_min_epi32(_mm256_max_epi32(v, _mm256_setzero_si256()), _mm256_set1_epi32(kCurveSteps));
}

// Eight pixels' L, a and b, each channel's samples as 32-bit lanes, to red, green and blue at
// `kRed`, 1 and `kBlue` of each pixel. Stores 25 bytes: the caller leaves a pixel after the eight.
template <int kRed, int kBlue>
KX_AVX2 void LabToRgbEight(const Tables& t, __m256i l, __m256i a, __m256i b, uint8_t* out) {
    const __m256i fy = LineEight(kFyLine, l);
    const __m256i x = CurveInverseEight(_mm256_add_epi32(fy, LineEight(kFaLine, a)));
    const __m256i y = CurveInverseEight(fy);
    const __m256i zv = CurveInverseEight(_mm256_sub_epi32(fy, LineEight(kFbLine, b)));
    alignas(32) int32_t steps[3][8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(steps[0]), ChannelEight(0, x, y, zv));
    _mm256_store_si256(reinterpret_cast<__m256i*>(steps[1]), ChannelEight(1, x, y, zv));
    _mm256_store_si256(reinterpret_cast<__m256i*>(steps[2]), ChannelEight(2, x, y, zv));
    // One four-byte store a pixel, its fourth byte overwritten by the next pixel.
    for (int i = 0; i < 8; ++i, out += 3) {
        const uint32_t pixel = uint32_t(t.srgb[steps[0][i]]) << (8 * kRed) | uint32_t(t.srgb[steps[1][i]]) << 8 |
                               uint32_t(t.srgb[steps[2][i]]) << (8 * kBlue);
        std::memcpy(out, &pixel, 4);
    }
}

// Reads 28 bytes (a pixel and a third past the eight): the caller leaves two pixels after them.
template <int kRed, int kBlue>
KX_AVX2 void InterleavedLabToRgbEight(const Tables& t, const uint8_t* lab, uint8_t* out) {
    // Pixels 0-3 in the low half, 4-7 in the high, each channel's four samples as 32-bit lanes.
    const __m256i in = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(lab + 12),
                                           reinterpret_cast<const __m128i*>(lab));
    const char z = -1;
    const __m256i l = _mm256_shuffle_epi8(in, _mm256_setr_epi8(0, z, z, z, 3, z, z, z, 6, z, z, z, 9, z, z, z,  //
                                                               0, z, z, z, 3, z, z, z, 6, z, z, z, 9, z, z, z));
    const __m256i a = _mm256_shuffle_epi8(in, _mm256_setr_epi8(1, z, z, z, 4, z, z, z, 7, z, z, z, 10, z, z, z,  //
                                                               1, z, z, z, 4, z, z, z, 7, z, z, z, 10, z, z, z));
    const __m256i b = _mm256_shuffle_epi8(in, _mm256_setr_epi8(2, z, z, z, 5, z, z, z, 8, z, z, z, 11, z, z, z,  //
                                                               2, z, z, z, 5, z, z, z, 8, z, z, z, 11, z, z, z));
    LabToRgbEight<kRed, kBlue>(t, l, a, b, out);
}

// The pixels of a row it converted, eight at a time, leaving the last two to ten.
template <int kRed, int kBlue>
__attribute__((target("avx2"))) int LabRowToEights(const Tables& t, const uint8_t* lab, uint8_t* out, int width) {
    int x = 0;
    for (; x + 10 <= width; x += 8, lab += 24, out += 24) InterleavedLabToRgbEight<kRed, kBlue>(t, lab, out);
    return x;
}

KX_AVX2 __m256i LoadEightSamples(const uint8_t* p) {
    return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}

// The same from rows of L, a and b, leaving the last two to ten.
__attribute__((target("avx2"))) int LabPlanesToRgbEights(const Tables& t, const uint8_t* l, const uint8_t* a,
                                                         const uint8_t* b, uint8_t* rgb, int width) {
    int x = 0;
    for (; x + 10 <= width; x += 8, rgb += 24)
        LabToRgbEight<0, 2>(t, LoadEightSamples(l + x), LoadEightSamples(a + x), LoadEightSamples(b + x), rgb);
    return x;
}

// Sixteen pixels at once where the processor has the wider vectors: the same arithmetic again.
// (The compiler's own intrinsics start some vectors undefined on purpose.)
#pragma GCC diagnostic push
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#define KX_AVX512 __attribute__((target("avx512f,avx512bw"), always_inline)) inline

KX_AVX512 __m512i LineSixteen(const SampleLine& line, __m512i sample) {
    return _mm512_srai_epi32(
        _mm512_add_epi32(_mm512_mullo_epi32(sample, _mm512_set1_epi32(line.per)), _mm512_set1_epi32(line.bias)), 15);
}

KX_AVX512 __m512i CurveInverseSixteen(__m512i f) {
    const __m512i cube = _mm512_srli_epi32(
        _mm512_mullo_epi32(_mm512_srli_epi32(_mm512_mullo_epi32(f, f), kFractionBits), f), kFractionBits);
    const __m512i line = _mm512_srai_epi32(
        _mm512_mullo_epi32(_mm512_set1_epi32(kLineSlope), _mm512_sub_epi32(f, _mm512_set1_epi32(kLineStart))),
        kFractionBits);
    return _mm512_mask_blend_epi32(_mm512_cmpgt_epi32_mask(f, _mm512_set1_epi32(kDeltaQ15)), line, cube);
}

KX_AVX512 __m512i ChannelSixteen(int k, __m512i x, __m512i y, __m512i z) {
    __m512i v = _mm512_add_epi32(_mm512_mullo_epi32(_mm512_set1_epi32(kRgbMatrix.m[k][0]), x),
                                 _mm512_mullo_epi32(_mm512_set1_epi32(kRgbMatrix.m[k][1]), y));
    v = _mm512_add_epi32(v, _mm512_mullo_epi32(_mm512_set1_epi32(kRgbMatrix.m[k][2]), z));
    v = _mm512_srai_epi32(_mm512_add_epi32(v, _mm512_set1_epi32(1 << (kChannelShift - 1))), kChannelShift);
    return _mm512_min_epi32(_mm512_max_epi32(v, _mm512_setzero_si512()), _mm512_set1_epi32(kCurveSteps));
}

KX_AVX512 __m512i LoadSixteenSamples(const uint8_t* p) {
    return _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// SrgbSample lane by lane.
KX_AVX512 __m512i SrgbSixteen(__m512i steps) {
    const __m512 v = _mm512_mul_ps(_mm512_cvtepi32_ps(steps), _mm512_set1_ps(1.0f / kCurveSteps));
    const __m512i bits = _mm512_castps_si512(v);
    const __m512i octave =
        _mm512_and_si512(_mm512_sub_epi32(_mm512_set1_epi32(127), _mm512_srli_epi32(bits, 23)), _mm512_set1_epi32(15));
    const __m512 m = _mm512_castsi512_ps(
        _mm512_or_si512(_mm512_and_si512(bits, _mm512_set1_epi32(0x7FFFFF)), _mm512_set1_epi32(0x3F800000)));
    const __m512 t = _mm512_sub_ps(_mm512_add_ps(m, m), _mm512_set1_ps(3.0f));
    __m512 root = _mm512_set1_ps(kRootOfMantissa[4]);
    for (int i = 3; i >= 0; --i) root = _mm512_fmadd_ps(root, t, _mm512_set1_ps(kRootOfMantissa[i]));
    const __m512 scale = _mm512_permutexvar_ps(octave, _mm512_load_ps(kOctaveScales));
    const __m512 curve = _mm512_fmadd_ps(_mm512_mul_ps(scale, root), _mm512_set1_ps(1.055f), _mm512_set1_ps(-0.055f));
    const __mmask16 low = _mm512_cmp_ps_mask(v, _mm512_set1_ps(0.0031308f), _CMP_LE_OQ);
    const __m512 coded = _mm512_mask_blend_ps(low, curve, _mm512_mul_ps(v, _mm512_set1_ps(12.92f)));
    const __m512i sample = _mm512_cvttps_epi32(_mm512_fmadd_ps(coded, _mm512_set1_ps(255.0f), _mm512_set1_ps(0.5f)));
    return _mm512_min_epi32(_mm512_max_epi32(sample, _mm512_setzero_si512()), _mm512_set1_epi32(255));
}

__attribute__((target("avx512f,avx512bw"))) int LabPlanesToRgbSixteens(const uint8_t* l, const uint8_t* a,
                                                                       const uint8_t* b, uint8_t* rgb, int width) {
    const __m512i pack = _mm512_set4_epi32(-1, 0x0E0D0C0A, 0x09080605, 0x04020100);
    const __m512i together = _mm512_setr_epi32(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 15, 15, 15, 15);
    int x = 0;
    for (; x + 16 <= width; x += 16, rgb += 48) {
        const __m512i fy = LineSixteen(kFyLine, LoadSixteenSamples(l + x));
        const __m512i vx = CurveInverseSixteen(_mm512_add_epi32(fy, LineSixteen(kFaLine, LoadSixteenSamples(a + x))));
        const __m512i vy = CurveInverseSixteen(fy);
        const __m512i vz = CurveInverseSixteen(_mm512_sub_epi32(fy, LineSixteen(kFbLine, LoadSixteenSamples(b + x))));
        const __m512i pixels = _mm512_or_si512(
            _mm512_or_si512(SrgbSixteen(ChannelSixteen(0, vx, vy, vz)),
                            _mm512_slli_epi32(SrgbSixteen(ChannelSixteen(1, vx, vy, vz)), 8)),
            _mm512_slli_epi32(SrgbSixteen(ChannelSixteen(2, vx, vy, vz)), 16));
        const __m512i packed = _mm512_permutexvar_epi32(together, _mm512_shuffle_epi8(pixels, pack));
        _mm512_mask_storeu_epi8(rgb, 0x0000FFFFFFFFFFFFull, packed);
    }
    return x;
}
#pragma GCC diagnostic pop

const bool kHasAvx512 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0;
}();

// An 8-bit sample from f: (per x v + bias) >> kSampleShift, clamped.
KX_AVX2 __m256i SampleEight(int32_t per, __m256i v, int32_t bias) {
    const __m256i s = _mm256_srai_epi32(
        _mm256_add_epi32(_mm256_mullo_epi32(_mm256_set1_epi32(per), v), _mm256_set1_epi32(bias)), kSampleShift);
    return _mm256_min_epi32(_mm256_max_epi32(s, _mm256_setzero_si256()), _mm256_set1_epi32(255));
}

KX_AVX2 __m128i LoadSixteen(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// ToLab on eight pixels at once, the same arithmetic lane by lane but for the look-ups, which are
// scalar loads: L, a and b in the low three bytes of each lane.
KX_AVX2 __m256i BgrToLabEight(const Tables& t, const uint8_t* bgr) {
    const int32_t* lin = t.linear;
    const __m256i r = _mm256_setr_epi32(lin[bgr[2]], lin[bgr[5]], lin[bgr[8]], lin[bgr[11]], lin[bgr[14]],
                                        lin[bgr[17]], lin[bgr[20]], lin[bgr[23]]);
    const __m256i g = _mm256_setr_epi32(lin[bgr[1]], lin[bgr[4]], lin[bgr[7]], lin[bgr[10]], lin[bgr[13]],
                                        lin[bgr[16]], lin[bgr[19]], lin[bgr[22]]);
    const __m256i b = _mm256_setr_epi32(lin[bgr[0]], lin[bgr[3]], lin[bgr[6]], lin[bgr[9]], lin[bgr[12]],
                                        lin[bgr[15]], lin[bgr[18]], lin[bgr[21]]);
    __m256i f[3];
    for (int k = 0; k < 3; ++k) {
        const int32_t* m = kXyzMatrix.m[k];
        __m256i s = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_set1_epi32(m[0]), r),
                                     _mm256_mullo_epi32(_mm256_set1_epi32(m[1]), g));
        s = _mm256_add_epi32(s, _mm256_mullo_epi32(_mm256_set1_epi32(m[2]), b));
        s = _mm256_srai_epi32(_mm256_add_epi32(s, _mm256_set1_epi32(1 << (kShareToStep - 1))), kShareToStep);
        s = _mm256_min_epi32(_mm256_max_epi32(s, _mm256_setzero_si256()), _mm256_set1_epi32(kCurveSteps));
        alignas(32) int32_t steps[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(steps), s);
        const uint16_t* c = t.lab;
        f[k] = _mm256_setr_epi32(c[steps[0]], c[steps[1]], c[steps[2]], c[steps[3]], c[steps[4]], c[steps[5]],
                                 c[steps[6]], c[steps[7]]);
    }
    const __m256i l = SampleEight(kLPerF, f[1], kLBias);
    const __m256i a = SampleEight(kAPerF, _mm256_sub_epi32(f[0], f[1]), kABias);
    const __m256i bb = SampleEight(kBPerF, _mm256_sub_epi32(f[1], f[2]), kBBias);
    return _mm256_or_si256(_mm256_or_si256(l, _mm256_slli_epi32(a, 8)), _mm256_slli_epi32(bb, 16));
}

// Eight pixels of one colour: their 24 bytes repeat every three.
KX_AVX2 bool OneColourEight(const uint8_t* bgr) {
    const __m128i same = _mm_and_si128(_mm_cmpeq_epi8(LoadSixteen(bgr), LoadSixteen(bgr + 3)),
                                       _mm_cmpeq_epi8(LoadSixteen(bgr + 5), LoadSixteen(bgr + 8)));
    return _mm_movemask_epi8(same) == 0xFFFF;
}

// The samples of the colours met lately, so that a fill or a band of one colour, met again on
// every row below, is converted once for the page instead of once a row. Per thread: rows of
// several pages convert at once on several lines.
struct ColourMemo {
    static constexpr int kBits = 10;
    uint32_t pixel[1 << kBits] = {};  // the colour with bit 24 set; 0 when the entry is empty
    uint32_t samples[1 << kBits] = {};
};
thread_local ColourMemo tMemo;

inline uint32_t MemoToLab(const Tables& t, ColourMemo& memo, uint32_t pixel) {
    const uint32_t key = pixel | 1u << 24;
    const uint32_t at = (pixel * 0x9E3779B1u) >> (32 - ColourMemo::kBits);
    if (memo.pixel[at] != key) {
        memo.pixel[at] = key;
        memo.samples[at] = ToLab(t, uint8_t(pixel >> 16), uint8_t(pixel >> 8), uint8_t(pixel));
    }
    return memo.samples[at];
}

// Where the samples go: interleaved L, a, b, or three rows of their own.
struct InterleavedLab {
    uint8_t* lab;
    void Put(int x, uint32_t samples) const {
        uint8_t* p = lab + 3 * x;
        p[0] = uint8_t(samples);
        p[1] = uint8_t(samples >> 8);
        p[2] = uint8_t(samples >> 16);
    }
    // Stores 28 bytes from pixel x: the caller leaves two pixels after the eight.
    KX_AVX2 void PutEight(int x, __m256i pixels) const {
        const __m256i pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,  //
                                              0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
        const __m256i packed = _mm256_shuffle_epi8(pixels, pack);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lab + 3 * x), _mm256_castsi256_si128(packed));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lab + 3 * x + 12), _mm256_extracti128_si256(packed, 1));
    }
};

struct LabPlanes {
    uint8_t *l, *a, *b;
    void Put(int x, uint32_t samples) const {
        l[x] = uint8_t(samples);
        a[x] = uint8_t(samples >> 8);
        b[x] = uint8_t(samples >> 16);
    }
    KX_AVX2 void PutEight(int x, __m256i pixels) const {
        const __m256i byChannel = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, -1, -1, -1, -1,  //
                                                   0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, -1, -1, -1, -1);
        const __m256i planes = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(pixels, byChannel),
                                                           _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(l + x), _mm256_castsi256_si128(planes));
        _mm_storeh_pd(reinterpret_cast<double*>(a + x), _mm_castsi128_pd(_mm256_castsi256_si128(planes)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(b + x), _mm256_extracti128_si256(planes, 1));
    }
};

inline uint32_t PixelAt(const uint8_t* bgr) {
    return uint32_t(bgr[0]) | uint32_t(bgr[1]) << 8 | uint32_t(bgr[2]) << 16;
}

// The row's pixels it converted, eight at a time, leaving the last two to ten; runs of one colour
// take the samples of the run's colour, as in the scalar row.
template <class Out>
__attribute__((target("avx2"))) int BgrRowToLabEights(const Tables& t, const uint8_t* bgr, Out out,
                                                      int width, uint32_t& last, uint32_t& samples) {
    ColourMemo& memo = tMemo;
    int x = 0;
    for (; x + 10 <= width; x += 8, bgr += 24) {
        if (OneColourEight(bgr)) {
            const uint32_t pixel = PixelAt(bgr);
            if (pixel != last) {
                samples = MemoToLab(t, memo, pixel);
                last = pixel;
            }
            out.PutEight(x, _mm256_set1_epi32(int32_t(samples)));
        } else {
            const __m256i pixels = BgrToLabEight(t, bgr);
            out.PutEight(x, pixels);
            last = PixelAt(bgr + 21);
            samples = uint32_t(_mm256_extract_epi32(pixels, 7));
        }
    }
    return x;
}

const bool kHasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();

// Pages are mostly runs of one colour (paper, text, fills): a pixel like the one before takes its
// samples.
template <class Out>
void BgrRowToLabAny(const uint8_t* bgr, Out out, int width) {
    const Tables& t = T();
    uint32_t last = ~0u, samples = 0;
    int x = kHasAvx2 ? BgrRowToLabEights(t, bgr, out, width, last, samples) : 0;
    for (bgr += x * 3; x < width; ++x, bgr += 3) {
        const uint32_t pixel = PixelAt(bgr);
        if (pixel != last) {
            samples = ToLab(t, bgr[2], bgr[1], bgr[0]);
            last = pixel;
        }
        out.Put(x, samples);
    }
}

}  // namespace

void RgbToLab(uint8_t r, uint8_t g, uint8_t b, uint8_t lab[3]) {
    const uint32_t samples = ToLab(T(), r, g, b);
    lab[0] = uint8_t(samples);
    lab[1] = uint8_t(samples >> 8);
    lab[2] = uint8_t(samples >> 16);
}

void BgrRowToLab(const uint8_t* bgr, uint8_t* lab, int width) { BgrRowToLabAny(bgr, InterleavedLab{lab}, width); }

void BgrRowToLabPlanes(const uint8_t* bgr, uint8_t* l, uint8_t* a, uint8_t* b, int width) {
    BgrRowToLabAny(bgr, LabPlanes{l, a, b}, width);
}

void GreyRowToLightness(const uint8_t* grey, uint8_t* lightness, int width) {
    const Tables& t = T();
    for (int x = 0; x < width; ++x) lightness[x] = t.greyToL[grey[x]];
}

// `red` and `blue` place the channels: 0 and 2 for RGB, 2 and 0 for BGR. Decoded samples vary from
// pixel to pixel, so every pixel is converted: a test for a repeated one would be a branch the
// processor cannot predict.
template <int kRed, int kBlue>
void LabRowTo(const uint8_t* lab, uint8_t* out, int width) {
    const Tables& t = T();
    int x = kHasAvx2 ? LabRowToEights<kRed, kBlue>(t, lab, out, width) : 0;
    lab += x * 3;
    out += x * 3;
    for (; x < width; ++x, lab += 3, out += 3) {
        const uint32_t rgb = FromLab(t, lab[0], lab[1], lab[2]);
        out[kRed] = uint8_t(rgb);
        out[1] = uint8_t(rgb >> 8);
        out[kBlue] = uint8_t(rgb >> 16);
    }
}

void LabRowToRgb(const uint8_t* lab, uint8_t* rgb, int width) { LabRowTo<0, 2>(lab, rgb, width); }
void LabRowToBgr(const uint8_t* lab, uint8_t* bgr, int width) { LabRowTo<2, 0>(lab, bgr, width); }

void LabPlanesToRgb(const uint8_t* l, const uint8_t* a, const uint8_t* b, uint8_t* rgb, int width) {
    const Tables& t = T();
    int x = kHasAvx512 ? LabPlanesToRgbSixteens(l, a, b, rgb, width) : 0;
    if (kHasAvx2) x += LabPlanesToRgbEights(t, l + x, a + x, b + x, rgb + 3 * x, width - x);
    for (; x < width; ++x) {
        const uint32_t pixel = FromLab(t, l[x], a[x], b[x]);
        rgb[3 * x] = uint8_t(pixel);
        rgb[3 * x + 1] = uint8_t(pixel >> 8);
        rgb[3 * x + 2] = uint8_t(pixel >> 16);
    }
}

void LightnessRowToGrey(const uint8_t* lightness, uint8_t* grey, int width) {
    const Tables& t = T();
    for (int x = 0; x < width; ++x) grey[x] = t.lToGrey[lightness[x]];
}

}  // namespace kxcore32
