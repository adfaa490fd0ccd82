// The error correction receiver against a scripted sender: a block that lost frames is asked for
// them with a PPR naming exactly those, the frames sent again land at their places so the page in
// the file reads (in libtiff) as the rows sent, and the limits, CTC and EOR end the block as they
// should.
#include "kxdrv32/fax/ecm_receiver.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <set>

#include "kxcore32/documents/tests/t4_bits.h"
#include "kxdrv32/fax/class1_frames.h"
#include "kxdrv32/fax/hdlc_coding.h"
#include "kxdrv32/fax/hdlc_frames.h"
#include "kxdrv32/fax/page_line_coder.h"
#include "kxdrv32/fax/received_fax_writer.h"
#include "kxdrv32/fax/tests/page_fixtures.h"
#include "kxdrv32/fax/tests/script_port.h"

namespace fax {
namespace {

using namespace fax::testing;
using kxcore32::testing::BlankRaster;
using kxcore32::testing::TempFolder;
using kxcore32::testing::TextRaster;

constexpr int kFrameSize = 64;

// A frame from the sender as the modem delivers it after AT+FRH=3.
std::string Received(const Bytes& frame) {
    Bytes stream;
    AppendDleFrame(WithFcs(frame), stream);
    return "\r\nCONNECT\r\n" + std::string(stream.begin(), stream.end()) + "\r\nOK\r\n";
}

class EcmReception : public ::testing::Test {
protected:
    EcmReception() {
        InitT30FrameTemplates(session);
        session.FaxClassInUse = 1;
        session.SpeedIndex = 5;
        session.V17Mode = 1;
        session.ResolutionCode = 1;
        session.Ecm.EcmMode = 3;
        session.Ecm.EcmFrameSize = kFrameSize;
        session.RecvShortCommand = "AT+FRM=146";
        session.RecvLongCommand = "AT+FRM=145";
        pages.transferMode = kTransferReceive;
        pages.calls.nextReceivedFileName = [this] { return path; };
        pages.calls.receiveEcmBlock = [this](int ticks) {
            ++exchanges;
            return ReceiveEcmBlock(pages, line, limits, ticks);
        };
        for (int i = 0; i < 20; ++i) port.Answer("AT+FTH=3", "\r\nCONNECT\r\n\r\nOK\r\n");
        EXPECT_EQ(CreateReceivedFaxFile(pages), 0);
        EXPECT_EQ(BeginReceivedPage(pages), 0);
    }

    // The page's FCD frames, the last one filled with zeros.
    void MakeFrames(const Raster& raster) {
        Bytes coded = CodeSentPage(raster);
        coded.resize((coded.size() + kFrameSize - 1) / kFrameSize * kFrameSize, 0);
        frames.clear();
        for (size_t at = 0; at < coded.size(); at += kFrameSize) {
            Bytes frame = {HDLC_ADDRESS, HDLC_CONTROL_MORE, FCF_FCD, uint8_t(frames.size())};
            frame.insert(frame.end(), coded.begin() + long(at), coded.begin() + long(at + kFrameSize));
            frames.push_back(frame);
        }
    }
    // High-speed data: the frames given, three RCP frames, the end of the data.
    std::string Burst(const std::set<int>& numbers) {
        HdlcTxState tx;
        Bytes stream(30, HDLC_FLAG);
        for (int n : numbers) HdlcStuffBits(tx, stream, WithFcs(frames[size_t(n)]), 3);
        for (int i = 0; i < 3; ++i) HdlcStuffBits(tx, stream, WithFcs(Bytes{HDLC_ADDRESS, uint8_t(i == 2 ? 0x13 : 0x03), FCF_RCP}), 3);
        stream.insert(stream.end(), 10, HDLC_FLAG);
        Bytes shielded = DleShielded(stream);
        return std::string(shielded.begin(), shielded.end()) + "\r\nNO CARRIER\r\n";
    }
    std::set<int> AllBut(const std::set<int>& lost) {
        std::set<int> out;
        for (int n = 0; n < int(frames.size()); ++n)
            if (!lost.count(n)) out.insert(n);
        return out;
    }
    // A PPS counting `count` frames: the block's, or those of the burst sent last.
    void Pps(uint8_t command, int count = 0) {
        if (count == 0) count = int(frames.size());
        port.Answer("AT+FRH=3", Received({HDLC_ADDRESS, 0x13, uint8_t(FCF_PPS | 1), command, 0, 0, uint8_t(count - 1)}));
    }
    void Sender(const Bytes& frame) { port.Answer("AT+FRH=3", Received(frame)); }
    void Retransmission(const std::set<int>& numbers, const char* command = "AT+FRM=146") {
        port.Answer(command, "\r\nCONNECT\r\n" + Burst(numbers));
    }

    // The page's data from the modem until the block exchange ends it; the reader's result.
    int ReceivePage() {
        int r = TransferPageScanlines(pages, nullptr, 0);
        if (r >= 0 && pages.received.pageCorrected) {
            EXPECT_EQ(RecountReceivedPageLines(pages), 0);
        }
        EXPECT_EQ(WriteReceivedPageData(pages, 1), 0);
        return r;
    }
    // The frames the receiver sent, as sent (PPR, MCF, CTR, ERR, ...).
    std::vector<Bytes> SentFrames() const {
        std::vector<Bytes> out;
        for (const auto& [sent, bytes] : port.byteLogs)
            if (sent && bytes.size() >= 3 && bytes[0] == HDLC_ADDRESS) out.push_back(bytes);
        return out;
    }
    std::vector<uint8_t> SentFcfs() const {
        std::vector<uint8_t> out;
        for (const Bytes& f : SentFrames()) out.push_back(uint8_t(f[2] & ~FCF_X_BIT));
        return out;
    }
    std::string Log() const {
        std::string text;
        for (const std::string& l : port.log) text += l + "\n";
        for (const std::string& c : port.commands) text += "> " + c + "\n";
        return text;
    }
    Raster ReadPage() {
        TIFF* tif = TIFFOpen(path.c_str(), "r");
        if (!tif) return BlankRaster(0);
        uint32_t height = 0;
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
        Raster r = BlankRaster(int(height));
        for (uint32_t y = 0; y < height; ++y)
            if (TIFFReadScanline(tif, r.Row(int(y)), y, 0) < 0) break;
        TIFFClose(tif);
        return r;
    }

    TempFolder folder;
    std::string path = (folder / "f0000001.tif").string();
    ScriptPort port;
    FaxSessionParams session;
    FaxLink link{port, session};
    FaxPageCounters counters;
    FaxPages pages{link, counters};
    FaxLine line;
    EcmReceiveLimits limits;
    std::vector<Bytes> frames;
    int exchanges = 0;
};

TEST_F(EcmReception, LostFramesAreAskedForByTheirBitsAndLandAtTheirPlaces) {
    const Raster sent = TextRaster(200, 3);
    MakeFrames(sent);
    ASSERT_GT(frames.size(), 10u);
    ASSERT_LE(frames.size(), size_t(kEcmFramesPerBlock));
    const std::set<int> lost = {3, 7, int(frames.size()) - 1};  // the last one lost too: no place yet
    port.Send(Burst(AllBut(lost)));
    Pps(kEcmMps);
    Retransmission(lost);
    Pps(kEcmMps);
    port.Answer("AT+FRM=146", "\r\nCONNECT\r\n");  // the next page's carrier

    EXPECT_EQ(ReceivePage(), 256 + kPostPageEcmMps) << Log();
    EXPECT_EQ(session.CarrierOn, 1) << "the next page's data come without a new command";
    EXPECT_EQ(SentFcfs(), (std::vector<uint8_t>{FCF_PPR, FCF_MCF}));
    EcmFrameMap asked;
    ASSERT_TRUE(ReadPprMap(SentFrames()[0], asked));
    for (int n = 0; n < kEcmFramesPerBlock; ++n) EXPECT_EQ(asked.Missing(n), lost.count(n) == 1) << "frame " << n;
    EXPECT_TRUE(ReadPage() == sent) << "the frames sent again are in the page where they belong";
    EXPECT_EQ(counters.pageLineCounts[0], sent.rows);
}

TEST_F(EcmReception, APpsCountingOnlyTheFramesSentAgainStillHasTheWholeBlockAskedFor) {
    const Raster sent = TextRaster(200, 2);
    MakeFrames(sent);
    const int last = int(frames.size()) - 1;
    ASSERT_GT(last, 9);
    port.Send(Burst(AllBut({3, 9, last})));
    Pps(kEcmEop);
    Retransmission({3});
    Pps(kEcmEop, 3);  // the sender counts the frames of its burst
    Retransmission({9, last});
    Pps(kEcmEop, 2);

    EXPECT_EQ(ReceivePage(), 256 + kPostPageEcmEop);
    EXPECT_EQ(SentFcfs(), (std::vector<uint8_t>{FCF_PPR, FCF_PPR, FCF_MCF}));
    EcmFrameMap second;
    ASSERT_TRUE(ReadPprMap(SentFrames()[1], second));
    EXPECT_EQ(second.CountMissing(kEcmFramesPerBlock), 2);
    EXPECT_TRUE(second.Missing(9) && second.Missing(last));
    EXPECT_TRUE(ReadPage() == sent);
}

TEST_F(EcmReception, APageOfSeveralBlocksHasEachConfirmedAndReadsWhole) {
    const Raster sent = TextRaster(600, 1);
    MakeFrames(sent);
    ASSERT_GT(frames.size(), size_t(kEcmFramesPerBlock));
    ASSERT_LT(frames.size(), size_t(2 * kEcmFramesPerBlock));
    std::vector<Bytes> all = frames;
    // The first block: 256 frames and a PPS without a post-page command.
    frames.assign(all.begin(), all.begin() + kEcmFramesPerBlock);
    port.Send(Burst(AllBut({})));
    Pps(kEcmNull);
    // The second: the rest, numbered from 0 again.
    frames.assign(all.begin() + kEcmFramesPerBlock, all.end());
    for (size_t n = 0; n < frames.size(); ++n) frames[n][3] = uint8_t(n);
    port.Answer("AT+FRM=146", "\r\nCONNECT\r\n" + Burst(AllBut({})));
    Pps(kEcmEop);

    EXPECT_EQ(ReceivePage(), 256 + kPostPageEcmEop);
    EXPECT_EQ(SentFcfs(), (std::vector<uint8_t>{FCF_MCF, FCF_MCF}));
    EXPECT_EQ(pages.received.blockNumber, 1);
    EXPECT_EQ(session.Ecm.EcmFramesTotal, int(all.size()));
    EXPECT_TRUE(ReadPage() == sent);
}

struct LimitCase {
    const char* name;
    std::set<int> lost;
    int maxBadFrames;
    bool accepted;
};

class EcmReceptionLimits : public EcmReception, public ::testing::WithParamInterface<LimitCase> {};

// After its PPRs a block keeps at most the frames the line allows; more end the call.
TEST_P(EcmReceptionLimits, ABlockStillLackingFramesAfterItsPprsIsJudgedByTheLimit) {
    const LimitCase& c = GetParam();
    limits.maxRepeats = 2;
    limits.maxBadFrames = c.maxBadFrames;
    MakeFrames(TextRaster(200, 1));
    port.Send(Burst(AllBut(c.lost)));
    for (int pass = 0; pass < 2; ++pass) {
        Pps(kEcmEop);
        Retransmission({});  // nothing of them comes again
    }
    Pps(kEcmEop);
    session.PostPageCode = 0;
    const int r = ReceivePage();
    if (c.accepted) {
        EXPECT_EQ(r, 256 + kPostPageEcmEop);
        EXPECT_TRUE(port.Logged("Break Correction"));
        EXPECT_EQ(SentFcfs().back(), FCF_MCF);
    } else {
        EXPECT_EQ(r, kSessionEndedByRemote);
        EXPECT_TRUE(port.Logged("Break Reception"));
        EXPECT_EQ(link.sessionResult, kResultDisconnected);
    }
    const std::vector<uint8_t> sentFcfs = SentFcfs();
    EXPECT_EQ(std::count(sentFcfs.begin(), sentFcfs.end(), FCF_PPR), 2);
}

INSTANTIATE_TEST_SUITE_P(Limits, EcmReceptionLimits,
                         ::testing::Values(LimitCase{"OneMissingOneAllowed", {4}, 1, true},
                                           LimitCase{"TwoMissingOneAllowed", {4, 5}, 1, false},
                                           LimitCase{"OneMissingNoneAllowed", {4}, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EcmReception, TheSendersLowerRateAfterTheFourthPprIsTakenWithLongTraining) {
    const Raster sent = TextRaster(200, 2);
    MakeFrames(sent);
    port.Send(Burst(AllBut({2})));
    for (int pass = 0; pass < 3; ++pass) {
        Pps(kEcmMps);
        Retransmission({});
    }
    Pps(kEcmMps);
    Sender({HDLC_ADDRESS, 0x13, uint8_t(FCF_CTC | 1), 0x00, 0x28});  // on at 12000 bit/s
    Retransmission({2}, "AT+FRM=121");
    Pps(kEcmMps);
    port.Answer("AT+FRM=122", "\r\nCONNECT\r\n");

    EXPECT_EQ(ReceivePage(), 256 + kPostPageEcmMps);
    EXPECT_EQ(session.SpeedIndex, 4);
    EXPECT_EQ(SentFcfs(), (std::vector<uint8_t>{FCF_PPR, FCF_PPR, FCF_PPR, FCF_PPR, FCF_CTR, FCF_MCF}));
    EXPECT_TRUE(ReadPage() == sent);
}

TEST_F(EcmReception, AnEndOfRetransmissionIsAnsweredWithErrAndEndsThePage) {
    MakeFrames(TextRaster(200, 2));
    port.Send(Burst(AllBut({2})));
    for (int pass = 0; pass < 3; ++pass) {
        Pps(kEcmEop);
        Retransmission({});
    }
    Pps(kEcmEop);
    Sender({HDLC_ADDRESS, 0x13, uint8_t(FCF_EOR | 1), kEcmEop});

    EXPECT_EQ(ReceivePage(), 256 + kPostPageEcmEop);
    EXPECT_EQ(SentFcfs().back(), FCF_ERR);
}

TEST_F(EcmReception, NoPpsWithinTheWaitEndsTheCallAsDisconnected) {
    MakeFrames(TextRaster(200, 1));
    port.Send(Burst(AllBut({})));
    EXPECT_EQ(ReceivePage(), kSessionEndedByRemote);
    EXPECT_EQ(link.sessionResult, kResultDisconnected);
    EXPECT_EQ(exchanges, 1);
}

}  // namespace
}  // namespace fax
