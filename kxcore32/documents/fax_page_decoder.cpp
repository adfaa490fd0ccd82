// DecodeFaxPage: a page's coded data, block by block from the document, through the line decoder
// into rows of the page raster.
#include "kxcore32/documents/fax_page_decoder.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "kxcore32/documents/fax_document.h"
#include "kxcore32/documents/packed_fax_info.h"
#include "kxcore32/documents/page_rows.h"
#include "kxcore32/documents/t4_decoder.h"
#include "kxcore32/system/file_io.h"

namespace kxcore32 {
namespace {

// The blocks of a page as ReadFaxPageData gives them: 16384 bytes at a time, the next from where
// the last one ended, until one comes back short.
class DocumentBlocks : public t4::BlockSource {
public:
    // Keeps the pointers without copying, so the path and the 16384-byte block must outlive this
    // object.
    DocumentBlocks(const char* path, uint8_t* block, int32_t page) : path_(path), block_(block), page_(page) {}

    // The first block, which tells the page's resolution and coding.
    bool Open() {
        // Leaves the block pending, so the first Next hands it over without a second read. fine()
        // and noEol() mean something only after this.
        return Read();
    }

    // The data handed out lies in the caller's block and is overwritten by the next read, so it
    // must be used up before Next is called again. False means the end or a failed read; failed()
    // tells which.
    bool Next(const uint8_t** data, size_t* size) override {
        if (!pending_) {
            if (!more_ || failed_) return false;
            if (!Read()) return false;
        }
        pending_ = false;
        *data = block_;
        *size = size_;
        return true;
    }

    bool fine() const { return fine_; }
    bool noEol() const { return noEol_; }
    bool failed() const { return failed_; }

private:
    bool Read() {
        // The division loses nothing: another read follows only a full block, so consumed_ is a
        // multiple of 16. After two blocks it is 32768, which gives skip16 2048.
        FaxPageBlock block = ReadFaxPageBlock(path_, block_, page_, int32_t(consumed_ / 16));
        if (PACKED_FAX_IS_ERROR(block.info)) {
            failed_ = true;
            return false;
        }
        // A missing page counts as an empty block, not as a failure, so DecodeFaxPage does not
        // return -1 for it.
        if (block.beyondEnd) {
            more_ = false;
            size_ = 0;
            pending_ = true;
            return true;
        }
        uint32_t attribute = PACKED_FAX_ATTRIBUTE(block.info);
        // For a block this field is the number of bytes, not lines.
        size_ = PACKED_FAX_LINES(block.info);
        consumed_ += size_;
        fine_ = attribute & FAX_ATTR_FINE;
        more_ = attribute & FAX_ATTR_MORE_DATA;
        noEol_ = block.noEol;
        pending_ = true;
        return true;
    }

    const char* path_;
    uint8_t* block_;
    int32_t page_;
    size_t size_ = 0;
    int64_t consumed_ = 0;
    // Set while block_ holds data that Next has not handed out yet.
    bool pending_ = false;
    bool more_ = true;
    bool fine_ = false;
    bool noEol_ = false;
    bool failed_ = false;
};

// Gives a whole page in memory as a single block. The data is not copied and must stay valid
// during the decode.
class MemoryBlocks : public t4::BlockSource {
public:
    MemoryBlocks(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Next(const uint8_t** data, size_t* size) override {
        if (done_) return false;
        done_ = true;
        *data = data_;
        *size = size_;
        return true;
    }

private:
    const uint8_t* data_;
    size_t size_;
    bool done_ = false;
};

// 1100 lines with 3 bad ones give 0x0003044C. The bad lines are capped at 0x7FFF so that they
// cannot reach bit 31.
int32_t ResultWord(uint32_t count, uint32_t badLines, bool stopped) {
    uint32_t word = (count & 0xFFFF) | (std::min<uint32_t>(badLines, 0x7FFF) << 16);
    if (stopped) word |= kDecodeStoppedBit;
    return static_cast<int32_t>(word);
}

int32_t Decode(t4::BlockSource& source, bool fine, bool noEol, uint8_t* raster, int32_t reduction,
               int32_t maxRows, int32_t rowLimit, int32_t options) {
    // With maxRows 1000, a rowLimit of -200 goes on and -1000 stops here. The negation is done in
    // 64 bits because the lowest int32 has no positive counterpart; past this test the plain
    // negation below cannot overflow.
    if (rowLimit > 0 || (rowLimit < 0 && -int64_t{rowLimit} >= maxRows)) {
        return static_cast<int32_t>(kDecodeStoppedBit);
    }
    t4::DecodeOptions decode;
    decode.noEol = noEol || (options & kDecodeNoEol);
    decode.badLineMode = (options & kDecodeBadLineMask) >> 10;
    // Must come before the checks on scale, raster and maxRows, since CountFaxPageLines passes
    // none of them.
    if (options & kDecodeCount) {
        decode.countOnly = true;
        t4::DecodeOutcome outcome = t4::DecodeLines(source, nullptr, decode);
        return ResultWord(outcome.lines, 0, outcome.stopped);
    }
    const Reduction* scale = FindReduction(reduction);
    if (!scale || !raster || maxRows <= 0) return FAX_ERR_READ;
    int limit = rowLimit < 0 ? -rowLimit : maxRows;
    PageRows rows(*scale, fine, options & kDecodeGrey, options & kDecodeBottomUp, raster, maxRows, limit);
    int filterMode = (options & kDecodeFilterMask) >> 8;
    std::unique_ptr<NoiseFilter> filter;
    // Lines go from the decoder straight to the rows, or through the filter, which passes them on
    // to `rows`.
    t4::LineSink* sink = &rows;
    if (filterMode != 0) {
        filter = std::make_unique<NoiseFilter>(filterMode, rows);
        sink = filter.get();
    }
    t4::DecodeOutcome outcome = t4::DecodeLines(source, sink, decode);
    // Writes the row of the lines still gathered at the page's end. A page the row limit ended has
    // no room for it.
    if (!rows.Stopped()) rows.Finish();
    return ResultWord(uint32_t(rows.RowsWritten()), outcome.badLines, rows.Stopped());
}

}  // namespace

int32_t DecodeFaxPage(const char* path, uint8_t* inputBlock, uint8_t* raster, int32_t page,
                      int32_t reduction, int32_t maxRows, int32_t rowLimit, int32_t options) {
    if (!inputBlock) return -1;
    DocumentBlocks blocks(path, inputBlock, page);
    if (!blocks.Open()) return -1;
    int32_t result = Decode(blocks, blocks.fine(), blocks.noEol(), raster, reduction, maxRows,
                            rowLimit, options);
    // A read that fails in the middle of the page looks to the line decoder like the end of the
    // data, so it is checked afterwards. The raster may already hold some rows then.
    return blocks.failed() ? -1 : result;
}

// There is no document to tell how the lines are coded, so a caller whose lines have no EOLs sets
// kDecodeNoEol in the options.
int32_t DecodeFaxPageData(const uint8_t* data, size_t size, bool fine, uint8_t* raster,
                          int32_t reduction, int32_t maxRows, int32_t rowLimit, int32_t options) {
    MemoryBlocks blocks(data, size);
    return Decode(blocks, fine, false, raster, reduction, maxRows, rowLimit, options);
}

int32_t CountFaxPageLines(const char* path, uint8_t* buffer, int32_t page) {
    // The file is handed over only to be closed here.
    FaxPageLocation location = LocateFaxPage(path, buffer, page, 0, true);
    // Keeping the file open also makes ReadTiff merely count the directories after the page, so a
    // later one outside the subset does not refuse this page. When the page was not found, the
    // descriptor is -1.
    UniqueFd(location.fd).Reset();
    if (location.info == 0 || PACKED_FAX_IS_ERROR(location.info)) return location.info;
    uint32_t lines = PACKED_FAX_LINES(location.info);
    // 0 lines means the document does not tell. The same buffer then serves as the decoder's input
    // block, which is why it must hold 16384 bytes and not just a header.
    if (lines == 0) {
        int32_t counted = DecodeFaxPage(path, buffer, nullptr, page, 0, 0, 0, kDecodeCount);
        if (counted == -1) return FAX_ERR_READ;
        lines = uint32_t(counted) & 0xFFFF;
    }
    return PACKED_FAX_INFO(lines, PACKED_FAX_PAGES(location.info), PACKED_FAX_ATTRIBUTE(location.info));
}

}  // namespace kxcore32
