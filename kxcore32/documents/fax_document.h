// The library's own reader of fax documents (.kxf, the TIFF kinds, the .qfx page table), for the
// page decoder and the other readers inside the library.
#pragma once

#include <stdint.h>

namespace kxcore32 {

constexpr int kFaxWorkBufferBytes = 2048;
constexpr int kFaxBlockBytes = 16384;

// Where a page's coded data is, as the reader found it.
struct FaxPageLocation {
    int32_t info = 0;       // PackedFaxInfo, 0 for no such page, or an error code
    int fd = -1;            // the open file at the page's data, when asked to keep it
    int64_t position = 0;   // file offset of the page's data plus 16 x skip16
    int32_t length = 0;     // coded bytes from there to the end of the page (16384: unknown)
    int32_t bitOrder = 3;   // 3 least significant bit first, 2 most significant bit first
    bool knownEnd = false;  // the page's end is recorded (length is not a guess)
    bool noEol = false;     // lines coded without EOLs, each from a byte boundary (TIFF
                            // Compression 2)
};

// ReadFaxBlockInfo with everything it learns. `buffer` holds at least 2048 bytes.
FaxPageLocation LocateFaxPage(const char* path, uint8_t* buffer, int32_t page, int32_t skip16,
                              bool keepOpen);

// One block of a page's coded data, as the decoder reads it.
struct FaxPageBlock {
    int32_t info = 0;        // PackedFaxInfo with the bytes read in the low word, or an error
    bool beyondEnd = false;  // the page does not exist
    bool noEol = false;
};

// ReadFaxPageData: up to 16384 bytes of the page from 16 x `skip16` on, bit-reversed into least
// significant bit first when the page is stored the other way. `buffer` holds 16384 bytes.
FaxPageBlock ReadFaxPageBlock(const char* path, uint8_t* buffer, int32_t page, int32_t skip16);
int32_t ReadFaxPageData(const char* path, uint8_t* buffer, int32_t page, int32_t skip16);

// The 256 bytes reversed in their bit order.
extern const uint8_t kReversedBits[256];

}  // namespace kxcore32
