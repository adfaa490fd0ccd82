// Rows for the line's page view while a page is sent or received: the noise filter that clears
// isolated black pixels, and the reduction of the page into the view's picture, in black and
// white or 16 grey levels. Neither changes the rows that go to the modem or the file.
#pragma once

#include <cstdint>

#include "kxdrv32/fax/fax_pages.h"

namespace fax {

// Despeckle modes of the line window.
constexpr int32_t kDespeckleSides = 768;    // only the left and right neighbours count
constexpr int32_t kDespeckleNoAbove = 512;  // the row below and the two neighbours count

// Clears the black pixels of `previous` (kRowBytes) that have no black neighbour among those
// the mode admits: the pixels left and right of it and, unless the mode says otherwise, the pixel
// below it in `current` and the three above it in `above`.
void FilterViewRow(uint8_t* previous, const uint8_t* current, const uint8_t* above, int32_t mode);

// The view's reduction of a page: every row added is counted into the view's columns, and each
// group of rows becomes one view row. Reductions 3, 4, 5, 6, 8, 16, 24 and 32 have a view step;
// any other leaves the view alone.
class ViewReduction {
public:
    // Starts a page: the view's row counter goes back to 0.
    ViewReduction(PageView& view, bool fine);

    bool Active() const { return step_ != nullptr; }
    // One page row, 1 = black.
    void AddRow(const uint8_t* row);

    struct Step;

private:
    void WriteRow();

    PageView& view_;
    const Step* step_ = nullptr;
    const bool fine_;
    int vertical_ = -1;
    int rows_ = 0;
    int weightSum_ = 0;
    uint16_t counts_[576] = {};
};

}  // namespace fax
