// ConvertBitmap: copies of a bitmap at its depth, in black and white (error diffusion or ordered
// dither) or as smoothed 8-bit grey.
#include <algorithm>
#include <cstring>
#include <vector>

#include "kxcore32/imaging/imaging.h"
#include "kxcore32/kxcore32.h"
#include "platform/gdi/bitmap.h"

namespace kxcore32 {
namespace {

// Makes a new bitmap from an existing one and leaves the source unchanged. ConvertBitmap requires
// a source that exposes its bits, then picks the path by type; a refused source or type gives 0.
// The converting paths get their target from MakeLike, which carries the dimension over, and fill
// its pixels. Rows lie bottom row first in memory, so loops that count from the top of the page
// turn the index round as height - 1 - top.
constexpr int32_t kWideContrast = 55;

// The colour table depends on the depth alone, not on the source. On failure the result is 0 and
// no dimension is set.
HBITMAP MakeLike(int32_t width, int32_t height, int32_t depth, const BitmapSize& dimension, void** bits) {
    RGBQUAD colours[256];
    int32_t n = DepthColours(depth, colours);
    HBITMAP made = platform::CreateDibSection(width, height, depth, colours, uint32_t(n), bits);
    if (made) platform::SetBitmapDimension(made, dimension.cx, dimension.cy, nullptr);
    return made;
}

HBITMAP ToBlackAndWhite(const BITMAP& s, const BitmapSize& dimension, bool diffuse) {
    void* bits = nullptr;
    HBITMAP made = MakeLike(s.bmWidth, s.bmHeight, 1, dimension, &bits);
    if (!made) return 0;
    const int32_t rowBytes = platform::DibRowBytes(s.bmWidth, 1);
    const auto* in = static_cast<const uint8_t*>(s.bmBits);
    auto* out = static_cast<uint8_t*>(bits);
    const bool grey = s.bmBitsPixel == 8, colour = s.bmBitsPixel == 24;
    std::vector<int16_t> current(size_t(s.bmWidth) + 1), next(size_t(s.bmWidth) + 1);
    std::vector<uint8_t> greyRow(size_t(s.bmWidth));
    std::vector<uint8_t> packed(size_t(rowBytes) + 4);
    // From the top row down, so the error runs down the page.
    for (int32_t top = 0; top < s.bmHeight; ++top) {
        // In a bitmap 100 rows high, top 0 is memory row 99 and the row below it on the page is
        // memory row 98.
        const int32_t memoryRow = s.bmHeight - 1 - top;
        const uint8_t* row = in + int64_t(memoryRow) * s.bmWidthBytes;
        uint8_t* target = out + int64_t(memoryRow) * rowBytes;
        if (!grey && !colour) {
            // Other depths: the row's bytes as they are (inverted for diffusion).
            for (int32_t i = 0; i < rowBytes && i < s.bmWidthBytes; ++i) target[i] = diffuse ? uint8_t(~row[i]) : row[i];
            continue;
        }
        if (diffuse) {
            if (top == 0) {
                if (colour) RGB2GrayW(current.data(), row, s.bmWidth, kWideContrast);
                else Gray2GrayW(current.data(), row, s.bmWidth, kWideContrast);
            } else {
                // This row was loaded on the previous pass and has been through Gray2BW as the
                // next row. Loading it again from the source would lose the error carried into it.
                std::swap(current, next);
            }
            if (top + 1 < s.bmHeight) {
                const uint8_t* below = in + int64_t(memoryRow - 1) * s.bmWidthBytes;
                if (colour) RGB2GrayW(next.data(), below, s.bmWidth, kWideContrast);
                else Gray2GrayW(next.data(), below, s.bmWidth, kWideContrast);
            }
            Gray2BW(packed.data(), current.data(), top + 1 < s.bmHeight ? reinterpret_cast<intptr_t>(next.data()) : 0,
                    0, s.bmWidth, 0);
        } else {
            if (colour) RGB2Gray(greyRow.data(), row, s.bmWidth);
            else std::memcpy(greyRow.data(), row, greyRow.size());
            std::fill(packed.begin(), packed.end(), 0);
            // The third argument depends on the fourth: with 0 it is the address of the row below,
            // or 0 on the last row; with 1 it is the row number from the top.
            Gray2BW(packed.data(), greyRow.data(), top, 1, s.bmWidth, 0);
        }
        // Gray2BW writes into the slightly longer scratch row, and just the target's own row
        // length is copied, so a neighbouring row is not touched.
        std::memcpy(target, packed.data(), size_t(rowBytes));
    }
    return made;
}

HBITMAP SmoothedGrey(HBITMAP source, const BITMAP& s, const BitmapSize& dimension) {
    void* bits = nullptr;
    HBITMAP made = MakeLike(s.bmWidth, s.bmHeight, 8, dimension, &bits);
    if (!made) return 0;
    StretchHBitmap2HBitmapH(made, 0, 0, s.bmWidth, s.bmHeight, source, 0, 0, s.bmWidth, s.bmHeight);
    auto* rows = static_cast<uint8_t*>(bits);
    const int32_t stride = platform::DibRowBytes(s.bmWidth, 8);
    const int32_t w = s.bmWidth, h = s.bmHeight;
    if (w < 3 || h < 3) return made;
    // The filter reads from this copy, because it writes into rows and would otherwise take in
    // pixels it has already smoothed.
    std::vector<uint8_t> original(rows, rows + int64_t(stride) * h);
    auto at = [&](int32_t top, int32_t x) { return int32_t(original[size_t(h - 1 - top) * size_t(stride) + size_t(x)]); };
    for (int32_t top = 1; top + 1 < h; ++top) {
        uint8_t* out = rows + int64_t(h - 1 - top) * stride;
        for (int32_t x = 1; x + 1 < w; ++x) {
            // The centre weighs 8 and its eight neighbours 1 each, 16 in all, so flat areas keep
            // their value: 100 gives 1605 / 16 = 100. A lone 255 among zeros becomes 2045 / 16 =
            // 127. Adding 5 rounds up from a remainder of 11. The first and last columns stay
            // unfiltered.
            int32_t sum = 8 * at(top, x);
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx)
                    if (dx || dy) sum += at(top + dy, x + dx);
            out[x] = uint8_t(std::min(255, (sum + 5) / 16));
        }
    }
    // The top row repeats the filtered row below it; the bottom row keeps the unfiltered one above.
    std::memcpy(rows + int64_t(h - 1) * stride, rows + int64_t(h - 2) * stride, size_t(stride));
    std::memcpy(rows, original.data() + size_t(stride), size_t(stride));
    return made;
}

}  // namespace
}  // namespace kxcore32

using namespace kxcore32;

KX_EXPORT HBITMAP ConvertBitmap(HBITMAP bitmap, int32_t type, int32_t) {
    BITMAP s{};
    if (!platform::GetBitmapObject(bitmap, &s) || !s.bmBits) return 0;
    BitmapSize dimension{};
    platform::GetBitmapDimension(bitmap, &dimension);
    switch (type) {
    case 0: {
        RGBQUAD colours[256];
        uint32_t n = platform::GetDibColorTable(bitmap, 0, 256, colours);
        void* bits = nullptr;
        HBITMAP made = platform::CreateDibSection(s.bmWidth, s.bmHeight, s.bmBitsPixel, colours, n, &bits);
        if (!made) return 0;
        std::memcpy(bits, s.bmBits, size_t(s.bmWidthBytes) * size_t(s.bmHeight));
        platform::SetBitmapDimension(made, dimension.cx, dimension.cy, nullptr);
        return made;
    }
    case 1:
    case 2:
        // 1-bit and 4-bit sources are refused here, as are 32-bit ones.
        if (s.bmBitsPixel < 8 || s.bmBitsPixel > 24) return 0;
        return ToBlackAndWhite(s, dimension, type == 1);
    case 4: return SmoothedGrey(bitmap, s, dimension);
    default: return 0;
    }
}
