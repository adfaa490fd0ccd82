/*
 * Runs the two TIFF page writers on generated bitmaps and reads the result back with libtiff, its
 * command line tools and the suite's own decoder. MakeBitmap supplies the input and AsTiffRows
 * turns the same bitmap into the rows a correct file must hold, so expected and written pixels
 * meet in one form. SaveBitmap2Tiff works on a libtiff handle, while SaveBitmap2BodyMyTiff writes
 * bare page data to a descriptor, around which AppendOwnPage builds the header and page blocks.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include "kxcore32/documents/fax_page_decoder.h"
#include "kxcore32/tiffpdf/tests/tiff_fixtures.h"
#include "kxcore32/tiffpdf/tiff_pages.h"
#include "platform/gdi/bitmap.h"

namespace kxcore32::testing {
namespace {

// A bitmap of the given depth with a pattern in it, and its dimension set.
HBITMAP MakeBitmap(int width, int height, int bits, int32_t cx = 2040, int32_t cy = 1960, uint32_t seed = 1) {
    void* raw = nullptr;
    HBITMAP bitmap = platform::CreateDibSection(width, height, bits, nullptr, 0, &raw);
    BITMAP object{};
    platform::GetBitmapObject(bitmap, &object);
    auto* p = static_cast<uint8_t*>(raw);
    std::mt19937 rng(seed);
    for (int y = 0; y < height; ++y) {
        // Runs over the whole stride, so padding bytes at the end of a row are filled too.
        for (int i = 0; i < object.bmWidthBytes; ++i) {
            // One bit: cells of 3 bytes by 6 rows, one cell in four random and the others 0xFF. In
            // row 0 bytes 0 to 2 are random and 3 to 11 are 0xFF; in row 6 the random cell moves
            // to bytes 9 to 11. Other depths get a slow ramp, which a lossy codec can reproduce
            // closely.
            p[size_t(y) * object.bmWidthBytes + i] =
                bits == 1 ? uint8_t(((y / 6 + i / 3) % 4) ? 0xFF : rng()) : uint8_t((i + y * 3) / 2);
        }
    }
    platform::SetBitmapDimension(bitmap, cx, cy, nullptr);
    return bitmap;
}

// The bitmap's rows from the top as TIFF scanlines (1 bit: 1 = black; 24 bits: RGB).
TiffPixels AsTiffRows(HBITMAP bitmap, int step = 1) {
    BITMAP bm{};
    platform::GetBitmapObject(bitmap, &bm);
    TiffPixels p;
    p.width = uint32_t(bm.bmWidth);
    // Rounded up to whole bytes without the stride's padding: 1728 pixels of 1 bit give 216 bytes,
    // 320 pixels of 24 bits give 960.
    p.rowBytes = (size_t(bm.bmWidth) * bm.bmBitsPixel + 7) / 8;
    for (int top = 0; top < bm.bmHeight; top += step) {
        // The rows are stored bottom up, so top 0 is the last row in memory.
        const uint8_t* row = static_cast<const uint8_t*>(bm.bmBits) + size_t(bm.bmHeight - 1 - top) * bm.bmWidthBytes;
        std::vector<uint8_t> out(row, row + p.rowBytes);
        if (bm.bmBitsPixel == 1) for (auto& b : out) b = uint8_t(~b);
        // The bitmap keeps blue first; swapping the outer bytes of each triple gives RGB.
        if (bm.bmBitsPixel == 24) for (size_t i = 0; i + 2 < out.size(); i += 3) std::swap(out[i], out[i + 2]);
        p.bytes.insert(p.bytes.end(), out.begin(), out.end());
        ++p.height;
    }
    return p;
}

bool SameRows(const TiffPixels& a, const TiffPixels& b) {
    return a.height == b.height && a.rowBytes == b.rowBytes && a.bytes == b.bytes;
}

double MeanDifference(const TiffPixels& a, const TiffPixels& b) {
    // Sizes that differ, or no data, count as a huge difference, so an empty result cannot pass as
    // a perfect match or divide by zero.
    if (a.bytes.size() != b.bytes.size() || a.bytes.empty()) return 1e9;
    double sum = 0;
    for (size_t i = 0; i < a.bytes.size(); ++i) sum += std::abs(int(a.bytes[i]) - int(b.bytes[i]));
    return sum / double(a.bytes.size());
}

class TiffPageWriterTest : public ::testing::Test {
protected:
    TempFolder folder_;
};

TEST_F(TiffPageWriterTest, SaveBitmap2TiffWritesEveryDepthWithEveryCodec) {
    // `lossless` selects the check: exact rows, or a mean difference per byte below 4 for
    // compression 7.
    struct Case { int bits; int compression; bool lossless; };
    const Case cases[] = {
        {1, 1, true}, {1, 3, true}, {1, 4, true}, {1, 5, true}, {1, 32773, true},
        {8, 1, true}, {8, 5, true}, {8, 32773, true}, {8, 7, false},
        {24, 1, true}, {24, 5, true}, {24, 32773, true}, {24, 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits, compression " + std::to_string(c.compression));
        int width = c.bits == 1 ? 1728 : 320;
        // The bitmap dimension carries the resolution times ten: 3000 here must come out as 300
        // pixels per inch.
        HBITMAP bitmap = MakeBitmap(width, 96, c.bits, 3000, 3000);
        fs::path path = folder_ / "out.tif";
        TIFF* tif = TIFFOpen(path.c_str(), "w");
        // After success the handle is still open, and the caller writes the directory and closes
        // it; after a refusal it must not touch the handle again.
        ASSERT_EQ(SaveBitmap2Tiff(bitmap, tif, c.compression, 0, 90, PHOTOMETRIC_YCBCR), 0);
        TIFFWriteDirectory(tif);
        TIFFClose(tif);
        TiffPixels written = ReadTiff(path);
        TiffPixels source = AsTiffRows(bitmap);
        if (c.lossless) {
            EXPECT_TRUE(SameRows(written, source));
        } else {
            EXPECT_LT(MeanDifference(written, source), 4.0);
        }
        std::string info;
        EXPECT_EQ(RunTool("tiffinfo " + Quote(path), &info), 0) << info;
        EXPECT_NE(info.find("Resolution: 300, 300 pixels/inch"), std::string::npos) << info;
        bool fax = c.compression == 3 || c.compression == 4;
        EXPECT_NE(info.find(fax ? "FillOrder: lsb-to-msb" : "FillOrder: msb-to-lsb"), std::string::npos) << info;
        // Leaves out the first letter so that both "Error" and "error" are found.
        EXPECT_EQ(info.find("rror"), std::string::npos) << info;
        platform::DeleteBitmap(bitmap);
    }
}

TEST_F(TiffPageWriterTest, WritersRefuseWhatIsNoBitmap) {
    fs::path path = folder_ / "out.tif";
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    EXPECT_EQ(SaveBitmap2Tiff(0xDEAD, tif, 3, 0, 75, 0), kTiffWriterNoBitmap);  // closes the handle
    // A real bitmap, but of a depth the writer does not take.
    HBITMAP fourBits = platform::CreateDibSection(16, 16, 4, nullptr, 0, nullptr);
    int fd = open((folder_ / "body").c_str(), O_CREAT | O_RDWR, 0600);
    int32_t used = -1;
    EXPECT_EQ(SaveBitmap2BodyMyTiff(fourBits, fd, 3, 0, 75, 0, &used), kTiffWriterNoBitmap);
    EXPECT_EQ(lseek(fd, 0, SEEK_END), 0) << "nothing reaches the file";
    close(fd);
    platform::DeleteBitmap(fourBits);
}

// Appends a page to a fax document in the suite's own layout (the file header, then each page's
// block followed by its data), the data written by SaveBitmap2BodyMyTiff.
void AppendOwnPage(int fd, HBITMAP bitmap, int compression, int t4Options, uint16_t index, uint16_t total,
                   bool last) {
    // Writes a placeholder block, then the strip, then the real block over the placeholder,
    // because the strip's length and the next page's offset are known only once the data is
    // written. An ASSERT that fails here ends this helper but not the test that called it.
    off_t block = lseek(fd, 0, SEEK_END);
    if (block == 0) {
        FaxTiffHeader header = MakeFaxTiffHeader(FaxTiffPageValues{});
        // Only the header's first FAX_TIFF_FIRST_IFD bytes are written, so that the first page
        // block starts exactly there.
        ASSERT_EQ(write(fd, &header, FAX_TIFF_FIRST_IFD), FAX_TIFF_FIRST_IFD);
        block = FAX_TIFF_FIRST_IFD;
    }
    FaxTiffPageBlock placeholder{};
    ASSERT_EQ(write(fd, &placeholder, sizeof placeholder), ssize_t(sizeof placeholder));
    int32_t used = -1;
    ASSERT_EQ(SaveBitmap2BodyMyTiff(bitmap, fd, compression, t4Options, 75, 0, &used), 0);
    EXPECT_EQ(used, PHOTOMETRIC_MINISWHITE);
    off_t end = lseek(fd, 0, SEEK_END);
    BITMAP bm{};
    platform::GetBitmapObject(bitmap, &bm);
    BitmapSize dimension{};
    platform::GetBitmapDimension(bitmap, &dimension);
    // A nonzero top byte in cy marks a page whose lines were doubled on loading; the low 24 bits
    // hold the resolution.
    bool doubled = dimension.cy >> 24;
    FaxTiffPageValues v;
    v.lines = uint32_t(doubled ? bm.bmHeight / 2 : bm.bmHeight);
    v.stripBytes = uint32_t(end - block - FAX_TIFF_PAGE_BLOCK_BYTES);
    // The resolution is halved along with the lines: 1960 counts as fine, but a doubled page with
    // 1960 gives 980 and does not.
    v.fine = (dimension.cy & 0xFFFFFF) / (doubled ? 2 : 1) > 1000;
    v.pageIndex = index;
    v.pageTotal = total;
    // The next page's block will be appended at the present end of the file; 0 ends the chain.
    v.nextIfd = last ? 0 : uint32_t(end);
    FaxTiffPageBlock page = MakeFaxTiffPageBlock(uint32_t(block), v);
    page.entries[kFaxTiffT4Options].value = uint32_t(t4Options);
    ASSERT_EQ(pwrite(fd, &page, sizeof page, block), ssize_t(sizeof page));
}

TEST_F(TiffPageWriterTest, BodyWriterAppendsOnlyTheStripToTheOwnLayout) {
    fs::path path = folder_ / "doc.tif";
    int fd = open(path.c_str(), O_CREAT | O_RDWR | O_TRUNC, 0600);
    // Heights and seeds differ, so pages that are swapped or repeated show up in the comparison.
    std::vector<HBITMAP> pages = {MakeBitmap(1728, 300, 1, 2040, 1960, 1), MakeBitmap(1728, 200, 1, 2040, 1960, 2),
                                  MakeBitmap(1728, 250, 1, 2040, 1960, 3)};
    for (size_t i = 0; i < pages.size(); ++i) {
        AppendOwnPage(fd, pages[i], COMPRESSION_CCITTFAX3, GROUP3OPT_FILLBITS, uint16_t(i), 3, i + 1 == pages.size());
    }
    close(fd);
    // libtiff's tools read it page for page.
    std::string log;
    // With -D tiffinfo also decodes the image data, so damaged strips are noticed and not just bad
    // tags.
    EXPECT_EQ(RunTool("tiffinfo -D " + Quote(path) + " > /dev/null", &log), 0) << log;
    EXPECT_EQ(log.find("rror"), std::string::npos) << log;
    fs::path copy = folder_ / "copy.tif";
    EXPECT_EQ(RunTool("tiffcp -c none " + Quote(path) + " " + Quote(copy), &log), 0) << log;
    EXPECT_EQ(log.find("rror"), std::string::npos) << log;
    for (size_t i = 0; i < pages.size(); ++i) {
        EXPECT_TRUE(SameRows(ReadTiff(copy, int(i) + 1), AsTiffRows(pages[i]))) << "page " << i + 1;
    }
    // So does the suite's own reader and decoder.
    EXPECT_EQ(GetFaxInfo(path.c_str()), PACKED_FAX_INFO(300, 3, FAX_ATTR_FINE));
    // Room for 300 rows of 216 bytes, the tallest of the three pages.
    std::vector<uint8_t> raster(216 * 300), block(16384);
    // Page 2 has 200 lines, fewer than the 300 asked for, and the result is the number really
    // decoded.
    ASSERT_EQ(DecodeFaxPage(path.c_str(), block.data(), raster.data(), 2, 1, 300, 0, 0), 200);
    TiffPixels second = AsTiffRows(pages[1]);
    // The decoder's raster has the opposite polarity to the TIFF rows, hence the inversion.
    for (size_t i = 0; i < second.bytes.size(); ++i) ASSERT_EQ(raster[i], uint8_t(~second.bytes[i])) << i;
    for (HBITMAP page : pages) platform::DeleteBitmap(page);
}

TEST_F(TiffPageWriterTest, NormalPageLoadedDoubledIsWrittenBackWithItsOwnLines) {
    fs::path source = folder_ / "normal.tif";
    TiffPageLayout layout;
    // At 98 lines per inch the loader doubles each line, so 1100 lines become the 2200 expected
    // below.
    layout.height = 1100;
    layout.y = 98;
    WriteTiff(source, {layout});
    HBITMAP loaded = 0;
    ASSERT_EQ(int32_t(HBitmapTiffPageLoad(source.c_str(), &loaded, 1, 0)), 2200);
    fs::path path = folder_ / "back.tif";
    int fd = open(path.c_str(), O_CREAT | O_RDWR | O_TRUNC, 0600);
    AppendOwnPage(fd, loaded, COMPRESSION_CCITTFAX3, 0, 0, 1, true);
    close(fd);
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    uint32_t length = 0;
    float y = 0;
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &length);
    TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y);
    TIFFClose(tif);
    EXPECT_EQ(length, 1100u);
    EXPECT_EQ(y, 98.0f);
    // The pixels must match as well: a right line count alone would not show that the doubled
    // lines were dropped and not, say, the lower half of the page.
    EXPECT_TRUE(SameRows(ReadTiff(path), ReadTiff(source)));

    // SaveBitmap2Tiff writes the same lines and resolution into a file libtiff lays out.
    fs::path direct = folder_ / "direct.tif";
    tif = TIFFOpen(direct.c_str(), "w");
    ASSERT_EQ(SaveBitmap2Tiff(loaded, tif, COMPRESSION_CCITTFAX4, 0, 75, 0), 0);
    TIFFWriteDirectory(tif);
    TIFFClose(tif);
    EXPECT_TRUE(SameRows(ReadTiff(direct), ReadTiff(source)));
    platform::DeleteBitmap(loaded);
}

TEST_F(TiffPageWriterTest, BodyWriterJpegStripIsAWholeStream) {
    HBITMAP colour = MakeBitmap(320, 120, 24, 2000, 2000);
    fs::path path = folder_ / "colour.body";
    int fd = open(path.c_str(), O_CREAT | O_RDWR | O_TRUNC, 0600);
    int32_t used = -1;
    ASSERT_EQ(SaveBitmap2BodyMyTiff(colour, fd, COMPRESSION_JPEG, 0, 40, PHOTOMETRIC_YCBCR, &used), 0);
    close(fd);
    EXPECT_EQ(used, PHOTOMETRIC_YCBCR);
    std::vector<uint8_t> data = ReadFile(path);
    // Makes sure the two marker bytes exist before they are read.
    ASSERT_GT(data.size(), 4u);
    EXPECT_EQ(data[0], 0xFF);
    EXPECT_EQ(data[1], 0xD8) << "starts with the JPEG start-of-image marker";
    fs::path jpg = folder_ / "colour.jpg", ppm = folder_ / "colour.ppm";
    // The strip's bytes alone become a .jpg, which decodes only if the quantization and Huffman
    // tables are in the stream and not in a TIFF tag.
    WriteFile(jpg, data);
    std::string log;
    EXPECT_EQ(RunTool("jpegtopnm " + Quote(jpg) + " > " + Quote(ppm), &log), 0) << log;
    platform::DeleteBitmap(colour);
}

}  // namespace
}  // namespace kxcore32::testing
