// Rules the page loaders of TIFF and PDF pages share for the bitmaps they make.
#pragma once

#include <algorithm>
#include <vector>

#include "platform/gdi/gdi_types.h"

namespace kxcore32 {

// The most dots an inch a page's resolution is taken to have: a file may say more (a rational of
// up to 2^32), which no count of tenths of a dot could hold.
constexpr float kMostPageResolution = 100000;

// A page's resolution as the loaders use it: a value that is not a positive number is none (0),
// one above kMostPageResolution is kMostPageResolution.
inline float PageResolution(float value) {
    if (!(value > 0)) return 0;
    return std::min(value, kMostPageResolution);
}

// Vertical doubling: a page whose horizontal resolution is at least 1.2 times its vertical one
// (204 x 98) has every line stored twice, so it keeps its proportions. Pages with more vertical
// than horizontal resolution (204 x 391, 200 x 400) are not doubled.
inline int VerticalDoubling(double x, double y) {
    if (!(y > 0) || !(x > 0)) return 0;
    return x * 5 >= y * 6 ? 1 : 0;
}

// The colour table of the loaded bitmaps: black and white for 1 bit, a grey ramp for 8 bits.
inline std::vector<RGBQUAD> PageColours(int bitsPerPixel) {
    std::vector<RGBQUAD> colours;
    if (bitsPerPixel == 1) {
        colours = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    } else if (bitsPerPixel == 8) {
        for (int i = 0; i < 256; ++i) colours.push_back(RGBQUAD{uint8_t(i), uint8_t(i), uint8_t(i), 0});
    }
    return colours;
}

}  // namespace kxcore32
