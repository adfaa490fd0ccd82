/*
 * Checks the turns of HBitmapRotate and RotateRasterCore on random pages and on a page of fax
 * size. One-bit quarter and half turns are compared with the output of the netpbm tools pamflip
 * and pamcut, which must therefore be installed. The other tests need no tools: they compare
 * sizes, turn an image twice, or follow each pixel to its new place. Random content comes from
 * fixed seeds, so a failure repeats.
 */
#include <gtest/gtest.h>

#include "kxcore32/imaging/imaging.h"
#include "kxcore32/imaging/tests/imaging_fixtures.h"
#include "kxcore32/kxcore32.h"

namespace kxcore32::testing {
namespace {

class RotationTest : public ::testing::Test {
protected:
    TempFolder folder_;
};

TEST_F(RotationTest, OneBitTurnsEqualPamflipAfterTheWidthIsRoundedTo32) {
    // Each option is paired with the pamflip turn it must equal; pamflip counts its angles
    // counter-clockwise, so -r270 is a clockwise quarter turn.
    struct Case { int options; const char* flip; };
    const Case cases[] = {{0x10, "-r90"}, {0x00, "-r90"}, {0x11, "-r270"}, {0x01, "-r180"}};
    Picture page = RandomPicture(150, 101, 3);
    WritePicturePbm(folder_ / "page.pbm", page);
    for (const Case& c : cases) {
        HBITMAP source = BitmapOf(page), turned = 0;
        int32_t rows = HBitmapRotate(source, &turned, c.options);
        ASSERT_GT(rows, 0) << c.options;
        Picture ours = PictureOf(turned);
        bool quarter = c.options != 0x01;
        // In a quarter turn the old rows become columns, and only whole groups of 32 survive: 101
        // / 32 * 32 = 96. pamcut keeps the same 96 left columns of the reference. A half turn
        // keeps all 150.
        int width = quarter ? 101 / 32 * 32 : 150;
        // The result is the height of the new bitmap, which after a quarter turn is the old width.
        EXPECT_EQ(rows, quarter ? 150 : 101);
        std::string command = "pamflip " + std::string(c.flip) + " " + Quote(folder_ / "page.pbm") +
                              " | pamcut -left 0 -width " + std::to_string(width) + " > " +
                              Quote(folder_ / "turned.pbm");
        ASSERT_EQ(RunTool(command), 0);
        EXPECT_TRUE(ours == ReadPicturePbm(folder_ / "turned.pbm")) << c.flip;
        platform::DeleteBitmap(source);
        platform::DeleteBitmap(turned);
    }
}

TEST_F(RotationTest, AFaxPageTurnedAQuarterLosesTheRowsPastAMultipleOf32) {
    HBITMAP page = CreateNeedBitmap(1728, 2200, 1, 2040, 1960);
    HBITMAP turned = 0;
    EXPECT_EQ(HBitmapRotate(page, &turned, 0x10), 1728);
    BITMAP b{};
    ASSERT_TRUE(platform::GetBitmapObject(turned, &b));
    // 2200 rows hold 68 whole groups of 32, so 68 * 32 = 2176 become columns and the last 24 are
    // dropped.
    EXPECT_EQ(b.bmWidth, 2176);
    EXPECT_EQ(b.bmHeight, 1728);
    platform::DeleteBitmap(page);
    platform::DeleteBitmap(turned);
}

// A half turn drops no rows at any depth, so applying it twice must restore each pixel.
TEST_F(RotationTest, TwoHalfTurnsGiveTheImageBackAtEveryDepth) {
    for (int bpp : {1, 4, 8, 24}) {
        HBITMAP image = CreateNeedBitmap(37, 11, bpp, 0, 0);
        BITMAP b{};
        platform::GetBitmapObject(image, &b);
        auto* bytes = static_cast<uint8_t*>(b.bmBits);
        std::mt19937 rng(bpp);
        for (int y = 0; y < 11; ++y)
            for (int i = 0; i < (37 * bpp + 7) / 8; ++i) bytes[y * b.bmWidthBytes + i] = uint8_t(rng());
        // At 1 bit a row ends 5 bits into byte 4 and the mask is 0x07; at 4 bits it ends 4 bits
        // into byte 18 and the mask is 0x0F. Rows of 8 and 24 bits end on a byte boundary and need
        // no mask.
        if (bpp == 1 || bpp == 4) {
            // The padding bits past the width are not part of the picture.
            for (int y = 0; y < 11; ++y) bytes[y * b.bmWidthBytes + (37 * bpp) / 8] |= uint8_t(0xFF >> ((37 * bpp) % 8));
        }
        HBITMAP once = 0, twice = 0;
        ASSERT_EQ(HBitmapRotate(image, &once, 0x01), 11);
        ASSERT_EQ(HBitmapRotate(once, &twice, 0x01), 11);
        BITMAP t{};
        platform::GetBitmapObject(twice, &t);
        // Only the 37 * bpp bits of the pixels are compared, each row at its own bitmap's stride,
        // so the padding cannot fail the test.
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 37 * bpp; ++x) {
                int byte = x / 8, bit = 7 - x % 8;
                ASSERT_EQ((bytes[y * b.bmWidthBytes + byte] >> bit) & 1,
                          (static_cast<uint8_t*>(t.bmBits)[y * t.bmWidthBytes + byte] >> bit) & 1)
                    << bpp << " bits, " << x << "," << y;
            }
        for (HBITMAP h : {image, once, twice}) platform::DeleteBitmap(h);
    }
}

TEST_F(RotationTest, RasterQuarterTurnsAreTheBitmapTurnsOfTopDownRows) {
    // A raster of 40 rows x 24 pixels (rows of 4 bytes, 1 = white) turned and back.
    Picture page = RandomPicture(24, 40, 9);
    // All rows start white and black pixels clear their bit. The 24 pixels fill 3 bytes, and the
    // fourth byte of each row stays 0xFF.
    std::vector<uint8_t> raster(40 * 4, 0xFF);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 24; ++x)
            if (page.Black(x, y)) raster[size_t(y) * 4 + x / 8] &= uint8_t(~(0x80 >> (x % 8)));
    const int turnedBytes = TurnedRowBytes(40);  // 40 / 8 + 1 = 6: 6 bytes
    ASSERT_EQ(turnedBytes, 6);
    std::vector<uint8_t> turned(size_t(turnedBytes) * 24);
    // Option 0x10 turns a bottom-up bitmap counter-clockwise. Here the rows lie top-down, the
    // mirrored order, so the same option shows as a clockwise turn. The result counts bytes, 6 *
    // 24 = 144, not rows.
    ASSERT_EQ(RotateRasterCore(turned.data(), raster.data(), 24, 40, 0x10), turnedBytes * 24);
    // Clockwise: the old bottom-left corner comes to the top-left.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x) {
            bool white = (turned[size_t(y) * turnedBytes + x / 8] >> (7 - x % 8)) & 1;
            ASSERT_EQ(!white, page.Black(y, 39 - x)) << x << "," << y;
        }
}

}  // namespace
}  // namespace kxcore32::testing
