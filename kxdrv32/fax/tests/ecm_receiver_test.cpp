// The error correction receiver against a scripted sender: a block that lost frames is asked for
// them with a PPR naming exactly those, the frames sent again land at their places so the page in
// the file reads (in libtiff) as the rows sent, and the limits, CTC and EOR end the block as they
// should.
#include "kxdrv32/fax/ecm_receiver.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <tiffio.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <set>

#include "kxcore32/documents/tests/t4_bits.h"
#include "kxdrv32/fax/class1_frames.h"
#include "kxdrv32/fax/colour_page_receiver.h"
#include "kxdrv32/fax/hdlc_coding.h"
#include "kxdrv32/fax/hdlc_frames.h"
#include "kxdrv32/fax/page_line_coder.h"
#include "kxdrv32/fax/received_fax_writer.h"
#include "kxcore32/tiffpdf/tests/colour_page_fixtures.h"
#include "kxdrv32/fax/tests/page_fixtures.h"
#include "kxdrv32/fax/tests/script_port.h"

namespace fax {
namespace {

using namespace fax::testing;
using kxcore32::testing::BlankRaster;
using kxcore32::testing::TempFolder;
using kxcore32::testing::TextRaster;
using kxcore32::testing::EncodeColourPage;
using kxcore32::testing::Psnr;
using kxcore32::testing::ReadTiffColourPage;
using kxcore32::testing::SwapRedAndBlue;
using kxcore32::testing::TiffColourPage;

// Small frames let a page of 200 rows spread over more than ten frames, so several can be lost
// separately and the page still fits into one block. The value must agree with
// session.Ecm.EcmFrameSize, which the fixture sets from it.
constexpr int kFrameSize = 64;

// A frame from the sender as the modem delivers it after AT+FRH=3.
std::string Received(const Bytes& frame) {
    // The check sequence is added before the DLE coding, so that its octets are shielded like the
    // rest of the frame. CONNECT before and OK after are the modem's own words around the data.
    Bytes stream;
    AppendDleFrame(WithFcs(frame), stream);
    return "\r\nCONNECT\r\n" + std::string(stream.begin(), stream.end()) + "\r\nOK\r\n";
}

// Holds a whole receiving session in memory, with a scripted port in place of the modem. A test
// first queues everything the sender will say and then runs the reception in a single call, so the
// order of the queued answers is the order of the call.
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
        // The callback reads the member when it is called, so the received file lands in the
        // test's own temporary folder.
        pages.calls.nextReceivedFileName = [this] { return path; };
        // The page reader gets to the block exchange through this callback. It passes the
        // fixture's limits at the time of the call, so a test may change them after the
        // constructor has run, and it counts the exchanges.
        pages.calls.receiveEcmBlock = [this](int ticks) {
            ++exchanges;
            return ReceiveEcmBlock(pages, line, limits, ticks);
        };
        // Each reply the receiver sends at low speed uses up one of these answers, so twenty is
        // the most replies a test can have without queuing more.
        for (int i = 0; i < 20; ++i) port.Answer("AT+FTH=3", "\r\nCONNECT\r\n\r\nOK\r\n");
        // The file has to exist before a page can be begun in it. With both done here, each test
        // starts inside the first page, ready for data.
        EXPECT_EQ(CreateReceivedFaxFile(pages), 0);
        EXPECT_EQ(BeginReceivedPage(pages), 0);
    }

    // The page's FCD frames, the last one filled with zeros.
    void MakeFrames(const Raster& raster) { MakeFramesOf(CodeSentPage(raster)); }
    void MakeFramesOf(Bytes coded) {
        // Rounds up to whole frames, since a frame always carries kFrameSize octets. With 130
        // octets, (130 + 63) / 64 * 64 gives 192: three frames, the last with 62 zeros. A length
        // that is already a multiple of 64 stays as it is.
        coded.resize((coded.size() + kFrameSize - 1) / kFrameSize * kFrameSize, 0);
        frames.clear();
        for (size_t at = 0; at < coded.size(); at += kFrameSize) {
            // The frame number is one octet at index 3 and wraps after 255, so frame 256 of a long
            // page is numbered 0 again, as the first of the next block.
            Bytes frame = {HDLC_ADDRESS, HDLC_CONTROL_MORE, FCF_FCD, uint8_t(frames.size())};
            frame.insert(frame.end(), coded.begin() + long(at), coded.begin() + long(at + kFrameSize));
            frames.push_back(frame);
        }
    }
    // High-speed data: the frames given, three RCP frames, the end of the data.
    std::string Burst(const std::set<int>& numbers) {
        // One state serves the whole burst. Bit stuffing can leave a frame ending inside an octet,
        // and the next one has to go on from that bit.
        HdlcTxState tx;
        Bytes stream(30, HDLC_FLAG);
        // The set gives the frames in rising order, each once. An empty set leaves only flags and
        // RCP frames, which is how the tests play a retransmission in which nothing arrives.
        for (int n : numbers) HdlcStuffBits(tx, stream, WithFcs(frames[size_t(n)]), 3);
        // Only the third RCP has the control octet 0x13, the final frame of the sequence; the two
        // before it say with 0x03 that more follow.
        for (int i = 0; i < 3; ++i) HdlcStuffBits(tx, stream, WithFcs(Bytes{HDLC_ADDRESS, uint8_t(i == 2 ? 0x13 : 0x03), FCF_RCP}), 3);
        stream.insert(stream.end(), 10, HDLC_FLAG);
        // The shielding comes last, over the flags and stuffed bits too, because any octet of the
        // finished stream may happen to equal DLE. NO CARRIER is then the modem's report that the
        // data have ended.
        Bytes shielded = DleShielded(stream);
        return std::string(shielded.begin(), shielded.end()) + "\r\nNO CARRIER\r\n";
    }
    // AllBut({}) is the complete block. A number that the block does not have is simply without
    // effect.
    std::set<int> AllBut(const std::set<int>& lost) {
        std::set<int> out;
        for (int n = 0; n < int(frames.size()); ++n)
            if (!lost.count(n)) out.insert(n);
        return out;
    }
    // A PPS counting `count` frames: the block's, or those of the burst sent last.
    void Pps(uint8_t command, int count = 0) {
        // A count of 0 stands for all the frames in `frames`. The octet on the line holds the
        // count less one, so that a full block of 256 fits as 255; three frames go as 2.
        if (count == 0) count = int(frames.size());
        port.Answer("AT+FRH=3", Received({HDLC_ADDRESS, 0x13, uint8_t(FCF_PPS | 1), command, 0, 0, uint8_t(count - 1)}));
    }
    void Sender(const Bytes& frame) { port.Answer("AT+FRH=3", Received(frame)); }
    // The command must be the one the receiver will give for this data, so a test that changes the
    // rate names the new one.
    void Retransmission(const std::set<int>& numbers, const char* command = "AT+FRM=146") {
        port.Answer(command, "\r\nCONNECT\r\n" + Burst(numbers));
    }

    // The page's data from the modem until the block exchange ends it; the reader's result.
    int ReceivePage() {
        // The call returns when the block exchange has ended the page, and the tests compare the
        // result with 256 plus the post-page code. Lines are counted again only for a page marked
        // as corrected, and before its data are written. The writing is done after a failed
        // reception as well.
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
        // The port's log holds both directions. Only entries that were sent, begin with the HDLC
        // address and have room for a frame code are taken, so SentFcfs can read index 2 without a
        // check of its own.
        for (const auto& [sent, bytes] : port.byteLogs)
            if (sent && bytes.size() >= 3 && bytes[0] == HDLC_ADDRESS) out.push_back(bytes);
        return out;
    }
    std::vector<uint8_t> SentFcfs() const {
        std::vector<uint8_t> out;
        // The X bit tells which side of the call is speaking, not which frame it is. With it
        // cleared, the codes compare equal to the plain constants.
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
        // A file that cannot be opened gives a raster of no rows, which fails the comparison with
        // the sent page instead of stopping the test. A row that cannot be read ends the loop and
        // leaves the rest blank, with the same effect.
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

    // The order of the members matters: path is built from folder, link refers to port and
    // session, and pages refers to link and counters. The folder comes first and so is destroyed
    // last, after everything that may use a file in it.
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
    // More than ten frames keep 3, 7 and the last one distinct, and the upper bound keeps the page
    // within a single block and a single PPR map.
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
    // All 256 bits are compared, not just those of the page's frames. A number beyond the end of a
    // short block must not be asked for, as the sender has no such frame.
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
    // Three frames were asked for and only frame 3 arrives, while the PPS counts three. A receiver
    // taking that as the new size of the block would think it ended at frame 2 and confirm it with
    // 9 and the last still missing. The second PPR must name exactly those two.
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
    // The bounds make sure of exactly two blocks, the first full and the second partly filled.
    ASSERT_GT(frames.size(), size_t(kEcmFramesPerBlock));
    ASSERT_LT(frames.size(), size_t(2 * kEcmFramesPerBlock));
    std::vector<Bytes> all = frames;
    // The first block: 256 frames and a PPS without a post-page command.
    frames.assign(all.begin(), all.begin() + kEcmFramesPerBlock);
    port.Send(Burst(AllBut({})));
    Pps(kEcmNull);
    // The second: the rest, numbered from 0 again.
    frames.assign(all.begin() + kEcmFramesPerBlock, all.end());
    // Each block counts its frames from 0, so frame 256 of the page becomes frame 0 of the second
    // block. The receiver has to place it by block and number together.
    for (size_t n = 0; n < frames.size(); ++n) frames[n][3] = uint8_t(n);
    port.Answer("AT+FRM=146", "\r\nCONNECT\r\n" + Burst(AllBut({})));
    Pps(kEcmEop);

    EXPECT_EQ(ReceivePage(), 256 + kPostPageEcmEop);
    EXPECT_EQ(SentFcfs(), (std::vector<uint8_t>{FCF_MCF, FCF_MCF}));
    // Blocks are numbered from 0, so 1 means that the second was reached. The frame total runs on
    // over both blocks and is not reset between them.
    EXPECT_EQ(pages.received.blockNumber, 1);
    EXPECT_EQ(session.Ecm.EcmFramesTotal, int(all.size()));
    EXPECT_TRUE(ReadPage() == sent);
}

// A row of the table: the frames that never arrive, how many bad frames the line tolerates, and
// whether the block is then accepted.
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
    // With two repeats the script runs: data, PPS, first PPR, empty burst, PPS, second PPR, empty
    // burst, PPS. At that third PPS the repeats are used up and the limit decides.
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
        // An accepted block is confirmed with MCF like a whole one, although a frame is still
        // missing; only the log tells the difference.
        EXPECT_EQ(SentFcfs().back(), FCF_MCF);
    } else {
        EXPECT_EQ(r, kSessionEndedByRemote);
        EXPECT_TRUE(port.Logged("Break Reception"));
        EXPECT_EQ(link.sessionResult, kResultDisconnected);
    }
    const std::vector<uint8_t> sentFcfs = SentFcfs();
    // The number of requests is the same whether the block is kept or given up: the limit on bad
    // frames is not applied early.
    EXPECT_EQ(std::count(sentFcfs.begin(), sentFcfs.end(), FCF_PPR), 2);
}

// The cases sit on both sides of the limit: one missing frame passes when one is allowed, two do
// not, and a limit of 0 turns down even one.
INSTANTIATE_TEST_SUITE_P(Limits, EcmReceptionLimits,
                         ::testing::Values(LimitCase{"OneMissingOneAllowed", {4}, 1, true},
                                           LimitCase{"TwoMissingOneAllowed", {4, 5}, 1, false},
                                           LimitCase{"OneMissingNoneAllowed", {4}, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EcmReception, TheSendersLowerRateAfterTheFourthPprIsTakenWithLongTraining) {
    const Raster sent = TextRaster(200, 2);
    MakeFrames(sent);
    port.Send(Burst(AllBut({2})));
    // Three rounds and the PPS after them make four PPS frames, each answered with a PPR because
    // frame 2 never comes. Only after the fourth does the sender change the rate.
    for (int pass = 0; pass < 3; ++pass) {
        Pps(kEcmMps);
        Retransmission({});
    }
    Pps(kEcmMps);
    Sender({HDLC_ADDRESS, 0x13, uint8_t(FCF_CTC | 1), 0x00, 0x28});  // on at 12000 bit/s
    // The first data at the new rate are awaited with the long training command, 121. Once they
    // have come, the next page is awaited with the short one, 122.
    Retransmission({2}, "AT+FRM=121");
    Pps(kEcmMps);
    port.Answer("AT+FRM=122", "\r\nCONNECT\r\n");

    EXPECT_EQ(ReceivePage(), 256 + kPostPageEcmMps);
    // The rate index goes down one step, from the fixture's 5 to 4, and the CTC itself is answered
    // with CTR before the frame is sent again.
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
    // After four PPRs the sender gives up on frame 2 instead of changing the rate. The EOR carries
    // the post-page command, so the page still ends with the EOP result and the call can go on in
    // order.
    Sender({HDLC_ADDRESS, 0x13, uint8_t(FCF_EOR | 1), kEcmEop});

    EXPECT_EQ(ReceivePage(), 256 + kPostPageEcmEop);
    EXPECT_EQ(SentFcfs().back(), FCF_ERR);
}

TEST_F(EcmReception, NoPpsWithinTheWaitEndsTheCallAsDisconnected) {
    MakeFrames(TextRaster(200, 1));
    port.Send(Burst(AllBut({})));
    // No PPS is queued, so the wait for one runs out. The count of one exchange below shows that
    // the receiver gives up at once and does not start another wait.
    EXPECT_EQ(ReceivePage(), kSessionEndedByRemote);
    EXPECT_EQ(link.sessionResult, kResultDisconnected);
    EXPECT_EQ(exchanges, 1);
}

// --- Colour pages ---

constexpr int kPictureWidth = 1728, kPictureRows = 96;

// A colour picture, red-green-blue rows top first, within the colours fax pages carry.
Bytes ColourPicture() {
    Bytes rgb(size_t(kPictureWidth) * kPictureRows * 3);
    for (int y = 0; y < kPictureRows; ++y)
        for (int x = 0; x < kPictureWidth; ++x) {
            uint8_t* p = &rgb[(size_t(y) * kPictureWidth + size_t(x)) * 3];
            // Red falls from 230 to 51 across the page, green rises from 40 to 208 down it, and
            // blue switches between 50 and 170 in a checkerboard of 40 by 16 pixels. A swapped
            // channel or a shifted row therefore changes the picture clearly.
            p[0] = uint8_t(230 - x * 180 / kPictureWidth);
            p[1] = uint8_t(40 + y * 170 / kPictureRows);
            p[2] = uint8_t(50 + ((x / 40 + y / 16) % 2) * 120);
        }
    return rgb;
}

// The picture as a sender's JPEG page.
Bytes ColourPageData(const Bytes& rgb) {
    // The test picture is kept red first, so it is turned round before it goes to the encoder.
    // Comparisons use the unswapped picture.
    return EncodeColourPage(SwapRedAndBlue(rgb), kPictureWidth, kPictureRows, true, 75);
}

class ColourEcmReception : public EcmReception {
protected:
    ColourEcmReception() {
        // The base constructor has already begun page one with the black-and-white resolution
        // code. So the page's recorded resolution and flags are set here as well as the session's,
        // or the two would disagree.
        session.ResolutionCode = 33;
        session.SessionFlags = kSessionColour | kSessionFullColour;
        pages.received.pageResolution[0] = 33;
        pages.received.pageFlags[0] = session.SessionFlags;
        pages.settings.tempFolder = folder.path().string() + "/temp/";
        pages.settings.lineNumber = 3;
    }
    // The page received and its end code, its file written and finished as the session does.
    int ReceiveColour() {
        const int r = ReceiveColourPage(pages);
        EXPECT_EQ(WriteReceivedPageData(pages, 1), 0);
        // Only a result of 256 or more carries a post-page code, and only such a page is finished.
        // Finishing is the step that recompresses, so it has to come after the page's data are in
        // the file.
        if (r >= 256) {
            EXPECT_EQ(FinishReceivedPage(pages), 0);
        }
        return r;
    }
};

TEST_F(ColourEcmReception, APageIsDecodedAsItsFramesBecomeWholeAndStoredRecompressed) {
    pages.settings.colorTiffRecompression = 6;
    const Bytes picture = ColourPicture();
    MakeFramesOf(ColourPageData(picture));
    ASSERT_GT(frames.size(), 10u);
    ASSERT_LE(frames.size(), size_t(kEcmFramesPerBlock));
    // Lost early in the page: the decoder cannot go past frame 2 until it came again.
    const std::set<int> lost = {2, 5, int(frames.size()) - 1};
    port.Send(Burst(AllBut(lost)));
    Pps(kEcmEop);
    Retransmission(lost);
    Pps(kEcmEop);

    EXPECT_EQ(ReceiveColour(), 256 + kPostPageEcmEop) << Log();
    EXPECT_EQ(SentFcfs(), (std::vector<uint8_t>{FCF_PPR, FCF_MCF}));
    EXPECT_EQ(counters.pageLines, kPictureRows);
    EXPECT_EQ(counters.pageLineCounts[0], kPictureRows);
    // Recompressed at the sender's quality as its first quantiser tells it: 8 at 75.
    EXPECT_TRUE(port.Logged("Page recompression: l=96, JPEG YCbCr, jq=77")) << Log();
    const TiffColourPage page = ReadTiffColourPage(path, 1);
    // The setting 6 stores the page as JPEG in YCbCr, no longer in the Lab form in which it came.
    EXPECT_EQ(page.compression, COMPRESSION_JPEG);
    EXPECT_EQ(page.photometric, PHOTOMETRIC_YCBCR);
    // Two JPEG generations of a picture with sharp colour edges; a colour space gone wrong
    // gives far less.
    const double psnr = Psnr(page.rgb, picture);
    EXPECT_GT(psnr, 27.0) << psnr;
    EXPECT_FALSE(std::filesystem::exists(RecompressionFilePath(pages))) << "the temporary file is gone";
}

// The first page of a received file as it is stored.
struct StoredPage {
    // Every field starts at zero and the strip empty, so a file that does not open or lacks a tag
    // fails the checks instead of giving chance values.
    uint16_t compression = 0, photometric = 0, samples = 0;
    uint32_t rows = 0;
    Bytes strip;
};

StoredPage ReadStoredPage(const std::string& path) {
    StoredPage page;
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif) return page;
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &page.compression);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &page.photometric);
    TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &page.samples);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &page.rows);
    page.strip.resize(size_t(TIFFGetStrileByteCount(tif, 0)));
    // The raw read gives the strip's octets without decoding them, which lets a test compare them
    // with what the sender put on the line.
    TIFFReadRawStrip(tif, 0, page.strip.data(), tmsize_t(page.strip.size()));
    TIFFClose(tif);
    return page;
}

bool StartsWith(const Bytes& bytes, const Bytes& head) {
    // The size is checked first, as std::equal would otherwise read past the end of a shorter
    // strip. The stored strip may be longer than the sender's data, because the last frame is
    // filled up with zeros.
    return bytes.size() >= head.size() && std::equal(head.begin(), head.end(), bytes.begin());
}

// Files of this process may not grow past `bytes` while it lives: a disk that is full.
class FileSizeLimit {
public:
    explicit FileSizeLimit(uintmax_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // By default SIGXFSZ ends the process. Ignored, it leaves the write to fail with an error,
        // as on a full disk. This is done before the limit takes hold.
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        // Only the soft limit is lowered. The hard one stays, so the destructor can raise the soft
        // limit again without special rights.
        limit.rlim_cur = rlim_t(bytes);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // Undone in the reverse order: the limit goes first, while the signal is still ignored.
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    void (*previous_)(int) = SIG_DFL;
};

TEST_F(ColourEcmReception, APageKeptAsReceivedHoldsTheSendersDataUnderItsLabDirectory) {
    // With 0 the page is not recompressed, so finishing it must leave the data in the file alone.
    pages.settings.colorTiffRecompression = 0;
    const Bytes data = ColourPageData(ColourPicture());
    MakeFramesOf(data);
    port.Send(Burst(AllBut({})));
    Pps(kEcmEop);

    EXPECT_EQ(ReceiveColour(), 256 + kPostPageEcmEop) << Log();
    const StoredPage stored = ReadStoredPage(path);
    EXPECT_EQ(stored.compression, COMPRESSION_JPEG);
    EXPECT_EQ(stored.photometric, PHOTOMETRIC_ITULAB);
    EXPECT_EQ(stored.samples, 3);
    EXPECT_EQ(stored.rows, uint32_t(kPictureRows));
    EXPECT_TRUE(StartsWith(stored.strip, data)) << "the page's data as they came";
}

// Recompressed in LZW the page is far larger than its JPEG data; a disk with no room for that
// keeps the page as it came.
TEST_F(ColourEcmReception, ARecompressedPageWithNoRoomOnTheDiskLeavesThePageAsReceived) {
    pages.settings.colorTiffRecompression = 2;
    const Bytes data = ColourPageData(ColourPicture());
    MakeFramesOf(data);
    port.Send(Burst(AllBut({})));
    Pps(kEcmEop);

    // The steps of ReceiveColour are written out here because the limit has to fall between them:
    // the page must be written in full first, and only the finishing may run out of room.
    ASSERT_EQ(ReceiveColourPage(pages), 256 + kPostPageEcmEop) << Log();
    ASSERT_EQ(WriteReceivedPageData(pages, 1), 0);
    {
        // The limit is the file's present size, so no octet can be added to it. The block ends the
        // limit again before the file is read and checked.
        FileSizeLimit full(std::filesystem::file_size(path));
        // A failed recompression is not a failed page: the result is still 0, and the log alone
        // reports it.
        EXPECT_EQ(FinishReceivedPage(pages), 0);
    }
    EXPECT_TRUE(port.Logged("Page recompression failed: the page stays as received")) << Log();
    const StoredPage stored = ReadStoredPage(path);
    EXPECT_EQ(stored.photometric, PHOTOMETRIC_ITULAB);
    EXPECT_TRUE(StartsWith(stored.strip, data)) << "the page's data as they came";
    EXPECT_FALSE(std::filesystem::exists(RecompressionFilePath(pages)));
}

TEST_F(ColourEcmReception, DataThatAreNoJpegPageEndTheCallWithACodingError) {
    Bytes garbage(4000);
    // The octets run 0, 37, 74 and so on, so the data do not begin with the FF D8 of a JPEG. The
    // 4000 octets fill 63 frames, all of which arrive, so the line is not to blame and the result
    // is a coding error, not a disconnection.
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = uint8_t(i * 37);
    MakeFramesOf(garbage);
    port.Send(Burst(AllBut({})));
    Pps(kEcmEop);

    EXPECT_EQ(ReceiveColourPage(pages), kSessionEndedByRemote);
    EXPECT_EQ(link.sessionResult, kResultCoding);
    EXPECT_TRUE(port.Logged("Getting color page is started"));
}

}  // namespace
}  // namespace fax
