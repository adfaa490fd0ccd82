/*
 * Exports rectangles of a fax page through ExportGrp and checks the files by reading them back
 * with netpbm tools and libtiff. The fixture puts an inverted copy of a text raster into a global
 * memory block, and the pixel tests export from that block. What the readers return becomes a
 * Picture with 1 for black, so it compares bit for bit with a rectangle cut from the same raster.
 * The last test exports from a bitmap and looks at header fields, return codes and file size
 * instead of pixels.
 */
#include <gtest/gtest.h>
#include <tiffio.h>

#include "kxcore32/imaging/tests/imaging_fixtures.h"
#include "kxcore32/kxcore32.h"
#include "kxcore32/system/file_io.h"
#include "platform/gdi/memory_blocks.h"

namespace kxcore32::testing {
namespace {

// A netpbm file (P4, P5 or P6) as a 1-bit picture: black where the value is 0.
Picture ReadNetpbm(const std::string& bytes) {
    std::istringstream in(bytes);
    std::string magic;
    int w = 0, h = 0, maxval = 1;
    in >> magic >> w >> h;
    // P4 has no maxval field, so reading one would eat into its pixel bytes. The single get() that
    // follows takes the one whitespace byte that ends the header.
    if (magic != "P4") in >> maxval;
    in.get();
    Picture p = BlankPicture(w, h);
    for (int y = 0; y < h; ++y) {
        // P4 rows are packed with 1 for black and padded to whole bytes, so each row can go
        // straight into the picture as long as Stride() is that same byte count.
        if (magic == "P4") {
            in.read(reinterpret_cast<char*>(&p.bits[size_t(y) * p.Stride()]), p.Stride());
            continue;
        }
        for (int x = 0; x < w; ++x) {
            int channels = magic == "P6" ? 3 : 1, sum = 0;
            for (int c = 0; c < channels; ++c) sum += uint8_t(in.get());
            // A colour pixel is black only when all three samples are 0; any other colour counts
            // as white.
            p.Set(x, y, sum == 0);
        }
    }
    // A short read leaves the stream failed and gives an empty picture, which cannot equal the
    // expected one.
    return in ? p : Picture{};
}

Picture ReadTiffPicture(const fs::path& path) {
    Picture p;
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif) return p;
    uint32_t w = 0, h = 0;
    uint16_t photometric = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    p = BlankPicture(int(w), int(h));
    std::vector<uint8_t> line(size_t(TIFFScanlineSize(tif)));
    for (uint32_t y = 0; y < h; ++y) {
        if (TIFFReadScanline(tif, line.data(), y) < 0) {
            TIFFClose(tif);
            return Picture{};
        }
        for (int i = 0; i < p.Stride(); ++i) {
            // Min-is-black data has 0 for black and is inverted to the picture's convention;
            // min-is-white bytes already match it.
            p.bits[size_t(y) * p.Stride() + i] = photometric == PHOTOMETRIC_MINISBLACK ? uint8_t(~line[size_t(i)]) : line[size_t(i)];
        }
    }
    TIFFClose(tif);
    return p;
}

class PageExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        page_ = TextRaster(400);
        block_ = platform::GlobalAlloc(0, 216 * 400);
        auto* rows = static_cast<uint8_t*>(platform::GlobalLock(block_));
        for (size_t i = 0; i < page_.bits.size(); ++i) rows[i] = uint8_t(~page_.bits[i]);  // 1 = white
        platform::GlobalUnlock(block_);
    }
    void TearDown() override { platform::GlobalFree(block_); }

    // The rectangle of the page that the export should hold.
    Picture Expected(int x, int y, int w, int h) const {
        Picture p = BlankPicture(w, h);
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c) p.Set(c, r, page_.Pixel(y + r, x + c));
        return p;
    }

    Raster page_;
    HGLOBAL block_ = 0;
    TempFolder folder_;
};

TEST_F(PageExportTest, ExportedFilesShowTheRectangleInTheReferenceReaders) {
    struct Case { int32_t format; const char* name; const char* reader; };
    const Case cases[] = {
        {EXPORT_PCX, "page.pcx", "pcxtoppm"},
        {EXPORT_BMP, "page.bmp", "bmptopnm"},
        {EXPORT_TIFF, "page.tif", nullptr},
        {EXPORT_TIFF_PACKBITS, "packbits.tif", nullptr},
        {EXPORT_TIFF_MH, "mh.tif", nullptr},
    };
    // x = 100 is taken as 96 (whole bytes); an odd byte count (35) tests the PCX line padding.
    const Picture expected = Expected(96, 120, 280, 202);
    for (const Case& c : cases) {
        fs::path path = folder_ / c.name;
        ASSERT_EQ(ExportGrp(path.c_str(), 100, 120, 280, 202, block_, 1, c.format | EXPORT_REVERSE_POLARITY), 0);
        Picture got;
        if (c.reader) {
            std::string out;
            // The reader's messages are dropped so that out holds nothing but the netpbm bytes.
            ASSERT_EQ(RunTool("(" + std::string(c.reader) + " " + Quote(path) + " 2>/dev/null)", &out), 0) << c.name;
            got = ReadNetpbm(out);
        } else {
            ASSERT_EQ(RunTool("tiffinfo " + Quote(path) + " >/dev/null"), 0) << c.name;
            got = ReadTiffPicture(path);
        }
        EXPECT_TRUE(got == expected) << c.name << " " << got.width << "x" << got.height;
    }
}

TEST_F(PageExportTest, WithoutReversedPolarityThePictureIsNegative) {
    fs::path path = folder_ / "negative.bmp";
    ASSERT_EQ(ExportGrp(path.c_str(), 0, 0, 64, 40, block_, 1, EXPORT_BMP), 0);
    std::string out;
    ASSERT_EQ(RunTool("(bmptopnm " + Quote(path) + " 2>/dev/null)", &out), 0);
    Picture got = ReadNetpbm(out), positive = Expected(0, 0, 64, 40);
    ASSERT_EQ(got.bits.size(), positive.bits.size());
    // 64 pixels are exactly 8 bytes, so there are no padding bits and whole bytes can be compared
    // as complements.
    for (size_t i = 0; i < got.bits.size(); ++i) ASSERT_EQ(got.bits[i], uint8_t(~positive.bits[i]));
}

TEST_F(PageExportTest, BitmapExportsCarryTheResolutionAndUnknownFormatsAreRefused) {
    HBITMAP bitmap = CreateNeedBitmap(1728, 100, 1, 2040, 1960);
    fs::path path = folder_ / "fine.bmp";
    ASSERT_EQ(ExportGrp(path.c_str(), 0, 0, 1728, 100, bitmap, 0, EXPORT_BMP), 0);
    std::vector<uint8_t> bytes = ReadFile(path);
    ASSERT_GE(bytes.size(), 62u);
    // Offsets 38 and 42 hold the pixels per metre. Taken as tenths of a dot per inch, 2040 and
    // 1960 give about 8031.5 and 7716.5, and the expected values are the next whole numbers up.
    // The pixels start at 62: 14 bytes of file header, 40 of info header and 8 for two palette
    // entries.
    EXPECT_EQ(LoadLe32(&bytes[38]), 8032u);
    EXPECT_EQ(LoadLe32(&bytes[42]), 7717u);
    EXPECT_EQ(LoadLe32(&bytes[10]), 62u);
    // The refusal comes after the destination has been created, so an empty file stays behind. Its
    // size is read before the next export uses the same path.
    EXPECT_EQ(ExportGrp((folder_ / "x.bin").c_str(), 0, 0, 8, 8, bitmap, 0, 7), 156);
    EXPECT_EQ(fs::file_size(folder_ / "x.bin"), 0u);
    EXPECT_EQ(ExportGrp((folder_ / "x.bin").c_str(), 0, 0, 8, 8, 999, 0, EXPORT_PCX), 253);
    EXPECT_EQ(ExportGrp((folder_ / "no" / "x.bin").c_str(), 0, 0, 8, 8, bitmap, 0, EXPORT_PCX), -13);
    platform::DeleteBitmap(bitmap);
}

}  // namespace
}  // namespace kxcore32::testing
