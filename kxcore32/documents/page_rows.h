// The output stage of the page decoder: decoded 1728-pixel lines become rows of the page raster,
// scaled down by a whole reduction into black-and-white or 16-level grey rows, with the page's
// vertical resolution taken into account so that normal pages keep their proportions.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "kxcore32/documents/t4_decoder.h"

namespace kxcore32 {

struct Reduction {
    int factor;
    int pixels;        // 1728 / factor, rounded up
    int bwRowBytes;    // rounded up to an even count
    int greyRowBytes;  // 4 bits a pixel, rounded up to a multiple of 4 (0: no grey)
    int cFine;         // vertical divisor
    int bFine;         // weight of one line in the black-and-white threshold
    int cNormal;
    int bNormal;
};

// One of the ten reductions, or null.
const Reduction* FindReduction(int factor);

// The bytes a row of the raster takes: the row bytes, padded to a multiple of 4 when the rows
// are placed bottom-up.
int RasterStride(const Reduction& reduction, bool grey, bool bottomUp);

// Lines in (1 = black), rows out (black-and-white 1 = white, or grey levels 0 white to 15 black).
class PageRows : public t4::LineSink {
public:
    // `rowLimit`: the rows the raster may get (at most `maxRows`). Bottom-up placement puts row
    // k at (maxRows - k) x stride; grey rows are always bottom-up.
    PageRows(const Reduction& reduction, bool fine, bool grey, bool bottomUp, uint8_t* raster,
             int maxRows, int rowLimit);

    bool Line(const uint8_t* line) override;
    // Writes the row still being gathered at the end of the page.
    void Finish();

    int RowsWritten() const { return rowsWritten_; }
    bool Stopped() const { return stopped_; }

private:
    uint8_t* NextRow();
    bool WriteGathered();
    void Gather(const uint8_t* line);
    void WriteBlackAndWhite(uint8_t* row);
    void WriteGrey(uint8_t* row);

    const Reduction& reduction_;
    const bool fine_;
    const bool grey_;
    const bool bottomUp_;
    uint8_t* const raster_;
    const int maxRows_;
    const int rowLimit_;
    const int rowBytes_;
    const int stride_;
    const int divisor_;
    const int weight_;
    int accumulator_;
    int rowsWritten_ = 0;
    int gathered_ = 0;
    bool stopped_ = false;
    alignas(8) uint8_t ored_[216 + 8] = {};  // reduction 2, black and white
    uint16_t counts_[872] = {};             // black pixels of each output pixel's block
};

// Removes isolated black pixels, on the line before the one it is given (its output lags a line
// and the first row it hands on is white).
class NoiseFilter : public t4::LineSink {
public:
    NoiseFilter(int mode, PageRows& rows) : mode_(mode), rows_(rows) {}
    bool Line(const uint8_t* line) override;

private:
    static constexpr int kWords = 27;
    void Filter(uint64_t* target) const;

    const int mode_;
    PageRows& rows_;
    uint64_t current_[kWords] = {};  // N: the line just decoded
    uint64_t previous_[kWords] = {}; // P: the line being filtered
    uint64_t above_[kWords] = {};    // A: the line before P, filtered
};

}  // namespace kxcore32
