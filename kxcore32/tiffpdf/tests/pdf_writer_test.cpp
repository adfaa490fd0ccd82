/*
 * TIFF files are converted to PDF with Convert and the result is checked from outside: qpdf judges
 * its structure, the PDF tools list its images and fields, and a rendered page is compared with
 * the TIFF's own pixels. Tables of page kinds drive the two parameterised suites; the remaining
 * tests look for exact text in the file, such as object numbers, boxes and filters, or for the
 * negative code of a failed conversion and the absence of a leftover file. Two tests run Convert
 * in a forked child, so that a file size limit or a small mounted disk does not touch the test
 * process.
 */
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "kxcore32/tiffpdf/tests/pdf_fixtures.h"

namespace kxcore32::testing {
namespace {

std::function<void(TIFF*)> GreyColourMap() {
    return [](TIFF* tif) {
        static std::vector<uint16_t> red(256), green(256), blue(256);
        for (int i = 0; i < 256; ++i) {
            // Multiplying by 257 spreads 8 bits over the 16 of a TIFF colour map: 255 becomes
            // 65535. Entry 40 is red 215, green 280 & 255 = 24 and blue 120 before scaling. The
            // render test builds its palette from the same formulas, so both have to change
            // together.
            red[size_t(i)] = uint16_t((255 - i) * 257);
            green[size_t(i)] = uint16_t(((i * 7) & 255) * 257);
            blue[size_t(i)] = uint16_t(((i * 3) & 255) * 257);
        }
        // libtiff takes as many entries as the depth set so far has.
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    };
}

struct PageKind {
    const char* name;
    TiffPageLayout layout;
    std::function<void(TIFF*)> tags;
    const char* encoding;  // pdfimages -list ("image" for LZW and no filter)
    // An empty string means that the file must hold no /Filter at all.
    const char* filter;    // in the image dictionary
    const char* colour;
    int bitsPerComponent;
    int largestDifference;  // 0: the render equals libtiff's pixels
};

TiffPageLayout Layout(uint16_t compression, uint16_t bits, uint16_t samples, uint16_t photometric,
                  uint32_t rowsPerStrip = 0, uint32_t t4Options = 0) {
    TiffPageLayout s = PageOf(compression, bits, samples, photometric);
    s.rowsPerStrip = rowsPerStrip;
    s.t4Options = t4Options;
    return s;
}

// The table fixes which pages keep their coding. PackBits bilevel data comes out as CCITT. LZW in
// one strip stays /LZWDecode, but in strips of 100 rows or with a predictor it is stored without a
// filter. JPEG stays JPEG in strips too, and the JPEG rows are the ones that allow a difference.
const PageKind kKinds[] = {
    {"Group3OneDimensional", Layout(COMPRESSION_CCITTFAX3, 1, 1, PHOTOMETRIC_MINISWHITE), {}, "ccitt", "/CCITTFaxDecode", "gray", 1, 0},
    {"Group3TwoDimensional", Layout(COMPRESSION_CCITTFAX3, 1, 1, PHOTOMETRIC_MINISWHITE, 0, 1), {}, "ccitt", "/CCITTFaxDecode", "gray", 1, 0},
    {"Group4", Layout(COMPRESSION_CCITTFAX4, 1, 1, PHOTOMETRIC_MINISWHITE), {}, "ccitt", "/CCITTFaxDecode", "gray", 1, 0},
    {"Group3InStrips", Layout(COMPRESSION_CCITTFAX3, 1, 1, PHOTOMETRIC_MINISWHITE, 50), {}, "ccitt", "/CCITTFaxDecode", "gray", 1, 0},
    {"MinIsBlackBilevel", Layout(COMPRESSION_CCITTFAX4, 1, 1, PHOTOMETRIC_MINISBLACK), {}, "ccitt", "/CCITTFaxDecode", "gray", 1, 0},
    {"PackBitsBilevel", Layout(COMPRESSION_PACKBITS, 1, 1, PHOTOMETRIC_MINISWHITE), {}, "ccitt", "/CCITTFaxDecode", "gray", 1, 0},
    {"LzwGrey", Layout(COMPRESSION_LZW, 8, 1, PHOTOMETRIC_MINISBLACK), {}, "image", "/LZWDecode", "gray", 8, 0},
    {"LzwRgb", Layout(COMPRESSION_LZW, 8, 3, PHOTOMETRIC_RGB), {}, "image", "/LZWDecode", "rgb", 8, 0},
    {"LzwRgbInStrips", Layout(COMPRESSION_LZW, 8, 3, PHOTOMETRIC_RGB, 100), {}, "image", "", "rgb", 8, 0},
    {"LzwRgbWithPredictor", Layout(COMPRESSION_LZW, 8, 3, PHOTOMETRIC_RGB),
     [](TIFF* tif) {
         // The codec's tag exists once the compression is set.
         TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
         TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
     },
     "image", "", "rgb", 8, 0},
    {"MinIsWhiteGrey", Layout(COMPRESSION_NONE, 8, 1, PHOTOMETRIC_MINISWHITE), {}, "image", "", "gray", 8, 0},
    {"Palette", Layout(COMPRESSION_NONE, 8, 1, PHOTOMETRIC_PALETTE), GreyColourMap(), "image", "", "index", 8, 0},
    {"JpegOneStrip", Layout(COMPRESSION_JPEG, 8, 3, PHOTOMETRIC_YCBCR), {}, "jpeg", "/DCTDecode", "rgb", 8, 48},
    {"JpegInStrips", Layout(COMPRESSION_JPEG, 8, 3, PHOTOMETRIC_YCBCR, 32), {}, "jpeg", "/DCTDecode", "rgb", 8, 48},
    {"JpegGrey", Layout(COMPRESSION_JPEG, 8, 1, PHOTOMETRIC_MINISBLACK, 48), {}, "jpeg", "/DCTDecode", "gray", 8, 24},
    {"JpegRgbSamples", Layout(COMPRESSION_JPEG, 8, 3, PHOTOMETRIC_RGB, 64), {}, "jpeg", "/DCTDecode", "rgb", 8, 48},
};

// GoogleTest finds this by argument lookup and prints the kind's name in a failure instead of the
// bytes of the struct.
void PrintTo(const PageKind& kind, std::ostream* out) { *out << kind.name; }

class PdfPageKindTest : public ::testing::TestWithParam<PageKind> {
protected:
    TempFolder folder_;
};

TEST_P(PdfPageKindTest, PdfPassesQpdfAndRendersToLibtiffsPixels) {
    const PageKind& kind = GetParam();
    fs::path tif = folder_ / "page.tif", pdf = folder_ / "page.pdf";
    WriteFixture(tif, {{kind.layout, kind.tags}});
    ASSERT_EQ(Convert(pdf, tif, "From fax: 123"), 0);
    std::string report;
    EXPECT_TRUE(QpdfAccepts(pdf, &report)) << report;
    EXPECT_EQ(PdfInfoField(pdf, "Pages"), "1");
    EXPECT_EQ(PdfInfoField(pdf, "Subject"), "From fax: 123");
    auto images = ListImages(pdf);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].encoding, kind.encoding);
    std::string text = PdfText(pdf);
    if (*kind.filter) {
        EXPECT_NE(text.find(std::string("/Filter ") + kind.filter), std::string::npos);
    } else {
        EXPECT_EQ(text.find("/Filter"), std::string::npos);
    }
    EXPECT_EQ(images[0].colour, kind.colour);
    EXPECT_EQ(images[0].bpc, kind.bitsPerComponent);
    EXPECT_EQ(images[0].width, int(kind.layout.width));
    EXPECT_EQ(images[0].height, int(kind.layout.height));

    Reference reference;
    reference.pixels = ReadTiff(tif);
    reference.bits = kind.layout.bits;
    // Counts the samples of the decoded reference, so YCbCr is three whatever the layout says; a
    // palette page stays at one and is looked up in the palette below.
    reference.samples = kind.layout.samples == 3 || kind.layout.photometric == PHOTOMETRIC_YCBCR ? 3 : kind.layout.samples;
    reference.photometric = kind.layout.photometric;
    if (kind.layout.photometric == PHOTOMETRIC_PALETTE) {
        // The 8-bit values of GreyColourMap as red, green, blue triples, without the factor 257.
        for (int i = 0; i < 256; ++i) reference.palette.insert(reference.palette.end(), {uint8_t(255 - i), uint8_t((i * 7) & 255), uint8_t((i * 3) & 255)});
    }
    // A palette page has one sample but needs a colour render, otherwise its red, green and blue
    // could not be compared.
    const bool colour = reference.samples == 3 || kind.layout.photometric == PHOTOMETRIC_PALETTE;
    // Rendering at the page's own resolution gives one output pixel for each image pixel, which
    // the size check below relies on.
    Rendered rendered = RenderPage(pdf, 1, kind.layout.x, kind.layout.y, colour);
    Difference d = Compare(rendered, reference);
    ASSERT_TRUE(d.sizeMatches) << rendered.width << " x " << rendered.height;
    EXPECT_LE(d.largest, kind.largestDifference) << "mean " << d.mean;
    // The average must stay far below the worst pixel: 48 allows a mean of 6, 24 allows 3, and 0
    // allows none.
    EXPECT_LE(d.mean, kind.largestDifference / 8.0);
}

// The kind's name becomes part of the test name, so names in the table must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, PdfPageKindTest, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

class PdfWriterTest : public ::testing::Test {
protected:
    TempFolder folder_;
    fs::path tif_ = folder_ / "in.tif";
    fs::path pdf_ = folder_ / "out.pdf";
};

TEST_F(PdfWriterTest, FaxPageOfTheExampleHasItsSizeObjectsAndCcittParameters) {
    TiffPageLayout layout;
    layout.height = 1100;
    layout.y = 98;
    layout.t4Options = 1;
    WriteFixture(tif_, {{layout, {}}});
    ASSERT_EQ(Convert(pdf_, tif_, "From fax: 1"), 0);
    std::string text = PdfText(pdf_);
    // These 16 bytes are the whole header, so object 1 begins at offset 16, the same number as in
    // the first used cross-reference entry below.
    EXPECT_EQ(text.substr(0, 16), "%PDF-1.2\r%\xE2\xE3\xCF\xD3\r\n");
    EXPECT_EQ(text.substr(16, 8), "1 0 obj\r");
    // The box is in points, pixels / dpi * 72: 1728 / 204 * 72 = 609.8824 and 1100 / 98 * 72 =
    // 808.1633. The same figures scale the image in the page content.
    EXPECT_NE(text.find("/MediaBox [0.0000 0.0000 609.8824 808.1633] \r"), std::string::npos);
    EXPECT_NE(text.find("q  609.8824 0.0000 0.0000 808.1633 0.0000 0.0000 cm /Im1 Do Q\r"), std::string::npos);
    EXPECT_NE(text.find("/XObject <<\r/Im1 7 0 R >>\r"), std::string::npos);
    EXPECT_NE(text.find("/Filter /CCITTFaxDecode /DecodeParms << /K 1 /Columns 1728 /Rows 1100>>\r"),
              std::string::npos);
    // Nine entries: the free entry 0 and objects 1 to 8. /Size in the trailer has to give the same
    // count.
    EXPECT_NE(text.find("xref\r0 9 \r0000000000 65535 f\r\n0000000016 00000 n\r\n"), std::string::npos);
    EXPECT_NE(text.find("trailer\r<<\r/Size 9\r/Root 1 0 R \r/Info 2 0 R \r>>\rstartxref\r"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 7), "\r%%EOF\r");
    EXPECT_EQ(text.find("/ID"), std::string::npos);
    EXPECT_EQ(PdfInfoField(pdf_, "Page size"), "609.882 x 808.163 pts");
}

TEST_F(PdfWriterTest, GroupThreeOptionsGiveTheKParameter) {
    for (uint32_t options : {0u, 4u, 1u, 5u}) {
        TiffPageLayout layout;
        layout.t4Options = options;
        WriteFixture(tif_, {{layout, {}}});
        ASSERT_EQ(Convert(pdf_, tif_), 0);
        // Bit 0 of the options marks two-dimensional coding and alone decides /K, so 4 gives /K 0
        // and 5 gives /K 1.
        const char* k = (options & 1) ? "/K 1 " : "/K 0 ";
        EXPECT_NE(PdfText(pdf_).find(k), std::string::npos) << options;
    }
}

TEST_F(PdfWriterTest, LeastSignificantBitFirstDataIsCopiedBitReversed) {
    TiffPageLayout layout;
    layout.fillOrder = FILLORDER_LSB2MSB;
    WriteFixture(tif_, {{layout, {}}});
    ASSERT_EQ(Convert(pdf_, tif_), 0);
    TIFF* tif = TIFFOpen(tif_.c_str(), "r");
    // The expected stream is built from the first strip's coded bytes, which libtiff hands over
    // here as they lie in the file, still least significant bit first.
    std::vector<uint8_t> raw(size_t(TIFFGetStrileByteCount(tif, 0)));
    TIFFReadRawStrip(tif, 0, raw.data(), tmsize_t(raw.size()));
    TIFFClose(tif);
    // Each byte is mirrored, 0x01 to 0x80, as a PDF's CCITT filter reads the most significant bit
    // first. The search below then proves that the data was copied and not coded anew.
    TIFFReverseBits(raw.data(), tmsize_t(raw.size()));
    std::string text = PdfText(pdf_);
    std::string stream(raw.begin(), raw.end());
    EXPECT_NE(text.find("stream\r\n" + stream + "\rendstream\r"), std::string::npos);
}

TEST_F(PdfWriterTest, ThreePagesGivePageObjectsFourNineFourteen) {
    TiffPageLayout layout;
    WriteFixture(tif_, {{layout, {}}, {layout, {}}, {layout, {}}});
    ASSERT_EQ(Convert(pdf_, tif_), 0);
    std::string text = PdfText(pdf_);
    // Three objects come before the first page and each page takes five, so pages start at 4, 9
    // and 14. That makes 3 + 3 * 5 = 18 objects, and 19 entries with the free one.
    EXPECT_NE(text.find("/Kids [ 4 0 R 9 0 R 14 0 R ] \r/Count 3 \r"), std::string::npos);
    EXPECT_NE(text.find("xref\r0 19 \r"), std::string::npos);
    EXPECT_EQ(PdfInfoField(pdf_, "Pages"), "3");
    EXPECT_TRUE(QpdfAccepts(pdf_));
}

TEST_F(PdfWriterTest, NinthKidStartsANewLine) {
    std::vector<PdfFixturePage> pages(9, PdfFixturePage{TiffPageLayout{}, {}});
    for (auto& page : pages) page.layout.height = 20;
    WriteFixture(tif_, pages);
    ASSERT_EQ(Convert(pdf_, tif_), 0);
    // Page n is object 4 + 5 * (n - 1): the eighth is 39 and the ninth 44. The line of kids breaks
    // after the eighth, between those two.
    EXPECT_NE(PdfText(pdf_).find("39 0 R \r44 0 R ]"), std::string::npos);
    EXPECT_EQ(PdfInfoField(pdf_, "Pages"), "9");
}

TEST_F(PdfWriterTest, PagesFollowTheirPageNumbers) {
    std::vector<PdfFixturePage> pages;
    for (uint16_t number : {2, 0, 1}) {
        TiffPageLayout layout;
        // The height tells the pages apart afterwards: they are written as 120, 100 and 110 lines
        // and must come out as 100, 110 and 120.
        layout.height = 100 + number * 10;
        // The number is captured by value because the function runs later, inside WriteFixture,
        // when the loop variable is gone.
        pages.push_back({layout, [number](TIFF* tif) { TIFFSetField(tif, TIFFTAG_PAGENUMBER, number, uint16_t(3)); }});
    }
    WriteFixture(tif_, pages);
    ASSERT_EQ(Convert(pdf_, tif_), 0);
    auto images = ListImages(pdf_);
    ASSERT_EQ(images.size(), 3u);
    EXPECT_EQ(images[0].height, 100);
    EXPECT_EQ(images[1].height, 110);
    EXPECT_EQ(images[2].height, 120);
}

// Coded pages that go into the PDF as they lie in the file (most significant bit first), many of
// them and out of order: each page renders to its own pixels, in page-number order.
TEST_F(PdfWriterTest, ManyPagesCopiedFromTheFileRenderToTheirOwnPixelsInPageOrder) {
    constexpr int kCount = 40;
    std::vector<PdfFixturePage> pages;
    for (int i = 0; i < kCount; ++i) {
        // Odd pages are Group 4 and even ones Group 3, of which every second one is
        // two-dimensional, so the three codings are mixed. Each page is one line taller than the
        // one before, so a page that was swapped with another also fails on its size.
        TiffPageLayout layout = PageOf(i % 2 ? COMPRESSION_CCITTFAX4 : COMPRESSION_CCITTFAX3, 1, 1,
                                       PHOTOMETRIC_MINISWHITE, 40 + uint32_t(i));
        layout.fillOrder = FILLORDER_MSB2LSB;
        if (i % 4 == 2) layout.t4Options = GROUP3OPT_2DENCODING;
        // Numbers run backwards: the first page written gets 39 and the last gets 0, so the writer
        // has to reverse the whole file.
        const auto number = uint16_t(kCount - 1 - i);
        pages.push_back({layout, [number](TIFF* tif) { TIFFSetField(tif, TIFFTAG_PAGENUMBER, number, uint16_t(kCount)); }});
    }
    const std::vector<TiffPixels> written = WriteFixture(tif_, pages);
    ASSERT_EQ(Convert(pdf_, tif_), 0);
    EXPECT_EQ(PdfInfoField(pdf_, "Pages"), std::to_string(kCount));
    EXPECT_TRUE(QpdfAccepts(pdf_));
    for (int page : {1, 2, 3, 20, kCount - 1, kCount}) {
        Reference reference;
        // PDF page p has page number p - 1 and was written at index 40 - p: page 1 is index 39,
        // page 40 is index 0.
        reference.pixels = written[size_t(kCount - page)];
        reference.photometric = PHOTOMETRIC_MINISWHITE;
        const Difference d = Compare(RenderPage(pdf_, page, 204, 196, false), reference);
        ASSERT_TRUE(d.sizeMatches) << "page " << page;
        EXPECT_EQ(d.largest, 0) << "page " << page;
    }
}

// The subfile type decides: directories marked as reduced image or mask are left out, while
// unmarked ones and those marked as page are kept. The thumbnails are 216 pixels wide, so a width
// other than 1728 would show that one got in.
TEST_F(PdfWriterTest, ReducedImagesAndMasksAreNoPages) {
    TiffPageLayout page, thumbnail;
    thumbnail.width = 216;
    thumbnail.height = 20;
    WriteFixture(tif_, {{page, {}},
                        {thumbnail, [](TIFF* tif) { TIFFSetField(tif, TIFFTAG_SUBFILETYPE, uint32_t(FILETYPE_REDUCEDIMAGE)); }},
                        {page, [](TIFF* tif) { TIFFSetField(tif, TIFFTAG_SUBFILETYPE, uint32_t(FILETYPE_PAGE)); }},
                        {thumbnail, [](TIFF* tif) { TIFFSetField(tif, TIFFTAG_SUBFILETYPE, uint32_t(FILETYPE_MASK)); }}});
    ASSERT_EQ(Convert(pdf_, tif_), 0);
    EXPECT_EQ(PdfInfoField(pdf_, "Pages"), "2");
    for (const ListedImage& image : ListImages(pdf_)) EXPECT_EQ(image.width, 1728);
}

TEST_F(PdfWriterTest, PagesWithoutResolutionAreAt300Dpi) {
    TiffPageLayout layout;
    // Only the horizontal resolution is cleared, yet both directions are expected at 300: 1728 /
    // 300 * 72 = 414.72 and 1000 / 300 * 72 = 240.
    layout.x = 0;
    layout.height = 1000;
    WriteFixture(tif_, {{layout, {}}});
    ASSERT_EQ(Convert(pdf_, tif_), 0);
    EXPECT_NE(PdfText(pdf_).find("/MediaBox [0.0000 0.0000 414.7200 240.0000] \r"), std::string::npos);
}

TEST_F(PdfWriterTest, TurnedPageExchangesTheBoxAndTurnsTheImage) {
    TiffPageLayout layout;
    layout.height = 1100;
    layout.y = 98;
    WriteFixture(tif_, {{layout, [](TIFF* tif) { TIFFSetField(tif, TIFFTAG_ORIENTATION, uint16_t(6)); }}});
    ASSERT_EQ(Convert(pdf_, tif_), 0);
    std::string text = PdfText(pdf_);
    EXPECT_NE(text.find("/MediaBox [0.0000 0.0000 808.1633 609.8824] \r"), std::string::npos);
    // The matrix takes the image's top left corner, (0, 1), to (808.1633, 609.8824), the top right
    // of the exchanged box: a quarter turn clockwise, as orientation 6 asks.
    EXPECT_NE(text.find("q  0.0000 -609.8824 808.1633 0.0000 0.0000 609.8824 cm /Im1 Do Q\r"), std::string::npos);
    EXPECT_TRUE(QpdfAccepts(pdf_));
}

TEST_F(PdfWriterTest, DateTimeTagGivesBothDates) {
    TiffPageLayout layout;
    WriteFixture(tif_, {{layout, [](TIFF* tif) { TIFFSetField(tif, TIFFTAG_DATETIME, "2021:03:04 05:06:07"); }}});
    ASSERT_EQ(Convert(pdf_, tif_), 0);
    // The tag's digits are kept in order and its colons and space dropped; creation and
    // modification date get the same value.
    EXPECT_NE(PdfText(pdf_).find("/CreationDate (D:20210304050607)\r/ModDate (D:20210304050607)\r"), std::string::npos);
}

TEST_F(PdfWriterTest, SubjectIsAValidTextStringPdfinfoShows) {
    struct Case {
        const char* name;
        std::string subject;
        std::string shown;
    };
    // In UTF-16 the low bytes of Ш (U+0428), Щ (U+0429) and ќ (U+045C) are the codes of "(", ")"
    // and "\". Unescaped they would end or garble the literal string, so these letters test the
    // escaping. The shown text must equal the subject except in the last case, which is longer
    // than 512.
    const Case cases[] = {
        {"cyrillic with the letters whose bytes are brackets", "От факса: Щука (Ш) \\ ќ", "От факса: Щука (Ш) \\ ќ"},
        {"escapes in ascii", "a (b) \\ c", "a (b) \\ c"},
        {"cut to 512", std::string(600, 'x'), std::string(512, 'x')},
    };
    WriteFixture(tif_, {{TiffPageLayout{}, {}}});
    for (const Case& c : cases) {
        ASSERT_EQ(Convert(pdf_, tif_, c.subject.c_str()), 0) << c.name;
        EXPECT_TRUE(QpdfAccepts(pdf_)) << c.name;
        EXPECT_EQ(PdfInfoField(pdf_, "Subject"), c.shown) << c.name;
    }
}

TEST_F(PdfWriterTest, NullSubjectTakesTheImageDescriptionAndEmptyGivesNone) {
    WriteFixture(tif_, {{TiffPageLayout{}, [](TIFF* tif) { TIFFSetField(tif, TIFFTAG_IMAGEDESCRIPTION, "Scan 7"); }}});
    ASSERT_EQ(Convert(pdf_, tif_, nullptr), 0);
    EXPECT_EQ(PdfInfoField(pdf_, "Subject"), "Scan 7");
    // Null and empty differ: null falls back to the TIFF's image description, while an empty
    // subject leaves the entry out even though the description is there.
    ASSERT_EQ(Convert(pdf_, tif_, ""), 0);
    EXPECT_EQ(PdfText(pdf_).find("/Subject"), std::string::npos);
}

TEST_F(PdfWriterTest, RefusedPagesFailAndLeaveNoFile) {
    struct Case {
        const char* name;
        TiffPageLayout layout;
    };
    TiffPageLayout sixteen = Layout(COMPRESSION_NONE, 8, 1, PHOTOMETRIC_MINISBLACK);
    sixteen.bits = 16;
    TiffPageLayout logLuv = Layout(COMPRESSION_NONE, 8, 1, PHOTOMETRIC_LOGLUV);
    for (const Case& c : {Case{"sixteen bits", sixteen}, Case{"LogLuv", logLuv}}) {
        WriteFixture(tif_, {{c.layout, {}}});
        EXPECT_LT(Convert(pdf_, tif_), 0) << c.name;
        // No conversion in this test succeeds, so a file found here can only be left over from the
        // refused one.
        EXPECT_FALSE(fs::exists(pdf_)) << c.name;
    }
}

TEST_F(PdfWriterTest, FilesThatCannotBeOpenedOrCreatedGiveTheirCodes) {
    WriteFixture(tif_, {{TiffPageLayout{}, {}}});
    EXPECT_EQ(Convert(pdf_, folder_ / "missing.tif"), -2);
    EXPECT_FALSE(fs::exists(pdf_));
    // An output that cannot be created has its own code, -3, apart from -2 for an input that
    // cannot be opened.
    EXPECT_EQ(Convert(folder_ / "no folder" / "out.pdf", tif_), -3);
    // The input itself is never the output.
    auto before = ReadFile(tif_);
    EXPECT_EQ(Convert(tif_, tif_), -3);
    // A hard link is the same file under another name, so comparing paths would not notice it.
    // Opening it for writing would empty the input, which is why the bytes are compared at the
    // end.
    fs::create_hard_link(tif_, folder_ / "link.pdf");
    EXPECT_EQ(Convert(folder_ / "link.pdf", tif_), -3);
    EXPECT_EQ(ReadFile(tif_), before);
}

TEST_F(PdfWriterTest, FullDiskIsAnError) {
    WriteFixture(tif_, {{TiffPageLayout{}, {}}});
    // /dev/full can be opened, but writing to it fails for lack of space, so the error comes from
    // the write and gives -6 instead of -3.
    EXPECT_EQ(Convert("/dev/full", tif_), -6);
    // Cleaning up after a failure must remove regular files only, never the device itself.
    EXPECT_TRUE(fs::exists("/dev/full"));
}

TEST_F(PdfWriterTest, ShortWriteIsAnErrorAndRemovesThePartialFile) {
    TiffPageLayout layout;
    layout.height = 2000;
    WriteFixture(tif_, {{layout, {}}});
    // The limit is set in a child, since it would otherwise hold for the later tests of this
    // process too.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The file may grow to 4 KB: the next write is cut short, then refused.
        signal(SIGXFSZ, SIG_IGN);
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
        // child.
        rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        // _exit runs no destructors, so the child does not delete the temporary folder the parent
        // still uses. An exit status cannot be negative, hence the minus: -6 arrives as 6.
        _exit(-Convert(pdf_, tif_));
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 6);
    EXPECT_FALSE(fs::exists(pdf_));
}

TEST_F(PdfWriterTest, DiskThatFillsUpMidwayIsAnErrorAndLeavesNoFile) {
    std::vector<PdfFixturePage> pages(8, PdfFixturePage{TiffPageLayout{}, {}});
    for (auto& page : pages) page.layout.height = 2000;
    WriteFixture(tif_, pages);
    ASSERT_EQ(Convert(pdf_, tif_), 0);
    constexpr uintmax_t kDiskBytes = 64 * 1024;
    // Proves that the file needs more than twice the disk, so the space runs out in the middle of
    // the work. The constant and the size in the mount options have to stay equal.
    ASSERT_GT(fs::file_size(pdf_), 2 * kDiskBytes);
    fs::path disk = folder_ / "small disk";
    fs::create_directory(disk);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A small tmpfs in a mount namespace of the child's own: it goes with the child.
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0) {
            // 77 stands for a mount that was not permitted and becomes a skip in the parent.
            // Making the mount tree private first keeps the small disk from showing up in the
            // parent's namespace.
            _exit(77);
        }
        fs::path out = disk / "out.pdf";
        int32_t result = Convert(out, tif_);
        // Besides the code and the missing output, the disk must be empty, so a temporary file
        // under another name would fail the test too.
        _exit(result == -6 && !fs::exists(out) && fs::is_empty(disk) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no permission to mount a small file system here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the conversion did not fail with -6, or left a file behind";
}

}  // namespace
}  // namespace kxcore32::testing

namespace kxcore32::testing {
namespace {

// A fax as the engine receives it (the suite's own TIFF kind: T.4 one-dimensional, least
// significant bit first) converted, checked by poppler against the page received.
TEST(ReceivedFaxToPdf, PagesRenderAsReceivedAndReadBack) {
    TempFolder folder;
    fs::path tif = folder / "f0000001.tif", pdf = folder / "f0000001.pdf";
    std::vector<Raster> rasters = {TextRaster(300, 3), TextRaster(260, 4)};
    std::vector<TiffPage> pages;
    // The flag is true for the first page only, which is then expected at 196 lines per inch and
    // the second at 98.
    for (size_t i = 0; i < rasters.size(); ++i) pages.push_back({CodePage(rasters[i]), uint32_t(rasters[i].rows), i == 0});
    WriteFile(tif, MakeFaxTiff(pages));
    ASSERT_EQ(Convert(pdf, tif, "From fax: +7 495 1234567"), 0);
    EXPECT_TRUE(QpdfAccepts(pdf));
    EXPECT_EQ(PdfInfoField(pdf, "Pages"), "2");
    EXPECT_NE(PdfText(pdf).find("/K 0 "), std::string::npos);
    for (int page = 1; page <= 2; ++page) {
        const Raster& raster = rasters[size_t(page - 1)];
        // The reference is the raster the fax was coded from, not a decoded TIFF, so a mistake
        // shared by both decoders cannot hide.
        Reference reference;
        reference.pixels.width = kWidth;
        reference.pixels.height = uint32_t(raster.rows);
        reference.pixels.rowBytes = kRowBytes;
        reference.pixels.bytes = raster.bits;
        Rendered rendered = RenderPage(pdf, page, 204, page == 1 ? 196 : 98, false);
        Difference d = Compare(rendered, reference);
        ASSERT_TRUE(d.sizeMatches) << page;
        EXPECT_EQ(d.largest, 0) << page;
        FaxPageInfo info{};
        // The general function must recognise the PDF and give the same line count as the PDF
        // reader called directly below.
        EXPECT_EQ(PACKED_FAX_LINES(GetFaxPageInfo(pdf.c_str(), page)), uint32_t(raster.rows));
        EXPECT_EQ(GetPdfPageInfo(pdf.c_str(), &info, page) & 0xFFFF, raster.rows);
        EXPECT_EQ(info.yResolution, page == 1 ? 196 : 98);
    }
    char description[FAX_DESCRIPTION_TEXT_BYTES];
    ASSERT_EQ(GetDescription(pdf.c_str(), description), 0);
    EXPECT_STREQ(description, "From fax: +7 495 1234567");
}

}  // namespace
}  // namespace kxcore32::testing

namespace kxcore32::testing {
namespace {

// Pages in the rarer layouts: tiles (made by tiffcp from a strip page), separate planes, alpha,
// CMYK, Lab, YCbCr without JPEG, calibrated grey and transfer functions.
struct RareKind {
    const char* name;
    TiffPageLayout layout;
    std::function<void(TIFF*)> tags;
    const char* tiffcp;  // options for tiffcp on the page, or null
    const char* colour;  // pdfimages -list
    int images;             // one a tile
    int largestDifference;  // -1: no render comparison
};

TiffPageLayout RareLayout(uint16_t compression, uint16_t bits, uint16_t samples, uint16_t photometric) {
    return PageOf(compression, bits, samples, photometric, 120);
}

std::function<void(TIFF*)> ExtraSample(uint16_t kind) {
    // The tag takes a count and a pointer; the pointer is to the captured copy, which lives as
    // long as the returned function.
    return [kind](TIFF* tif) { TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(1), &kind); };
}

// The image counts follow from the tiles: 1728 x 120 in tiles of 512 x 64 needs 4 across and 2
// down, 8 images. Separate planes still make one image. Kinds with -1 are checked for structure,
// image count and colour space, but not for pixels.
const RareKind kRareKinds[] = {
    {"TiledGroup4", RareLayout(COMPRESSION_CCITTFAX4, 1, 1, PHOTOMETRIC_MINISWHITE), {}, "-t -w 512 -l 64 -c g4",
     "gray", 8, 0},
    {"TiledLzwRgb", RareLayout(COMPRESSION_LZW, 8, 3, PHOTOMETRIC_RGB), {}, "-t -w 64 -l 64 -c lzw", "rgb", 8, 0},
    {"TiledRawGrey", RareLayout(COMPRESSION_NONE, 8, 1, PHOTOMETRIC_MINISBLACK), {}, "-t -w 128 -l 64", "gray", 4, 0},
    {"SeparatePlanes", RareLayout(COMPRESSION_NONE, 8, 3, PHOTOMETRIC_RGB), {}, "-p separate", "rgb", 1, -1},
    {"AssociatedAlpha", RareLayout(COMPRESSION_NONE, 8, 4, PHOTOMETRIC_RGB), ExtraSample(EXTRASAMPLE_ASSOCALPHA), nullptr,
     "rgb", 1, -1},
    {"UnassociatedAlpha", RareLayout(COMPRESSION_LZW, 8, 4, PHOTOMETRIC_RGB), ExtraSample(EXTRASAMPLE_UNASSALPHA), nullptr,
     "rgb", 1, -1},
    {"Cmyk", RareLayout(COMPRESSION_NONE, 8, 4, PHOTOMETRIC_SEPARATED), {}, nullptr, "cmyk", 1, -1},
    {"CieLab", RareLayout(COMPRESSION_NONE, 8, 3, PHOTOMETRIC_CIELAB), {}, nullptr, "lab", 1, -1},
    {"YCbCrWithoutJpeg", RareLayout(COMPRESSION_NONE, 8, 3, PHOTOMETRIC_YCBCR),
     [](TIFF* tif) { TIFFSetField(tif, TIFFTAG_YCBCRSUBSAMPLING, uint16_t(1), uint16_t(1)); }, nullptr, "rgb", 1, -1},
    {"CalibratedGrey", RareLayout(COMPRESSION_NONE, 8, 1, PHOTOMETRIC_MINISBLACK),
     [](TIFF* tif) {
         static float white[2] = {0.3127f, 0.3290f};
         TIFFSetField(tif, TIFFTAG_WHITEPOINT, white);
     },
     nullptr, "gray", 1, -1},
    {"TransferFunction", RareLayout(COMPRESSION_NONE, 8, 1, PHOTOMETRIC_MINISBLACK),
     [](TIFF* tif) {
         static std::vector<uint16_t> table(256);
         // A falling curve from 65535 at entry 0 to 0 at entry 255, so it cannot be taken for the
         // plain linear one.
         for (int i = 0; i < 256; ++i) table[size_t(i)] = uint16_t(65535 - i * 257);
         // The depth goes first because libtiff takes the table's length from it: 8 bits mean 256
         // entries.
         TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
         TIFFSetField(tif, TIFFTAG_TRANSFERFUNCTION, table.data());
     },
     nullptr, "gray", 1, -1},
};

// Serves the same purpose as the one for PageKind; each parameter type needs its own.
void PrintTo(const RareKind& kind, std::ostream* out) { *out << kind.name; }

class PdfRareKindTest : public ::testing::TestWithParam<RareKind> {
protected:
    TempFolder folder_;
};

TEST_P(PdfRareKindTest, PdfPassesQpdfWithTheImagesExpected) {
    const RareKind& kind = GetParam();
    fs::path strips = folder_ / "strips.tif", tif = folder_ / "page.tif", pdf = folder_ / "page.pdf";
    WriteFixture(strips, {{kind.layout, kind.tags}});
    if (kind.tiffcp) {
        std::string out;
        // tiffcp lays the same pixels out as tiles or planes. Its exit code is asserted, so a
        // missing tool stops the test here and not as a conversion error.
        ASSERT_EQ(RunTool(std::string("tiffcp ") + kind.tiffcp + " " + Quote(strips) + " " + Quote(tif), &out), 0) << out;
    } else {
        fs::copy_file(strips, tif);
    }
    ASSERT_EQ(Convert(pdf, tif), 0);
    std::string report;
    EXPECT_TRUE(QpdfAccepts(pdf, &report)) << report;
    auto images = ListImages(pdf);
    ASSERT_EQ(int(images.size()), kind.images);
    for (const ListedImage& image : images) EXPECT_EQ(image.colour, kind.colour);
    if (kind.largestDifference < 0) return;
    Reference reference;
    // Read from the strip file, whose pixels the tiled copy shares, so the reference does not
    // depend on reading tiles.
    reference.pixels = ReadTiff(strips);
    reference.bits = kind.layout.bits;
    reference.samples = kind.layout.samples;
    reference.photometric = kind.layout.photometric;
    Rendered rendered = RenderPage(pdf, 1, kind.layout.x, kind.layout.y, kind.layout.samples == 3);
    Difference d = Compare(rendered, reference);
    ASSERT_TRUE(d.sizeMatches) << rendered.width << " x " << rendered.height;
    EXPECT_LE(d.largest, kind.largestDifference) << "mean " << d.mean;
}

// The prefix repeats that of the other suite without a clash, since the suite's name is part of
// the full test name.
INSTANTIATE_TEST_SUITE_P(Kinds, PdfRareKindTest, ::testing::ValuesIn(kRareKinds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kxcore32::testing
