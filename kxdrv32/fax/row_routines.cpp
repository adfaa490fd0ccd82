#include "kxdrv32/fax/row_routines.h"

#include <cstring>

#include "kxdrv32/fax/header_font.h"

namespace fax {
namespace {

// The rows are worked 16 bits at a time in the byte order of the files: the pattern's low byte
// falls on the even bytes.
inline uint8_t PatternByte(uint16_t mask, int index) {
    return static_cast<uint8_t>((index & 1) ? mask >> 8 : mask);
}

}  // namespace

void ScanlineXorCopy(uint8_t* destination, const uint8_t* source, uint16_t mask, int bytes) {
    for (int i = 0; i < bytes; ++i) destination[i] = source[i] ^ PatternByte(mask, i);
}

void ScanlineOrNotMasked(uint8_t* destination, const uint8_t* source, uint16_t mask, int bytes) {
    for (int i = 0; i < bytes; ++i) destination[i] |= PatternByte(mask, i) & ~source[i];
}

void ScanlineAnd(uint8_t* destination, const uint8_t* source, int bytes) {
    for (int i = 0; i < bytes; ++i) destination[i] &= source[i];
}

void ScanlineOr(uint8_t* destination, const uint8_t* source, int bytes) {
    for (int i = 0; i < bytes; ++i) destination[i] |= source[i];
}

uint32_t ScanlineShiftRight(uint8_t* destination, const uint8_t* source, int bytes, int bits) {
    if (bytes <= 0) return 0;
    if (bits <= 0) {
        std::memmove(destination, source, size_t(bytes));
        return 0;
    }
    const int whole = bits / 8, part = bits % 8;
    // The bits that leave the row: the last `bits` of the source (at most 32 of them).
    uint32_t out = 0;
    const int outBits = bits < 32 ? bits : 32;
    for (int k = outBits; k >= 1; --k) {
        int pixel = bytes * 8 - k;
        out = (out << 1) | ((pixel >= 0 && (source[pixel >> 3] >> (7 - (pixel & 7)) & 1)) ? 1u : 0u);
    }
    // From the end backwards, so a row may be shifted in place.
    for (int i = bytes - 1; i >= 0; --i) {
        int from = i - whole;
        uint8_t high = from >= 0 ? source[from] : 0;
        uint8_t low = from - 1 >= 0 ? source[from - 1] : 0;
        destination[i] = part ? static_cast<uint8_t>((high >> part) | (low << (8 - part))) : high;
    }
    return out;
}

void ScanlineShiftLeft(uint8_t* destination, const uint8_t* source, int bytes, int bits) {
    if (bytes <= 0) return;
    if (bits <= 0) {
        std::memmove(destination, source, size_t(bytes));
        return;
    }
    const int whole = bits / 8, part = bits % 8;
    for (int i = 0; i < bytes; ++i) {
        int from = i + whole;
        uint8_t high = from < bytes ? source[from] : 0;
        uint8_t low = from + 1 < bytes ? source[from + 1] : 0;
        destination[i] = part ? static_cast<uint8_t>((high << part) | (low >> (8 - part))) : high;
    }
}

void ScanlineCopyShifted(uint8_t* destination, const uint8_t* source, int bytes, int shift) {
    if (shift > 0) {
        ScanlineShiftLeft(destination, source, bytes, shift);
    } else {
        ScanlineShiftRight(destination, source, bytes, -shift);
    }
}

void RenderTextRow(uint8_t* row, int rowBytes, std::string_view text, int fontRow, const HeaderFont& font,
                   int startPixel) {
    if (fontRow < 0 || fontRow >= font.height || rowBytes <= 0) return;
    const int rowPixels = rowBytes * 8;
    int x = startPixel;
    for (char c : text) {
        if (x >= rowPixels) break;
        for (int k = 0; k < font.rowBytes; ++k) {
            const uint8_t glyph = font.Byte(uint8_t(c), fontRow, k);
            const int at = x + 8 * k;
            if (!glyph || at >= rowPixels || at < 0) continue;
            // A glyph byte may straddle two row bytes; what passes the row's end is cut.
            row[at >> 3] |= uint8_t(glyph >> (at & 7));
            if ((at & 7) && (at >> 3) + 1 < rowBytes) row[(at >> 3) + 1] |= uint8_t(glyph << (8 - (at & 7)));
        }
        x += font.width;
    }
}

}  // namespace fax
