// What the header of a TIFF page's JPEG data says: its lines and the coarseness of its first
// quantization table, read with libjpeg.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace kxcore32 {

struct JpegFacts {
    bool valid = false;
    uint32_t lines = 0;
    int firstQuantizer = 0;  // entry 0 of quantization table 0; 0 when there is none
};

// `tables` (may be empty) is the page's JPEGTables stream, `data` the start of its first strip.
JpegFacts ReadJpegFacts(const uint8_t* tables, size_t tablesSize, const uint8_t* data, size_t dataSize);

// 101 - 3 x the first quantizer, 75 without one, within 30..100.
int JpegQualityEstimate(int firstQuantizer);

}  // namespace kxcore32
