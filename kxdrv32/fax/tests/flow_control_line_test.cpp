// Sends to a modem that holds the line's data with flow control, as real modems with a small
// transmit buffer do (the faxsim bench's --tx-buffer: XOFF at 3/4 full, XON at 1/4), at every
// rate, with and without error correction: the pages arrive whole at the remote. On the line's
// own modem port in real time, and on a line four times as fast both ways, where a receiver that
// listens late after a page misses the sender's post-page command.
#include <gtest/gtest.h>
#include <spandsp.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "kxdrv32/fax/class1_sessions.h"
#include "kxdrv32/fax/fax_results.h"
#include "kxdrv32/fax/tests/line_session_fixture.h"
#include "kxdrv32/fax/tests/session_bench.h"

namespace fax {
namespace {

constexpr int32_t kEcmSending = 0x4;
constexpr char kModemBuffer[] = "1024";
constexpr int kFastLine = 4;

struct FlowCase {
    int rate;
    bool ecm;
    int pages;  // two fine pages at the high rates; one at 4800 and 2400, where a page is long
    int rows;
};

void PrintTo(const FlowCase& c, std::ostream* os) { *os << c.rate << (c.ecm ? " bit/s with ECM" : " bit/s"); }

std::string CaseName(const ::testing::TestParamInfo<FlowCase>& info) {
    return std::to_string(info.param.rate) + (info.param.ecm ? "Ecm" : "");
}

const FlowCase kRates[] = {
    {14400, false, 2, 400}, {14400, true, 2, 400}, {12000, false, 2, 400}, {12000, true, 2, 400},
    {9600, false, 2, 400},  {9600, true, 2, 400},  {7200, false, 2, 400},  {7200, true, 2, 400},
    {4800, false, 1, 300},  {4800, true, 1, 300},  {2400, false, 1, 200},  {2400, true, 1, 200},
};

int SpeedIndexOfRate(int rate) { return rate / 2400 - 1; }

// The remote's options for a receiving remote that holds off through a small buffer.
std::vector<std::string> HeldRemote(const FlowCase& c, const std::string& received) {
    std::vector<std::string> options{"--rx", received, "--tx-buffer", kModemBuffer, "--ident", "REMOTE 5"};
    if (c.ecm) options.push_back("--ecm");
    return options;
}

// What a send to a holding modem must have achieved at the remote.
void ExpectDelivered(const faxsim::RemoteResult& remote, const FlowCase& c, const std::string& received,
                     const std::string& source) {
    EXPECT_EQ(remote.Number("completion"), T30_ERR_OK) << remote.Text("text");
    EXPECT_EQ(remote.Number("pages_rx"), c.pages);
    EXPECT_EQ(remote.Number("rate"), c.rate);
    EXPECT_EQ(remote.Number("ecm"), c.ecm ? 1 : 0);
    EXPECT_GT(remote.Number("holds"), 0) << "the modem never held the line's data";
    ASSERT_EQ(test::TiffPageCount(received), c.pages);
    for (int page = 1; page <= c.pages; ++page)
        EXPECT_EQ(test::ReadTiffPage(received, page), test::ReadTiffPage(source, page)) << "page " << page;
}

// --- The line's own modem port, in real time ---

class HeldSendLine : public test::LineSession, public ::testing::WithParamInterface<FlowCase> {};

TEST_P(HeldSendLine, PagesHeldByTheModemsFlowControlArriveWhole) {
    const FlowCase c = GetParam();
    const std::string source = folder_.File("source.tif");
    const std::string received = folder_.File("remote.tif");
    ASSERT_TRUE(test::WritePatternTiff(source, c.pages, c.rows));
    ctx_->settings.effectiveFlowControl = 1;  // XON/XOFF
    ctx_->settings.maxSendRate = SpeedCode(SpeedIndexOfRate(c.rate));
    if (c.ecm) ctx_->settings.options = kEcmSending;
    Start(HeldRemote(c, received));

    EXPECT_EQ(gLineJobs.sendFax(ctx_, 1, 0, 0, "5551234", source), 0) << EngineLog();
    EXPECT_EQ(ctx_->session.resultCode, kResultOk);
    EXPECT_EQ(ctx_->session.pagesSent, c.pages);
    faxsim::RemoteResult remote = RemoteResult();
    bench_.WaitExit(20000);
    ExpectDelivered(remote, c, received, source);
}

INSTANTIATE_TEST_SUITE_P(Rates, HeldSendLine, ::testing::ValuesIn(kRates), CaseName);

// A modem of 16 KB at 2400 bit/s holds the line off for half its buffer's line time, 27 s, longer
// than the write limit: the line waits while the modem sends what it took, and the page arrives.
using LargeBufferLine = test::LineSession;

TEST_F(LargeBufferLine, APageHeldOffLongerThanTheWriteLimitArrivesWhole) {
    const FlowCase c{2400, false, 1, 720};
    const std::string source = folder_.File("source.tif");
    const std::string received = folder_.File("remote.tif");
    ASSERT_TRUE(test::WritePatternTiff(source, c.pages, c.rows));
    ASSERT_GT(std::filesystem::file_size(source), 14000u) << "the page must outlast the modem's holds";
    ctx_->settings.effectiveFlowControl = 1;  // XON/XOFF
    ctx_->settings.maxSendRate = SpeedCode(SpeedIndexOfRate(c.rate));
    Start({"--rx", received, "--tx-buffer", "16384", "--ident", "REMOTE 8"});

    EXPECT_EQ(gLineJobs.sendFax(ctx_, 1, 0, 0, "5551234", source), 0) << EngineLog();
    EXPECT_EQ(ctx_->session.resultCode, kResultOk);
    faxsim::RemoteResult remote = RemoteResult();
    bench_.WaitExit(20000);
    ExpectDelivered(remote, c, received, source);
}

// Frames of one name the remote sent.
int RemoteSent(faxsim::BenchProcess& bench, const std::string& name) {
    const std::vector<faxsim::RemoteFrame> frames = bench.Frames();
    return static_cast<int>(std::count_if(frames.begin(), frames.end(), [&](const faxsim::RemoteFrame& f) {
        return f.direction == "tx" && f.name == name;
    }));
}

using ReceptionLine = test::LineSession;

// The line listens for the post-page command as the page's carrier ends, and writes the page
// meanwhile: the remote says each command once.
TEST_F(ReceptionLine, EachPostPageCommandIsHeardTheFirstTime) {
    const std::string source = folder_.File("source.tif");
    ASSERT_TRUE(test::WritePatternTiff(source, 2, 400));
    Start({"--mode", "call", "--tx", source, "--ident", "REMOTE 7"});

    EXPECT_EQ(gLineJobs.receiveFax(ctx_, kReceiveWaitForCall), 0) << EngineLog();
    EXPECT_EQ(ctx_->session.pagesReceived, 2);
    faxsim::RemoteResult remote = RemoteResult();
    EXPECT_EQ(remote.Number("completion"), T30_ERR_OK) << remote.Text("text");
    EXPECT_EQ(RemoteSent(bench_, "MPS"), 1);
    EXPECT_EQ(RemoteSent(bench_, "EOP"), 1);
    ASSERT_EQ(test::TiffPageCount(ctx_->session.receivedFile), 2);
    for (int page = 1; page <= 2; ++page)
        EXPECT_EQ(test::ReadTiffPage(ctx_->session.receivedFile, page), test::ReadTiffPage(source, page));
}

// --- A line four times as fast, both ways ---

class FastLine : public ::testing::Test {
protected:
    static constexpr int kComPort = 8;

    void Start(std::vector<std::string> options) {
        options.insert(options.end(), {"--speed", std::to_string(kFastLine), "--timeout", "120"});
        std::string error;
        ASSERT_TRUE(bench_.Start(options, &error)) << error;
        end_ = std::make_unique<test::EngineEnd>(kComPort, bench_.Pty(), folder_.Path(), kFastLine);
        ASSERT_EQ(end_->PrepareModem(), "");
    }

    faxsim::TempFolder folder_;
    faxsim::BenchProcess bench_;
    std::unique_ptr<test::EngineEnd> end_;
};

class FastHeldSend : public FastLine, public ::testing::WithParamInterface<FlowCase> {};

TEST_P(FastHeldSend, PagesHeldByTheModemsFlowControlArriveWhole) {
    const FlowCase c = GetParam();
    const std::string source = folder_.File("source.tif");
    const std::string received = folder_.File("remote.tif");
    ASSERT_TRUE(test::WritePatternTiff(source, c.pages, c.rows));
    Start(HeldRemote(c, received));
    end_->call.settings.maxSendRate = SpeedCode(SpeedIndexOfRate(c.rate));
    if (c.ecm) end_->call.settings.options = kEcmSending;

    EXPECT_EQ(Class1Send(end_->call, 1, kSendDial, "5551234", {source}), 0) << end_->SessionLog();
    EXPECT_EQ(end_->link.sessionResult, kResultOk);
    EXPECT_EQ(end_->call.pagesDone, c.pages);
    faxsim::RemoteResult remote = test::AwaitRemoteResult(bench_);
    bench_.WaitExit(20000);
    ExpectDelivered(remote, c, received, source);
}

INSTANTIATE_TEST_SUITE_P(Rates, FastHeldSend, ::testing::ValuesIn(kRates), CaseName);

// The sender's post-page command comes right after the page's carrier: a receiver that hears the
// first one answers it, so the remote never has to say it twice.
class FastReception : public FastLine, public ::testing::WithParamInterface<FlowCase> {};

TEST_P(FastReception, EachPostPageCommandIsHeardTheFirstTime) {
    const FlowCase c = GetParam();
    const std::string source = folder_.File("source.tif");
    ASSERT_TRUE(test::WritePatternTiff(source, c.pages, c.rows));
    std::vector<std::string> options{"--mode", "call", "--tx", source, "--ident", "REMOTE 6"};
    // The remote's V.17 modem starts at 14400 whatever a DIS offers: 12000 is where it falls back
    // to on a line that spoils faster trainings.
    if (c.rate == 12000) options.insert(options.end(), {"--line-cap", "12000"});
    Start(options);
    end_->call.settings.maxRecRate = SpeedCode(SpeedIndexOfRate(c.rate));

    EXPECT_EQ(Class1Receive(end_->call, kReceiveWaitForCall), 0) << end_->SessionLog();
    EXPECT_EQ(end_->link.sessionResult, kResultOk);
    EXPECT_EQ(end_->call.pagesDone, c.pages);
    EXPECT_EQ(BitRateOfIndex(end_->session.SpeedIndex), c.rate);
    faxsim::RemoteResult remote = test::AwaitRemoteResult(bench_);
    EXPECT_EQ(remote.Number("completion"), T30_ERR_OK) << remote.Text("text");
    EXPECT_EQ(remote.Number("pages_tx"), c.pages);
    EXPECT_EQ(RemoteSent(bench_, "MPS"), c.pages - 1);
    EXPECT_EQ(RemoteSent(bench_, "EOP"), 1);

    ASSERT_EQ(end_->receivePages.documents.size(), 1u);
    ASSERT_TRUE(end_->receivePages.WriteFiles());
    const std::string received = end_->receivePages.documents[0].path;
    ASSERT_EQ(test::TiffPageCount(received), c.pages);
    for (int page = 1; page <= c.pages; ++page)
        EXPECT_EQ(test::ReadTiffPage(received, page), test::ReadTiffPage(source, page)) << "page " << page;
}

// The receiving pages of this test bench are kept as the modem delivered them, without error
// correction: the receptions with it run on the line's own port (the error correction line test).
INSTANTIATE_TEST_SUITE_P(Rates, FastReception,
                         ::testing::Values(FlowCase{14400, false, 2, 400}, FlowCase{12000, false, 2, 400},
                                           FlowCase{9600, false, 2, 400}, FlowCase{7200, false, 2, 400},
                                           FlowCase{4800, false, 1, 300}, FlowCase{2400, false, 1, 200}),
                         CaseName);

}  // namespace
}  // namespace fax
