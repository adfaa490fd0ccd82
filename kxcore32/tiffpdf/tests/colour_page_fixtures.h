// Fixtures of the colour page tests: JPEG pages coded from pictures and decoded back, pages of
// TIFF files as libtiff reads them in RGB, and the peak signal-to-noise ratio the pictures are
// compared by.
#pragma once

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "kxcore32/tiffpdf/colour_fax_jpeg.h"
#include "kxcore32/tiffpdf/lab_samples.h"

namespace kxcore32::testing {

using ColourBytes = std::vector<uint8_t>;

// Of two pictures of equal size in dB; 0 when the sizes differ, 99 when they are equal.
inline double Psnr(const ColourBytes& a, const ColourBytes& b) {
    if (a.size() != b.size() || a.empty()) return 0;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) sum += (double(a[i]) - double(b[i])) * (double(a[i]) - double(b[i]));
    return sum == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * double(a.size()) / sum);
}

// Three-byte pixels with their first and third bytes exchanged (RGB and BGR).
inline ColourBytes SwapRedAndBlue(ColourBytes pixels) {
    for (size_t i = 0; i + 2 < pixels.size(); i += 3) std::swap(pixels[i], pixels[i + 2]);
    return pixels;
}

// A JPEG page of blue-green-red rows (top first), colour or grey (the grey of each pixel's green);
// `pieces` gets the number of hand-overs the writer made.
inline ColourBytes EncodeColourPage(const ColourBytes& bgr, int width, int height, bool colour, int quality,
                                    int* pieces = nullptr) {
    ColourBytes data;
    int calls = 0;
    ColourJpegWriter writer([&](std::span<const uint8_t> bytes) {
        data.insert(data.end(), bytes.begin(), bytes.end());
        ++calls;
        return true;
    });
    if (!writer.Start(width, height, colour, quality)) return {};
    ColourBytes samples(size_t(width) * 3), grey(size_t(width), 0);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = &bgr[size_t(y) * size_t(width) * 3];
        if (colour) {
            BgrRowToLab(row, samples.data(), width);
        } else {
            for (int x = 0; x < width; ++x) grey[size_t(x)] = row[size_t(x) * 3 + 1];
            GreyRowToLightness(grey.data(), samples.data(), width);
        }
        if (!writer.WriteRow(samples.data())) return {};
    }
    if (!writer.Finish()) return {};
    if (pieces) *pieces = calls;
    return data;
}

// What the reader made of a page: its rows as blue-green-red (grey repeated) and what it said.
struct DecodedColourPage {
    ColourBytes bgr;
    int width = 0, height = 0, samples = 0, rows = 0, rowsRead = 0, firstQuantizer = 0;
    bool dataEnded = false;
    std::string error;
};

// Decodes a page with the reader, at most `step` bytes handed over at a time.
inline DecodedColourPage DecodeColourPage(const ColourBytes& data, size_t step = std::numeric_limits<size_t>::max()) {
    size_t at = 0;
    ColourJpegReader reader([&data, &at, step](uint8_t* buffer, size_t capacity) {
        const size_t n = std::min({capacity, step, data.size() - at});
        std::memcpy(buffer, data.data() + at, n);
        at += n;
        return n;
    });
    DecodedColourPage d;
    if (reader.Start()) {
        d.width = reader.Width();
        d.height = reader.Height();
        d.samples = reader.Samples();
        ColourBytes samples(size_t(d.width) * 3), bgr(size_t(d.width) * 3);
        while (reader.ReadRow(samples.data()) == 1) {
            if (d.samples == 3) {
                LabRowToBgr(samples.data(), bgr.data(), d.width);
            } else {
                LightnessRowToGrey(samples.data(), bgr.data(), d.width);
                for (int x = d.width - 1; x >= 0; --x) std::memset(&bgr[size_t(x) * 3], bgr[size_t(x)], 3);
            }
            d.bgr.insert(d.bgr.end(), bgr.begin(), bgr.end());
            ++d.rows;
        }
    }
    d.rowsRead = reader.RowsRead();
    d.firstQuantizer = reader.FirstQuantizer();
    d.dataEnded = reader.DataEnded();
    d.error = reader.Error();
    return d;
}

// A page of a TIFF file as libtiff reads it: red-green-blue rows top first, and its tags.
struct TiffColourPage {
    ColourBytes rgb;
    uint32_t width = 0, rows = 0;
    uint16_t compression = 0, photometric = 0, samples = 0;
};

inline TiffColourPage ReadTiffColourPage(const std::string& path, int page) {
    TiffColourPage p;
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif) return p;
    if (TIFFSetDirectory(tif, tdir_t(page - 1))) {
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &p.width);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &p.rows);
        TIFFGetField(tif, TIFFTAG_COMPRESSION, &p.compression);
        TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &p.photometric);
        TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &p.samples);
        std::vector<uint32_t> raster(size_t(p.width) * p.rows);
        if (p.width && TIFFReadRGBAImageOriented(tif, p.width, p.rows, raster.data(), ORIENTATION_TOPLEFT, 0)) {
            for (uint32_t v : raster) {
                p.rgb.push_back(uint8_t(TIFFGetR(v)));
                p.rgb.push_back(uint8_t(TIFFGetG(v)));
                p.rgb.push_back(uint8_t(TIFFGetB(v)));
            }
        }
    }
    TIFFClose(tif);
    return p;
}

// A colour fax page as it came off the line: the JPEG data in CIELab in one strip.
inline bool WriteRawLabPage(const std::string& path, int width, int height, bool colour, const ColourBytes& data) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif) return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, colour ? 3 : 1);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_ITULAB);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, 200.0f);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, 200.0f);
    const tmsize_t size = tmsize_t(data.size());
    const bool written = TIFFWriteRawStrip(tif, 0, const_cast<uint8_t*>(data.data()), size) == size;
    TIFFClose(tif);
    return written;
}

}  // namespace kxcore32::testing
