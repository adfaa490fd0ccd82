// Pages the line sends from its page bitmap and two-dimensionally coded pages, against the fax
// machine of the faxsim bench (spandsp's T.30): the cover page arrives with the session's field
// values drawn as the cover-page library renders them, and MR pages go both ways pixel-equal.
#include <gtest/gtest.h>
#include <spandsp.h>
#include <tiffio.h>

#include <string>
#include <vector>

#include "client/kxcovpg/cover_fields.h"
#include "client/kxcovpg/tests/cover_template_fixture.h"
#include "kxcore32/tiffpdf/tests/tiff_fixtures.h"
#include "kxdrv32/core/engine_libraries.h"
#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/fax/class1_sessions.h"
#include "kxdrv32/fax/fax_results.h"
#include "kxdrv32/fax/tests/built_libraries_fixture.h"
#include "kxdrv32/fax/tests/line_session_fixture.h"
#include "platform/gdi/bitmap.h"

namespace fax {
namespace {

// The bitmap's rows from its top as fax rows (1 = black): the page as a fax machine gets it.
test::PageRows FaxRows(HBITMAP bitmap) {
    BITMAP b{};
    test::PageRows rows;
    // A bitmap that cannot be read or is not 1 bit a pixel gives no rows, which a caller notices
    // by the row count.
    if (!platform::GetBitmapObject(bitmap, &b) || b.bmBitsPixel != 1) return rows;
    for (int y = 0; y < b.bmHeight; ++y) {
        const auto* from = static_cast<const uint8_t*>(b.bmBits) + size_t(b.bmHeight - 1 - y) * size_t(b.bmWidthBytes);
        test::Row row(216);
        // Copies 216 bytes, or 1728 pixels, whatever the bitmap's own width, so the bitmap has to
        // be at least that wide. The inversion turns 1 = white into the fax rows' 1 = black.
        for (int i = 0; i < 216; ++i) row[size_t(i)] = uint8_t(~from[i]);
        rows.push_back(std::move(row));
    }
    return rows;
}

// The two-dimensional coding bit of a DCS the remote sent or received.
bool DcsAsksForMr(faxsim::BenchProcess& bench, const std::string& direction) {
    for (const faxsim::RemoteFrame& frame : bench.Frames()) {
        // Address, control and frame type take bytes 0 to 2, so byte 4 is the second byte of the
        // DCS information field, and its top bit is bit 16, two-dimensional coding. The size test
        // keeps a shorter frame from being read past its end. The first DCS in the given direction
        // decides.
        if (frame.name == "DCS" && frame.direction == direction && frame.bytes.size() > 4) return frame.bytes[4] & 0x80;
    }
    // A session without such a DCS fails the test by itself, so the false returned here is not
    // mistaken for a remote that chose one-dimensional coding.
    ADD_FAILURE() << "no DCS " << direction;
    return false;
}

uint32_t Group3Options(const std::string& file, int page) {
    TIFF* tif = TIFFOpen(file.c_str(), "r");
    if (!tif) return ~0u;
    uint32_t options = 0;
    // Pages are counted from 1 and TIFF directories from 0. A missing page or tag leaves the
    // options at 0, with the two-dimensional bit clear.
    if (TIFFSetDirectory(tif, uint16_t(page - 1))) TIFFGetField(tif, TIFFTAG_GROUP3OPTIONS, &options);
    TIFFClose(tif);
    return options;
}

using BitmapPagesLine = test::LineSession;

TEST_F(BitmapPagesLine, ACoverPageArrivesWithTheSessionsFieldValuesDrawn) {
    platform::testing::IsolatedObjects objects;
    test::BuiltLibraries libraries;
    libraries.Load(folder_.File("registry.ini"));
    const std::string cover = folder_.File("cover.kxc");
    ASSERT_EQ(kx::testing::WriteTemplate(cover, kx::testing::SessionValueFields()), 1 << 16);
    // These session fields are fixed character arrays; snprintf cuts a longer text to fit and
    // keeps the closing zero.
    std::snprintf(ctx_->faxSession.CoverAddressee, sizeof ctx_->faxSession.CoverAddressee, "%s", "Иван Петров");
    std::snprintf(ctx_->faxSession.CoverDestination, sizeof ctx_->faxSession.CoverDestination, "%s", "Рога и копыта");
    ctx_->session.senderText = "Movra Ltd";
    ctx_->session.remoteNumberText = "5551234";
    const std::string received = folder_.File("remote.tif");
    // The remote has to be running before the engine dials, and it writes what it receives to this
    // file.
    Start({"--rx", received, "--ident", "REMOTE COVER"});

    EXPECT_EQ(gLineJobs.sendFax(ctx_, 1, 0, 0, "5551234", cover), 0) << EngineLog();
    EXPECT_EQ(ctx_->session.resultCode, kResultOk);
    EXPECT_EQ(RemoteResult().Number("completion"), T30_ERR_OK);
    // The received file is opened only after the remote process has had time to finish and close
    // it.
    bench_.WaitExit(20000);

    // The same values the session was given, filled in separately, so that the library's own
    // rendering serves as the reference. Any value that differs from what the line passes on would
    // change pixels and fail the row comparison.
    TCoverFieldValues values{};
    values.addressee = "Иван Петров";
    values.destination = "Рога и копыта";
    values.sender = "Movra Ltd";
    values.ownFaxId = "ENGINE 1";
    values.pages = 1;
    values.currentPage = 1;
    values.remoteNumber = "5551234";
    const HBITMAP expected = gLibraries.coverPageToHBitmap(cover.c_str(), 1, &values, 0);
    // Rendered without values, the template shows its stored placeholders. This picture must
    // differ from the received page; otherwise the match above could be reached with no value
    // drawn at all.
    const HBITMAP stored = gLibraries.coverPageToHBitmap(cover.c_str(), 1, nullptr, 0);
    ASSERT_NE(expected, 0u);
    const test::PageRows want = FaxRows(expected);
    ASSERT_EQ(test::TiffPageCount(received), 1);
    const test::PageRows got = test::ReadTiffPage(received, 1);
    ASSERT_EQ(got.size(), want.size());
    // Comparing row by row stops at the first difference and names it, instead of printing two
    // whole pages.
    for (size_t y = 0; y < want.size(); ++y) ASSERT_EQ(got[y], want[y]) << "row " << y;
    EXPECT_NE(got, FaxRows(stored)) << "the values are drawn, not the placeholders";
    // The rendered bitmaps belong to the test. They can go now because FaxRows() copied the pixels
    // it needed.
    platform::DeleteBitmap(expected);
    platform::DeleteBitmap(stored);
}

// Black-and-white pages under a header template go from their bitmaps, the road that carries the
// template's band: each page arrives as the template rendered for it (its page number) above the
// page pixel for pixel, at the page's own resolution, a standard page with the band at half height.
struct TemplateCase {
    const char* name;
    bool standard;
};

// GoogleTest finds this by name and prints the case's name in its messages, rather than the bytes
// of the struct.
void PrintTo(const TemplateCase& c, std::ostream* out) { *out << c.name; }

class TemplateHeaderLine : public test::LineSession, public ::testing::WithParamInterface<TemplateCase> {};

TEST_P(TemplateHeaderLine, PlainPagesArriveUnderTheBandOfTheTemplate) {
    platform::testing::IsolatedObjects objects;
    test::BuiltLibraries libraries;
    libraries.Load(folder_.File("registry.ini"));
    constexpr int kTemplateRows = 300;
    const std::string header = folder_.File("short header.kxc");
    // One field is the same on both pages and the other is the page number, so each page needs a
    // band of its own: a band drawn once and used again would fail on page 2.
    const kx::TCoverFields fields = {kx::testing::TemplateField(kx::cfkSender, "От:", 60, 60, 900, 60),
                                     kx::testing::TemplateField(kx::cfkPageNumber, "", 1000, 60, 300, 60)};
    ASSERT_EQ(kx::testing::WriteTemplate(header, fields, kTemplateRows), 1 << 16);
    const std::string source = folder_.File("source.tif");
    const std::string received = folder_.File("remote.tif");
    ASSERT_TRUE(test::WritePatternTiff(source, 2, 240, GetParam().standard));
    ctx_->settings.headerOff = ctx_->session.headerOff = 0;
    ctx_->settings.headerShortFlag = true;
    ctx_->settings.headerLayout1 = ctx_->session.headerLayout1 = 1;
    ctx_->settings.coverHeaderFile[1] = header;
    ctx_->session.senderText = "Movra Ltd";
    Start({"--rx", received, "--ident", "REMOTE HEADER"});

    EXPECT_EQ(gLineJobs.sendFax(ctx_, 1, 0, 0, "5551234", source), 0) << EngineLog();
    EXPECT_EQ(RemoteResult().Number("pages_rx"), 2);
    bench_.WaitExit(20000);
    const std::string log = EngineLog();
    EXPECT_EQ(log.find("Cover header not"), std::string::npos) << log;
    ASSERT_EQ(test::TiffPageCount(received), 2);
    for (int page = 1; page <= 2; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        const test::PageRows got = test::ReadTiffPage(received, page);
        // The band's height is measured by finding the source page inside the received one, so a
        // wrong pixel in the page below shows up here as well.
        const int band = test::HeaderBandRows(got, test::ReadTiffPage(source, page));
        // The template is 300 rows high at fine resolution. A standard page has half as many rows
        // to the inch, so its band comes to 150.
        ASSERT_EQ(band, GetParam().standard ? kTemplateRows / 2 : kTemplateRows) << "the page below follows pixel for pixel";
        // The library renders the template at its full 300 rows, which gives no 150-row picture to
        // compare with, so a standard page is checked by its band height alone.
        if (GetParam().standard) continue;
        TCoverFieldValues values{};
        values.sender = "Movra Ltd";
        values.ownFaxId = "ENGINE 1";
        values.pages = 2;
        // The page number changes with every pass, so the reference band is rendered again for
        // each page.
        values.currentPage = uint16_t(page);
        const HBITMAP expected = gLibraries.coverPageToHBitmap(header.c_str(), 1, &values, 0);
        const test::PageRows want = FaxRows(expected);
        platform::DeleteBitmap(expected);
        ASSERT_EQ(want.size(), size_t(kTemplateRows));
        // The comparison runs over the rows of `want` and trusts `got` to have as many. The band
        // height checked above guarantees it.
        EXPECT_TRUE(std::equal(want.begin(), want.end(), got.begin())) << "the band is the template drawn for the page";
    }
}

// The case's name becomes the end of the test's name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Resolutions, TemplateHeaderLine,
                         ::testing::Values(TemplateCase{"Fine", false}, TemplateCase{"Standard", true}),
                         [](const ::testing::TestParamInfo<TemplateCase>& info) { return info.param.name; });

struct MrCase {
    const char* name;
    bool ecm;
};

void PrintTo(const MrCase& c, std::ostream* out) { *out << c.name; }

class MrPagesLine : public test::LineSession, public ::testing::WithParamInterface<MrCase> {};

TEST_P(MrPagesLine, PagesSentTwoDimensionallyArriveAtTheRemotePixelEqual) {
    ctx_->settings.g3ExEnableOut = 1;
    if (GetParam().ecm) ctx_->settings.options = 4;  // error correction when sending
    const std::string source = folder_.File("source.tif");
    const std::string received = folder_.File("remote.tif");
    ASSERT_TRUE(test::WritePatternTiff(source, 2, 300));
    std::vector<std::string> options = {"--rx", received, "--ident", "REMOTE MR"};
    // Error correction is used only if both ends offer it, so the remote gets the option together
    // with the engine's setting.
    if (GetParam().ecm) options.push_back("--ecm");
    Start(options);

    EXPECT_EQ(gLineJobs.sendFax(ctx_, 1, 0, 0, "5551234", source), 0) << EngineLog();
    EXPECT_EQ(ctx_->session.resultCode, kResultOk);
    faxsim::RemoteResult remote = RemoteResult();
    EXPECT_EQ(remote.Number("completion"), T30_ERR_OK) << remote.Text("text");
    // Checks the mode really agreed on: a session that fell back to plain transfer could still
    // deliver equal pixels and hide the loss of the error-corrected case.
    EXPECT_EQ(remote.Number("ecm"), GetParam().ecm ? 1 : 0);
    EXPECT_EQ(remote.Number("underruns"), 0);
    // Directions are the remote's, so the DCS of a fax the engine sends is one the remote
    // received. Equal pixels alone would not show that the pages went in two-dimensional coding.
    EXPECT_TRUE(DcsAsksForMr(bench_, "rx"));
    bench_.WaitExit(20000);
    ASSERT_EQ(test::TiffPageCount(received), 2);
    for (int page = 1; page <= 2; ++page)
        EXPECT_EQ(test::ReadTiffPage(received, page), test::ReadTiffPage(source, page)) << "page " << page;
}

TEST_P(MrPagesLine, PagesTheRemoteSendsTwoDimensionallyAreStoredPixelEqual) {
    ctx_->settings.g3ExEnableIn = 1;
    if (GetParam().ecm) ctx_->settings.options = 2;  // error correction when receiving
    const std::string source = folder_.File("source.tif");
    ASSERT_TRUE(test::WritePatternTiff(source, 2, 300));
    // The roles are swapped here: the remote places the call and transmits, while the engine waits
    // for a call and receives.
    std::vector<std::string> options = {"--mode", "call", "--tx", source, "--ident", "REMOTE MR"};
    if (GetParam().ecm) options.push_back("--ecm");
    Start(options);

    EXPECT_EQ(gLineJobs.receiveFax(ctx_, kReceiveWaitForCall), 0) << EngineLog();
    EXPECT_EQ(ctx_->session.resultCode, kResultOk);
    EXPECT_EQ(ctx_->session.pagesReceived, 2);
    faxsim::RemoteResult remote = RemoteResult();
    EXPECT_EQ(remote.Number("completion"), T30_ERR_OK) << remote.Text("text");
    // Now the remote is the sender, so the DCS to look at is one it transmitted.
    EXPECT_TRUE(DcsAsksForMr(bench_, "tx"));
    const std::string file = ctx_->session.receivedFile;
    ASSERT_EQ(test::TiffPageCount(file), 2);
    for (int page = 1; page <= 2; ++page) {
        // The stored file must also declare two-dimensional coding. A reader goes by this option,
        // and without it the rows' tag bits and MR codes would be misread.
        EXPECT_EQ(Group3Options(file, page) & GROUP3OPT_2DENCODING, uint32_t{GROUP3OPT_2DENCODING}) << "page " << page;
        EXPECT_EQ(test::ReadTiffPage(file, page), test::ReadTiffPage(source, page)) << "page " << page;
    }
}

// A document of grey pages (8 bits, black and white pixels only, so that they stay exact in black
// and white), each `rows` rows; the pixels as fax rows per page.
std::vector<test::PageRows> WriteGreyTiff(const std::string& path, int pages, int rows) {
    // On a failure the list ends early, with the pages written up to then, so a caller has to
    // compare its size with the number of pages asked for.
    std::vector<test::PageRows> written;
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif) return written;
    const kxcore32::testing::TiffPageLayout layout{.height = uint32_t(rows), .bits = 8, .compression = COMPRESSION_LZW,
                                                   .photometric = PHOTOMETRIC_MINISBLACK, .fillOrder = FILLORDER_MSB2LSB};
    for (int page = 0; page < pages; ++page) {
        kxcore32::testing::TiffPixels grey{1728, uint32_t(rows), 1728, std::vector<uint8_t>(size_t(1728) * size_t(rows))};
        test::PageRows pixels;
        for (int y = 0; y < rows; ++y) {
            test::Row row(216, 0);
            // The bars are 192 pixels wide and every fourth is black: on page 0, rows 0 to 23,
            // pixels 0 to 191 and 768 to 959. They move left by 16 pixels a page and by a whole
            // bar every 24 rows. Right of pixel 1600, page 0 has 2 black rows in every 40 and page
            // 19 has all 40. Pages that arrive swapped or repeated are therefore noticed.
            for (int x = 0; x < 1728; ++x) {
                // Bars and blocks that move with the page and the row.
                const bool black = ((x + 16 * page) / 192 + y / 24) % 4 == 0 || (x > 1600 && y % 40 < 2 * (page + 1));
                // One decision fills both pictures: 0 is black in the grey page, as its
                // photometric says, and a set bit is black in the fax row. Pixel 10, for example,
                // is bit 0x20 of byte 1.
                grey.Row(uint32_t(y))[x] = black ? 0 : 255;
                if (black) row[size_t(x / 8)] = uint8_t(row[size_t(x / 8)] | (0x80 >> (x % 8)));
            }
            pixels.push_back(std::move(row));
        }
        TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(tif, TIFFTAG_PAGENUMBER, page, pages);
        // Leaving before the push keeps a page that failed to be written out of the returned list.
        if (!kxcore32::testing::WriteTiffPage(tif, layout, grey)) break;
        written.push_back(std::move(pixels));
    }
    TIFFClose(tif);
    return written;
}

// Twenty grey pages, each loaded into a bitmap ahead of the sender by the line's preload: the
// modem never runs out of page data, and every page arrives as its pixels.
TEST_F(BitmapPagesLine, TwentyPreloadedPagesKeepTheLineFed) {
    constexpr int kPages = 20;
    const std::string source = folder_.File("grey.tif");
    const std::string received = folder_.File("remote.tif");
    const std::vector<test::PageRows> pixels = WriteGreyTiff(source, kPages, 120);
    ASSERT_EQ(pixels.size(), size_t(kPages));
    // Preloading is switched on in the engine's global settings, not in those of the line.
    gEngine.settings.preloading = 1;
    Start({"--rx", received, "--ident", "REMOTE MANY"});

    EXPECT_EQ(gLineJobs.sendFax(ctx_, 1, 0, 0, "5551234", source), 0) << EngineLog();
    EXPECT_EQ(ctx_->session.resultCode, kResultOk);
    EXPECT_EQ(ctx_->pagePreload, nullptr) << "the preload ends with the document";
    faxsim::RemoteResult remote = RemoteResult();
    EXPECT_EQ(remote.Number("completion"), T30_ERR_OK) << remote.Text("text");
    EXPECT_EQ(remote.Number("pages_rx"), kPages);
    // Pixel equality would not show a modem left waiting between data; the remote's count of
    // underruns does.
    EXPECT_EQ(remote.Number("underruns"), 0);
    const std::string log = EngineLog();
    // These log lines prove that the preload was at work. With the pages loaded directly the
    // pixels would arrive just the same.
    EXPECT_NE(log.find("**  Get preloaded bitmap **"), std::string::npos) << log;
    EXPECT_NE(log.find("**  Preloading bitmap stopped **"), std::string::npos);
    bench_.WaitExit(20000);
    ASSERT_EQ(test::TiffPageCount(received), kPages);
    // Pages are counted from 1 in the received file and from 0 in the list, hence page - 1.
    for (int page = 1; page <= kPages; ++page)
        EXPECT_EQ(test::ReadTiffPage(received, page), pixels[size_t(page - 1)]) << "page " << page;
}

INSTANTIATE_TEST_SUITE_P(Line, MrPagesLine, ::testing::Values(MrCase{"plain", false}, MrCase{"ecm", true}),
                         [](const ::testing::TestParamInfo<MrCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fax
