// The frame layer on a line with a real fax machine (the faxsim bench): our DIS, DCS and ids go
// out as frames the remote's T.30 takes, and its frames come back decoded and logged.
#include <gtest/gtest.h>
#include <spandsp.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kxdrv32/fax/answer_connect.h"
#include "kxdrv32/fax/capabilities.h"
#include "kxdrv32/fax/hdlc_exchange.h"
#include "kxdrv32/fax/hdlc_frames.h"
#include "kxdrv32/fax/tests/serial_fax_port.h"
#include "tools/faxsim/faxsim_client.h"

namespace fax {
namespace {

using Bytes = std::vector<uint8_t>;
// Twice three seconds, counted in ticks, so a frame missed once can still be caught from its
// repeat before the wait ends.
constexpr int kT4Ticks = 3 * 1000 / kTickMs * 2;  // generous: the remote repeats after 3 s

// Start must run before any other helper: until then port_ and link_ are null. After that, frames
// go out and come in through link_, which leaves what it received in session_, while port_ carries
// raw bytes and the log, and bench_ tells what the remote saw.
class FrameExchangeLine : public ::testing::Test {
protected:
    void Start(std::vector<std::string> options) {
        std::string error;
        ASSERT_TRUE(bench_.Start(options, &error)) << error;
        port_ = std::make_unique<SerialFaxPort>(kComPort, bench_.Pty());
        ASSERT_TRUE(port_->Ok());
        link_ = std::make_unique<FaxLink>(*port_, session_);
        InitT30FrameTemplates(session_);
        std::string answer;
        ASSERT_EQ(CommandAnswer(*link_, "ATE0", 36, answer), 0);  // the echo of the command itself
        // With echo on, the first line read is ATE0 itself and the OK still waits behind it.
        // Reading it here keeps it from being taken as the answer to AT+FCLASS=1.
        if (answer != "OK") {
            ASSERT_EQ(port_->ReadResponse(36, answer), 0);
        }
        ASSERT_EQ(CommandAnswer(*link_, "AT+FCLASS=1", 36, answer), 0);
        ASSERT_EQ(answer, "OK");
    }

    // Returns a copy, because the next reception overwrites the session's frame buffer; the first
    // test compares its DIS long after reading it.
    Bytes Received() const {
        return Bytes(session_.ReceivedFrame, session_.ReceivedFrame + session_.ReceivedFrameLength);
    }

    // Receives frames until one of the wanted kind (control field without X bit) or a failure.
    int ReceiveUntil(uint8_t fcf, bool first = true) {
        // At most six frames are read. A failed reception returns its own nonzero code, while six
        // frames of other kinds give -1.
        for (int i = 0; i < 6; ++i) {
            int r = ReceiveHdlcFrame(*link_, first, kT4Ticks);
            if (r != 0) return r;
            if (session_.ReceivedFrame[2] == fcf) return 0;
            // Passing false suits only a reception the modem has already entered, as after ATD;
            // later passes ask for a new one.
            first = true;
        }
        return -1;
    }

    // The training check: zeros for 1.5 s at the session's rate.
    void SendTrainingCheck() {
        std::string answer;
        // +FTS=8 keeps the line silent for 80 ms, which separates the slow frames from the fast
        // training carrier.
        ASSERT_EQ(CommandAnswer(*link_, "AT+FTS=8", 36, answer), 0);
        ASSERT_EQ(CommandAnswer(*link_, session_.LongTrainCommand, 72, answer), 0);
        ASSERT_EQ(answer, "CONNECT");
        SetFaxPortMode(*link_, true);
        // Bytes in 1.5 s are rate * 1.5 / 8, or rate * 3 / 16: at 14400 bit/s this gives 2700
        // bytes, which is 21600 bits.
        Bytes stream(BitRateOfIndex(session_.SpeedIndex) * 3 / 16, 0x00);
        // DLE ETX ends the data, and the modem answers OK once it has sent it. The zeros hold no
        // DLE, so nothing needs doubling.
        stream.insert(stream.end(), {DLE, ETX});
        ASSERT_EQ(port_->WriteBytes(stream), 0);
        ASSERT_EQ(port_->ReadResponse(200, answer), 0);
        EXPECT_EQ(answer, "OK");
        SetFaxPortMode(*link_, false);
    }

    // The training check the remote sends: the number of bytes that came.
    size_t ReceiveTrainingCheck() {
        std::string answer;
        EXPECT_EQ(CommandAnswer(*link_, session_.RecvLongCommand, 200, answer), 0);
        EXPECT_EQ(answer, "CONNECT");
        size_t bytes = 0;
        for (int c; (c = port_->ReadByte(100)) >= 0;) {
            // A DLE takes the byte after it along: with ETX it ends the data, otherwise the pair
            // counts as one byte. A negative ReadByte ends the loop as well, so a silent line
            // cannot hang the test.
            if (c == DLE && port_->ReadByte(10) == ETX) break;
            ++bytes;
        }
        port_->ReadResponse(36, answer);  // NO CARRIER
        return bytes;
    }

    // Compares whole log entries, so the expected text must match exactly, down to the double
    // spaces.
    bool Logged(const std::string& text) const {
        return std::find(port_->log.begin(), port_->log.end(), text) != port_->log.end();
    }

    // Directions are the remote's own: "tx" is what it sent to us, "rx" what it took from us. The
    // list is fetched anew on each call and keeps its order, so back() is the latest such frame.
    std::vector<faxsim::RemoteFrame> RemoteFrames(const std::string& direction, const std::string& name) {
        std::vector<faxsim::RemoteFrame> frames;
        for (const faxsim::RemoteFrame& frame : bench_.Frames())
            if (frame.direction == direction && frame.name == name) frames.push_back(frame);
        return frames;
    }

    static constexpr int kComPort = 7;
    faxsim::BenchProcess bench_;
    std::unique_ptr<SerialFaxPort> port_;
    FaxSessionParams session_;
    // Declared last and so destroyed first, before the session and port it was built on; the bench
    // goes last.
    std::unique_ptr<FaxLink> link_;
};

TEST_F(FrameExchangeLine, CallerReadsCsiAndDisAndTheRemoteTakesOurTsiAndDcs) {
    Start({"--ident", "REMOTE 1", "--timeout", "90"});
    // Must be set before BuildDcsFrame: it makes the DCS's third octet 0x83, which is checked at
    // the end.
    session_.XBit = 1;
    session_.MaxSendCode = SpeedCode(5);
    session_.ResolutionCode = 1;
    std::string answer;
    ASSERT_EQ(CommandAnswer(*link_, "ATD5551234", 800, answer), 0);
    ASSERT_EQ(answer, "CONNECT");

    // ATD went on as +FRH=3: the remote's CSI is on its way.
    ASSERT_EQ(ReceiveHdlcFrame(*link_, false, kT4Ticks), 0);
    EXPECT_EQ(session_.ReceivedFrame[2], FCF_CSI);
    // Ids fill twenty characters, padded on the left: twelve blanks and the eight of "REMOTE 1".
    EXPECT_STREQ(session_.RemoteId, "            REMOTE 1");
    ASSERT_EQ(ReceiveUntil(FCF_DIS), 0);
    Bytes dis = Received();
    EXPECT_TRUE(Logged("Cmd CSI:"));
    EXPECT_TRUE(Logged("Cmd DIS: 204*196dpi 392lpi  Sp=V.27,V.29,V.33,V.17 NO_ECM  2D"));
    auto remoteDis = RemoteFrames("tx", "DIS");
    ASSERT_FALSE(remoteDis.empty());
    EXPECT_EQ(remoteDis.back().bytes, dis) << "the frame as the remote sent it, without check octets";

    // Comes before the DCS is built and the training sent, as both depend on the speed chosen
    // here. Index 5 is 14400 bit/s, which our limit and the remote's V.17 both allow.
    ASSERT_EQ(ChooseTransmission(session_, {}, dis, 1, false), 0);
    EXPECT_EQ(session_.SpeedIndex, 5);
    int dcsLength = BuildDcsFrame(session_, 1);
    uint8_t* tsi = session_.Templates.Identification;
    tsi[2] = FCF_TSI;
    EncodeStationId("LOCAL 7", tsi + 3);
    // The result tells whether the sequence goes on: 0 after the TSI, since another frame must
    // follow on the same carrier, and 1 after the DCS, which ends it. The 23 octets are address,
    // control, frame type and the twenty of the id.
    ASSERT_EQ(SendHdlcFrame(*link_, true, std::span(tsi, 23)), 0);
    ASSERT_EQ(SendHdlcFrame(*link_, false, std::span(session_.Templates.Command, dcsLength)), 1);
    EXPECT_TRUE(Logged("Cmd TSI:"));
    EXPECT_TRUE(Logged("Cmd DCS: 204*196dpi  Sp=14400(V.17/V.33) NO_ECM"));
    SendTrainingCheck();
    ASSERT_EQ(ReceiveUntil(FCF_CFR), 0) << "the remote accepts our DCS and training";
    EXPECT_TRUE(Logged("Cmd CFR:"));

    uint8_t* dcn = session_.Templates.Short;
    dcn[2] = FCF_DCN;
    ASSERT_EQ(SendHdlcFrame(*link_, true, std::span(dcn, 3)), 1);
    ASSERT_EQ(CommandAnswer(*link_, "ATH0", 36, answer), 0);

    auto result = bench_.WaitResult(20000);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->Text("far_ident"), "LOCAL 7") << "spandsp read our TSI";
    EXPECT_EQ(result->Number("completion"), T30_ERR_RX_DCNDATA) << "no page: no success";
    auto remoteDcs = RemoteFrames("rx", "DCS");
    // A single DCS shows that the first training was accepted, with no retry at a lower speed.
    ASSERT_EQ(remoteDcs.size(), 1u);
    EXPECT_EQ(remoteDcs[0].bytes, Bytes(session_.Templates.Command, session_.Templates.Command + dcsLength));
    EXPECT_EQ(remoteDcs[0].bytes[2], 0x83) << "the caller's X bit";
    ASSERT_EQ(RemoteFrames("rx", "DCN").size(), 1u);
}

TEST_F(FrameExchangeLine, AnswererSendsCsiAndDisAndReadsTsiDcsAndTheRemotesDcn) {
    faxsim::TempFolder folder;
    std::string page = folder.File("page.tif");
    ASSERT_TRUE(faxsim::WriteTestPages(page, 1, 50));
    Start({"--mode", "call", "--tx", page, "--ident", "CALLER 9", "--max-rate", "4800", "--speed", "2",
           "--timeout", "90"});
    AnswerState answering;
    std::string ring;
    ASSERT_EQ(port_->ReadResponse(400, ring), 0);
    EXPECT_EQ(ring, "RING");
    ASSERT_EQ(port_->SendCommand("ATA"), 0);
    ASSERT_EQ(WaitAnswerConnect(*link_, answering, 400, "CONNECT"), 0);

    // ATA went on as +FTH=3: CSI and DIS follow without a command.
    uint8_t* csi = session_.Templates.Identification;
    csi[2] = FCF_CSI;
    EncodeStationId("ANSWER 3", csi + 3);
    int disLength = BuildDisFrame(session_, {}, false);
    // The carrier is already up after ATA, so even the first frame is sent with false; the FTT
    // further down starts its own transmission with true.
    ASSERT_EQ(SendHdlcFrame(*link_, false, std::span(csi, 23)), 0);
    ASSERT_EQ(SendHdlcFrame(*link_, false, std::span(session_.Templates.Capabilities, disLength)), 1);
    EXPECT_TRUE(Logged("Cmd DIS: 204*196dpi  Sp=V.27,V.29 NO_ECM"));

    // The remote trains at its 4800 bit/s and then 2400; refused both times, it gives up.
    int attempts = 0;
    for (;;) {
        int r = ReceiveHdlcFrame(*link_, true, 2 * kT4Ticks);
        ASSERT_EQ(r, 0) << "attempt " << attempts;
        uint8_t fcf = session_.ReceivedFrame[2];
        if (fcf == FCF_DCN) break;
        // Each attempt opens with a TSI before its DCS, so this frame is checked and skipped
        // without counting as an attempt.
        if (fcf == FCF_TSI) {
            EXPECT_STREQ(session_.RemoteId, "            CALLER 9");
            continue;
        }
        ASSERT_EQ(fcf, FCF_DCS);
        // Must come before the training is received: it sets the session to the DCS's speed, index
        // 1 for 4800 and then 0 for 2400, and the receive command is taken from the session.
        ASSERT_EQ(ReadReceivedDcs(session_, Received()), 0);
        EXPECT_EQ(session_.SpeedIndex, attempts == 0 ? 1 : 0);
        // Even at 2400 bit/s, 1.5 s of training is 450 bytes, so 100 leaves ample room for a late
        // start.
        EXPECT_GT(ReceiveTrainingCheck(), 100u);
        uint8_t* ftt = session_.Templates.Short;
        ftt[2] = FCF_FTT;
        ASSERT_EQ(SendHdlcFrame(*link_, true, std::span(ftt, 3)), 1);
        // Bounds the loop: a fourth refusal fails the test if the remote never gives up.
        ASSERT_LT(++attempts, 4);
    }
    EXPECT_EQ(attempts, 2);
    EXPECT_TRUE(Logged("Cmd TSI:"));
    EXPECT_TRUE(Logged("Cmd DCS: 204*196dpi  Sp=4800(V.27ter) NO_ECM"));
    EXPECT_TRUE(Logged("Cmd DCN:"));
    std::string answer;
    ASSERT_EQ(CommandAnswer(*link_, "ATH0", 36, answer), 0);

    auto result = bench_.WaitResult(20000);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->Number("completion"), T30_ERR_CANNOT_TRAIN);
    EXPECT_EQ(result->Text("far_ident"), "ANSWER 3") << "spandsp read our CSI";
    auto remoteDis = RemoteFrames("rx", "DIS");
    ASSERT_FALSE(remoteDis.empty());
    EXPECT_EQ(remoteDis[0].bytes, Bytes(session_.Templates.Capabilities, session_.Templates.Capabilities + disLength));
}

}  // namespace
}  // namespace fax
