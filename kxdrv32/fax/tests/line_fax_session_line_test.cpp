// A line's own fax sessions against a real fax machine (the faxsim bench, spandsp's T.30): the
// engine's send and receive rows run on the line's modem port, the pages going through the page
// loader and the received-fax writer.
#include <gtest/gtest.h>
#include <spandsp.h>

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
