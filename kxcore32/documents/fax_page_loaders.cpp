// The exported page loaders: FaxPageLoad into the caller's raster, BlindFaxPageLoad into a new
// memory block the caller owns.
#include <cstring>
#include <vector>

#include "kxcore32/documents/fax_document.h"
#include "kxcore32/documents/fax_page_decoder.h"
#include "kxcore32/documents/packed_fax_info.h"
#include "kxcore32/documents/page_rows.h"
#include "kxcore32/kxcore32.h"
#include "kxcore32/system/export_guard.h"
#include "platform/gdi/memory_blocks.h"

using namespace kxcore32;

namespace {

// The bits of the options word that each loader passes on to the decoder.
constexpr int32_t kFaxPageLoadOptions = kDecodeGrey | kDecodeFilterMask | kDecodeBadLineMask;
constexpr int32_t kBlindLoadOptions = kFaxPageLoadOptions | kDecodeBottomUp;

// Rows the block gets: the lines and a margin, twice for a normal page, over the reduction, and
// one more for the row the decoder makes of the lines still gathered at the page's end (at
// reductions 24 and 32 the margin alone is too small for it).
int32_t RowsFor(uint32_t lines, bool fine, int factor) {
    return int32_t((lines + 32) * (fine ? 1 : 2) / uint32_t(factor)) + 1;
}

int64_t BlindResult(int32_t low, int64_t high) {
    return int64_t(uint64_t(uint32_t(low)) | (uint64_t(high) << 32));
}

}  // namespace

KX_EXPORT int32_t FaxPageLoad(const char* path, uint8_t* raster, int32_t page, int32_t reduction,
                              int32_t maxRows, int32_t rowLimit, int32_t options) {
    return Guarded<int32_t>(FAX_ERR_NO_MEMORY, FAX_ERR_MALFORMED, [&]() -> int32_t {
        if (!FindReduction(reduction)) return FAX_ERR_READ;
        if (reduction == 1) options &= ~kDecodeGrey;
        std::vector<uint8_t> block(kFaxBlockBytes);
        return DecodeFaxPage(path, block.data(), raster, page, reduction, maxRows, rowLimit,
                             options & kFaxPageLoadOptions);
    });
}

KX_EXPORT int64_t BlindFaxPageLoad(const char* path, HGLOBAL* rasterOut, int32_t page,
                                   int32_t reduction, int32_t rowLimit, int32_t options) {
    const int64_t noMemory = BlindResult(FAX_ERR_NO_MEMORY, -1), fault = BlindResult(FAX_ERR_MALFORMED, -1);
    return Guarded<int64_t>(noMemory, fault, [&]() -> int64_t {
        if (rasterOut) *rasterOut = 0;
        const Reduction* scale = FindReduction(reduction);
        if (!scale) return BlindResult(FAX_ERR_READ, 0);
        if (reduction == 1) options &= ~kDecodeGrey;
        std::vector<uint8_t> block(kFaxBlockBytes);
        int32_t info = CountFaxPageLines(path, block.data(), page);
        if (PACKED_FAX_IS_ERROR(info)) return BlindResult(info, -1);
        if (info == 0) return BlindResult(0, 0);
        bool fine = PACKED_FAX_ATTRIBUTE(info) & FAX_ATTR_FINE;
        bool grey = options & kDecodeGrey;
        bool bottomUp = options & kDecodeBottomUp;
        int32_t rows = RowsFor(PACKED_FAX_LINES(info), fine, reduction);
        size_t stride = size_t(RasterStride(*scale, grey, bottomUp));
        HGLOBAL memory = platform::GlobalAlloc(platform::kGmemMoveable, size_t(rows) * stride);
        if (!memory) return BlindResult(FAX_ERR_NO_MEMORY, -1);
        auto* raster = static_cast<uint8_t*>(platform::GlobalLock(memory));
        if (!raster) {
            platform::GlobalFree(memory);
            return BlindResult(FAX_ERR_LOCK, -1);
        }
        // Rows the page does not fill are white: callers take the row count from the block's size.
        std::memset(raster, grey ? 0x00 : 0xFF, size_t(rows) * stride);
        int32_t result = DecodeFaxPage(path, block.data(), raster, page, reduction, rows, rowLimit,
                                       options & kBlindLoadOptions);
        // A decode the row limit ended has its rows too; only a failed read has none.
        if (result != -1) {
            int32_t written = result & 0xFFFF;
            if (grey && !bottomUp) {
                // The rows lie at the end of the block, bottom-up; the first word says how many
                // rows the block was made for.
                uint16_t allocated = uint16_t(rows);
                std::memcpy(raster, &allocated, sizeof allocated);
            } else if (bottomUp && written < rows) {
                std::memmove(raster, raster + size_t(rows - written) * stride, size_t(written) * stride);
                std::memset(raster + size_t(written) * stride, grey ? 0x00 : 0xFF, size_t(rows - written) * stride);
            }
        }
        platform::GlobalUnlock(memory);
        if (rasterOut) {
            *rasterOut = memory;
        } else {
            platform::GlobalFree(memory);
        }
        return BlindResult(result, result < 0 ? -1 : (fine ? 1 : 0));
    });
}
