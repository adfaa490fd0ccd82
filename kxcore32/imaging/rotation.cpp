// Quarter and half turns of bitmaps and of the page loaders' rasters.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "kxcore32/documents/fax_document.h"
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

// Turns the output pixels [x0, x1) x [y0, y1) of `to` one by one.
void TurnRegion(const Rows& from, const Rows& to, Turn turn, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
    for (int32_t y = y0; y < y1; ++y) {
        uint8_t* out = to.Row(y);
        if (turn == Turn::Half) {
            const uint8_t* in = from.Row(from.height - 1 - y);
            for (int32_t x = x0; x < x1; ++x) Put(out, x, to.bpp, Pixel(in, from.width - 1 - x, from.bpp));
            continue;
        }
        // Clockwise: new (x, y) is old (y, H - 1 - x); counter-clockwise: old (W - 1 - y, x).
        const int32_t column = turn == Turn::Clockwise ? y : from.width - 1 - y;
        for (int32_t x = x0; x < x1; ++x) {
            const int32_t oldRow = turn == Turn::Clockwise ? from.height - 1 - x : x;
            Put(out, x, to.bpp, Pixel(from.Row(oldRow), column, from.bpp));
        }
    }
}

// Eight pixels of a 1-bit row from pixel `first` on (the row holds them all).
inline uint8_t EightPixels(const uint8_t* row, int32_t first) {
    const int32_t byte = first >> 3, shift = first & 7;
    if (shift == 0) return row[byte];
    return uint8_t((row[byte] << shift) | (row[byte + 1] >> (8 - shift)));
}

// The 8 x 8 bit block of eight rows (most significant bit leftmost) transposed: bit 7 - k of
// row j becomes bit 7 - j of row k.
inline void Transpose8(uint8_t rows[8]) {
    uint64_t x = 0;
    for (int i = 0; i < 8; ++i) x |= uint64_t(rows[i]) << (56 - 8 * i);
    uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAull;
    x ^= t ^ (t << 7);
    t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCull;
    x ^= t ^ (t << 14);
    t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ull;
    x ^= t ^ (t << 28);
    for (int i = 0; i < 8; ++i) rows[i] = uint8_t(x >> (56 - 8 * i));
}

// 1-bit half turns a byte at a time: each row's bytes reversed in order and in their bits, then
// moved by the padding bits of the row's last byte.
void HalfTurnBits(const Rows& from, const Rows& to) {
    const int32_t bytes = (from.width + 7) / 8, pad = bytes * 8 - from.width, full = to.width / 8;
    std::vector<uint8_t> reversed(size_t(bytes) + 1, 0);
    for (int32_t y = 0; y < to.height; ++y) {
        const uint8_t* in = from.Row(from.height - 1 - y);
        for (int32_t i = 0; i < bytes; ++i) reversed[size_t(i)] = kReversedBits[in[bytes - 1 - i]];
        uint8_t* out = to.Row(y);
        for (int32_t i = 0; i < full; ++i) {
            out[i] = uint8_t((reversed[size_t(i)] << pad) | (reversed[size_t(i) + 1] >> (8 - pad)));
        }
    }
    TurnRegion(from, to, Turn::Half, full * 8, to.width, 0, to.height);
}

// 1-bit quarter turns in blocks of 8 x 8 pixels; the edges of less than a block pixel by pixel.
void QuarterTurnBits(const Rows& from, const Rows& to, Turn turn) {
    const int32_t fullColumns = to.width / 8 * 8, fullRows = to.height / 8 * 8;
    const bool clockwise = turn == Turn::Clockwise;
    uint8_t block[8];
    for (int32_t y = 0; y < fullRows; y += 8) {
        // The old columns of new rows y .. y + 7, as eight pixels from the leftmost.
        const int32_t firstColumn = clockwise ? y : from.width - 8 - y;
        for (int32_t x = 0; x < fullColumns; x += 8) {
            for (int32_t k = 0; k < 8; ++k) {
                const uint8_t eight = EightPixels(from.Row(clockwise ? from.height - 1 - (x + k) : x + k), firstColumn);
                block[k] = clockwise ? eight : kReversedBits[eight];
            }
            Transpose8(block);
            for (int32_t j = 0; j < 8; ++j) to.Row(y + j)[x >> 3] = block[j];
        }
    }
    TurnRegion(from, to, turn, fullColumns, to.width, 0, fullRows);
    TurnRegion(from, to, turn, 0, to.width, fullRows, to.height);
}

// Turns the picture `from` into `to`, whose width and height are at most the turned picture's:
// the turned picture's columns past `to`'s width are left out.
void TurnPixels(const Rows& from, const Rows& to, Turn turn) {
    if (from.bpp == 1 && to.bpp == 1) {
        if (turn == Turn::Half) {
            HalfTurnBits(from, to);
        } else {
            QuarterTurnBits(from, to, turn);
        }
        return;
    }
    TurnRegion(from, to, turn, 0, to.width, 0, to.height);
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
