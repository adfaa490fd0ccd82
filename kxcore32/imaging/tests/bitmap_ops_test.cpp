/*
 * Checks the bitmaps made by the page loaders, the reducer and the stretch copy, mostly by reading
 * pixels straight from the bitmap's memory. The loader tests write a file into the fixture's
 * temporary folder, load it through the exported calls and compare the result with the raster or
 * colours it was made from, or with another loader's result. Bitmap rows are stored bottom-up, so
 * code that needs a given row counts from the end.
 */
#include <gtest/gtest.h>

#include "kxcore32/imaging/imaging.h"
#include "kxcore32/imaging/tests/imaging_fixtures.h"
#include "kxcore32/kxcore32.h"
#include "kxcore32/tiffpdf/tests/colour_page_fixtures.h"
#include "kxcore32/tiffpdf/tests/pdf_fixtures.h"

namespace kxcore32::testing {
namespace {

// GoogleTest builds a new fixture for each test, so file names need to be unique only within one
// test.
class BitmapOpsTest : public ::testing::Test {
protected:
    // Writes a one-page file and returns its path; a second call with the same name replaces the
    // first file's contents. The row count has to fit in 16 signed bits.
    std::string Kxf(const std::string& name, const Raster& page, bool fine) {
        fs::path path = folder_ / name;
        WriteFile(path, MakeKxf({{CodePage(page), int16_t(page.rows)}}, fine));
        return path.string();
    }
    TempFolder folder_;
};

// Takes y from the top, while memory starts with the bottom row: in a bitmap of 400 rows, y = 0 is
// stored row 399. A clear bit is black.
bool BitmapBlack(const BITMAP& b, int x, int y) {
    const auto* row = static_cast<const uint8_t*>(b.bmBits) + size_t(b.bmHeight - 1 - y) * b.bmWidthBytes;
    return !((row[x / 8] >> (7 - x % 8)) & 1);
}

TEST_F(BitmapOpsTest, FaxPagesLoadAsOneBitBitmapsWithTheirResolution) {
    Raster page = TextRaster(400);
    struct Case { bool fine; int rows; int32_t dimensionHeight; uint32_t attribute; };
    // The standard-resolution page comes back with each of its 400 rows doubled, which the
    // 0x1000000 flag in the dimension's height records. The load result carries the rows in its
    // low half and the attribute in its high half.
    for (Case c : {Case{true, 400, 1960, 1}, Case{false, 800, 1960 | 0x1000000, 0}}) {
        std::string path = Kxf("page.kxf", page, c.fine);
        HBITMAP bitmap = 0;
        int64_t result = HBitmapFaxPageLoad(path.c_str(), &bitmap, 1, 0);
        ASSERT_EQ(int32_t(result), c.rows);
        EXPECT_EQ(uint32_t(uint64_t(result) >> 32), c.attribute);
        BITMAP b{};
        ASSERT_TRUE(platform::GetBitmapObject(bitmap, &b));
        EXPECT_EQ(b.bmWidth, 1728);
        EXPECT_EQ(b.bmBitsPixel, 1);
        BitmapSize dimension{};
        platform::GetBitmapDimension(bitmap, &dimension);
        EXPECT_EQ(dimension.cx, 2040);
        EXPECT_EQ(dimension.cy, c.dimensionHeight);
        // Maps bitmap rows back to raster rows: with doubling, y = 7 compares with row 3. The odd
        // stride of 7 reaches both first and second copies of doubled rows.
        const int step = c.fine ? 1 : 2;
        for (int y = 0; y < c.rows; y += 7)
            for (int x = 0; x < 1728; x += 3) ASSERT_EQ(BitmapBlack(b, x, y), page.Pixel(y / step, x)) << x << "," << y;
        platform::DeleteBitmap(bitmap);
    }
    // Starts as 1 so that the zero expected afterwards proves the failed call cleared it.
    HBITMAP none = 1;
    EXPECT_LT(HBitmapFaxPageLoad((folder_ / "missing.kxf").c_str(), &none, 1, 0), 0);
    EXPECT_EQ(none, 0u);
}

// Uses the direct TIFF load as the reference, so a one-bit fax page and an 8-bit grey page must
// both survive the way through PDF without a changed pixel.
TEST_F(BitmapOpsTest, PdfPagesLoadAsTheTiffPagesTheyWereMadeOf) {
    const fs::path tif = folder_ / "pages.tif", pdf = folder_ / "pages.PDF";
    WriteFixture(tif, {{PageOf(COMPRESSION_CCITTFAX4, 1, 1, PHOTOMETRIC_MINISWHITE), {}},
                       {PageOf(COMPRESSION_LZW, 8, 1, PHOTOMETRIC_MINISBLACK), {}}});
    ASSERT_EQ(Convert(pdf, tif), 0);
    for (int32_t page = 1; page <= 2; ++page) {
        HBITMAP fromPdf = 0, fromTiff = 0;
        const int64_t loaded = HBitmapFaxPageLoad(pdf.c_str(), &fromPdf, page, 0);
        const int64_t expected = HBitmapTiffPageLoad(tif.c_str(), &fromTiff, page, 0);
        ASSERT_GT(int32_t(loaded), 0) << page;
        EXPECT_EQ(int32_t(loaded), int32_t(expected)) << page;
        BITMAP a{}, b{};
        ASSERT_TRUE(platform::GetBitmapObject(fromPdf, &a));
        ASSERT_TRUE(platform::GetBitmapObject(fromTiff, &b));
        ASSERT_EQ(a.bmWidth, b.bmWidth);
        ASSERT_EQ(a.bmHeight, b.bmHeight);
        ASSERT_EQ(a.bmBitsPixel, b.bmBitsPixel);
        // Compares whole stored rows, so any padding bytes at their ends must agree too.
        EXPECT_EQ(std::memcmp(a.bmBits, b.bmBits, size_t(a.bmWidthBytes) * size_t(a.bmHeight)), 0) << page;
        platform::DeleteBitmap(fromPdf);
        platform::DeleteBitmap(fromTiff);
    }
    HBITMAP none = 1;
    // Page 3 is one past the end. The error is read from the low 16 bits, where it must be
    // negative as a signed value.
    EXPECT_LT(int16_t(HBitmapFaxPageLoad(pdf.c_str(), &none, 3, 0)), 0);
    EXPECT_EQ(none, 0u);
}

// A colour page kept as it came off the line, as the programs load it: in its colours.
TEST_F(BitmapOpsTest, ColourFaxPageKeptInCieLabLoadsInColour) {
    constexpr int kWidth = 240, kHeight = 64;
    ColourBytes bgr(size_t(kWidth) * kHeight * 3);
    // The bytes are in blue, green, red order, the same as in a 24-bit bitmap, so the two buffers
    // can be compared directly.
    for (size_t i = 0; i < bgr.size(); i += 3) bgr[i] = 30, bgr[i + 1] = 60, bgr[i + 2] = 210;  // red
    const fs::path path = folder_ / "received.tif";
    ASSERT_TRUE(WriteRawLabPage(path.string(), kWidth, kHeight, true, EncodeColourPage(bgr, kWidth, kHeight, true, 90)));
    HBITMAP bitmap = 0;
    ASSERT_EQ(int32_t(HBitmapFaxPageLoad(path.c_str(), &bitmap, 1, 0)), kHeight);
    BITMAP b{};
    ASSERT_TRUE(platform::GetBitmapObject(bitmap, &b));
    EXPECT_EQ(b.bmWidth, kWidth);
    ASSERT_EQ(b.bmBitsPixel, 24);
    ColourBytes shown;
    for (int y = 0; y < kHeight; ++y) {
        // Rows are taken in memory order, bottom first, which makes no difference here because the
        // page has a single colour.
        const auto* row = static_cast<const uint8_t*>(b.bmBits) + size_t(y) * b.bmWidthBytes;
        shown.insert(shown.end(), row, row + kWidth * 3);
    }
    // A lower bound instead of equality leaves room for the small losses of coding and colour
    // conversion.
    EXPECT_GT(Psnr(shown, bgr), 30.0);
    platform::DeleteBitmap(bitmap);
}

TEST_F(BitmapOpsTest, ThumbnailsKeepTheAspectRatioAndAverageAreas) {
    HBITMAP page = CreateNeedBitmap(1728, 2200, 1, 2040, 1960 | 0x1000000);
    HBITMAP thumb = 0;
    // A width of 0 is worked out from the height: 1728 * 100 / 2200 gives 78. The dimension
    // shrinks in the same way, to 92 by 89, and keeps its doubling flag.
    EXPECT_EQ(HBitmapMash(0, 100, page, &thumb, 2), 100);
    BITMAP b{};
    ASSERT_TRUE(platform::GetBitmapObject(thumb, &b));
    EXPECT_EQ(b.bmWidth, 78);
    EXPECT_EQ(b.bmBitsPixel, 4);
    BitmapSize dimension{};
    platform::GetBitmapDimension(thumb, &dimension);
    EXPECT_EQ(dimension.cx, 2040 * 78 / 1728);
    EXPECT_EQ(dimension.cy, (1960 * 100 / 2200) | 0x1000000);
    platform::DeleteBitmap(thumb);
    // With both sizes 0 there is nothing to derive a size from.
    EXPECT_EQ(HBitmapMash(0, 0, page, &thumb, 2), -1);
    EXPECT_EQ(HBitmapMash(10, 10, 77, &thumb, 2), KX_ERR_BITMAP);
    platform::DeleteBitmap(page);
}

// 1728 x 2200 down to 432 x 550 is a factor of 4 each way, so a grey pixel stands for 16 page
// pixels and can be recomputed by counting them.
TEST_F(BitmapOpsTest, QuarterSizeGreyThumbnailEqualsABoxFilterOfThePage) {
    Raster raster = TextRaster(2200);
    std::string path = Kxf("a4.kxf", raster, true);
    HBITMAP page = 0, thumb = 0;
    ASSERT_EQ(int32_t(HBitmapFaxPageLoad(path.c_str(), &page, 1, 0)), 2200);
    ASSERT_EQ(HBitmapMash(432, 550, page, &thumb, 2), 550);
    BITMAP b{};
    platform::GetBitmapObject(thumb, &b);
    // The reducer's walk gives the first row 3 source rows and every other 4, columns 4 each.
    for (int y = 1; y < 550; ++y) {
        const auto* row = static_cast<const uint8_t*>(b.bmBits) + size_t(549 - y) * b.bmWidthBytes;
        for (int x = 0; x < 432; ++x) {
            int black = 0;
            // Row 1 covers source rows 3 to 6 and row 549 covers 2195 to 2198. Row 0 has only
            // three source rows and is left out of the loop.
            for (int r = 4 * y - 1; r < 4 * y + 3; ++r)
                for (int c = 4 * x; c < 4 * x + 4; ++c) black += raster.Pixel(r, c);
            int level = (row[x / 2] >> ((x & 1) ? 0 : 4)) & 0xF;
            // Sixteen black pixels do not fit in four bits, so a fully black block is capped at
            // 15.
            ASSERT_EQ(level, std::min(15, black)) << x << "," << y;
        }
    }
    platform::DeleteBitmap(page);
    platform::DeleteBitmap(thumb);
}

TEST_F(BitmapOpsTest, ReducerRefusesTinyTargetsAndCountsAnEighthAsBlack) {
    std::vector<uint8_t> source(size_t(4) * 48 / 8 * 16, 0xFF);  // 48 x 64 white, rows of 6 bytes
    MonoRaster raster{source.data(), 48, 64, 6, false};
    ReducedRows out;
    std::vector<uint8_t> grey(16 * 8);
    out.bits = grey.data();
    out.rowBytes = 8;
    out.rowCapacity = 16;
    // A result of 1 is the refusal: 10 columns are too few here, and so are 4 rows, while 12 x 16
    // is accepted below.
    EXPECT_EQ(ReduceMonoRows(raster, 10, 16, true, out), 1);
    EXPECT_EQ(ReduceMonoRows(raster, 12, 4, true, out), 1);
    // Two black pixels in the first 4 x 4 block.
    source[0] = 0x3F;
    // The first block is 4 columns by 3 rows, so its two black pixels give 16 * 2 / 12 = 2 in the
    // high half of the first byte.
    ASSERT_EQ(ReduceMonoRows(raster, 12, 16, true, out), 16);
    // The first destination row takes source rows 0-2 only.
    EXPECT_EQ(grey[0] >> 4, 16 * 2 / 12);
    std::vector<uint8_t> bw(16 * 2);
    out.bits = bw.data();
    out.rowBytes = 2;
    // In one-bit output a clear bit is black. Two of 12 is a sixth, above the limit of an eighth;
    // the neighbouring block has no black and stays white.
    ASSERT_EQ(ReduceMonoRows(raster, 12, 16, false, out), 16);
    EXPECT_EQ(bw[0] & 0x80, 0) << "2 of 12 pixels black makes the pixel black";
    EXPECT_EQ(bw[0] & 0x40, 0x40);
}

TEST_F(BitmapOpsTest, BlankPageBitmapsAreWhite) {
    HBITMAP band = CreateNeedBitmap(1728, 400, 1, 2040, 1960);
    BITMAP b{};
    ASSERT_TRUE(platform::GetBitmapObject(band, &b));
    // 1728 / 8 is 216, already a multiple of 4, so the rows have no padding and the loop below
    // covers page pixels alone.
    EXPECT_EQ(b.bmWidthBytes, 216);
    const auto* bytes = static_cast<const uint8_t*>(b.bmBits);
    for (int i = 0; i < 216 * 400; ++i) ASSERT_EQ(bytes[i], 0xFF);
    platform::DeleteBitmap(band);
}

TEST_F(BitmapOpsTest, EqualLayoutsCopyRowsAndOthersStretch) {
    Picture picture = RandomPicture(64, 40, 5);
    HBITMAP source = BitmapOf(picture);
    HBITMAP target = CreateNeedBitmap(64, 50, 1, 0, 0);
    // Source and target have the same depth and size, so pixels must arrive unchanged in target
    // rows 5 to 44. Row 2 lies above the copy and has to stay white.
    EXPECT_EQ(StretchHBitmap2HBitmap(target, 0, 5, 64, 40, source, 0, 0, 64, 40), 1);
    Picture copied = PictureOf(target);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 64; ++x) ASSERT_EQ(copied.Black(x, y + 5), picture.Black(x, y));
    for (int x = 0; x < 64; ++x) ASSERT_FALSE(copied.Black(x, 2));
    HBITMAP grey = CreateNeedBitmap(16, 10, 8, 0, 0);
    // Here 64 x 40 one-bit pixels shrink to 16 x 10 grey ones, 16 source pixels to each.
    EXPECT_EQ(StretchHBitmap2HBitmap(grey, 0, 0, 16, 10, source, 0, 0, 64, 40), 1);
    BITMAP g{};
    platform::GetBitmapObject(grey, &g);
    int mid = 0;
    const uint8_t* middle = static_cast<uint8_t*>(g.bmBits) + 5 * g.bmWidthBytes;
    // Picking single source pixels would give just black or white; values well between the two
    // show that areas are averaged.
    for (int i = 0; i < 16; ++i) mid += middle[i] > 40 && middle[i] < 215;
    EXPECT_GT(mid, 8) << "a random page reduced four times is grey";
    for (HBITMAP h : {source, target, grey}) platform::DeleteBitmap(h);
}

}  // namespace
}  // namespace kxcore32::testing
