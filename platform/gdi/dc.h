// Drawing contexts over the layer's bitmaps: the memory device contexts the system draws pages,
// headers and cover pages into. A context draws into the bitmap selected into it, with its
// stretch mode, colours, brush, pen and font. Coordinates are pixels from the picture's top-left
// corner (y grows downwards) whatever the bitmap's row order; there are no mapping modes.
//
// Pixels move between depths by colour: a source pixel is looked up in its colour table (or taken
// as it is from 24-bit rows) and becomes the destination's nearest colour-table entry. Raster
// operations then combine the destination's pixel values bit by bit, as the system's ternary
// raster operations do (so on 1-bit pages SRCAND keeps black where either is black, since
// 0 = black).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/gdi/gdi_types.h"

namespace platform {

// Raster operations (the system's ternary codes: the high word's low byte is the truth table
// over pattern 0xF0, source 0xCC and destination 0xAA).
enum : uint32_t {
    kSrcCopy = 0x00CC0020,
    kSrcPaint = 0x00EE0086,    // S | D
    kSrcAnd = 0x008800C6,      // S & D
    kSrcInvert = 0x00660046,   // S ^ D
    kSrcErase = 0x00440328,    // S & ~D
    kNotSrcCopy = 0x00330008,  // ~S
    kNotSrcErase = 0x001100A6, // ~(S | D)
    kMergePaint = 0x00BB0226,  // ~S | D
    kDstInvert = 0x00550009,   // ~D
    kPatCopy = 0x00F00021,     // P
    kBlackness = 0x00000042,
    kWhiteness = 0x00FF0062,
};

// Stretch modes. Black-on-white, white-on-black and colour-on-colour pick the nearest source
// pixel; halftone averages the source area behind each destination pixel, so that 1-bit pages
// reduced into 8- or 24-bit bitmaps turn grey.
enum : int32_t {
    kBlackOnWhite = 1,
    kWhiteOnBlack = 2,
    kColorOnColor = 3,
    kHalftone = 4,
};

// Background modes of text.
enum : int32_t {
    kTransparent = 1,
    kOpaque = 2,
};

// DrawText format flags.
enum : uint32_t {
    kDtLeft = 0x0000,
    kDtCenter = 0x0001,
    kDtRight = 0x0002,
    kDtVCenter = 0x0004,
    kDtBottom = 0x0008,
    kDtWordBreak = 0x0010,
    kDtSingleLine = 0x0020,
    kDtNoClip = 0x0100,
    kDtCalcRect = 0x0400,
};

// A new memory context with no bitmap (drawing into it does nothing until one is selected), the
// stretch mode black-on-white, black text on an opaque white background, a white brush, a black
// pen of one pixel and the default font (Arial, 16 pixels). `like` is accepted for the system's
// calling pattern and may be 0 or another context.
HDC CreateCompatibleDc(HDC like);
bool DeleteDc(HDC dc);

// Selects a bitmap, brush, pen or font into the context and returns the one it replaces (0 for
// none); 0 for a handle that is no such object. A bitmap may be selected into any number of
// contexts; it must outlive its selection.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// The bitmap selected into the context, 0 for none.
HBITMAP GetCurrentBitmap(HDC dc);

int32_t SetStretchBltMode(HDC dc, int32_t mode);  // the previous mode, 0 on failure
COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF SetBkColor(HDC dc, COLORREF colour);
int32_t SetBkMode(HDC dc, int32_t mode);

// Brushes and pens of one colour; fonts by face name. DeleteObject ends any of them (and bitmaps),
// false for a handle that is none of them.
HBRUSH CreateSolidBrush(COLORREF colour);
HPEN CreatePen(int32_t width, COLORREF colour);
// The face name goes through fontconfig: Arial, Times New Roman, Courier New and Tahoma come out
// as their metric twins (Liberation Sans, Serif, Mono). 0 when no font file can be found.
HFONT CreateFontIndirect(const LOGFONT* font);
bool DeleteObject(HGDIOBJ object);

// One pixel: its colour, or 0xFFFFFFFF outside the bitmap.
COLORREF GetPixel(HDC dc, int32_t x, int32_t y);
bool SetPixel(HDC dc, int32_t x, int32_t y, COLORREF colour);

// Copies w x h pixels from (sx, sy) of the source context's bitmap to (x, y) with the raster
// operation (the pattern is the destination's brush). `source` may be 0 for operations that
// do not read one. Both rectangles are clipped to their bitmaps.
bool BitBlt(HDC dc, int32_t x, int32_t y, int32_t w, int32_t h, HDC source, int32_t sx,
            int32_t sy, uint32_t rop);

// Scales the source rectangle onto the destination rectangle in the destination's stretch mode.
bool StretchBlt(HDC dc, int32_t x, int32_t y, int32_t w, int32_t h, HDC source,
                int32_t sx, int32_t sy, int32_t sw, int32_t sh, uint32_t rop);

// The same from rows in memory described by `info` (1, 4, 8 or 24 bits, uncompressed; the colour
// table follows the header). Unlike the system's call, `sy` counts from the picture's top for
// either row order. Returns the source rows drawn, 0 on failure.
int32_t StretchDIBits(HDC dc, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx,
                      int32_t sy, int32_t sw, int32_t sh, const void* bits,
                      const BITMAPINFO* info, uint32_t rop);

// The same for rows `rowBytes` apart (at least what a row of the width takes), such as page
// rasters whose rows are padded to 2 bytes, drawn from where they lie without a copy.
int32_t StretchDIBitsRows(HDC dc, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx,
                          int32_t sy, int32_t sw, int32_t sh, const void* bits, int32_t rowBytes,
                          const BITMAPINFO* info, uint32_t rop);

// Copies the source rectangle scaled onto the destination, leaving out every source pixel of
// the transparent colour.
bool TransparentBlt(HDC dc, int32_t x, int32_t y, int32_t w, int32_t h, HDC source,
                    int32_t sx, int32_t sy, int32_t sw, int32_t sh, COLORREF transparent);

// Fills the rectangle with the brush.
bool FillRect(HDC dc, const RECT* rect, HBRUSH brush);
// Lines with the context's pen: from the current position to (x, y), which becomes the current
// position. The end point itself is not drawn, as on the system.
bool MoveTo(HDC dc, int32_t x, int32_t y);
bool LineTo(HDC dc, int32_t x, int32_t y);
// The outline in the pen, the inside in the brush; right and bottom are outside.
bool Rectangle(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom);

// Text in UTF-8 with the selected font, its cell's top-left corner at (x, y), in the text
// colour; in opaque mode the cell is first filled with the background colour. `length` -1 for a
// NUL-terminated text.
bool TextOut(HDC dc, int32_t x, int32_t y, const char* text, int32_t length);
// The size of the text's cell in pixels (width of the advances, height of the font's cell).
bool GetTextExtent(HDC dc, const char* text, int32_t length, SIZE* size);
// Text laid out in the rectangle: lines broken at "\n" (and between words with kDtWordBreak),
// each aligned left, centred or right; a single line may be centred vertically or put at the
// bottom. With kDtCalcRect nothing is drawn and the rectangle's right and bottom are set to what
// the text needs. Returns the height of the text.
int32_t DrawText(HDC dc, const char* text, int32_t length, RECT* rect, uint32_t format);

// The font file fontconfig chose for the font (for tests and diagnostics); empty for none.
bool GetFontFileName(HFONT font, char* out, size_t size);

}  // namespace platform
