// The page line coder on the sending side: stored pages in, the coded lines a session sends out,
// checked with libtiff's and spandsp's decoders against the source pixels.
#include "kxdrv32/fax/page_line_coder.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "kxcore32/documents/tests/t4_bits.h"
#include "kxdrv32/fax/page_view_rows.h"
#include "kxdrv32/fax/tests/page_fixtures.h"
#include "kxdrv32/fax/tests/script_port.h"

namespace fax {
namespace {

using namespace fax::testing;
using kxcore32::testing::AlternatingRaster;
using kxcore32::testing::BlankRaster;
using kxcore32::testing::CodePage;
using kxcore32::testing::T4Bits;
using kxcore32::testing::TempFolder;
using kxcore32::testing::TextRaster;

Raster FilledRaster(int rows, uint8_t value) {
    Raster r = BlankRaster(rows);
    std::fill(r.bits.begin(), r.bits.end(), value);
    return r;
}

// Rows of the longest runs a row can hold but one: 1727 of one colour and 1 of the other.
Raster LongRunsRaster() {
    Raster r = BlankRaster(4);
    r.Set(0, 1727);                                   // white 1727, black 1
    std::memset(r.Row(1), 0xFF, kRowBytes);
    r.Row(1)[215] = 0xFE;                             // black 1727, white 1
    std::memset(r.Row(2), 0xFF, kRowBytes);
    r.Row(2)[0] = 0x7F;                               // white 1, black 1727
    r.Set(3, 0);                                      // black 1, white 1727
    return r;
}

class PageSending : public ::testing::Test {
protected:
    PageSending() {
        pages.transferMode = kTransferSend;
        pages.modemOutput = &modem;
        pages.ecmOutput = &ecm;
        session.RemoteFine = 1;
    }

    int Send(const Bytes& stored) {
        pages.counters.morePageData = 0;
        return TransferPageScanlines(pages, stored.data(), int(stored.size()));
    }

    ScriptPort port;
    FaxSessionParams session;
    FaxLink link{port, session};
    FaxPageCounters counters;
    FaxPages pages{link, counters};
    KeptOutput modem, ecm;
    TempFolder folder;
};

TEST_F(PageSending, SentPagesDecodeToTheSourcePixelsInLibtiffAndSpandsp) {
    struct Page {
        const char* name;
        Raster raster;
        // libtiff's one-dimensional decoder keeps at most 1728 runs a row: a row of single
        // pixels that starts black has 1729 (the first a white run of 0) and overflows it.
        bool libtiffDecodes = true;
    };
    const Page sources[] = {
        {"white", BlankRaster(20)},
        {"black", FilledRaster(20, 0xFF)},
        {"alternating from white", AlternatingRaster(10, false)},
        {"alternating from black", AlternatingRaster(10, true), false},
        {"1727-pixel runs", LongRunsRaster()},
        {"text", TextRaster(400)},
    };
    struct Resolution {
        const char* name;
        int32_t resolutionCode, remoteFine;
        int step;  // every row, or every second row for a receiver without fine resolution
    };
    const Resolution resolutions[] = {{"normal", 0, 0, 1}, {"fine", 1, 1, 1}, {"fine to normal", 1, 0, 2}};
    for (const Page& source : sources) {
        for (const Resolution& resolution : resolutions) {
            SCOPED_TRACE(std::string(source.name) + ", " + resolution.name);
            modem.data.clear();
            pages.counters.pageLines = 0;
            session.ResolutionCode = resolution.resolutionCode;
            session.RemoteFine = resolution.remoteFine;
            ASSERT_EQ(Send(CodePage(source.raster)), 0);
            EXPECT_EQ(pages.counters.pageLines, source.raster.rows) << "every stored row is decoded";
            EXPECT_EQ(pages.counters.pageBadLines, 0);
            const Raster expected = Rows(source.raster, 0, resolution.step);
            const Bytes sent = AsPage(modem.data);
            if (source.libtiffDecodes) {
                EXPECT_TRUE(LibtiffDecode(folder / "sent.tif", sent, expected.rows) == expected);
            }
            EXPECT_TRUE(SpandspDecode(folder / "spandsp.tif", sent) == expected);
        }
    }
}

TEST_F(PageSending, DamagedRowsAreSentRepairedAndCounted) {
    const Raster good = TextRaster(300);
    const uint8_t* first = good.Row(160);
    // Row 2 runs past the page's width (a black run of 5 after the last pixel); row 3 stops a
    // pixel short of it.
    T4Bits stored;
    stored.Eol();
    uint8_t coded[1080];
    auto addRow = [&](const uint8_t* row) {
        uint8_t* end = cod1(row, kRowBytes, coded, 0);
        for (uint8_t* p = coded; p < end; ++p)
            for (int b = 0; b < 8; ++b) stored.Bits((*p >> b) & 1 ? "1" : "0");
    };
    addRow(first);
    stored.Runs({800, 928, 0, 5}).Eol();
    stored.Runs({1727}).Eol();
    addRow(good.Row(170));
    for (int i = 0; i < 6; ++i) stored.Eol();

    Raster overfull = BlankRaster(1);
    for (int x = 800; x < 1728; ++x) overfull.Set(0, x);
    struct Case {
        int32_t autoCorrection;
        const uint8_t* secondRow;
    } cases[] = {{0, overfull.Row(0)}, {2048, first}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.autoCorrection);
        modem.data.clear();
        pages.counters = FaxPageCounters{};
        pages.settings.autoCorrection = c.autoCorrection;
        ASSERT_EQ(Send(stored.Bytes()), 0);
        EXPECT_EQ(pages.counters.pageLines, 4);
        EXPECT_EQ(pages.counters.pageBadLines, 2);
        Raster expected = BlankRaster(4);
        std::memcpy(expected.Row(0), first, kRowBytes);
        std::memcpy(expected.Row(1), c.secondRow, kRowBytes);
        std::memcpy(expected.Row(3), good.Row(170), kRowBytes);  // row 3 is white: padded
        const Bytes sent = AsPage(modem.data);
        EXPECT_TRUE(LibtiffDecode(folder / "sent.tif", sent, 4) == expected);
        EXPECT_TRUE(SpandspDecode(folder / "spandsp.tif", sent) == expected);
    }
}

TEST_F(PageSending, EveryLineMeetsTheMinimumScanTimeAtEveryRate) {
    const Raster page = TextRaster(200);
    const Bytes stored = CodePage(page);
    for (int speedIndex = 0; speedIndex <= 5; ++speedIndex) {
        for (int ms : {0, 5, 10, 20, 40}) {
            const int rate = BitRateOfIndex(speedIndex);
            session.MinLineBits = ms * rate / 1000;
            SCOPED_TRACE(std::to_string(rate) + " bit/s, " + std::to_string(ms) + " ms");
            modem.data.clear();
            ASSERT_EQ(Send(stored), 0);
            std::vector<int> lengths = LineLengths(AsPage(modem.data));
            ASSERT_GE(lengths.size(), size_t(page.rows));
            for (size_t i = 0; i < size_t(page.rows); ++i) ASSERT_GE(lengths[i], session.MinLineBits) << "line " << i;
            EXPECT_TRUE(LibtiffDecode(folder / "sent.tif", AsPage(modem.data), page.rows) == page);
        }
    }
    // 40 ms at 14400 bit/s: 576 bits a line, of which 564 before the EOL.
    EXPECT_EQ(session.MinLineBits, 576);
}

TEST_F(PageSending, WithErrorCorrectionNoByteGoesToTheModem) {
    session.Ecm.EcmMode = 1;
    ASSERT_EQ(Send(CodePage(TextRaster(100))), 0);
    EXPECT_TRUE(modem.data.empty());
    EXPECT_EQ(ecm.lines, 100);
}

TEST_F(PageSending, TheOutputsEndCodesAndErrorsEndThePage) {
    for (int code : {258, 280, kPortOutputTimeout, kSessionEndedByRemote}) {
        modem.data.clear();
        modem.lines = 0;
        modem.result = code;
        EXPECT_EQ(Send(CodePage(TextRaster(50))), code);
        EXPECT_EQ(modem.lines, 1) << code;
    }
}

TEST_F(PageSending, APageStopRequestEndsThePageAtTheNextRow) {
    pages.pageStopRequest = 1;
    EXPECT_EQ(Send(CodePage(TextRaster(50))), 0);
    EXPECT_EQ(modem.lines, 0);
    EXPECT_EQ(pages.counters.pageLines, 1);
}

TEST_F(PageSending, TheReturnToControlIsSeenAtItsFourthEmptyEol) {
    struct Case {
        const char* name;
        int emptyEols;
        int fill;
        int32_t rtc;
    } cases[] = {
        {"five empty EOLs after the last row", 5, 0, 1},
        {"three empty EOLs", 3, 0, 0},
        {"EOLs with fill between them", 5, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        T4Bits stored;
        stored.Eol().Runs({1728}).Eol();
        for (int i = 0; i < c.emptyEols; ++i) stored.Eol(c.fill);
        stored.Runs({1728}).Eol();  // decoding goes on after the return to control
        pages.counters = FaxPageCounters{};
        ASSERT_EQ(Send(stored.Bytes()), 0);
        EXPECT_EQ(session.RtcDetected, c.rtc);
        EXPECT_EQ(pages.counters.pageLines, 2);
    }
}

TEST_F(PageSending, FiveHundredEmptyEolsEndThePage) {
    T4Bits stored;
    stored.Eol().Runs({1728}).Eol();
    for (int i = 0; i < 499; ++i) stored.Eol();
    stored.Runs({1728}).Eol();
    for (int i = 0; i < 500; ++i) stored.Eol();
    stored.Runs({1728}).Eol().Runs({1728}).Eol();
    ASSERT_EQ(Send(stored.Bytes()), 0);
    EXPECT_EQ(pages.counters.pageLines, 2) << "499 empty EOLs do not end the page, 500 do";
}

TEST_F(PageSending, AnExtendedMakeUpCodeEndsTheRowLikeAnEol) {
    T4Bits stored;
    stored.Eol().Runs({100}).Bits("00000001000").Runs({1628}).Eol().Runs({1728}).Eol();
    ASSERT_EQ(Send(stored.Bytes()), 0);
    EXPECT_GE(pages.counters.pageBadLines, 1);
    EXPECT_GE(pages.counters.pageLines, 2);
}

std::vector<std::string> gTiffWarnings;

void KeepTiffWarning(const char*, const char* format, va_list args) {
    char text[256];
    std::vsnprintf(text, sizeof text, format, args);
    gTiffWarnings.emplace_back(text);
}

// Line noise leaves a run of zeros shorter than an EOL in a row: libtiff ends the row at that
// bad code and goes on after the next true EOL, so the rows counted are the ones it reads.
TEST_F(PageSending, ARowSpoiltByNoiseIsOneRowAsLibtiffReadsIt) {
    T4Bits stored;
    stored.Eol().Runs({1728}).Eol();
    stored.Runs({300}).Bits("000000001").Bits("1101").Runs({64, 200}).Eol();
    stored.Runs({1728}).Eol();
    for (int i = 0; i < 6; ++i) stored.Eol();
    ASSERT_EQ(Send(stored.Bytes()), 0);
    EXPECT_EQ(pages.counters.pageLines, 3);

    gTiffWarnings.clear();
    TIFFErrorHandler old = TIFFSetWarningHandler(&KeepTiffWarning);
    LibtiffDecode(folder / "noisy.tif", stored.Bytes(), pages.counters.pageLines);
    TIFFSetWarningHandler(old);
    const std::string last = "at line " + std::to_string(pages.counters.pageLines - 1) + " ";
    for (const std::string& warning : gTiffWarnings) EXPECT_EQ(warning.find(last), std::string::npos) << warning;
}

TEST_F(PageSending, TheViewShowsThePageReduced) {
    std::vector<uint8_t> image(200 * 108, 0xA5);
    pages.view = PageView{1, 8, 0, 200, 0, 16, 16, image.data()};
    session.ResolutionCode = 1;
    ASSERT_EQ(Send(CodePage(FilledRaster(80, 0xFF))), 0);
    // Eight page rows make a view row; the first view row is written before anything is counted.
    EXPECT_EQ(pages.view.rowCounter, 10);
    for (int y = 1; y < 9; ++y) {
        for (int i = 0; i < 27; ++i) ASSERT_EQ(image[size_t(y) * 28 + i], 0x00) << "black row " << y;
    }
    pages.view.grey = 1;
    std::fill(image.begin(), image.end(), 0xA5);
    ASSERT_EQ(Send(CodePage(FilledRaster(80, 0xFF))), 0);
    // Grey rows run bottom-up; 64 black pixels a column at fine resolution are level 15 (the
    // view runs a row late: its second row still holds the white row before the page).
    for (int counter = 3; counter < 10; ++counter) {
        const uint8_t* row = image.data() + size_t(200 - counter) * 108;
        for (int i = 0; i < 108; ++i) ASSERT_EQ(row[i], 0xFF) << "grey row " << counter;
    }
}

TEST(ViewFilter, IsolatedBlackPixelsGoAndNeighboursStay) {
    struct Case {
        const char* name;
        int32_t mode;
        int neighbourRow;  // 0 current (below), 1 above, 2 same row
        bool kept;
    } cases[] = {
        {"alone", kDespeckleSides, -1, false},
        {"beside", kDespeckleSides, 2, true},
        {"below, sides only", kDespeckleSides, 0, false},
        {"below", kDespeckleNoAbove, 0, true},
        {"above, without above", kDespeckleNoAbove, 1, false},
        {"above", 256, 1, true},
    };
    for (const Case& c : cases) {
        uint8_t rows[3][kRowBytes + 8] = {};
        rows[1][50] = 0x10;  // the pixel under test, in the row being filtered
        if (c.neighbourRow == 0) rows[0][50] = 0x10;
        if (c.neighbourRow == 1) rows[2][50] = 0x20;
        if (c.neighbourRow == 2) rows[1][50] |= 0x08;
        FilterViewRow(rows[1], rows[0], rows[2], c.mode);
        EXPECT_EQ((rows[1][50] & 0x10) != 0, c.kept) << c.name;
    }
}

}  // namespace
}  // namespace fax
