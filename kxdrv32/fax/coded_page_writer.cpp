/*
 * Codes bitmap rows into T.4 lines in memory and stores the finished pages in a document file.
 * CodedPageWriter only appends to its byte vector; TemporaryFaxDocument empties that vector to
 * disk and notes where each page ends. The order is Create, then for a page its rows, with Flush
 * between them as wanted, and EndPage, and at last Finish, which fills in the header.
 */
#include "kxdrv32/fax/coded_page_writer.h"

#include <algorithm>
#include <cstring>

#include "kxcore32/kxcore32.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/fax/row_routines.h"

namespace fax {
namespace {

// The low bit of a byte goes first: 0x00 gives eight zeros, 0x80 seven more and then the 1, so the
// EOL ends on a byte boundary.
constexpr uint8_t kOpeningEol[] = {0x00, 0x80};
// Five EOLs of exactly twelve bits, and four bits of fill after the last.
constexpr uint8_t kClosingEols[] = {0x00, 0x08, 0x80, 0x00, 0x08, 0x80, 0x00, 0x08};
constexpr size_t kFlushBytes = 4096;
constexpr int kCodedLineBytes = 1080;

}  // namespace

void CodedPageWriter::OpenPage() { bytes_.insert(bytes_.end(), std::begin(kOpeningEol), std::end(kOpeningEol)); }

void CodedPageWriter::AddRow(const uint8_t* row, int minBits) {
    uint8_t coded[kCodedLineBytes];
    uint8_t* end = cod1(row, kRowBytes, coded, minBits);
    bytes_.insert(bytes_.end(), coded, end);
    ++rows_;
}

void CodedPageWriter::AddInvertedRow(const uint8_t* row) {
    uint8_t black[kRowBytes];
    ScanlineXorCopy(black, row, 0xFFFF, kRowBytes);
    AddRow(black);
}

void CodedPageWriter::AddWhiteRows(int count, int minBits) {
    static const uint8_t kWhite[kRowBytes] = {};
    for (int i = 0; i < count; ++i) AddRow(kWhite, minBits);
}

void CodedPageWriter::ClosePage() {
    bytes_.insert(bytes_.end(), std::begin(kClosingEols), std::end(kClosingEols));
}

TemporaryFaxDocument::~TemporaryFaxDocument() {
    if (file_) std::fclose(file_);
}

int TemporaryFaxDocument::MaxPages() { return FAX_DOC_MAX_PAGES; }

bool TemporaryFaxDocument::Create(const std::string& path) {
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) return false;
    // Zeros hold the header's place, so pages can be written before their count and offsets are
    // known.
    static const uint8_t kHeaderRoom[sizeof(FaxDocHeader)] = {};
    failed_ = std::fwrite(kHeaderRoom, 1, sizeof kHeaderRoom, file_) != sizeof kHeaderRoom;
    end_ = sizeof(FaxDocHeader);
    offsets_[0] = end_;
    return !failed_;
}

bool TemporaryFaxDocument::Flush(CodedPageWriter& page, bool all) {
    std::vector<uint8_t>& bytes = page.Bytes();
    if (!file_ || (!all && bytes.size() <= kFlushBytes) || bytes.empty()) return !failed_;
    // A failed write stays recorded in failed_: the bytes are dropped and end_ moves on, but
    // Finish can no longer report success.
    failed_ = failed_ || std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size();
    end_ += uint32_t(bytes.size());
    bytes.clear();
    return !failed_;
}

bool TemporaryFaxDocument::EndPage(CodedPageWriter& page, int lineCount) {
    if (pages_ >= FAX_DOC_MAX_PAGES) return false;
    if (!Flush(page, true)) return false;
    // The line table holds signed 16-bit counts, so 40000 lines are recorded as 32767.
    lines_[pages_] = int16_t(std::clamp(lineCount, 0, 32767));
    ++pages_;
    // The end of this page is the start of the next, so n pages use n + 1 offsets.
    offsets_[pages_] = end_;
    return true;
}

bool TemporaryFaxDocument::Finish(int resolution) {
    if (!file_) return false;
    FaxDocHeader header{};
    std::memcpy(header.magic, FAX_DOC_MAGIC, sizeof FAX_DOC_MAGIC);
    header.lineTableMarker = FAX_DOC_LINE_TABLE_MARKER;
    header.pageCount = uint8_t(pages_);
    header.resolution = uint16_t(resolution);
    std::memcpy(header.pageOffsets, offsets_, sizeof header.pageOffsets);
    std::memcpy(header.lineCounts, lines_, sizeof header.lineCounts);
    bool ok = !failed_ && std::fseek(file_, 0, SEEK_SET) == 0 &&
              std::fwrite(&header, 1, sizeof header, file_) == sizeof header;
    // fclose stands first so that the file is closed even after a failure.
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    return ok;
}

}  // namespace fax
