// Error correction on a line with a real fax machine (the faxsim bench, spandsp's T.30): pages go
// both ways in blocks of frames of 256 and 64 octets and arrive as the source, frames that noise
// spoils are sent again on the receiver's request, and a receiver that is not ready is asked
// until it is.
#include <gtest/gtest.h>
#include <spandsp.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kxdrv32/fax/class1_sessions.h"
#include "kxdrv32/fax/fax_results.h"
#include "kxdrv32/fax/tests/line_session_fixture.h"

namespace fax {
namespace {

// The height of both pages in each test's two-page source file.
constexpr int kPageRows = 400;
// The two directions are separate bits of settings.options. A test sets just one of them, so error
// correction is on for the way its pages go and off for the other.
constexpr int32_t kEcmSending = 0x4;
constexpr int32_t kEcmReceiving = 0x2;

class EcmLine : public test::LineSession {
protected:
    // What the remote reported, for the message of a failed check.
    std::string RemoteReport() {
        std::string text;
        // A line is left out only if it both begins with FRAME and contains " FCD". Those are the
        // data frames, so many on a page that they would bury the control exchange in the failure
        // message. What stays is cut to 60 characters.
        for (const std::string& line : bench_.ReportLines())
            if (line.rfind("FRAME", 0) != 0 || line.find(" FCD") == std::string::npos) text += line.substr(0, 60) + "\n";
        return text;
    }
    int RemoteFrames(const std::string& direction, const std::string& name) {
        // The direction is the remote's own view: "tx" is a frame the remote sent, "rx" one that
        // came from the engine under test. A PPR that the engine sends is therefore counted under
        // "rx".
        const std::vector<faxsim::RemoteFrame> frames = bench_.Frames();
        return int(std::count_if(frames.begin(), frames.end(), [&](const faxsim::RemoteFrame& f) {
            return f.direction == direction && f.name == name;
        }));
    }
    // The frame size a DCS of the remote's report chose: 64 or 256; 0 without error correction.
    int DcsFrameSize(const std::string& direction) {
        // The first DCS in the given direction with at least 7 octets decides; later ones are not
        // looked at. Octet 6 is the fourth of the information field, after address, control and
        // frame code. There 0x04 means error correction and 0x08 means 64-octet frames: 0x0C gives
        // 64, 0x04 gives 256, and 0x08 alone gives 0. With no such frame the result is -1, which
        // matches no expected size.
        for (const faxsim::RemoteFrame& f : bench_.Frames()) {
            if (f.direction != direction || f.name != "DCS" || f.bytes.size() < 7) continue;
            if (!(f.bytes[6] & 0x04)) return 0;
            return (f.bytes[6] & 0x08) ? 64 : 256;
        }
        return -1;
    }
    void ExpectPagesEqual(const std::string& file, const std::string& source) {
        // ASSERT_EQ leaves only this helper, not the test that called it. It keeps the loop from
        // reading pages that a short file does not have. Pages are numbered from 1.
        ASSERT_EQ(test::TiffPageCount(file), 2) << file;
        for (int page = 1; page <= 2; ++page)
            EXPECT_EQ(test::ReadTiffPage(file, page), test::ReadTiffPage(source, page)) << "page " << page;
    }
};

// The parameter is the frame size in octets that the sending side is told to use, 256 or 64.
class EcmLineFrames : public EcmLine, public ::testing::WithParamInterface<int> {};

TEST_P(EcmLineFrames, PagesSentWithErrorCorrectionArriveAsTheSource) {
    const int frameSize = GetParam();
    const std::string source = folder_.File("source.tif");
    const std::string received = folder_.File("remote.tif");
    ASSERT_TRUE(test::WritePatternTiff(source, 2, kPageRows));
    ctx_->settings.options = kEcmSending;
    // As the sender, the engine chooses the frame size, so the test sets it in the settings. In
    // the receiving test the remote sends and gets the size as an option instead.
    ctx_->settings.ecm64 = frameSize == 64;
    Start({"--ecm", "--rx", received});

    EXPECT_EQ(gLineJobs.sendFax(ctx_, 1, 0, 0, "5551234", source), 0);
    faxsim::RemoteResult remote = RemoteResult();
    EXPECT_EQ(ctx_->session.resultCode, kResultOk) << RemoteReport() << EngineLog();
    EXPECT_EQ(ctx_->session.pagesSent, 2);
    EXPECT_EQ(remote.Number("completion"), T30_ERR_OK) << remote.Text("text");
    EXPECT_EQ(remote.Number("pages_rx"), 2);
    EXPECT_EQ(remote.Number("ecm"), 1);
    // The DCS comes from the sending side, here the engine, so it is looked up among the frames
    // the remote received.
    EXPECT_EQ(DcsFrameSize("rx"), frameSize);
    // The file compared next is written by the remote, so the test waits for the remote to exit
    // before reading it. The receiving tests read the engine's own file and need no such wait.
    bench_.WaitExit(20000);
    ExpectPagesEqual(received, source);
}

TEST_P(EcmLineFrames, PagesReceivedWithErrorCorrectionAreWholeInTheFile) {
    const int frameSize = GetParam();
    const std::string source = folder_.File("source.tif");
    ASSERT_TRUE(test::WritePatternTiff(source, 2, kPageRows));
    ctx_->settings.options = kEcmReceiving;
    // The remote places the call and sends, so its option picks the frame size: "--ecm64" for 64
    // octets, "--ecm" for 256.
    Start({"--mode", "call", "--tx", source, frameSize == 64 ? "--ecm64" : "--ecm"});

    EXPECT_EQ(gLineJobs.receiveFax(ctx_, kReceiveWaitForCall), 0);
    faxsim::RemoteResult remote = RemoteResult();
    EXPECT_EQ(ctx_->session.resultCode, kResultOk) << RemoteReport() << EngineLog();
    EXPECT_EQ(ctx_->session.pagesReceived, 2);
    EXPECT_EQ(remote.Number("completion"), T30_ERR_OK) << remote.Text("text");
    EXPECT_EQ(remote.Number("pages_tx"), 2);
    EXPECT_EQ(remote.Number("ecm"), 1);
    // Now the remote is the sender, and its DCS is found under "tx".
    EXPECT_EQ(DcsFrameSize("tx"), frameSize);
    ExpectPagesEqual(ctx_->session.receivedFile, source);
}

// The suffix makes the test names readable: the parameter 256 gives "Octets256", where the default
// would be an index.
INSTANTIATE_TEST_SUITE_P(FrameSizes, EcmLineFrames, ::testing::Values(256, 64),
                         [](const auto& info) { return "Octets" + std::to_string(info.param); });

// Noise hits spoil a fifth of every page transmission but the training check: the frames under
// them go again, in shorter passes the hits miss.
const std::vector<std::string> kFrameSpoilingHits = {"--hits", "200"};
// Hits over nearly all of every transmission: no block can be completed.
const std::vector<std::string> kHopelessHits = {"--hits", "1000", "--hits-from", "300"};

// The first list is taken by value, so the additions go into a copy and the shared hit lists stay
// as they are for the next test.
std::vector<std::string> With(std::vector<std::string> options, const std::vector<std::string>& more) {
    options.insert(options.end(), more.begin(), more.end());
    return options;
}

TEST_F(EcmLine, FramesSpoiltOnTheLineAreSentAgainUntilThePagesArriveWhole) {
    const std::string source = folder_.File("source.tif");
    const std::string received = folder_.File("remote.tif");
    ASSERT_TRUE(test::WritePatternTiff(source, 2, kPageRows));
    ctx_->settings.options = kEcmSending;
    Start(With({"--ecm", "--rx", received}, kFrameSpoilingHits));

    EXPECT_EQ(gLineJobs.sendFax(ctx_, 1, 0, 0, "5551234", source), 0);
    faxsim::RemoteResult remote = RemoteResult();
    EXPECT_EQ(ctx_->session.resultCode, kResultOk) << RemoteReport() << EngineLog();
    EXPECT_EQ(remote.Number("completion"), T30_ERR_OK) << remote.Text("text");
    // The remote receives here, so its requests for frames are "tx". Without this check the test
    // would also pass on a line where the noise happened to miss all the frames, and would then
    // prove nothing about sending again.
    EXPECT_GE(RemoteFrames("tx", "PPR"), 1) << "the hits spoilt frames";
    bench_.WaitExit(20000);
    ExpectPagesEqual(received, source);
}

TEST_F(EcmLine, FramesSpoiltOnTheLineAreAskedForAgainAndTheReceivedPagesAreWhole) {
    const std::string source = folder_.File("source.tif");
    ASSERT_TRUE(test::WritePatternTiff(source, 2, kPageRows));
    ctx_->settings.options = kEcmReceiving;
    Start(With({"--mode", "call", "--tx", source, "--ecm"}, kFrameSpoilingHits));

    EXPECT_EQ(gLineJobs.receiveFax(ctx_, kReceiveWaitForCall), 0);
    faxsim::RemoteResult remote = RemoteResult();
    EXPECT_EQ(ctx_->session.resultCode, kResultOk) << RemoteReport() << EngineLog();
    EXPECT_EQ(remote.Number("completion"), T30_ERR_OK) << remote.Text("text");
    // The roles are turned round: the engine asks for the lost frames, and the remote sees the PPR
    // as "rx".
    EXPECT_GE(RemoteFrames("rx", "PPR"), 1) << "the hits spoilt frames";
    ExpectPagesEqual(ctx_->session.receivedFile, source);
}

TEST_F(EcmLine, ALineTooNoisyToCorrectEndsTheSendWithoutCountingUnconfirmedPages) {
    const std::string source = folder_.File("source.tif");
    ASSERT_TRUE(test::WritePatternTiff(source, 2, kPageRows));
    ctx_->settings.options = kEcmSending;
    Start(With({"--ecm"}, kHopelessHits));

    // A failed job returns 1, where the jobs that go through return 0. The reason is left in
    // session.resultCode.
    EXPECT_EQ(gLineJobs.sendFax(ctx_, 1, 0, 0, "5551234", source), 1);
    faxsim::RemoteResult remote = RemoteResult();
    EXPECT_EQ(ctx_->session.resultCode, kResultDisconnected) << RemoteReport() << EngineLog();
    // The remote kept no page. The engine's own counter still stands at 1 here, the page it was
    // working on, which is why 1 is taken off before the comparison below.
    EXPECT_EQ(remote.Number("pages_rx"), 0);
    // The line counts the page it reached; the session's end takes the failed one off again.
    EXPECT_EQ(ctx_->session.pagesSent - 1, 0) << "no page is reported as sent that the remote did not confirm";
}

TEST_F(EcmLine, ALineTooNoisyToCorrectEndsTheReceptionWithoutAPartialPage) {
    const std::string source = folder_.File("source.tif");
    ASSERT_TRUE(test::WritePatternTiff(source, 2, kPageRows));
    ctx_->settings.options = kEcmReceiving;
    Start(With({"--mode", "call", "--tx", source, "--ecm"}, kHopelessHits));

    EXPECT_EQ(gLineJobs.receiveFax(ctx_, kReceiveWaitForCall), 1);
    faxsim::RemoteResult remote = RemoteResult();
    EXPECT_EQ(ctx_->session.resultCode, kResultDisconnected) << RemoteReport() << EngineLog();
    EXPECT_EQ(ctx_->session.pagesReceived, 0);
    EXPECT_EQ(remote.Number("pages_tx"), 0);
    // Either outcome will do: no file name was recorded, or the name is there but the file is
    // gone. The empty name is tested first, so the file system is asked only about a real path.
    EXPECT_TRUE(ctx_->session.receivedFile.empty() || !std::filesystem::exists(ctx_->session.receivedFile))
        << "no file with a page that did not come whole";
}

TEST_F(EcmLine, AReceiverThatIsNotReadyIsAskedUntilItIs) {
    const std::string source = folder_.File("source.tif");
    const std::string received = folder_.File("remote.tif");
    ASSERT_TRUE(test::WritePatternTiff(source, 2, kPageRows));
    ctx_->settings.options = kEcmSending;
    Start({"--ecm", "--rnr", "3", "--rx", received});

    EXPECT_EQ(gLineJobs.sendFax(ctx_, 1, 0, 0, "5551234", source), 0);
    faxsim::RemoteResult remote = RemoteResult();
    EXPECT_EQ(ctx_->session.resultCode, kResultOk) << RemoteReport() << EngineLog();
    EXPECT_EQ(remote.Number("completion"), T30_ERR_OK) << remote.Text("text");
    // Both halves of the exchange are needed: the remote said at least once that it was not ready,
    // and the engine answered at least once with RR. A page that merely arrived would not show
    // that the waiting took place.
    EXPECT_GE(RemoteFrames("tx", "RNR"), 1);
    EXPECT_GE(RemoteFrames("rx", "RR"), 1);
    bench_.WaitExit(20000);
    ExpectPagesEqual(received, source);
}

}  // namespace
}  // namespace fax
