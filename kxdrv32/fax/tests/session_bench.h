// Test pieces for the Class 1 sessions: a line that dials and answers through the modem port, the
// pages of a TIFF to send (coded by the engine library's line coder), a received document kept as
// the raw page data the modem delivered, and TIFF helpers to compare page pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "kxdrv32/fax/fax_call.h"
#include "kxdrv32/fax/tests/serial_fax_port.h"
#include "kxdrv32/voice/modem_call_line.h"
#include "tools/faxsim/faxsim_client.h"

struct LineContext;

namespace fax::test {

using Row = std::vector<uint8_t>;  // 216 bytes, bit 7 of byte 0 leftmost, 1 = black
using PageRows = std::vector<Row>;

// A TIFF of `pages` fax pages (1728 wide, MH, fine rows unless `standard`) whose pixels differ
// from their bit-reversed and shifted forms, so a bit-order or row fault cannot go unseen.
bool WritePatternTiff(const std::string& path, int pages, int rows, bool standard = false);
// The rows of one page (1-based) of a TIFF, decoded by libtiff; empty when it cannot be read.
PageRows ReadTiffPage(const std::string& path, int page);
int TiffPageCount(const std::string& path);
// The page's rows at standard resolution: every second row of a fine page.
PageRows StandardRows(const PageRows& fine);
// The rows of the header band above `page` in `sent`: `sent` is a band holding some black pixel
// followed by `page` pixel for pixel. 0 when `sent` is the page alone; -1 when it is neither.
int HeaderBandRows(const PageRows& sent, const PageRows& page);

// The page's rows coded by the engine library's MH coder, each row followed by its EOL and at
// least `minBits` long; with `framed`, an EOL in front and the RTC behind, as a page travels.
std::vector<uint8_t> CodedRows(const PageRows& rows, int minBits, bool framed);

// The line of a test: dials, waits for rings and hangs up through the modem port as the engine's
// line does, and keeps what the session showed.
class BenchLine : public voice::ModemCallLine {
public:
    explicit BenchLine(FaxLink& link) : ModemCallLine(link) { waitSettings.ringLimitOfType.fill(1); }

    void ShowState(int mode, int phase) override;
    void ShowPage(const PageDisplay& page) override { pagesShown.push_back(page); }
    int HangUp() override {
        hungUp = true;
        return ModemCallLine::HangUp();
    }
    void EndDocument(const std::string& file, int32_t result, int32_t pages) override {
        documentsEnded.push_back({file, result, pages});
        documentSteps.push_back("ended " + file);
    }
    void ReceivedFileKept(const std::string& file) override { documentSteps.push_back("kept " + file); }
    void PrintReceivedPage(const std::string&, int page) override { pageEvents.push_back("print " + std::to_string(page)); }
    void CreateViewMapping() override { pageEvents.push_back("view"); }
    void CloseViewMapping() override { pageEvents.push_back("view end"); }

    struct EndedDocument {
        std::string file;
        int32_t result;
        int32_t pages;
    };
    std::vector<int> phases;
    std::vector<int> modes;
    std::vector<PageDisplay> pagesShown;
    std::vector<EndedDocument> documentsEnded;
    std::vector<std::string> documentSteps;  // "kept <file>" and "ended <file>" in their order
    std::vector<std::string> pageEvents;  // page views made and ended, pages printed
    bool hungUp = false;
};

// Pages of TIFF files to send, coded line by line by the engine library's MH coder with the
// session's minimum line length, at the resolution the session agreed.
class TiffSendPages : public SendPages {
public:
    explicit TiffSendPages(FaxLink& link) : link_(link) {}
    int CheckDocument(const std::string& file, int firstPage) override;
    int PageCount() override { return pageCount_; }
    int LoadPage(const std::string& file, int page) override;
    int SendPageData(CodedPageOutput* ecm) override;
    int PageLines() override { return lines_; }

    std::vector<std::pair<std::string, int>> loaded;  // file and page of every load, in order

private:
    FaxLink& link_;
    int pageCount_ = 0;
    int lines_ = 0;
    PageRows rows_;
};

// A received document kept in memory as the page data the modem delivered; written as a TIFF
// (the data as it came, MH least significant bit first) when the test asks.
class RawReceivePages : public ReceivePages {
public:
    RawReceivePages(FaxLink& link, std::string folder) : link_(link), folder_(std::move(folder)) {}
    int CreateFile() override;
    bool HasFile() override { return open_; }
    std::string FilePath() override { return path_; }
    int BeginPage() override;
    int ReceivePageData() override;
    int WritePage() override;
    void FinishPage() override {}
    ReceivedPageFacts Facts() override;
    int DiscardPage() override;
    void DeleteFile() override;
    void CloseDocument() override;

    // Every document of the call: its file and pages (raw MH data), in order; the one open last
    // included.
    struct Document {
        std::string path;
        std::vector<std::vector<uint8_t>> pages;
        std::vector<int> fine;
    };
    std::vector<Document> documents;
    // Writes each document's pages as a TIFF at its path.
    bool WriteFiles();

private:
    FaxLink& link_;
    std::string folder_;
    std::string path_;
    bool open_ = false;
    bool written_ = true;  // the page in progress is stored
    std::vector<uint8_t> page_;
    int lines_ = 0;
    int documentBytes_ = 0;
};

// The engine's end of a faxsim call: COM `comPort` on the bench's pseudo-terminal (its clock as
// fast as the bench's line), and a fax call on a test line with TIFF pages to send and a received
// document kept in `folder`, its station id "ENGINE 1", its modem good for 14400 bit/s both ways.
// Echo off and Class 1, as the line's modem initialisation leaves a faxsim modem: empty, or what
// went wrong.
std::string PrepareClass1Modem(FaxLink& link);

// The modem layer's set-up of a line thread's job (LineJobCalls::modemInitialize), as far as a
// line on the bench needs it: echo off and Class 1, or for the classes 2, 2.0 and 2.1 the line's
// own probe of that class. The class code, or a negative result.
int PrepareBenchModem(LineContext* ctx, int faxClass, int chip);

struct EngineEnd {
    EngineEnd(int comPort, const std::string& pty, const std::string& folder, double lineSpeed = 1);
    // Echo off and Class 1, as the line's modem initialisation leaves the modem: empty, or what
    // went wrong.
    std::string PrepareModem();
    std::string SessionLog() const;

    SerialFaxPort port;
    FaxSessionParams session{};
    FaxLink link{port, session};
    BenchLine line{link};
    TiffSendPages sendPages{link};
    RawReceivePages receivePages;
    FaxCall call{link, line};
};

// Lines of MH page data (EOL-delimited rows holding data) and whether six EOLs in a row (RTC)
// ended it.
struct MhScan {
    int lines = 0;
    bool rtc = false;
};
MhScan ScanMhData(const std::vector<uint8_t>& data);

// The remote's result of the call, waited for up to 30 s; a remote that reports none fails the test.
inline faxsim::RemoteResult AwaitRemoteResult(faxsim::BenchProcess& bench) {
    auto result = bench.WaitResult(30000);
    EXPECT_TRUE(result.has_value()) << "the remote reported no result";
    return result.value_or(faxsim::RemoteResult{});
}

}  // namespace fax::test
