// Quarter and half turns of bitmaps and of the page loaders' rasters.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "kxcore32/imaging/imaging.h"
#include "kxcore32/kxcore32.h"
#include "platform/gdi/bitmap.h"

namespace kxcore32 {
namespace {

constexpr int32_t kTurnMask = 0x11;
constexpr int32_t kQuarter = 0x10;
constexpr int32_t kHalf = 0x01;
constexpr int32_t kGrey = 0x02;
constexpr int32_t kTiffNoMemory = -0xA0001;

enum class Turn { Clockwise, CounterClockwise, Half };

inline uint32_t Pixel(const uint8_t* row, int32_t x, int32_t bpp) {
    switch (bpp) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xFu;
    case 8: return row[x];
    default: return uint32_t(row[3 * x]) | (uint32_t(row[3 * x + 1]) << 8) | (uint32_t(row[3 * x + 2]) << 16);
    }
}

inline void Put(uint8_t* row, int32_t x, int32_t bpp, uint32_t v) {
    switch (bpp) {
    case 1: {
        uint8_t bit = uint8_t(0x80u >> (x & 7));
        row[x >> 3] = v ? uint8_t(row[x >> 3] | bit) : uint8_t(row[x >> 3] & ~bit);
        break;
    }
    case 4:
        row[x >> 1] = (x & 1) ? uint8_t((row[x >> 1] & 0xF0) | v) : uint8_t((row[x >> 1] & 0x0F) | (v << 4));
        break;
    case 8: row[x] = uint8_t(v); break;
    default:
        row[3 * x] = uint8_t(v);
        row[3 * x + 1] = uint8_t(v >> 8);
        row[3 * x + 2] = uint8_t(v >> 16);
    }
}

// Rows of a picture addressed from its top.
struct Rows {
    uint8_t* bits;
    int32_t width, height, rowBytes, bpp;
    bool bottomUp;
    uint8_t* Row(int32_t y) const { return bits + int64_t(bottomUp ? height - 1 - y : y) * rowBytes; }
};

// Turns the picture `from` into `to`, whose width and height are at most the turned picture's:
// the turned picture's columns past `to`'s width are left out.
void TurnPixels(const Rows& from, const Rows& to, Turn turn) {
    for (int32_t y = 0; y < to.height; ++y) {
        uint8_t* out = to.Row(y);
        if (turn == Turn::Half) {
            const uint8_t* in = from.Row(from.height - 1 - y);
            for (int32_t x = 0; x < to.width; ++x) Put(out, x, to.bpp, Pixel(in, from.width - 1 - x, from.bpp));
            continue;
        }
        // Clockwise: new (x, y) is old (y, H - 1 - x); counter-clockwise: old (W - 1 - y, x).
        const int32_t column = turn == Turn::Clockwise ? y : from.width - 1 - y;
        for (int32_t x = 0; x < to.width; ++x) {
            const int32_t oldRow = turn == Turn::Clockwise ? from.height - 1 - x : x;
            Put(out, x, to.bpp, Pixel(from.Row(oldRow), column, from.bpp));
        }
    }
}

}  // namespace

int32_t RotateRasterCore(uint8_t* target, const uint8_t* source, int32_t width, int32_t rows, int32_t options) {
    if (width <= 0 || rows <= 0 || !target || !source) return 0;
    const int32_t turnBits = options & kTurnMask;
    // Rasters are top-down: 0x10 turns clockwise, 0x11 and 0x00 counter-clockwise.
    const Turn turn = turnBits == kHalf ? Turn::Half : turnBits == kQuarter ? Turn::Clockwise : Turn::CounterClockwise;
    if (options & kGrey) {
        const int32_t rowBytes = platform::DibRowBytes(width, 4);
        uint16_t count = 0;
        std::memcpy(&count, source, sizeof count);
        const int32_t total = std::min<int32_t>(count, rows);
        if (turn == Turn::Half) {
            Rows from{const_cast<uint8_t*>(source), width, total, rowBytes, 4, true};
            Rows to{target, width, total, rowBytes, 4, true};
            TurnPixels(from, to, turn);
            std::memcpy(target, &count, sizeof count);
            return total;
        }
        // The first stored row (the picture's bottom) holds the count word: it is left out with
        // the other rows past a multiple of 8 at the bottom, where the loaders leave their blank
        // margin, so the page's top stays.
        const int32_t used = std::max(0, std::min<int32_t>(count - 1, rows) / 8 * 8);
        Rows from{const_cast<uint8_t*>(source) + int64_t(count - used) * rowBytes, width, used, rowBytes, 4, true};
        const int32_t newRows = width + 1;
        const int32_t newRowBytes = platform::DibRowBytes(used, 4);
        const uint16_t words[2] = {uint16_t(newRows), uint16_t(newRowBytes)};
        std::memcpy(target, words, sizeof words);
        std::memset(target + 4, 0, size_t(newRows) * size_t(newRowBytes));
        Rows to{target + 4 + newRowBytes, used, width, newRowBytes, 4, true};
        if (used > 0) TurnPixels(from, to, turn);
        return newRows;
    }
    const int32_t rowBytes = ((width + 15) / 16) * 2;
    Rows from{const_cast<uint8_t*>(source), width, rows, rowBytes, 1, false};
    if (turn == Turn::Half) {
        std::memset(target, 0xFF, size_t(rowBytes) * size_t(rows));
        TurnPixels(from, Rows{target, width, rows, rowBytes, 1, false}, turn);
        return rowBytes * rows;
    }
    const int32_t newRowBytes = TurnedRowBytes(rows);
    const int32_t newWidth = std::min(rows, newRowBytes * 8);
    std::memset(target, 0xFF, size_t(newRowBytes) * size_t(width));
    TurnPixels(from, Rows{target, newWidth, width, newRowBytes, 1, false}, turn);
    return newRowBytes * width;
}

}  // namespace kxcore32

using namespace kxcore32;

KX_EXPORT int32_t HBitmapRotate(HBITMAP source, HBITMAP* out, int32_t options) {
    if (out) *out = 0;
    BITMAP s{};
    if (!platform::GetBitmapObject(source, &s) || !s.bmBits) return KX_ERR_BITMAP;
    const int32_t bpp = s.bmBitsPixel;
    const int32_t turnBits = options & kTurnMask;
    // Bitmaps are bottom-up, so the raster core's directions come out mirrored: 0x10 and 0x00
    // turn counter-clockwise, 0x11 clockwise.
    const Turn turn = turnBits == kHalf ? Turn::Half : turnBits == 0x11 ? Turn::Clockwise : Turn::CounterClockwise;
    int32_t width = s.bmWidth, height = s.bmHeight;
    if (turn != Turn::Half) {
        std::swap(width, height);
        if (bpp == 1) width = width / 32 * 32;
        if (bpp == 4) width = width / 8 * 8;
    }
    if (width <= 0 || height <= 0) return KX_ERR_BITMAP;
    RGBQUAD colours[256];
    uint32_t count = platform::GetDibColorTable(source, 0, 256, colours);
    void* bits = nullptr;
    HBITMAP made = platform::CreateDibSection(width, height, bpp, colours, count, &bits);
    if (!made) return bpp <= 4 ? -11 : kTiffNoMemory;
    const int32_t rowBytes = platform::DibRowBytes(width, bpp);
    if (bpp == 1) std::memset(bits, 0xFF, size_t(rowBytes) * size_t(height));
    Rows from{static_cast<uint8_t*>(s.bmBits), s.bmWidth, s.bmHeight, s.bmWidthBytes, bpp, true};
    Rows to{static_cast<uint8_t*>(bits), width, height, rowBytes, bpp, true};
    TurnPixels(from, to, turn);
    BitmapSize dimension{};
    if (platform::GetBitmapDimension(source, &dimension)) {
        // A turned page's rows are no longer doubled: the flags stay behind.
        if (turn != Turn::Half) dimension = BitmapSize{dimension.cy & 0xFFFFFF, dimension.cx & 0xFFFFFF};
        platform::SetBitmapDimension(made, dimension.cx, dimension.cy, nullptr);
    }
    if (out) {
        *out = made;
    } else {
        platform::DeleteBitmap(made);
    }
    return height;
}
