// The drawing contexts' view of pixels: a surface is rows of 1, 4, 8 or 24 bits with a colour
// table, addressed from the picture's top; a pixel's value is its colour-table index, or
// blue | green << 8 | red << 16 for 24 bits (the bytes' order in the rows).
#pragma once

#include <stdint.h>

#include <array>
#include <unordered_map>

#include "platform/gdi/bitmap_internal.h"
#include "platform/gdi/gdi_types.h"

namespace platform::internal {

struct Surface {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 0;
    int32_t rowBytes = 0;
    uint8_t* bits = nullptr;
    bool bottomUp = true;
    const RGBQUAD* colors = nullptr;
    uint32_t colorCount = 0;

    uint8_t* Row(int32_t y) const {
        return bits + static_cast<int64_t>(bottomUp ? height - 1 - y : y) * rowBytes;
    }
    uint32_t ValueMask() const { return bitsPerPixel >= 24 ? 0xFFFFFFu : (1u << bitsPerPixel) - 1; }
};

inline Surface SurfaceOf(const BitmapView& view) {
    Surface s;
    s.width = view.width;
    s.height = view.height;
    s.bitsPerPixel = view.bitsPerPixel;
    s.rowBytes = view.rowBytes;
    s.bits = view.bits;
    s.colors = view.colors;
    s.colorCount = view.colorCount;
    return s;
}

inline uint32_t ReadValue(const uint8_t* row, int32_t x, int32_t bitsPerPixel) {
    switch (bitsPerPixel) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xFu;
    case 8: return row[x];
    default: {
        const uint8_t* p = row + 3 * x;
        return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16);
    }
    }
}

inline void WriteValue(uint8_t* row, int32_t x, int32_t bitsPerPixel, uint32_t value) {
    switch (bitsPerPixel) {
    case 1: {
        uint8_t bit = static_cast<uint8_t>(0x80u >> (x & 7));
        row[x >> 3] = (value & 1) ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit);
        break;
    }
    case 4: {
        uint8_t& b = row[x >> 1];
        b = (x & 1) ? static_cast<uint8_t>((b & 0xF0) | (value & 0xF))
                    : static_cast<uint8_t>((b & 0x0F) | ((value & 0xF) << 4));
        break;
    }
    case 8: row[x] = static_cast<uint8_t>(value); break;
    default: {
        uint8_t* p = row + 3 * x;
        p[0] = static_cast<uint8_t>(value);
        p[1] = static_cast<uint8_t>(value >> 8);
        p[2] = static_cast<uint8_t>(value >> 16);
    }
    }
}

inline COLORREF ColourOfEntry(const RGBQUAD& q) { return KX_RGB(q.rgbRed, q.rgbGreen, q.rgbBlue); }

// The colour of a pixel value of the surface.
inline COLORREF ColourOfValue(const Surface& s, uint32_t value) {
    if (s.bitsPerPixel >= 24) return ((value & 0xFF) << 16) | (value & 0xFF00) | ((value >> 16) & 0xFF);
    return value < s.colorCount ? ColourOfEntry(s.colors[value]) : 0;
}

inline int Red(COLORREF c) { return c & 0xFF; }
inline int Green(COLORREF c) { return (c >> 8) & 0xFF; }
inline int Blue(COLORREF c) { return (c >> 16) & 0xFF; }

// Colours to the pixel values of one surface: the nearest colour-table entry (the lowest index
// on a tie), remembered, since a drawing call asks for few distinct colours many times.
class ColourMapper {
public:
    explicit ColourMapper(const Surface& s) : surface_(s) { grey_.fill(-1); }

    uint32_t Value(COLORREF colour) {
        colour &= 0xFFFFFF;
        if (surface_.bitsPerPixel >= 24) {
            return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
        }
        int r = Red(colour), g = Green(colour), b = Blue(colour);
        if (r == g && g == b) {
            if (grey_[r] < 0) grey_[r] = static_cast<int32_t>(Nearest(colour));
            return static_cast<uint32_t>(grey_[r]);
        }
        auto found = others_.find(colour);
        if (found != others_.end()) return found->second;
        uint32_t value = Nearest(colour);
        if (others_.size() < 4096) others_.emplace(colour, value);
        return value;
    }

private:
    uint32_t Nearest(COLORREF colour) const {
        uint32_t best = 0;
        int64_t bestDistance = INT64_MAX;
        for (uint32_t i = 0; i < surface_.colorCount; ++i) {
            const RGBQUAD& q = surface_.colors[i];
            int dr = q.rgbRed - Red(colour), dg = q.rgbGreen - Green(colour), db = q.rgbBlue - Blue(colour);
            int64_t d = int64_t{dr} * dr + int64_t{dg} * dg + int64_t{db} * db;
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        return best;
    }

    const Surface& surface_;
    std::array<int32_t, 256> grey_;
    std::unordered_map<COLORREF, uint32_t> others_;
};

}  // namespace platform::internal
