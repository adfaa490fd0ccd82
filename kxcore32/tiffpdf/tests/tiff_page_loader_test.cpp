/*
 * Loads pages of TIFF files into bitmaps and compares them with a reference decode, mostly
 * libtiff's own from ReadTiff. A test writes a file, through libtiff or as raw coded data, calls
 * Load and checks the rows, resolution, attribute, coding class and quality of the result. The
 * pixel checks turn TIFF rows into bitmap rows with AsBitmapRow before comparing. Other tests
 * shorten or damage the data, pass option bits, or hand in the caller's own bitmap. The fixture
 * counts live bitmaps around each test, so one left behind fails it.
 */
#include <gtest/gtest.h>

#include "kxcore32/documents/packed_fax_info.h"
#include "kxcore32/documents/tests/t4_bits.h"
#include "kxcore32/kxcore32.h"
#include "kxcore32/tiffpdf/tests/colour_page_fixtures.h"
#include "kxcore32/tiffpdf/tests/loaded_page.h"
#include "kxcore32/tiffpdf/tests/tiff_fixtures.h"
#include "kxcore32/tiffpdf/tiff_pages.h"
#include "platform/gdi/bitmap.h"

namespace kxcore32::testing {
namespace {

// Describe runs after the load because it works on the result and bitmap stored just before.
// Options are passed on as they are; the tests use 0x400, 0x10000 and 0x20000.
std::unique_ptr<LoadedPage> Load(const fs::path& path, int page = 1, int options = 0) {
    auto loaded = std::make_unique<LoadedPage>();
    loaded->result = HBitmapTiffPageLoad(path.c_str(), &loaded->bitmap, page, options);
    loaded->Describe();
    return loaded;
}

// The bitmap row of a TIFF row: 1 bit inverted (the bitmap's 1 is white), 24 bits in BGR order.
std::vector<uint8_t> AsBitmapRow(const uint8_t* tiffRow, size_t bytes, int bitsPerPixel, bool minIsWhite) {
    std::vector<uint8_t> row(tiffRow, tiffRow + bytes);
    if (bitsPerPixel == 1 && minIsWhite) {
        for (auto& b : row) b = uint8_t(~b);
    } else if (bitsPerPixel == 24) {
        for (size_t i = 0; i + 2 < bytes; i += 3) std::swap(row[i], row[i + 2]);
    }
    return row;
}

class TiffPageLoaderTest : public ::testing::Test {
protected:
    void SetUp() override { before_ = platform::LiveBitmapCount(); }
    // Runs after the test body has ended, so pages held in its local pointers are already
    // destroyed when the bitmaps are counted.
    void TearDown() override { EXPECT_EQ(platform::LiveBitmapCount(), before_) << "a bitmap leaked"; }
    // The loaded bitmap holds libtiff's pixels of the page, each line `copies` times.
    void ExpectPixels(const LoadedPage& loaded, const TiffPixels& reference, int bits, bool minIsWhite, int copies = 1) {
        ASSERT_EQ(uint32_t(loaded.Rows()), reference.height * copies);
        for (uint32_t y = 0; y < reference.height; ++y) {
            std::vector<uint8_t> expected = AsBitmapRow(reference.Row(y), reference.rowBytes, bits, minIsWhite);
            for (int c = 0; c < copies; ++c) {
                ASSERT_EQ(0, std::memcmp(loaded.Row(int(y) * copies + c), expected.data(), expected.size()))
                    << "line " << y << " copy " << c;
            }
        }
    }
    TempFolder folder_;
    size_t before_ = 0;
};

// 98 lines an inch against 204 dots makes the loader write each line twice, so 1100 lines become
// 2200 rows.
TEST_F(TiffPageLoaderTest, NormalFaxPageIsDoubledAndCarriesItsResolution) {
    fs::path path = folder_ / "normal.tif";
    TiffPageLayout layout;
    layout.height = 1100;
    layout.y = 98;
    WriteTiff(path, {layout});
    auto loaded = Load(path);
    EXPECT_EQ(loaded->Rows(), 2200);
    EXPECT_EQ(loaded->object.bmHeight, 2200);
    EXPECT_EQ(loaded->object.bmBitsPixel, 1);
    // The dimension holds ten times the resolution: 204 gives 2040, and 98 doubled to 196 gives
    // 1960. Bit 24 of cy says that the lines were doubled.
    EXPECT_EQ(loaded->dimension.cx, 2040);
    EXPECT_EQ(loaded->dimension.cy, 1960 | (1 << 24));
    // The attribute still describes the page as filed: 204 x 98 gives 0x40, where 204 x 196 would
    // give 0x41.
    EXPECT_EQ(loaded->Attribute(), 0x40);
    EXPECT_EQ(loaded->CodingClass(), 3);
    ExpectPixels(*loaded, ReadTiff(path), 1, true, 2);
    RGBQUAD colours[2];
    ASSERT_EQ(platform::GetDibColorTable(loaded->bitmap, 0, 2, colours), 2u);
    // Entry 0 is black and entry 1 white, the reverse of min-is-white TIFF data, which is why
    // AsBitmapRow inverts those rows.
    EXPECT_EQ(colours[0].rgbRed, 0);
    EXPECT_EQ(colours[1].rgbRed, 255);
}

// A file may give a resolution of billions of dots an inch: it is taken as the most there is.
TEST_F(TiffPageLoaderTest, ResolutionBeyondAnyPageIsTakenAsTheMostThereIs) {
    fs::path path = folder_ / "huge.tif";
    TiffPageLayout layout;
    // Both values are beyond a 32-bit int and must be limited before they are turned into one.
    layout.x = 4.0e9f;
    layout.y = 3.0e9f;
    WriteTiff(path, {layout});
    auto loaded = Load(path);
    // Each direction is limited to 100000, so the two end up equal and the page is not doubled.
    // Ten times that, 1000000, stays below 1 << 24 and leaves the doubling flag in cy clear.
    ASSERT_EQ(loaded->Rows(), 100);
    EXPECT_EQ(loaded->dimension.cx, 1000000);
    EXPECT_EQ(loaded->dimension.cy, 1000000);
    EXPECT_EQ(loaded->Attribute(), 0x48);
    FaxPageInfo info{};
    ASSERT_FALSE(PACKED_FAX_IS_ERROR(GetTiffPageInfo(path.c_str(), &info, 1)));
    EXPECT_EQ(info.xResolution, 100000);
    EXPECT_EQ(info.yResolution, 100000);
    EXPECT_EQ(info.attribute, 0x48);
}

TEST_F(TiffPageLoaderTest, OnlyPagesWithMoreHorizontalResolutionAreDoubled) {
    struct Case { float x, y; bool doubled; };
    // The limit lies between 219 x 200, a ratio of 1.095 that stays as it is, and 240 x 200, a
    // ratio of 1.2 that is doubled. The 0 x 0 case writes no resolution tags.
    const Case cases[] = {{204, 98, true}, {200, 100, true}, {204, 196, false}, {200, 200, false},
                          {240, 200, true}, {219, 200, false}, {204, 391, false}, {200, 400, false},
                          {0, 0, false}};
    for (const Case& c : cases) {
        fs::path path = folder_ / "page.tif";
        TiffPageLayout layout;
        layout.height = 20;
        layout.x = c.x;
        layout.y = c.y;
        WriteTiff(path, {layout});
        auto loaded = Load(path);
        EXPECT_EQ(loaded->Rows(), c.doubled ? 40 : 20) << c.x << "x" << c.y;
        EXPECT_EQ(loaded->dimension.cy >> 24, c.doubled ? 1 : 0) << c.x << "x" << c.y;
    }
}

TEST_F(TiffPageLoaderTest, EveryCodecAndDepthLoadsToLibtiffsPixels) {
    struct Case { const char* name; TiffPageLayout layout; };
    // The values after the resolution are rows per strip, JPEG quality and fill order. The grey
    // LZW page has 90 rows in strips of 16, so its last strip holds only 10, and the PackBits
    // colour rows are 999 bytes, not a multiple of four.
    const Case cases[] = {
        {"g3-2d", {1728, 300, 1, 1, COMPRESSION_CCITTFAX3, PHOTOMETRIC_MINISWHITE, GROUP3OPT_2DENCODING, 204, 196}},
        {"g4", {1728, 300, 1, 1, COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE, 0, 204, 196}},
        {"packbits-1", {1000, 120, 1, 1, COMPRESSION_PACKBITS, PHOTOMETRIC_MINISWHITE, 0, 300, 300, 0, 75, 1}},
        {"min-is-black", {1000, 120, 1, 1, COMPRESSION_NONE, PHOTOMETRIC_MINISBLACK, 0, 300, 300, 0, 75, 1}},
        {"lzw-grey", {500, 90, 8, 1, COMPRESSION_LZW, PHOTOMETRIC_MINISBLACK, 0, 200, 200, 16, 75, 1}},
        {"packbits-rgb", {333, 77, 8, 3, COMPRESSION_PACKBITS, PHOTOMETRIC_RGB, 0, 300, 300, 0, 75, 1}},
        {"none-rgb", {64, 20, 8, 3, COMPRESSION_NONE, PHOTOMETRIC_RGB, 0, 300, 300, 0, 75, 1}},
        {"jpeg-rgb", {320, 96, 8, 3, COMPRESSION_JPEG, PHOTOMETRIC_YCBCR, 0, 300, 300, 0, 75, 1}},
        {"jpeg-grey", {320, 96, 8, 1, COMPRESSION_JPEG, PHOTOMETRIC_MINISBLACK, 0, 200, 200, 0, 75, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path path = folder_ / (std::string(c.name) + ".tif");
        WriteTiff(path, {c.layout});
        auto loaded = Load(path);
        int bits = c.layout.bits * c.layout.samples;
        ASSERT_GT(loaded->Rows(), 0) << int32_t(loaded->result);
        EXPECT_EQ(loaded->object.bmBitsPixel, bits);
        EXPECT_EQ(loaded->object.bmWidth, int32_t(c.layout.width));
        // The reference is read back from the file instead of taken from the pixels written, since
        // JPEG does not return them exactly. The min-is-white flag has an effect only at 1 bit.
        ExpectPixels(*loaded, ReadTiff(path), bits, c.layout.photometric == PHOTOMETRIC_MINISWHITE);
        EXPECT_EQ(loaded->Quality() != 0, c.layout.compression == COMPRESSION_JPEG);
    }
}

TEST_F(TiffPageLoaderTest, JpegQualityIsEstimatedFromTheFirstQuantizer) {
    // libjpeg scales its base luminance table (first entry 16) by 5000 / q below 50 and by
    // 200 - 2q above: q 90 gives 3, q 75 gives 8, q 10 gives 80.
    struct Case { int quality, estimate; };
    // The estimates fit 101 less three times the first entry: 3 gives 92, 8 gives 77 and 16 gives
    // 53. At quality 100 libjpeg raises the entry from 0 to 1, which gives 98. At quality 10 the
    // entry of 80 would fall below zero, and 30 is expected.
    const Case cases[] = {{90, 92}, {75, 77}, {50, 53}, {10, 30}, {100, 98}};
    for (const Case& c : cases) {
        fs::path path = folder_ / "q.tif";
        TiffPageLayout layout{160, 32, 8, 3, COMPRESSION_JPEG, PHOTOMETRIC_YCBCR, 0, 200, 200, 0, c.quality, 1};
        WriteTiff(path, {layout});
        EXPECT_EQ(Load(path)->Quality(), c.estimate) << c.quality;
    }
}

TEST_F(TiffPageLoaderTest, JpegPageLoadsTheLinesItsDataHolds) {
    fs::path path = folder_ / "jpeg.tif";
    // The one strip has no fixed row count, so raising the height to 100 below does not call for a
    // second strip. 204 x 98 is a resolution at which a fax page would be doubled.
    TiffPageLayout layout{160, 64, 8, 3, COMPRESSION_JPEG, PHOTOMETRIC_YCBCR, 0, 204, 98, 0xFFFFFFFFu, 75, 1};
    WriteTiff(path, {layout});
    // Read before the patch, while the recorded height still agrees with the 64 lines of data.
    TiffPixels reference = ReadTiff(path);
    ASSERT_TRUE(PatchFirstDirectoryValue(path, TIFFTAG_IMAGELENGTH, 100));
    auto longer = Load(path);
    EXPECT_EQ(longer->Rows(), 64) << "the JPEG data holds 64 lines";
    EXPECT_EQ(longer->dimension.cy >> 24, 0) << "JPEG pages in one strip are never doubled";
    ExpectPixels(*longer, reference, 24, false);
}

TEST_F(TiffPageLoaderTest, JpegDataThatBreaksOffGivesTheLinesDecoded) {
    fs::path path = folder_ / "cut.tif";
    TiffPageLayout layout{160, 160, 8, 3, COMPRESSION_JPEG, PHOTOMETRIC_YCBCR, 0, 200, 200, 0xFFFFFFFFu, 75, 1};
    WriteTiff(path, {layout});
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    uint64_t bytes = TIFFGetStrileByteCount(tif, 0);
    TIFFClose(tif);
    // Halves only the recorded length; the rest of the JPEG data stays in the file beyond it. The
    // new value fits the entry whichever integer type libtiff chose, because the full length did.
    ASSERT_TRUE(PatchFirstDirectoryValue(path, TIFFTAG_STRIPBYTECOUNTS, uint32_t(bytes / 2)));
    auto loaded = Load(path);
    EXPECT_GE(loaded->Rows(), 3);
    EXPECT_LT(loaded->Rows(), 160);
    // The bitmap is as tall as the lines decoded, not the 160 the file names.
    EXPECT_EQ(loaded->object.bmHeight, loaded->Rows());
}

// A colour fax page as it came off the line: the JPEG data in CIELab in one strip, as a page
// bitmap shows it in blue-green-red.
TEST_F(TiffPageLoaderTest, ColourFaxPageInCieLabLoadsWithItsColours) {
    constexpr int kWidth = 320, kHeight = 96;
    ColourBytes bgr(size_t(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            uint8_t* p = &bgr[(size_t(y) * kWidth + size_t(x)) * 3];
            // Blue rises from 40 to 199 across the page, green falls from 200 to 105 down it, and
            // red jumps from 220 to 30 at the middle, so swapped channels or a flipped page would
            // show.
            p[0] = uint8_t(40 + x / 2), p[1] = uint8_t(200 - y), p[2] = uint8_t(x < kWidth / 2 ? 220 : 30);
        }
    struct Case { bool colour; int bits; };
    for (const Case c : {Case{true, 24}, Case{false, 8}}) {
        const ColourBytes data = EncodeColourPage(bgr, kWidth, kHeight, c.colour, 75);
        ASSERT_FALSE(data.empty());
        const fs::path path = folder_ / "lab.tif";
        ASSERT_TRUE(WriteRawLabPage(path, kWidth, kHeight, c.colour, data));

        auto loaded = Load(path);
        ASSERT_EQ(loaded->Rows(), kHeight) << c.colour;
        EXPECT_EQ(loaded->object.bmBitsPixel, c.bits);
        EXPECT_EQ(loaded->CodingClass(), kCodingJpegCieLab);
        // The same estimate as for a libtiff page of quality 75, whose first quantizer is 8.
        EXPECT_EQ(loaded->Quality(), 77);
        // Against the decoder's own rows, and the colour against the picture itself.
        const DecodedColourPage decoded = DecodeColourPage(data);
        // Gathered pixel by pixel, three bytes for colour and one for grey, so that any padding
        // between bitmap rows stays out of the comparison.
        ColourBytes shown;
        for (int y = 0; y < kHeight; ++y) {
            const uint8_t* row = loaded->Row(y);
            for (int x = 0; x < kWidth; ++x)
                for (int k = 0; k < 3; ++k) shown.push_back(row[c.colour ? x * 3 + k : x]);
        }
        EXPECT_EQ(shown, decoded.bgr) << c.colour;
        if (c.colour) {
            // The match with the decoder is exact, but JPEG loses detail against the source
            // picture, so that comparison only asks for more than 30 dB. The grey page has one
            // byte a pixel and cannot be set against the three-byte picture.
            EXPECT_GT(Psnr(shown, bgr), 30.0);
        }
    }
}

// Only part of the page's data written yet: the rows it holds load, none of the decoder's fill.
TEST_F(TiffPageLoaderTest, ColourFaxPageCutShortLoadsTheRowsItsDataHolds) {
    constexpr int kWidth = 320, kHeight = 160;
    ColourBytes bgr(size_t(kWidth) * kHeight * 3, 0);
    for (size_t i = 0; i < bgr.size(); ++i) bgr[i] = uint8_t(i * 7 / 3);
    ColourBytes data = EncodeColourPage(bgr, kWidth, kHeight, true, 75);
    // Here the coded data is cut before the file is written, so the decoder given the same bytes
    // says how many rows to expect.
    data.resize(data.size() / 2);
    const fs::path path = folder_ / "cut.tif";
    ASSERT_TRUE(WriteRawLabPage(path, kWidth, kHeight, true, data));
    auto loaded = Load(path);
    EXPECT_GE(loaded->Rows(), 3);
    EXPECT_LT(loaded->Rows(), kHeight);
    EXPECT_EQ(loaded->Rows(), DecodeColourPage(data).rowsRead);
}

TEST_F(TiffPageLoaderTest, Group3PageEndingEarlyLoadsTheLinesDecoded) {
    fs::path pbm = folder_ / "page.pbm", g3 = folder_ / "page.g3";
    WritePbm(pbm, TextRaster(400));
    std::vector<uint8_t> whole;
    {
        std::string log;
        // Needs the pbmtog3 program on the machine; the test stops here with the tool's log if it
        // does not succeed.
        ASSERT_EQ(RunTool("pbmtog3 -reversebits " + Quote(pbm) + " > " + Quote(g3), &log), 0) << log;
        whole = ReadFile(g3);
    }
    struct Case { size_t keep; bool loads; };
    // Half the coded page yields some of its 400 lines and loads. Eight bytes are too little for a
    // page, and the load is refused.
    const Case cases[] = {{whole.size() / 2, true}, {8, false}};
    for (const Case& c : cases) {
        std::vector<uint8_t> data(whole.begin(), whole.begin() + long(c.keep));
        fs::path path = folder_ / "short.tif";
        WriteFile(path, MakeFaxTiff({TiffPage{data, 400, true}}));
        auto loaded = Load(path);
        if (c.loads) {
            EXPECT_GT(loaded->Rows(), 3);
            EXPECT_LT(loaded->Rows(), 400);
            EXPECT_EQ(loaded->object.bmHeight, loaded->Rows());
        } else {
            EXPECT_EQ(int32_t(loaded->result), kTiffUnsupported);
            // A failure is negative as a whole 64-bit number: the low half carries the code and
            // the high half is -1.
            EXPECT_EQ(loaded->result >> 32, -1);
            EXPECT_EQ(loaded->bitmap, 0u);
        }
    }
}

TEST_F(TiffPageLoaderTest, DamagedLinesTakeTheLastGoodLineWhenAsked) {
    // A page whose third line ends at an EOL after 1000 pixels.
    Raster raster = TextRaster(200, 3);
    std::memset(raster.Row(1), 0x0F, 216);
    std::vector<uint8_t> page = {0x00, 0x80};
    uint8_t line[1024];
    for (int y = 0; y < raster.rows; ++y) {
        if (y == 2) {
            std::vector<uint8_t> cut = T4Bits().Runs({1000}).AlignedEol().Bytes();
            page.insert(page.end(), cut.begin(), cut.end());
            continue;
        }
        uint8_t* end = cod1(raster.Row(y), 216, line, 0);
        page.insert(page.end(), line, end);
    }
    fs::path path = folder_ / "damaged.tif";
    WriteFile(path, MakeFaxTiff({TiffPage{page, 200, true}}));
    auto plain = Load(path);
    ASSERT_EQ(plain->Rows(), 200);
    // The same file with option 0x400, which puts the last good line in place of a damaged one.
    // Without it the short line is kept as decoded.
    auto repaired = Load(path, 1, 0x400);
    ASSERT_EQ(repaired->Rows(), 200);
    EXPECT_EQ(0, std::memcmp(repaired->Row(2), repaired->Row(1), 216)) << "the last good line in its place";
    EXPECT_NE(0, std::memcmp(plain->Row(2), plain->Row(1), 216)) << "the decoded line as it came";
    // Lines before and after the damage must be the same in both loads, so the repair touches
    // nothing else at these places.
    for (int y : {0, 3, 199}) EXPECT_EQ(0, std::memcmp(plain->Row(y), repaired->Row(y), 216)) << y;
}

TEST_F(TiffPageLoaderTest, PageStillBeingWrittenIsReadPastItsRecordedLength) {
    Raster raster = TextRaster(300);
    fs::path path = folder_ / "growing.tif";
    // The data codes 300 lines while the page record claims 100, as when a file is read before its
    // tags are brought up to date.
    WriteFile(path, MakeFaxTiff({TiffPage{CodePage(raster), 100, true}}));
    EXPECT_EQ(Load(path)->Rows(), 100);
    // Option 0x10000 reads on past the recorded length; the plain load above stops at 100 lines.
    auto growing = Load(path, 1, 0x10000);
    // The 300 lines and the empty lines of the return to control after them, less the empty
    // lines cut short that follow another empty line.
    EXPECT_GE(growing->Rows(), 300);
    EXPECT_LE(growing->Rows(), 307);
    // Only the 300 real lines are compared; the few rows that may follow come from the end of the
    // page.
    for (int y = 0; y < 300; ++y) {
        std::vector<uint8_t> expected = AsBitmapRow(raster.Row(y), 216, 1, true);
        ASSERT_EQ(0, std::memcmp(growing->Row(y), expected.data(), 216)) << y;
    }
}

TEST_F(TiffPageLoaderTest, CallersBitmapTakesGroup3AndJpegPagesOfItsOwnGeometry) {
    fs::path path = folder_ / "fax.tif";
    TiffPageLayout layout;
    layout.height = 120;
    WriteTiff(path, {layout});
    void* bits = nullptr;
    HBITMAP mine = platform::CreateDibSection(1728, 120, 1, nullptr, 0, &bits);
    BITMAP object{};
    platform::GetBitmapObject(mine, &object);
    // With option 0x20000 the second argument is a BITMAP describing the caller's own bitmap, not
    // a cell for a new handle.
    int64_t result = HBitmapTiffPageLoad(path.c_str(), &object, 1, 0x20000);
    EXPECT_EQ(int32_t(result), 120);
    TiffPixels reference = ReadTiff(path);
    std::vector<uint8_t> top = AsBitmapRow(reference.Row(0), 216, 1, true);
    // The rows lie bottom up in memory, so the page's top line is the last of the 120, at 119 x
    // 216 bytes. This check has to come before bits is pointed at the second bitmap.
    EXPECT_EQ(0, std::memcmp(static_cast<uint8_t*>(bits) + 119 * 216, top.data(), 216));

    HBITMAP other = platform::CreateDibSection(1000, 120, 1, nullptr, 0, &bits);
    // 1000 pixels take 125 bytes, padded to 128 a row. The fill makes any write by the refused
    // load visible.
    std::memset(bits, 0x5A, 128 * 120);
    platform::GetBitmapObject(other, &object);
    EXPECT_EQ(int32_t(HBitmapTiffPageLoad(path.c_str(), &object, 1, 0x20000)), kTiffUnsupported);
    EXPECT_EQ(static_cast<uint8_t*>(bits)[0], 0x5A) << "the caller's bitmap is untouched";
    // Both bitmaps belong to the test and have to go before TearDown counts the live ones.
    platform::DeleteBitmap(mine);
    platform::DeleteBitmap(other);
}

TEST_F(TiffPageLoaderTest, FailuresLeaveTheOutputCellAlone) {
    fs::path path = folder_ / "fax.tif";
    WriteTiff(path, {TiffPageLayout{}});
    struct Case { std::string path; int page; int32_t code; };
    // Pages count from 1, so 0 is refused with the same code as page 2 of a one-page file. A file
    // that does not exist gives -1.
    const Case cases[] = {{path.string(), 2, kTiffNoSuchPage}, {path.string(), 0, kTiffNoSuchPage},
                          {(folder_ / "none.tif").string(), 1, -1}};
    for (const Case& c : cases) {
        // A made-up handle that a failed load must leave in place; a null start would not reveal a
        // null being stored.
        HBITMAP cell = 12345;
        int64_t result = HBitmapTiffPageLoad(c.path.c_str(), &cell, c.page, 0);
        EXPECT_EQ(int32_t(result), c.code) << c.path << " " << c.page;
        EXPECT_EQ(result >> 32, -1);
        EXPECT_EQ(cell, 12345u);
    }
}

}  // namespace
}  // namespace kxcore32::testing
