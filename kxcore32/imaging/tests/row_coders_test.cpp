/*
 * Feeds short rows with known results to the row coders used for picture export and to the two
 * masking helpers. The expected bytes are written out by hand, so a change in run splitting, bit
 * order or polarity shows up as a differing byte. The encoders return the address after their last
 * byte, and the tests take the output length from it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "kxcore32/imaging/imaging.h"

namespace kxcore32 {
namespace {

TEST(RowCoders, PcxRunsTakeAtMost63BytesAndMarkHighSingles) {
    struct Case { std::vector<uint8_t> in, out; };
    // A count byte is 0xC0 plus the run length, so 100 zeros split into 63 (0xFF) and 37 (0xE5). A
    // single 0xC5 would itself read as a count and needs 0xC1 before it.
    const Case cases[] = {
        {std::vector<uint8_t>(100, 0x00), {0xFF, 0x00, 0xE5, 0x00}},
        {{0x12, 0xC5, 0x34}, {0x12, 0xC1, 0xC5, 0x34}},
        {{0x07, 0x07}, {0xC2, 0x07}},
    };
    for (const Case& c : cases) {
        // The worst case is two output bytes for each input byte, when every one is a high single.
        std::vector<uint8_t> out(c.in.size() * 2 + 2);
        uint8_t* end = PcxRleEncode(out.data(), c.in.data(), int32_t(c.in.size()));
        out.resize(size_t(end - out.data()));
        EXPECT_EQ(out, c.out);
    }
}

TEST(RowCoders, CopyXorMasksInSixteenBitSteps) {
    const uint8_t source[5] = {0x00, 0x0F, 0xF0, 0xFF, 0x55};
    uint8_t out[5];
    // The low byte of the mask falls on even offsets and the high byte on odd ones. The odd fifth
    // byte takes the low half: 0x55 ^ 0xFF = 0xAA.
    CopyXor(out, source, 0x00FF, 5);
    const uint8_t expected[5] = {0xFF, 0x0F, 0x0F, 0xFF, 0xAA};
    EXPECT_EQ(std::vector<uint8_t>(out, out + 5), std::vector<uint8_t>(expected, expected + 5));
    CopyXor(out, source, -1, 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(out[i], uint8_t(~source[i]));
    uint8_t target[3] = {0x01, 0x00, 0x80};
    const uint8_t src[3] = {0x0F, 0xFF, 0x00}, mask[3] = {0xFF, 0xFF, 0x0F};
    // Each target byte gains the inverted source bits that the mask lets through: 0x01 | (~0x0F &
    // 0xFF) = 0xF1.
    RowOrNotMasked(target, src, mask, 3);
    EXPECT_EQ(target[0], 0xF1);
    EXPECT_EQ(target[1], 0x00);
    EXPECT_EQ(target[2], 0x8F);
}

TEST(RowCoders, ModifiedHuffmanRowOfWhiteIsMakeUp1728AndTerminatingZero) {
    // 216 zero bytes are 1728 pixels, and a zero bit counts as white in this mode. The 9 and 8
    // code bits make 17, so a third byte is begun.
    std::vector<uint8_t> white(216, 0x00), out(600);
    uint8_t* end = EncodeExportRow(out.data(), white.data(), 216, kExportRowModifiedHuffman);
    // White make-up 1728 "010011011", white terminating 0 "00110101", padded with zero bits.
    const std::vector<uint8_t> expected = {0x4D, 0x9A, 0x80};
    EXPECT_EQ(std::vector<uint8_t>(out.data(), end), expected);
}

TEST(RowCoders, PackBitsModeInvertsAndPacks) {
    const uint8_t row[6] = {0x00, 0x00, 0x00, 0x12, 0x34, 0xFF};
    uint8_t out[16];
    uint8_t* end = EncodeExportRow(out, row, 6, kExportRowPackBits);
    // The inverted row is FF FF FF ED CB 00. 0xFE announces a run of three, and 0x02 announces
    // three literal bytes.
    const std::vector<uint8_t> expected = {0xFE, 0xFF, 0x02, 0xED, 0xCB, 0x00};
    EXPECT_EQ(std::vector<uint8_t>(out, end), expected);
}

}  // namespace
}  // namespace kxcore32
