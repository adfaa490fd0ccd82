// The error correction sender against a scripted modem and receiver: the frames and blocks it
// sends, its answers to PPR, RNR and DCN, and when it gives a block up.
#include "kxdrv32/fax/ecm_sender.h"

#include <gtest/gtest.h>

#include "kxdrv32/fax/hdlc_coding.h"
#include "kxdrv32/fax/hdlc_frames.h"
#include "kxdrv32/fax/tests/script_port.h"

namespace fax {
namespace {

using Bytes = std::vector<uint8_t>;

// A frame from the remote as the modem delivers it after AT+FRH=3.
std::string Received(const Bytes& frame) {
    // The check sequence goes on before the DLE coding, so its octets are shielded too; CONNECT
    // and OK are the modem's words around the frame.
    Bytes stream;
    AppendDleFrame(WithFcs(frame), stream);
    return "\r\nCONNECT\r\n" + std::string(stream.begin(), stream.end()) + "\r\nOK\r\n";
}

Bytes Ppr(std::initializer_list<int> missing) {
    EcmFrameMap map;
    // Frame f is bit f & 7, lowest first, of octet f >> 3. Frames 3 and 7 together give 0x88 in
    // octet 0. A set bit asks for the frame again.
    for (int f : missing) map.bits[f >> 3] = uint8_t(map.bits[f >> 3] | (1u << (f & 7)));
    return PprFrame(map);
}

// Plays the receiver and the modem through a scripted port. A test queues the remote's answers in
// the order in which the sender will ask for them, runs SendPage, and then reads what was sent
// from the port's logs.
class EcmSending : public ::testing::Test {
protected:
    EcmSending() {
        InitT30FrameTemplates(session);
        session.Ecm.EcmMode = 1;
        session.Ecm.EcmFrameSize = 256;
        session.SpeedIndex = 5;
        // With this bit set, the frame codes go out with their X bit on, which is why the tests
        // expect 0xBF for PPS and 0x6F for RR.
        session.XBit = 1;
        session.ShortTrainCommand = "AT+FTM=146";
        session.LongTrainCommand = "AT+FTM=145";
        // DataFrames reads the high-speed frames from the log, so the log has to be detailed
        // enough to name each one.
        link.logFlags = kLogFrameDetail;
        for (int i = 0; i < 40; ++i) {
            port.Answer("AT+FTM=146", "\r\nCONNECT\r\n");
            port.Answer("AT+FTM=145", "\r\nCONNECT\r\n");
            port.Answer("AT+FTH=3", "\r\nCONNECT\r\n\r\nOK\r\n");
        }
        // The end of the high-speed data: the modem says OK once it has sent it.
        port.onWrite = [this](std::span<const uint8_t> bytes) {
            // Only a write of exactly DLE ETX counts as the end of the data. The sender waits for
            // this OK before it turns to the low-speed PPS.
            if (bytes.size() == 2 && bytes[0] == DLE && bytes[1] == ETX) port.Send("\r\nOK\r\n");
        };
    }
    void Remote(const Bytes& frame) { port.Answer("AT+FRH=3", Received(frame)); }
    // The high-speed frames sent, as "FCD n" and "RCP".
    std::vector<std::string> DataFrames() const {
        std::vector<std::string> out;
        for (const std::string& line : port.log)
            if (line == "RCP" || line.rfind("FCD ", 0) == 0) out.push_back(line);
        return out;
    }
    // The frames sent at low speed, as sent.
    std::vector<Bytes> ControlFrames() const {
        std::vector<Bytes> out;
        for (const auto& [sent, bytes] : port.byteLogs)
            if (sent) out.push_back(bytes);
        return out;
    }
    int SendPage(int bytes, uint8_t command) {
        // The page is given as 2 and appears in the PPS as 1, since the frame carries the page
        // number less one.
        sender.StartPage(2);
        Bytes page(size_t(bytes), 0x5A);
        // The first step that fails ends the page, and its result is handed on unchanged. The
        // order is fixed: the octets go in, the remainder is sent as the last block, and only then
        // is that block confirmed with the post-page command.
        if (int r = sender.PutCodedBytes(page)) return r;
        if (int r = sender.FlushBlock()) return r;
        return sender.ConfirmLastBlock(command);
    }

    ScriptPort port;
    FaxSessionParams session;
    FaxLink link{port, session};
    // The default limits apply in every test of this fixture. The sender works on link, which is
    // declared before it.
    EcmPageSender sender{link, EcmSendLimits{}};
};

std::vector<std::string> Fcds(int from, int to) {
    std::vector<std::string> out;
    // The end is not included: Fcds(0, 44) lists FCD 0 to FCD 43.
    for (int f = from; f < to; ++f) out.push_back("FCD " + std::to_string(f));
    return out;
}

TEST_F(EcmSending, APageOf300FramesGoesAsTwoBlocksAndThePprsFramesGoAgain) {
    Remote(ShortFrame(FCF_MCF));  // block 0
    Remote(Ppr({3, 7}));          // block 1, first transmission
    Remote(ShortFrame(FCF_MCF));  // block 1 after the frames again
    // 300 * 256 - 100 is 76700 octets: 299 full frames and one with 156 octets. They divide into a
    // block of 256 and one of 44, so the PPS counts are 255 and 43, and then 1 for the two frames
    // sent again.
    ASSERT_EQ(SendPage(300 * 256 - 100, kEcmEop), 0);

    std::vector<std::string> expected = Fcds(0, 256);
    for (int i = 0; i < 3; ++i) expected.push_back("RCP");
    for (const std::string& f : Fcds(0, 44)) expected.push_back(f);
    for (int i = 0; i < 3; ++i) expected.push_back("RCP");
    for (const char* f : {"FCD 3", "FCD 7", "RCP", "RCP", "RCP"}) expected.push_back(f);
    EXPECT_EQ(DataFrames(), expected);
    EXPECT_EQ(ControlFrames(), (std::vector<Bytes>{{0xFF, 0x13, 0xBF, 0x00, 1, 0, 255},
                                                   {0xFF, 0x13, 0xBF, 0x2F, 1, 1, 43},
                                                   {0xFF, 0x13, 0xBF, 0x2F, 1, 1, 1}}))
        << "PPS: command, page - 1, block, frames - 1 of the transmission";
    // Frames sent again are counted apart: the total stays at the page's 300, and the two repeats
    // appear only in the second counter.
    EXPECT_EQ(sender.FramesSent(), 300);
    EXPECT_EQ(sender.FramesResent(), 2);
}

TEST_F(EcmSending, AnEmptyPprBringsOnlyTheRcpsAndThePpsAgain) {
    Remote(Ppr({}));
    Remote(ShortFrame(FCF_MCF));
    // Ten octets make a single frame. The second pass has nothing to send but its three RCPs, and
    // still needs them so that the receiver sees an end of data before the new PPS.
    ASSERT_EQ(SendPage(10, kEcmMps), 0);
    EXPECT_EQ(DataFrames(), (std::vector<std::string>{"FCD 0", "RCP", "RCP", "RCP", "RCP", "RCP", "RCP"}));
}

TEST_F(EcmSending, AReceiverNotReadyIsAskedWithRrUntilItAnswers) {
    Remote(ShortFrame(FCF_RNR));
    Remote(ShortFrame(FCF_RNR));
    Remote(ShortFrame(FCF_MCF));
    ASSERT_EQ(SendPage(10, kEcmEop), 0);
    const std::vector<Bytes> sent = ControlFrames();
    // One PPS and one RR for each RNR. After the MCF there is no further question.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1], (Bytes{0xFF, 0x13, 0x6F})) << "RR";
    EXPECT_EQ(sent[2], (Bytes{0xFF, 0x13, 0x6F}));
}

TEST_F(EcmSending, AfterTheMostPprsABlockEndsByEorOrTheSessionEnds) {
    struct Case {
        const char* name;
        std::initializer_list<int> missing;
        int result;
        int32_t sessionResult;
    } cases[] = {
        {"one frame left bad: EOR, and ERR", {1}, 0, 0},
        {"two frames left bad", {0, 2}, kSessionEndedByRemote, kResultDisconnected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so what the first left in the port would be read by the
        // second. Clearing the answers also drops the constructor's, which is why they are queued
        // anew, now with the commands for the lower rate.
        port.answers.clear();
        port.input.clear();
        port.log.clear();
        port.byteLogs.clear();
        for (int i = 0; i < 40; ++i) {
            port.Answer("AT+FTM=146", "\r\nCONNECT\r\n");
            port.Answer("AT+FTM=122", "\r\nCONNECT\r\n");
            port.Answer("AT+FTM=121", "\r\nCONNECT\r\n");
            port.Answer("AT+FTH=3", "\r\nCONNECT\r\n\r\nOK\r\n");
        }
        // The first case ends at speed index 4 with its own session result, so both are put back
        // for the next.
        session.SpeedIndex = 5;
        link.sessionResult = 0;
        // Eight PPRs use up the repeats. The CTR has to stand straight after the fourth, where the
        // sender has sent its CTC and waits for the reply.
        for (int i = 0; i < 8; ++i) {
            Remote(Ppr(c.missing));
            if (i == 3) Remote(ShortFrame(FCF_CTR));  // the fourth PPR brings CTC
        }
        Remote(ShortFrame(FCF_ERR));
        EXPECT_EQ(SendPage(3 * 256, kEcmEop), c.result);
        EXPECT_EQ(link.sessionResult, c.sessionResult);
        // The rate drops once, from 5 to 4, although eight PPRs came.
        EXPECT_EQ(session.SpeedIndex, 4) << "CTC at 12000";
        bool eor = false, ctc = false;
        for (const Bytes& f : ControlFrames()) {
            eor |= f.size() == 4 && f[2] == (FCF_EOR | FCF_X_BIT) && f[3] == kEcmEop;
            ctc |= f.size() == 5 && f[2] == (FCF_CTC | FCF_X_BIT);
        }
        EXPECT_TRUE(ctc);
        // With one bad frame the sender gives up the block but not the call: EOR goes out, ERR
        // comes back and the result is 0. With two bad frames no EOR is sent, and the session
        // ends.
        EXPECT_EQ(eor, c.result == 0);
        EXPECT_TRUE(port.Logged(c.result == 0 ? "Break Correction" : "Break Transmission"));
    }
}

TEST_F(EcmSending, AfterARateChangeFramesGoWithLongTrainingUntilAPassGetsThrough) {
    for (int i = 0; i < 40; ++i) {
        port.Answer("AT+FTM=122", "\r\nCONNECT\r\n");
        port.Answer("AT+FTM=121", "\r\nCONNECT\r\n");
    }
    // Seven PPRs come in all, one fewer than the eight that would end the block, so the page can
    // still go through.
    for (int i = 0; i < 4; ++i) Remote(Ppr({0, 1, 2}));
    Remote(ShortFrame(FCF_CTR));
    Remote(Ppr({0, 1, 2}));  // the long training was lost: nothing came
    Remote(Ppr({2}));        // this pass trained
    Remote(Ppr({2}));
    Remote(ShortFrame(FCF_MCF));
    EXPECT_EQ(SendPage(3 * 256, kEcmEop), 0);
    std::vector<std::string> trainings;
    for (const std::string& c : port.commands)
        if (c.rfind("AT+FTM=12", 0) == 0) trainings.push_back(c);
    // The pass after the CTR trains long, and so does the next, because the same three frames were
    // asked for again. Once only frame 2 is missing, a pass has got through and the short training
    // 122 is used. It stays in use even though the following pass brings frame 2 no further.
    EXPECT_EQ(trainings, (std::vector<std::string>{"AT+FTM=121", "AT+FTM=121", "AT+FTM=122", "AT+FTM=122"}));
}

TEST_F(EcmSending, ADisconnectAnswerEndsTheSessionWithResult20) {
    Remote(ShortFrame(FCF_DCN));
    EXPECT_EQ(SendPage(10, kEcmEop), kSessionEndedByRemote);
    EXPECT_EQ(link.sessionResult, kResultDisconnected);
}

TEST(EcmSendLimits, TheRepeatSettingIsKeptBetween1And20) {
    // Zero and negative settings give the default of 4, not the nearest bound of 1. Values from 1
    // to 20 are kept, and 21 is cut to 20.
    const int cases[][2] = {{0, 4}, {-3, 4}, {1, 1}, {8, 8}, {20, 20}, {21, 20}};
    for (const auto& c : cases) EXPECT_EQ(EcmRepeatLimit(c[0]), c[1]) << c[0];
}

}  // namespace
}  // namespace fax
