// The engine's streaming T.4 row decoder: one-dimensional (MH) and two-dimensional (MR) rows
// decoded one at a time from coded data that arrives while the page is being decoded, from the
// page buffer of a page being sent or from the modem of a page being received. Its input can end
// the page at any byte with a code of its own, and the decoder keeps its bit state between rows,
// so decoding resumes exactly where it stopped.
//
// The code tables are kxcore32's; rows are 1 bit a pixel, leftmost pixel in the top bit of byte
// 0, 1 = black.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fax {

// Where the coded bytes come from, least significant bit of each byte first.
class CodedInput {
public:
    virtual ~CodedInput() = default;
    // More data: sets `data` and `size` (at least one byte) and returns 0; or returns the code
    // that ends the page instead (kInputEnded when the data ran out, a negative error, or an end
    // code of 256 or more).
    virtual int Refill(const uint8_t** data, size_t* size) = 0;
};

constexpr int kInputEnded = 0x7FFFFFFF;

// The widest row: 300 dpi across a B4 page.
constexpr int kMaxRowPixels = 2592;
// A row buffer holds this much: the row bytes and 8 bytes of room for the painter.
constexpr int kRowBufferBytes = kMaxRowPixels / 8 + 8;

// How a row of the line coder ended.
enum class MhRowEnd {
    kComplete,   // all pixels, then an EOL
    kShort,      // an EOL before the last pixel: the rest is white
    kOverfull,   // runs past the row's width; the input resumes after the next EOL
    kEmptyExact, // an EOL with nothing before it and exactly 11 zeros (no fill)
    kEmptyOther, // an EOL with nothing before it and fill
    kStopped,    // the input ended the page (the code is StopCode())
};

class T4RowDecoder {
public:
    // `width` pixels a row, at most kMaxRowPixels.
    T4RowDecoder(CodedInput& input, int width);

    int Width() const { return width_; }
    int RowBytes() const { return (width_ + 7) / 8; }
    // The code the input ended the page with; 0 while it has not.
    int StopCode() const { return stopCode_; }

    // Skips everything before the first EOL (11 zeros, fill, the closing 1). False when the input
    // stopped first.
    bool SyncFirstEol();

    // The line coder's rule: one row up to and including its EOL. `row` (kRowBufferBytes) is
    // cleared and painted; extended make-up codes (1792 and more) read as an EOL. After kStopped,
    // StoppedRowPixels() tells how far the row had got (the width: whole but for its EOL).
    MhRowEnd DecodeMhRow(uint8_t* row);
    int StoppedRowPixels() const { return stoppedRowPixels_; }

    // The same rule for a page coded two-dimensionally: each row starts with its tag bit (1 MH,
    // 0 MR against the row before) and ends with its EOL. A row with nothing between its tag and
    // its EOL is empty (the return to control is six of them); a row whose codes break off without
    // an EOL at the width is kOverfull, resumed after the next EOL.
    MhRowEnd DecodeMrRow(uint8_t* row);

    // The TIFF library's rule, for pages read as TIFF strips: each row is preceded by an EOL
    // (taken already when the previous row ended early at one); with `twoDimensional` the bit
    // after the EOL chooses MH (1) or MR (0) coding. A row ends at its width; a premature EOL or a
    // bad code ends it early and the rest is white. `row` is cleared and painted. False when the
    // input stopped before the row began; a row the input stops inside is completed white, true.
    bool DecodeTiffRow(uint8_t* row, bool twoDimensional);
    // The reference row of MR decoding is white again (the start of a page).
    void ResetReference();

private:
    struct Bits;
    friend struct Bits;

    bool Need(int bits);
    bool NeedByte();
    uint64_t Peek(int bits);
    void Consume(int n) {
        bits_ >>= n;
        count_ -= n;
    }
    bool SkipZerosToOne(int& zeros);
    bool SkipPastZeroRun(int minZeros);
    bool DecodeRowRuns1D(uint8_t* row, int& a0, bool& eolSeen);
    bool DecodeRowRuns2D(uint8_t* row, int& a0, bool& eolSeen);
    void KeepAsReference(int a0, const uint8_t* row);

    CodedInput& input_;
    const int width_;
    const uint8_t* next_ = nullptr;
    const uint8_t* end_ = nullptr;
    uint64_t bits_ = 0;
    int count_ = 0;
    int stopCode_ = 0;
    int stoppedRowPixels_ = 0;
    bool eolTaken_ = false;  // an EOL ended the last row early: the next row starts now

    // Changing elements of the reference row and of the row being decoded (MR), each list ended
    // by entries at the width; the two lists trade places at the end of a row.
    int changes_[2][kMaxRowPixels + 8];
    int referenceList_ = 0;
    int referenceCount_ = 0;
    int currentCount_ = 0;
    // The reference row's pixels, which a run of V0 codes repeats.
    uint8_t referenceRow_[kRowBufferBytes];
    int* Reference() { return changes_[referenceList_]; }
    int* Current() { return changes_[referenceList_ ^ 1]; }
};

}  // namespace fax
