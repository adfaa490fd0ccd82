// The T.4 one-dimensional line decoder: finds the EOLs of a page's coded data, decodes each line
// into a 1728-pixel raster line (1 = black, leftmost pixel in the most significant bit), repairs
// or counts damaged lines, and hands every line on.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace kxcore32::t4 {

// Where the coded bytes come from: the blocks of one page in order, each consumed least
// significant bit first.
class BlockSource {
public:
    virtual ~BlockSource() = default;
    // The next block; false at the end of the page's data (and after a failed read).
    virtual bool Next(const uint8_t** data, size_t* size) = 0;
};

// Where the decoded lines go.
class LineSink {
public:
    virtual ~LineSink() = default;
    // One line of 216 bytes, 1 = black; false ends the page (the row limit is reached).
    virtual bool Line(const uint8_t* line) = 0;
};

// What a damaged line becomes.
enum BadLineMode {
    kBadLineKeep = 0,      // a short line is made white at its end; a long one is cut
    kBadLinePrevious = 1,  // a long line is replaced by the previous line
    kBadLineAllPrevious = 2,  // short and long lines are replaced by the previous line
    kBadLinePrevious3 = 3,
};

struct DecodeOptions {
    bool countOnly = false;  // no lines out: count the EOLs (or the lines, without EOLs)
    bool noEol = false;      // lines end after 1728 pixels and the next starts at a byte boundary
    int badLineMode = kBadLineKeep;
};

struct DecodeOutcome {
    uint32_t lines = 0;      // lines handed on, or counted
    uint32_t badLines = 0;
    bool stopped = false;    // the sink ended the page, or the count reached its cap
};

// Lines a count stops at.
constexpr uint32_t kMaxCountedLines = 32736;
// Exact empty lines (an EOL with no fill and nothing before it) that end a page.
constexpr int kEmptyLinesEndPage = 500;

DecodeOutcome DecodeLines(BlockSource& source, LineSink* sink, const DecodeOptions& options);

}  // namespace kxcore32::t4
