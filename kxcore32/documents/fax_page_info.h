// FaxPageInfo: the 64-byte page record that the TIFF and PDF page readers fill.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Coding classes: how a page's data is compressed, for callers that copy it as it is.
enum FaxCodingClass {
    kCodingOther = 0,  // uncompressed, Group 4, anything else
    kCodingPackBits = 1,
    kCodingLzw = 2,
    kCodingT4OneDimensional = 3,
    kCodingT4TwoDimensional = 4,
    kCodingJpegCieLab = 5,
    kCodingJpeg = 6,
};

typedef struct FaxPageInfo {
    int32_t width;          // pixels per line
    int32_t lines;
    int32_t xResolution;    // dots per inch, truncated (200 when the file has none)
    int32_t yResolution;
    int32_t bitsPerPixel;   // 1, 8 or 24
    int32_t attribute;      // as bits 24-31 of PackedFaxInfo
    int32_t compression;    // TIFF Compression
    int32_t t4Options;      // T4Options, with Compression 3 only
    int32_t photometric;
    int32_t dataOffset;     // the page's single strip or stream, when it can be copied as it is
    int32_t dataLength;
    int32_t pageCount;      // PDF reader only
    int32_t codingClass;    // FaxCodingClass
    int32_t fillOrder;      // 1 when the file has none
    int32_t reserved[2];
} FaxPageInfo;

#ifdef __cplusplus
}  // extern "C"
static_assert(sizeof(FaxPageInfo) == 64);
static_assert(offsetof(FaxPageInfo, attribute) == 20);
static_assert(offsetof(FaxPageInfo, dataOffset) == 36);
static_assert(offsetof(FaxPageInfo, codingClass) == 48);
static_assert(offsetof(FaxPageInfo, fillOrder) == 52);
#endif
