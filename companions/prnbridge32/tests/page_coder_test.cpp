/*
 * Codes job streams into fax TIFF files and checks the result from outside: page and line counts,
 * the last result, and the pixels libtiff reads back. Most tests build a stream with BilevelStream
 * or JobStreamWriter and pass it to CodeStream, which codes it into the fixture's file and reports
 * what happened. The path is the same for each run of a test, so a result has to be examined
 * before the next run. The write failure test drives StartReader and CodeFaxPage itself, since it
 * needs its own output descriptor.
 */
#include "companions/prnbridge32/page_coder.h"

#include <gtest/gtest.h>

#include <random>

#include "companions/prnbridge32/tests/job_fixtures.h"
#include "platform/testing/test_env.h"

namespace prnbridge32 {
namespace {

using testing::BilevelStream;
using testing::BitPage;
using testing::CodeStream;
using testing::Row;

// Every fifth byte is 0xF0 and the pattern moves one byte to the left with each row: row 0 sets
// bytes 0, 5, 10, row 1 sets 4, 9, 14. Neighbouring rows therefore differ, and a lost or doubled
// row shows in a comparison; the pattern repeats after 5 rows.
BitPage Stripes(int rows) {
    BitPage page;
    for (int r = 0; r < rows; ++r) {
        std::vector<uint8_t> row = Row(0);
        for (size_t b = 0; b < row.size(); ++b) row[b] = static_cast<uint8_t>(((r + b) % 5 == 0) ? 0xF0 : 0);
        page.push_back(row);
    }
    return page;
}

class PageCoder : public ::testing::Test {
protected:
    // Declared before file, whose initial value is built from it.
    platform::testing::TempFolder folder;
    std::string file = folder / "out.tif";
};

TEST_F(PageCoder, BilevelPagesReadBackThroughLibtiffRowForRow) {
    const BitPage first = Stripes(120), second = Stripes(40);
    testing::CodedJob job = CodeStream(BilevelStream({first, second}), true, file);
    ASSERT_TRUE(job.tiffError.empty()) << job.tiffError;
    ASSERT_EQ(job.tiff.size(), 2u);
    const BitPage* pages[] = {&first, &second};
    for (size_t p = 0; p < 2; ++p) {
        const testing::TiffPage& page = job.tiff[p];
        EXPECT_EQ(page.width, 1728u);
        EXPECT_EQ(page.compression, COMPRESSION_CCITTFAX3);
        EXPECT_FLOAT_EQ(page.yResolution, 196.0f);
        // Not an equality, because the page end adds rows behind the printed ones. The check also
        // keeps the index in the loop below within the rows read.
        ASSERT_GE(page.rows.size(), pages[p]->size());
        for (size_t r = 0; r < pages[p]->size(); ++r) ASSERT_EQ(page.rows[r], (*pages[p])[r]) << "page " << p << " row " << r;
    }
}

// Line counts as the page ends make them: the last row twice at a form feed, the white lines of a
// page without FullPage, and the page a final form feed adds.
TEST_F(PageCoder, PageLineCountsFollowTheFullPageSetting) {
    // The page has 50 rows. A form feed repeats the last one, giving 51; without FullPage 10 white
    // lines follow at 98 and 20 at 196, the same height on paper, giving 61 and 71. With FullPage
    // the end of the data gives 52, while without it the count at 98 is 61 either way. The second
    // number is the page that the final form feed adds.
    struct Case {
        const char* name;
        int resolution;
        bool fullPage;
        bool finalFormFeed;
        std::vector<uint16_t> lines;
    } cases[] = {
        {"form feed, FullPage", 196, true, true, {51, 2}},
        {"form feed, normal resolution", 98, false, true, {61, 10}},
        {"form feed, fine resolution", 196, false, true, {71, 20}},
        {"end of data, FullPage", 196, true, false, {52}},
        {"end of data, normal resolution", 98, false, false, {61}},
    };
    for (const Case& c : cases) {
        testing::CodedJob job = CodeStream(BilevelStream({Stripes(50)}, c.resolution, c.finalFormFeed), c.fullPage, file);
        EXPECT_EQ(job.lines, c.lines) << c.name;
        EXPECT_EQ(job.tiff.size(), c.lines.size()) << c.name;
        EXPECT_TRUE(job.tiffError.empty()) << c.name << ": " << job.tiffError;
    }
}

TEST_F(PageCoder, NoMoreThan256PagesAreCoded) {
    std::vector<BitPage> pages(300, Stripes(3));
    testing::CodedJob job = CodeStream(BilevelStream(pages), false, file);
    // Going over the limit is no failure: of the 300 pages 256 are coded and the job still ends in
    // the normal way.
    EXPECT_EQ(job.lastResult, kJobEnd);
    EXPECT_EQ(job.pages, kMaxPages);
    EXPECT_EQ(job.tiff.size(), static_cast<size_t>(kMaxPages));
}

TEST_F(PageCoder, GrayRowsAreDitheredToTheirDarkness) {
    // Not 50 %: its checkerboard has more runs than libtiff's decoder keeps for a row.
    for (int gray : {32, 96, 180, 220}) {
        JobStreamWriter w;
        w.Begin();
        w.StartPage(8, 196);
        const std::vector<uint8_t> row(kFaxRowPixels, static_cast<uint8_t>(gray));
        for (uint32_t r = 0; r < 200; ++r) w.Row(r, row.data(), row.size());
        testing::CodedJob job = CodeStream(w.Take(), true, file);
        ASSERT_EQ(job.tiff.size(), 1u);
        size_t black = 0, pixels = 0;
        // Only rows 10 to 189 are counted, so neither the start of the dithering nor the rows
        // added behind row 199 weigh on the average.
        for (size_t r = 10; r < 190; ++r)
            for (uint8_t b : job.tiff[0].rows[r]) black += static_cast<size_t>(__builtin_popcount(b)), pixels += 8;
        const double darkness = static_cast<double>(black) / static_cast<double>(pixels);
        // 255 is white and a set bit is black: gray 32 has to come out about 87 % black, gray 220
        // about 14 %.
        EXPECT_NEAR(darkness, 1.0 - gray / 255.0, 0.03) << "gray " << gray;
    }
}

TEST_F(PageCoder, AWriteFailureIsAFailureWithItsReason) {
    auto job = std::make_unique<PrintJobState>();
    job->cod1 = &cod1;
    // On Linux this device opens like a file but refuses each write for lack of space, so the
    // error arises while the page is coded and not at the opening.
    job->outputFd = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(job->outputFd, 0);
    const std::string stream = BilevelStream({Stripes(400)});
    StartReader(job->reader, nullptr, reinterpret_cast<const uint8_t*>(stream.data()), stream.size(), 14);
    EXPECT_EQ(CodeFaxPage(*job), kCoderFailed);
    EXPECT_NE(job->error.find("cannot write"), std::string::npos) << job->error;
    close(job->outputFd);
}

// Colour pages in each compression the stream can ask for, between bilevel pages: libtiff reads
// every page back, the colour ones as RGB close to what was printed.
TEST_F(PageCoder, ColourPagesAreEncodedInTheCompressionTheStreamAsksFor) {
    struct Case {
        int selector;
        uint16_t compression;
        uint16_t photometric;
        // Zero for the two lossless compressions; JPEG alters the values slightly.
        int tolerance;
    } cases[] = {
        {1, COMPRESSION_PACKBITS, PHOTOMETRIC_RGB, 0},
        {2, COMPRESSION_LZW, PHOTOMETRIC_RGB, 0},
        {4, COMPRESSION_JPEG, PHOTOMETRIC_YCBCR, 12},
        {5, COMPRESSION_JPEG, PHOTOMETRIC_YCBCR, 8},
    };
    for (const Case& c : cases) {
        JobStreamWriter w;
        w.Begin();
        w.StartPage(1, 196);
        const std::vector<uint8_t> bits = Row(0xF0);
        for (uint32_t r = 0; r < 20; ++r) w.Row(r, bits.data(), bits.size());
        w.PageBreak();
        // Taking the stream in two parts puts the selector behind the page break and in front of
        // the colour page, so it cannot touch the bilevel page already written.
        std::string stream = w.Take() + "\x1b*q" + std::to_string(c.selector) + "Q";
        w.StartPage(24, 196);
        std::vector<uint8_t> rgb(kColourRowBytes);
        for (size_t x = 0; x < kFaxRowPixels; ++x) {
            rgb[3 * x] = static_cast<uint8_t>(x < 864 ? 200 : 30);
            rgb[3 * x + 1] = 90;
            rgb[3 * x + 2] = static_cast<uint8_t>(x < 864 ? 40 : 220);
        }
        for (uint32_t r = 0; r < 64; ++r) w.Row(r, rgb.data(), rgb.size());
        stream += w.Take();
        testing::CodedJob job = CodeStream(stream, true, file);
        ASSERT_TRUE(job.error.empty()) << c.selector << ": " << job.error;
        ASSERT_EQ(job.pages, 2) << c.selector;

        // The handler is global to libtiff, so its warnings stay off for the tests that follow in
        // this process too.
        TIFFSetWarningHandler(nullptr);
        TIFF* tif = TIFFOpen(file.c_str(), "r");
        ASSERT_NE(tif, nullptr);
        uint16_t compression = 0;
        TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
        EXPECT_EQ(compression, COMPRESSION_CCITTFAX3) << "the bilevel page keeps its own directory";
        ASSERT_TRUE(TIFFReadDirectory(tif));
        uint16_t photometric = 0;
        uint32_t height = 0;
        TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
        TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
        EXPECT_EQ(compression, c.compression);
        EXPECT_EQ(photometric, c.photometric);
        EXPECT_EQ(height, 66u) << "the end of the data repeats the last row, as on a bilevel page";
        std::vector<uint32_t> pixels(kFaxRowPixels * height);
        // This call converts YCbCr to RGB as well, so one comparison serves all four cases. The
        // top-left orientation puts the first row first in the raster, which makes 32 *
        // kFaxRowPixels + x a pixel of row 32; libtiff's plain variant would start at the bottom.
        ASSERT_TRUE(TIFFReadRGBAImageOriented(tif, kFaxRowPixels, height, pixels.data(), ORIENTATION_TOPLEFT, 0))
            << c.selector;
        // Two columns on each side of the colour change at 864, none nearer than 136 pixels, so
        // that JPEG's smearing at the edge does not count.
        for (size_t x : {100, 700, 1000, 1600}) {
            const uint32_t p = pixels[32 * kFaxRowPixels + x];
            EXPECT_NEAR(int(TIFFGetR(p)), x < 864 ? 200 : 30, c.tolerance) << c.selector << " x " << x;
            EXPECT_NEAR(int(TIFFGetG(p)), 90, c.tolerance) << c.selector << " x " << x;
            EXPECT_NEAR(int(TIFFGetB(p)), x < 864 ? 40 : 220, c.tolerance) << c.selector << " x " << x;
        }
        TIFFClose(tif);
    }
}

// Random mutations of a valid two-page stream: every run ends, within the page limit, and what
// the coder finished reads back through libtiff.
TEST_F(PageCoder, MutatedStreamsEndBoundedAndReadBack) {
    const std::string valid = BilevelStream({Stripes(60), Stripes(30)}, 98, true);
    std::mt19937 random(42);
    for (int trial = 0; trial < 1500; ++trial) {
        std::string s = valid;
        const int edits = 1 + static_cast<int>(random() % 8);
        for (int e = 0; e < edits; ++e) {
            // Edits start behind the 14 bytes of the magic, so the stream is still recognised and
            // the damage reaches the reader and the coder.
            const size_t at = 14 + random() % (s.size() - 14);
            switch (random() % 4) {
                case 0: s[at] = static_cast<char>(random()); break;
                case 1: s.erase(at, 1 + random() % 16); break;
                // Inserts a sequence such as ESC*b66000W; numbers run to 69999 and so also pass
                // the 16-bit limit.
                case 2: s.insert(at, std::string("\x1b*") + "pbtcq"[random() % 5] + std::to_string(random() % 70000) + "XYRWMC"[random() % 6]); break;
                case 3: s.insert(at, 1, "\f\x1b*+-"[random() % 5]); break;
            }
            // An erase can cut the stream down to the magic alone. With 14 bytes left, the next
            // edit would compute a remainder by zero, so it starts over from the valid stream.
            if (s.size() <= 15) s = valid;
        }
        testing::CodedJob job = CodeStream(s, trial % 2 == 0, file);
        ASSERT_LE(job.pages, kMaxPages) << "trial " << trial;
        // A damaged stream may end in a failure, and then the file need not be readable; the test
        // relies on failures being numbered from kCoderFailed up.
        if (job.lastResult < kCoderFailed) {
            ASSERT_TRUE(job.tiffError.empty()) << "trial " << trial << ": " << job.tiffError;
        }
    }
}

}  // namespace
}  // namespace prnbridge32
