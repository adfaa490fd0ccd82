// The coder of the rows of a page being sent: one-dimensional (MH) through kxcore32's cod1, or
// two-dimensional (MR) when the session agreed on it, every line at least the session's minimum
// length and ended by an EOL on a byte boundary.
//
// MR lines carry their one-or-two-dimensional tag bit first, right after the EOL that ended the
// line before (or the EOL in front of the page), so a page is EOL, line, EOL, line ... as with
// MH, and the return to control follows the last EOL as it does there.
#pragma once

#include <cstdint>

namespace fax {

// Room for the longest coded line either way: an MR line has at most 1728 changes, each coded in
// at most 7 bits, and at most 864 pass modes of 4 bits between them, then its tag, EOL and fill.
constexpr int kMaxCodedRowBytes = 2048;

class PageRowCoder {
public:
    // `twoDimensional`: MR with every `k`-th line (the first of the page included) one-dimensional,
    // as T.4 asks: 2 at normal resolution, 4 at fine.
    PageRowCoder(bool twoDimensional, int k);

    // One row of 216 bytes (1728 pixels, 1 = black, pixel 0 in bit 7 of byte 0) into `out`
    // (kMaxCodedRowBytes), its data at least `minBits` bits before the EOL. The end of the bytes.
    uint8_t* Code(const uint8_t* row, uint8_t* out, int minBits);

    bool TwoDimensional() const { return twoDimensional_; }

private:
    const bool twoDimensional_;
    const int k_;
    int line_ = 0;
    // Changing elements of the reference line (the line coded last), each followed by two
    // entries at the width; even entries are changes to black.
    int reference_[1728 + 4];
    int current_[1728 + 4];
};

// T.4's K for the resolution: 4 for fine pages, 2 for normal ones.
constexpr int MrLinesPerOneDimensional(bool fine) { return fine ? 4 : 2; }

}  // namespace fax
