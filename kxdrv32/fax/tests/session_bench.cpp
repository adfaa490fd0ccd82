#include "kxdrv32/fax/tests/session_bench.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "kxcore32/kxcore32.h"
#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/modem/line_fax_port.h"
#include "kxdrv32/core/modem/modem_detect.h"
#include "kxdrv32/core/modem/modem_port.h"
#include "kxdrv32/fax/class1_frames.h"
#include "kxdrv32/fax/fax_pages.h"
#include "kxdrv32/fax/fax_port.h"
#include "kxdrv32/fax/hdlc_frames.h"
#include "kxdrv32/fax/session_parameters.h"
#include "kxdrv32/fax/t30_protocol.h"

namespace fax::test {
namespace {

constexpr int kRowBytes = 216;
constexpr int kDataByteTicks = 162;
constexpr int kFinalAnswerTicks = 18;


uint8_t Reversed(uint8_t b) {
    b = static_cast<uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = static_cast<uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
    return static_cast<uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

}  // namespace

bool WritePatternTiff(const std::string& path, int pages, int rows, bool standard) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif) return false;
    Row row(kRowBytes);
    for (int page = 0; page < pages; ++page) {
        TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 1728);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, rows);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
        TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, 0);
        TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_LSB2MSB);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, 204.0f);
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, standard ? 98.0f : 196.0f);
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rows);
        TIFFSetField(tif, TIFFTAG_PAGENUMBER, page, pages);
        for (int y = 0; y < rows; ++y) {
            // A slanted stripe, a comb of unequal teeth and a few dots: no row equals its mirror
            // image, and neighbouring rows differ.
            std::fill(row.begin(), row.end(), 0);
            auto black = [&](int x) { row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8)); };
            int stripe = (y * 3 + page * 200) % 1600;
            for (int x = stripe; x < stripe + 40 + (y % 7); ++x) black(x);
            if ((y / 12) % 2 == page % 2)
                for (int x = 100; x < 700; x += 23) for (int w = 0; w < 1 + (x / 23) % 9; ++w) black(x + w);
            if (y % 5 == 0) black(1700 - y % 300);
            if (TIFFWriteScanline(tif, row.data(), y, 0) < 0) {
                TIFFClose(tif);
                return false;
            }
        }
        TIFFWriteDirectory(tif);
    }
    TIFFClose(tif);
    return true;
}

int TiffPageCount(const std::string& path) {
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif) return 0;
    int count = TIFFNumberOfDirectories(tif);
    TIFFClose(tif);
    return count;
}

PageRows ReadTiffPage(const std::string& path, int page) {
    PageRows rows;
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif) return rows;
    uint32_t height = 0, width = 0;
    uint16_t photometric = PHOTOMETRIC_MINISWHITE;
    if (TIFFSetDirectory(tif, static_cast<tdir_t>(page - 1)) && TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height) &&
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) && width == 1728) {
        TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
        for (uint32_t y = 0; y < height; ++y) {
            Row row(kRowBytes);
            if (TIFFReadScanline(tif, row.data(), y, 0) < 0) break;
            if (photometric == PHOTOMETRIC_MINISBLACK)
                for (uint8_t& b : row) b = static_cast<uint8_t>(~b);
            rows.push_back(std::move(row));
        }
    }
    TIFFClose(tif);
    return rows;
}

int HeaderBandRows(const PageRows& sent, const PageRows& page) {
    if (sent.size() < page.size() || !std::equal(page.begin(), page.end(), sent.end() - long(page.size()))) return -1;
    const long band = long(sent.size() - page.size());
    const bool inked = std::any_of(sent.begin(), sent.begin() + band, [](const Row& row) {
        return std::any_of(row.begin(), row.end(), [](uint8_t b) { return b != 0; });
    });
    return band == 0 || inked ? int(band) : -1;
}

PageRows StandardRows(const PageRows& fine) {
    PageRows rows;
    for (size_t y = 0; y < fine.size(); y += 2) rows.push_back(fine[y]);
    return rows;
}

std::vector<uint8_t> CodedRows(const PageRows& rows, int minBits, bool framed) {
    std::vector<uint8_t> coded;
    if (framed) coded.insert(coded.end(), {0x00, 0x80});
    uint8_t line[1100];
    for (const Row& row : rows) {
        uint8_t* end = cod1(row.data(), kRowBytes, line, std::max(minBits - 12, 0));
        coded.insert(coded.end(), line, end);
    }
    if (framed) coded.insert(coded.end(), {0x00, 0x08, 0x80, 0x00, 0x08, 0x80, 0x00, 0x08});
    return coded;
}

// --- BenchLine ---

void BenchLine::ShowState(int mode, int phase) {
    if (mode != kLineModeUnchanged) modes.push_back(mode);
    if (phases.empty() || phases.back() != phase) phases.push_back(phase);
}

// --- TiffSendPages ---

int TiffSendPages::CheckDocument(const std::string& file, int firstPage) {
    pageCount_ = TiffPageCount(file);
    if (pageCount_ < firstPage) {
        link_.sessionResult = kResultNoPage;
        return 1;
    }
    TIFF* tif = TIFFOpen(file.c_str(), "r");
    float yres = 196;
    if (tif) {
        TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yres);
        TIFFClose(tif);
    }
    link_.session.ResolutionCode = yres > 150 ? 1 : 0;
    link_.session.DocumentAttributes = link_.session.ResolutionCode;
    return 0;
}

int TiffSendPages::LoadPage(const std::string& file, int page) {
    loaded.emplace_back(file, page);
    rows_ = ReadTiffPage(file, page);
    if (rows_.empty()) return -1;
    if (link_.session.RotatePage) {
        std::reverse(rows_.begin(), rows_.end());
        for (Row& row : rows_) {
            std::reverse(row.begin(), row.end());
            for (uint8_t& b : row) b = Reversed(b);
        }
    }
    return 0;
}

int TiffSendPages::SendPageData(CodedPageOutput* ecm) {
    FaxSessionParams& s = link_.session;
    bool fineSource = s.ResolutionCode & 1;
    const PageRows rows = fineSource && !s.FineMode ? StandardRows(rows_) : rows_;
    std::vector<uint8_t> coded = CodedRows(rows, s.MinLineBits, false);
    lines_ = static_cast<int>(rows.size());
    if (ecm) return ecm->PutCodedBytes(coded);
    std::vector<uint8_t> stream;
    AppendDleData(coded, stream);
    for (size_t at = 0; at < stream.size(); at += 1024) {
        size_t n = std::min<size_t>(1024, stream.size() - at);
        if (int r = link_.port.WriteBytes(std::span<const uint8_t>(stream.data() + at, n))) return r;
    }
    return 0;
}

// --- EngineEnd ---

EngineEnd::EngineEnd(int comPort, const std::string& pty, const std::string& folder, double lineSpeed)
    : port(comPort, pty, lineSpeed), receivePages(link, folder) {
    call.sendPages = &sendPages;
    call.receivePages = &receivePages;
    call.settings.localId = "ENGINE 1";
    call.settings.fttOn = 1;
    InitT30FrameTemplates(session);
    session.ModemMaxSendCode = SpeedCode(5);
    session.ModemMaxRecvCode = SpeedCode(5);
}

std::string PrepareClass1Modem(FaxLink& link) {
    std::string answer;
    if (CommandAnswer(link, "ATE0", 36, answer) != 0) return "no answer to ATE0";
    if (answer != "OK" && (link.port.ReadResponse(36, answer) != 0 || answer != "OK"))  // the echo came first
        return "ATE0: " + answer;
    if (CommandAnswer(link, "AT+FCLASS=1", 36, answer) != 0 || answer != "OK") return "AT+FCLASS=1: " + answer;
    return {};
}

int PrepareBenchModem(LineContext* ctx, int faxClass, int) {
    FaxSessionParams& s = ctx->faxSession;
    InitT30FrameTemplates(s);
    if (faxClass >= 2 && faxClass != 4) {
        // A modem that runs T.30 itself: the line's own probe switches it and reads its ranges.
        LineFaxPort port(ctx);
        FaxLink link(port, s);
        std::string answer;
        if (CommandAnswer(link, "ATE0", 36, answer) != 0) return kPortErrorAnswer;
        if (answer != "OK" && (port.ReadResponse(36, answer) != 0 || answer != "OK")) return kPortErrorAnswer;
        return ProbeFaxClass(ctx, faxClass);
    }
    s.FaxClassInUse = 1;
    s.ModemMaxSendCode = SpeedCode(5);
    s.ModemMaxRecvCode = SpeedCode(5);
    LineFaxPort port(ctx);
    FaxLink link(port, s);
    return PrepareClass1Modem(link).empty() ? 1 : kPortErrorAnswer;
}

std::string EngineEnd::PrepareModem() {
    if (!port.Ok()) return "the port does not open";
    return PrepareClass1Modem(link);
}

std::string EngineEnd::SessionLog() const {
    std::string text;
    for (const std::string& line : port.log) text += line + "\n";
    return text;
}

// --- RawReceivePages ---

int RawReceivePages::CreateFile() {
    char name[32];
    std::snprintf(name, sizeof name, "f%07zu.tif", documents.size() + 1);
    path_ = folder_ + "/" + name;
    documents.push_back({path_, {}, {}});
    open_ = true;
    documentBytes_ = 0;
    return 0;
}

int RawReceivePages::BeginPage() {
    page_.clear();
    lines_ = 0;
    written_ = false;
    return 0;
}

int RawReceivePages::ReceivePageData() {
    FaxPort& port = link_.port;
    for (;;) {
        int c = port.ReadByte(kDataByteTicks);
        if (c < 0) return c;
        if (c == DLE) {
            int code = port.ReadByte(kDataByteTicks);
            if (code < 0) return code;
            if (code == ETX) break;
            // The shielded bytes are data like any other, in the line's bit order.
            const uint8_t dle = link_.session.ReverseBitOrder ? Reversed(DLE) : DLE;
            if (code == DLE) page_.push_back(dle);
            else if (code == SUB) page_.insert(page_.end(), {dle, dle});
            continue;
        }
        page_.push_back(static_cast<uint8_t>(link_.session.ReverseBitOrder ? Reversed(static_cast<uint8_t>(c)) : c));
    }
    // The Class 1 modem's word that the carrier ended belongs to the page, as the engine's reader
    // takes it; a Class 2 modem's reports after the page are the session's.
    std::string line;
    if (link_.session.FaxClassInUse == 1 && port.ReadResponse(kFinalAnswerTicks, line) == kPortAbort) return kPortAbort;
    MhScan scan = ScanMhData(page_);
    lines_ = scan.lines;
    link_.session.RtcDetected = scan.rtc ? 1 : 0;
    return 0;
}

int RawReceivePages::WritePage() {
    Document& document = documents.back();
    document.pages.push_back(page_);
    document.fine.push_back(link_.session.ResolutionCode & 1);
    documentBytes_ += static_cast<int>(page_.size());
    written_ = true;
    return 0;
}

ReceivedPageFacts RawReceivePages::Facts() {
    ReceivedPageFacts facts;
    facts.pages = open_ ? static_cast<int32_t>(documents.back().pages.size()) : 0;
    if (!written_) ++facts.pages;
    facts.pageBytes = static_cast<int32_t>(page_.size());
    facts.documentBytes = documentBytes_;
    facts.lines = lines_;
    return facts;
}

int RawReceivePages::DiscardPage() {
    if (open_ && !documents.back().pages.empty()) {
        documentBytes_ -= static_cast<int>(documents.back().pages.back().size());
        documents.back().pages.pop_back();
        documents.back().fine.pop_back();
    }
    return 0;
}

void RawReceivePages::DeleteFile() {
    if (open_) documents.pop_back();
    open_ = false;
    documentBytes_ = 0;
}

void RawReceivePages::CloseDocument() { open_ = false; }

bool RawReceivePages::WriteFiles() {
    for (const Document& document : documents) {
        TIFF* tif = TIFFOpen(document.path.c_str(), "w");
        if (!tif) return false;
        for (size_t p = 0; p < document.pages.size(); ++p) {
            const std::vector<uint8_t>& data = document.pages[p];
            TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
            TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 1728);
            TIFFSetField(tif, TIFFTAG_IMAGELENGTH, ScanMhData(data).lines);
            TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
            TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
            TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
            TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, GROUP3OPT_FILLBITS);
            TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_LSB2MSB);
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
            TIFFSetField(tif, TIFFTAG_XRESOLUTION, 204.0f);
            TIFFSetField(tif, TIFFTAG_YRESOLUTION, document.fine[p] ? 196.0f : 98.0f);
            TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, ScanMhData(data).lines);
            TIFFWriteRawStrip(tif, 0, const_cast<uint8_t*>(data.data()), static_cast<tmsize_t>(data.size()));
            TIFFWriteDirectory(tif);
        }
        TIFFClose(tif);
    }
    return true;
}

MhScan ScanMhData(const std::vector<uint8_t>& data) {
    MhScan scan;
    int zeros = 0;
    bool dataSinceEol = false;
    bool seenEol = false;
    int emptyEols = 0;
    for (uint8_t byte : data) {
        for (int bit = 0; bit < 8; ++bit) {
            bool one = (byte >> bit) & 1;
            if (!one) {
                ++zeros;
                continue;
            }
            if (zeros >= 11) {
                if (seenEol && dataSinceEol) {
                    ++scan.lines;
                    emptyEols = 0;
                } else if (seenEol && ++emptyEols >= 5) {
                    scan.rtc = true;
                    return scan;
                }
                seenEol = true;
                dataSinceEol = false;
            } else {
                dataSinceEol = true;
            }
            zeros = 0;
        }
    }
    return scan;
}

}  // namespace fax::test
