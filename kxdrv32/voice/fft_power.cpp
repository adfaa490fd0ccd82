#include "kxdrv32/voice/fft_power.h"

#include <algorithm>
#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
constexpr int16_t Scaled(int32_t product) { return static_cast<int16_t>(product >> 8); }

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

// The twiddles of every stage, as the stage's rotation stepped in the same 16-bit arithmetic
// from 1 (256): stage m (1, 2, 4 ... 128) keeps its m factors from entry m - 1 on. Computed once,
// they give the very products the rotation stepped inside the loop gave.
struct Twiddles {
    std::array<int16_t, 256> re{}, im{};
};

constexpr Twiddles MakeTwiddles() {
    Twiddles t;
    for (int m = 1; m <= 128; m *= 2) {
        const int a = 256 / m;
        int16_t cr, ci;
        if (a > 128) {
            cr = static_cast<int16_t>(-kQuarterSine[384 - a]);
            ci = kQuarterSine[256 - a];
        } else {
            cr = kQuarterSine[128 - a];
            ci = kQuarterSine[a];
        }
        int16_t wr = 256, wi = 0;
        for (int j = 0; j < m; ++j) {
            t.re[m - 1 + j] = wr;
            t.im[m - 1 + j] = wi;
            const int16_t nr = Scaled(int32_t{wr} * cr - int32_t{wi} * ci);
            const int16_t ni = Scaled(int32_t{wr} * ci + int32_t{wi} * cr);
            wr = nr;
            wi = ni;
        }
    }
    return t;
}
constexpr Twiddles kTwiddles = MakeTwiddles();

#if defined(__SSE2__)
// Bits 8..23 of each 32-bit sum, as a 16-bit value (Scaled on four lanes).
inline __m128i Scaled4(__m128i sums) { return _mm_srai_epi32(_mm_slli_epi32(sums, 8), 16); }

// Eight butterflies: b = a - t, a = a + t with t = b w, the same arithmetic as the scalar loop
// lane by lane. The multiply-add of 16-bit pairs gives each 32-bit product sum exactly (the
// factors are at most 256).
inline void Butterflies8(__m128i& ar, __m128i& ai, __m128i& br, __m128i& bi, __m128i cr, __m128i ci) {
    const __m128i minusCi = _mm_sub_epi16(_mm_setzero_si128(), ci);
    const __m128i pairsLow = _mm_unpacklo_epi16(br, bi), pairsHigh = _mm_unpackhi_epi16(br, bi);
    // tr = r wr - i wi, ti = i wr + r wi
    const __m128i tr = _mm_packs_epi32(Scaled4(_mm_madd_epi16(pairsLow, _mm_unpacklo_epi16(cr, minusCi))),
                                       Scaled4(_mm_madd_epi16(pairsHigh, _mm_unpackhi_epi16(cr, minusCi))));
    const __m128i ti = _mm_packs_epi32(Scaled4(_mm_madd_epi16(pairsLow, _mm_unpacklo_epi16(ci, cr))),
                                       Scaled4(_mm_madd_epi16(pairsHigh, _mm_unpackhi_epi16(ci, cr))));
    br = _mm_sub_epi16(ar, tr);
    bi = _mm_sub_epi16(ai, ti);
    ar = _mm_add_epi16(ar, tr);
    ai = _mm_add_epi16(ai, ti);
}

// The stage of groups of 4 + 4 on two groups at once: their halves gathered into one vector each.
inline void Butterflies4x2(int16_t* re, int16_t* im, const int16_t* wr, const int16_t* wi) {
    auto half = [](const int16_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); };
    auto join = [&](const int16_t* p, const int16_t* q) { return _mm_unpacklo_epi64(half(p), half(q)); };
    __m128i ar = join(re, re + 8), ai = join(im, im + 8);
    __m128i br = join(re + 4, re + 12), bi = join(im + 4, im + 12);
    Butterflies8(ar, ai, br, bi, join(wr, wr), join(wi, wi));
    auto store = [](int16_t* p, int16_t* q, __m128i v) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(q), _mm_unpackhi_epi64(v, v));
    };
    store(re, re + 8, ar);
    store(im, im + 8, ai);
    store(re + 4, re + 12, br);
    store(im + 4, im + 12, bi);
}
#endif

}  // namespace

void ComputePowerSpectrum(std::span<int16_t> power, std::span<const int16_t> samples) {
    const size_t n = samples.size();
    if (n < 2 || n > 256 || (n & (n - 1)) != 0 || power.size() < n / 2 + 1) {
        std::fill(power.begin(), power.end(), int16_t{0});
        return;
    }
    // Every entry is written before it is read.
    alignas(32) std::array<int16_t, 256> re, im;
    int bits = 0;
    while ((size_t{1} << bits) < n) ++bits;
    const int shift = 8 - bits;
    // The input in bit-reversed order (the reversal is its own inverse, so each entry reads its
    // sample), and the first two stages, which turn by 1 and by a quarter (exact at 256) on real
    // input: sums and differences alone.
    auto reversed = [&](size_t i) { return samples[kReversed8[i] >> shift]; };
    size_t m = 4;
    if (n == 2) {
        re[0] = static_cast<int16_t>(samples[0] + samples[1]);
        re[1] = static_cast<int16_t>(samples[0] - samples[1]);
        im[0] = im[1] = 0;
        m = 2;
    }
    for (size_t i = 0; n >= 4 && i < n; i += 4) {
        const int16_t x0 = reversed(i), x1 = reversed(i + 1), x2 = reversed(i + 2), x3 = reversed(i + 3);
        const auto a0 = static_cast<int16_t>(x0 + x1), b0 = static_cast<int16_t>(x0 - x1);
        const auto a1 = static_cast<int16_t>(x2 + x3), b1 = static_cast<int16_t>(x2 - x3);
        re[i] = static_cast<int16_t>(a0 + a1);
        re[i + 1] = b0;
        re[i + 2] = static_cast<int16_t>(a0 - a1);
        re[i + 3] = b0;
        im[i] = 0;
        im[i + 1] = b1;
        im[i + 2] = 0;
        im[i + 3] = static_cast<int16_t>(-b1);
    }
    // The butterflies of a stage are independent of each other: group by group, each group's
    // factors in a row, eight at a time where the processor has 16-bit vectors (two groups of
    // four at once in the third stage).
    for (; m < n; m *= 2) {
        const int16_t* wr = &kTwiddles.re[m - 1];
        const int16_t* wi = &kTwiddles.im[m - 1];
        size_t group = 0;
#if defined(__SSE2__)
        if (m == 4) {
            for (; group + 16 <= n; group += 16) Butterflies4x2(&re[group], &im[group], wr, wi);
        }
#endif
        for (; group < n; group += 2 * m) {
            int16_t* r0 = &re[group];
            int16_t* i0 = &im[group];
            int16_t* r1 = &re[group + m];
            int16_t* i1 = &im[group + m];
            size_t j = 0;
#if defined(__SSE2__)
            for (; j + 8 <= m; j += 8) {
                auto at = [](int16_t* p) { return reinterpret_cast<__m128i*>(p); };
                __m128i ar = _mm_loadu_si128(at(r0 + j)), ai = _mm_loadu_si128(at(i0 + j));
                __m128i br = _mm_loadu_si128(at(r1 + j)), bi = _mm_loadu_si128(at(i1 + j));
                Butterflies8(ar, ai, br, bi, _mm_loadu_si128(reinterpret_cast<const __m128i*>(wr + j)),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(wi + j)));
                _mm_storeu_si128(at(r0 + j), ar);
                _mm_storeu_si128(at(i0 + j), ai);
                _mm_storeu_si128(at(r1 + j), br);
                _mm_storeu_si128(at(i1 + j), bi);
            }
#endif
            for (; j < m; ++j) {
                const int16_t tr = Scaled(int32_t{r1[j]} * wr[j] - int32_t{i1[j]} * wi[j]);
                const int16_t ti = Scaled(int32_t{i1[j]} * wr[j] + int32_t{r1[j]} * wi[j]);
                r1[j] = static_cast<int16_t>(r0[j] - tr);
                i1[j] = static_cast<int16_t>(i0[j] - ti);
                r0[j] = static_cast<int16_t>(r0[j] + tr);
                i0[j] = static_cast<int16_t>(i0[j] + ti);
            }
        }
    }
    size_t k = 0;
#if defined(__SSE2__)
    // The high half of x x is Square16.
    for (; k + 8 <= n / 2 + 1; k += 8) {
        const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&re[k]));
        const __m128i i = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&im[k]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(&power[k]), _mm_add_epi16(_mm_mulhi_epi16(i, i), _mm_mulhi_epi16(r, r)));
    }
#endif
    for (; k <= n / 2; ++k) power[k] = static_cast<int16_t>(Square16(im[k]) + Square16(re[k]));
}

int32_t FilterLineSample(int32_t x, LineToneFilter& f) {
    const int32_t y = x + f.s0;
    f.s0 = RoundQ30(int64_t{y} * kFilterC1) + f.s1 - 2 * x;
    f.s1 = RoundQ30(int64_t{y} * kFilterC2) + x;
    return y;
}

}  // namespace voice
