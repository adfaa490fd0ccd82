// A line's own fax sessions against a real fax machine (the faxsim bench, spandsp's T.30): the
// engine's send and receive rows run on the line's modem port, the pages going through the page
// loader and the received-fax writer.
#include <gtest/gtest.h>
#include <spandsp.h>

#include <cstdlib>
#include <ostream>
#include <string>

#include "kxdrv32/core/engine_libraries.h"
#include "kxdrv32/core/page_view.h"
#include "kxdrv32/fax/class1_sessions.h"
#include "kxdrv32/fax/fax_results.h"
#include "kxdrv32/fax/tests/line_session_fixture.h"
#include "platform/testing/test_env.h"

namespace fax {
namespace {

constexpr int kPageRows = 160;

using LineFaxSessionLine = test::LineSession;

TEST_F(LineFaxSessionLine, TwoPagesSentThroughTheLineArriveAtTheRemote) {
    std::string source = folder_.File("source.tif");
    std::string received = folder_.File("remote.tif");
    ASSERT_TRUE(test::WritePatternTiff(source, 2, kPageRows));
    Start({"--rx", received, "--ident", "REMOTE 2"});

    ASSERT_NE(gLineJobs.sendFax, nullptr);
    EXPECT_EQ(gLineJobs.sendFax(ctx_, 1, 0, 0, "5551234", source), 0);
    EXPECT_EQ(ctx_->session.resultCode, kResultOk);
    EXPECT_EQ(ctx_->session.pagesSent, 2);

    faxsim::RemoteResult remote = RemoteResult();
    EXPECT_EQ(remote.Number("completion"), T30_ERR_OK) << remote.Text("text");
    EXPECT_EQ(remote.Number("pages_rx"), 2);
    EXPECT_EQ(remote.Text("far_ident"), "ENGINE 1");
    bench_.WaitExit(20000);
    EXPECT_EQ(test::TiffPageCount(received), 2);
}

// A range of one page from the middle of a document: that page goes as the document's last
// (the remote, told of no further pages, ends the call cleanly) and is the only one recorded.
TEST_F(LineFaxSessionLine, APageRangeEndsTheSendAtItsLastPage) {
    std::string source = folder_.File("source.tif");
    std::string received = folder_.File("remote.tif");
    ASSERT_TRUE(test::WritePatternTiff(source, 5, kPageRows));
    Start({"--rx", received, "--ident", "REMOTE 5"});

    EXPECT_EQ(gLineJobs.sendFax(ctx_, 3, 3, 0, "5551234", source), 0);
    EXPECT_EQ(ctx_->session.resultCode, kResultOk);
    EXPECT_EQ(ctx_->session.pagesSent, 3);  // up to page 3: one page of the range from page 3

    faxsim::RemoteResult remote = RemoteResult();
    EXPECT_EQ(remote.Number("completion"), T30_ERR_OK) << remote.Text("text");
    EXPECT_EQ(remote.Number("pages_rx"), 1);
    bench_.WaitExit(20000);
    ASSERT_EQ(test::TiffPageCount(received), 1);
    EXPECT_EQ(test::ReadTiffPage(received, 1), test::ReadTiffPage(source, 3));
}

// An extract of a longer fax keeps its PageNumber totals (tiffcp keeps them): two directories
// that say "of 4" are two pages sent, the last announced as the last.
TEST_F(LineFaxSessionLine, AnExtractWhosePageNumbersClaimMorePagesSendsItsOwn) {
    const std::string whole = folder_.File("whole.tif");
    const std::string source = folder_.File("extract.tif");
    const std::string received = folder_.File("remote.tif");
    ASSERT_TRUE(test::WritePatternTiff(whole, 4, kPageRows / 2));
    ASSERT_EQ(std::system(("tiffcp '" + whole + "',0,1 '" + source + "'").c_str()), 0);
    Start({"--rx", received, "--ident", "REMOTE 6", "--speed", "2"});

    EXPECT_EQ(gLineJobs.sendFax(ctx_, 1, 0, 0, "5551234", source), 0) << EngineLog();
    EXPECT_EQ(ctx_->session.resultCode, kResultOk);
    EXPECT_EQ(ctx_->session.pagesSent, 2);
    faxsim::RemoteResult remote = RemoteResult();
    EXPECT_EQ(remote.Number("completion"), T30_ERR_OK) << remote.Text("text");
    EXPECT_EQ(remote.Number("pages_rx"), 2);
    bench_.WaitExit(20000);
    ASSERT_EQ(test::TiffPageCount(received), 2);
    EXPECT_EQ(test::ReadTiffPage(received, 2), test::ReadTiffPage(source, 2));
}

// Every sent page carries the header line: at the remote, a band of rows that are not white above
// the page, which follows pixel for pixel; with the header switched off, the page alone.
struct HeaderCase {
    const char* name;
    int32_t headerOff;
};

void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

class SentHeaderLine : public test::LineSession, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(SentHeaderLine, TheRemotesPageIsTheBandAboveTheSourcePage) {
    const HeaderCase& c = GetParam();
    const std::string source = folder_.File("source.tif");
    const std::string received = folder_.File("remote.tif");
    ASSERT_TRUE(test::WritePatternTiff(source, 1, kPageRows));
    ctx_->settings.headerOff = c.headerOff;
    ctx_->session.headerOff = c.headerOff;
    ctx_->session.senderText = "MOVRA TEST";
    Start({"--rx", received, "--ident", "REMOTE 8", "--speed", "2"});

    EXPECT_EQ(gLineJobs.sendFax(ctx_, 1, 0, 0, "5551234", source), 0) << EngineLog();
    EXPECT_EQ(RemoteResult().Number("pages_rx"), 1);
    bench_.WaitExit(20000);
    const int band = test::HeaderBandRows(test::ReadTiffPage(received, 1), test::ReadTiffPage(source, 1));
    if (c.headerOff) {
        EXPECT_EQ(band, 0) << "the remote's page is the source page alone";
    } else {
        EXPECT_GT(band, 40) << "blank rows, two text lines of 16 font rows and the rule above the source page";
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, SentHeaderLine,
                         ::testing::Values(HeaderCase{"HeaderOn", 0}, HeaderCase{"HeaderOff", 1}),
                         [](const ::testing::TestParamInfo<HeaderCase>& info) { return info.param.name; });

TEST_F(LineFaxSessionLine, ACallTheLineWaitsForIsWrittenToTheReceiveFolder) {
    std::string source = folder_.File("source.tif");
    ASSERT_TRUE(test::WritePatternTiff(source, 2, kPageRows));
    Start({"--mode", "call", "--tx", source, "--ident", "REMOTE 3"});

    ASSERT_NE(gLineJobs.receiveFax, nullptr);
    EXPECT_EQ(gLineJobs.receiveFax(ctx_, kReceiveWaitForCall), 0);
    EXPECT_EQ(ctx_->session.resultCode, kResultOk);
    EXPECT_EQ(ctx_->session.pagesReceived, 2);

    faxsim::RemoteResult remote = RemoteResult();
    EXPECT_EQ(remote.Number("completion"), T30_ERR_OK) << remote.Text("text");
    EXPECT_EQ(remote.Number("pages_tx"), 2);
    const std::string file = ctx_->session.receivedFile;
    EXPECT_EQ(file.rfind(ctx_->settings.recPath, 0), 0u) << file;
    ASSERT_EQ(test::TiffPageCount(file), 2);
    for (int page = 1; page <= 2; ++page)
        EXPECT_EQ(test::ReadTiffPage(file, page), test::ReadTiffPage(source, page)) << "page " << page;
}

std::vector<std::pair<std::string, int>> gPrintedPages;

int32_t NotePrintedPage(const char* document, int32_t page) {
    gPrintedPages.emplace_back(document, page);
    return -1;  // kxcommon's "handed to the print program"
}

TEST_F(LineFaxSessionLine, EachPageReceivedIsPrintedAsItArrivesInAViewOfItsOwn) {
    platform::testing::IsolatedObjects objects;
    std::string source = folder_.File("source.tif");
    ASSERT_TRUE(test::WritePatternTiff(source, 2, kPageRows));
    Start({"--mode", "call", "--tx", source, "--ident", "REMOTE 4"});
    ctx_->settings.quickPrint = 1;
    ctx_->settings.autoRecPrint = 1;  // the line answered the call itself
    gEngine.displayFlags = 1;
    gLibraries.printFaxPage = &NotePrintedPage;
    gPrintedPages.clear();

    EXPECT_EQ(gLineJobs.receiveFax(ctx_, kReceiveWaitForCall), 0);
    gLibraries.printFaxPage = nullptr;
    EXPECT_EQ(RemoteResult().Number("completion"), T30_ERR_OK);
    const std::string file = ctx_->session.receivedFile;
    EXPECT_EQ(gPrintedPages, (std::vector<std::pair<std::string, int>>{{file, 1}, {file, 2}}));
    EXPECT_EQ(MappedPageView(ctx_), nullptr) << "each page's view ends with the page";
}

}  // namespace
}  // namespace fax
