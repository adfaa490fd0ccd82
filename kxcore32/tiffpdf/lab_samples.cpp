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

struct Tables {
    // Encoding: each 8-bit channel's share of X/Xn, Y/Yn and Z/Zn, and f over 0..1.
    float share[3][3][256];  // [component][channel r, g, b][value]
    float lab[kCurveSteps + 1];
    // Decoding: L* as f(Y), the a and b samples' parts of f(X) and f(Z), and the sRGB coding of a
    // linear value.
    float fy[256], fa[256], fb[256];
    uint8_t srgb[kCurveSteps + 1];
    uint8_t greyToL[256], lToGrey[256];

    Tables() {
        for (int i = 0; i < 256; ++i) {
            const float linear = SrgbToLinear(float(i) / 255);
            for (int k = 0; k < 3; ++k)
                for (int c = 0; c < 3; ++c) share[k][c][i] = kToXyz[k][c] * linear / kWhite[k];
            fy[i] = (float(i) * kLRange / 255 + 16) / 116;
            fa[i] = (float(i) * kARange / 255 + kAMin) / 500;
            fb[i] = (float(i) * kBRange / 255 + kBMin) / 200;
            greyToL[i] = Sample((116 * LabCurve(linear) - 16) * 255 / kLRange);
        }
        for (int i = 0; i <= kCurveSteps; ++i) {
            lab[i] = LabCurve(float(i) / kCurveSteps);
            srgb[i] = Sample(LinearToSrgb(float(i) / kCurveSteps) * 255);
        }
        for (int i = 0; i < 256; ++i) lToGrey[i] = srgb[Step(LabCurveInverse(fy[i]))];
    }
};

const Tables& T() {
    static const Tables tables;
    return tables;
}

void ToLab(const Tables& t, uint8_t r, uint8_t g, uint8_t b, uint8_t* lab) {
    float f[3];
    for (int k = 0; k < 3; ++k) f[k] = t.lab[Step(t.share[k][0][r] + t.share[k][1][g] + t.share[k][2][b])];
    lab[0] = Sample((116 * f[1] - 16) * (255 / kLRange));
    lab[1] = Sample((500 * (f[0] - f[1]) - kAMin) * (255 / kARange));
    lab[2] = Sample((200 * (f[1] - f[2]) - kBMin) * (255 / kBRange));
}

// One Lab sample as 8-bit sRGB in `rgb` (red first).
void FromLab(const Tables& t, const uint8_t* lab, uint8_t* rgb) {
    const float fy = t.fy[lab[0]];
    const float xyz[3] = {kWhite[0] * LabCurveInverse(fy + t.fa[lab[1]]), LabCurveInverse(fy),
                          kWhite[2] * LabCurveInverse(fy - t.fb[lab[2]])};
    for (int k = 0; k < 3; ++k) rgb[k] = t.srgb[Step(kToRgb[k][0] * xyz[0] + kToRgb[k][1] * xyz[1] + kToRgb[k][2] * xyz[2])];
}

}  // namespace

void RgbToLab(uint8_t r, uint8_t g, uint8_t b, uint8_t lab[3]) { ToLab(T(), r, g, b, lab); }

void BgrRowToLab(const uint8_t* bgr, uint8_t* lab, int width) {
    const Tables& t = T();
    for (int x = 0; x < width; ++x, bgr += 3, lab += 3) ToLab(t, bgr[2], bgr[1], bgr[0], lab);
}

void GreyRowToLightness(const uint8_t* grey, uint8_t* lightness, int width) {
    const Tables& t = T();
    for (int x = 0; x < width; ++x) lightness[x] = t.greyToL[grey[x]];
}

void LabRowToRgb(const uint8_t* lab, uint8_t* rgb, int width) {
    const Tables& t = T();
    for (int x = 0; x < width; ++x, lab += 3, rgb += 3) FromLab(t, lab, rgb);
}

void LabRowToBgr(const uint8_t* lab, uint8_t* bgr, int width) {
    const Tables& t = T();
    for (int x = 0; x < width; ++x, lab += 3, bgr += 3) {
        uint8_t rgb[3];
        FromLab(t, lab, rgb);
        bgr[0] = rgb[2];
        bgr[1] = rgb[1];
        bgr[2] = rgb[0];
    }
}

void LightnessRowToGrey(const uint8_t* lightness, uint8_t* grey, int width) {
    const Tables& t = T();
    for (int x = 0; x < width; ++x) grey[x] = t.lToGrey[lightness[x]];
}

}  // namespace kxcore32
