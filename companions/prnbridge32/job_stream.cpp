/*
 * Turns the job stream into page rows, one per FetchRasterRow call. StartReader sets up the input,
 * StartPage resets the counters for each page, and rows are then fetched until the status reports
 * a page or job end. rowIndex counts the rows delivered and targetRow is the count at which the
 * row held in rowBuffer is due; while rowIndex is behind, blank rows go out. Depth, resolution and
 * compression mode carry over from page to page.
 */
#include "companions/prnbridge32/job_stream.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "companions/prnbridge32/print_job.h"

namespace prnbridge32 {
namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kFormFeed = 0x0C;

// The next byte of the stream, refilling the input when it is used up; false at the end of the
// data (the flag and the status are then set).
bool NextByte(RasterReader& r, uint8_t& byte) {
    if (r.inputPos >= r.inputEnd) {
        // endOfData is sticky: after an end or an error the source is not called again. A reader
        // without a source counts as ended.
        long got = r.endOfData || !r.source ? 0 : r.source(r.input, kRefillBytes);
        if (got < 0) r.readFailed = true;
        if (got <= 0) {
            r.endOfData = true;
            r.status = kPageEndDue;
            r.inputPos = r.inputEnd = 0;
            return false;
        }
        r.inputPos = 0;
        r.inputEnd = static_cast<size_t>(got);
    }
    byte = r.input[r.inputPos++];
    return true;
}

// A command's number, its sign and the letter that ended it. The value wraps at 16 bits, so 70000
// reads as 4464, and no digits at all read as 0.
struct Number {
    uint16_t value = 0;
    bool sign = false;
    uint8_t terminator = 0;
};

bool ReadNumber(RasterReader& r, Number& n) {
    for (uint8_t b;;) {
        if (!NextByte(r, b)) return false;
        if (b >= '0' && b <= '9') {
            n.value = static_cast<uint16_t>(n.value * 10 + (b - '0'));
        } else if (b == '+' || b == '-') {
            n.sign = true;
        } else {
            n.terminator = b;
            return true;
        }
    }
}

// Bytes past the buffer are dropped, but column still advances, so an overlong row is read to its
// end and the stream stays in step.
void Store(RasterReader& r, size_t& column, uint8_t byte) {
    if (column < kRowBufferBytes) r.rowBuffer[column] = byte;
    ++column;
}

// The row data of ESC * b n W; false when the data ended first.
bool ReadRowData(RasterReader& r, uint32_t count) {
    size_t column = r.columnOffset;
    uint32_t taken = 0;
    uint8_t b;
    if (r.compressionMode != 2) {
        for (; taken < count; ++taken) {
            if (!NextByte(r, b)) return false;
            Store(r, column, b);
        }
        return true;
    }
    // PackBits: a control byte of 2 is followed by three literal bytes, -3 repeats the next byte
    // four times, and -128 does nothing. count covers the packed bytes, control bytes included,
    // not the bytes they unpack to.
    while (taken < count) {
        if (!NextByte(r, b)) return false;
        ++taken;
        const int8_t control = static_cast<int8_t>(b);
        if (control >= 0) {
            for (int i = 0; i <= control; ++i) {
                if (!NextByte(r, b)) return false;
                ++taken;
                Store(r, column, b);
            }
        } else if (control != -128) {
            if (!NextByte(r, b)) return false;
            ++taken;
            for (int i = 0; i < 1 - control; ++i) Store(r, column, b);
        }
    }
    return true;
}

void SetDepth(RasterReader& r, uint32_t depth) {
    r.depth = depth;
    // 8-bit gray rows read 255 as white, as do colour rows; bilevel rows 0.
    r.fillByte = depth == 24 || depth == 8 ? 0xFF : 0;
    std::memset(r.rowBuffer, r.fillByte, sizeof r.rowBuffer);
}

// A row not yet assembled goes out as pure fill. Anything in the destination beyond
// kRowBufferBytes is left as it was.
void Deliver(const RasterReader& r, uint8_t* destination, size_t length, bool assembled) {
    const size_t n = std::min(length, kRowBufferBytes);
    if (assembled) std::memcpy(destination, r.rowBuffer, n);
    else std::memset(destination, r.fillByte, n);
}

}  // namespace

// Leaves the status and row counters alone, so StartPage has to be called before the first fetch.
// Depth 0 counts as bilevel until the stream sets one.
void StartReader(RasterReader& reader, StreamSource source, const uint8_t* first, size_t firstBytes, size_t offset) {
    reader.source = std::move(source);
    const size_t n = std::min(firstBytes, kInputBufferBytes);
    std::memcpy(reader.input, first, n);
    reader.inputEnd = n;
    reader.inputPos = std::min(offset, n);
    reader.endOfData = false;
    reader.readFailed = false;
    SetDepth(reader, 0);
}

void StartReaderOnBytes(RasterReader& reader, std::string_view stream) {
    const size_t first = std::min(stream.size(), kInputBufferBytes);
    // std::function may copy the lambda and calls it as const; the shared counter keeps one read
    // position for all copies.
    auto taken = std::make_shared<size_t>(first);
    StartReader(
        reader,
        [stream, taken](uint8_t* buffer, size_t wanted) -> long {
            const size_t n = std::min(wanted, stream.size() - *taken);
            std::memcpy(buffer, stream.data() + *taken, n);
            *taken += n;
            return static_cast<long>(n);
        },
        reinterpret_cast<const uint8_t*>(stream.data()), first, kJobMagicBytes + 1);
}

void StartPage(RasterReader& reader) {
    reader.status = kRowsFlowing;
    reader.rowIndex = 0;
    reader.targetRow = 0;
    reader.columnOffset = 0;
}

void FetchRasterRow(RasterReader& r, uint8_t* destination, size_t length) {
    // Rows are still due from an earlier move. After "ESC * p 5 Y" at the top of a page targetRow
    // is 6: the call that reads the row data and the next four give blank rows 0 to 4, and the
    // sixth call gives the data as row 5.
    if (r.rowIndex < r.targetRow) {
        Deliver(r, destination, length, false);
        if (++r.rowIndex < r.targetRow) return;
        // The data ended while rows were due, so the awaited row was never completed and the job
        // ends without it.
        if (r.endOfData) {
            r.status = kJobEnd;
            return;
        }
        Deliver(r, destination, length, true);
        if (r.status == kPageEndDue) r.status = kPageEnd;
        return;
    }
    if (r.endOfData) {
        r.status = kJobEnd;
        return;
    }
    r.targetRow = r.rowIndex;
    // Clearing to the fill value first leaves a row shorter than the page white on its right.
    std::memset(r.rowBuffer, r.fillByte, sizeof r.rowBuffer);
    for (uint8_t b;;) {
        if (!NextByte(r, b)) return;
        if (b == kFormFeed) {
            // A form feed before the first row is ignored, so leading feeds make no empty pages.
            if (r.rowIndex == 0) continue;
            // After a move past the last row the page is not over yet: the due blank rows go out
            // first, then the status becomes kPageEnd.
            r.status = r.rowIndex >= r.targetRow ? kPageEnd : kPageEndDue;
            return;
        }
        if (b != kEsc) continue;
        if (!NextByte(r, b)) return;
        if (b != '*') continue;
        uint8_t group;
        if (!NextByte(r, group)) return;
        // Stepping back is possible because NextByte has just advanced inputPos, which is at least
        // 1 even after a refill. In "ESC * ESC * b" the second ESC can thus still start a command.
        if (group != 'p' && group != 't' && group != 'c' && group != 'q' && group != 'b') {
            // Not a group of ours: the letter is looked at as any scanned byte.
            --r.inputPos;
            continue;
        }
        Number n;
        if (!ReadNumber(r, n)) return;
        switch (group) {
            case 'p':
                if (n.terminator == 'X') {
                    // The offset arrives in pixels and is converted with the current depth, so the
                    // depth must come first. Pixel 100 is byte 300 in colour, 100 in gray and 12
                    // in bilevel. It applies to later rows too, until the next X or page.
                    r.columnOffset = r.depth == 24 ? 3u * n.value : r.depth == 8 ? n.value : n.value >> 3u;
                } else if (n.terminator == 'Y') {
                    // The extra 1 is there because targetRow is a count of rows: row 5 is due when
                    // six have gone out. A signed move counts from the current row, an unsigned
                    // one from the top of the page.
                    const uint32_t moved = n.sign ? r.targetRow + n.value + 1 : uint32_t{n.value} + 1;
                    r.targetRow = std::min(moved, kMaxTargetRow);
                }
                break;
            case 't':
                if (n.terminator == 'R') r.resolution = n.value;
                break;
            case 'c':
                SetDepth(r, n.value);
                break;
            case 'q':
                r.colourSelector = n.value;
                break;
            case 'b':
                if (n.terminator == 'M') {
                    r.compressionMode = n.value;
                } else if (n.terminator == 'W') {
                    if (!ReadRowData(r, n.value)) return;
                    ++r.rowIndex;
                    Deliver(r, destination, length, r.rowIndex >= r.targetRow);
                    return;
                }
                break;
        }
    }
}

}  // namespace prnbridge32
