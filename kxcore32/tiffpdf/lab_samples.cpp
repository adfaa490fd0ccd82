#include "kxcore32/tiffpdf/lab_samples.h"

#include <algorithm>
#include <cmath>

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
float LinearToSrgb(float v) { return v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f; }
float LabCurve(float t) { return t > kDelta * kDelta * kDelta ? std::cbrt(t) : t / (3 * kDelta * kDelta) + 4.0f / 29.0f; }
float LabCurveInverse(float f) { return f > kDelta ? f * f * f : 3 * kDelta * kDelta * (f - 4.0f / 29.0f); }

uint8_t Sample(float v) { return uint8_t(std::clamp(int(v + 0.5f), 0, 255)); }
int Step(float t) { return std::clamp(int(t * kCurveSteps + 0.5f), 0, kCurveSteps); }

// The conversions run on every pixel of a colour page, so they are integer arithmetic on small
// tables: shares of X/Xn, Y/Yn, Z/Zn at 16 fraction bits (a white pixel sums to 1.0 exactly
// enough to reach the top step), the curve f in Q15, and the samples from f by one product each.
constexpr int kShareBits = 16;
constexpr int kShareToStep = kShareBits - 14;  // kCurveSteps = 2^14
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

inline uint8_t Clamp8(int32_t v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

struct Tables {
    // Encoding: each 8-bit channel's share of X/Xn, Y/Yn and Z/Zn, and f over 0..1 in Q15.
    int32_t share[3][3][256];  // [component][channel r, g, b][value]
    uint16_t lab[kCurveSteps + 1];
    // Decoding: f(Y) of L*, the a and b samples' parts of f(X) and f(Z), all in Q15, and the sRGB
    // coding of a linear value at kCurveSteps steps.
    int32_t fy[256], fa[256], fb[256];
    uint8_t srgb[kCurveSteps + 1];
    uint8_t greyToL[256], lToGrey[256];

    Tables() {
        for (int i = 0; i < 256; ++i) {
            const float linear = SrgbToLinear(float(i) / 255);
            for (int k = 0; k < 3; ++k)
                for (int c = 0; c < 3; ++c) share[k][c][i] = Fixed(double(kToXyz[k][c]) * linear / kWhite[k], kShareBits);
            fy[i] = Fixed((double(i) * kLRange / 255 + 16) / 116, kFractionBits);
            fa[i] = Fixed((double(i) * kARange / 255 + kAMin) / 500, kFractionBits);
            fb[i] = Fixed((double(i) * kBRange / 255 + kBMin) / 200, kFractionBits);
            greyToL[i] = Sample((116 * LabCurve(linear) - 16) * 255 / kLRange);
        }
        for (int i = 0; i <= kCurveSteps; ++i) {
            lab[i] = uint16_t(Fixed(LabCurve(float(i) / kCurveSteps), kFractionBits));
            srgb[i] = Sample(LinearToSrgb(float(i) / kCurveSteps) * 255);
        }
        for (int i = 0; i < 256; ++i) lToGrey[i] = srgb[Step(LabCurveInverse(float(fy[i]) / (1 << kFractionBits)))];
    }
};

const Tables& T() {
    static const Tables tables;
    return tables;
}

inline int CurveStep(int32_t share) { return std::clamp((share + (1 << (kShareToStep - 1))) >> kShareToStep, 0, kCurveSteps); }

// L, a and b in the low three bytes.
inline uint32_t ToLab(const Tables& t, uint8_t r, uint8_t g, uint8_t b) {
    int32_t f[3];
    for (int k = 0; k < 3; ++k) f[k] = t.lab[CurveStep(t.share[k][0][r] + t.share[k][1][g] + t.share[k][2][b])];
    return uint32_t(Clamp8((kLPerF * f[1] + kLBias) >> kSampleShift)) |
           uint32_t(Clamp8((kAPerF * (f[0] - f[1]) + kABias) >> kSampleShift)) << 8 |
           uint32_t(Clamp8((kBPerF * (f[1] - f[2]) + kBBias) >> kSampleShift)) << 16;
}

// The inverse curve in Q15 on Q15: the cube above 6/29, the line below.
constexpr int32_t kDeltaQ15 = Fixed(6.0 / 29, kFractionBits);
constexpr int32_t kLineSlope = Fixed(3.0 * 36 / 841, kFractionBits);  // 3 delta^2
constexpr int32_t kLineStart = Fixed(4.0 / 29, kFractionBits);
inline int32_t CurveInverse(int32_t f) {
    const auto cube = int32_t((int64_t{f} * f >> kFractionBits) * f >> kFractionBits);
    const int32_t line = (kLineSlope * (f - kLineStart)) >> kFractionBits;
    return f > kDeltaQ15 ? cube : line;
}

// The XYZ to linear sRGB matrix with the white folded in, scaled so that the products land on the
// curve's steps.
struct RgbMatrix {
    int32_t m[3][3];
    constexpr RgbMatrix() : m{} {
        for (int k = 0; k < 3; ++k)
            for (int c = 0; c < 3; ++c) m[k][c] = Fixed(double(kToRgb[k][c]) * kWhite[c], 14);
    }
};
constexpr RgbMatrix kRgbMatrix;

// One Lab sample as 8-bit sRGB: red, green and blue in the low three bytes.
inline uint32_t FromLab(const Tables& t, const uint8_t* lab) {
    const int32_t fy = t.fy[lab[0]];
    const int32_t xyz[3] = {CurveInverse(fy + t.fa[lab[1]]), CurveInverse(fy), CurveInverse(fy - t.fb[lab[2]])};
    auto channel = [&](int k) {
        const int64_t v = (int64_t{kRgbMatrix.m[k][0]} * xyz[0] + int64_t{kRgbMatrix.m[k][1]} * xyz[1] +
                           int64_t{kRgbMatrix.m[k][2]} * xyz[2] + (1 << (kFractionBits - 1))) >> kFractionBits;
        return uint32_t(t.srgb[std::clamp<int64_t>(v, 0, kCurveSteps)]);
    };
    return channel(0) | channel(1) << 8 | channel(2) << 16;
}

}  // namespace

void RgbToLab(uint8_t r, uint8_t g, uint8_t b, uint8_t lab[3]) {
    const uint32_t samples = ToLab(T(), r, g, b);
    lab[0] = uint8_t(samples);
    lab[1] = uint8_t(samples >> 8);
    lab[2] = uint8_t(samples >> 16);
}

// Pages are mostly runs of one colour (paper, text, fills): a pixel like the one before takes its
// samples.
void BgrRowToLab(const uint8_t* bgr, uint8_t* lab, int width) {
    const Tables& t = T();
    uint32_t last = ~0u, samples = 0;
    for (int x = 0; x < width; ++x, bgr += 3, lab += 3) {
        const uint32_t pixel = uint32_t(bgr[0]) | uint32_t(bgr[1]) << 8 | uint32_t(bgr[2]) << 16;
        if (pixel != last) {
            samples = ToLab(t, bgr[2], bgr[1], bgr[0]);
            last = pixel;
        }
        lab[0] = uint8_t(samples);
        lab[1] = uint8_t(samples >> 8);
        lab[2] = uint8_t(samples >> 16);
    }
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
    for (int x = 0; x < width; ++x, lab += 3, out += 3) {
        const uint32_t rgb = FromLab(t, lab);
        out[kRed] = uint8_t(rgb);
        out[1] = uint8_t(rgb >> 8);
        out[kBlue] = uint8_t(rgb >> 16);
    }
}

void LabRowToRgb(const uint8_t* lab, uint8_t* rgb, int width) { LabRowTo<0, 2>(lab, rgb, width); }
void LabRowToBgr(const uint8_t* lab, uint8_t* bgr, int width) { LabRowTo<2, 0>(lab, bgr, width); }

void LightnessRowToGrey(const uint8_t* lightness, uint8_t* grey, int width) {
    const Tables& t = T();
    for (int x = 0; x < width; ++x) grey[x] = t.lToGrey[lightness[x]];
}

}  // namespace kxcore32
