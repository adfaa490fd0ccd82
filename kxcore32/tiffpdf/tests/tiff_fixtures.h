// TIFF files for the page tests, written by libtiff itself at test time.
#pragma once

#include <tiffio.h>

#include <cstring>
#include <random>
#include <vector>

#include "kxcore32/documents/tests/fax_fixtures.h"

namespace kxcore32::testing {

// Tests fill this by position, so field order matters: {300, 40, 8, 3, ...} sets width, height,
// bits and samples. A field added anywhere but the end would shift their values.
struct TiffPageLayout {
    uint32_t width = 1728;
    uint32_t height = 100;
    uint16_t bits = 1;
    uint16_t samples = 1;
    uint16_t compression = COMPRESSION_CCITTFAX3;
    uint16_t photometric = PHOTOMETRIC_MINISWHITE;
    uint32_t t4Options = 0;
    float x = 204, y = 196;  // 0: no resolution tags
    uint32_t rowsPerStrip = 0;  // 0: one strip
    int jpegQuality = 75;
    uint16_t fillOrder = FILLORDER_LSB2MSB;
};

// Scanlines as libtiff takes them (for 1 bit under min-is-white: 1 = black).
struct TiffPixels {
    uint32_t width = 0, height = 0;
    size_t rowBytes = 0;
    std::vector<uint8_t> bytes;
    uint8_t* Row(uint32_t y) { return bytes.data() + y * rowBytes; }
    const uint8_t* Row(uint32_t y) const { return bytes.data() + y * rowBytes; }
};

// The generator starts from the seed alone, so the same layout and seed give the same bytes on
// each run.
inline TiffPixels PixelsFor(const TiffPageLayout& layout, uint32_t seed) {
    TiffPixels p;
    p.width = layout.width;
    p.height = layout.height;
    // Rounds up to whole bytes, widening to size_t before the product: 333 pixels of 3 x 8 bits
    // give 999 bytes, 1728 pixels of 1 bit give 216.
    p.rowBytes = (size_t(layout.width) * layout.bits * layout.samples + 7) / 8;
    p.bytes.resize(p.rowBytes * layout.height);
    std::mt19937 rng(seed);
    // Smooth bands for the colour pages (JPEG keeps them close); text-like rows for 1 bit.
    for (uint32_t y = 0; y < layout.height; ++y) {
        for (size_t i = 0; i < p.rowBytes; ++i) {
            if (layout.bits == 1) {
                // One cell in five, 8 rows by 4 bytes, gets random bits and the rest stay 0: rows
                // 0 to 7 fill bytes 0 to 3 and 20 to 23, rows 8 to 15 fill bytes 16 to 19.
                p.Row(y)[i] = (y / 8 + i / 4) % 5 == 0 ? uint8_t(rng()) : 0;
            } else {
                // The ramp wraps at 256: in row 0, before any noise, byte 341 is 255 and byte 342
                // is 0. Noise of 0 to 6 goes to the lossless codecs only.
                p.Row(y)[i] = uint8_t((i * 3 + y * 2) / 4 + (layout.compression == COMPRESSION_JPEG ? 0 : rng() % 7));
            }
        }
    }
    return p;
}

// libtiff fixes the layout at the first scanline, so the tags are set before it. Compression
// precedes the Group 3 and JPEG tags, which libtiff knows only once their codec is chosen.
inline bool WriteTiffPage(TIFF* tif, const TiffPageLayout& layout, const TiffPixels& pixels) {
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, layout.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, layout.height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, layout.bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, layout.samples);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, layout.compression);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, layout.photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_FILLORDER, layout.fillOrder);
    if (layout.compression == COMPRESSION_CCITTFAX3) TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, layout.t4Options);
    if (layout.compression == COMPRESSION_JPEG) {
        TIFFSetField(tif, TIFFTAG_JPEGQUALITY, layout.jpegQuality);
        // Lets libtiff take RGB rows and convert them itself; PixelsFor sizes its rows for three
        // full samples a pixel.
        if (layout.photometric == PHOTOMETRIC_YCBCR) TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }
    if (layout.x > 0) {
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, layout.x);
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, layout.y);
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    }
    // A value above the height passes through unchanged: 0xFFFFFFFF keeps the page in one strip
    // even after its height is patched.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, layout.rowsPerStrip ? layout.rowsPerStrip : layout.height);
    std::vector<uint8_t> row(pixels.rowBytes);
    for (uint32_t y = 0; y < layout.height; ++y) {
        // TIFFWriteScanline may alter the buffer it is given, so it gets a copy.
        std::memcpy(row.data(), pixels.Row(y), row.size());
        if (TIFFWriteScanline(tif, row.data(), y, 0) < 0) return false;
    }
    return TIFFWriteDirectory(tif) != 0;
}

// A file of the given pages; the pixels written, page by page.
inline std::vector<TiffPixels> WriteTiff(const fs::path& path, const std::vector<TiffPageLayout>& pages) {
    TIFFSetWarningHandler(nullptr);
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    std::vector<TiffPixels> written;
    for (size_t i = 0; i < pages.size(); ++i) {
        written.push_back(PixelsFor(pages[i], uint32_t(i + 1)));
        WriteTiffPage(tif, pages[i], written.back());
    }
    TIFFClose(tif);
    return written;
}

// Rewrites the inline value of `tag` in the first directory of a little-endian classic TIFF (as
// libtiff writes them here): a way to damage a file that the TIFF tools refuse to.
inline bool PatchFirstDirectoryValue(const fs::path& path, uint16_t tag, uint32_t value) {
    std::vector<uint8_t> bytes = ReadFile(path);
    if (bytes.size() < 8 || bytes[0] != 'I') return false;
    // After a two-byte count come 12-byte entries with the tag at 0, the type at 2 and the value
    // at 8. With the directory at 8, entry 3 starts at 8 + 2 + 36 = 46.
    uint32_t ifd;
    std::memcpy(&ifd, &bytes[4], 4);
    uint16_t count;
    std::memcpy(&count, &bytes[ifd], 2);
    for (uint16_t i = 0; i < count; ++i) {
        uint8_t* entry = &bytes[ifd + 2 + 12 * i];
        uint16_t entryTag, type;
        std::memcpy(&entryTag, entry, 2);
        std::memcpy(&type, entry + 2, 2);
        if (entryTag != tag) continue;
        // A SHORT sits in the first two value bytes, so only the low 16 bits of the value are
        // kept.
        if (type == TIFF_SHORT) {
            uint16_t shortValue = uint16_t(value);
            std::memcpy(entry + 8, &shortValue, 2);
        } else {
            std::memcpy(entry + 8, &value, 4);
        }
        WriteFile(path, bytes);
        return true;
    }
    return false;
}

// libtiff's own decode of a page (RGB for YCbCr JPEG pages).
inline TiffPixels ReadTiff(const fs::path& path, int page = 1) {
    TIFFSetWarningHandler(nullptr);
    TIFFSetErrorHandler(nullptr);
    TiffPixels p;
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif) return p;
    TIFFSetDirectory(tif, tdir_t(page - 1));
    uint16_t photometric = 0, compression = 0;
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
    if (compression == COMPRESSION_JPEG && photometric == PHOTOMETRIC_YCBCR) {
        // Comes before the scanline size is asked for, because the colour mode changes that size.
        TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &p.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &p.height);
    p.rowBytes = size_t(TIFFScanlineSize(tif));
    p.bytes.resize(p.rowBytes * p.height);
    for (uint32_t y = 0; y < p.height; ++y) {
        if (TIFFReadScanline(tif, p.Row(y), y, 0) < 0) {
            p.height = y;
            p.bytes.resize(p.rowBytes * y);
            break;
        }
    }
    TIFFClose(tif);
    return p;
}

}  // namespace kxcore32::testing
