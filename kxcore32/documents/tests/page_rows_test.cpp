#include "kxcore32/documents/page_rows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <random>
#include <vector>

namespace kxcore32 {
namespace {

constexpr int kFactors[] = {1, 2, 3, 4, 5, 6, 8, 16, 24, 32};

struct Output {
    std::vector<uint8_t> raster;
    int rows = 0;
    int stride = 0;
    const uint8_t* Row(int k, int maxRows, bool bottomUp) const {  // k from 0, top of the page
        return raster.data() + size_t(bottomUp ? maxRows - 1 - k : k) * stride;
    }
};

// Feeds `lines` copies of `line` (216 bytes + 8 of room, 1 = black).
Output Feed(int factor, bool fine, bool grey, bool bottomUp, int lines, const uint8_t* line,
            int maxRows = 4000) {
    const Reduction* r = FindReduction(factor);
    Output out;
    out.stride = RasterStride(*r, grey, bottomUp);
    out.raster.assign(size_t(maxRows) * out.stride, 0xAA);
    PageRows rows(*r, fine, grey, bottomUp, out.raster.data(), maxRows, maxRows);
    for (int i = 0; i < lines; ++i) {
        if (!rows.Line(line)) break;
    }
    rows.Finish();
    out.rows = rows.RowsWritten();
    return out;
}

TEST(PageRows, OnlyTheTenReductionsExist) {
    for (int f = 0; f <= 40; ++f) {
        bool listed = std::find(std::begin(kFactors), std::end(kFactors), f) != std::end(kFactors);
        EXPECT_EQ(FindReduction(f) != nullptr, listed) << f;
    }
}

TEST(PageRows, RowCountsFollowTheVerticalAccumulator) {
    // Rows from 1000 lines, fine and normal, per reduction: the accumulator starts at -3 (0 at
    // full size), grows by 2 a line and writes a row each time it reaches 0, taking away C; the
    // lines still gathered at the end make one more row.
    struct Case { int factor; int fine; int normal; };
    const Case cases[] = {{1, 1000, 2000}, {2, 501, 1000}, {3, 334, 667}, {4, 251, 501}, {5, 201, 401},
                          {6, 168, 334}, {8, 126, 251}, {16, 64, 126}, {24, 43, 85}, {32, 33, 64}};
    alignas(8) uint8_t white[224] = {};
    for (const Case& c : cases) {
        EXPECT_EQ(Feed(c.factor, true, false, false, 1000, white).rows, c.fine) << c.factor;
        EXPECT_EQ(Feed(c.factor, false, false, false, 1000, white).rows, c.normal) << c.factor;
    }
}

TEST(PageRows, AllBlackBlocksReachTheDarkestGrey) {
    alignas(8) uint8_t black[224] = {};
    std::memset(black, 0xFF, 216);
    for (int factor : kFactors) {
        if (factor == 1) continue;
        for (bool fine : {true, false}) {
            const int maxRows = 100;
            Output out = Feed(factor, fine, true, false, 400, black, maxRows);
            const Reduction* r = FindReduction(factor);
            // A row from full gatherings, away from the page's first and last rows.
            const uint8_t* row = out.Row(10, maxRows, true);
            int expected = (factor == 4 && !fine) ? 14 : 15;  // 3 + 4 of 8 pixels, doubled
            // At reduction 5 the last block has 3 pixels of the line; the rest counts as white.
            int full = factor == 5 ? r->pixels - 1 : r->pixels;
            for (int i = 0; i < full; ++i) {
                int level = (i & 1) ? row[i >> 1] & 15 : row[i >> 1] >> 4;
                ASSERT_EQ(level, expected) << factor << (fine ? " fine" : " normal") << " px " << i;
            }
            for (int b = (r->pixels + 1) / 2; b < r->greyRowBytes; ++b) EXPECT_EQ(row[b], 0) << "padding is white";
        }
    }
}

TEST(PageRows, BlackAndWhiteThresholdIsASixteenthOfTheGatheredWeight) {
    // Reduction 4, fine: the first row has one line (S = 15, threshold 1), later rows four
    // (S = 60, threshold 3).
    alignas(8) uint8_t one[224] = {};
    one[0] = 0x80;  // one black pixel in the first block of 4
    alignas(8) uint8_t two[224] = {};
    two[0] = 0xC0;
    alignas(8) uint8_t white[224] = {};
    const int maxRows = 10;
    std::vector<uint8_t> raster(size_t(maxRows) * 54, 0);
    PageRows rows(*FindReduction(4), true, false, false, raster.data(), maxRows, maxRows);
    rows.Line(one);
    for (int i = 0; i < 4; ++i) rows.Line(i == 0 ? two : white);
    rows.Line(one);
    EXPECT_EQ(raster[0] & 0x80, 0) << "one pixel of one line is black at threshold 1";
    EXPECT_EQ(raster[54] & 0x80, 0x80) << "two of sixteen stay white at threshold 3";
}

TEST(PageRows, BottomUpRowsFillFromTheEndAndPaddingIsWhite) {
    alignas(8) uint8_t line[224] = {};
    line[0] = 0x80;
    for (bool bottomUp : {false, true}) {
        Output out = Feed(5, false, false, bottomUp, 4, line, 20);
        ASSERT_GT(out.rows, 0);
        EXPECT_EQ(out.stride, 44);
        const uint8_t* first = out.Row(0, 20, bottomUp);
        EXPECT_EQ(first[0] & 0x80, 0) << "the first pixel is black";
        EXPECT_EQ(first[43] & 0x3F, 0x3F) << "pixels 346-351 are padding, white";
        const uint8_t* unused = out.Row(out.rows, 20, bottomUp);
        EXPECT_EQ(unused[0], 0xAA) << "rows past the page stay untouched";
    }
    const Reduction* r24 = FindReduction(24);
    EXPECT_EQ(RasterStride(*r24, false, false), 10);
    EXPECT_EQ(RasterStride(*r24, false, true), 12);
}

TEST(PageRows, GreyOfARandomPageFollowsItsDensity) {
    std::mt19937 rng(5);
    std::vector<std::vector<uint8_t>> lines(400, std::vector<uint8_t>(224, 0));
    for (auto& l : lines) {
        for (int i = 0; i < 216; ++i) l[i] = uint8_t(rng() & rng());  // a quarter black
    }
    for (int factor : {3, 4, 5, 6, 8, 16}) {
        const Reduction* r = FindReduction(factor);
        const int maxRows = 300;
        std::vector<uint8_t> raster(size_t(maxRows) * r->greyRowBytes, 0);
        PageRows rows(*r, true, true, false, raster.data(), maxRows, maxRows);
        for (auto& l : lines) rows.Line(l.data());
        double sum = 0;
        int n = 0;
        for (int k = 5; k < rows.RowsWritten() - 5; ++k) {
            const uint8_t* row = raster.data() + size_t(maxRows - 1 - k) * r->greyRowBytes;
            for (int i = 0; i < r->pixels; ++i, ++n) sum += (i & 1) ? row[i >> 1] & 15 : row[i >> 1] >> 4;
        }
        EXPECT_NEAR(sum / n, 15.0 / 4, 1.0) << factor;
    }
}

}  // namespace
}  // namespace kxcore32
