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
