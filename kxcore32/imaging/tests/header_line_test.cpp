/*
 * Checks the header line stamped on fax pages: its height and layout, the overlay modes, stamping
 * a file onto itself and the order of the date. The fixture points the library at a settings
 * folder of its own through KX_REGISTRY_FILE, and the tests build pages from known rasters. They
 * then compare the stamped bitmap with those rasters or with another stamped bitmap, so a shifted
 * or damaged page shows up as well as a wrong header.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "kxcore32/imaging/tests/imaging_fixtures.h"
#include "kxcore32/kxcore32.h"
#include "platform/codepage/codepage.h"

namespace kxcore32::testing {
namespace {

// Each test gets its own folder, which holds the registry file, the settings and the pages.
class HeaderLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // DataPath names the folder where WriteSettings puts movrafax.ini; this is how the library
        // finds the test's settings.
        WriteText(folder_ / "registry.ini", "[SOFTWARE\\Movra\\MovraFax]\nDataPath=" + folder_.path().string() + "\n");
        setenv("KX_REGISTRY_FILE", (folder_ / "registry.ini").c_str(), 1);
        WriteSettings("");
    }
    // The variable belongs to the process and would otherwise stay set for tests that run later.
    void TearDown() override { unsetenv("KX_REGISTRY_FILE"); }
    // Rewrites the whole file, so extras from an earlier call are gone. `more` lands after the
    // [User1] keys and must open with its own section line. The text is converted to code page
    // 1251 before it is written.
    void WriteSettings(const std::string& more) {
        WriteText(folder_ / "movrafax.ini", platform::Utf8ToCp1251(
            "[User]\nCompany=ООО Ромашка\nLanguage=russian\n[User1]\nPhone=+7 495 1234567\n" + more));
    }
    static void WriteText(const fs::path& path, const std::string& text) {
        WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
    }
    // Takes several pages, unlike a single raster, and stores them in list order, so page numbers
    // in the tests count from 1 along `pages`.
    std::string Kxf(const std::string& name, const std::vector<Raster>& pages, bool fine = true) {
        std::vector<KxfPage> coded;
        for (const Raster& r : pages) coded.push_back({CodePage(r), int16_t(r.rows)});
        fs::path path = folder_ / name;
        WriteFile(path, MakeKxf(coded, fine));
        return path.string();
    }
    static HeaderParams Params(int32_t word) {
        // Zeroing the whole structure matters: the two copies below bring no terminator, 11 being
        // the bare length of "Head office", so the zeros behind them end the strings.
        HeaderParams p{};
        p.kind = kHeaderGiven;
        p.line = 1;
        std::string to = platform::Utf8ToCp1251("Иванову И. И.");
        std::memcpy(p.addressee, to.data(), to.size());
        std::memcpy(p.destination, "Head office", 11);
        p.headerWord = word;
        p.time = HeaderTime{2024, 3, 1, 5, 14, 30, 15, 0};
        return p;
    }
    TempFolder folder_;
};

// Counts the black pixels of one row, with row 0 at the top of the picture.
int InkIn(const Picture& p, int row) {
    int n = 0;
    for (int x = 0; x < p.width; ++x) n += p.Black(x, row);
    return n;
}

TEST_F(HeaderLineTest, FullHeaderAddsSeventyEightRowsWithTextEmblemAndRule) {
    Raster raster = TextRaster(2200);
    std::string path = Kxf("page.kxf", {raster, TextRaster(300, 2)});
    HeaderParams params = Params(0);
    HBITMAP stamped = 0;
    int64_t result = HBitmapFaxPageLoadWithHeader(path.c_str(), &stamped, 1, 0, &params);
    // The rows are in the low 16 bits: 2200 of the page and 78 of the full header.
    ASSERT_EQ(int32_t(result) & 0xFFFF, 2278);
    Picture page = PictureOf(stamped);
    ASSERT_EQ(page.height, 2278);
    // Rows 0-7 and 72-73, 76-77 blank; text and emblem in 8-71; the dotted rule in 74-75.
    for (int row : {0, 7, 72, 73, 76, 77}) EXPECT_EQ(InkIn(page, row), 0) << row;
    int textRows = 0;
    // Counts rows that have any ink, not pixels: more than 40 of the 64 must be used, which a thin
    // line or a few specks would not reach.
    for (int row = 8; row < 72; ++row) textRows += InkIn(page, row) > 0;
    EXPECT_GT(textRows, 40);
    for (int row : {74, 75}) {
        // The rule has one black pixel in four, at 2, 6, 10 and so on, the same in both rows.
        for (int x = 0; x < 1728; ++x) ASSERT_EQ(page.Black(x, row), x % 4 == 2) << x;
    }
    // The emblem stands left of the text (pixels 24-87), the text begins at pixel 64 + 8 blanks.
    int emblem = 0, beforeText = 0;
    for (int row = 8; row < 72; ++row) {
        for (int x = 24; x < 88; ++x) emblem += page.Black(x, row);
        // The end is 64 + 8 * 16 = 192, so pixels 88 to 191, between emblem and text, must be
        // blank.
        for (int x = 88; x < 64 + 8 * 16; ++x) beforeText += page.Black(x, row);
    }
    EXPECT_GT(emblem, 200);
    EXPECT_EQ(beforeText, 0);
    // The page has to sit unchanged below the header, moved down by exactly 78 rows.
    for (int y = 0; y < 2200; y += 5)
        for (int x = 0; x < 1728; x += 7) ASSERT_EQ(page.Black(x, y + 78), raster.Pixel(y, x)) << y;
    fs::path picture = folder_ / "stamped.bmp";
    ASSERT_EQ(ExportGrp(picture.c_str(), 0, 0, 1728, 200, stamped, 0, EXPORT_BMP | EXPORT_REVERSE_POLARITY), 0);
    // Setting KX_KEEP_HEADER_PICTURE to a path keeps a copy of the picture for looking at by eye;
    // the checks do not depend on it.
    if (const char* keep = std::getenv("KX_KEEP_HEADER_PICTURE")) fs::copy_file(picture, keep, fs::copy_options::overwrite_existing);
    platform::DeleteBitmap(stamped);
}

TEST_F(HeaderLineTest, ShortHeadersOverlaysAndMissingCoverRendererKeepTheirHeights) {
    Raster raster = TextRaster(400);
    std::string path = Kxf("page.kxf", {raster});
    struct Case { int32_t word; int32_t rows; };
    // The short header adds 42 rows to the 400. A header laid over the page adds none.
    const Case cases[] = {
        {1, 442}, {2, 442}, {3, 442},
        {HEADER_OVER_PAGE, 400},
        {HEADER_OVER_PAGE | HEADER_TRANSPARENT, 400},
        {HEADER_FROM_TEMPLATE, 442},  // no kxcovpg here: the short header of style 1
    };
    for (const Case& c : cases) {
        HeaderParams params = Params(c.word);
        std::strcpy(params.templatePath, "/nowhere/cover.kxc");
        HBITMAP stamped = 0;
        EXPECT_EQ(int32_t(HBitmapFaxPageLoadWithHeader(path.c_str(), &stamped, 1, 0, &params)) & 0xFFFF, c.rows)
            << c.word;
        Picture page = PictureOf(stamped);
        if (c.word == (HEADER_OVER_PAGE | HEADER_TRANSPARENT)) {
            // The page shows through the band's white.
            int shows = 0;
            // Counts the page's black pixels in the top 78 rows that are still black after
            // stamping. The two totals match only if none was lost under the header.
            for (int y = 0; y < 78; ++y)
                for (int x = 0; x < 1728; ++x) shows += raster.Pixel(y, x) && page.Black(x, y);
            int pageInk = 0;
            for (int y = 0; y < 78; ++y)
                for (int x = 0; x < 1728; ++x) pageInk += raster.Pixel(y, x);
            EXPECT_EQ(shows, pageInk);
        }
        platform::DeleteBitmap(stamped);
    }
    HeaderParams off = Params(0);
    // Must win over header word 0, which adds 78 rows in the test above.
    off.headerOff = 1;
    HBITMAP plain = 0;
    EXPECT_EQ(int32_t(HBitmapFaxPageLoadWithHeader(path.c_str(), &plain, 1, 0, &off)) & 0xFFFF, 400);
    platform::DeleteBitmap(plain);
}

TEST_F(HeaderLineTest, AddHeaderOntoItsOwnInputReplacesItAndNeverLosesIt) {
    std::string path = (folder_ / "doc.tif").string();
    const std::string source = Kxf("doc.kxf", {TextRaster(300, 1), TextRaster(300, 2)});
    std::vector<const char*> list = {source.c_str(), nullptr};
    // Joins both pages into doc.tif, the file stamped below. The page count comes back in the
    // upper 16 bits, hence 2 << 16.
    ASSERT_EQ(GlueFaxs(path.c_str(), list.data(), 0), 2 << 16);
    HeaderParams params = Params(1);
    // Input and output are the same path, so the input must be read in full before it is replaced.
    int32_t result = AddHeader2Fax(path.c_str(), path.c_str(), &params);
    EXPECT_EQ(result, 2 << 16);
    ASSERT_TRUE(fs::exists(path));
    // Looks at the second page, 300 + 42 rows, to show that the header is not limited to the
    // first.
    EXPECT_EQ(PACKED_FAX_LINES(GetFaxPageInfo(path.c_str(), 2)), 342u);
    std::string out;
    EXPECT_EQ(RunTool("tiffinfo " + Quote(path) + " >/dev/null"), 0);
    // Kind 0 on a plain .tif: a byte-for-byte copy.
    HeaderParams none{};
    std::string copy = (folder_ / "copy.tif").string();
    EXPECT_EQ(PACKED_FAX_PAGES(AddHeader2Fax(copy.c_str(), path.c_str(), &none)), 2u);
    EXPECT_TRUE(ReadFile(copy) == ReadFile(path));
    // A missing input: an error, and the output is not made.
    EXPECT_LT(AddHeader2Fax((folder_ / "x.tif").c_str(), (folder_ / "none.tif").c_str(), &params), 0);
}

TEST_F(HeaderLineTest, DateOrderFollowsTheFirstLetterOfTheDateFormat) {
    // Only the month-first setting changes the header's pixels compared with the default.
    std::string path = Kxf("page.kxf", {TextRaster(100)});
    HeaderParams params = Params(3);
    // Captures `params` by reference, so each call stamps the date as it stands then, and the
    // settings file is in place before each call.
    auto band = [&]() {
        HBITMAP b = 0;
        HBitmapFaxPageLoadWithHeader(path.c_str(), &b, 1, 0, &params);
        Picture p = PictureOf(b);
        platform::DeleteBitmap(b);
        // Cuts the picture to the short header's 42 rows, leaving the page itself out of the
        // comparison.
        p.bits.resize(size_t(p.Stride()) * 42);
        return p;
    };
    const Picture dayFirst = band();
    WriteSettings("[Send]\nHeaderDateFormat=d\n");
    // A bare "d" matches the default, which is day first.
    EXPECT_TRUE(band() == dayFirst);
    WriteSettings("[Send]\nHeaderDateFormat=MM/dd/yy\n");
    EXPECT_FALSE(band() == dayFirst);
    // Day 3 and month 1 written month first read the same as day 1 and month 3 written day first.
    // Equal pictures therefore prove the order, and also that the separators in the setting, slash
    // or dot, have no effect.
    params.time.day = 3;
    params.time.month = 1;
    const Picture swapped = band();
    WriteSettings("[Send]\nHeaderDateFormat=dd.MM.yy\n");
    params.time.day = 1;
    params.time.month = 3;
    EXPECT_TRUE(band() == swapped);
}

}  // namespace
}  // namespace kxcore32::testing
