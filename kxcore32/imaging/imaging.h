// The imaging functions the library's own parts share (page drawing, joining, export, the header
// line): row coders, the rotation core, the area-averaging reducer and a context over a bitmap.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/gdi/dc.h"
#include "platform/gdi/gdi_types.h"

namespace kxcore32 {

// Row encoder modes of the picture export.
enum ExportRowMode : int32_t {
    kExportRowCopy = 1,
    kExportRowPackBits = 2,         // inverted, then PackBits
    kExportRowModifiedHuffman = 3,  // one T.4 line without EOL, most significant bit first
    kExportRowCopyBmp = 4,
};

// target := source XOR mask (16 bits, low byte first; an odd last byte takes the low byte).
void CopyXor(uint8_t* target, const uint8_t* source, int32_t mask, int32_t byteCount);
// target |= mask AND NOT source.
void RowOrNotMasked(uint8_t* target, const uint8_t* source, const uint8_t* mask, int32_t byteCount);
// PCX run-length code: runs up to 63 as 0xC0 + n and the value. Returns the end of the output.
uint8_t* PcxRleEncode(uint8_t* target, const uint8_t* source, int32_t byteCount);
// One row in an export mode; the output holds at least 2 x byteCount + 8 bytes. Returns its end.
uint8_t* EncodeExportRow(uint8_t* target, const uint8_t* source, int32_t byteCount, int32_t mode);

// Turns of page rasters (black-and-white rows padded to 2 bytes, or grey rasters with option 0x02
// whose first word is the row count). Quarter turns of black-and-white rasters write rows of
// ((rows / 8 + 1) rounded down to even) bytes, `width` of them; grey quarter turns write the new
// row count and row bytes into the target's first two words and the bottom-up rows after them
// (the last row blank), keeping the page's top rows. The bytes or rows written.
int32_t RotateRasterCore(uint8_t* target, const uint8_t* source, int32_t width, int32_t rows, int32_t options);
// Bytes a black-and-white quarter-turned row takes for a raster of `rows` rows.
inline int32_t TurnedRowBytes(int32_t rows) { return ((rows / 8 + 1) / 2) * 2; }

// Area averaging of a 1-bit raster (1 = white) into 16-level grey (0 white) or black and white.
struct MonoRaster {
    const uint8_t* bits = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t rowBytes = 0;
    bool bottomUp = false;
};
struct ReducedRows {
    uint8_t* bits = nullptr;  // rows of the reduction, or null to draw into `dc`
    int32_t rowBytes = 0;
    bool bottomUp = false;
    int32_t rowCapacity = 0;  // rows the buffer holds
    HDC dc = 0;
    int32_t x = 0;
    int32_t y = 0;
};
// 1 when refused (destination 10 pixels wide or less, 4 rows or less, or more than 50000 source
// pixels per destination pixel); else the first y plus the rows produced.
int32_t ReduceMonoRows(const MonoRaster& source, int32_t destWidth, int32_t destHeight, bool grey,
                       ReducedRows& out);

// The 16 colours of grey thumbnails: index 0 white to 15 black.
void GreyThumbnailColours(RGBQUAD* colours);
// The table SetColorInfo gives a depth: black/white, or greys from black.
int32_t DepthColours(int32_t bitsPerPixel, RGBQUAD* colours);

// Reductions of 1-bit pages by at least this factor in both directions go through the
// area-averaging reducer; the smooth scaler is the platform's halftone mode.
constexpr int32_t kMonoReduceFactor = 2;
constexpr int32_t kSmoothStretchMode = platform::kHalftone;

// TransparentHBitmap2HBitmap always with the nearest-pixel scaler (the header line's overlay).
int32_t TransparentHBitmap2HBitmapNearest(HBITMAP target, int32_t x, int32_t y, int32_t w, int32_t h,
                                          HBITMAP source, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                                          COLORREF transparent);

// A memory context with a bitmap selected into it, for the length of a call.
class BitmapDc {
public:
    explicit BitmapDc(HBITMAP bitmap, int32_t stretchMode = platform::kColorOnColor);
    ~BitmapDc();
    BitmapDc(const BitmapDc&) = delete;
    BitmapDc& operator=(const BitmapDc&) = delete;
    HDC get() const { return dc_; }
    explicit operator bool() const { return dc_ != 0; }

private:
    HDC dc_ = 0;
};

}  // namespace kxcore32
