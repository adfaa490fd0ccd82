// Colour and grey pages between two lines of the engine, each on its own Class 1 modem of the
// faxsim line (its pair mode: no fax machine can take JPEG pages). One line sends a document of
// colour pages, the other answers and receives; what arrives is read by libtiff and compared
// with what was sent.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/line_thread.h"
#include "kxdrv32/core/modem/modem_port.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/fax/class1_sessions.h"
#include "kxdrv32/fax/fax_results.h"
#include "kxdrv32/fax/hdlc_frames.h"
#include "kxdrv32/fax/line_fax_session.h"
#include "kxcore32/tiffpdf/tests/colour_page_fixtures.h"
#include "kxcore32/tiffpdf/tests/tiff_fixtures.h"
#include "kxdrv32/fax/tests/line_session_fixture.h"
#include "kxdrv32/fax/tests/session_bench.h"
#include "platform/serial/com_ports.h"
#include "tools/faxsim/faxsim_client.h"

namespace fax {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kWidth = 1728;
constexpr int kSenderPort = 6, kReceiverPort = 7;
constexpr int kColourOptions = 0x100 | 0x200;  // G3ExEnable: colour, full colour

// A page picture, red-green-blue rows top first: colour bands, a grey ramp and dark bars, within
// the colours fax pages carry; `page` shifts it.
Bytes Picture(int rows, int page) {
    Bytes rgb(size_t(kWidth) * size_t(rows) * 3);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < kWidth; ++x) {
            uint8_t* p = &rgb[(size_t(y) * kWidth + size_t(x)) * 3];
            const int band = (y * 3) / rows;
            if (band == 0) {
                p[0] = uint8_t(220 - x * 150 / kWidth);
                p[1] = uint8_t(60 + (y + 40 * page) % 150);
                p[2] = uint8_t(70 + x * 120 / kWidth);
            } else if (band == 1) {
                std::memset(p, 20 + x * 220 / kWidth, 3);
            } else {
                const bool bar = ((x + 64 * page) / 48) % 3 == 0 && (y / 12) % 2 == 0;
                p[0] = bar ? 150 : 245;
                p[1] = bar ? 30 : 240;
                p[2] = bar ? 40 : 230;
            }
        }
    return rgb;
}

// A document of colour pages as the fax printer makes them: 24 bits, 200 dots per inch.
bool WriteColourTiff(const std::string& path, const std::vector<Bytes>& pictures, int rows) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif) return false;
    const kxcore32::testing::TiffPageLayout layout{.width = kWidth, .height = uint32_t(rows), .bits = 8, .samples = 3,
                                                   .compression = COMPRESSION_LZW, .photometric = PHOTOMETRIC_RGB,
                                                   .x = 200, .y = 200, .fillOrder = FILLORDER_MSB2LSB};
    bool written = true;
    for (size_t page = 0; page < pictures.size() && written; ++page) {
        TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(tif, TIFFTAG_PAGENUMBER, uint16_t(page), uint16_t(pictures.size()));
        written = kxcore32::testing::WriteTiffPage(tif, layout, {kWidth, uint32_t(rows), size_t(kWidth) * 3, pictures[page]});
    }
    TIFFClose(tif);
    return written;
}

Bytes Greys(const Bytes& rgb) {
    Bytes out(rgb.size());
    for (size_t i = 0; i < rgb.size(); i += 3) {
        // The weights of the grey conversion the sender uses (blue, green, red of 32768).
        const uint8_t grey = uint8_t((3737 * rgb[i + 2] + 19236 * rgb[i + 1] + 9799 * rgb[i]) / 32768);
        std::memset(&out[i], grey, 3);
    }
    return out;
}

// Two lines of the engine on the two ends of one faxsim line.
class ColourPagesLine : public ::testing::Test {
protected:
    void SetUp() override {
        ResetEngineState();
        gEngine.dataFolder = folder_.Path() + "/";
        gEngine.programFolder = gEngine.dataFolder;
        gEngine.lineSlots = 2;
        gEngine.lineMask = 3;
        ASSERT_EQ(AllocLineContexts(), 0);
        sender_ = gEngine.contexts[1];
        receiver_ = gEngine.contexts[2];
        for (LineContext* ctx : {sender_, receiver_}) {
            ASSERT_EQ(AllocLogRing(ctx), 0);
            const bool sends = ctx == sender_;
            test::ConfigureBenchLine(ctx, sends ? "ENGINE SEND" : "ENGINE RECEIVE", folder_.Path() + (sends ? "/in1/" : "/in2/"));
            ctx->settings.jpegQualityOut = 75;
            ctx->settings.colorTiffRecompression = 6;
        }
        InstallFaxSessionCalls();
    }
    void TearDown() override {
        for (LineContext* ctx : {sender_, receiver_})
            if (ctx) CloseModemPort(ctx);
        platform::ClearComPortDevices();
        gLineJobs = LineJobCalls{};
        ResetEngineState();
    }

    void Start() {
        std::string error;
        ASSERT_TRUE(bench_.Start({"--pair", "--timeout", "280"}, &error)) << error;
        ASSERT_FALSE(bench_.Peer().empty());
        OpenLine(sender_, kSenderPort, bench_.Pty());
        OpenLine(receiver_, kReceiverPort, bench_.Peer());
    }
    void OpenLine(LineContext* ctx, int port, const std::string& device) {
        ASSERT_EQ(platform::SetComPortDevice(port, device), 0);
        ctx->settings.comPort = port;
        ASSERT_EQ(OpenModemPort(ctx, port), 0);
        ASSERT_EQ(test::PrepareBenchModem(ctx, 1, 0), 1);
    }

    // The receiver waits for the call on its own thread while the sender sends `document`.
    void SendAndReceive(const std::string& document) {
        std::future<int> received = std::async(std::launch::async, [this] {
            return gLineJobs.receiveFax(receiver_, kReceiveWaitForCall);
        });
        sent_ = gLineJobs.sendFax(sender_, 1, 0, 0, "5551234", document);
        ASSERT_EQ(received.wait_for(std::chrono::seconds(120)), std::future_status::ready) << Logs();
        received_ = received.get();
    }

    std::string Logs() {
        std::string text = "--- sender\n";
        for (const std::string& line : LogRingLines(sender_)) text += line + "\n";
        text += "--- receiver\n";
        for (const std::string& line : LogRingLines(receiver_)) text += line + "\n";
        return text;
    }
    bool Logged(LineContext* ctx, const std::string& text) {
        for (const std::string& line : LogRingLines(ctx))
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    faxsim::TempFolder folder_;
    faxsim::BenchProcess bench_;
    LineContext* sender_ = nullptr;
    LineContext* receiver_ = nullptr;
    int sent_ = -1, received_ = -1;
};

TEST_F(ColourPagesLine, ColourPagesGoInErrorCorrectionAndArriveWithTheirColours) {
    constexpr int kRows = 400;
    const std::vector<Bytes> pictures = {Picture(kRows, 0), Picture(kRows, 1)};
    const std::string document = folder_.File("colour.tif");
    ASSERT_TRUE(WriteColourTiff(document, pictures, kRows));
    sender_->settings.g3ExEnableOut = kColourOptions;
    receiver_->settings.g3ExEnableIn = kColourOptions;
    Start();

    SendAndReceive(document);
    EXPECT_EQ(sent_, 0) << Logs();
    EXPECT_EQ(received_, 0) << Logs();
    EXPECT_EQ(sender_->session.resultCode, kResultOk);
    EXPECT_EQ(receiver_->session.resultCode, kResultOk);
    EXPECT_EQ(receiver_->session.pagesReceived, 2);
    EXPECT_TRUE(Logged(sender_, "JPEG/COLOR")) << "the DIS and DCS name full colour";
    EXPECT_TRUE(Logged(sender_, "ECM256"));
    EXPECT_TRUE(Logged(receiver_, "Getting color page is stopped: 400 from 400 lines")) << Logs();
    const std::string file = receiver_->session.receivedFile;
    for (int page = 1; page <= 2; ++page) {
        SCOPED_TRACE(page);
        const kxcore32::testing::TiffColourPage stored = kxcore32::testing::ReadTiffColourPage(file, page);
        EXPECT_EQ(stored.width, uint32_t(kWidth));
        EXPECT_EQ(stored.rows, uint32_t(kRows));
        EXPECT_EQ(stored.compression, COMPRESSION_JPEG);
        EXPECT_EQ(stored.photometric, PHOTOMETRIC_YCBCR);
        EXPECT_EQ(stored.samples, 3);
        // Two JPEG generations (the line's and the stored page's): the colours stay.
        const double psnr = kxcore32::testing::Psnr(stored.rgb, pictures[size_t(page - 1)]);
        EXPECT_GT(psnr, 28.0) << psnr;
    }
}

// A black-and-white page that comes two-dimensionally coded is logged as the TIFF page it is kept
// as, with its rows; a one-dimensional page of standard resolution is not.
TEST_F(ColourPagesLine, ATwoDimensionalPageIsLoggedAsATiffPage) {
    const std::string document = folder_.File("pages.tif");
    ASSERT_TRUE(faxsim::WriteTestPages(document, 1, 400));
    sender_->settings.g3ExEnableOut = 1;  // MR, which the receiver offers
    receiver_->settings.g3ExEnableIn = 1;
    Start();
    SendAndReceive(document);
    EXPECT_EQ(received_, 0) << Logs();
    EXPECT_TRUE(Logged(sender_, "  2D")) << Logs();
    EXPECT_TRUE(Logged(receiver_, "Getting 2D page is started")) << Logs();
    int rows = -1;
    for (const std::string& line : LogRingLines(receiver_))
        if (size_t at = line.find("Getting tiff page is stopped: "); at != std::string::npos)
            std::sscanf(line.c_str() + at, "Getting tiff page is stopped: %d lines", &rows);
    // The page's rows, less the white fill the page may end with.
    EXPECT_GE(rows, 390) << Logs();
    EXPECT_LE(rows, 400) << Logs();
}

TEST_F(ColourPagesLine, AReceiverOfGreyPagesOnlyGetsTheColourPageInGrey) {
    constexpr int kRows = 240;
    const std::vector<Bytes> pictures = {Picture(kRows, 2)};
    const std::string document = folder_.File("colour.tif");
    ASSERT_TRUE(WriteColourTiff(document, pictures, kRows));
    sender_->settings.g3ExEnableOut = kColourOptions;
    receiver_->settings.g3ExEnableIn = 0x100;  // JPEG, grey only
    Start();

    SendAndReceive(document);
    EXPECT_EQ(sent_, 0) << Logs();
    EXPECT_EQ(received_, 0) << Logs();
    EXPECT_TRUE(Logged(sender_, "JPEG/GRAY"));
    const kxcore32::testing::TiffColourPage stored = kxcore32::testing::ReadTiffColourPage(receiver_->session.receivedFile, 1);
    EXPECT_EQ(stored.samples, 1);
    EXPECT_EQ(stored.photometric, PHOTOMETRIC_MINISBLACK);
    const double psnr = kxcore32::testing::Psnr(stored.rgb, Greys(pictures[0]));
    EXPECT_GT(psnr, 28.0) << psnr;
}

TEST_F(ColourPagesLine, AReceiverWithoutColourGetsTheColourPageInBlackAndWhite) {
    constexpr int kRows = 200;
    const std::string document = folder_.File("colour.tif");
    ASSERT_TRUE(WriteColourTiff(document, {Picture(kRows, 0)}, kRows));
    sender_->settings.g3ExEnableOut = kColourOptions;
    receiver_->settings.g3ExEnableIn = 0;
    Start();

    SendAndReceive(document);
    EXPECT_EQ(sent_, 0) << Logs();
    EXPECT_EQ(received_, 0) << Logs();
    EXPECT_TRUE(Logged(sender_, "Colour page 1 is sent in black and white: the remote takes no colour")) << Logs();
    const kxcore32::testing::TiffColourPage stored = kxcore32::testing::ReadTiffColourPage(receiver_->session.receivedFile, 1);
    EXPECT_EQ(stored.compression, COMPRESSION_CCITTFAX3);
    EXPECT_NEAR(double(stored.rows), kRows, 4);
}

}  // namespace
}  // namespace fax
