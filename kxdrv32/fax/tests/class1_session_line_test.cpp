// The Class 1 sessions on a line with a real fax machine (the faxsim bench, spandsp's T.30): what
// we send arrives as sent, what the remote sends arrives in our file, and calls that fail end
// with the result they deserve.
#include <gtest/gtest.h>
#include <spandsp.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "kxdrv32/fax/class1_sessions.h"
#include "kxdrv32/fax/hdlc_frames.h"
#include "kxdrv32/fax/tests/serial_fax_port.h"
#include "kxdrv32/fax/tests/session_bench.h"
#include "tools/faxsim/faxsim_client.h"

namespace fax {
namespace {

using test::BenchLine;
using test::RawReceivePages;
using test::TiffSendPages;

constexpr int kComPort = 7;
constexpr int kPageRows = 160;

class Class1Line : public ::testing::Test {
protected:
    void Start(std::vector<std::string> options) {
        options.insert(options.end(), {"--timeout", "150"});
        std::string error;
        ASSERT_TRUE(bench_.Start(options, &error)) << error;
        port_ = std::make_unique<SerialFaxPort>(kComPort, bench_.Pty());
        ASSERT_TRUE(port_->Ok());
        link_ = std::make_unique<FaxLink>(*port_, session_);
        line_ = std::make_unique<BenchLine>(*link_);
        sendPages_ = std::make_unique<TiffSendPages>(*link_);
        receivePages_ = std::make_unique<RawReceivePages>(*link_, folder_.Path());
        call_ = std::make_unique<FaxCall>(*link_, *line_);
        call_->sendPages = sendPages_.get();
        call_->receivePages = receivePages_.get();
        call_->settings.localId = "ENGINE 1";
        call_->settings.fttOn = 1;
        InitT30FrameTemplates(session_);
        session_.ModemMaxSendCode = SpeedCode(5);
        session_.ModemMaxRecvCode = SpeedCode(5);
        ASSERT_EQ(test::PrepareClass1Modem(*link_), "");
    }

    std::string SessionLog() const {
        std::string text;
        for (const std::string& line : port_->log) text += line + "\n";
        return text;
    }

    faxsim::RemoteResult RemoteResult() { return test::AwaitRemoteResult(bench_); }

    faxsim::TempFolder folder_;
    faxsim::BenchProcess bench_;
    std::unique_ptr<SerialFaxPort> port_;
    FaxSessionParams session_;
    std::unique_ptr<FaxLink> link_;
    std::unique_ptr<BenchLine> line_;
    std::unique_ptr<TiffSendPages> sendPages_;
    std::unique_ptr<RawReceivePages> receivePages_;
    std::unique_ptr<FaxCall> call_;
};

struct RateCase {
    int remoteMaxRate;
    int expectedRate;
};

class Class1LineRates : public Class1Line, public ::testing::WithParamInterface<RateCase> {};

TEST_P(Class1LineRates, TwoFinePagesSentArriveAtTheRemoteAsTheSource) {
    const RateCase rate = GetParam();
    std::string source = folder_.File("source.tif");
    std::string received = folder_.File("remote.tif");
    ASSERT_TRUE(test::WritePatternTiff(source, 2, kPageRows));
    Start({"--max-rate", std::to_string(rate.remoteMaxRate), "--rx", received, "--ident", "REMOTE 2"});

    int r = Class1Send(*call_, 1, kSendDial, "5551234", {source});
    EXPECT_EQ(r, 0) << SessionLog();
    EXPECT_EQ(link_->sessionResult, kResultOk);
    EXPECT_EQ(call_->pagesDone, 2);
    EXPECT_STREQ(session_.RemoteId, "            REMOTE 2");

    faxsim::RemoteResult remote = RemoteResult();
    EXPECT_EQ(remote.Number("completion"), T30_ERR_OK) << remote.Text("text");
    EXPECT_EQ(remote.Number("pages_rx"), 2);
    EXPECT_EQ(remote.Number("rate"), rate.expectedRate);
    EXPECT_EQ(remote.Text("far_ident"), "ENGINE 1");
    bench_.WaitExit(20000);
    ASSERT_EQ(test::TiffPageCount(received), 2);
    for (int page = 1; page <= 2; ++page)
        EXPECT_EQ(test::ReadTiffPage(received, page), test::ReadTiffPage(source, page)) << "page " << page;
}

TEST_P(Class1LineRates, TwoFinePagesTheRemoteSendsArriveInTheReceivedFile) {
    const RateCase rate = GetParam();
    std::string source = folder_.File("source.tif");
    ASSERT_TRUE(test::WritePatternTiff(source, 2, kPageRows));
    Start({"--mode", "call", "--tx", source, "--max-rate", std::to_string(rate.remoteMaxRate), "--ident", "REMOTE 3"});

    int r = Class1Receive(*call_, kReceiveWaitForCall);
    EXPECT_EQ(r, 0) << SessionLog();
    EXPECT_EQ(link_->sessionResult, kResultOk);
    EXPECT_EQ(call_->pagesDone, 2);
    EXPECT_STREQ(session_.RemoteId, "            REMOTE 3");
    EXPECT_EQ(BitRateOfIndex(session_.SpeedIndex), rate.expectedRate);

    faxsim::RemoteResult remote = RemoteResult();
    EXPECT_EQ(remote.Number("completion"), T30_ERR_OK) << remote.Text("text");
    EXPECT_EQ(remote.Number("pages_tx"), 2);
    ASSERT_EQ(receivePages_->documents.size(), 1u);
    ASSERT_TRUE(receivePages_->WriteFiles());
    std::string received = receivePages_->documents[0].path;
    ASSERT_EQ(test::TiffPageCount(received), 2);
    for (int page = 1; page <= 2; ++page)
        EXPECT_EQ(test::ReadTiffPage(received, page), test::ReadTiffPage(source, page)) << "page " << page;
}

INSTANTIATE_TEST_SUITE_P(Rates, Class1LineRates,
                         ::testing::Values(RateCase{14400, 14400}, RateCase{9600, 9600}, RateCase{4800, 4800}),
                         [](const auto& info) { return std::to_string(info.param.expectedRate); });

TEST_F(Class1Line, ARemoteThatRefusesAfterItsDisEndsTheSendWithoutConnection) {
    std::string source = folder_.File("source.tif");
    ASSERT_TRUE(test::WritePatternTiff(source, 1, kPageRows));
    Start({"--refuse"});
    call_->settings.waitConnect = 12;  // its DCN falls into our training check: we wait for T1

    EXPECT_EQ(Class1Send(*call_, 1, kSendDial, "5551234", {source}), kSessionFailed) << SessionLog();
    EXPECT_EQ(link_->sessionResult, kResultNoFaxConnection);
    EXPECT_EQ(call_->pagesDone, 0);
    EXPECT_TRUE(line_->hungUp);
    faxsim::RemoteResult remote = RemoteResult();
    EXPECT_EQ(remote.Number("pages_rx"), 0);
}

TEST_F(Class1Line, ACallerThatRefusesOurDisEndsTheReceptionWithoutConnection) {
    std::string source = folder_.File("source.tif");
    ASSERT_TRUE(test::WritePatternTiff(source, 1, kPageRows));
    Start({"--mode", "call", "--tx", source, "--refuse"});

    EXPECT_EQ(Class1Receive(*call_, kReceiveWaitForCall), kSessionFailed) << SessionLog();
    EXPECT_EQ(link_->sessionResult, kResultNoFaxConnection);
    EXPECT_EQ(call_->pagesDone, 0);
    EXPECT_TRUE(receivePages_->documents.empty()) << "no file is kept";
    faxsim::RemoteResult remote = RemoteResult();
    EXPECT_EQ(remote.Number("pages_tx"), 0);
}

TEST_F(Class1Line, ASilentLineAfterDiallingEndsAsNoAnswerFromAFax) {
    std::string source = folder_.File("source.tif");
    ASSERT_TRUE(test::WritePatternTiff(source, 1, kPageRows));
    Start({"--silent"});
    call_->settings.waitAnswer = 8;

    EXPECT_EQ(Class1Send(*call_, 1, kSendDial, "5551234", {source}), kSessionFailed) << SessionLog();
    EXPECT_EQ(link_->sessionResult, kResultNoFaxAnswer);
    EXPECT_TRUE(line_->hungUp);
}

TEST_F(Class1Line, ASilentLineAfterAnsweringEndsAsNoAnswerFromAFax) {
    std::string source = folder_.File("source.tif");
    ASSERT_TRUE(test::WritePatternTiff(source, 1, kPageRows));
    Start({"--mode", "call", "--tx", source, "--silent"});
    call_->settings.waitConnect = 12;

    EXPECT_EQ(Class1Receive(*call_, kReceiveWaitForCall), kSessionFailed) << SessionLog();
    EXPECT_EQ(link_->sessionResult, kResultNoFaxAnswer);
    EXPECT_TRUE(receivePages_->documents.empty());
    EXPECT_TRUE(line_->hungUp);
}

struct DialCase {
    const char* dialResult;
    int32_t sessionResult;
};

class Class1LineDialResults : public Class1Line, public ::testing::WithParamInterface<DialCase> {};

TEST_P(Class1LineDialResults, ACallThatDoesNotConnectEndsWithTheLinesResult) {
    std::string source = folder_.File("source.tif");
    ASSERT_TRUE(test::WritePatternTiff(source, 1, kPageRows));
    Start({"--dial-result", GetParam().dialResult, "--answer-delay", "500"});
    call_->settings.waitAnswer = 20;

    EXPECT_EQ(Class1Send(*call_, 1, kSendDial, "5551234", {source}), kSessionFailed) << SessionLog();
    EXPECT_EQ(link_->sessionResult, GetParam().sessionResult);
    EXPECT_EQ(call_->pagesDone, 0);
}

INSTANTIATE_TEST_SUITE_P(DialResults, Class1LineDialResults,
                         ::testing::Values(DialCase{"busy", kResultBusy}, DialCase{"no-dialtone", kResultNoDialtone},
                                           DialCase{"no-answer", kResultNoFaxAnswer}),
                         [](const auto& info) {
                             std::string name = info.param.dialResult;
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

}  // namespace
}  // namespace fax
