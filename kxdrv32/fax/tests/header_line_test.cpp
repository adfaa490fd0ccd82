// The header line of sent pages: the texts each language and kind gives, and the band as coded
// rows in front of the page, read back by libtiff.
#include "kxdrv32/fax/sent_header_line.h"

#include <gtest/gtest.h>

#include <functional>

#include "kxdrv32/fax/header_font.h"
#include "platform/codepage/codepage.h"
#include "kxdrv32/fax/page_line_coder.h"
#include "kxdrv32/fax/row_routines.h"
#include "kxdrv32/fax/send_pages.h"
#include "kxdrv32/fax/tests/page_fixtures.h"
#include "kxdrv32/fax/tests/script_port.h"
#include "platform/gdi/bitmap.h"

namespace fax {
namespace {

using namespace fax::testing;
using kxcore32::testing::MakeKxf;
using kxcore32::testing::TempFolder;
using kxcore32::testing::TextRaster;
using kxcore32::testing::WriteFile;

// The members are declared in the order they depend on each other: the link binds to the port and
// session, the pages to the link and counters. The test font is installed for each test because
// the engine's font is reached through EngineHeaderFont() and not passed in. The sender, number,
// addressee and company set here are the texts that the expected lines contain.
class HeaderLine : public ::testing::Test {
protected:
    HeaderLine() {
        InstallHeaderFont(TestFont());
        pages.senderText = "Movra Ltd";
        pages.settings.phone = "+7 495 1234567";
        pages.settings.title = "MovraFax";
        pages.settings.url = "www.movra.example";
        pages.settings.firstLine = false;
        pages.counters.documentPages = 3;
        std::snprintf(session.CoverAddressee, sizeof session.CoverAddressee, "%s", "Ivan Petrov");
        std::snprintf(session.CoverDestination, sizeof session.CoverDestination, "%s", "Roga i Kopyta");
    }

    // The day is the fourth value, not the third.
    platform::LocalTime now{2026, 3, 0, 7, 9, 5, 4, 0};  // 7 March 2026, 09:05:04
    ScriptPort port;
    FaxSessionParams session;
    FaxLink link{port, session};
    FaxPageCounters counters;
    FaxPages pages{link, counters};
    TempFolder folder;
};

// Kind 0 is the full header on two text lines; kinds 1 to 3 are short ones with the addressee, the
// destination or neither. Language 1 is English and 0 Russian. The blanks in the expected lines
// count, since they keep the columns in place. Only the full English header has a year of two
// digits.
TEST_F(HeaderLine, TheTextFollowsLanguageKindAndDateOrder) {
    struct Case {
        const char* name;
        int32_t language, kind;
        bool dayFirst, firstLine;
        std::vector<std::string> lines;
    } cases[] = {
        {"English full", 1, 0, true, false,
         {"        07/03/26 09:05:04   From: Movra Ltd                  Fax No.: +7 495 1234567        Page 2/3",
          "        Attn: Ivan Petrov                                           To: Roga i Kopyta                   "}},
        {"English short without addressee, month first", 1, 3, false, false,
         {"      03/07/2026 09:05:04  From: Movra Ltd                                                   Page 2/3"}},
        {"English short with destination", 1, 2, true, false,
         {"     07/03/2026 09:05:04  From: Movra Ltd                  To: Roga i Kopyta                   Page 2/3"}},
        {"Russian short with addressee", 0, 1, true, false,
         {"     07/03/2026 09:05:04  От: Movra Ltd                  Куда: Ivan Petrov                    Стр. 2/3"}},
        {"Russian full on the first line's page", 0, 0, true, true,
         {"        Передано  программой  MovraFax  -  www.movra.example",
          "        07/03/2026 09:05:04    ОТ: Movra Ltd                   ФАКС: +7 495 1234567        Страница 1/3",
          "        КОМУ: Ivan Petrov                                           КУДА: Roga i Kopyta                 "}},
    };
    for (const Case& c : cases) {
        pages.settings.headerLanguage = c.language;
        pages.settings.headerKind = c.kind;
        pages.settings.headerDayFirst = c.dayFirst;
        pages.settings.firstLine = c.firstLine;
        // The page number follows the case: the program's own line is asked for on page 1, the
        // others are read for page 2 of 3.
        EXPECT_EQ(HeaderTextLines(pages, c.firstLine ? 1 : 2, now), c.lines) << c.name;
    }
    // Without a company the destination is the number the fax goes to.
    session.CoverDestination[0] = 0;
    // The shorter number is padded to the width the company name had, so the page number stays in
    // its column.
    pages.settings.remoteNumber = "5551234";
    pages.settings.firstLine = false;
    pages.settings.headerDayFirst = true;
    pages.settings.headerLanguage = 1;
    pages.settings.headerKind = 2;
    EXPECT_EQ(HeaderTextLines(pages, 2, now)[0],
              "     07/03/2026 09:05:04  From: Movra Ltd                  To: 5551234                         Page 2/3");
    pages.settings.headerLanguage = 0;
    pages.settings.headerKind = 0;
    EXPECT_EQ(HeaderTextLines(pages, 2, now)[1],
              "        КОМУ: Ivan Petrov                                           КУДА: 5551234                       ");
    std::snprintf(session.CoverDestination, sizeof session.CoverDestination, "%s", "Roga i Kopyta");
    pages.settings.firstLine = true;
    // The header language is still Russian from above, so the English text shows that this line
    // follows the interface language instead.
    pages.settings.interfaceRussian = false;
    pages.settings.headerKind = 3;
    EXPECT_EQ(HeaderTextLines(pages, 1, now)[0], "     Transmitted with MovraFax software - www.movra.example")
        << "the first line is English under a foreign interface";
}

TEST_F(HeaderLine, TheBandIsCodedRowsOfWhole16ByteUnitsThatDecodeToTheText) {
    struct Case {
        const char* name;
        int32_t kind, resolution;
        int rows;  // of the band
    } cases[] = {
        // Full, normal: 4 blank, 2 x 16 text, 1 blank, the rule, 1 blank; fine doubles each.
        {"full, normal", 0, 0, 4 + 32 + 1 + 1 + 1},
        {"full, fine", 0, 1, 2 * (4 + 32 + 1 + 1 + 1)},
        {"short, normal", 3, 0, 2 + 16 + 2 + 1},
        {"short, fine", 1, 1, 2 * (2 + 16 + 2 + 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pages.settings.headerKind = c.kind;
        session.ResolutionCode = c.resolution;
        // The coded rows are written to the front of the page buffer, and codedHeaderBytes says
        // how many of its bytes they take.
        ASSERT_EQ(RenderHeaderLine(pages, 2), 0);
        // Whole units of 16 bytes are reached with one extra row where the band's own rows do not
        // end on such a boundary.
        EXPECT_EQ(pages.codedHeaderBytes % 16, 0);
        // Whether that extra row is needed depends on the coded length, which changes with the
        // text and its time. Exactly `rows` or `rows + 1` is therefore accepted, and no other
        // count.
        const bool aligned = pages.counters.headerLines == c.rows;
        EXPECT_EQ(pages.counters.headerLines, c.rows + (aligned ? 0 : 1)) << "the band, and its alignment row";
        Bytes band(pages.pageBuffer.begin(), pages.pageBuffer.begin() + pages.codedHeaderBytes);
        const Raster rows = LibtiffDecode(folder / "band.tif", AsPage(band), pages.counters.headerLines);
        ASSERT_EQ(rows.rows, pages.counters.headerLines);
        // The first text row of the header's (last) text line, as the row routine draws it.
        const std::vector<std::string> lines = HeaderTextLines(pages, 2, platform::LocalTimeNow());
        const int copies = c.resolution ? 2 : 1;
        // A full header has a first text line of 16 font rows to pass, so its last text line
        // starts at 4 + 16 = 20, or at 40 at fine resolution. A short one starts at 2 or 4.
        const int firstText = (c.kind == 0 ? 4 : 2) * copies + (c.kind == 0 ? 16 * copies : 0);
        uint8_t expected[kRowBytes] = {};
        // Font row 2 is drawn for comparison, found at firstText + 2 in normal and firstText + 4
        // in fine resolution. The text is turned into code page 1251 first, because the font has
        // one glyph per byte value.
        RenderTextRow(expected, kRowBytes, platform::Utf8ToCp1251(lines.back()), 2, *EngineHeaderFont());
        EXPECT_EQ(0, std::memcmp(rows.Row(firstText + 2 * copies), expected, kRowBytes));
        if (c.resolution) {
            // Rows 4 and 5 of a fine text line are the two copies of font row 2.
            EXPECT_EQ(0, std::memcmp(rows.Row(firstText + 5), rows.Row(firstText + 4), kRowBytes))
                << "each font row twice at fine resolution";
        }
    }
}

// The switch for headers wins over a cover header, even with a template file set. With the switch
// on again, the job mode alone has to suppress the band.
TEST_F(HeaderLine, NoHeaderWhenSwitchedOffOrForAJobWithout) {
    pages.settings.headerOn = false;
    pages.settings.coverHeader = true;
    pages.settings.coverHeaderFiles[0] = "cover.kxc";
    RenderHeaderLine(pages, 1);
    EXPECT_EQ(pages.codedHeaderBytes, 0);
    pages.settings.headerOn = true;
    pages.jobMode = 1;
    RenderHeaderLine(pages, 1);
    EXPECT_EQ(pages.codedHeaderBytes, 0);
}

// The same header is drawn twice, as coded rows and as a bitmap, and compared row by row. Double
// height at normal resolution repeats each coded row, so the 21 rows become 42 and bitmap row y
// matches coded row y / 2.
TEST_F(HeaderLine, TheBitmapBandHoldsTheCodedBandsRowsInvertedFromItsTop) {
    struct Case {
        const char* name;
        int32_t resolution, variant;
        int copies;  // bitmap rows per coded row
    } cases[] = {{"fine", 1, 0, 1}, {"normal", 0, 0, 1}, {"normal, double height", 0, 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session.ResolutionCode = c.resolution;
        pages.settings.headerVariant = c.variant;
        pages.settings.headerKind = 3;
        ASSERT_EQ(RenderHeaderLine(pages, 2), 0);
        Bytes band(pages.pageBuffer.begin(), pages.pageBuffer.begin() + pages.codedHeaderBytes);
        // The band has to be decoded before the bitmap is drawn, because RenderHeaderBitmap sets
        // the same headerLines counter anew.
        const Raster coded = LibtiffDecode(folder / "band.tif", AsPage(band), pages.counters.headerLines);
        HeaderBitmap bitmap;
        ASSERT_EQ(RenderHeaderBitmap(pages, 2, bitmap), 0);
        EXPECT_EQ(bitmap.rows, c.resolution ? 400 : 200);
        const int bandRows = (2 + 16 + 2 + 1) * (c.resolution ? 2 : 1);  // the bitmap has no alignment row
        // The coded band may be one row longer, by its alignment row, so only a lower limit can be
        // checked.
        ASSERT_GE(coded.rows, bandRows);
        EXPECT_EQ(pages.counters.headerLines, bandRows * c.copies);
        for (int y = 0; y < pages.counters.headerLines; ++y) {
            // The bitmap is stored bottom row first: row y from the top lies at rows - 1 - y.
            const uint8_t* stored = bitmap.bits.data() + size_t(bitmap.rows - 1 - y) * kRowBytes;
            uint8_t inverted[kRowBytes];
            // Black is 0 in the bitmap and 1 in the coded rows, so the bits are inverted before
            // the comparison.
            ScanlineXorCopy(inverted, stored, 0xFFFF, kRowBytes);
            ASSERT_EQ(0, std::memcmp(inverted, coded.Row(y / c.copies), kRowBytes)) << "row " << y;
        }
        // This is the first row below the band.
        const uint8_t* below = bitmap.bits.data() + size_t(bitmap.rows - 1 - pages.counters.headerLines) * kRowBytes;
        EXPECT_EQ(below[0], 0xFF) << "the rest of the bitmap stays white";
    }
}

// Kind 3 alone names no addressee. With a cover header set, the text is that of the short header
// with the addressee, since a template cannot become coded rows. Page 1 at kind 3 takes its file
// from entry 7, as the log line shows.
TEST_F(HeaderLine, ACoverHeaderTemplateIsReplacedByTheShortHeaderWithTheAddressee) {
    pages.settings.coverHeader = true;
    pages.settings.headerKind = 3;
    pages.settings.headerLanguage = 1;
    pages.settings.coverHeaderFiles[7] = "/covers/top.kxc";
    const std::vector<std::string> lines = HeaderTextLines(pages, 1, now);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("To: Ivan Petrov"), std::string::npos) << lines[0];
    ASSERT_EQ(RenderHeaderLine(pages, 1), 0);
    EXPECT_GT(pages.codedHeaderBytes, 0);
    EXPECT_TRUE(port.Logged(" CoverHeader /covers/top.kxc"));
}

// A rendered cover-header template: 1728 x 120, black on rows 10 to 19, white elsewhere.
HBITMAP RenderedCoverHeader() {
    // The rows that are not blackened below rely on the new bitmap being white.
    const HBITMAP bitmap = CreateNeedBitmap(kRowPixels, 120, 1, 2040, 1960);
    BITMAP shape{};
    platform::GetBitmapObject(bitmap, &shape);
    // Row y from the top lies at 119 - y in memory, so the loop blackens the rows 10 to 19 as
    // seen.
    for (int y = 10; y < 20; ++y)
        std::memset(static_cast<uint8_t*>(shape.bmBits) + size_t(119 - y) * size_t(shape.bmWidthBytes), 0, size_t(shape.bmWidthBytes));
    // The handle passes to the caller, which has to delete it.
    return bitmap;
}

// The template's 120 rows are used as they are at fine resolution and halved at normal, so the
// black rows 10 to 19 become 5 to 9. Double height brings the normal page back to 120 rows.
TEST_F(HeaderLine, ACoverHeaderTemplateFillsTheBitmapBandAtThePagesHeight) {
    struct Rendered {
        std::string path;
        int templatePage, pageCount, currentPage;
    };
    std::vector<Rendered> rendered;
    // The hook stands in for the template renderer and records what it was asked for, so the path
    // and page numbers can be checked after each case.
    pages.calls.loadCoverPageBitmap = [&](const std::string& path, int templatePage, int pageCount, int currentPage) {
        rendered.push_back({path, templatePage, pageCount, currentPage});
        return RenderedCoverHeader();
    };
    pages.settings.coverHeader = true;
    pages.settings.headerKind = 2;
    // Page 2 at kind 2 takes its template from entry 2.
    pages.settings.coverHeaderFiles[2] = "/covers/destination.kxc";
    struct Case {
        const char* name;
        int32_t resolution, variant;
        int rows, firstBlack, blackRows;
    } cases[] = {{"fine", 1, 0, 120, 10, 10}, {"normal", 0, 0, 60, 5, 5}, {"normal, double height", 0, 1, 120, 10, 10}};
    // The count is taken before the first case, so a bitmap kept by any of the three renderings
    // would show at the end.
    const size_t bitmapsBefore = platform::LiveBitmapCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session.ResolutionCode = c.resolution;
        pages.settings.headerVariant = c.variant;
        HeaderBitmap bitmap;
        ASSERT_EQ(RenderHeaderBitmap(pages, 2, bitmap), 0);
        EXPECT_EQ(pages.counters.headerLines, c.rows);
        // All rows of the bitmap are looked at, so the white area below the band is covered too.
        // The first and last byte of a row show that the template fills the full width.
        for (int y = 0; y < bitmap.rows; ++y) {
            const uint8_t* stored = bitmap.bits.data() + size_t(bitmap.rows - 1 - y) * kRowBytes;
            const bool black = y >= c.firstBlack && y < c.firstBlack + c.blackRows;
            ASSERT_EQ(stored[0], black ? 0x00 : 0xFF) << "row " << y;
            ASSERT_EQ(stored[kRowBytes - 1], black ? 0x00 : 0xFF) << "row " << y;
        }
        ASSERT_FALSE(rendered.empty());
        EXPECT_EQ(rendered.back().path, "/covers/destination.kxc");
        // The template's own page is 1, whichever page of the fax is being sent; that one is
        // passed separately as the current page.
        EXPECT_EQ(rendered.back().templatePage, 1);
        EXPECT_EQ(rendered.back().pageCount, 3);
        EXPECT_EQ(rendered.back().currentPage, 2);
    }
    EXPECT_TRUE(port.Logged("Header loaded to bitmap 1728*120 1bit"));
    EXPECT_EQ(platform::LiveBitmapCount(), bitmapsBefore) << "the rendered template is let go";
}

TEST_F(HeaderLine, ACoverHeaderTemplateThatDoesNotRenderGivesTheShortHeaderWithTheAddressee) {
    // The header contains the time to the second. With the clock fixed, the two bitmaps can be
    // compared bit by bit.
    platform::TestClock clock;
    clock.SetLocalTime(2026, 3, 7, 9, 5, 4);
    // Kind 1, the short header with the addressee, serves as the pattern. The fallback below is
    // asked for under kind 3 and still has to give the same picture.
    pages.settings.headerKind = 1;
    HeaderBitmap shortHeader;
    ASSERT_EQ(RenderHeaderBitmap(pages, 2, shortHeader), 0);
    const int shortRows = pages.counters.headerLines;

    pages.settings.coverHeader = true;
    pages.settings.headerKind = 3;
    // A null handle tells the renderer that the template could not be loaded.
    pages.calls.loadCoverPageBitmap = [](const std::string&, int, int, int) { return HBITMAP(0); };
    HeaderBitmap fallback;
    ASSERT_EQ(RenderHeaderBitmap(pages, 2, fallback), 0);
    EXPECT_EQ(pages.counters.headerLines, shortRows);
    EXPECT_EQ(fallback.bits, shortHeader.bits);

    // Coded pages fall back to the short header in the same way; the call still succeeds, and only
    // the log tells of the change.
    ASSERT_EQ(RenderHeaderLine(pages, 2), 0);
    EXPECT_TRUE(port.Logged("!! Cover header not available for coded pages: the short header is sent"));
}

TEST_F(HeaderLine, AnOverlongTextIsCutAtTheRowsEnd) {
    pages.senderText = std::string(300, 'W');
    pages.settings.headerKind = 3;
    ASSERT_EQ(RenderHeaderLine(pages, 1), 0);
    Bytes band(pages.pageBuffer.begin(), pages.pageBuffer.begin() + pages.codedHeaderBytes);
    // Each counted row has to decode, so the text that was cut may not leave a row of the wrong
    // width behind.
    EXPECT_EQ(LibtiffDecode(folder / "band.tif", AsPage(band), pages.counters.headerLines).rows,
              pages.counters.headerLines);
}

// Both size limits belong to the accepted range: 2064 and 6128 bytes pass, 2063 and 6129 do not.
// The content is checked as well, by the two letters at the start and a width that is not zero.
TEST(HeaderFontResource, OnlyAResourceOfTheFontsFormAndSizeIsTaken) {
    Bytes good(2064, 0);
    good[0] = 'K', good[1] = 'X', good[2] = 16, good[4] = 16;
    struct Case {
        const char* name;
        std::function<void(Bytes&)> spoil;
        int result;
    } cases[] = {
        {"the smallest", [](Bytes&) {}, 0},
        {"the largest", [](Bytes& r) { r.resize(6128); }, 0},
        {"too small", [](Bytes& r) { r.resize(2063); }, -1},
        {"too large", [](Bytes& r) { r.resize(6129); }, -1},
        {"no magic", [](Bytes& r) { r[1] = 'Y'; }, -1},
        {"no width", [](Bytes& r) { r[2] = 0; }, -1},
    };
    for (const Case& c : cases) {
        // Each case spoils its own copy, so one fault at a time is tested.
        Bytes resource = good;
        c.spoil(resource);
        HeaderFont font;
        EXPECT_EQ(ParseHeaderFont(resource, font), c.result) << c.name;
        if (c.result == 0) {
            // A width of 16 pixels takes two bytes per glyph row.
            EXPECT_EQ(font.rowBytes, 2);
            EXPECT_EQ(font.Byte('A', 3, 1), 0) << "rows a glyph does not store are blank";
        }
    }
}

TEST(HeaderFontResource, TheLibrarysCyrillicFontIsLoaded) {
    ASSERT_EQ(LoadHeaderFont(), 0);
    const HeaderFont* font = EngineHeaderFont();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->width, 16);
    EXPECT_EQ(font->height, 16);
    bool ink = false;
    // One inked row in the left half of the glyph is enough; an empty font or one without Cyrillic
    // letters would show none.
    for (int row = 0; row < font->height; ++row) ink |= font->Byte(uint8_t(0xC6), row, 0) != 0;  // Ж
    EXPECT_TRUE(ink);
}

// The result is the bytes missing to the boundary in bits, less 12, the length of an end-of-line
// code. From length 1 that is 15 * 8 - 12 = 108. With fewer than four bytes left the row runs on
// to the next boundary, so length 13 gives 3 + 16 = 19 bytes. On a boundary no row is needed,
// which -1 says.
TEST(HeaderAlignment, TheLastRowBringsTheBandToA16ByteBoundary) {
    struct Case {
        int length, minBits;
    } cases[] = {{0, -1}, {32, -1}, {1, 15 * 8 - 12}, {12, 4 * 8 - 12}, {13, 19 * 8 - 12}, {15, 17 * 8 - 12}};
    for (const Case& c : cases) EXPECT_EQ(AlignmentRowMinBits(c.length), c.minBits) << c.length;
}

TEST_F(HeaderLine, APageWithAHeaderIsSentWithTheBandAboveIt) {
    const Raster page = TextRaster(300);
    const std::string file = (folder / "doc.kxf").string();
    WriteFile(file, MakeKxf({{CodeSentPage(page), 300}}));
    // KeptOutput collects what would go to the modem, so the sent page can be decoded afterwards.
    KeptOutput modem;
    pages.modemOutput = &modem;
    pages.transferMode = kTransferSend;
    session.RemoteFine = 1;
    // This asks for a header on the next page loaded. LoadPageToSend draws it and clears the mark,
    // so it is not drawn a second time.
    pages.headerPending = 1;
    ASSERT_EQ(LoadPageToSend(pages, file, 1), 0);
    // The count is kept, as it marks the row where the page itself has to begin.
    const int band = pages.counters.headerLines;
    ASSERT_GT(band, 0);
    EXPECT_EQ(pages.headerPending, 0);
    ASSERT_EQ(TransferPageScanlines(pages, pages.pageBuffer.data(), pages.counters.pageDataBytes), 0);
    // Band and page are decoded as one image of band + 300 rows, which only works if the page's
    // code follows the band without a break.
    const Raster sent = LibtiffDecode(folder / "sent.tif", AsPage(modem.data), band + 300);
    ASSERT_EQ(sent.rows, band + 300);
    EXPECT_EQ(0, std::memcmp(sent.Row(band), page.Row(0), size_t(300) * kRowBytes)) << "the page follows the band";
}

}  // namespace
}  // namespace fax
