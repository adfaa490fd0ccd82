// Sending a page from a page bitmap: the rows the session's coder makes of 1-bit, grey and colour
// bitmaps, read back by libtiff and spandsp, at the session's resolution and coding.
#include "kxdrv32/fax/bitmap_page_sender.h"

#include <gtest/gtest.h>

#include <vector>

#include "kxdrv32/fax/fax_results.h"
#include "kxdrv32/fax/header_font.h"
#include "kxdrv32/fax/sent_header_line.h"
#include "kxdrv32/fax/page_data_end.h"
#include "kxcore32/tiffpdf/tests/colour_page_fixtures.h"
#include "kxdrv32/fax/tests/page_fixtures.h"
#include "kxdrv32/fax/tests/script_port.h"
#include "platform/gdi/bitmap.h"

namespace fax {
namespace {

using namespace fax::testing;
using kxcore32::testing::BlankRaster;
using kxcore32::testing::TempFolder;
using kxcore32::testing::TextRaster;
using kxcore32::testing::DecodeColourPage;
using kxcore32::testing::DecodedColourPage;
using kxcore32::testing::Psnr;

// A bottom-up bitmap of the raster's pixels (1 = black in the raster) `width` wide: 1 bit with
// 1 = white, 8-bit grey or 24-bit blue-green-red with black 0 and white 255.
struct TestBitmap {
    // Rows are stored last row first, each rowBytes long with its padding, so row y from the top
    // starts at (height - 1 - y) * rowBytes.
    std::vector<uint8_t> bits;
    int width = 0, height = 0, rowBytes = 0, bitsPerPixel = 0;
};

TestBitmap MakeBitmap(const Raster& raster, int width, int bitsPerPixel) {
    TestBitmap b;
    b.width = width;
    b.height = raster.rows;
    b.bitsPerPixel = bitsPerPixel;
    b.rowBytes = (width * bitsPerPixel / 8 + 3) & ~3;
    // The formula above drops a partial last byte at 1 bit a pixel: a width of 33 would give 4
    // bytes where 5 are needed. Rounding the pixels up to whole 32-bit words gives 8.
    if (bitsPerPixel == 1) b.rowBytes = ((width + 31) / 32) * 4;
    b.bits.assign(size_t(b.rowBytes) * size_t(b.height), 0);
    for (int y = 0; y < raster.rows; ++y) {
        uint8_t* row = b.bits.data() + size_t(raster.rows - 1 - y) * size_t(b.rowBytes);
        for (int x = 0; x < width; ++x) {
            // The width test has to come first: a raster row ends at pixel 1728, so in a
            // 2000-pixel bitmap columns 1728 to 1999 are left white without reading past the row.
            // The cast is there to call Row(); the raster is not changed.
            const bool black = x < 1728 && ((const_cast<Raster&>(raster).Row(y)[x / 8] >> (7 - x % 8)) & 1);
            if (bitsPerPixel == 1) {
                // The buffer starts as zeros, which is black at 1 bit a pixel, so just the white
                // pixels need setting.
                if (!black) row[x / 8] = uint8_t(row[x / 8] | (0x80 >> (x % 8)));
            } else {
                std::memset(row + x * (bitsPerPixel / 8), black ? 0 : 255, size_t(bitsPerPixel / 8));
            }
        }
    }
    return b;
}

// A 24-bit picture: colour bands over a grey ramp, or the ramp alone in an 8-bit bitmap.
TestBitmap MakePicture(int width, int height, int bitsPerPixel) {
    TestBitmap b;
    b.width = width;
    b.height = height;
    b.bitsPerPixel = bitsPerPixel;
    b.rowBytes = (width * bitsPerPixel / 8 + 3) & ~3;
    b.bits.assign(size_t(b.rowBytes) * size_t(height), 0);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = b.bits.data() + size_t(height - 1 - y) * size_t(b.rowBytes);
        for (int x = 0; x < width; ++x) {
            // The ramp runs from 0 at the left edge to 254 at the right: for width 1728 the last
            // pixel is 1727 * 255 / 1728.
            const uint8_t grey = uint8_t(x * 255 / width);
            if (bitsPerPixel == 8) {
                row[x] = grey;
            } else {
                uint8_t* p = row + size_t(x) * 3;
                // The upper half holds the coloured gradients, the lower half the ramp with three
                // equal components. Both change gradually, which keeps JPEG's loss small enough
                // for a comparison by signal-to-noise ratio.
                const bool band = y < height / 2;
                p[0] = band ? uint8_t(60 + y * 100 / height) : grey;
                p[1] = band ? uint8_t(200 - x * 120 / width) : grey;
                p[2] = band ? uint8_t(90 + x * 140 / width) : grey;
            }
        }
    }
    return b;
}

// The bitmap's rows top first as the page's colours: blue-green-red, or their grey.
Bytes ExpectedPixels(const TestBitmap& b, bool colour) {
    Bytes out;
    for (int y = 0; y < b.height; ++y) {
        const uint8_t* row = b.bits.data() + size_t(b.height - 1 - y) * size_t(b.rowBytes);
        for (int x = 0; x < 1728; ++x) {
            // Pixels start white, so a bitmap narrower than the page is expected to be filled up
            // with white on the right: at width 1200, columns 1200 to 1727.
            uint8_t p[3] = {255, 255, 255};
            if (x < b.width) {
                if (b.bitsPerPixel == 8) std::memset(p, row[x], 3);
                else std::memcpy(p, row + size_t(x) * 3, 3);
            }
            // A page without colour is expected as the grey of each pixel, written back to all
            // three components so that it can be compared with the decoder's blue-green-red
            // output. A grey bitmap takes this step too when the session has no full colour.
            if (!colour) {
                uint8_t grey;
                RGB2Gray(&grey, p, 1);
                std::memset(p, grey, 3);
            }
            out.insert(out.end(), p, p + 3);
        }
    }
    return out;
}

class BitmapPageSending : public ::testing::Test {
protected:
    // Black-and-white and error-corrected output both end in the same KeptOutput, so a test reads
    // `modem` whichever way the page goes. The row callback looks at `bitmap` when it is called,
    // which lets a test assign it after construction. It hands out a pointer into bitmap.bits, so
    // the bitmap must stay unchanged while a page is being sent. An empty bitmap makes the
    // callback return false, the case of a page that cannot be had.
    BitmapPageSending() {
        pages.modemOutput = &modem;
        pages.ecmOutput = &modem;
        session.FineMode = 1;
        session.ResolutionCode = 1;
        pages.calls.pageBitmapRows = [this](PageBitmapRows& rows) {
            if (bitmap.bits.empty()) return false;
            rows.bits = bitmap.bits.data();
            rows.width = bitmap.width;
            rows.height = bitmap.height;
            rows.rowBytes = bitmap.rowBytes;
            rows.bitsPerPixel = bitmap.bitsPerPixel;
            rows.fineRows = true;
            return true;
        };
    }

    // What went to the modem as a page: the first EOL, the lines, the return to control.
    Bytes SentPage(bool twoDimensional) {
        // Read from the least significant bit, these bytes are 15 zeros and a 1: an EOL with four
        // bits of fill. The kept data has neither this EOL nor the return to control, and the TIFF
        // and spandsp readers are given the page with both.
        Bytes page = {0x00, 0x80};
        page.insert(page.end(), modem.data.begin(), modem.data.end());
        const std::span<const uint8_t> rtc = ReturnToControl(twoDimensional);
        page.insert(page.end(), rtc.begin(), rtc.end());
        return page;
    }

    // Declaration order matters here: link is built from port and session, and pages from link and
    // counters. The constructor body may use modem and bitmap although they come later, because it
    // runs after all members exist.
    ScriptPort port;
    FaxSessionParams session;
    FaxLink link{port, session};
    FaxPageCounters counters;
    FaxPages pages{link, counters};
    KeptOutput modem;
    TestBitmap bitmap;
    TempFolder folder;
};

TEST_F(BitmapPageSending, EveryKindOfBitmapArrivesAsItsBlackAndWhitePixels) {
    const Raster text = TextRaster(160);
    struct Case {
        const char* name;
        int width, bitsPerPixel;
        bool fine, twoDimensional;
    } cases[] = {
        {"1 bit, fine", 1728, 1, true, false},
        {"1 bit, to normal", 1728, 1, false, false},
        {"1 bit, MR", 1728, 1, true, true},
        {"1 bit, narrow", 1000, 1, true, false},
        {"1 bit, wide", 2000, 1, true, false},
        {"grey", 1728, 8, true, false},
        {"colour, MR", 1728, 24, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SentPage() wraps everything collected so far, so an earlier case's lines would end up in
        // front of this page.
        modem.data.clear();
        bitmap = MakeBitmap(text, c.width, c.bitsPerPixel);
        session.FineMode = c.fine ? 1 : 0;
        session.SessionFlags = c.twoDimensional ? kSessionMr : 0;
        ASSERT_EQ(SendBitmapPage(pages), 0);
        Raster expected = Rows(text, 0, c.fine ? 1 : 2);
        // Black is 1 in a raster, so clearing the bits from the bitmap's width onwards makes the
        // missing part white. The 2000-pixel case needs no such step: its extra columns are cut
        // off and the page stays 1728 wide.
        if (c.width < 1728) {
            for (int y = 0; y < expected.rows; ++y)
                for (int x = c.width; x < 1728; ++x) expected.Row(y)[x / 8] &= uint8_t(~(0x80 >> (x % 8)));
        }
        // The same FaxPages serves every case, so this also shows that the line count starts again
        // with each page.
        EXPECT_EQ(pages.counters.pageLines, expected.rows);
        const Bytes sent = SentPage(c.twoDimensional);
        EXPECT_TRUE(LibtiffDecode(folder / "sent.tif", sent, expected.rows, c.twoDimensional) == expected);
        EXPECT_TRUE(SpandspDecode(folder / "spandsp.tif", sent, c.twoDimensional) == expected);
    }
}

TEST_F(BitmapPageSending, AColourSessionSendsThePageAsJpegInItsSamples) {
    struct Case {
        const char* name;
        int width, bitsPerPixel;
        uint32_t flags;
    } cases[] = {
        {"colour page, colour", 1728, 24, kSessionColour | kSessionFullColour},
        {"colour page, grey", 1728, 24, kSessionColour},
        {"grey page, colour", 1728, 8, kSessionColour | kSessionFullColour},
        {"narrow colour page", 1200, 24, kSessionColour | kSessionFullColour},
    };
    session.Ecm.EcmMode = 1;
    session.FineMode = 33;
    pages.settings.jpegQualityOut = 75;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        modem.data.clear();
        // Both are reset, as the number of pieces is checked for each case separately.
        modem.lines = 0;
        bitmap = MakePicture(c.width, 200, c.bitsPerPixel);
        session.SessionFlags = c.flags;
        ASSERT_EQ(SendBitmapPage(pages), 0);
        EXPECT_EQ(pages.counters.pageLines, 200);
        // The session's flag, not the bitmap, decides the samples: the 8-bit bitmap goes out with
        // three in a full-colour session, and the 24-bit one with a single grey sample without
        // that flag.
        const bool colour = (c.flags & kSessionFullColour) != 0;
        const DecodedColourPage page = DecodeColourPage(modem.data);
        EXPECT_EQ(page.width, 1728);
        EXPECT_EQ(page.height, 200);
        EXPECT_EQ(page.samples, colour ? 3 : 1);
        // JPEG does not return exact pixels, so the page is held to a lowest signal-to-noise ratio
        // instead of equality.
        const double psnr = Psnr(page.bgr, ExpectedPixels(bitmap, colour));
        EXPECT_GT(psnr, 32.0) << psnr;
        // The data leave in pieces while the rows are coded.
        EXPECT_GT(modem.lines, 2);
    }
    EXPECT_TRUE(port.Logged("Sending color page is started: 0 + 200, jq=75"));
}

TEST_F(BitmapPageSending, TheColourPagesQualityIsTheSettingsOrFiftyForNone) {
    session.Ecm.EcmMode = 1;
    session.SessionFlags = kSessionColour | kSessionFullColour;
    bitmap = MakePicture(1728, 40, 24);
    // libjpeg's quantiser 0 is 16 at quality 50, and 20 at 40.
    for (auto [setting, quantiser] : {std::pair{0, 16}, std::pair{40, 20}}) {
        modem.data.clear();
        pages.settings.jpegQualityOut = setting;
        ASSERT_EQ(SendBitmapPage(pages), 0);
        // Below 50 libjpeg scales its table by 5000 / quality percent. For 40 that is 125 percent,
        // and (16 * 125 + 50) / 100 gives 20. A setting of 0 has to act like 50, which leaves the
        // table's 16 as it is.
        EXPECT_EQ(DecodeColourPage(modem.data).firstQuantizer, quantiser) << setting;
    }
}

TEST_F(BitmapPageSending, AColourPageStoppedOrRefusedOnItsWayEndsWithTheCode) {
    session.Ecm.EcmMode = 1;
    session.SessionFlags = kSessionColour | kSessionFullColour;
    bitmap = MakePicture(1728, 400, 24);
    modem.result = 256 + 3;
    EXPECT_EQ(SendBitmapPage(pages), 256 + 3);
    // The output refuses data while rows are still being coded, so the page has to break off
    // before its 400th line rather than report the code at the end.
    EXPECT_LT(pages.counters.pageLines, 400);

    // Without this reset the output's code, not the stop request, would end the second page.
    modem.result = 0;
    pages.pageStopRequest = 1;
    EXPECT_EQ(SendBitmapPage(pages), 0);
    // A stopped page returns 0 like a finished one; the difference shows in sessionResult.
    EXPECT_EQ(link.sessionResult, kResultUserAbort);
}

TEST_F(BitmapPageSending, AGreyPageSaysItGoesInBlackAndWhite) {
    bitmap = MakeBitmap(TextRaster(20), 1728, 8);
    pages.pageNumber = 3;
    ASSERT_EQ(SendBitmapPage(pages), 0);
    EXPECT_TRUE(port.Logged("Colour page 3 is sent in black and white: the remote takes no colour"));
}

TEST_F(BitmapPageSending, WithoutABitmapThePageFailsAndAStoppedPageEndsAsStopped) {
    ASSERT_EQ(SendBitmapPage(pages), kSessionEndedByRemote);
    EXPECT_EQ(link.sessionResult, kResultPageView);

    link.sessionResult = 0;
    bitmap = MakeBitmap(TextRaster(40), 1728, 1);
    pages.pageStopRequest = 1;
    EXPECT_EQ(SendBitmapPage(pages), 0);
    EXPECT_EQ(link.sessionResult, kResultUserAbort);
    // The request was there before the page began, so no line may be counted.
    EXPECT_EQ(pages.counters.pageLines, 0);
}

TEST_F(BitmapPageSending, AnOutputThatEndsThePageEndsItWithItsCode) {
    bitmap = MakeBitmap(TextRaster(40), 1728, 1);
    modem.result = 256 + 3;
    EXPECT_EQ(SendBitmapPage(pages), 256 + 3);
    // The code takes effect at the very first line handed over: 40 rows are waiting and none may
    // follow it.
    EXPECT_EQ(modem.lines, 1);
}

// The header band goes first, from its top row, then the page: a band drawn from a header
// template (black on its rows 10 to 19) and a text band, each shorter than the bitmap it fills.
TEST_F(BitmapPageSending, TheHeaderBandGoesFirstFromItsTopRow) {
    // The band is drawn twice, once here for the expected rows and once inside SendBitmapPage. A
    // fixed time keeps any clock text in it the same both times.
    platform::TestClock clock;
    clock.SetLocalTime(2026, 3, 7, 9, 5, 4);
    InstallHeaderFont(TestFont());
    const Raster text = TextRaster(400);
    bitmap = MakeBitmap(text, 1728, 1);
    pages.senderText = "Movra Ltd";
    pages.pageNumber = 1;
    pages.counters.documentPages = 1;
    pages.settings.headerKind = 3;
    pages.settings.firstLine = false;
    pages.calls.loadCoverPageBitmap = [](const std::string&, int, int, int) {
        const HBITMAP rendered = CreateNeedBitmap(kRowPixels, 120, 1, 2040, 1960);
        BITMAP shape{};
        platform::GetBitmapObject(rendered, &shape);
        // The bitmap is stored last row first, so row 10 from the top lies at 109. Zero bytes are
        // black at 1 bit a pixel.
        for (int y = 10; y < 20; ++y)
            std::memset(static_cast<uint8_t*>(shape.bmBits) + size_t(119 - y) * size_t(shape.bmWidthBytes), 0,
                        size_t(shape.bmWidthBytes));
        return rendered;
    };
    for (const bool fromTemplate : {true, false}) {
        SCOPED_TRACE(fromTemplate ? "template" : "text");
        modem.data.clear();
        pages.settings.coverHeader = fromTemplate;
        HeaderBitmap band;
        ASSERT_EQ(RenderHeaderBitmap(pages, 1, band), 0);
        const int bandRows = pages.counters.headerLines;
        // The band's buffer has more rows than are filled. Its filled rows are the last ones
        // stored, which is why the copy below counts back from band.rows - 1 and not from
        // bandRows.
        ASSERT_LT(bandRows, band.rows);
        if (fromTemplate) {
            ASSERT_EQ(bandRows, 120);
        }
        Raster expected = BlankRaster(bandRows);
        bool inked = false;
        for (int y = 0; y < bandRows; ++y) {
            const uint8_t* stored = band.bits.data() + size_t(band.rows - 1 - y) * kRowBytes;
            // Stored bits have 1 for white and raster bits 1 for black, hence the inversion.
            for (int i = 0; i < kRowBytes; ++i) expected.Row(y)[i] = uint8_t(~stored[i]);
            inked = inked || std::any_of(expected.Row(y), expected.Row(y) + kRowBytes, [](uint8_t b) { return b != 0; });
        }
        // Guards the comparison below: two blank bands would match as well.
        EXPECT_TRUE(inked);
        if (fromTemplate) {
            // Rows 9 and 10 pin the direction. Read upside down, the template's black rows would
            // fall on 100 to 109 and row 10 would be white.
            EXPECT_EQ(expected.Row(9)[0], 0x00);
            EXPECT_EQ(expected.Row(10)[0], 0xFF) << "the template's first black row";
        }
        // A raster's bits and its row count have to grow together; the page's 400 rows follow the
        // band with no gap.
        expected.bits.insert(expected.bits.end(), text.bits.begin(), text.bits.end());
        expected.rows += text.rows;

        pages.headerPending = 1;
        ASSERT_EQ(SendBitmapPage(pages), 0);
        EXPECT_EQ(pages.counters.headerLines, bandRows);
        const Raster got = LibtiffDecode(folder / "sent.tif", SentPage(false), expected.rows);
        EXPECT_TRUE(got == expected);
    }
}

}  // namespace
}  // namespace fax
