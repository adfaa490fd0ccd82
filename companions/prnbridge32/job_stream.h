// The raster reader of the fax printer's job stream: printer raster commands (ESC * groups, a
// PackBits row mode and form feeds) assembled into the rows of each page. Every write into the row
// is bounded by the row buffer; a number, a column offset or a row count from the stream can
// never reach past it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <string_view>

namespace prnbridge32 {

inline constexpr size_t kInputBufferBytes = 16384;
inline constexpr size_t kRefillBytes = 8192;
inline constexpr size_t kRowBufferBytes = 16384;
// A page never has more rows than the coder takes; a row move from the stream stops there, so a
// damaged stream cannot make the reader deliver billions of blank rows.
inline constexpr uint32_t kMaxTargetRow = 65536;

// ReaderStatus values.
enum : uint16_t {
    kRowsFlowing = 0,
    kPageEndDue = 1,  // a page end met while rows are still due, or the end of the data
    kPageEnd = 2,
    kJobEnd = 3,
};

// Reads up to `size` bytes into `buffer`; 0 at the end, negative on a read error.
using StreamSource = std::function<long(uint8_t* buffer, size_t size)>;

struct RasterReader {
    StreamSource source;
    uint8_t input[kInputBufferBytes] = {};
    size_t inputPos = 0;
    size_t inputEnd = 0;
    bool endOfData = false;
    uint16_t status = kRowsFlowing;
    uint8_t rowBuffer[kRowBufferBytes] = {};
    uint8_t fillByte = 0;
    uint32_t rowIndex = 0;
    uint32_t targetRow = 0;
    uint32_t columnOffset = 0;
    uint32_t depth = 0;
    uint32_t resolution = 0;
    uint32_t colourSelector = 0;
    uint16_t compressionMode = 0;
    bool readFailed = false;  // the source reported an error (not just its end)
};

// Starts the reader on bytes already read (the job check's first block), from `offset` on.
void StartReader(RasterReader& reader, StreamSource source, const uint8_t* first, size_t firstBytes, size_t offset);

// Starts the reader on a whole stream held in memory (its magic included), read in the blocks a
// spool file gives. The bytes must stay while the reader reads.
void StartReaderOnBytes(RasterReader& reader, std::string_view stream);

// Resets the per-page state (status, rows, target row, column offset).
void StartPage(RasterReader& reader);

// Delivers the next row of the current page into `destination` (`length` bytes) or, at a page end
// or the end of the data, leaves it unchanged and sets the status.
void FetchRasterRow(RasterReader& reader, uint8_t* destination, size_t length);

}  // namespace prnbridge32
