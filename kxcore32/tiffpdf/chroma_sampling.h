// The chrominance of colour JPEG pages at half resolution both ways, halved on the coding side
// and brought back to full size on the decoding side exactly as libjpeg does it itself, so that the
// rows a page codes to and decodes from are the library's own whichever way the samples go in.
#pragma once

#include <cstdint>

namespace kxcore32 {

// `outWidth` samples from two rows of 2 x `outWidth`: each the sum of a square of four, plus 1 and
// 2 by turns, over four.
void HalveRows(const uint8_t* upper, const uint8_t* lower, uint8_t* out, int outWidth);

// One full row of `outWidth` samples from the half row `near` beside it and `far`, the half row on
// the other side (the row above for an upper full row, below for a lower one; the row itself at the
// page's edges): the triangle filter, 3/4 of the nearer row and sample, 1/4 of the farther.
// `outWidth` is 2 x `inWidth` or one less.
void DoubleRow(const uint8_t* near, const uint8_t* far, uint8_t* out, int inWidth, int outWidth);

}  // namespace kxcore32
