// The handle and record types of the bitmap and memory-block layer, usable from C: the exported
// headers of the suite's libraries pass them.
#pragma once

#include <stdint.h>

// Handles are opaque 32-bit values issued by the layer's handle tables; 0 is never a valid handle.
// A value that did not come from the table (or whose object is gone) is refused, never followed.
typedef uint32_t HBITMAP;
typedef uint32_t HGLOBAL;

// One colour table entry, in the byte order of a device-independent bitmap.
typedef struct RGBQUAD {
    uint8_t rgbBlue;
    uint8_t rgbGreen;
    uint8_t rgbRed;
    uint8_t rgbReserved;
} RGBQUAD;

// What a bitmap query reports about a bitmap: its geometry and where its rows are. Rows are
// bottom-up (the first row in memory is the bottom of the picture), each `bmWidthBytes` long.
typedef struct BITMAP {
    int32_t bmType;
    int32_t bmWidth;
    int32_t bmHeight;
    int32_t bmWidthBytes;
    uint16_t bmPlanes;
    uint16_t bmBitsPixel;
    void* bmBits;
} BITMAP;

// A bitmap's "dimension": two numbers the bitmap carries for its user. The fax pages keep their
// resolution here (tenths of a dot per inch, with flags in the high bits of the height part).
typedef struct BitmapSize {
    int32_t cx;
    int32_t cy;
} BitmapSize;

// Drawing contexts and the objects selected into them, by handle like the bitmaps.
typedef uint32_t HDC;
typedef uint32_t HBRUSH;
typedef uint32_t HPEN;
typedef uint32_t HFONT;
typedef uint32_t HGDIOBJ;

// A colour as 0x00BBGGRR.
typedef uint32_t COLORREF;
#define KX_RGB(r, g, b) ((COLORREF)(((uint32_t)(uint8_t)(r)) | ((uint32_t)(uint8_t)(g) << 8) | \
                                    ((uint32_t)(uint8_t)(b) << 16)))

// A rectangle from (left, top) up to but not including (right, bottom); y grows downwards.
typedef struct RECT {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
} RECT;

typedef struct SIZE {
    int32_t cx;
    int32_t cy;
} SIZE;

// The header of a device-independent bitmap in memory (40 bytes, as in the files that carry
// one). A positive height means bottom-up rows, a negative one top-down rows.
typedef struct BITMAPINFOHEADER {
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight;
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
} BITMAPINFOHEADER;

// The header and the colour table that follows it: callers allocate room for 2^depth entries.
typedef struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
} BITMAPINFO;

// A font asked for by face name, as the cover pages and headers describe one.
typedef struct LOGFONT {
    int32_t lfHeight;   // below 0: character height in pixels; above 0: cell height; 0 default
    int32_t lfWidth;    // average character width in pixels, 0 for the face's own proportions
    int32_t lfWeight;   // 400 normal, 700 bold
    uint8_t lfItalic;
    uint8_t lfUnderline;
    uint8_t lfStrikeOut;
    uint8_t lfCharSet;
    char lfFaceName[32];  // UTF-8
} LOGFONT;
