// Device-independent bitmaps: the page pictures the suite passes around by handle, one table of
// them per process (the platform layer is one shared library). A bitmap has 1, 4, 8 or 24 bits
// per pixel, bottom-up rows padded to 4 bytes, a colour table for the depths up to 8, and a
// "dimension" its user sets (the fax pages keep their resolution there).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/gdi/gdi_types.h"

namespace platform {

// Bytes of one row: `width` pixels of `bitsPerPixel`, padded to a multiple of 4.
int32_t DibRowBytes(int32_t width, int32_t bitsPerPixel);

// Largest bitmap the layer makes; bigger requests fail instead of exhausting memory.
constexpr int64_t kMaxDibBytes = int64_t{1} << 31;

// A new bitmap of `height` bottom-up rows, all bits zero. `colors` fills the start of the colour
// table (the rest is black); 24-bit bitmaps have none. `bits`, when given, receives the address of
// the rows, valid until the bitmap is deleted. 0 for a depth other than 1, 4, 8, 24, a size that is
// not positive or too large, or no memory.
HBITMAP CreateDibSection(int32_t width, int32_t height, int32_t bitsPerPixel,
                                    const RGBQUAD* colors, uint32_t colorCount, void** bits);

// Deletes the bitmap; false for a handle that is not a live bitmap.
bool DeleteBitmap(HBITMAP bitmap);

// Describes the bitmap (type 0, one plane); false for a handle that is not a live bitmap.
bool GetBitmapObject(HBITMAP bitmap, BITMAP* out);

// The bitmap's dimension (0, 0 until set); `old`, when given, receives the previous value.
bool SetBitmapDimension(HBITMAP bitmap, int32_t cx, int32_t cy, BitmapSize* old);
bool GetBitmapDimension(HBITMAP bitmap, BitmapSize* out);

// Colour table entries from `first`: copies at most `count` and returns how many it copied
// (0 for 24-bit bitmaps and dead handles).
uint32_t GetDibColorTable(HBITMAP bitmap, uint32_t first, uint32_t count, RGBQUAD* out);
uint32_t SetDibColorTable(HBITMAP bitmap, uint32_t first, uint32_t count,
                                     const RGBQUAD* colors);

// Live bitmaps of the process (for leak checks in tests).
size_t LiveBitmapCount();

}  // namespace platform
