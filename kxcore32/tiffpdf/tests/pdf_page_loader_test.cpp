/*
 * Pages of PDFs made by Convert are loaded as bitmaps through pdf::PdfPageLoad and compared with
 * what libtiff decodes from the TIFF behind them. The fixture's Made writes the TIFF and converts
 * it; LoadPdfPage then loads one page, and BitmapSample picks single samples out of it. Both files
 * stay in the test's folder, so the reference can still be read after the conversion. Live bitmaps
 * are counted before and after the test, so a loaded page has to be gone when the test body ends.
 */
#include <gtest/gtest.h>

#include "kxcore32/tiffpdf/pdf_reader.h"
#include "kxcore32/tiffpdf/tests/loaded_page.h"
#include "kxcore32/tiffpdf/tests/pdf_fixtures.h"
#include "platform/gdi/bitmap.h"

namespace kxcore32::testing {
namespace {

std::unique_ptr<LoadedPage> LoadPdfPage(const fs::path& pdf, int page = 1) {
    auto loaded = std::make_unique<LoadedPage>();
    loaded->result = pdf::PdfPageLoad(pdf.c_str(), &loaded->bitmap, page, 0);
    loaded->Describe();
    return loaded;
}

// The bitmap's value of a pixel: grey 0-255 (1 bit: 0 or 255), or one of B, G, R.
int BitmapSample(const LoadedPage& page, int x, int top, int channel) {
    const uint8_t* row = page.Row(top);
    switch (page.object.bmBitsPixel) {
    // The leftmost pixel is the top bit of its byte: x = 10 is in byte 1, shifted right by 7 - 2 =
    // 5.
    case 1: return ((row[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0;
    case 8: return row[x];
    // Channel 0 is red, as in the reference, but the bytes lie blue first: x = 4, channel 0 is
    // byte 12 + 2 = 14.
    default: return row[x * 3 + (2 - channel)];
    }
}

class PdfPageLoaderTest : public ::testing::Test {
protected:
    void SetUp() override { before_ = platform::LiveBitmapCount(); }
    void TearDown() override { EXPECT_EQ(platform::LiveBitmapCount(), before_) << "a bitmap leaked"; }
    // Overwrites the same two files on each call, so a reference has to be read before the next
    // one.
    fs::path Made(const TiffPageLayout& layout) {
        WriteFixture(tif_, {{layout, {}}});
        EXPECT_EQ(Convert(pdf_, tif_), 0);
        return pdf_;
    }
    TempFolder folder_;
    fs::path tif_ = folder_ / "in.tif", pdf_ = folder_ / "out.pdf";
    size_t before_ = 0;
};

struct LoadCase {
    const char* name;
    TiffPageLayout layout;
    int bitsPerPixel;
    int largestDifference;
};

// The resolution is set for one-bit pages only; grey and colour pages keep the one from PageOf.
TiffPageLayout PageLayout(uint16_t compression, uint16_t bits, uint16_t samples, uint16_t photometric, float y = 196) {
    TiffPageLayout s = PageOf(compression, bits, samples, photometric, 120);
    if (bits == 1) s.y = y;
    return s;
}

TEST_F(PdfPageLoaderTest, LoadedPagesHoldLibtiffsPixelsTheRightWayRound) {
    const LoadCase cases[] = {
        {"group 3 fine", PageLayout(COMPRESSION_CCITTFAX3, 1, 1, PHOTOMETRIC_MINISWHITE), 1, 0},
        {"group 4 fine", PageLayout(COMPRESSION_CCITTFAX4, 1, 1, PHOTOMETRIC_MINISWHITE), 1, 0},
        {"min-is-black group 4 (BlackIs1)", PageLayout(COMPRESSION_CCITTFAX4, 1, 1, PHOTOMETRIC_MINISBLACK), 1, 0},
        {"min-is-black packbits", PageLayout(COMPRESSION_PACKBITS, 1, 1, PHOTOMETRIC_MINISBLACK), 1, 0},
        {"grey", PageLayout(COMPRESSION_NONE, 8, 1, PHOTOMETRIC_MINISBLACK), 8, 0},
        {"min-is-white grey (Decode)", PageLayout(COMPRESSION_NONE, 8, 1, PHOTOMETRIC_MINISWHITE), 8, 0},
        {"lzw grey", PageLayout(COMPRESSION_LZW, 8, 1, PHOTOMETRIC_MINISBLACK), 8, 0},
        {"rgb", PageLayout(COMPRESSION_NONE, 8, 3, PHOTOMETRIC_RGB), 24, 0},
        {"lzw rgb", PageLayout(COMPRESSION_LZW, 8, 3, PHOTOMETRIC_RGB), 24, 0},
        {"jpeg ycbcr", PageLayout(COMPRESSION_JPEG, 8, 3, PHOTOMETRIC_YCBCR), 24, 2},
        {"jpeg rgb samples", PageLayout(COMPRESSION_JPEG, 8, 3, PHOTOMETRIC_RGB), 24, 2},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        Made(c.layout);
        Reference reference;
        reference.pixels = ReadTiff(tif_);
        reference.bits = c.layout.bits;
        reference.samples = c.bitsPerPixel == 24 ? 3 : 1;
        reference.photometric = c.layout.photometric;
        auto page = LoadPdfPage(pdf_);
        ASSERT_GT(page->result, 0);
        ASSERT_EQ(page->object.bmBitsPixel, c.bitsPerPixel);
        ASSERT_EQ(page->Rows(), int(c.layout.height));
        ASSERT_EQ(page->object.bmWidth, int(c.layout.width));
        int largest = 0;
        for (int y = 0; y < int(c.layout.height); ++y) {
            for (int x = 0; x < int(c.layout.width); ++x) {
                for (int ch = 0; ch < reference.samples; ++ch) {
                    // Keeps the worst difference of the whole page, so one wrong pixel is enough
                    // to fail a case whose limit is 0.
                    largest = std::max(largest, std::abs(BitmapSample(*page, x, y, ch) - reference.Sample(x, y, ch)));
                }
            }
        }
        EXPECT_LE(largest, c.largestDifference);
    }
}

TEST_F(PdfPageLoaderTest, NormalFaxPageIsDoubledWithItsResolutionAndClass) {
    TiffPageLayout layout = PageLayout(COMPRESSION_CCITTFAX3, 1, 1, PHOTOMETRIC_MINISWHITE, 98);
    layout.t4Options = 1;
    Made(layout);
    TiffPixels reference = ReadTiff(tif_);
    auto page = LoadPdfPage(pdf_);
    EXPECT_EQ(page->Rows(), 240);
    EXPECT_EQ(page->object.bmHeight, 240);
    EXPECT_EQ(page->dimension.cx, 2040);
    EXPECT_EQ(page->dimension.cy, 1960 | (1 << 24));
    EXPECT_EQ(page->Attribute(), 0x40);
    EXPECT_EQ(page->CodingClass(), 4);
    for (int y = 0; y < 120; ++y) {
        for (int copy = 0; copy < 2; ++copy) {
            for (int i = 0; i < 216; ++i) {
                ASSERT_EQ(page->Row(2 * y + copy)[i], uint8_t(~reference.Row(uint32_t(y))[i])) << y;
            }
        }
    }
}

TEST_F(PdfPageLoaderTest, PageWhoseDataWasCutShortGivesTheLinesDecoded) {
    TiffPageLayout layout = PageLayout(COMPRESSION_CCITTFAX4, 1, 1, PHOTOMETRIC_MINISWHITE);
    layout.height = 400;
    Made(layout);
    FaxPageInfo info{};
    ASSERT_EQ(pdf::ReadOwnPdf(pdf_.c_str(), 1, &info, nullptr), 0);
    // The image's length object says a quarter of the data.
    std::string text = PdfText(pdf_);
    std::string full = std::to_string(info.dataLength) + "\rendobj";
    std::string cut = std::to_string(info.dataLength / 4);
    // The shorter number is padded with carriage returns to the old width, so no later offset
    // moves: "2400" becomes "600" and one return. The 7 is the length of "\rendobj".
    cut += std::string(full.size() - 7 - cut.size(), '\r') + "\rendobj";
    size_t at = text.rfind(full);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, full.size(), cut);
    WriteFile(pdf_, std::vector<uint8_t>(text.begin(), text.end()));
    auto page = LoadPdfPage(pdf_);
    // Where the decoder stops depends on the coded data, so the test sets bounds instead of an
    // exact row count.
    EXPECT_GE(page->Rows(), 3);
    EXPECT_LT(page->Rows(), 400);
    EXPECT_EQ(page->object.bmHeight, page->Rows());
}

TEST_F(PdfPageLoaderTest, ReaderErrorsComeBackWithAllOnesAbove) {
    Made(PageLayout(COMPRESSION_CCITTFAX4, 1, 1, PHOTOMETRIC_MINISWHITE));
    auto page = LoadPdfPage(pdf_, 2);
    // The low half is -10 as 32 bits, 0xFFFFFFF6; with ones above, the whole value is also -10 as
    // a signed 64-bit number.
    EXPECT_EQ(page->result, int64_t(uint64_t(uint32_t(-10)) | (uint64_t(0xFFFFFFFFu) << 32)));
    EXPECT_EQ(page->bitmap, 0u);
}

}  // namespace
}  // namespace kxcore32::testing
