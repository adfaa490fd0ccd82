// Operations on single page rows: rows are byte arrays, leftmost pixel in the top bit of byte 0.
// The page routines, the report and rotation writers and the page view loader share them.
#pragma once

#include <cstdint>
#include <string_view>

namespace fax {

constexpr int kRowPixels = 1728;
constexpr int kRowBytes = kRowPixels / 8;

// A byte with its bit order reversed (bit 7 becomes bit 0).
constexpr uint8_t ReversedBits(uint8_t b) {
    b = static_cast<uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = static_cast<uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
    return static_cast<uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

// destination = source XOR the 16-bit pattern (0xFFFF inverts a row).
void ScanlineXorCopy(uint8_t* destination, const uint8_t* source, uint16_t mask, int bytes);
// destination |= pattern AND NOT source.
void ScanlineOrNotMasked(uint8_t* destination, const uint8_t* source, uint16_t mask, int bytes);
// destination &= source.
void ScanlineAnd(uint8_t* destination, const uint8_t* source, int bytes);
// destination |= source.
void ScanlineOr(uint8_t* destination, const uint8_t* source, int bytes);
// Copies the row shifted by `bits` towards its end (to the right); returns the bits shifted out of
// the last byte, right-aligned (at most the 32 nearest the end).
uint32_t ScanlineShiftRight(uint8_t* destination, const uint8_t* source, int bytes, int bits);
// Copies the row shifted by `bits` towards its start (to the left); the end fills with 0.
void ScanlineShiftLeft(uint8_t* destination, const uint8_t* source, int bytes, int bits);
// `shift` > 0 to the left, < 0 to the right by -shift, 0 a copy.
void ScanlineCopyShifted(uint8_t* destination, const uint8_t* source, int bytes, int shift);

struct HeaderFont;

// ORs font row `fontRow` of `text` (Windows-1251 bytes) into `row` (`rowBytes` bytes, 1 = ink),
// the first character at pixel `startPixel`; what lies past the row's end is left out.
void RenderTextRow(uint8_t* row, int rowBytes, std::string_view text, int fontRow, const HeaderFont& font,
                   int startPixel = 0);

}  // namespace fax
