// The demonstration line: a send and a receive played without a modem, with the phases, pauses and
// pages of real sessions.
#include "kxdrv32/fax/demo_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kxdrv32/fax/class1_sessions.h"
#include "kxdrv32/fax/hdlc_frames.h"
#include "kxdrv32/fax/tests/scripted_modem.h"
#include "kxdrv32/fax/tests/session_bench.h"
#include "tools/faxsim/faxsim_client.h"

namespace fax {
namespace {

// A RIFF WAVE file of `seconds` of 8 kHz 16-bit silence.
void WriteWave(const std::string& path, int seconds) {
    // 8000 samples a second of two bytes each: 3 seconds make 48000 bytes.
    const uint32_t data = 16000u * static_cast<uint32_t>(seconds);
    // RIFF numbers are stored low byte first; writing them byte by byte keeps that order on any
    // host.
    auto le32 = [](std::FILE* f, uint32_t v) { for (int i = 0; i < 4; ++i) std::fputc(static_cast<int>((v >> (8 * i)) & 0xFF), f); };
    auto le16 = [](std::FILE* f, uint16_t v) { std::fputc(v & 0xFF, f); std::fputc(v >> 8, f); };
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("RIFF", f);
    // The RIFF size counts what follows this field: 4 bytes of "WAVE", 24 of the format chunk and
    // 8 of the data chunk's header, then the samples. 3 seconds give 48036.
    le32(f, 36 + data);
    std::fputs("WAVEfmt ", f);
    // The format chunk is 16 bytes long: PCM, one channel, 8000 samples and 16000 bytes a second,
    // 2 bytes a sample, 16 bits.
    le32(f, 16);
    le16(f, 1);
    le16(f, 1);
    le32(f, 8000);
    le32(f, 16000);
    le16(f, 2);
    le16(f, 16);
    std::fputs("data", f);
    le32(f, data);
    for (uint32_t i = 0; i < data; ++i) std::fputc(0, f);
    std::fclose(f);
}

class DemoLine : public ::testing::Test {
protected:
    DemoLine() {
        InitT30FrameTemplates(session);
        call.sendPages = &pages;
        call.settings.demoLine = true;
    }

    faxsim::TempFolder folder;
    test::ScriptedModem port;  // stands for the line's simulated port: nothing reaches a modem
    FaxSessionParams session;
    // This member and those below are each built from members above them, so the order of
    // declaration is the order of construction and has to stay.
    FaxLink link{port, session};
    test::BenchLine line{link};
    test::TiffSendPages pages{link};
    FaxCall call{link, line};
};

TEST_F(DemoLine, ASendShowsTheSessionsPhasesAndEveryPageWithoutAModem) {
    std::string document = folder.File("doc.tif");
    ASSERT_TRUE(test::WritePatternTiff(document, 2, 20));
    uint32_t start = port.Ticks();
    EXPECT_EQ(RunDemoSend(call, 1, kSendDial, "123", document), 0);
    EXPECT_EQ(link.sessionResult, kResultOk);
    EXPECT_EQ(call.pagesDone, 2);
    // The page-sent phase stands only between pages; after the last page the send goes straight to
    // its end phase, and 0 closes the list.
    EXPECT_EQ(line.phases, (std::vector<int>{kPhaseDialling, kPhaseConnecting, kPhaseFaxAnswer, kPhaseTraining,
                                             kPhaseSendingPage, kPhasePageSent, kPhaseSendingPage, kPhaseSendEnd, 0}));
    EXPECT_TRUE(port.commands.empty());
    // The dial takes half its estimate, (72 + 63) / 2 ticks; three steps of 54 before the pages;
    // each page 36 + 54.
    EXPECT_EQ(port.Ticks() - start, 67u + 3 * 54 + 2 * (36 + 54));
    EXPECT_EQ(line.pagesShown.back().rate, 14400);
}

TEST_F(DemoLine, ASendAtTheLinesRateLimitShowsThatRate) {
    std::string document = folder.File("doc.tif");
    ASSERT_TRUE(test::WritePatternTiff(document, 1, 20));
    // Without this limit the pages are shown at 14400, as in the two-page send; speed code 3
    // brings them down to 9600.
    call.settings.maxSendRate = SpeedCode(3);
    EXPECT_EQ(RunDemoSend(call, 1, kSendDial, "", document), 0);
    EXPECT_EQ(line.phases.front(), kPhaseConnecting) << "no dialling without a number";
    EXPECT_EQ(line.pagesShown.back().rate, 9600);
}

TEST_F(DemoLine, AMissingDocumentEndsTheSendWithItsResult) {
    // The return value tells only that the session failed; the reason is left in
    // link.sessionResult.
    EXPECT_EQ(RunDemoSend(call, 1, kSendDial, "1", folder.File("missing.tif")), kSessionFailed);
    EXPECT_EQ(link.sessionResult, kResultNoPage);
}

TEST_F(DemoLine, AVoiceMessageShowsItsLengthInSeconds) {
    std::string message = folder.File("hello.wav");
    WriteWave(message, 3);
    EXPECT_EQ(RunDemoSend(call, 1, kSendDial, "", message), 0);
    ASSERT_FALSE(line.pagesShown.empty());
    // A voice message has no pages, so the page field carries its seconds: 48000 data bytes at
    // 16000 a second show as 3.
    EXPECT_EQ(line.pagesShown.back().page, 3);
}

TEST_F(DemoLine, AReceiveShowsTheDemoFileAsItsReceivedPages) {
    std::string in = folder.Path() + "/";
    ASSERT_TRUE(test::WritePatternTiff(in + "Demo.tif", 2, 20));
    std::string received;
    EXPECT_EQ(RunDemoReceive(call, in, &received), 0);
    EXPECT_EQ(received, in + "Demo.tif");
    EXPECT_EQ(call.pagesDone, 2);
    EXPECT_EQ(line.phases, (std::vector<int>{kPhaseAnswering, kPhaseRxTraining, kPhaseReceivingPage, kPhasePageReceived,
                                             kPhaseReceivingPage, kPhaseReceiveEnd, 0}));
    EXPECT_TRUE(port.commands.empty());
}

TEST_F(DemoLine, EachDemoPageIsShownInAViewOfItsOwnAndThenPrinted) {
    std::string in = folder.Path() + "/";
    ASSERT_TRUE(test::WritePatternTiff(in + "Demo.tif", 2, 20));
    std::string received;
    EXPECT_EQ(RunDemoReceive(call, in, &received), 0);
    // Each view is closed before its page is printed, and the next page's view opens only after
    // that print. Print numbers count from 1.
    EXPECT_EQ(line.pageEvents, (std::vector<std::string>{"view", "view end", "print 1", "view", "view end", "print 2"}));
}

TEST_F(DemoLine, AReceiveWithoutADemoFileEndsWithTheChecksResult) {
    std::string received;
    EXPECT_EQ(RunDemoReceive(call, folder.Path() + "/", &received), kSessionFailed);
    // The path is filled in even when the call fails, here with the .kxf name, so a path that is
    // not empty does not mean a file was received.
    EXPECT_EQ(received, folder.Path() + "/Demo.kxf");
}

}  // namespace
}  // namespace fax
