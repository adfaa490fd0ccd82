// A line's own fax sessions against a real fax machine (the faxsim bench, spandsp's T.30): the
// engine's send and receive rows run on the line's modem port, the pages going through the page
// loader and the received-fax writer.
#include <gtest/gtest.h>
#include <spandsp.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kxdrv32/core/engine_libraries.h"
#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/line_thread.h"
#include "kxdrv32/core/modem/line_fax_port.h"
#include "kxdrv32/core/modem/modem_port.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/fax/class1_sessions.h"
#include "kxdrv32/fax/fax_results.h"
#include "kxdrv32/fax/hdlc_frames.h"
#include "kxdrv32/fax/line_fax_session.h"
#include "kxdrv32/fax/tests/session_bench.h"
#include "platform/serial/com_ports.h"
#include "platform/testing/test_env.h"
#include "tools/faxsim/faxsim_client.h"

namespace fax {
namespace {

constexpr int kComPort = 6;
constexpr int kPageRows = 160;

class LineFaxSessionLine : public ::testing::Test {
protected:
    void SetUp() override {
        ResetEngineState();
        gEngine.dataFolder = folder_.Path() + "/";
        gEngine.programFolder = gEngine.dataFolder;
        gEngine.lineSlots = 1;
        gEngine.lineMask = 1;
        ASSERT_EQ(AllocLineContexts(), 0);
        ctx_ = gEngine.contexts[1];
        ASSERT_EQ(AllocLogRing(ctx_), 0);
        LineSettings& s = ctx_->settings;
        s.resetSpeed = 19200;
        s.effectiveFlowControl = 2;
        s.modemCmdPause = 20;
        s.phone = "ENGINE 1";
        s.recPath = folder_.Path() + "/in/";
        s.recFile = "f0000001.tif";
        s.rings.fill(1);
        std::filesystem::create_directories(s.recPath);
        InstallFaxSessionCalls();
    }
    void TearDown() override {
        if (ctx_) CloseModemPort(ctx_);
        platform::ClearComPortDevices();
        gLineJobs = LineJobCalls{};
        ResetEngineState();
    }

    // The remote on the line, and the line's modem port open on it in Class 1.
    void Start(std::vector<std::string> options) {
        options.insert(options.end(), {"--timeout", "150"});
        std::string error;
        ASSERT_TRUE(bench_.Start(options, &error)) << error;
        ASSERT_EQ(platform::SetComPortDevice(kComPort, bench_.Pty()), 0);
        ctx_->settings.comPort = kComPort;
        ASSERT_EQ(OpenModemPort(ctx_, kComPort), 0);
        FaxSessionParams& session = ctx_->faxSession;
        InitT30FrameTemplates(session);
        session.FaxClassInUse = 1;
        session.ModemMaxSendCode = SpeedCode(5);
        session.ModemMaxRecvCode = SpeedCode(5);
        LineFaxPort port(ctx_);
        FaxLink link(port, session);
        std::string answer;
        ASSERT_EQ(CommandAnswer(link, "ATE0", 36, answer), 0);
        if (answer != "OK") {
            ASSERT_EQ(port.ReadResponse(36, answer), 0);  // the echo came first
        }
        ASSERT_EQ(CommandAnswer(link, "AT+FCLASS=1", 36, answer), 0);
        ASSERT_EQ(answer, "OK");
    }

    faxsim::RemoteResult RemoteResult() { return test::AwaitRemoteResult(bench_); }

    faxsim::TempFolder folder_;
    faxsim::BenchProcess bench_;
    LineContext* ctx_ = nullptr;
};

TEST_F(LineFaxSessionLine, TwoPagesSentThroughTheLineArriveAtTheRemote) {
    std::string source = folder_.File("source.tif");
    std::string received = folder_.File("remote.tif");
    ASSERT_TRUE(test::WritePatternTiff(source, 2, kPageRows));
    Start({"--rx", received, "--ident", "REMOTE 2"});

    ASSERT_NE(gLineJobs.sendFax, nullptr);
    EXPECT_EQ(gLineJobs.sendFax(ctx_, 1, 0, "5551234", source), 0);
    EXPECT_EQ(ctx_->session.resultCode, kResultOk);
    EXPECT_EQ(ctx_->session.pagesSent, 2);

    faxsim::RemoteResult remote = RemoteResult();
    EXPECT_EQ(remote.Number("completion"), T30_ERR_OK) << remote.Text("text");
    EXPECT_EQ(remote.Number("pages_rx"), 2);
    EXPECT_EQ(remote.Text("far_ident"), "ENGINE 1");
    bench_.WaitExit(20000);
    EXPECT_EQ(test::TiffPageCount(received), 2);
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
    ctx_->settings.manRecPrint = 1;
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

TEST_F(LineFaxSessionLine, OtherFaxClassesEndAsNotAvailable) {
    for (int32_t faxClass : {2, 3}) {
        ctx_->faxSession.FaxClassInUse = faxClass;
        ctx_->resultDetail = 0;
        EXPECT_EQ(SendFax(ctx_, 1, kSendDial, "5551234", "x.tif"), 1);
        EXPECT_EQ(ctx_->resultDetail, kDetailFaxNotAvailable);
        ctx_->resultDetail = 0;
        EXPECT_EQ(ReceiveFax(ctx_, kReceiveAnswer), 1);
        EXPECT_EQ(ctx_->resultDetail, kDetailFaxNotAvailable);
    }
}

}  // namespace
}  // namespace fax
