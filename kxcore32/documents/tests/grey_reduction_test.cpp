/*
 * Checks the steps from colour to grey, from grey to 16-bit values, and from either grey form to
 * one-bit pixels by error diffusion or a 4 x 4 ordered dither. The expected numbers are worked out
 * by hand on rows of a few pixels.
 */
#include <gtest/gtest.h>

#include <vector>

#include "kxcore32/kxcore32.h"

namespace {

TEST(GreyReduction, ColoursBecomeBt601Grey) {
    struct Case { uint8_t b, g, r, grey; };
    // Fractions are dropped, not rounded: pure green is 0.587 x 255 = 149.685 and gives 149.
    const Case cases[] = {{255, 255, 255, 255}, {0, 255, 0, 149}, {0, 0, 0, 0}, {255, 0, 0, 29}, {0, 0, 255, 76}};
    for (const Case& c : cases) {
        const uint8_t pixel[3] = {c.b, c.g, c.r};
        uint8_t grey = 0;
        RGB2Gray(&grey, pixel, 1);
        EXPECT_EQ(grey, c.grey) << int(c.b) << "," << int(c.g) << "," << int(c.r);
    }
    const uint8_t greys[3] = {0, 128, 255};
    int16_t wide[3];
    Gray2GrayW(wide, greys, 3, 45);
    EXPECT_EQ(wide[0], 0);
    EXPECT_EQ(wide[1], 127);
    EXPECT_EQ(wide[2], 254);
    Gray2GrayW(wide, greys, 3, 100);
    EXPECT_EQ(wide[2], 255) << "limited to 255";
}

TEST(GreyReduction, ErrorDiffusionSplitsAtOneHundredTwentyEight) {
    struct Case { int16_t value; bool light; int16_t rightGets; int16_t belowGets; };
    // The right neighbour gets 7/16 of the error and the pixel below 5/16. 129 turns light with
    // error 129 - 255 = -126, so -55 and -39; -20 and 300 are first limited to 0 and 255 and leave
    // no error.
    const Case cases[] = {{128, false, 56, 40}, {129, true, -55, -39}, {-20, false, 0, 0}, {300, true, 0, 0}};
    for (const Case& c : cases) {
        int16_t row[2] = {c.value, 0}, next[2] = {0, 0};
        uint8_t out[4] = {};
        // The third argument is the address of the row below here, where the fourth is 0; in the
        // dither test the fourth is 1 and it is the matrix row.
        Gray2BW(out, row, reinterpret_cast<intptr_t>(next), 0, 2, 0);
        EXPECT_EQ((out[0] & 0x80) != 0, c.light) << c.value;
        EXPECT_EQ(row[1], c.rightGets) << c.value;
        // One pixel alone: the share below is the pixel's own.
        int16_t single[1] = {c.value}, below[1] = {0};
        Gray2BW(out, single, reinterpret_cast<intptr_t>(below), 0, 1, 0);
        EXPECT_EQ(below[0], c.belowGets) << c.value;
    }
}

TEST(GreyReduction, OrderedDitherLightsAWholeBlockOnlyForWhite) {
    for (int g : {255, 248, 23, 0}) {
        std::vector<uint8_t> grey(4, uint8_t(g));
        int lit = 0;
        for (int r = 0; r < 4; ++r) {
            uint8_t out = 0;
            Gray2BW(&out, grey.data(), r, 1, 4, 0);
            for (int i = 0; i < 4; ++i) lit += (out >> (7 - i)) & 1;
        }
        // The level is (g - 10) / 14: 248 gives 17 and lights all 16 pixels, 23 gives 0 and lights
        // none.
        EXPECT_EQ(lit, g >= 248 ? 16 : g <= 23 ? 0 : -1) << g;
    }
    uint8_t out = 0;
    const uint8_t mid[8] = {128, 128, 128, 128, 128, 128, 128, 128};
    Gray2BW(&out, const_cast<uint8_t*>(mid), 0, 1, 8, 0xFF);
    // Level (128 - 10) / 14 = 8 reaches 1 and 2 of the first matrix row: 1100 1100, inverted.
    EXPECT_EQ(out, uint8_t(~0xCC));
}

}  // namespace
