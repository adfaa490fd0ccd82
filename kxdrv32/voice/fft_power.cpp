#include "kxdrv32/voice/fft_power.h"

#include <algorithm>
#include <array>

namespace voice {
namespace {

// t[k] = round(256 sin(pi k / 256)), k = 0..128: a quarter wave with 256 = 1.0.
constexpr std::array<int16_t, 129> kQuarterSine = {
    0, 3, 6, 9, 13, 16, 19, 22, 25, 28, 31, 34, 38, 41, 44, 47, 50, 53, 56,
    59, 62, 65, 68, 71, 74, 77, 80, 83, 86, 89, 92, 95, 98, 101, 104, 107, 109, 112,
    115, 118, 121, 123, 126, 129, 132, 134, 137, 140, 142, 145, 147, 150, 152, 155, 157, 160, 162,
    165, 167, 170, 172, 174, 177, 179, 181, 183, 185, 188, 190, 192, 194, 196, 198, 200, 202, 204,
    206, 207, 209, 211, 213, 215, 216, 218, 220, 221, 223, 224, 226, 227, 229, 230, 231, 233, 234,
    235, 237, 238, 239, 240, 241, 242, 243, 244, 245, 246, 247, 248, 248, 249, 250, 250, 251, 252,
    252, 253, 253, 254, 254, 254, 255, 255, 255, 256, 256, 256, 256, 256, 256,
};

// The fixed-point products keep bits 8..23 of the 32-bit product: a 16-bit value again.
inline int16_t Scaled(int32_t product) { return static_cast<int16_t>(product >> 8); }

inline int16_t Square16(int16_t x) {
    return static_cast<int16_t>((static_cast<int32_t>(x) * x) >> 16);
}

// The 8-bit reversal of each index; shorter transforms shift it down.
constexpr std::array<uint8_t, 256> kReversed8 = [] {
    std::array<uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i) {
        int r = 0;
        for (int b = 0; b < 8; ++b)
            if (i & (1 << b)) r |= 1 << (7 - b);
        t[i] = static_cast<uint8_t>(r);
    }
    return t;
}();

constexpr int32_t kFilterC1 = 0x7B3F4666;                      // about  1.92574 in Q30
constexpr int32_t kFilterC2 = static_cast<int32_t>(0xC481D3ABu);  // about -0.92958 in Q30

inline int32_t RoundQ30(int64_t product) { return static_cast<int32_t>((product + (1 << 29)) >> 30); }

}  // namespace

void ComputePowerSpectrum(std::span<int16_t> power, std::span<const int16_t> samples) {
    const size_t n = samples.size();
    if (n < 2 || n > 256 || (n & (n - 1)) != 0 || power.size() < n / 2 + 1) {
        std::fill(power.begin(), power.end(), int16_t{0});
        return;
    }
    std::array<int16_t, 256> re{}, im{};
    // Bit-reversed order.
    int bits = 0;
    while ((size_t{1} << bits) < n) ++bits;
    for (size_t i = 0; i < n; ++i) re[kReversed8[i] >> (8 - bits)] = samples[i];
    for (size_t m = 1; m < n; m *= 2) {
        const int a = static_cast<int>(256 / m);
        int16_t cr, ci;
        if (a > 128) {
            cr = static_cast<int16_t>(-kQuarterSine[384 - a]);
            ci = kQuarterSine[256 - a];
        } else {
            cr = kQuarterSine[128 - a];
            ci = kQuarterSine[a];
        }
        int16_t wr = 256, wi = 0;
        for (size_t j = 0; j < m; ++j) {
            for (size_t i = j; i < n; i += 2 * m) {
                const size_t k = i + m;
                const int16_t tr = Scaled(int32_t{re[k]} * wr - int32_t{im[k]} * wi);
                const int16_t ti = Scaled(int32_t{im[k]} * wr + int32_t{re[k]} * wi);
                re[k] = static_cast<int16_t>(re[i] - tr);
                im[k] = static_cast<int16_t>(im[i] - ti);
                re[i] = static_cast<int16_t>(re[i] + tr);
                im[i] = static_cast<int16_t>(im[i] + ti);
            }
            const int16_t nr = Scaled(int32_t{wr} * cr - int32_t{wi} * ci);
            const int16_t ni = Scaled(int32_t{wr} * ci + int32_t{wi} * cr);
            wr = nr;
            wi = ni;
        }
    }
    for (size_t k = 0; k <= n / 2; ++k)
        power[k] = static_cast<int16_t>(Square16(im[k]) + Square16(re[k]));
}

int32_t FilterLineSample(int32_t x, LineToneFilter& f) {
    const int32_t y = x + f.s0;
    f.s0 = RoundQ30(int64_t{y} * kFilterC1) + f.s1 - 2 * x;
    f.s1 = RoundQ30(int64_t{y} * kFilterC2) + x;
    return y;
}

}  // namespace voice
