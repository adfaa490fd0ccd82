// Page decoding and the page loaders behind FaxPageLoad and BlindFaxPageLoad, for the library's
// own callers (the bitmap loaders, drawing, the header line).
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace kxcore32 {

// Options word of the decoder.
enum : int32_t {
    kDecodeGrey = 0x0002,       // 4-bit grey rows, always bottom-up; not with reduction 1
    kDecodeCount = 0x0004,      // no raster: count the page's lines
    kDecodeFilterMask = 0x0300, // noise filter mode 0-3
    kDecodeBadLineMask = 0x0C00,  // bad-line mode 0-3
    kDecodeNoEol = 0x1000,      // lines without EOL, each from a byte boundary
    kDecodeBottomUp = 0x2000,
};

// Result word: rows written (count mode: lines counted) in bits 0-15, bad lines in bits 16-30,
// bit 31 when the row limit (or the count's cap) ended the page; -1 when a read failed.
constexpr uint32_t kDecodeStoppedBit = 0x80000000u;

// Decodes page `page` of the document at `path` into `raster`, which holds `maxRows` rows.
// `inputBlock` is the caller's 16384-byte work block. `rowLimit` -k (k below maxRows) writes at
// most k rows; 0 no limit but maxRows; any other value returns at once with bit 31 and no rows.
int32_t DecodeFaxPage(const char* path, uint8_t* inputBlock, uint8_t* raster, int32_t page,
                      int32_t reduction, int32_t maxRows, int32_t rowLimit, int32_t options);

// The same over one page's coded data in memory (least significant bit first).
int32_t DecodeFaxPageData(const uint8_t* data, size_t size, bool fine, uint8_t* raster,
                          int32_t reduction, int32_t maxRows, int32_t rowLimit, int32_t options);

// The page's PackedFaxInfo with its line count, counted by decoding when the document does not
// record it. `buffer` holds 16384 bytes.
int32_t CountFaxPageLines(const char* path, uint8_t* buffer, int32_t page);

}  // namespace kxcore32
