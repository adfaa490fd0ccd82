// Documents checked and loaded for sending: what fails before the call, and pages that reach the
// line coder whole, whatever their size, bit order or turn.
#include "kxdrv32/fax/send_pages.h"

#include <gtest/gtest.h>

#include "kxdrv32/fax/page_line_coder.h"
#include "kxdrv32/fax/report_faxes.h"
#include "kxdrv32/fax/tests/page_fixtures.h"
#include "kxdrv32/fax/tests/script_port.h"

namespace fax {
namespace {

using namespace fax::testing;
using kxcore32::testing::BlankRaster;
using kxcore32::testing::KxfPage;
using kxcore32::testing::MakeFaxTiff;
using kxcore32::testing::MakeKxf;
using kxcore32::testing::RandomRaster;
using kxcore32::testing::TempFolder;
using kxcore32::testing::TextRaster;
using kxcore32::testing::TiffPage;
using kxcore32::testing::TiffPageLayout;
using kxcore32::testing::WriteFile;
using kxcore32::testing::WriteTiff;

Raster Turned(const Raster& raster) {
    Raster out = BlankRaster(raster.rows);
    for (int y = 0; y < raster.rows; ++y) {
        for (int x = 0; x < 1728; ++x) {
            if (raster.Pixel(raster.rows - 1 - y, 1727 - x)) out.Set(y, x);
        }
    }
    return out;
}

class PageLoading : public ::testing::Test {
protected:
    PageLoading() {
        pages.transferMode = kTransferSend;
        pages.modemOutput = &modem;
        pages.settings.tempFolder = folder.path().string() + "/";
        session.RemoteFine = 1;
    }

    // The page loaded and sent as a session does; what the receiver would decode.
    Raster LoadAndSend(const std::string& file, int page, int expectedRows) {
        modem.data.clear();
        EXPECT_EQ(LoadPageToSend(pages, file, page), 0);
        EXPECT_EQ(TransferPageScanlines(pages, pages.pageBuffer.data(), pages.counters.pageDataBytes), 0);
        return LibtiffDecode(folder / "sent.tif", AsPage(modem.data), expectedRows);
    }

    TempFolder folder;
    ScriptPort port;
    FaxSessionParams session;
    FaxLink link{port, session};
    FaxPageCounters counters;
    FaxPages pages{link, counters};
    KeptOutput modem;
};

TEST_F(PageLoading, AMissingPageFailsBeforeTheCall) {
    const std::string file = (folder / "three.kxf").string();
    const Raster page = BlankRaster(10);
    WriteFile(file, MakeKxf({{CodeSentPage(page), 10}, {CodeSentPage(page), 10}, {CodeSentPage(page), 10}}, false));
    EXPECT_EQ(CheckDocumentPages(pages, 5, file), 1);
    EXPECT_EQ(link.sessionResult, kResultNoPage);
    EXPECT_EQ(pages.currentSource, file + "  /errpage=5");

    link.sessionResult = 0;
    EXPECT_EQ(CheckDocumentPages(pages, 3, file), 0);
    EXPECT_EQ(pages.counters.documentPages, 3);
    EXPECT_EQ(session.ResolutionCode, 0);
}

// Two directories whose PageNumber totals claim four pages: two pages are sent, and a load of
// page 3 ends the send with its error instead of sending page 2 again.
TEST_F(PageLoading, PagesBeyondTheDirectoriesAreNotSent) {
    const Raster first = TextRaster(40, 1), second = TextRaster(30, 2);
    const std::string file = (folder / "claims4.tif").string();
    WriteFile(file, MakeFaxTiff({{CodeSentPage(first), 40}, {CodeSentPage(second), 30}}, true, 4));
    ASSERT_EQ(CheckDocumentPages(pages, 1, file), 0);
    EXPECT_EQ(pages.counters.documentPages, 2);
    EXPECT_TRUE(LoadAndSend(file, 2, 30) == second);
    EXPECT_EQ(pages.counters.documentPages, 2);

    EXPECT_LT(LoadPageToSend(pages, file, 3), 0);
    EXPECT_EQ(link.sessionResult, kResultNoPage);
    EXPECT_EQ(pages.currentSource, file + "  /errpage=3");
}

TEST_F(PageLoading, AnUnreadableDocumentFailsWithTheReadersError) {
    const std::string file = (folder / "broken.kxf").string();
    WriteFile(file, Bytes(100, 0));
    EXPECT_EQ(CheckDocumentPages(pages, 1, file), 1);
    EXPECT_NE(link.sessionResult, 0);
    EXPECT_EQ(pages.currentSource, file);
}

TEST_F(PageLoading, ATiffTheNativeReaderRefusesIsCheckedThroughTheTiffLibrary) {
    TiffPageLayout layout;
    layout.t4Options = GROUP3OPT_2DENCODING;
    const std::string file = (folder / "mr.tif").string();
    WriteTiff(file, {layout, layout});
    EXPECT_EQ(CheckDocumentPages(pages, 2, file), 0);
    EXPECT_EQ(pages.counters.documentPages, 2);
}

TEST_F(PageLoading, APageLongerThanTheBufferIsSentWithoutAGap) {
    const Raster page = RandomRaster(260, 3, 20);
    const Bytes coded = CodeSentPage(page);
    ASSERT_GT(coded.size(), size_t(3 * kPageBufferBytes));
    const std::string file = (folder / "long.kxf").string();
    WriteFile(file, MakeKxf({{coded, 260}}));
    pages.lastPageToSend = 1;
    EXPECT_TRUE(LoadAndSend(file, 1, 260) == page);
    EXPECT_EQ(pages.counters.pageLines, 260);
    EXPECT_EQ(pages.counters.morePageData, 0);
    EXPECT_EQ(pages.counters.pageBlocksRead, int(coded.size() / 16));
}

TEST_F(PageLoading, DataStoredMostSignificantBitFirstIsSentReversed) {
    const Raster page = TextRaster(300);
    Bytes data = CodeSentPage(page);
    for (uint8_t& b : data) b = ReversedBits(b);
    Bytes file = MakeFaxTiff({TiffPage{data, 300, true}});
    // FillOrder 1: most significant bit first.
    const size_t fillOrderValue = FAX_TIFF_FIRST_IFD + 2 + 13 * 12 + 8;
    ASSERT_EQ(file[fillOrderValue - 8], 266 & 0xFF);
    file[fillOrderValue] = 1;
    const std::string path = (folder / "msb.tif").string();
    WriteFile(path, file);
    EXPECT_TRUE(LoadAndSend(path, 1, 300) == page);
}

TEST_F(PageLoading, ARotatedPageIsSentTurnedByHalfATurn) {
    const Raster page = TextRaster(400);
    const std::string file = (folder / "doc.kxf").string();
    struct Case {
        bool fine;
        int sentRows;
    } cases[] = {{true, 400}, {false, 400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fine ? "fine" : "normal");
        WriteFile(file, MakeKxf({{CodeSentPage(page), 400}}, c.fine));
        session.RotatePage = 1;
        const Raster sent = LoadAndSend(file, 1, c.sentRows);
        EXPECT_EQ(pages.tempDocument, (folder / "$RotFax$1.kxf").string());
        if (c.fine) {
            EXPECT_TRUE(sent == Turned(page));
        } else {
            // Two fine rows of the loaded page make one: the normal page keeps its row count.
            EXPECT_EQ(sent.rows, c.sentRows);
            const Raster turned = Turned(page);
            int differing = 0;
            for (int y = 0; y < sent.rows; ++y) differing += std::memcmp(sent.Row(y), turned.Row(y), kRowBytes) != 0;
            EXPECT_LT(differing, sent.rows / 4) << "the thinning mask keeps the strokes";
        }
        EXPECT_EQ(pages.counters.pageLines, c.sentRows + 8) << "the rows and the eight white rows";
        EXPECT_EQ(GetFaxPageInfo(pages.tempDocument.c_str(), 1) & 0xFFFF, c.sentRows)
            << "the header's line count is the coded rows: half the loaded rows of a normal page";
    }
}

}  // namespace
}  // namespace fax
