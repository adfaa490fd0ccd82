// The bench's Class 2 and Class 2.0 modem: against efax, an independent Class 2 / 2.0 fax program,
// and driven from the terminal the way an engine drives it. The remote fax machine's report and
// libtiff's decoding of both ends judge the pages.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "tools/faxsim/faxsim_client.h"

namespace faxsim {
namespace {

constexpr int kRows = 300;  // rows of each test page (fine resolution)
constexpr int kEfaxHeaderRows = 20;  // efax puts a header band (blank with -h "") above each page
constexpr int kCommandMs = 10000;
constexpr int kCallMs = 60000;
constexpr uint8_t kDle = 0x10, kEtx = 0x03, kDc2 = 0x12;

using Bytes = std::vector<uint8_t>;
using Rows = std::vector<Bytes>;

struct Dialect {
    std::string name;  // the --class value and AT+FCLASS
    bool t32;          // Class 2.0
    std::string efaxOption;  // efax's option for the dialect (its manual: 0 is Class 2.0, 2 is Class 2)
    int rate = 14400;        // the remote's fastest modem
};

const Dialect kClass20{"2.0", true, "-o0"};
const Dialect kClass2{"2", false, "-o2"};
const Dialect kClass20At9600{"2.0", true, "-o0", 9600};
const Dialect kClass2At9600{"2", false, "-o2", 9600};

void PrintTo(const Dialect& dialect, std::ostream* out) { *out << "class " << dialect.name << " at " << dialect.rate; }

std::string DialectName(const testing::TestParamInfo<Dialect>& info) {
    return std::string(info.param.t32 ? "Class20" : "Class2") + "At" + std::to_string(info.param.rate);
}

// Every page of a TIFF file decoded by libtiff, black as set bits.
std::vector<Rows> DecodePages(const std::string& path) {
    std::vector<Rows> pages;
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif) return pages;
    do {
        uint32_t length = 0;
        uint16_t photometric = PHOTOMETRIC_MINISWHITE;
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &length);
        TIFFGetFieldDefaulted(tif, TIFFTAG_PHOTOMETRIC, &photometric);
        Rows rows(length, Bytes(static_cast<size_t>(TIFFScanlineSize(tif))));
        for (uint32_t y = 0; y < length; ++y) {
            if (TIFFReadScanline(tif, rows[y].data(), y, 0) < 0) break;
            if (photometric == PHOTOMETRIC_MINISBLACK)
                for (uint8_t& b : rows[y]) b = static_cast<uint8_t>(~b);
        }
        pages.push_back(std::move(rows));
    } while (TIFFReadDirectory(tif));
    TIFFClose(tif);
    return pages;
}

uint8_t Reversed(uint8_t b) {
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i) r = static_cast<uint8_t>(r | (((b >> i) & 1) << (7 - i)));
    return r;
}

// Each page's T.4 data as the line carries them (first bit in the least significant place),
// from the TIFF's single strip, with an RTC after the page's last row.
std::vector<Bytes> LinePages(const std::string& path) {
    std::vector<Bytes> pages;
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif) return pages;
    do {
        Bytes data(static_cast<size_t>(TIFFRawStripSize(tif, 0)));
        TIFFReadRawStrip(tif, 0, data.data(), static_cast<tmsize_t>(data.size()));
        // Six EOLs of 12 bits: 72 bits, nine bytes, the first bit first.
        Bytes rtc(9, 0);
        for (int eol = 0; eol < 6; ++eol) {
            const int one = eol * 12 + 11;
            rtc[one / 8] = static_cast<uint8_t>(rtc[one / 8] | (1 << (one % 8)));
        }
        data.insert(data.end(), rtc.begin(), rtc.end());
        pages.push_back(std::move(data));
    } while (TIFFReadDirectory(tif));
    TIFFClose(tif);
    return pages;
}

// Page data received from the modem as a one-page TIFF (so that libtiff decodes it).
bool WriteReceivedPage(const std::string& path, const Bytes& data, bool msbFirst) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif) return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 1728);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kRows);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
    TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, 0);
    TIFFSetField(tif, TIFFTAG_FILLORDER, msbFirst ? FILLORDER_MSB2LSB : FILLORDER_LSB2MSB);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, kRows);
    const bool ok = TIFFWriteRawStrip(tif, 0, const_cast<uint8_t*>(data.data()), static_cast<tmsize_t>(data.size())) >= 0;
    TIFFClose(tif);
    return ok;
}

bool Blank(const Bytes& row) {
    for (uint8_t b : row)
        if (b) return false;
    return true;
}

// The pages a receiver got, against the source: `top` blank rows above each page, then the
// source rows exactly.
void ExpectPagesEqual(const std::vector<Rows>& got, const std::vector<Rows>& source, size_t top) {
    ASSERT_EQ(got.size(), source.size());
    for (size_t p = 0; p < got.size(); ++p) {
        ASSERT_EQ(got[p].size(), source[p].size() + top) << "page " << p + 1;
        for (size_t y = 0; y < top; ++y) EXPECT_TRUE(Blank(got[p][y])) << "page " << p + 1 << " row " << y;
        size_t differing = 0;
        for (size_t y = 0; y < source[p].size(); ++y) differing += got[p][y + top] != source[p][y];
        EXPECT_EQ(differing, 0u) << "page " << p + 1;
    }
}

bool Has(const std::vector<std::string>& lines, const std::string& prefix) {
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0) return true;
    return false;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + " | ";
    return text;
}

class Class2Line : public ::testing::TestWithParam<Dialect> {
protected:
    void SetUp() override {
        source_ = folder_.File("source.tif");
        ASSERT_TRUE(WriteTestPages(source_, 2, kRows));
        sourcePages_ = DecodePages(source_);
        ASSERT_EQ(sourcePages_.size(), 2u);
    }

    void StartBench(std::vector<std::string> options) {
        options.insert(options.begin(), {"--class", GetParam().name});
        std::string error;
        ASSERT_TRUE(bench_.Start(options, &error)) << error;
    }

    // efax on the bench's line, to its end; its exit status (0 success).
    int RunEfax(const std::string& arguments) {
        const std::string log = folder_.File("efax.log");
        const std::string command = "timeout 170 efax -d " + bench_.Pty() + " " + GetParam().efaxOption +
                                    " -x " + folder_.File("lock") + " -v ewin " + arguments + " > " + log + " 2>&1";
        const int status = std::system(command.c_str());
        std::ifstream in(log);
        efaxLog_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    void OpenTerminal() {
        ASSERT_TRUE(term_.Open(bench_.Pty()));
        ASSERT_EQ(Final("ATE0"), "OK");
        ASSERT_EQ(Final("AT+FCLASS=" + GetParam().name), "OK");
    }

    std::string Final(const std::string& command, int timeoutMs = kCommandMs, std::vector<std::string>* lines = nullptr) {
        auto got = term_.Command(command, timeoutMs);
        if (lines) *lines = got;
        return got.empty() ? "(no answer)" : got.back();
    }

    // The lines up to the next final result, the final one last.
    std::vector<std::string> ReadToFinal(int timeoutMs) {
        std::vector<std::string> lines;
        if (!term_.ReadFinal(timeoutMs, &lines)) lines.push_back("(no answer)");
        return lines;
    }

    // Pages received with +FDR, DC2 and the data up to DLE ETX, each page's report checked, then
    // the call's end; the pages as libtiff decodes them.
    void ReceivePages(int count, std::vector<Rows>* got) {
        const bool t32 = GetParam().t32;
        std::vector<std::string> lines;
        for (int page = 0; page < count; ++page) {
            ASSERT_EQ(Final("AT+FDR", kCallMs, &lines), "CONNECT") << Joined(lines);
            ASSERT_TRUE(term_.Write(std::string(1, static_cast<char>(kDc2))));
            auto data = term_.ReadFrameData(kCallMs);
            ASSERT_TRUE(data.has_value());
            lines = ReadToFinal(kCallMs);
            ASSERT_EQ(lines.back(), "OK") << Joined(lines);
            EXPECT_TRUE(Has(lines, Report("+FPTS:1,300,0", "+FPS:1,300,0"))) << Joined(lines);
            EXPECT_TRUE(Has(lines, page + 1 < count ? "+FET:0" : "+FET:2")) << Joined(lines);
            // Class 2 modems hand received data over with the first bit in the most significant place.
            const std::string file = folder_.File("got" + std::to_string(page) + ".tif");
            ASSERT_TRUE(WriteReceivedPage(file, *data, !t32));
            auto decoded = DecodePages(file);
            ASSERT_EQ(decoded.size(), 1u);
            got->push_back(decoded[0]);
        }
        ASSERT_EQ(Final("AT+FDR", kCallMs, &lines), "OK") << Joined(lines);
        EXPECT_TRUE(Has(lines, Report("+FHNG:0", "+FHS:00"))) << Joined(lines);
    }

    // The remote's two pages received whole, and the remote's own report of them.
    void ReceiveTheRemotesTwoPages() {
        std::vector<Rows> got;
        ReceivePages(2, &got);
        ExpectPagesEqual(got, sourcePages_, 0);
        auto result = bench_.WaitResult(20000);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->Number("completion"), 0) << result->Text("text");
        EXPECT_EQ(result->Number("pages_tx"), 2);
    }

    std::string Report(const char* class2, const char* class20) const { return GetParam().t32 ? class20 : class2; }

    TempFolder folder_;
    std::string source_;
    std::vector<Rows> sourcePages_;
    BenchProcess bench_;
    Terminal term_;
    std::string efaxLog_;
};


// efax, a Class 2 / 2.0 fax program of its own, is the modem's reference peer.
class Class2Efax : public Class2Line {};

TEST_P(Class2Efax, SendsTwoFinePagesThatArrivePixelEqual) {
    const std::string rx = folder_.File("rx.tif");
    StartBench({"--mode", "answer", "--rx", rx, "--timeout", "170", "--max-rate", std::to_string(GetParam().rate)});
    // efax takes raw T.4 files with the first bit in the most significant place, one per page.
    std::string files;
    auto pages = LinePages(source_);
    for (size_t p = 0; p < pages.size(); ++p) {
        const std::string file = folder_.File("page" + std::to_string(p + 1) + ".g3");
        std::ofstream out(file, std::ios::binary);
        for (uint8_t b : pages[p]) out.put(static_cast<char>(Reversed(b)));
        files += " " + file;
    }
    ASSERT_EQ(RunEfax("-h \"\" -l 4711 -t 123" + files), 0) << efaxLog_;
    auto result = bench_.WaitResult(20000);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->Number("completion"), 0) << result->Text("text");
    EXPECT_EQ(result->Number("pages_rx"), 2);
    EXPECT_EQ(result->Number("rate"), GetParam().rate);
    EXPECT_EQ(result->Text("far_ident"), "4711");
    ExpectPagesEqual(DecodePages(rx), sourcePages_, kEfaxHeaderRows);
}

TEST_P(Class2Efax, ReceivesTwoFinePagesPixelEqual) {
    StartBench({"--mode", "call", "--tx", source_, "--timeout", "170", "--max-rate", std::to_string(GetParam().rate)});
    // The modem answers the first ring itself (S0=1); efax waits for its answer (-w).
    const std::string prefix = folder_.File("got");
    ASSERT_EQ(RunEfax("-iS0=1 -w -r " + prefix), 0) << efaxLog_;
    auto result = bench_.WaitResult(20000);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->Number("completion"), 0) << result->Text("text");
    EXPECT_EQ(result->Number("pages_tx"), 2);
    EXPECT_EQ(result->Number("rate"), GetParam().rate);
    std::vector<Rows> got;
    for (const char* suffix : {".001", ".002"}) {
        auto page = DecodePages(prefix + suffix);
        ASSERT_EQ(page.size(), 1u) << suffix << "\n" << efaxLog_;
        got.push_back(page[0]);
    }
    ExpectPagesEqual(got, sourcePages_, 0);
    EXPECT_EQ(efaxLog_.find("reception errors"), std::string::npos) << efaxLog_;
}

// The engine's way of sending: parameters, dial, then per page +FDT, data, and the page's end.
// The modem's buffer is small: it holds the terminal off with XOFF while the line catches up.
TEST_P(Class2Line, TerminalSendsTwoPagesAt9600) {
    const std::string rx = folder_.File("rx.tif");
    StartBench({"--mode", "answer", "--rx", rx, "--speed", "2", "--tx-buffer", "2048"});
    OpenTerminal();
    const bool t32 = GetParam().t32;
    ASSERT_EQ(Final(t32 ? "AT+FIS=1,3,0,2,0,0,0,0" : "AT+FDCC=1,3,0,2,0,0,0,0"), "OK");
    ASSERT_EQ(Final(t32 ? "AT+FBO=0;+FCR=1;+FNR=1,1,1,0;+FLO=1" : "AT+FBOR=0;+FCR=1"), "OK");
    ASSERT_EQ(Final(std::string(t32 ? "AT+FLI=" : "AT+FLID=") + "\"              ENGINE\""), "OK");
    std::vector<std::string> lines;
    ASSERT_EQ(Final("ATD123", kCallMs, &lines), "OK") << Joined(lines);
    EXPECT_TRUE(Has(lines, Report("+FCON", "+FCO"))) << Joined(lines);
    EXPECT_TRUE(Has(lines, Report("+FCSI:\"              FAXSIM\"", "+FCI:\"              FAXSIM\""))) << Joined(lines);
    EXPECT_TRUE(Has(lines, Report("+FDIS:1,5,0,2,", "+FIS:1,5,0,2,"))) << Joined(lines);

    auto pages = LinePages(source_);
    for (size_t p = 0; p < pages.size(); ++p) {
        const bool last = p + 1 == pages.size();
        ASSERT_EQ(Final("AT+FDT", kCallMs, &lines), "CONNECT") << Joined(lines);
        if (p == 0) {
            EXPECT_TRUE(Has(lines, Report("+FDCS:1,3,0,2,0,0,0,", "+FCS:1,3,0,2,0,0,0,"))) << Joined(lines);
        }
        // The engine's lead-in before the page's first EOL: fill and the EOL's end.
        std::string data = std::string(80, '\0') + '\x80' + Shielded(pages[p]);
        data += static_cast<char>(kDle);
        if (t32) {
            data += last ? '.' : ',';
            term_.SetSoftwareFlow(true);
            ASSERT_TRUE(term_.Write(data));
            term_.SetSoftwareFlow(false);
            lines = ReadToFinal(kCallMs);
            EXPECT_TRUE(Has(lines, "+FPS:1")) << Joined(lines);
            if (last) {
                EXPECT_TRUE(Has(lines, "+FHS:00")) << Joined(lines);
            }
        } else {
            data += static_cast<char>(kEtx);
            term_.SetSoftwareFlow(true);
            ASSERT_TRUE(term_.Write(data));
            term_.SetSoftwareFlow(false);
            ASSERT_EQ(ReadToFinal(kCallMs).back(), "OK");
            ASSERT_EQ(Final(last ? "AT+FET=2" : "AT+FET=0", kCallMs, &lines), "OK") << Joined(lines);
            EXPECT_TRUE(Has(lines, "+FPTS:1")) << Joined(lines);
            if (last) {
                EXPECT_TRUE(Has(lines, "+FHNG:0")) << Joined(lines);
            }
        }
        ASSERT_EQ(lines.back(), "OK") << Joined(lines);
    }
    auto result = bench_.WaitResult(20000);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->Number("completion"), 0) << result->Text("text");
    EXPECT_EQ(result->Number("pages_rx"), 2);
    EXPECT_EQ(result->Number("rate"), 9600);
    EXPECT_EQ(result->Text("far_ident"), "ENGINE");
    EXPECT_GT(result->Number("holds"), 0);
    ExpectPagesEqual(DecodePages(rx), sourcePages_, 0);
}

// The engine's way of receiving: answer, then per page +FDR, DC2, the data, the page's report.
TEST_P(Class2Line, TerminalReceivesTwoPagesAt14400) {
    StartBench({"--mode", "call", "--tx", source_, "--speed", "2"});
    OpenTerminal();
    const bool t32 = GetParam().t32;
    ASSERT_EQ(Final(t32 ? "AT+FIS=1,5,0,2,0,0,0,0" : "AT+FDCC=1,5,0,2,0,0,0,0"), "OK");
    std::optional<std::string> ring;
    for (int i = 0; i < 5 && ring != "RING"; ++i) ring = term_.ReadLine(kCommandMs);
    ASSERT_EQ(ring, "RING");
    std::vector<std::string> lines;
    ASSERT_EQ(Final("ATA", kCallMs, &lines), "OK") << Joined(lines);
    EXPECT_TRUE(Has(lines, Report("+FCON", "+FCO"))) << Joined(lines);
    EXPECT_TRUE(Has(lines, Report("+FTSI:\"              FAXSIM\"", "+FTI:\"              FAXSIM\""))) << Joined(lines);
    EXPECT_TRUE(Has(lines, Report("+FDCS:1,5,0,", "+FCS:1,5,0,"))) << Joined(lines);

    ReceiveTheRemotesTwoPages();
}

// Polling: the terminal asks for it before dialling; the remote offers its document, and the
// pages come as in a reception.
TEST_P(Class2Line, TerminalPollsTwoPagesFromTheRemote) {
    StartBench({"--mode", "answer", "--tx", source_, "--rx", folder_.File("rx.tif"), "--speed", "2"});
    OpenTerminal();
    const bool t32 = GetParam().t32;
    ASSERT_EQ(Final(t32 ? "AT+FSP=1" : "AT+FSPL=1"), "OK");
    ASSERT_EQ(Final(std::string(t32 ? "AT+FPI=" : "AT+FCIG=") + "\"              POLLER\""), "OK");
    std::vector<std::string> lines;
    ASSERT_EQ(Final("ATD123", kCallMs, &lines), "OK") << Joined(lines);
    EXPECT_TRUE(Has(lines, Report("+FPOLL", "+FPO"))) << Joined(lines);
    ReceiveTheRemotesTwoPages();
}

// The terminal judges a received page bad: its verdict, not the modem's, answers the sender (RTN),
// and the call goes on to its end.
TEST_P(Class2Line, TerminalVerdictOnAPageIsTheAnswerTheSenderGets) {
    StartBench({"--mode", "call", "--tx", source_, "--speed", "2"});
    OpenTerminal();
    const bool t32 = GetParam().t32;
    std::optional<std::string> ring;
    for (int i = 0; i < 5 && ring != "RING"; ++i) ring = term_.ReadLine(kCommandMs);
    ASSERT_EQ(ring, "RING");
    std::vector<std::string> lines;
    ASSERT_EQ(Final("ATA", kCallMs, &lines), "OK") << Joined(lines);
    bool last = false;
    for (int page = 0; page < 4 && !last; ++page) {
        ASSERT_EQ(Final("AT+FDR", kCallMs, &lines), "CONNECT") << Joined(lines);
        ASSERT_TRUE(term_.Write(std::string(1, static_cast<char>(kDc2))));
        ASSERT_TRUE(term_.ReadFrameData(kCallMs).has_value());
        lines = ReadToFinal(kCallMs);
        ASSERT_EQ(lines.back(), "OK") << Joined(lines);
        EXPECT_TRUE(Has(lines, Report("+FPTS:1,", "+FPS:1,"))) << "the modem found the page good: " << Joined(lines);
        last = Has(lines, "+FET:2");
        if (page == 0) {
            ASSERT_EQ(Final(t32 ? "AT+FPS=2" : "AT+FPTS=2"), "OK");
        }
    }
    ASSERT_TRUE(last);
    ASSERT_EQ(Final("AT+FDR", kCallMs, &lines), "OK") << Joined(lines);
    EXPECT_TRUE(Has(lines, Report("+FHNG:0", "+FHS:00"))) << Joined(lines);
    std::vector<std::string> answers;
    for (const RemoteFrame& frame : bench_.Frames())
        if (frame.direction == "rx" && (frame.name == "MCF" || frame.name == "RTN")) answers.push_back(frame.name);
    ASSERT_FALSE(answers.empty());
    EXPECT_EQ(answers.front(), "RTN");
    EXPECT_EQ(answers.back(), "MCF");
}

// The terminal breaks the session off (a rate below its minimum, a user's break): the modem ends
// it, tells the hang-up as aborted, and the remote's call does not end well.
TEST_P(Class2Line, TerminalAbortEndsTheSession) {
    StartBench({"--mode", "answer", "--speed", "2"});
    OpenTerminal();
    std::vector<std::string> lines;
    ASSERT_EQ(Final("ATD123", kCallMs, &lines), "OK") << Joined(lines);
    ASSERT_EQ(Final(GetParam().t32 ? "AT+FKS" : "AT+FK", kCommandMs, &lines), "OK") << Joined(lines);
    EXPECT_TRUE(Has(lines, Report("+FHNG:2", "+FHS:02"))) << Joined(lines);
    EXPECT_EQ(Final("AT+FDT"), "ERROR") << "no session after the abort";
    auto result = bench_.WaitResult(kCallMs);
    ASSERT_TRUE(result.has_value());
    EXPECT_NE(result->Number("completion"), 0);
    EXPECT_EQ(result->Number("pages_rx"), 0);
}

// Two documents on one call: the first ends with EOM (DLE ; or +FET=1), the modem negotiates
// anew, and the second follows.
TEST_P(Class2Line, TerminalSendsTwoDocumentsOnOneCall) {
    const std::string rx = folder_.File("rx.tif");
    StartBench({"--mode", "answer", "--rx", rx, "--speed", "2"});
    OpenTerminal();
    const bool t32 = GetParam().t32;
    std::vector<std::string> lines;
    ASSERT_EQ(Final("ATD123", kCallMs, &lines), "OK") << Joined(lines);
    auto pages = LinePages(source_);
    for (size_t p = 0; p < pages.size(); ++p) {
        const bool last = p + 1 == pages.size();
        ASSERT_EQ(Final("AT+FDT", kCallMs, &lines), "CONNECT") << Joined(lines);
        // Each document's session parameters are told before its first page.
        EXPECT_TRUE(Has(lines, Report("+FDCS:", "+FCS:"))) << Joined(lines);
        std::string data = Shielded(pages[p]);
        data += static_cast<char>(kDle);
        if (t32) {
            data += last ? '.' : ';';
            ASSERT_TRUE(term_.Write(data));
            lines = ReadToFinal(kCallMs);
        } else {
            data += static_cast<char>(kEtx);
            ASSERT_TRUE(term_.Write(data));
            ASSERT_EQ(ReadToFinal(kCallMs).back(), "OK");
            ASSERT_EQ(Final(last ? "AT+FET=2" : "AT+FET=1", kCallMs, &lines), "OK") << Joined(lines);
        }
        ASSERT_EQ(lines.back(), "OK") << Joined(lines);
        EXPECT_TRUE(Has(lines, Report("+FPTS:1", "+FPS:1"))) << Joined(lines);
    }
    EXPECT_TRUE(Has(lines, Report("+FHNG:0", "+FHS:00"))) << Joined(lines);
    auto result = bench_.WaitResult(20000);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->Number("completion"), 0) << result->Text("text");
    size_t eom = 0;
    for (const RemoteFrame& frame : bench_.Frames()) eom += frame.direction == "rx" && frame.name == "EOM";
    EXPECT_EQ(eom, 1u);
    auto got = DecodePages(rx);
    ASSERT_FALSE(got.empty());
    size_t rows = 0;
    for (const Rows& page : got) rows += page.size();
    EXPECT_EQ(rows, 2u * kRows) << "both documents' pages arrived";
}

TEST_P(Class2Line, BusyLineAnswersBusy) {
    StartBench({"--mode", "answer", "--dial-result", "busy"});
    OpenTerminal();
    EXPECT_EQ(Final("ATD123", kCallMs), "BUSY");
}

// A remote that takes the call and refuses it in phase B: the page start ends with a hang-up
// code other than a normal end, and ERROR.
TEST_P(Class2Line, RemoteThatRefusesEndsThePageStartWithAnError) {
    StartBench({"--mode", "answer", "--refuse", "--speed", "2"});
    OpenTerminal();
    std::vector<std::string> lines;
    ASSERT_EQ(Final("ATD123", kCallMs, &lines), "OK") << Joined(lines);
    EXPECT_EQ(Final("AT+FDT", kCallMs, &lines), "ERROR") << Joined(lines);
    EXPECT_TRUE(Has(lines, Report("+FHNG:", "+FHS:"))) << Joined(lines);
    EXPECT_FALSE(Has(lines, Report("+FHNG:0", "+FHS:00"))) << Joined(lines);
    auto result = bench_.WaitResult(kCallMs);
    ASSERT_TRUE(result.has_value());
    EXPECT_NE(result->Number("completion"), 0);
    EXPECT_EQ(result->Number("pages_rx"), 0);
}

// The line goes dead during the first page: the page's end gets no answer from the remote, and
// the modem says so with a hang-up code and ERROR.
TEST_P(Class2Line, LineCutMidPageEndsThePageWithAnError) {
    StartBench({"--mode", "answer", "--cut", "1500", "--speed", "4"});
    OpenTerminal();
    std::vector<std::string> lines;
    ASSERT_EQ(Final("ATD123", kCallMs, &lines), "OK") << Joined(lines);
    ASSERT_EQ(Final("AT+FDT", kCallMs, &lines), "CONNECT") << Joined(lines);
    auto pages = LinePages(source_);
    std::string shielded = Shielded(pages[0]);
    shielded += static_cast<char>(kDle);
    if (GetParam().t32) {
        shielded += ',';
        ASSERT_TRUE(term_.Write(shielded));
    } else {
        shielded += static_cast<char>(kEtx);
        ASSERT_TRUE(term_.Write(shielded));
        ASSERT_EQ(ReadToFinal(kCallMs).back(), "OK");
        ASSERT_TRUE(term_.Write("AT+FET=0\r"));
    }
    lines = ReadToFinal(kCallMs);
    EXPECT_EQ(lines.back(), "ERROR") << Joined(lines);
    EXPECT_TRUE(Has(lines, Report("+FHNG:52", "+FHS:52"))) << Joined(lines);
    EXPECT_FALSE(Has(lines, Report("+FPTS:", "+FPS:"))) << Joined(lines);
}

// The remote's modems go no faster than 9600: the modem reports what the remote offers and
// what the session runs at, and the page received comes through whole.
TEST_P(Class2Line, RemoteAt9600SendsAPageTheTerminalReceives) {
    StartBench({"--mode", "call", "--tx", source_, "--max-rate", "9600", "--speed", "2"});
    OpenTerminal();
    std::optional<std::string> ring;
    for (int i = 0; i < 5 && ring != "RING"; ++i) ring = term_.ReadLine(kCommandMs);
    ASSERT_EQ(ring, "RING");
    std::vector<std::string> lines;
    ASSERT_EQ(Final("ATA", kCallMs, &lines), "OK") << Joined(lines);
    EXPECT_TRUE(Has(lines, Report("+FDCS:1,3,", "+FCS:1,3,"))) << Joined(lines);
    ASSERT_EQ(Final("AT+FDR", kCallMs, &lines), "CONNECT") << Joined(lines);
    ASSERT_TRUE(term_.Write(std::string(1, static_cast<char>(kDc2))));
    auto data = term_.ReadFrameData(kCallMs);
    ASSERT_TRUE(data.has_value());
    lines = ReadToFinal(kCallMs);
    EXPECT_TRUE(Has(lines, "+FET:0")) << Joined(lines);
    const std::string file = folder_.File("got.tif");
    ASSERT_TRUE(WriteReceivedPage(file, *data, !GetParam().t32));
    auto decoded = DecodePages(file);
    ASSERT_EQ(decoded.size(), 1u);
    ExpectPagesEqual(decoded, {sourcePages_[0]}, 0);
}

// What the modem offers and how it takes its parameters, without a call.
TEST_P(Class2Line, ClassesParametersAndRangesWithoutACall) {
    StartBench({"--mode", "answer"});
    ASSERT_TRUE(term_.Open(bench_.Pty()));
    ASSERT_EQ(Final("ATE0"), "OK");
    const bool t32 = GetParam().t32;
    std::vector<std::string> lines;
    ASSERT_EQ(Final("AT+FCLASS=?", kCommandMs, &lines), "OK");
    EXPECT_EQ(lines.front(), t32 ? "0,2.0" : "0,2");
    EXPECT_EQ(Final("AT+FCLASS=1"), "ERROR");
    EXPECT_EQ(Final(t32 ? "AT+FCLASS=2" : "AT+FCLASS=2.0"), "ERROR");
    EXPECT_EQ(Final(t32 ? "AT+FIS?" : "AT+FDIS?"), "ERROR") << "fax commands wait for the fax class";
    // No voice: the voice modems' '#' commands are refused, with no number before the answer.
    EXPECT_EQ(Final("AT#CLS=?", kCommandMs, &lines), "ERROR");
    EXPECT_EQ(lines.size(), 1u) << lines.front();
    EXPECT_EQ(Final("AT#CLS=8"), "ERROR");
    EXPECT_EQ(Final("AT#CLS?"), "ERROR");
    // The way an engine's modem set-up selects the class: the port's flow control first.
    ASSERT_EQ(Final("AT+IFC=1,1;+FCLASS=" + GetParam().name), "OK");
    ASSERT_EQ(Final("AT+FCLASS?", kCommandMs, &lines), "OK");
    EXPECT_EQ(lines.front(), GetParam().name);
    // The other dialect's names are not this modem's.
    EXPECT_EQ(Final(t32 ? "AT+FDCC=1,5,0,2,0,0,0,0" : "AT+FCC=1,5,0,2,0,0,0,0"), "ERROR");
    const std::string fis = t32 ? "AT+FIS" : "AT+FDIS";
    ASSERT_EQ(Final(fis + "=0,3", kCommandMs), "OK");
    ASSERT_EQ(Final(fis + "?", kCommandMs, &lines), "OK");
    EXPECT_EQ(lines.front(), "0,3,0,2,0,0,0,0");
    EXPECT_EQ(Final(fis + "=0,9"), "ERROR") << "no such rate";
    ASSERT_EQ(Final(fis + "=?", kCommandMs, &lines), "OK");
    EXPECT_EQ(lines.front(), "(0-1),(0-5),(0-2),(0-2),(0-1),(0-2),(0-1),(0-7)");
    const std::string id = t32 ? "AT+FLI" : "AT+FLID";
    EXPECT_EQ(Final(id + "=\"12345678901234567890X\""), "ERROR") << "longer than 20";
    ASSERT_EQ(Final(id + "=\"+49 30 1234\""), "OK");
    ASSERT_EQ(Final(id + "?", kCommandMs, &lines), "OK");
    EXPECT_EQ(lines.front(), "\"+49 30 1234\"");
    ASSERT_EQ(Final(t32 ? "AT+FBO=1;+FCR=1;+FNR=1,1,1,0;+FLO=2;+FMS=3;+FIE=0;+FCQ=1,0;+FAA=0"
                        : "AT+FBOR=1;+FCR=1;+FMINSP=3;+FCQ=1;+FAA=0"),
              "OK");
    ASSERT_EQ(Final(t32 ? "AT+FBO?" : "AT+FBOR?", kCommandMs, &lines), "OK");
    EXPECT_EQ(lines.front(), "1");
    EXPECT_EQ(Final("AT+FDT"), "ERROR") << "no call";
    EXPECT_EQ(Final("AT+FDR"), "ERROR") << "no call";
}

INSTANTIATE_TEST_SUITE_P(Dialects, Class2Line, ::testing::Values(kClass20, kClass2), DialectName);
INSTANTIATE_TEST_SUITE_P(Dialects, Class2Efax, ::testing::Values(kClass20, kClass2, kClass20At9600, kClass2At9600),
                         DialectName);

}  // namespace
}  // namespace faxsim
