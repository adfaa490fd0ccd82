// TIFF files for the page tests, written by libtiff itself at test time.
#pragma once

#include <tiffio.h>

#include <cstring>
#include <random>
#include <vector>

#include "kxcore32/documents/tests/fax_fixtures.h"

namespace kxcore32::testing {

struct TiffPageSpec {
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

inline TiffPixels PixelsFor(const TiffPageSpec& spec, uint32_t seed) {
    TiffPixels p;
    p.width = spec.width;
    p.height = spec.height;
    p.rowBytes = (size_t(spec.width) * spec.bits * spec.samples + 7) / 8;
    p.bytes.resize(p.rowBytes * spec.height);
    std::mt19937 rng(seed);
    // Smooth bands for the colour pages (JPEG keeps them close); text-like rows for 1 bit.
    for (uint32_t y = 0; y < spec.height; ++y) {
        for (size_t i = 0; i < p.rowBytes; ++i) {
            if (spec.bits == 1) {
                p.Row(y)[i] = (y / 8 + i / 4) % 5 == 0 ? uint8_t(rng()) : 0;
            } else {
                p.Row(y)[i] = uint8_t((i * 3 + y * 2) / 4 + (spec.compression == COMPRESSION_JPEG ? 0 : rng() % 7));
            }
        }
    }
    return p;
}

inline bool WriteTiffPage(TIFF* tif, const TiffPageSpec& spec, const TiffPixels& pixels) {
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, spec.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, spec.height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, spec.bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, spec.samples);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, spec.compression);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, spec.photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_FILLORDER, spec.fillOrder);
    if (spec.compression == COMPRESSION_CCITTFAX3) TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, spec.t4Options);
    if (spec.compression == COMPRESSION_JPEG) {
        TIFFSetField(tif, TIFFTAG_JPEGQUALITY, spec.jpegQuality);
        if (spec.photometric == PHOTOMETRIC_YCBCR) TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }
    if (spec.x > 0) {
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, spec.x);
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, spec.y);
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    }
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, spec.rowsPerStrip ? spec.rowsPerStrip : spec.height);
    std::vector<uint8_t> row(pixels.rowBytes);
    for (uint32_t y = 0; y < spec.height; ++y) {
        std::memcpy(row.data(), pixels.Row(y), row.size());
        if (TIFFWriteScanline(tif, row.data(), y, 0) < 0) return false;
    }
    return TIFFWriteDirectory(tif) != 0;
}

// A file of the given pages; the pixels written, page by page.
inline std::vector<TiffPixels> WriteTiff(const fs::path& path, const std::vector<TiffPageSpec>& pages) {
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
