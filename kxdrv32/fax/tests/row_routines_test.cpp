// The row routines against a pixel-by-pixel model of what each does.
#include "kxdrv32/fax/row_routines.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace fax {
namespace {

using Row = std::vector<uint8_t>;

bool Pixel(const Row& row, int x) { return x >= 0 && x < int(row.size()) * 8 && (row[size_t(x) / 8] >> (7 - x % 8)) & 1; }

Row Random(int bytes, uint32_t seed) {
    std::mt19937 rng(seed);
    Row row(size_t(bytes), 0);
    for (uint8_t& b : row) b = uint8_t(rng());
    return row;
}

TEST(RowRoutines, ShiftsMovePixelsAndReportWhatFallsOut) {
    for (int bytes : {1, 7, 216}) {
        const Row source = Random(bytes, uint32_t(bytes));
        for (int shift : {-17, -9, -8, -3, -1, 0, 1, 2, 8, 13, 40}) {
            SCOPED_TRACE(std::to_string(bytes) + " bytes, shift " + std::to_string(shift));
            Row shifted(source.size(), 0xAA);
            ScanlineCopyShifted(shifted.data(), source.data(), bytes, shift);
            for (int x = 0; x < bytes * 8; ++x) ASSERT_EQ(Pixel(shifted, x), Pixel(source, x + shift)) << x;
            Row inPlace = source;
            ScanlineCopyShifted(inPlace.data(), inPlace.data(), bytes, shift);
            EXPECT_EQ(inPlace, shifted);
        }
        Row right(source.size());
        uint32_t out = ScanlineShiftRight(right.data(), source.data(), bytes, 5);
        uint32_t expected = 0;
        for (int x = bytes * 8 - 5; x < bytes * 8; ++x) expected = (expected << 1) | uint32_t(Pixel(source, x));
        EXPECT_EQ(out, expected);
    }
}

TEST(RowRoutines, MaskedOperationsWorkBytewiseWithThePattern) {
    const Row a = Random(216, 1), b = Random(216, 2);
    Row x(216), ornot = b, both = b;
    ScanlineXorCopy(x.data(), a.data(), 0xFFFF, 216);
    ScanlineOrNotMasked(ornot.data(), a.data(), 0xEEBB, 216);
    ScanlineAnd(both.data(), a.data(), 216);
    for (size_t i = 0; i < 216; ++i) {
        ASSERT_EQ(x[i], uint8_t(~a[i]));
        ASSERT_EQ(ornot[i], uint8_t(b[i] | ((i % 2 ? 0xEE : 0xBB) & ~a[i])));
        ASSERT_EQ(both[i], uint8_t(a[i] & b[i]));
    }
    EXPECT_EQ(ReversedBits(0x01), 0x80);
    EXPECT_EQ(ReversedBits(0x35), 0xAC);
}

}  // namespace
}  // namespace fax
