/*
 * Clears isolated black pixels from a row and shrinks a page into the picture of the line's page
 * view. A ViewReduction picks its step when constructed; AddRow then adds the black pixels of each
 * page row to per-column counts, and WriteRow turns the counts of a finished group into one view
 * row, by GreyLevel or by a black-and-white threshold. Image, row counter and group length live in
 * the caller's PageView, so that object must outlive the reduction.
 */
#include "kxdrv32/fax/page_view_rows.h"

#include <algorithm>
#include <cstring>

#include "kxdrv32/fax/row_routines.h"

namespace fax {

void FilterViewRow(uint8_t* previous, const uint8_t* current, const uint8_t* above, int32_t mode) {
    uint8_t mask[kRowBytes];
    uint8_t shifted[kRowBytes];
    if (mode == kDespeckleSides) {
        std::memset(mask, 0, sizeof mask);
    } else {
        std::memcpy(mask, current, sizeof mask);
    }
    if (mode != kDespeckleSides && mode != kDespeckleNoAbove) {
        ScanlineOr(mask, above, kRowBytes);
        ScanlineShiftLeft(shifted, above, kRowBytes, 1);
        ScanlineOr(mask, shifted, kRowBytes);
        ScanlineShiftRight(shifted, above, kRowBytes, 1);
        ScanlineOr(mask, shifted, kRowBytes);
    }
    ScanlineShiftLeft(shifted, previous, kRowBytes, 1);
    ScanlineOr(mask, shifted, kRowBytes);
    ScanlineShiftRight(shifted, previous, kRowBytes, 1);
    ScanlineOr(mask, shifted, kRowBytes);
    // The row is changed only here, after both shifts have read it unfiltered: two adjacent black
    // pixels keep each other, while one with no black neighbour in the mask is cleared.
    ScanlineAnd(previous, mask, kRowBytes);
}

struct ViewReduction::Step {
    int reduction;
    int columns;
    int greyRowBytes;
    int bwRowBytes;
    bool thresholdAtLeastOne;
};

namespace {

// Grey rows take half a byte a column and black-and-white rows one bit, rounded up to an even
// size: 54 columns need 27 grey bytes and get 28. No step may exceed the 576 entries of counts_.
constexpr ViewReduction::Step kSteps[] = {
    {3, 576, 288, 72, true},  {4, 432, 216, 54, false}, {5, 352, 176, 44, false},
    {6, 288, 144, 36, true},  {8, 216, 108, 28, false}, {16, 108, 56, 14, false},
    {24, 72, 36, 10, false},  {32, 54, 28, 8, false},
};

// The grey level 0 (white) .. 15 of a column that counted `c` black pixels over `rows` rows.
int GreyLevel(int reduction, bool fine, int rows, int c) {
    // Fewer rows in a group make each black pixel weigh more: at reduction 3 on a standard page, 3
    // pixels in one row and 6 in two both give 15.
    int level = 0;
    switch (reduction) {
    case 3: level = fine ? c * 213 * 2 / 256 : (rows <= 1 ? c * 160 * 8 / 256 : c * 80 * 8 / 256); break;
    case 4: level = fine ? c : 2 * c; break;
    case 5: level = fine ? c * 77 * 2 / 256 : (rows < 3 ? c * 192 * 2 / 256 : c * 128 * 2 / 256); break;
    case 6: level = fine ? c * 54 * 2 / 256 : c * 108 * 2 / 256; break;
    case 8: level = fine ? c / 4 : c / 2; break;
    case 16: level = fine ? c / 16 : c / 8; break;
    case 24: level = fine ? c / 32 : c / 16; break;
    case 32: level = fine ? c / 64 : c / 32; break;
    }
    return std::min(level, 15);
}

// The black pixels of [start, start + n) of a row (n at most 32; the row has 8 bytes of room).
inline int CountBlack(const uint8_t* row, int start, int n) {
    uint64_t word;
    std::memcpy(&word, row + (start >> 3), 8);
    // The swap puts the leftmost pixel in the top bit on a little-endian machine. At most 7 + 32
    // bits are needed, so one 64-bit load suffices; n must be at least 1.
    word = __builtin_bswap64(word) << (start & 7);
    // Counted in the register: the build cannot assume the processor's count instruction, and
    // the compiler's stand-in for it is a library call per look.
    uint32_t bits = static_cast<uint32_t>(word >> (64 - n));
    bits -= (bits >> 1) & 0x55555555u;
    bits = (bits & 0x33333333u) + ((bits >> 2) & 0x33333333u);
    return static_cast<int>((((bits + (bits >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24);
}

}  // namespace

ViewReduction::ViewReduction(PageView& view, bool fine) : view_(view), fine_(fine) {
    view_.rowCounter = 0;
    if (!view_.active || !view_.image) return;
    for (const Step& step : kSteps) {
        if (step.reduction == view_.reduction) step_ = &step;
    }
}

void ViewReduction::AddRow(const uint8_t* row) {
    if (!step_) return;
    vertical_ += 2;
    // The finished group is written before the arriving row is counted, so that row opens the next
    // group. With a verticalPeriod of 6, vertical_ goes 1 (then -5), -3, -1, 1: three rows a
    // group.
    if (vertical_ >= 0) {
        vertical_ -= view_.verticalPeriod;
        ++view_.rowCounter;
        if (view_.rowCounter < view_.totalRows - 1) {
            WriteRow();
            rows_ = 0;
            weightSum_ = 0;
            std::memset(counts_, 0, sizeof counts_);
        }
    }
    alignas(8) uint8_t padded[kRowBytes + 8] = {};
    std::memcpy(padded, row, kRowBytes);
    const int r = step_->reduction;
    for (int column = 0; column < step_->columns; ++column) {
        int start = column * r;
        if (start >= kRowPixels) break;
        int black = CountBlack(padded, start, std::min(r, kRowPixels - start));
        // Four-pixel counters are 4 bits: the first row of a group counts at most 3 a column.
        if (r == 4 && rows_ == 0) black = std::min(black, 3);
        counts_[column] = static_cast<uint16_t>(counts_[column] + black);
    }
    ++rows_;
    weightSum_ += view_.rowWeight;
}

void ViewReduction::WriteRow() {
    const int columns = step_->columns;
    if (view_.grey) {
        // Grey rows are stored bottom-up, black-and-white ones top-down.
        uint8_t* out = view_.image + size_t(view_.totalRows - view_.rowCounter) * size_t(step_->greyRowBytes);
        std::memset(out, 0, size_t(step_->greyRowBytes));
        for (int column = 0; column < columns; ++column) {
            int level = GreyLevel(step_->reduction, fine_, rows_, counts_[column]);
            out[column >> 1] = static_cast<uint8_t>(out[column >> 1] | ((column & 1) ? level : level << 4));
        }
        return;
    }
    uint8_t* out = view_.image + size_t(view_.rowCounter - 1) * size_t(step_->bwRowBytes);
    int threshold = weightSum_ / 16;
    if (step_->thresholdAtLeastOne) threshold = std::max(threshold, 1);
    std::memset(out, 0, size_t(step_->bwRowBytes));
    for (int column = 0; column < columns; ++column) {
        // A set bit is a light column, the reverse of a page row. At threshold 0 no bit could be
        // set, hence the minimum of 1 for some steps.
        if (counts_[column] < threshold) out[column >> 3] = static_cast<uint8_t>(out[column >> 3] | (0x80 >> (column & 7)));
    }
}

}  // namespace fax
