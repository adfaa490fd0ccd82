// Receiving pages: a recorded page stream from the modem through the line coder into the
// received TIFF, which libtiff must read page for page as the rows that were sent.
#include <gtest/gtest.h>

#include "kxcore32/documents/tests/t4_bits.h"
#include "kxdrv32/fax/hdlc_coding.h"
#include "kxdrv32/fax/line_fax_session.h"
#include "platform/lock/write_mark.h"
#include "kxcore32/tiffpdf/tests/pdf_fixtures.h"
#include "kxdrv32/fax/page_line_coder.h"
#include "kxdrv32/fax/received_fax_pdf.h"
#include "kxdrv32/fax/received_fax_writer.h"
#include "kxdrv32/fax/send_pages.h"
#include "kxdrv32/fax/tests/page_fixtures.h"
#include "kxdrv32/fax/tests/script_port.h"

namespace fax {
namespace {

using namespace fax::testing;
using kxcore32::testing::BlankRaster;
using kxcore32::testing::CodePage;
using kxcore32::testing::ReadFile;
using kxcore32::testing::T4Bits;
using kxcore32::testing::TempFolder;
using kxcore32::testing::TextRaster;

// Plays coded page streams through a scripted port into the receiving code, then checks the stored
// file, the counters and the session's results. For a page test the received file is created
// first; ReceivePage then takes one page through all its steps, and ReadReceived decodes the file
// with libtiff. The session, link, counters and pages belong together in the fixture, so a session
// setting changed between two pages acts on the next one. Later tests read error-correction frames
// byte by byte and turn a finished TIFF into a PDF.
constexpr char kNoCarrier[] = "\r\nNO CARRIER\r\n";

class Reception : public ::testing::Test {
protected:
    Reception() {
        session.FaxClassInUse = 1;
        session.SpeedIndex = 3;
        session.ResolutionCode = 1;
        pages.transferMode = kTransferReceive;
        // The name is looked up when a file is created, so a test can change path first and the
        // next file takes the new name.
        pages.calls.nextReceivedFileName = [this] { return path; };
        // CAN: the modem leaves the data it was receiving and answers OK.
        port.onWrite = [this](std::span<const uint8_t> bytes) {
            if (bytes.size() != 1 || bytes[0] != CAN) return;
            // The unread byte count must be saved before the input is cleared; the byte limit test
            // subtracts it from the stream's size to learn how much was taken.
            leftAtCancel = port.input.size();
            port.input.clear();
            port.Send("\r\nOK\r\n");
        };
    }

    // A case of a table: a new received file in `folder`, counters and port as at a call's start.
    bool NewReceivedFile(const TempFolder& folder) {
        // The parameter hides the fixture's own folder. With a directory for each case, "f.tif" is
        // always free and no numbered name is chosen. The path must be set before the creation,
        // which asks for it.
        path = (folder / "f.tif").string();
        pages.counters = FaxPageCounters{};
        port.input.clear();
        port.written.clear();
        return CreateReceivedFaxFile(pages) == 0;
    }

    // One page as a session receives it; the reader's result.
    int ReceivePage(const Bytes& stream) {
        // These are EXPECT checks because gtest's ASSERT macros return without a value and do not
        // compile in a function that returns int.
        EXPECT_EQ(BeginReceivedPage(pages), 0);
        // Cleared so that a code left by the page before cannot pass for this page's outcome.
        session.PostPageCode = 0;
        port.Send(stream);
        int r = TransferPageScanlines(pages, nullptr, 0);
        // The page is written, counted and finished whatever the reader returned, so a page that
        // was stopped still leaves counters and a file to check.
        EXPECT_EQ(WriteReceivedPageData(pages, 1), 0);
        AddPageLineTotals(pages);
        FinishReceivedPage(pages);
        return r;
    }
    int ReceivePage(const Raster& raster) {
        Bytes stream = DleShielded(CodeSentPage(raster));
        // The modem's closing text is added after the shielding because it is not page data. The
        // "- 1" leaves out the array's terminating NUL.
        stream.insert(stream.end(), std::begin(kNoCarrier), std::end(kNoCarrier) - 1);
        return ReceivePage(stream);
    }

    // The received file as libtiff reads it: every page's rows, and whatever it complained of.
    std::vector<Raster> ReadReceived(std::vector<std::string>* messages = nullptr) {
        // The collector has to exist before TIFFOpen, so that complaints made while opening are
        // caught too.
        TiffMessages watch;
        std::vector<Raster> out;
        TIFF* tif = TIFFOpen(pages.receivedPath.c_str(), "r");
        // A file that does not open gives an empty list and leaves the caller's messages
        // untouched, so callers check the number of pages first.
        if (!tif) return out;
        do {
            uint32_t width = 0, height = 0;
            TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
            TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
            Raster r = BlankRaster(int(height));
            for (uint32_t y = 0; y < height; ++y) {
                // A row that fails ends the reading of this page, but the page is still returned
                // at its full height, its remaining rows blank.
                if (TIFFReadScanline(tif, r.Row(int(y)), y, 0) < 0) break;
            }
            out.push_back(r);
        } while (TIFFReadDirectory(tif));
        TIFFClose(tif);
        if (messages) *messages = TiffMessages::Messages();
        return out;
    }

    size_t leftAtCancel = 0;
    TempFolder folder;
    std::string path = (folder / "f0000001.tif").string();
    ScriptPort port;
    FaxSessionParams session;
    // The link is built from port and session, and pages from link and counters. Members are
    // constructed in the order they are declared, so these must stay below what they use.
    FaxLink link{port, session};
    FaxPageCounters counters;
    FaxPages pages{link, counters};
};

TEST_F(Reception, ReceivedPagesReadInLibtiffAsTheRowsSentWithoutComplaint) {
    ASSERT_EQ(CreateReceivedFaxFile(pages), 0);
    const Raster sent[] = {TextRaster(500, 1), TextRaster(300, 2), BlankRaster(40)};
    // Code 1 is stored as 196 lines per inch and code 0 as 98, as the check of the vertical
    // resolution below shows.
    const int32_t resolutions[] = {1, 0, 1};
    for (int i = 0; i < 3; ++i) {
        session.ResolutionCode = resolutions[i];
        EXPECT_EQ(ReceivePage(sent[i]), kEndDataEnded);
        EXPECT_EQ(session.RtcDetected, 1);
        EXPECT_EQ(pages.counters.pageLines, sent[i].rows);
        EXPECT_EQ(pages.counters.pageBadLines, 0);
    }
    EXPECT_EQ(pages.counters.documentPages, 3);
    // The document's total is the sum of its pages: 500 + 300 + 40 = 840.
    EXPECT_EQ(pages.counters.documentLines, 840);

    std::vector<std::string> messages;
    std::vector<Raster> read = ReadReceived(&messages);
    ASSERT_EQ(read.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(read[i] == sent[i]) << "page " << i + 1;
    // The streamed text is evaluated only when the check fails, which is when the list has a first
    // message to show.
    EXPECT_TRUE(messages.empty()) << messages.front();

    // Each directory keeps its page's own resolution and number, its tags in ascending order.
    TIFF* tif = TIFFOpen(pages.receivedPath.c_str(), "r");
    for (int i = 0; i < 3; ++i) {
        float y = 0;
        uint16_t number = 0, total = 0;
        TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y);
        TIFFGetField(tif, TIFFTAG_PAGENUMBER, &number, &total);
        EXPECT_EQ(y, resolutions[i] ? 196.0f : 98.0f);
        EXPECT_EQ(number, i);
        // The total is 3 in the first directory as well, although that page was stored before the
        // other two came.
        EXPECT_EQ(total, 3);
        TIFFReadDirectory(tif);
    }
    TIFFClose(tif);
    const Bytes file = ReadFile(pages.receivedPath);
    for (int i = 0; i < 3; ++i) {
        // pageOffsets[i] is the file offset of page i's directory: a two-byte entry count, then
        // entries of 12 bytes that each begin with their tag. Entry 1 therefore starts at byte 2 +
        // 12 = 14.
        const uint8_t* directory = file.data() + pages.counters.pageOffsets[i];
        for (int e = 1; e < 16; ++e) {
            uint16_t before, tag;
            std::memcpy(&before, directory + 2 + 12 * (e - 1), 2);
            std::memcpy(&tag, directory + 2 + 12 * e, 2);
            EXPECT_LT(before, tag) << "page " << i + 1 << " entry " << e;
        }
    }
}

TEST_F(Reception, ARejectedPageIsReplacedByItsResentCopy) {
    ASSERT_EQ(CreateReceivedFaxFile(pages), 0);
    // The rejected and the resent page have the same height but different text, so only the
    // contents can show which of them was kept.
    const Raster first = TextRaster(200, 1), rejected = TextRaster(200, 5), resent = TextRaster(200, 6);
    ReceivePage(first);
    ReceivePage(rejected);
    ASSERT_EQ(DiscardReceivedPage(pages), 0);
    EXPECT_EQ(pages.counters.documentPages, 1);
    EXPECT_EQ(pages.counters.currentPage, 1);
    ReceivePage(resent);
    EXPECT_EQ(pages.counters.currentPage, 2) << "numbered as the remote sent it";
    std::vector<Raster> read = ReadReceived();
    ASSERT_EQ(read.size(), 2u);
    EXPECT_TRUE(read[0] == first);
    EXPECT_TRUE(read[1] == resent);
    // The slot after the last page holds the end of the document. A file of just that size has no
    // bytes of the rejected page left behind its pages.
    EXPECT_EQ(int64_t(ReadFile(pages.receivedPath).size()), int64_t(pages.counters.pageOffsets[2]));
}

TEST_F(Reception, APageOfThreeLinesIsDroppedAndOneOfFourKept) {
    ASSERT_EQ(CreateReceivedFaxFile(pages), 0);
    ReceivePage(TextRaster(200, 1));
    // With one page stored, pageOffsets[1] is both the place for the second page and the end of
    // the file.
    const int32_t end = pages.counters.pageOffsets[1];
    // The short page is dropped inside ReceivePage itself; no call to DiscardReceivedPage is
    // needed.
    ReceivePage(BlankRaster(3));
    EXPECT_EQ(pages.counters.documentPages, 1);
    EXPECT_EQ(int64_t(ReadFile(pages.receivedPath).size()), int64_t(end)) << "cut back to the previous page";
    EXPECT_TRUE(port.Logged("Page too small - deleted"));
    ReceivePage(BlankRaster(4));
    EXPECT_EQ(pages.counters.documentPages, 2);
    EXPECT_EQ(ReadReceived().size(), 2u);
}

TEST_F(Reception, DleDleStoresOneByteAndDleWithAnotherByteNothing) {
    ASSERT_EQ(CreateReceivedFaxFile(pages), 0);
    Bytes stream = DleShielded(CodeSentPage(BlankRaster(5)));
    // Before the data: DLE DLE (a 0x10 byte) and DLE 'a' (a code, not data).
    Bytes front = {0x10, 0x10, 0x10, 'a', 0x42};
    // These bytes go in after the shielding, so they reach the reader as they stand: 10 10 stores
    // one 10, 10 'a' stores nothing, and 42 stores itself.
    stream.insert(stream.begin(), front.begin(), front.end());
    stream.insert(stream.end(), std::begin(kNoCarrier), std::end(kNoCarrier) - 1);
    ReceivePage(stream);
    const Bytes file = ReadFile(pages.receivedPath);
    // With a single page the coded data runs from behind the file header and one directory to the
    // end of the file.
    const Bytes stored(file.begin() + kReceivedFileHeaderBytes + kPageDirectoryBytes, file.end());
    Bytes expected = {0x10, 0x42};
    const Bytes page = CodeSentPage(BlankRaster(5));
    expected.insert(expected.end(), page.begin(), page.end());
    EXPECT_EQ(stored, expected);
}

TEST_F(Reception, APageWithoutNewLinesIsStoppedAfterItsByteLimit) {
    // At speed index 3 the limits come to 3500 * 3 + 3500 = 14000 bytes before the end of page and
    // 150 * 3 + 200 = 650 after it. Once the end of page was seen, the number of good lines
    // decides the result: 31 make the page complete, 30 do not.
    struct Case {
        const char* name;
        bool rtcFirst;
        int goodLines;
        int limit;    // bytes without a new line at speed index 3
        int result;
    } cases[] = {
        {"before the end of page", false, 0, 3500 * 3 + 3500, kEndPageFailed},
        {"after the end of page, 31 good lines", true, 31, 150 * 3 + 200, kEndPageComplete},
        {"after the end of page, 30 good lines", true, 30, 150 * 3 + 200, kEndPageFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder caseFolder;
        ASSERT_TRUE(NewReceivedFile(caseFolder));
        Raster lines = BlankRaster(c.goodLines);
        Bytes stream = c.rtcFirst ? CodeSentPage(lines) : Bytes{};
        const size_t lead = stream.size();
        // The 40000 bytes exceed both limits, so the reader has to stop by its own count and not
        // because the input ran out.
        stream.insert(stream.end(), 40000, 0xFF);  // ones: no EOL, no line
        int r = ReceivePage(stream);
        EXPECT_EQ(r, c.result);
        // A complete page leaves the 0 that ReceivePage set; a failed one is marked in the session
        // as well as in the result.
        EXPECT_EQ(session.PostPageCode, c.result == kEndPageComplete ? 0 : kPostPageFailed);
        EXPECT_TRUE(port.Logged("To many bytes running - no lines"));
        EXPECT_EQ(port.written, Bytes{CAN});
        // The bytes taken since the last new line: the limit and the one over it (the return to
        // control, and a byte or two the decoder reads ahead, come after the last line).
        const int taken = int(stream.size() - leftAtCancel);
        EXPECT_LE(taken, int(lead) + c.limit + 1);
        // In the first case lead is 0, so the bytes taken must lie between 13989 and 14001.
        EXPECT_GE(taken, int(lead) + c.limit + 1 - 12);
    }
}

TEST_F(Reception, APageOfMostlyBadLinesIsStoppedAfterThreeHundredLines) {
    ASSERT_EQ(CreateReceivedFaxFile(pages), 0);
    T4Bits stream;
    stream.Eol();
    // One good row in ten; the others are short (bad). The check comes with a new good line.
    for (int i = 0; i < 400; ++i) stream.Runs({i % 10 == 0 ? 1728 : 1000}).Eol();
    EXPECT_EQ(ReceivePage(stream.Bytes()), kEndPageFailed);
    EXPECT_TRUE(port.Logged("Too many bad lines"));
    // Rows are numbered from 0, so row 300 is the 301st and a good one, the first good line past
    // three hundred. By then 31 lines were good and 270 bad.
    EXPECT_EQ(pages.counters.pageLines, 301);
}

// A received page ends at its RTC: noise on the line after it, read as an EOL and a row, adds no
// row to the page (the stored page's row count).
TEST_F(Reception, APageEndsAtItsReturnToControl) {
    struct Case {
        const char* name;
        int emptyEols;  // after the last row's EOL
        bool noise;     // an EOL and a row of noise follow
        int rows;
    } cases[] = {
        {"the return to control, then noise read as a row", 5, true, 2},
        {"the return to control alone", 5, false, 2},
        {"two empty EOLs are no return to control", 2, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder caseFolder;
        ASSERT_TRUE(NewReceivedFile(caseFolder));
        T4Bits stream;
        stream.Eol().Runs({1728}).Eol().Runs({1728}).Eol();
        // The last row's own EOL counts too: five empty ones after it make the six in a row that
        // are a return to control, while two make only three and the page goes on.
        for (int i = 0; i < c.emptyEols; ++i) stream.Eol();
        // The stray bits add no row of their own. In the last case the noise row after them is the
        // third line; in the first it comes after the end of page and is not counted.
        if (c.noise) stream.Bits("0101").Eol().Runs({1728}).Eol();
        Bytes shielded = DleShielded(stream.Bytes());
        shielded.insert(shielded.end(), std::begin(kNoCarrier), std::end(kNoCarrier) - 1);
        ReceivePage(shielded);
        EXPECT_EQ(pages.counters.pageLines, c.rows);
    }
}

TEST_F(Reception, AnExistingFileIsNeverOverwritten) {
    kxcore32::testing::WriteFile(path, Bytes{'o', 'l', 'd'});
    ASSERT_EQ(CreateReceivedFaxFile(pages), 0);
    // The creation puts the name it really used in receivedPath, while path keeps the name asked
    // for. Later steps must therefore work from receivedPath.
    EXPECT_EQ(pages.receivedPath, (folder / "f0000001 (2).tif").string());
    EXPECT_EQ(ReadFile(path), (Bytes{'o', 'l', 'd'}));
}

TEST_F(Reception, TheFileIsMarkedAsBeingWrittenUntilItsDocumentIsClosed) {
    // The wrapper works on the same pages object as the fixture, so ReceivePage can fill the file
    // that the wrapper created.
    PipelineReceivePages receiving(pages);
    ASSERT_EQ(receiving.CreateFile(), 0);
    EXPECT_TRUE(platform::FileBeingWritten(path));
    EXPECT_EQ(ReceivePage(TextRaster(200, 1)), kEndDataEnded);
    EXPECT_TRUE(platform::FileBeingWritten(path)) << "a page written is no finished document";
    receiving.CloseDocument();
    EXPECT_FALSE(platform::FileBeingWritten(path));

    path = (folder / "f0000002.tif").string();
    ASSERT_EQ(receiving.CreateFile(), 0);
    // The file is deleted while its document is still open, without a CloseDocument before it.
    receiving.DeleteFile();
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(Reception, AFileThatCannotBeCreatedFailsWithResultThree) {
    // The directory "missing" is never made, so the creation fails. The caller gets -1, and the
    // reason is left in the link's session result.
    path = (folder / "missing" / "f.tif").string();
    EXPECT_EQ(CreateReceivedFaxFile(pages), -1);
    EXPECT_EQ(link.sessionResult, kResultFileCreate);
}

TEST_F(Reception, TheDocumentHoldsAtMost255Pages) {
    ASSERT_EQ(CreateReceivedFaxFile(pages), 0);
    // Beginning a page is enough to count it, so the limit is reached without any page data.
    for (int i = 0; i < kMaxReceivedPages; ++i) ASSERT_EQ(BeginReceivedPage(pages), 0);
    EXPECT_EQ(BeginReceivedPage(pages), -1);
    EXPECT_EQ(link.sessionResult, kResultFileWrite);
    // The refused page is not counted: the total stays at the limit.
    EXPECT_EQ(pages.counters.documentPages, kMaxReceivedPages);
}

TEST_F(Reception, PageCorrectionRewritesThePageWithWholeRows) {
    pages.settings.correctionInpFaxPage = 1;
    ASSERT_EQ(CreateReceivedFaxFile(pages), 0);
    const Raster sent = TextRaster(300, 4);
    for (int32_t resolution : {1, 0}) {
        session.ResolutionCode = resolution;
        ReceivePage(sent);
        // The rows would compare equal without a correction too, so the log line is what shows
        // that it ran.
        EXPECT_TRUE(port.Logged("StopPageCorrection"));
        // Line counts are indexed from 0, so the page just received is at documentPages - 1.
        EXPECT_EQ(pages.counters.pageLineCounts[pages.counters.documentPages - 1], sent.rows);
    }
    std::vector<Raster> read = ReadReceived();
    ASSERT_EQ(read.size(), 2u);
    EXPECT_TRUE(read[0] == sent);
    EXPECT_TRUE(read[1] == sent);
}

TEST_F(Reception, ErrorCorrectionFramesAreDeliveredInOrderWithLostFramesAsZeros) {
    session.Ecm.EcmMode = 3;
    session.Ecm.EcmFrameSize = 64;
    pages.received.frameMap.SetAll();
    ASSERT_EQ(CreateReceivedFaxFile(pages), 0);
    ASSERT_EQ(BeginReceivedPage(pages), 0);
    auto frame = [](int number) {
        Bytes f = {0xFF, 0x03, FCF_FCD, uint8_t(number)};
        // The upper half of each data byte is the frame's number, so frame 2 repeats 0x20 to 0x2F
        // and a frame delivered out of place would show in the comparison.
        for (int i = 0; i < 64; ++i) f.push_back(uint8_t(number * 16 + i % 16));
        return f;
    };
    // One coder state serves all the frames, because bit stuffing shifts the data off byte
    // boundaries and the next frame goes on from the bit where the last one ended.
    HdlcTxState tx;
    Bytes stream(20, HDLC_FLAG);
    for (int number : {0, 2, 2}) HdlcStuffBits(tx, stream, WithFcs(frame(number)), 3);  // 1 lost, 2 twice
    port.Send(DleShielded(stream));
    port.Send("\r\nNO CARRIER\r\n");
    int exchanges = 0;
    pages.calls.receiveEcmBlock = [&](int timeout) {
        ++exchanges;
        // Worked from the left in whole numbers: 253 * 4 * 2 = 2024, divided by 3 is 674, and 540
        // more make 1214.
        EXPECT_EQ(timeout, (256 - 3) * 4 * 2 / 3 + 540) << "at 14400 bit/s a frame takes 2/3 of a tick";
        session.PostPageCode = 79;  // the block ended the page with MPS
        return 1;
    };
    session.SpeedIndex = 5;
    Bytes delivered;
    int r;
    while ((r = ReadReceivedPageByte(pages)) >= 0 && r <= 255) delivered.push_back(uint8_t(r));
    // Data bytes are 0 to 255, so the end of the page is reported above them as 256 plus the
    // post-page code, here 335. That value also ends the loop above.
    EXPECT_EQ(r, 256 + 79);
    EXPECT_EQ(exchanges, 1);
    const Bytes first = frame(0), third = frame(2);
    // The first four bytes of a frame, FF 03, the frame type and the number, are not page data and
    // are skipped. The 64 zeros that follow stand in for frame 1, which keeps the data of frame 2
    // at its proper place.
    Bytes expected(first.begin() + 4, first.end());
    expected.insert(expected.end(), 64, 0);
    expected.insert(expected.end(), third.begin() + 4, third.end());
    EXPECT_EQ(delivered, expected) << "a repeated frame is dropped";
    // Zeros were delivered for frame 1, yet it still counts as missing.
    EXPECT_EQ(FirstMissingFrameNumber(pages), 1);
}

// A received fax of a fine and a normal page, as a session leaves it.
class ReceivedPdf : public Reception {
protected:
    void SetUp() override {
        ASSERT_EQ(CreateReceivedFaxFile(pages), 0);
        for (int i = 0; i < 2; ++i) {
            session.ResolutionCode = resolutions[i];
            ReceivePage(sent[i]);
        }
        // The conversion puts this number in the PDF's "From fax:" text, so it has to be set
        // before a test converts.
        std::snprintf(session.RemoteId, sizeof session.RemoteId, "%s", "+7 495 7654321");
        pages.settings.convert2Pdf = 1;
    }
    const Raster sent[2] = {TextRaster(400, 3), TextRaster(200, 4)};
    const int32_t resolutions[2] = {1, 0};
    // The base class is constructed first, so path already has its value here. These copies keep
    // both names, as receivedPath moves from the TIFF to the PDF.
    const std::string tiff = path;
    const std::string pdf = (folder / "f0000001.pdf").string();
};

TEST_F(ReceivedPdf, ThePdfPassesQpdfAndRendersAsTheRowsReceived) {
    // The result is 1 for a PDF made, 0 when conversion is switched off and negative for an error.
    ASSERT_EQ(ConvertReceivedFaxToPdf(pages), 1);
    EXPECT_EQ(pages.receivedPath, pdf);
    EXPECT_FALSE(kxcore32::testing::fs::exists(tiff)) << "the TIFF is not kept without printing";
    EXPECT_TRUE(port.Logged("Deleting source tif"));
    std::string output;
    EXPECT_EQ(kxcore32::testing::RunTool("qpdf --check '" + pdf + "'", &output), 0) << output;
    EXPECT_NE(kxcore32::testing::PdfText(pdf).find("From fax: +7 495 7654321"), std::string::npos);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i + 1);
        const kxcore32::testing::Rendered page =
            kxcore32::testing::RenderPage(pdf, i + 1, 204, resolutions[i] ? 196 : 98, false);
        constexpr int s = kxcore32::testing::kRenderScale;
        // The size is asserted first because the loops below read pixels by position and must stay
        // inside the picture.
        ASSERT_GE(page.width, kRowBytes * 8 * s);
        ASSERT_GE(page.height, sent[i].rows * s);
        int wrong = 0;
        for (int y = 0; y < sent[i].rows; ++y) {
            for (int x = 0; x < kRowBytes * 8; ++x) {
                // Each fax pixel is drawn as a block of s by s, and the sample is taken at its
                // middle, away from edges that the renderer may have smoothed.
                const bool black = *page.Pixel(x * s + s / 2, y * s + s / 2) < 128;
                // Differences are summed and checked once, which avoids a separate failure message
                // for each wrong pixel.
                wrong += black != sent[i].Pixel(y, x);
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(ReceivedPdf, TheTiffStaysWhenItIsToBePrintedOrTheConversionFails) {
    // The TIFF is kept when quickPrint is on together with the print setting for the way the call
    // was answered: autoPrint for automatic calls, manualPrint for those by hand. The third case
    // has autoPrint set, but the call was answered by hand with manualPrint 0, so the TIFF goes.
    struct Case {
        const char* name;
        int32_t automatic, autoPrint, manualPrint, quickPrint;
        bool tiffKept;
    } cases[] = {
        {"answered automatically, printed on reception", 1, 1, 0, 1, true},
        {"answered automatically, printed later", 1, 1, 0, 0, false},
        {"answered by hand, only automatic calls printed", 0, 1, 0, 1, false},
        {"answered by hand, printed on reception", 0, 0, 1, 1, true},
    };
    // A conversion may delete the TIFF, so its bytes are held here and written back before each
    // case.
    const Bytes received = ReadFile(tiff);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kxcore32::testing::WriteFile(tiff, received);
        // A PDF left from the case before would make this one take a numbered name, and the check
        // of receivedPath would fail.
        kxcore32::testing::fs::remove(pdf);
        // The conversion before left receivedPath on the PDF, so it is pointed back at the TIFF.
        pages.receivedPath = tiff;
        pages.callAnsweredAutomatically = c.automatic;
        pages.settings.autoRecPrint = c.autoPrint;
        pages.settings.manRecPrint = c.manualPrint;
        pages.settings.quickPrint = c.quickPrint;
        EXPECT_EQ(ConvertReceivedFaxToPdf(pages), 1);
        EXPECT_EQ(pages.receivedPath, pdf) << "the PDF is the message";
        EXPECT_TRUE(kxcore32::testing::fs::exists(pdf));
        EXPECT_EQ(kxcore32::testing::fs::exists(tiff), c.tiffKept);
    }

    // A file the PDF writer cannot read: the TIFF stays the message.
    kxcore32::testing::WriteFile(tiff, Bytes(300, 0x55));
    kxcore32::testing::fs::remove(pdf);
    pages.receivedPath = tiff;
    const int r = ConvertReceivedFaxToPdf(pages);
    EXPECT_LT(r, 0);
    // receivedPath moves to the PDF only on success, so after an error it still names a file that
    // exists.
    EXPECT_EQ(pages.receivedPath, tiff);
    EXPECT_TRUE(kxcore32::testing::fs::exists(tiff));
    EXPECT_FALSE(kxcore32::testing::fs::exists(pdf));
    EXPECT_TRUE(port.Logged("Conversion to pdf error " + std::to_string(r)));
}

TEST_F(ReceivedPdf, NoConversionWhenItIsOffAndAnEarlierPdfIsNotWrittenOver) {
    pages.settings.convert2Pdf = 0;
    EXPECT_EQ(ConvertReceivedFaxToPdf(pages), 0);
    EXPECT_EQ(pages.receivedPath, tiff);

    pages.settings.convert2Pdf = 1;
    kxcore32::testing::WriteFile(pdf, Bytes{'o', 'l', 'd'});
    ASSERT_EQ(ConvertReceivedFaxToPdf(pages), 1);
    // A name already in use gets " (2)" before its extension, the same rule as for the received
    // TIFF.
    EXPECT_EQ(pages.receivedPath, (folder / "f0000001 (2).pdf").string());
    EXPECT_EQ(ReadFile(pdf), (Bytes{'o', 'l', 'd'}));
}

}  // namespace
}  // namespace fax
