// The bench itself, driven the way an engine drives a Class 1 modem: AT commands, frames through
// +FTH/+FRH, training and page data through +FTM/+FRM. The remote fax machine's own report
// (spandsp's T.30) judges what the terminal did.
#include <gtest/gtest.h>
#include <spandsp.h>
#include <tiffio.h>

#include <string>
#include <thread>
#include <vector>

#include "tools/faxsim/faxsim_client.h"

namespace faxsim {
namespace {

constexpr int kCommandMs = 10000;
constexpr int kFrameMs = 15000;

using Bytes = std::vector<uint8_t>;

// The 20 characters of a station id in the order they go on the line: the last one first.
Bytes IdentField(const std::string& id) {
    std::string padded = std::string(20 - id.size(), ' ') + id;
    return Bytes(padded.rbegin(), padded.rend());
}

Bytes Frame(std::initializer_list<uint8_t> head, const Bytes& tail = {}) {
    Bytes frame(head);
    frame.insert(frame.end(), tail.begin(), tail.end());
    return frame;
}

class FaxsimLine : public ::testing::Test {
protected:
    void Start(std::vector<std::string> options, const std::string& device = "") {
        std::string error;
        ASSERT_TRUE(bench_.Start(options, &error)) << error;
        ASSERT_TRUE(term_.Open(device.empty() ? bench_.Pty() : device));
        ASSERT_EQ(Final("ATE0"), "OK");
    }

    std::string Final(const std::string& command, int timeoutMs = kCommandMs) {
        auto lines = term_.Command(command, timeoutMs);
        return lines.empty() ? "(no answer)" : lines.back();
    }

    // One frame received with +FRH=3: its bytes as the modem delivers them, and the result after it.
    Bytes ReceiveFrame(std::string* result) {
        EXPECT_EQ(Final("AT+FRH=3", kFrameMs), "CONNECT");
        auto data = term_.ReadFrameData(kFrameMs);
        EXPECT_TRUE(data.has_value());
        auto final = term_.ReadFinal(kCommandMs);
        *result = final ? *final : "(no answer)";
        return data ? *data : Bytes{};
    }

    // A received frame without its two check octets, which must be a correct FCS.
    Bytes ReceiveCheckedFrame() {
        std::string result;
        Bytes data = ReceiveFrame(&result);
        EXPECT_EQ(result, "OK");
        EXPECT_GE(data.size(), 5u);
        EXPECT_TRUE(crc_itu16_check(data.data(), static_cast<int>(data.size())));
        if (data.size() >= 2) data.resize(data.size() - 2);
        return data;
    }

    void SendFrames(const std::vector<Bytes>& frames) {
        ASSERT_EQ(Final("AT+FTH=3", kFrameMs), "CONNECT");
        SendFramesAfterConnect(frames);
    }

    void SendFramesAfterConnect(const std::vector<Bytes>& frames) {
        for (size_t i = 0; i < frames.size(); ++i) {
            ASSERT_TRUE(term_.WriteData(frames[i]));
            auto final = term_.ReadFinal(kFrameMs);
            ASSERT_TRUE(final.has_value());
            EXPECT_EQ(*final, i + 1 < frames.size() ? "CONNECT" : "OK");
        }
    }

    // The modem leaves no silence between the frames and the high-speed signal by itself; T.30
    // asks for 75 ms, and a receiver that still hears V.21 misses the training.
    void SendHighSpeed(const std::string& command, const Bytes& data) {
        ASSERT_EQ(Final("AT+FTS=8"), "OK");
        ASSERT_EQ(Final(command, kFrameMs), "CONNECT");
        term_.SetSoftwareFlow(true);
        ASSERT_TRUE(term_.WriteData(data));
        EXPECT_EQ(term_.ReadFinal(60000).value_or("(no answer)"), "OK");
        term_.SetSoftwareFlow(false);
    }

    // High-speed data received with +FRM up to DLE ETX.
    Bytes ReceiveHighSpeed(const std::string& command) {
        EXPECT_EQ(Final(command, kFrameMs), "CONNECT");
        auto data = term_.ReadFrameData(60000);
        EXPECT_TRUE(data.has_value());
        term_.ReadFinal(kCommandMs);
        return data ? *data : Bytes{};
    }

    RemoteResult Result() {
        auto result = bench_.WaitResult(30000);
        EXPECT_TRUE(result.has_value());
        return result.value_or(RemoteResult{});
    }

    BenchProcess bench_;
    Terminal term_;
    TempFolder folder_;
};

// T.4 page data of a TIFF page as spandsp's own coder makes it.
Bytes CodedPage(const std::string& tiff, int minRowBits) {
    t4_tx_state_t* t4 = t4_tx_init(nullptr, tiff.c_str(), -1, -1);
    if (!t4) return {};
    t4_tx_set_tx_encoding(t4, T4_COMPRESSION_ITU_T4_1D);
    t4_tx_set_min_bits_per_row(t4, minRowBits);
    t4_tx_start_page(t4);
    Bytes data(256 * 1024);
    int len = t4_tx_get_chunk(t4, data.data(), static_cast<int>(data.size()));
    t4_tx_end_page(t4);
    t4_tx_free(t4);
    data.resize(static_cast<size_t>(std::max(len, 0)));
    return data;
}

// The rows spandsp's decoder finds in received page data.
int DecodedRows(const Bytes& data, const std::string& out) {
    t4_rx_state_t* t4 = t4_rx_init(nullptr, out.c_str(), T4_COMPRESSION_ITU_T4_1D);
    t4_rx_set_rx_encoding(t4, T4_COMPRESSION_ITU_T4_1D);
    t4_rx_set_image_width(t4, 1728);
    t4_rx_start_page(t4);
    t4_rx_put_chunk(t4, data.data(), static_cast<int>(data.size()));
    t4_rx_end_page(t4);
    t4_stats_t stats{};
    t4_rx_get_transfer_statistics(t4, &stats);
    t4_rx_free(t4);
    return stats.length;
}

int TiffRows(const std::string& path) {
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif) return -1;
    uint32_t rows = 0;
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &rows);
    TIFFClose(tif);
    return static_cast<int>(rows);
}

// Opened through the link an engine's port setting can name.
TEST_F(FaxsimLine, IdentificationComesFromTheModelAndClassOneQueriesFromTheModem) {
    std::string device = folder_.File("ttyFAX0");
    Start({"--speed", "4", "--link", device, "--timeout", "30"}, device);
    struct Case {
        const char* command;
        std::vector<std::string> lines;
    } cases[] = {
        {"ATI3", {"FAXLINK 336 CLASS 1 FAX MODEM V1.40", "OK"}},
        {"AT+GMM", {"FL336", "OK"}},
        {"AT+FCLASS=?", {"0,1", "OK"}},
        {"AT+FCLASS=1", {"OK"}},
        {"AT+FTM=?", {"24,48,72,73,74,96,97,98,121,122,145,146", "OK"}},
        {"AT+FRH=?", {"3", "OK"}},
        {"AT+FCLASS=2", {"ERROR"}},
        // The model has no voice: the voice modems' commands are refused, not waved through.
        {"AT#CLS=?", {"ERROR"}},
        {"AT#CLS=8", {"ERROR"}},
        {"AT#VLS=?", {"ERROR"}},
        {"AT+CGMI", {"ERROR"}},
        {"ATA", {"NO CARRIER"}},  // nobody is calling
    };
    for (const Case& c : cases) EXPECT_EQ(term_.Command(c.command, kCommandMs), c.lines) << c.command;
}

TEST_F(FaxsimLine, ModemPassesTwoFcsOctetsAfterEachReceivedFrame) {
    Start({"--ident", "REMOTE 1", "--ecm", "--timeout", "60"});
    ASSERT_EQ(Final("AT+FCLASS=1"), "OK");
    ASSERT_EQ(Final("ATD5551234", kFrameMs), "CONNECT");
    // The answering remote's first burst: CSI then DIS. ATD already started the reception.
    Bytes csi = term_.ReadFrameData(kFrameMs).value_or(Bytes{});
    EXPECT_EQ(term_.ReadFinal(kCommandMs).value_or(""), "OK");
    ASSERT_EQ(csi.size(), 3u + 20u + 2u);
    EXPECT_TRUE(crc_itu16_check(csi.data(), static_cast<int>(csi.size())));
    EXPECT_EQ(Bytes(csi.begin(), csi.begin() + 3), (Bytes{0xFF, 0x03, 0x40}));
    EXPECT_EQ(Bytes(csi.begin() + 3, csi.end() - 2), IdentField("REMOTE 1"));

    Bytes dis = ReceiveCheckedFrame();
    ASSERT_GE(dis.size(), 6u);
    EXPECT_EQ(Bytes(dis.begin(), dis.begin() + 3), (Bytes{0xFF, 0x13, 0x80}));
    EXPECT_EQ(dis[6] & 0x04, 0x04) << "the remote offers ECM";
    // What the modem delivered is the frame the remote sent, and only the check octets follow.
    bool seen = false;
    for (const RemoteFrame& frame : bench_.Frames())
        if (frame.direction == "tx" && frame.name == "DIS") seen = seen || frame.bytes == dis;
    EXPECT_TRUE(seen);

    ASSERT_EQ(Final("ATH0"), "OK");
    RemoteResult result = Result();
    EXPECT_NE(result.Number("completion"), 0) << "a call without a page is no success";
    EXPECT_EQ(result.Number("pages_rx"), 0);
}

// Noise only while a signal is on: louder than about -48 dBm0 all the time, it would hold the
// receivers' carrier detectors on and stall the exchange.
TEST_F(FaxsimLine, AnsweringRemoteReceivesAPageThroughLineNoise) {
    std::string tiff = folder_.File("page.tif");
    std::string rx = folder_.File("rx.tif");
    ASSERT_TRUE(WriteTestPages(tiff, 1, 120));
    Start({"--speed", "4", "--rx", rx, "--ident", "REMOTE 2", "--noise", "-36", "--timeout", "60"});
    ASSERT_EQ(Final("AT+FCLASS=1"), "OK");
    ASSERT_EQ(Final("ATD1", kFrameMs), "CONNECT");
    ASSERT_TRUE(term_.ReadFrameData(kFrameMs).has_value());  // CSI
    term_.ReadFinal(kCommandMs);
    Bytes dis = ReceiveCheckedFrame();
    ASSERT_EQ(dis[2], 0x80);

    // TSI and DCS: 9600 bit/s V.29, fine rows, T.4 one-dimensional, 20 ms rows, no ECM.
    SendFrames({Frame({0xFF, 0x03, 0x43}, IdentField("LOCAL 7")), Frame({0xFF, 0x13, 0x83, 0x00, 0x46, 0x00, 0x00})});
    SendHighSpeed("AT+FTM=96", Bytes(1800, 0x00));
    Bytes cfr = ReceiveCheckedFrame();
    ASSERT_EQ(cfr, (Bytes{0xFF, 0x13, 0x84}));

    Bytes page = CodedPage(tiff, 192);
    ASSERT_GT(page.size(), 4096u) << "the page must exceed the modem's buffer to test flow control";
    SendHighSpeed("AT+FTM=96", page);
    SendFrames({Frame({0xFF, 0x13, 0x2F})});  // EOP
    EXPECT_EQ(ReceiveCheckedFrame(), (Bytes{0xFF, 0x13, 0x8C}));  // MCF
    SendFrames({Frame({0xFF, 0x13, 0xFB})});  // DCN
    EXPECT_EQ(Final("ATH0"), "OK");

    RemoteResult result = Result();
    EXPECT_EQ(result.Number("completion"), T30_ERR_OK) << result.Text("text");
    EXPECT_EQ(result.Number("pages_rx"), 1);
    EXPECT_EQ(result.Number("rate"), 9600);
    EXPECT_EQ(result.Number("ecm"), 0);
    EXPECT_EQ(result.Text("far_ident"), "LOCAL 7");
    EXPECT_EQ(result.Number("underruns"), 0);
    EXPECT_EQ(bench_.WaitExit(10000), 0);
    EXPECT_EQ(TiffRows(rx), 120);
}

// Page data that pauses before its end leaves the modem without data: the result counts it.
TEST_F(FaxsimLine, PageDataThatPausesIsCountedAsAnUnderrun) {
    std::string tiff = folder_.File("page.tif");
    std::string rx = folder_.File("rx.tif");
    ASSERT_TRUE(WriteTestPages(tiff, 1, 120));
    Start({"--speed", "4", "--rx", rx, "--ident", "REMOTE 3", "--timeout", "60"});
    ASSERT_EQ(Final("AT+FCLASS=1"), "OK");
    ASSERT_EQ(Final("ATD1", kFrameMs), "CONNECT");
    ASSERT_TRUE(term_.ReadFrameData(kFrameMs).has_value());  // CSI
    term_.ReadFinal(kCommandMs);
    ReceiveCheckedFrame();  // DIS
    SendFrames({Frame({0xFF, 0x03, 0x43}, IdentField("LOCAL 8")), Frame({0xFF, 0x13, 0x83, 0x00, 0x46, 0x00, 0x00})});
    SendHighSpeed("AT+FTM=96", Bytes(1800, 0x00));
    ReceiveCheckedFrame();  // CFR

    Bytes page = CodedPage(tiff, 192);
    const size_t half = page.size() / 2;
    ASSERT_EQ(Final("AT+FTS=8"), "OK");
    ASSERT_EQ(Final("AT+FTM=96", kFrameMs), "CONNECT");
    term_.SetSoftwareFlow(true);
    std::string first;  // the first half, its DLEs doubled, without the end of data
    for (size_t i = 0; i < half; ++i) {
        first += char(page[i]);
        if (page[i] == 0x10) first += char(0x10);
    }
    ASSERT_TRUE(term_.Write(first));
    std::this_thread::sleep_for(std::chrono::seconds(2));  // 8 s of line time at --speed 4
    ASSERT_TRUE(term_.WriteData(Bytes(page.begin() + long(half), page.end())));
    EXPECT_EQ(term_.ReadFinal(60000).value_or("(no answer)"), "OK");
    term_.SetSoftwareFlow(false);
    SendFrames({Frame({0xFF, 0x13, 0xFB})});  // DCN
    EXPECT_EQ(Final("ATH0"), "OK");
    EXPECT_GE(Result().Number("underruns"), 1);
}

TEST_F(FaxsimLine, CallingRemoteRingsAndSendsItsPage) {
    std::string tiff = folder_.File("page.tif");
    ASSERT_TRUE(WriteTestPages(tiff, 1, 100));
    Start({"--mode", "call", "--tx", tiff, "--speed", "4", "--ident", "CALLER", "--timeout", "60"});
    ASSERT_EQ(Final("AT+FCLASS=1"), "OK");
    EXPECT_EQ(term_.ReadLine(kFrameMs).value_or(""), "RING");
    ASSERT_EQ(Final("ATA", kFrameMs), "CONNECT");
    // ATA went on as +FTH=3. CSI and DIS: V.27ter, V.29 and V.17, fine rows, 0 ms rows.
    SendFramesAfterConnect({Frame({0xFF, 0x03, 0x40}, IdentField("ANSWERER")), Frame({0xFF, 0x13, 0x80, 0x00, 0x6E, 0x70})});
    std::string result;
    Bytes tsi = ReceiveFrame(&result);
    ASSERT_GE(tsi.size(), 23u);
    EXPECT_EQ(tsi[2], 0x43);
    EXPECT_EQ(Bytes(tsi.begin() + 3, tsi.begin() + 23), IdentField("CALLER"));
    Bytes dcs = ReceiveCheckedFrame();
    ASSERT_GE(dcs.size(), 5u);
    EXPECT_EQ(dcs[2], 0x83);
    EXPECT_EQ(dcs[4] & 0x3C, 0x20) << "the remote chooses 14400 bit/s V.17";
    Bytes tcf = ReceiveHighSpeed("AT+FRM=145");
    EXPECT_GT(tcf.size(), 1000u);
    SendFrames({Frame({0xFF, 0x13, 0x84})});  // CFR
    Bytes page = ReceiveHighSpeed("AT+FRM=146");
    EXPECT_EQ(DecodedRows(page, folder_.File("decoded.tif")), 100);
    EXPECT_EQ(ReceiveCheckedFrame(), (Bytes{0xFF, 0x13, 0x2F}));  // EOP
    SendFrames({Frame({0xFF, 0x13, 0x8C})});  // MCF
    EXPECT_EQ(ReceiveCheckedFrame(), (Bytes{0xFF, 0x13, 0xFB}));  // DCN
    EXPECT_EQ(Final("ATH0"), "OK");

    RemoteResult remote = Result();
    EXPECT_EQ(remote.Number("completion"), T30_ERR_OK) << remote.Text("text");
    EXPECT_EQ(remote.Number("pages_tx"), 1);
    EXPECT_EQ(remote.Text("far_ident"), "ANSWERER");
}

// The caller-ID lines come between the first two rings, and only to a terminal that switched caller
// ID on.
TEST_F(FaxsimLine, CallerIdLinesComeBetweenTheFirstTwoRingsWhenSwitchedOn) {
    std::string tiff = folder_.File("page.tif");
    ASSERT_TRUE(WriteTestPages(tiff, 1, 100));
    struct Case {
        const char* switchOn;  // nullptr: caller ID stays off
        std::vector<std::string> lines;
    } cases[] = {
        {"AT#CID=1", {"RING", "DATE", "TIME", "NMBR = 5557654", "RING"}},
        {"AT+VCID=1", {"RING", "DATE", "TIME", "NMBR = 5557654", "RING"}},
        {nullptr, {"RING", "RING"}},
    };
    for (const Case& c : cases) {
        BenchProcess bench;
        std::string error;
        ASSERT_TRUE(bench.Start({"--mode", "call", "--tx", tiff, "--model", "class1-cid", "--caller-id", "5557654",
                                 "--rings", "2", "--speed", "8", "--timeout", "30"},
                                &error))
            << error;
        Terminal term;
        ASSERT_TRUE(term.Open(bench.Pty()));
        ASSERT_EQ(term.Command("ATE0", kCommandMs).back(), "OK");
        if (c.switchOn) {
            EXPECT_EQ(term.Command(c.switchOn, kCommandMs).back(), "OK") << c.switchOn;
        }
        std::vector<std::string> lines;
        for (size_t i = 0; i < c.lines.size(); ++i) {
            std::string line = term.ReadLine(kFrameMs).value_or("(none)");
            // The date and time are the wall clock's: only their keys are fixed.
            if (line.starts_with("DATE = ") || line.starts_with("TIME = ")) line = line.substr(0, 4);
            lines.push_back(line);
        }
        EXPECT_EQ(lines, c.lines) << (c.switchOn ? c.switchOn : "caller ID off");
    }
}

// A caller's number that would break the modem's lines, or is no number, is refused at the start,
// and so is caller ID on a modem model without it.
TEST(FaxsimOptions, CallerIdNeedsANumberAndAModelWithCallerId) {
    struct Case {
        const char* number;
        const char* model;
    } cases[] = {{"", "class1-cid"},
                 {"555\r\nRING", "class1-cid"},
                 {"NMBR=1", "class1-cid"},
                 {"123456789012345678901", "class1-cid"},
                 {"5557654", "class1"}};
    for (const Case& c : cases) {
        BenchProcess bench;
        std::string error;
        EXPECT_FALSE(bench.Start({"--mode", "call", "--tx", "/dev/null", "--model", c.model, "--caller-id", c.number,
                                  "--timeout", "5"},
                                 &error))
            << c.number << " " << c.model;
    }
}

TEST_F(FaxsimLine, LineCapSpoilsTrainingAboveIt) {
    Start({"--speed", "4", "--line-cap", "9600", "--timeout", "60"});
    ASSERT_EQ(Final("AT+FCLASS=1"), "OK");
    ASSERT_EQ(Final("ATD1", kFrameMs), "CONNECT");
    ASSERT_TRUE(term_.ReadFrameData(kFrameMs).has_value());  // CSI
    term_.ReadFinal(kCommandMs);
    ReceiveCheckedFrame();  // DIS
    struct Attempt {
        uint8_t rateBits;
        const char* command;
        int bytes;
        uint8_t answer;
    } attempts[] = {{0x20, "AT+FTM=145", 2700, 0x44}, {0x04, "AT+FTM=96", 1800, 0x84}};  // FTT, CFR
    for (const Attempt& a : attempts) {
        SendFrames({Frame({0xFF, 0x13, 0x83, 0x00, static_cast<uint8_t>(0x42 | a.rateBits), 0x00, 0x00})});
        SendHighSpeed(a.command, Bytes(a.bytes, 0x00));
        EXPECT_EQ(ReceiveCheckedFrame(), (Bytes{0xFF, 0x13, a.answer})) << a.command;
    }
    SendFrames({Frame({0xFF, 0x13, 0xFB})});
    EXPECT_EQ(Final("ATH0"), "OK");
    EXPECT_NE(Result().Number("completion"), T30_ERR_OK);
}

TEST_F(FaxsimLine, DialResultsReachTheTerminalAndAreNoSuccess) {
    struct Case {
        const char* option;
        const char* answer;
    } cases[] = {{"busy", "BUSY"}, {"no-answer", "NO ANSWER"}, {"no-dialtone", "NO DIALTONE"}};
    for (const Case& c : cases) {
        BenchProcess bench;
        std::string error;
        ASSERT_TRUE(bench.Start({"--dial-result", c.option, "--speed", "4", "--timeout", "30"}, &error));
        Terminal term;
        ASSERT_TRUE(term.Open(bench.Pty()));
        EXPECT_EQ(term.Command("AT+FCLASS=1", kCommandMs).back(), "OK");
        auto lines = term.Command("ATD123", kFrameMs);
        EXPECT_EQ(lines.empty() ? "" : lines.back(), c.answer);
        auto result = bench.WaitResult(10000);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->Number("completion"), -1) << c.option;
    }
}

// A line that takes several calls: each dial of the terminal, also after it closed and opened its
// end again, is answered, and the bench ends after the last.
TEST_F(FaxsimLine, ALineOfSeveralCallsAnswersEachDialThenEnds) {
    BenchProcess bench;
    std::string error;
    ASSERT_TRUE(bench.Start({"--dial-result", "busy", "--calls", "3", "--speed", "4", "--timeout", "60"}, &error));
    for (int call = 1; call <= 3; ++call) {
        Terminal term;
        ASSERT_TRUE(term.Open(bench.Pty())) << "call " << call;
        EXPECT_EQ(term.Command("AT+FCLASS=1", kCommandMs).back(), "OK");
        auto lines = term.Command("ATD555", kFrameMs);
        EXPECT_EQ(lines.empty() ? "" : lines.back(), "BUSY") << "call " << call;
    }
    EXPECT_EQ(bench.WaitExit(20000), 0);
    int dialled = 0;
    for (const std::string& line : bench.ReportLines()) dialled += line.rfind("CALL dialled", 0) == 0;
    EXPECT_EQ(dialled, 3);
}

// A terminal that opens and closes the port before it dials (as a modem detection does) makes a
// call that stays up: the remote's frames come after CONNECT.
TEST_F(FaxsimLine, ACallAfterThePortWasOpenedAndClosedStaysUp) {
    std::string error;
    ASSERT_TRUE(bench_.Start({"--speed", "4", "--ident", "REMOTE 9", "--timeout", "60"}, &error)) << error;
    {
        Terminal probe;
        ASSERT_TRUE(probe.Open(bench_.Pty()));
        EXPECT_EQ(probe.Command("ATI3", kCommandMs).back(), "OK");
    }
    // Time for the bench to see the terminal go.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(term_.Open(bench_.Pty()));
    ASSERT_EQ(Final("ATE0"), "OK");
    ASSERT_EQ(Final("AT+FCLASS=1"), "OK");
    ASSERT_EQ(Final("ATD1", kFrameMs), "CONNECT");
    ASSERT_TRUE(term_.ReadFrameData(kFrameMs).has_value()) << "no CSI: the call was dropped";
    term_.ReadFinal(kCommandMs);
    Bytes dis = ReceiveCheckedFrame();
    ASSERT_GE(dis.size(), 3u);
    EXPECT_EQ(dis[2], 0x80);
    EXPECT_EQ(Final("ATH0"), "OK");
    Result();
    for (const std::string& line : bench_.ReportLines()) EXPECT_NE(line, "CALL line dropped");
}

// No terminal: a second fax machine sends in the modem's place, the reference for the engine.
TEST_F(FaxsimLine, ReferenceModeCarriesTwoPagesBetweenTwoFaxMachinesWithEcm) {
    std::string tiff = folder_.File("pages.tif");
    std::string rx = folder_.File("rx.tif");
    ASSERT_TRUE(WriteTestPages(tiff, 2, 200));
    std::string error;
    ASSERT_TRUE(bench_.Spawn({"--reference", "--ecm", "--tx", tiff, "--rx", rx, "--ident", "REMOTE 4",
                              "--speed", "16", "--timeout", "60"}, &error)) << error;

    RemoteResult result = Result();
    EXPECT_EQ(result.Number("completion"), T30_ERR_OK) << result.Text("text");
    EXPECT_EQ(result.Number("pages_rx"), 2);
    EXPECT_EQ(result.Number("ecm"), 1);
    EXPECT_EQ(result.Text("far_ident"), "REFERENCE");
    EXPECT_EQ(bench_.WaitExit(10000), 0);
    EXPECT_EQ(TiffRows(rx), 200);
}

}  // namespace
}  // namespace faxsim
