#include "kxcore32/tiffpdf/chroma_sampling.h"

#include <immintrin.h>

#include <cstring>
#include <vector>

namespace kxcore32 {
namespace {

#define KX_AVX2 __attribute__((target("avx2")))

const bool kHasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();

// Sixteen halved samples from 32 of each row, as 16-bit lanes.
__attribute__((target("avx2"), always_inline)) inline __m256i HalveSixteen(const uint8_t* upper, const uint8_t* lower) {
    const __m256i ones = _mm256_set1_epi8(1);
    const __m256i bias = _mm256_set1_epi32(0x00020001);
    const __m256i u = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(upper));
    const __m256i l = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lower));
    const __m256i s = _mm256_add_epi16(_mm256_maddubs_epi16(u, ones), _mm256_maddubs_epi16(l, ones));
    return _mm256_srli_epi16(_mm256_add_epi16(s, bias), 2);
}

// 32 samples a step; the samples it did.
KX_AVX2 int HalveRowsAvx2(const uint8_t* upper, const uint8_t* lower, uint8_t* out, int outWidth) {
    int x = 0;
    for (; x + 32 <= outWidth; x += 32) {
        const __m256i packed = _mm256_packus_epi16(HalveSixteen(upper + 2 * x, lower + 2 * x),
                                                   HalveSixteen(upper + 2 * x + 32, lower + 2 * x + 32));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_permute4x64_epi64(packed, 0xD8));
    }
    return x;
}

// Full samples from x on: pairs (2i, 2i + 1) from the column sums of half samples i - 1, i, i + 1.
// `sums` holds the sums at index + 1, with a copy of the first and last at either end. 32 pairs a
// step; the half samples it did.
KX_AVX2 int DoubleRowAvx2(const int16_t* sums, uint8_t* out, int inWidth) {
    const __m256i three = _mm256_set1_epi16(3), eight = _mm256_set1_epi16(8), seven = _mm256_set1_epi16(7);
    int i = 0;
    for (; i + 16 <= inWidth; i += 16) {
        const __m256i last = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums + i));
        const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums + i + 1));
        const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums + i + 2));
        const __m256i weighted = _mm256_mullo_epi16(here, three);
        const __m256i even = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(weighted, last), eight), 4);
        const __m256i odd = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(weighted, next), seven), 4);
        // Even samples in the low bytes, odd in the high: the pairs in the row's order.
        const __m256i pairs = _mm256_or_si256(even, _mm256_slli_epi16(odd, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm256_castsi256_si128(pairs));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i + 16), _mm256_extracti128_si256(pairs, 1));
    }
    return i;
}

// The column sums 3 x near + far into sums[1...]; the half samples it did, sixteen a step.
KX_AVX2 int ColumnSumsAvx2(const uint8_t* near, const uint8_t* far, int16_t* sums, int inWidth) {
    int i = 0;
    for (; i + 16 <= inWidth; i += 16) {
        const __m256i n = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(near + i)));
        const __m256i f = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(far + i)));
        const __m256i sum = _mm256_add_epi16(_mm256_add_epi16(n, _mm256_add_epi16(n, n)), f);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + i + 1), sum);
    }
    return i;
}

}  // namespace

void HalveRows(const uint8_t* upper, const uint8_t* lower, uint8_t* out, int outWidth) {
    int x = kHasAvx2 ? HalveRowsAvx2(upper, lower, out, outWidth) : 0;
    for (; x < outWidth; ++x) {
        const int sum = upper[2 * x] + upper[2 * x + 1] + lower[2 * x] + lower[2 * x + 1];
        out[x] = uint8_t((sum + 1 + (x & 1)) >> 2);
    }
}

void DoubleRow(const uint8_t* near, const uint8_t* far, uint8_t* out, int inWidth, int outWidth) {
    if (inWidth <= 2) {
        // libjpeg widens rows this narrow by repeating each sample, and takes the nearer row.
        for (int x = 0; x < outWidth; ++x) out[x] = near[x / 2];
        return;
    }
    thread_local std::vector<int16_t> tSums;
    std::vector<int16_t>& sums = tSums;
    sums.resize(size_t(inWidth) + 2 + 16);
    for (int i = kHasAvx2 ? ColumnSumsAvx2(near, far, sums.data(), inWidth) : 0; i < inWidth; ++i)
        sums[size_t(i) + 1] = int16_t(near[i] * 3 + far[i]);
    // The end pairs weigh their own column alone: 4 x sum, the same as 3 x sum + sum.
    sums[0] = sums[1];
    sums[size_t(inWidth) + 1] = sums[size_t(inWidth)];
    uint8_t* full = out;
    if (outWidth < 2 * inWidth) {
        thread_local std::vector<uint8_t> tSpare;
        tSpare.resize(size_t(inWidth) * 2);
        full = tSpare.data();
    }
    int i = kHasAvx2 ? DoubleRowAvx2(sums.data(), full, inWidth) : 0;
    for (; i < inWidth; ++i) {
        const int here = sums[size_t(i) + 1] * 3;
        full[2 * i] = uint8_t((here + sums[size_t(i)] + 8) >> 4);
        full[2 * i + 1] = uint8_t((here + sums[size_t(i) + 2] + 7) >> 4);
    }
    if (full != out) std::memcpy(out, full, size_t(outWidth));
}

}  // namespace kxcore32
