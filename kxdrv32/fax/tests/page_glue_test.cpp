// The fax sessions' glue to the client libraries and the page view, on an engine line: received
// pages printed through kxcommon as the print settings say, cover pages rendered by the real
// libkxcovpg from a template made here, the page bitmaps published into PageViewShared as another
// mapping reads them, and the bitmaps let go through the session's page calls.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "client/kxcovpg/tests/cover_template_fixture.h"
#include "kxcore32/kxcore32.h"
#include "kxdrv32/core/engine_libraries.h"
#include "kxdrv32/core/page_view.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/core/tests/engine_fixture.h"
#include "kxdrv32/fax/cover_page_bitmap.h"
#include "kxdrv32/fax/header_font.h"
#include "kxdrv32/fax/line_fax_session.h"
#include "kxdrv32/fax/page_view_image.h"
#include "kxdrv32/fax/send_pages.h"
#include "kxdrv32/fax/sent_header_line.h"
#include "kxdrv32/fax/tests/built_libraries_fixture.h"
#include "platform/gdi/bitmap.h"
#include "platform/ini/ini.h"
#include "platform/testing/test_env.h"

namespace fax {
namespace {

namespace fs = std::filesystem;

// Each test gets one engine line whose log ring is allocated up front, since most checks look for
// their outcome in the log through Logged. Tests either put their own function into gLibraries or
// call LoadBuiltLibraries to run against the real client libraries.
class PageGlue : public kxtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ctx_ = OneLine();
        ASSERT_EQ(AllocLogRing(ctx_), 0);
        // The line's status record is a member of the fixture, so a test can set paperPanel in it
        // and look for the same value in the view's panelWindow.
        ctx_->statusRecord = &record_;
    }
    void TearDown() override {
        UnloadEngineLibraries();
        EngineTest::TearDown();
    }

    bool Logged(const std::string& text) { return kxtest::LogRingHolds(ctx_, text); }

    // The engine's client libraries from the build's program folder, over this test's data
    // folder (named through the registry stand-in, as the libraries find it).
    void LoadBuiltLibraries() {
        libraries_.Load(Path("registry.ini"));
        // A failed ASSERT returns from this helper only; the SetUp or test that called it carries
        // on with its next statement.
        ASSERT_NE(gLibraries.printFaxPage, nullptr);
    }

    // Declared before libraries_, so it is constructed first and destroyed last: the isolated
    // objects are there for as long as the library fixture is.
    platform::testing::IsolatedObjects objects_;
    test::BuiltLibraries libraries_;
    LineRecord record_{};
    LineContext* ctx_ = nullptr;
};

// --- Printing received pages ---

std::vector<std::pair<std::string, int>> gPrinted;

// Stands in for kxcommon's print export. A plain function pointer carries no context, so the calls
// go into the global gPrinted, which a test has to clear before it counts on the contents.
int32_t RecordPrint(const char* document, int32_t page) {
    gPrinted.emplace_back(document, page);
    return -1;  // kxcommon's "handed to the print program"
}

// The table spells out quickPrint && (autoAnswered ? autoRecPrint : manRecPrint). In the first two
// rows both reception settings are on, so only quickPrint can hold the page back. In the last four
// the setting of the other kind of reception has the opposite value, so reading the wrong one
// would turn the result round.
TEST_F(PageGlue, TheEngineLinePrintsAReceivedPageOnlyAsTheLinesPrintSettingsSay) {
    struct Case {
        const char* name;
        int32_t quickPrint, autoRecPrint, manRecPrint, autoAnswered;
        bool printed;
    } cases[] = {
        {"QuickPrint off, automatic call", 0, 1, 1, 1, false},
        {"QuickPrint off, manual reception", 0, 1, 1, 0, false},
        {"automatic call", 1, 1, 0, 1, true},
        {"automatic call without AutoRecPrint", 1, 0, 1, 1, false},
        {"manual reception", 1, 0, 1, 0, true},
        {"manual reception without ManRecPrint", 1, 1, 0, 0, false},
    };
    gLibraries.printFaxPage = &RecordPrint;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ctx_->settings.quickPrint = c.quickPrint;
        ctx_->settings.autoRecPrint = c.autoRecPrint;
        ctx_->settings.manRecPrint = c.manRecPrint;
        ctx_->sessionLog.autoAnswered = c.autoAnswered;
        // The ring outlives a case: without clearing it, the "StartPrinting Page 3" logged by the
        // third case would still be found in the fourth, which expects no printing.
        ClearLogRing(ctx_);
        gPrinted.clear();
        LineFaxSession session(ctx_);
        session.Call().line.PrintReceivedPage("/in/f0000001.tif", 3);
        const std::vector<std::pair<std::string, int>> expected = {{"/in/f0000001.tif", 3}};
        // Comparing the whole list also catches a page printed twice, and for the cases that must
        // not print it demands an empty list.
        EXPECT_EQ(gPrinted, c.printed ? expected : decltype(expected){});
        EXPECT_EQ(Logged("StartPrinting Page 3"), c.printed);
    }
}

// The settings would let a manual reception print, so the missing export is the only thing left to
// stop it. "StartPrinting" must stay out of the log here, which means the export is checked before
// that line is written.
TEST_F(PageGlue, WithoutThePrintExportAReceivedPageIsNotPrintedAndTheLogSaysSo) {
    ctx_->settings.quickPrint = 1;
    ctx_->settings.manRecPrint = 1;
    gLibraries.printFaxPage = nullptr;
    LineFaxSession session(ctx_);
    session.Call().line.PrintReceivedPage("/in/f0000001.tif", 1);
    EXPECT_TRUE(Logged("!! Printing not available: the received page is not printed"));
    EXPECT_FALSE(Logged("StartPrinting"));
}

TEST_F(PageGlue, AReceivedPageBecomesAPrintJobOfKxcommon) {
    LoadBuiltLibraries();
    // The job file is looked for in this folder, which has to exist before the page is printed.
    // The received TIFF is never created: the job only names it.
    fs::create_directories(Path("Spool"));
    ctx_->settings.quickPrint = 1;
    ctx_->settings.manRecPrint = 1;
    LineFaxSession session(ctx_);
    session.Call().line.PrintReceivedPage(Path("in/f0000007.tif"), 2);
    std::vector<fs::path> jobs;
    for (const auto& entry : fs::directory_iterator(Path("Spool"))) jobs.push_back(entry.path());
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].extension(), ".kxp");
    // Opened in binary so that the CR LF pairs are compared as stored. The job is two lines, the
    // document's path and the page number, so page 2 ends the file with "2\r\n".
    std::ifstream in(jobs[0], std::ios::binary);
    const std::string job((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(job, Path("in/f0000007.tif") + "\r\n2\r\n");
    EXPECT_TRUE(Logged("StartPrinting Page 2"));
}

// --- Page views of received pages ---

// No process draws into another's window: the view is made whatever AnotherShow says.
TEST_F(PageGlue, TheEngineLineMakesAViewForAReceivedPageUnlessItIsInColour) {
    // The second case has display flag 2 without flag 1 and still gets a view; the third has flag
    // 1 but a colour session, and the colour flag alone prevents the view.
    struct Case {
        const char* name;
        int32_t displayFlags;
        uint32_t sessionFlags;
        bool made;
    } cases[] = {
        {"published", 3, 0, true},
        {"AnotherShow without its publishing bit", 2, 0, true},
        {"a colour page", 1, kSessionColour, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gEngine.displayFlags = c.displayFlags;
        ctx_->faxSession.SessionFlags = c.sessionFlags;
        LineFaxSession session(ctx_);
        session.Call().line.CreateViewMapping();
        // The view is looked up by its shared memory name, the way a reader finds it, and not
        // through the line's own pointer. The check after CloseViewMapping shows that the name is
        // free again, which the next case depends on.
        EXPECT_EQ(platform::SharedMemoryInUse(PageViewName(1, false)), c.made);
        session.Call().line.CloseViewMapping();
        EXPECT_FALSE(platform::SharedMemoryInUse(PageViewName(1, false)));
    }
}

// The reader holds the name for the whole test, so the engine's attempt meets the 4096-byte
// segment. The session call reports nothing back: the failure shows only in the log line and in
// the null view.
TEST_F(PageGlue, AViewThatCannotBeMadeIsLoggedAndThePageGoesOn) {
    gEngine.displayFlags = 1;
    platform::SharedMemory reader;
    ASSERT_TRUE(reader.Create(PageViewName(1, false), 4096));  // an old, too small view held open
    LineFaxSession session(ctx_);
    session.Call().line.CreateViewMapping();
    EXPECT_TRUE(Logged("!! Page view not available: the page is received without it"));
    EXPECT_EQ(MappedPageView(ctx_), nullptr);
}

// --- The page bitmaps in the page view ---

// A 1-bit page (0 black, 1 white) of `rows` rows with black rows [top, top + height) over the
// columns [0, width).
HBITMAP PageWithBlock(int rows, int top, int height, int width) {
    // Only the block's rows are written below, so the rest of the page is white only because
    // CreateNeedBitmap hands out a white bitmap.
    const HBITMAP page = CreateNeedBitmap(1728, rows, 1, 2040, 1960);
    BITMAP b{};
    platform::GetBitmapObject(page, &b);
    for (int y = top; y < top + height; ++y) {
        // Rows are stored bottom up: in a page of 400 rows, row 40 from the top is stored row 359.
        auto* row = static_cast<uint8_t*>(b.bmBits) + size_t(rows - 1 - y) * size_t(b.bmWidthBytes);
        // Works in whole bytes of eight pixels: a width of 864 clears 108 bytes. A width that is
        // not a multiple of 8 would leave its last pixels white.
        std::memset(row, 0, size_t(width / 8));
    }
    return page;
}

// A reduced row: black (grey level 15) over its first `blackBytes` bytes, white (0) after. The
// byte at the edge is the scaler's to blend.
bool RowIs(const uint8_t* row, int rowBytes, int blackBytes) {
    for (int i = 0; i < rowBytes; ++i) {
        // With blackBytes 108 the bytes 107 and 108 are skipped, so 0 to 106 must be 0xFF (two
        // black pixels of 4 bits) and 109 to 215 zero. With 0 there is no edge, and the whole row
        // has to be white.
        if (blackBytes > 0 && (i == blackBytes - 1 || i == blackBytes)) continue;
        if (row[i] != (i < blackBytes ? 0xFF : 0x00)) return false;
    }
    return true;
}

// What a reduced line of a block [first, last] of lines shows: black inside, white away from it;
// the lines at its edges are the scaler's to blend (-1).
int BlockLine(int n, int first, int last, int blackBytes) {
    if (n > first && n < last) return blackBytes;
    if (n < first - 1 || n > last + 1) return 0;
    return -1;
}

// At scale 4 the page's 400 rows become 100 display lines and the band's 80 used rows become 20,
// so linesDrawn is 120 with a separate band. The third case sets a band bitmap as well, but with
// headerLayout2 at 1 it must add no lines of its own.
TEST_F(PageGlue, TheReaderSeesThePageAndItsSeparateHeaderBandInGreyRows) {
    struct Case {
        const char* name;
        bool header;
        int32_t headerOptions;
        int headerLines;  // display lines of the band above the page
    } cases[] = {
        {"the page alone", false, 0, 0},
        {"the band above the page", true, 0, 20},
        {"the band drawn into the page", true, 1, 0},
    };
    ctx_->viewScale = 4;  // 432 pixels, 216 bytes a row
    record_.paperPanel = 0x2A0001;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(CreateViewMapping(ctx_), 0);
        // A fine page with a black block over rows 40..79 and the left half; a band whose first
        // 80 rows are in use, black over the first 40.
        SetPageBitmap(ctx_, PageWithBlock(400, 40, 40, 864), 1);
        SetHeaderBitmap(ctx_, c.header ? PageWithBlock(400, 0, 40, 1728) : 0, 80);
        ctx_->session.headerLayout2 = c.headerOptions;
        EXPECT_EQ(UpdatePageViewImage(ctx_), 0);

        // A second mapping, opened by name while the line still holds its own. It ends with the
        // loop body, so no old mapping is left under the name when the next case creates its view.
        platform::SharedMemory reader;
        ASSERT_TRUE(reader.Open(PageViewName(1, false)));
        auto* view = static_cast<PageViewShared*>(reader.data());
        // The number of whole 216-byte rows the image buffer holds; a remainder is not used.
        const int32_t capacity = kDefaultPageBufferSize / 216;
        EXPECT_EQ(view->linesDrawn, c.headerLines + 100);
        EXPECT_EQ(view->scale, 4);
        EXPECT_EQ(view->capacity, capacity);
        EXPECT_EQ(view->activity, kViewActivityDrawing);
        EXPECT_EQ(view->panelWindow, 0x2A0001u);
        EXPECT_EQ(view->dibHeader.biBitCount, 0) << "rows, not a DIB";
        const uint8_t* image = PageViewImage(view);
        int32_t stored = 0;
        // The first four bytes of the image repeat the capacity. They lie in the slot of the last
        // possible display line, far from the lines drawn here.
        std::memcpy(&stored, image, 4);
        EXPECT_EQ(stored, capacity);
        // Goes two lines past the last one drawn: those must still read as white.
        for (int n = 1; n <= c.headerLines + 100 + 2; ++n) {
            const uint8_t* row = image + size_t(capacity - n) * 216;
            // The band's rows 0..39 are its lines 1..10; the page's rows 40..79 its lines 11..20.
            const int black = n <= c.headerLines ? BlockLine(n, 1, 10, 216)
                                                 : BlockLine(n - c.headerLines, 11, 20, 108);
            if (black >= 0) {
                ASSERT_TRUE(RowIs(row, 216, black)) << "display line " << n;
            }
        }
        // The view and the bitmaps are let go within the loop, so each case starts without the
        // lines and the band of the one before.
        CloseViewMapping(ctx_);
        ReleasePageBitmaps(ctx_);
    }
}

// The line counts follow from the 400 rows: a fine page at scale 3 gives 400 / 3, rounded up to
// 134, and a standard page at scale 4 gives 400 * 2 / 4 = 200.
TEST_F(PageGlue, AStandardPageIsShownOnlyAboveScale3AndOtherwiseLeftForARedraw) {
    struct Case {
        const char* name;
        int32_t attribute, scale;
        int lines;  // 0: not shown
    } cases[] = {
        {"fine at 3", 1, 3, 134},
        {"standard at 3", 0, 3, 0},
        {"standard at 4, rows doubled", 0, 4, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ctx_->viewScale = c.scale;
        // The redraw flag starts as the opposite of what is expected afterwards, so the check
        // proves that showing the page clears it and that skipping the page sets it.
        ctx_->faxSession.SessionFlags = c.lines ? kSessionRedrawView : 0;
        ASSERT_EQ(CreateViewMapping(ctx_), 0);
        SetPageBitmap(ctx_, PageWithBlock(400, 0, 0, 0), c.attribute);
        EXPECT_EQ(UpdatePageViewImage(ctx_), 0);
        EXPECT_EQ(MappedPageView(ctx_)->linesDrawn, c.lines);
        EXPECT_EQ((ctx_->faxSession.SessionFlags & kSessionRedrawView) != 0, c.lines == 0);
        CloseViewMapping(ctx_);
        ReleasePageBitmaps(ctx_);
    }
}

// Covers both routes to the line's bitmaps: the session's sendPages object and the call that
// PreparePages puts into FaxPages. A handle that GetBitmapObject no longer knows is a deleted
// bitmap. The second bitmap is set only after the first release, so its deletion can come from the
// second route alone.
TEST_F(PageGlue, ASessionsPageCallsLetTheLinesBitmapsGo) {
    const HBITMAP first = PageWithBlock(100, 0, 0, 0), second = PageWithBlock(100, 0, 0, 0);
    BITMAP b{};
    SetPageBitmap(ctx_, first, 1);
    {
        LineFaxSession session(ctx_);
        session.Call().sendPages->ReleasePageBitmaps();
    }
    EXPECT_FALSE(platform::GetBitmapObject(first, &b));
    SetPageBitmap(ctx_, second, 1);
    LineFaxSession session(ctx_);
    FaxPages pages(session.Link(), ctx_->faxPageCounters);
    PreparePages(pages, *ctx_);
    ASSERT_TRUE(pages.calls.releasePageBitmaps);
    pages.calls.releasePageBitmaps();
    EXPECT_FALSE(platform::GetBitmapObject(second, &b));
}

// --- Cover pages ---

bool SameBits(HBITMAP a, HBITMAP b) {
    BITMAP x{}, y{};
    if (!platform::GetBitmapObject(a, &x) || !platform::GetBitmapObject(b, &y)) return false;
    // The sizes and depths must agree before the bytes are compared, because the length below is
    // taken from the first bitmap only.
    if (x.bmWidth != y.bmWidth || x.bmHeight != y.bmHeight || x.bmBitsPixel != y.bmBitsPixel) return false;
    return std::memcmp(x.bmBits, y.bmBits, size_t(x.bmWidthBytes) * size_t(x.bmHeight)) == 0;
}

// The session values set here and the literals in Expected are the same texts written twice; a
// change to one needs the same change in the other, or the bitmap comparisons fail.
class CoverPages : public PageGlue {
protected:
    void SetUp() override {
        PageGlue::SetUp();
        LoadBuiltLibraries();
        template_ = Path("cover.kxc");
        ASSERT_EQ(kx::testing::WriteTemplate(template_, kx::testing::SessionValueFields()), 1 << 16);
        std::snprintf(ctx_->faxSession.CoverAddressee, sizeof ctx_->faxSession.CoverAddressee, "%s", "Иван Петров");
        std::snprintf(ctx_->faxSession.CoverDestination, sizeof ctx_->faxSession.CoverDestination, "%s", "Рога и копыта");
        ctx_->session.senderText = "Movra Ltd";
        ctx_->session.remoteNumberText = "8 495 7654321";
        ctx_->settings.phone = "+7 495 1234567";
    }

    // The page the renderer draws with the session's values, asked for directly.
    HBITMAP Expected(int pageCount, int currentPage) {
        TCoverFieldValues values{};
        values.addressee = "Иван Петров";
        values.destination = "Рога и копыта";
        values.sender = "Movra Ltd";
        values.ownFaxId = "+7 495 1234567";
        values.pages = uint16_t(pageCount);
        values.currentPage = uint16_t(currentPage);
        values.remoteNumber = "8 495 7654321";
        // The caller owns the bitmap and has to delete it.
        return gLibraries.coverPageToHBitmap(template_.c_str(), 1, &values, 0);
    }

    std::string template_;
};

TEST_F(CoverPages, TheTemplateIsRenderedWithTheSessionsFieldValues) {
    // The arguments 4 and 2 are the page count and the current page, as in Expected(4, 2) below.
    const HBITMAP cover = LoadCoverPageBitmap(ctx_, template_, 1, 4, 2);
    ASSERT_NE(cover, 0u);
    const HBITMAP expected = Expected(4, 2);
    // Null values make the library draw its placeholders. This third rendering shows that the
    // match with the expected page means something: a renderer that ignored the values would make
    // all three alike.
    const HBITMAP placeholders = gLibraries.coverPageToHBitmap(template_.c_str(), 1, nullptr, 0);
    EXPECT_TRUE(SameBits(cover, expected));
    EXPECT_FALSE(SameBits(cover, placeholders)) << "the fields carry the values, not the placeholders";
    EXPECT_TRUE(Logged("Cover loading"));
    for (HBITMAP b : {cover, expected, placeholders}) platform::DeleteBitmap(b);
}

TEST_F(CoverPages, WhileTheLibraryStaysBusyTheCoverIsSkippedWithTheTimeOutLogged) {
    // The test itself takes the semaphore in place of another line. The checks before the release
    // are EXPECTs, which do not leave the test, so the semaphore is given back even if they fail.
    CoverPageSemaphore().acquire();  // another line renders
    EXPECT_EQ(LoadCoverPageBitmap(ctx_, template_, 1, 1, 1, 50), 0u);
    EXPECT_TRUE(Logged("!! TIMEOUT - VCL BUSY !!"));
    CoverPageSemaphore().release();
    const HBITMAP cover = LoadCoverPageBitmap(ctx_, template_, 1, 1, 1, 50);
    EXPECT_NE(cover, 0u) << "free again once the other line is done";
    platform::DeleteBitmap(cover);
}

// The missing renderer is noticed before "Cover loading" is logged, so the log does not announce a
// cover that never comes.
TEST_F(CoverPages, WithoutTheRendererNothingIsDone) {
    gLibraries.coverPageToHBitmap = nullptr;
    EXPECT_EQ(LoadCoverPageBitmap(ctx_, template_, 1, 1, 1), 0u);
    EXPECT_FALSE(Logged("Cover loading"));
}

TEST_F(CoverPages, ACoverHeaderTemplateGoesIntoTheSessionsHeaderBand) {
    ASSERT_EQ(LoadHeaderFont(), 0);
    ctx_->settings.headerShortFlag = true;
    ctx_->settings.coverHeaderFile[0] = template_;
    LineFaxSession session(ctx_);
    FaxPages pages(session.Link(), ctx_->faxPageCounters);
    PreparePages(pages, *ctx_);
    // Four pages here and page 2 in the call to RenderHeaderBitmap are the values the band's
    // fields should show, hence the comparison with Expected(4, 2).
    pages.counters.documentPages = 4;
    session.Link().session.ResolutionCode = 1;
    HeaderBitmap band;
    ASSERT_EQ(RenderHeaderBitmap(pages, 2, band), 0);
    EXPECT_EQ(pages.counters.headerLines, kHeaderBitmapRows) << "the template's top, at its own height";
    EXPECT_TRUE(Logged("Header loaded to bitmap 1728*1400 1bit"));
    // The band is the rendered page's top rows.
    const HBITMAP expected = Expected(4, 2);
    BITMAP e{};
    ASSERT_TRUE(platform::GetBitmapObject(expected, &e));
    for (int y = 0; y < kHeaderBitmapRows; ++y) {
        // Both bitmaps are stored bottom up but differ in height, so each is indexed back from its
        // own last row. Row 0 is the last stored row of the band and, in a page of 1400 rows,
        // stored row 1399.
        const uint8_t* bandRow = band.bits.data() + size_t(kHeaderBitmapRows - 1 - y) * 216;
        const uint8_t* pageRow = static_cast<const uint8_t*>(e.bmBits) + size_t(e.bmHeight - 1 - y) * size_t(e.bmWidthBytes);
        ASSERT_EQ(std::memcmp(bandRow, pageRow, 216), 0) << "row " << y;
    }
    platform::DeleteBitmap(expected);
}

// The same document check runs three times: a template without fields, one with fields while the
// loader is missing, and that one again with the loader back. Only the last may set
// StartsWithCoverPage.
TEST_F(CoverPages, ACoverPageWithFieldsIsSentAsStoredWhileNoPageBitmapsCanBeMade) {
    const std::string plain = Path("plain.kxc");
    ASSERT_EQ(kx::testing::WriteTemplate(plain, {}), 1 << 16);
    LineFaxSession session(ctx_);
    FaxPages pages(session.Link(), ctx_->faxPageCounters);
    PreparePages(pages, *ctx_);
    // A reference into the session, so the later checks see what CheckDocumentPages changes there.
    const FaxSessionParams& s = session.Link().session;
    const char* notAvailable = "!! Cover page fields not available without page bitmaps: page 1 is sent as stored";
    const auto engineLoader = pages.calls.loadPageForView;
    ASSERT_TRUE(engineLoader) << "the engine's line loads page bitmaps";
    pages.calls.loadPageForView = nullptr;

    EXPECT_EQ(CheckDocumentPages(pages, 1, plain), 0);
    // This has to come before the check of the template with fields: the log is not cleared in
    // between, and that check writes this very message.
    EXPECT_FALSE(Logged(notAvailable)) << "a page without fields";
    EXPECT_EQ(CheckDocumentPages(pages, 1, template_), 0);
    EXPECT_EQ(s.StartsWithCoverPage, 0);
    EXPECT_TRUE(Logged(notAvailable));

    pages.calls.loadPageForView = engineLoader;
    EXPECT_EQ(CheckDocumentPages(pages, 1, template_), 0);
    EXPECT_EQ(s.StartsWithCoverPage, 1) << "with page bitmaps the cover page is filled in";
}

// The cover page goes into the line's page bitmap as the library renders it with the session's
// values; the plain pages after it go from their coded data. Without the library it goes as stored.
TEST_F(CoverPages, TheCoverPageIsLoadedIntoTheLinesPageBitmapWithItsFields) {
    LineFaxSession session(ctx_);
    FaxPages pages(session.Link(), ctx_->faxPageCounters);
    PreparePages(pages, *ctx_);
    // Runs before the load because it is what marks the document as starting with a cover page,
    // which LoadPageToSend then goes by.
    ASSERT_EQ(CheckDocumentPages(pages, 1, template_), 0);
    ASSERT_EQ(LoadPageToSend(pages, template_, 1), 0);
    EXPECT_TRUE(pages.pageFromBitmap);
    EXPECT_TRUE(Logged("Page is loaded to bitmap 1728*1400 1bit"));
    {
        // Holds the line's bitmaps while their bits are compared. The block ends the hold before
        // LoadPageToSend is called again and lets the page go.
        PageBitmapsInUse held(ctx_->pageView, ctx_->pageView.drawing);
        const HBITMAP expected = Expected(1, 1);
        EXPECT_TRUE(SameBits(held.Page(), expected));
        platform::DeleteBitmap(expected);
    }
    PageBitmapRows rows;
    ASSERT_TRUE(pages.calls.pageBitmapRows(rows));
    EXPECT_EQ(rows.height, 1400);
    EXPECT_TRUE(rows.fineRows);

    // Taking the renderer away after a successful load tests the fallback on a line that already
    // has a page bitmap. The load still returns 0, but pageFromBitmap must go back to false, or
    // the cover drawn before would be sent instead of the stored page.
    gLibraries.coverPageToHBitmap = nullptr;
    ASSERT_EQ(LoadPageToSend(pages, template_, 1), 0);
    EXPECT_FALSE(pages.pageFromBitmap);
    EXPECT_TRUE(Logged("!! Cover page fields not drawn: page 1 is sent as stored"));
    EXPECT_FALSE(pages.calls.pageBitmapRows(rows)) << "the page before was let go";
}

}  // namespace
}  // namespace fax
