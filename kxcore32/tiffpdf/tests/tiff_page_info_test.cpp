/*
 * Checks what the page information calls report for TIFF files written on the spot by libtiff.
 * Each file test lays out its pages, has WriteTiff store them in a temporary folder and compares
 * the packed result and the page records with known values. The refusal tests also check that a
 * failed call leaves the caller's pointer as it was. Depths that libtiff would not write are made
 * by patching a finished file. Record arrays come from GetTiffInfo and are released here with
 * LocalFree.
 */
#include <gtest/gtest.h>

#include "kxcore32/tiffpdf/tests/tiff_fixtures.h"
#include "kxcore32/tiffpdf/tiff_pages.h"
#include "platform/gdi/memory_blocks.h"

namespace kxcore32::testing {
namespace {

TEST(TiffPageInfo, AttributeByteFollowsResolutionClassAndDepth) {
    struct Case { int x, y, bits, attribute; };
    // The high digit follows the depth (4 for 1 bit, 5 for 8, 6 for 24) and the low digit the
    // resolution: 300 x 300 in 24 bits gives 0x64. The last two cases sit on either side of a
    // limit, where 249 lines an inch still give class 1 and 250 give class 2.
    const Case cases[] = {
        {200, 200, 1, 0x41}, {204, 98, 1, 0x40}, {204, 150, 1, 0x40}, {204, 196, 1, 0x41},
        {204, 391, 1, 0x42}, {300, 300, 24, 0x64}, {300, 600, 1, 0x48}, {400, 400, 8, 0x58},
        {600, 600, 24, 0x68}, {200, 249, 8, 0x51}, {200, 250, 8, 0x52},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PageAttributeByte(c.x, c.y, c.bits), c.attribute) << c.x << "x" << c.y << " " << c.bits;
    }
}

class TiffPageInfoTest : public ::testing::Test {
protected:
    TempFolder folder_;
};

TEST_F(TiffPageInfoTest, RecordsDescribeEachPage) {
    fs::path path = folder_ / "mixed.tif";
    TiffPageLayout fax;
    fax.t4Options = GROUP3OPT_FILLBITS;
    TiffPageLayout twoD = fax;
    // Replaces the fill bits option copied from the first page, so the record must show the 2D
    // option alone.
    twoD.t4Options = GROUP3OPT_2DENCODING;
    twoD.y = 98;
    TiffPageLayout grey{400, 60, 8, 1, COMPRESSION_PACKBITS, PHOTOMETRIC_MINISBLACK, 0, 400, 400};
    grey.fillOrder = FILLORDER_MSB2LSB;
    TiffPageLayout colour{300, 40, 8, 3, COMPRESSION_JPEG, PHOTOMETRIC_YCBCR, 0, 300, 300};
    colour.fillOrder = FILLORDER_MSB2LSB;
    // Zero resolution leaves the tags out, and the record is then expected to say 200 x 200. Eight
    // rows a strip split the 40 rows into five strips.
    TiffPageLayout lzw{300, 40, 8, 3, COMPRESSION_LZW, PHOTOMETRIC_RGB, 0, 0, 0};
    lzw.fillOrder = FILLORDER_MSB2LSB;
    lzw.rowsPerStrip = 8;
    TiffPageLayout none{1728, 30, 1, 1, COMPRESSION_NONE, PHOTOMETRIC_MINISWHITE, 0, 204, 196};
    WriteTiff(path, {fax, twoD, grey, colour, lzw, none});

    FaxPageInfo* records = nullptr;
    int32_t info = GetTiffInfo(path.c_str(), &records);
    ASSERT_NE(records, nullptr);
    // The packed line count is 0 when records are asked for. The same call with a null pointer,
    // further down, gives the first page's 100 lines.
    EXPECT_EQ(info, PACKED_FAX_INFO(0, 6, 0x41));
    struct Expected { int width, lines, x, y, bits, attribute, compression, t4, codingClass; bool copyable; };
    const Expected expected[] = {
        {1728, 100, 204, 196, 1, 0x41, 3, GROUP3OPT_FILLBITS, 3, false},
        {1728, 100, 204, 98, 1, 0x40, 3, GROUP3OPT_2DENCODING, 4, false},
        {400, 60, 400, 400, 8, 0x58, 32773, 0, 1, true},
        {300, 40, 300, 300, 24, 0x64, 7, 0, 6, false},  // libtiff writes JPEGTables
        {300, 40, 200, 200, 24, 0x61, 5, 0, 2, false},  // several strips
        {1728, 30, 204, 196, 1, 0x41, 1, 0, 0, false},
    };
    for (int i = 0; i < 6; ++i) {
        const FaxPageInfo& r = records[i];
        const Expected& e = expected[i];
        EXPECT_EQ(r.width, e.width) << i;
        EXPECT_EQ(r.lines, e.lines) << i;
        EXPECT_EQ(r.xResolution, e.x) << i;
        EXPECT_EQ(r.yResolution, e.y) << i;
        EXPECT_EQ(r.bitsPerPixel, e.bits) << i;
        EXPECT_EQ(r.attribute, e.attribute) << i;
        EXPECT_EQ(r.compression, e.compression) << i;
        EXPECT_EQ(r.t4Options, int32_t(e.t4)) << i;
        EXPECT_EQ(r.codingClass, e.codingClass) << i;
        // A data offset other than 0 marks a page whose strip can be copied as it stands; of these
        // six only the PackBits page has one.
        EXPECT_EQ(r.dataOffset != 0, e.copyable) << i;
        EXPECT_EQ(r.pageCount, 0) << i;
    }
    // The copyable page's data is its strip as libtiff has it.
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    // libtiff counts directories from 0, so 2 is the third page, the one records[2] describes.
    TIFFSetDirectory(tif, 2);
    EXPECT_EQ(uint64_t(records[2].dataOffset), TIFFGetStrileOffset(tif, 0));
    EXPECT_EQ(uint64_t(records[2].dataLength), TIFFGetStrileByteCount(tif, 0));
    TIFFClose(tif);
    platform::LocalFree(records);

    FaxPageInfo page{};
    // Pages count from 1 here: page 2 is the 98 line page with attribute 0x40, and 7 is one past
    // the last.
    EXPECT_EQ(GetTiffPageInfo(path.c_str(), &page, 2), PACKED_FAX_INFO(100, 6, 0x40));
    EXPECT_EQ(GetTiffPageInfo(path.c_str(), &page, 7), kTiffNoSuchPage);
    EXPECT_EQ(GetTiffInfo(path.c_str(), nullptr), PACKED_FAX_INFO(100, 6, 0x41));
    EXPECT_EQ(GetTiffInfo((folder_ / "none.tif").c_str(), &records), -1);
}

// The depth judged is bits times samples, so the four cases are 4, 16, 32 (8 x 4) and 2.
TEST_F(TiffPageInfoTest, DepthsOtherThanOneEightAndTwentyFourAreRefused) {
    struct Case { uint16_t bits, samples, photometric; };
    const Case cases[] = {{4, 1, PHOTOMETRIC_MINISBLACK}, {16, 1, PHOTOMETRIC_MINISBLACK},
                          {8, 4, PHOTOMETRIC_SEPARATED}, {2, 1, PHOTOMETRIC_MINISBLACK}};
    for (const Case& c : cases) {
        fs::path path = folder_ / ("depth" + std::to_string(c.bits * c.samples) + ".tif");
        TiffPageLayout layout{64, 10, c.bits, c.samples, COMPRESSION_NONE, c.photometric, 0, 200, 200};
        layout.fillOrder = FILLORDER_MSB2LSB;
        WriteTiff(path, {layout});
        FaxPageInfo page{};
        EXPECT_EQ(GetTiffPageInfo(path.c_str(), &page, 1), kTiffUnsupported) << c.bits * c.samples;
        // An address that is never followed; unlike null, it shows whether a failed call wrote
        // anything at all, even a null.
        FaxPageInfo* records = reinterpret_cast<FaxPageInfo*>(1);
        int32_t info = GetTiffInfo(path.c_str(), &records);
        // The low 16 bits, read as a signed number, are negative for an error.
        EXPECT_LT(int16_t(info & 0xFFFF), 0);
        EXPECT_EQ(records, reinterpret_cast<FaxPageInfo*>(1)) << "nothing stored on failure";
        HBITMAP bitmap = 0;
        EXPECT_EQ(int32_t(HBitmapTiffPageLoad(path.c_str(), &bitmap, 1, 0)), kTiffUnsupported);
        EXPECT_EQ(bitmap, 0u);
    }
}

// A depth whose bits and samples multiply beyond an int (a damaged file's 65535 x 52225) is
// refused as any other depth, without overflowing.
TEST_F(TiffPageInfoTest, ADepthBeyondAnIntIsRefused) {
    // 65535 x 52225 is 3,422,565,375, above the 2,147,483,647 an int can hold. Both tags are
    // SHORTs, so each value fits its entry whole.
    const fs::path path = folder_ / "depth.tif";
    TiffPageLayout layout{64, 10, 1, 1, COMPRESSION_NONE, PHOTOMETRIC_MINISWHITE, 0, 200, 200};
    WriteTiff(path, {layout});
    ASSERT_TRUE(PatchFirstDirectoryValue(path, TIFFTAG_BITSPERSAMPLE, 65535));
    ASSERT_TRUE(PatchFirstDirectoryValue(path, TIFFTAG_SAMPLESPERPIXEL, 52225));
    FaxPageInfo page{};
    EXPECT_EQ(GetTiffPageInfo(path.c_str(), &page, 1), kTiffUnsupported);
}

TEST_F(TiffPageInfoTest, PageCountsAreCappedAndDirectoriesBounded) {
    TiffPageLayout small{16, 4, 1, 1, COMPRESSION_NONE, PHOTOMETRIC_MINISWHITE, 0, 0, 0};
    small.fillOrder = FILLORDER_MSB2LSB;
    fs::path many = folder_ / "300.tif";
    WriteTiff(many, std::vector<TiffPageLayout>(300, small));
    FaxPageInfo* records = nullptr;
    int32_t info = GetTiffInfo(many.c_str(), &records);
    // The page count in the packed result stops at 255, while the record array still covers all
    // 300 pages.
    EXPECT_EQ(PACKED_FAX_PAGES(info), 255u);
    EXPECT_EQ(PACKED_FAX_LINES(info), 0u);
    ASSERT_NE(records, nullptr);
    EXPECT_EQ(records[299].lines, 4) << "every directory gets its record";
    platform::LocalFree(records);
    fs::path tooMany = folder_ / "1025.tif";
    WriteTiff(tooMany, std::vector<TiffPageLayout>(1025, small));
    // The old array is freed by now; starting again from null lets the last check show that the
    // refused file stored nothing.
    records = nullptr;
    EXPECT_EQ(GetTiffInfo(tooMany.c_str(), &records), kTiffUnsupported);
    EXPECT_EQ(records, nullptr);
}

}  // namespace
}  // namespace kxcore32::testing
