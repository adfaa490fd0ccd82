// Fixtures of the page pipeline tests: pages coded at test time, the two independent decoders
// the coded data is checked with (libtiff's Group 3 decoder and spandsp's T.4 receiver), and a
// page output that keeps what a session would send.
#pragma once

#include <spandsp.h>
#include <tiffio.h>

#include <cstdarg>
#include <string>
#include <vector>

#include "kxcore32/tiffpdf/tests/tiff_fixtures.h"
#include "kxdrv32/fax/fax_pages.h"
#include "kxdrv32/fax/header_font.h"
#include "kxdrv32/fax/row_routines.h"
#include "kxdrv32/fax/t30_protocol.h"

namespace fax::testing {

using kxcore32::testing::Raster;
using Bytes = std::vector<uint8_t>;

// Warnings and errors libtiff reported while it was watched.
class TiffMessages {
public:
    TiffMessages() {
        Messages().clear();
        previousWarning_ = TIFFSetWarningHandler(&Collect);
        previousError_ = TIFFSetErrorHandler(&Collect);
    }
    ~TiffMessages() {
        TIFFSetWarningHandler(previousWarning_);
        TIFFSetErrorHandler(previousError_);
    }
    static std::vector<std::string>& Messages() {
        static std::vector<std::string> messages;
        return messages;
    }

private:
    static void Collect(const char* module, const char* format, va_list args) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, args);
        Messages().push_back(std::string(module ? module : "") + ": " + text);
    }
    TIFFErrorHandler previousWarning_;
    TIFFErrorHandler previousError_;
};

// libtiff's decode of Group 3 data (least significant bit first) of `rows` rows.
inline Raster LibtiffDecode(const kxcore32::testing::fs::path& path, const Bytes& data, int rows,
                            bool twoDimensional = false) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 1728);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, rows);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_LSB2MSB);
    TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, twoDimensional ? GROUP3OPT_2DENCODING : 0);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rows);
    TIFFWriteRawStrip(tif, 0, const_cast<uint8_t*>(data.data()), tmsize_t(data.size()));
    TIFFWriteDirectory(tif);
    TIFFClose(tif);
    kxcore32::testing::TiffPixels pixels = kxcore32::testing::ReadTiff(path);
    Raster raster = kxcore32::testing::BlankRaster(int(pixels.height));
    for (uint32_t y = 0; y < pixels.height; ++y) std::memcpy(raster.Row(int(y)), pixels.Row(y), kRowBytes);
    return raster;
}

// The page coded by libtiff as one Group 3 strip (least significant bit first), one- or
// two-dimensionally, as libtiff writes TIFF files; `path` is the scratch file.
inline Bytes LibtiffCode(const kxcore32::testing::fs::path& path, const Raster& raster, bool twoDimensional) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 1728);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, raster.rows);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
    TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, twoDimensional ? GROUP3OPT_2DENCODING : 0);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_LSB2MSB);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, 196.0f);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, raster.rows);
    Bytes row(kRowBytes);
    for (int y = 0; y < raster.rows; ++y) {
        std::memcpy(row.data(), raster.Row(y), kRowBytes);
        TIFFWriteScanline(tif, row.data(), uint32_t(y), 0);
    }
    TIFFClose(tif);
    tif = TIFFOpen(path.c_str(), "r");
    Bytes strip(size_t(TIFFRawStripSize(tif, 0)));
    TIFFReadRawStrip(tif, 0, strip.data(), tmsize_t(strip.size()));
    TIFFClose(tif);
    return strip;
}

// spandsp's T.4 receiver on the same data: the rows it hands its row writer.
inline Raster SpandspDecode(const kxcore32::testing::fs::path& scratch, const Bytes& data,
                            bool twoDimensional = false) {
    struct Rows {
        Raster raster;
        static int Write(void* user, const uint8_t buf[], size_t len) {
            auto* self = static_cast<Rows*>(user);
            if (len == 0) return 0;
            self->raster.bits.insert(self->raster.bits.end(), buf, buf + std::min<size_t>(len, kRowBytes));
            ++self->raster.rows;
            return 0;
        }
    } rows;
    t4_rx_state_t* rx = t4_rx_init(nullptr, scratch.c_str(), T4_COMPRESSION_ITU_T4_1D);
    t4_rx_set_rx_encoding(rx, twoDimensional ? T4_COMPRESSION_ITU_T4_2D : T4_COMPRESSION_ITU_T4_1D);
    t4_rx_set_image_width(rx, 1728);
    t4_rx_set_row_write_handler(rx, &Rows::Write, &rows);
    t4_rx_start_page(rx);
    t4_rx_put_chunk(rx, data.data(), int(data.size()));
    t4_rx_end_page(rx);
    t4_rx_free(rx);
    return rows.raster;
}

// The lengths in bits of the coded lines: from each EOL's last bit to the next one's.
inline std::vector<int> LineLengths(const Bytes& data) {
    std::vector<int> lengths;
    int zeros = 0;
    long last = -1;
    for (size_t i = 0; i < data.size() * 8; ++i) {
        bool one = (data[i / 8] >> (i % 8)) & 1;
        if (!one) {
            ++zeros;
            continue;
        }
        if (zeros >= 11) {
            if (last >= 0) lengths.push_back(int(long(i) - last));
            last = long(i);
        }
        zeros = 0;
    }
    return lengths;
}

// What a modem receives of page data: every DLE doubled, DLE ETX at the end.
inline Bytes DleShielded(const Bytes& data) {
    Bytes out;
    for (uint8_t b : data) {
        out.push_back(b);
        if (b == DLE) out.push_back(DLE);
    }
    out.push_back(DLE);
    out.push_back(ETX);
    return out;
}

// A page as a fax machine sends it: an EOL, the rows coded by cod1 (their EOLs on byte
// boundaries) with at least `minBits` a line, and the return to control, whose EOLs have no fill.
inline Bytes CodeSentPage(const Raster& raster, int minBits = 0) {
    Bytes out = kxcore32::testing::CodePage(raster, true, minBits);
    out.resize(out.size() > 12 ? out.size() - 12 : 0);
    for (uint8_t b : {0x00, 0x08, 0x80, 0x00, 0x08, 0x80, 0x00, 0x08}) out.push_back(b);
    return out;
}

// Keeps the coded lines of a sent page.
class KeptOutput : public CodedPageOutput {
public:
    int PutCodedBytes(std::span<const uint8_t> bytes) override {
        data.insert(data.end(), bytes.begin(), bytes.end());
        ++lines;
        return result;
    }
    Bytes data;
    int lines = 0;
    int result = 0;
};

// A page output that only counts what it is given (for the benchmarks).
class CountingOutput : public CodedPageOutput {
public:
    int PutCodedBytes(std::span<const uint8_t> bytes) override {
        bytesOut += bytes.size();
        return 0;
    }
    size_t bytesOut = 0;
};

// The sent lines as a page the reference decoders take: an EOL before them and the return to
// control after them.
inline Bytes AsPage(const Bytes& lines) {
    Bytes page;
    page.reserve(lines.size() + 14);
    page.push_back(0x00);
    page.push_back(0x80);
    page.insert(page.end(), lines.begin(), lines.end());
    for (int i = 0; i < 6; ++i) {
        page.push_back(0x00);
        page.push_back(0x80);
    }
    return page;
}

inline Raster Rows(const Raster& raster, int first, int step) {
    Raster out = kxcore32::testing::BlankRaster(0);
    for (int y = first; y < raster.rows; y += step) {
        out.bits.insert(out.bits.end(), raster.Row(y), raster.Row(y) + kRowBytes);
        ++out.rows;
    }
    return out;
}

// A font in the header font's form, made here: 16 x 16 glyphs for the printable codes, each
// storing rows 2 to 13; glyph row r of character c is the bytes c and r (so every character and
// row can be told apart in a rendered row).
inline HeaderFont TestFont() {
    Bytes resource(1032, 0);
    resource[0] = 'K';
    resource[1] = 'X';
    resource[2] = 16;
    resource[4] = 16;
    resource[6] = 32;
    Bytes glyphs;
    for (int c = 33; c < 256; ++c) {
        if (c >= 128 && c < 192) continue;
        if (glyphs.size() + 24 + 1032 > 6128) break;
        resource[size_t(8 + 2 * c)] = uint8_t(glyphs.size());
        resource[size_t(9 + 2 * c)] = uint8_t(glyphs.size() >> 8);
        resource[size_t(520 + c)] = 2 * 2;
        resource[size_t(776 + c)] = 14 * 2;
        for (int r = 2; r < 14; ++r) {
            glyphs.push_back(uint8_t(c));
            glyphs.push_back(uint8_t(r));
        }
    }
    resource.insert(resource.end(), glyphs.begin(), glyphs.end());
    HeaderFont font;
    ParseHeaderFont(resource, font);
    return font;
}

}  // namespace fax::testing
