// The PDF writer's view of the TIFF pages: which directories are pages, how each page's picture
// becomes PDF image objects (colour space, filter, pass-through of the page's own coded data) and
// the extra objects a page needs (transfer functions, palette, ICC profile).
#pragma once

#include <tiffio.h>

#include <stdint.h>

#include <array>
#include <string>
#include <vector>

#include "kxcore32/tiffpdf/pdf_output.h"

namespace kxcore32::pdf {

// Results of Tiff2Pdf after both files were open.
constexpr int32_t kTiff2PdfPageRefused = -4;     // a page this writer does not convert
constexpr int32_t kTiff2PdfReadFailed = -5;      // libtiff could not read a strip or tile
constexpr int32_t kTiff2PdfWriteFailed = -6;     // the output could not be written (disk full, I/O error)
constexpr int32_t kTiff2PdfNoMemory = -7;

enum class PdfCompression { kNone, kCcitt, kDct, kLzw };
enum class SampleConversion { kNone, kDropAlpha, kCompositeAlpha, kYCbCrToRgb, kSignedLab };
enum class ColourBase { kGray, kRgb, kCmyk, kLab };

// The per-page analysis.
struct PdfPageImage {
    uint64_t directoryOffset = 0;  // where the page's directory lies in the file
    uint32_t pageIndex = 1;  // from 1, in the PDF's page order
    uint32_t width = 0, length = 0;
    uint16_t orientation = 1;
    double x = 300, y = 300;  // dots per inch
    double widthPoints = 0, heightPoints = 0;
    uint16_t bits = 1, samples = 1, planar = PLANARCONFIG_CONTIG, fillOrder = FILLORDER_MSB2LSB;
    uint16_t compression = COMPRESSION_NONE, photometric = 0;
    uint32_t t4Options = 0;

    ColourBase base = ColourBase::kGray;
    bool bilevel = false, palette = false, calGray = false, calRgb = false, icc = false;
    bool inverted = false;
    SampleConversion conversion = SampleConversion::kNone;
    uint16_t outputSamples = 1;  // samples a pixel after the conversion

    bool passThrough = false;
    // Coded data that goes into the PDF as it lies in the file (one strip, most significant bit
    // first): copied from there without the page's directory.
    bool copiedFromFile = false;
    uint64_t dataOffset = 0, dataBytes = 0;
    PdfCompression pdfCompression = PdfCompression::kNone;
    bool group4 = false;              // CCITT data with K -1
    bool dctWithoutTransform = false;  // three-component JPEG data that is not YCbCr

    std::vector<uint8_t> paletteBytes;
    std::array<int, 4> labRange{};
    std::array<double, 2> whitePoint{};
    bool hasWhitePoint = false;
    std::array<double, 6> primaries{};
    bool hasPrimaries = false;
    int transferCount = 0;  // tables written: 0, 1 or 3
    std::array<std::vector<uint16_t>, 3> transfer;
    std::vector<uint8_t> iccProfile;

    bool tiled = false;
    uint32_t tileWidth = 0, tileLength = 0, tilesAcross = 0, tilesDown = 0;
    uint32_t edgeWidth = 0, edgeLength = 0;

    // Object numbers, from the page object N.
    uint32_t pageObject = 0;
    uint32_t TransferStateObject() const { return pageObject + 3; }
    uint32_t PaletteObject() const { return pageObject + 3 + TransferObjects(); }
    uint32_t IccObject() const { return PaletteObject() + (palette ? 1 : 0); }
    uint32_t ExtraObjects() const { return TransferObjects() + (palette ? 1 : 0) + (icc ? 1 : 0); }
    uint32_t ImageObject(uint32_t tile) const { return pageObject + 3 + ExtraObjects() + 2 * tile; }
    uint32_t TileCount() const { return tiled ? tilesAcross * tilesDown : 0; }
    uint32_t TransferObjects() const { return transferCount == 0 ? 0 : 1 + uint32_t(transferCount); }
    // Plain bilevel or grey: no calibration, palette or profile.
    bool PlainGrey() const { return base == ColourBase::kGray && !palette && !calGray && !icc; }
};

struct PdfPageEntry {
    uint32_t pageNumber = 0;
    uint32_t tileCount = 0;     // 0 for a strip page
    uint32_t extraObjects = 0;  // transfer functions, palette, ICC profile
    uint32_t ImageObjects() const { return 2 * (tileCount > 0 ? tileCount : 1); }
    // Page object, content stream, its length, the extras and the image pairs.
    uint32_t Objects() const { return 3 + extraObjects + ImageObjects(); }
    PdfPageImage image;
};

// One run of the converter: both files, the page list and the failure mark.
struct PdfConverter {
    TIFF* tif = nullptr;
    uint64_t inputSize = 0;  // bounds the byte counts a damaged directory may claim
    PdfOutput out;
    uint32_t minorVersion = 2;
    std::vector<PdfPageEntry> pages;
    int32_t failure = 0;
    void Fail(int32_t code) {
        if (failure == 0) failure = code;
    }
};

// Builds the sorted page list with each page's analysis and object count; raises the version to
// 1.3 when a page has an ICC profile. The total object count, or 0 with the failure mark set (a
// page this writer refuses fails the whole file). The directories are read once, in the file's
// order: a walk of the chain from its start for every page would make the conversion quadratic
// in pages.
uint32_t CountPdfPages(PdfConverter* converter);

// Makes the page's directory the current one, read straight from its offset.
bool SelectPdfPage(PdfConverter* converter, const PdfPageImage& image);


// The image matrix of a strip page, or of tile `tile` (from 0) of a tiled page.
std::array<double, 6> PageImageMatrix(const PdfPageImage& image);
std::array<double, 6> TileImageMatrix(const PdfPageImage& image, uint32_t tile);

// Writes the page's extra objects, then its image objects each with its length object.
bool WritePdfImageObjects(PdfConverter* converter, const PdfPageImage& image);

// One JPEG stream from the page's strips: the tables, the first strip's frame with the page's
// height and a restart interval of one strip, the strips' scans joined by restart markers, the end
// of image. Empty when a strip has no scan.
std::vector<uint8_t> JoinJpegStrips(const std::vector<uint8_t>& tables,
                                    const std::vector<std::vector<uint8_t>>& strips, uint32_t pageLength);

}  // namespace kxcore32::pdf
