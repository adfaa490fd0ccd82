/*
 * Turns the directories of an open TIFF into the image objects of a PDF, in two passes.
 * CountPdfPages walks the directories, has AnalysePage describe each page in a PdfPageImage, sorts
 * the pages by number and returns the number of objects the PDF will need. WritePdfImageObjects
 * later writes one page from that description: transfer functions, palette, profile, then one
 * image for a strip page or one per tile. Coded data goes into the PDF unchanged where a PDF
 * filter can read it; otherwise it is decoded, converted and perhaps coded again. Objects refer to
 * each other by numbers worked out beforehand, so the order and number of objects written must
 * match the count. Failures are recorded with c->Fail and passed up as false or 0.
 */
#include "kxcore32/tiffpdf/pdf_page_images.h"

#include <algorithm>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "kxcore32/tiffpdf/tiff_file.h"

namespace kxcore32::pdf {
namespace {

// Read as one uint16_t; the value 1 turns RGB or separated samples into indexes into the colour
// map.
constexpr uint16_t kTagIndexed = 346;
// A page decoded whole must fit in memory: a damaged directory must not claim it all.
constexpr uint64_t kMaxDecodedPageBytes = uint64_t{512} << 20;
constexpr uint16_t kTagIccProfile = 34675;

// The extra objects of the directory now selected, the same for the count and the writing.
struct PageExtras {
    // 0, 1 or 3 function objects. When it is not 0, one more object, the graphics state that
    // refers to them, is counted.
    int transferCount = 0;
    bool palette = false;
    bool icc = false;
    // Three transfer tables with a palette and a profile give (1 + 3) + 1 + 1 = 6 objects; a page
    // with none of them gives 0.
    uint32_t Objects() const { return (transferCount ? 1 + uint32_t(transferCount) : 0) + palette + icc; }
};

// Runs twice for a page during counting: CountPdfPages takes the object count from it, and
// AnalysePage refuses the page when its own findings differ. TIFFGetField leaves a variable alone
// when the tag is not set, so the initial values here serve as defaults.
PageExtras ReadExtras(TIFF* tif) {
    PageExtras extras;
    uint16_t bits = 1, samples = 1, photometric = 0, extraCount = 0, indexed = 0;
    uint16_t* extraTypes = nullptr;
    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes);
    TIFFGetField(tif, kTagIndexed, &indexed);
    uint16_t* tables[3] = {nullptr, nullptr, nullptr};
    // The three pointers start as null because libtiff may fill in just the first one for a page
    // with a single colour sample.
    if (bits <= 8 && TIFFGetField(tif, TIFFTAG_TRANSFERFUNCTION, &tables[0], &tables[1], &tables[2]) && tables[0]) {
        extras.transferCount = 1;
        // A transfer table has one entry for each sample value: 16 for 4 bits, 256 for 8. Zero
        // bits count as 1, as they do in AnalysePage.
        const size_t entries = size_t(1) << std::max<uint16_t>(bits, 1);
        // More than one sample must remain once the extra ones are taken off. RGB passes (3 > 0 +
        // 1); gray with alpha does not (2 > 1 + 1) and keeps a single table.
        if (samples > extraCount + 1 && tables[1] && tables[2] &&
            std::memcmp(tables[0], tables[1], entries * sizeof(uint16_t)) != 0) {
            extras.transferCount = 3;
        }
    }
    // Must agree with the cases in AnalysePage that take a colour map. An RGB page with three
    // samples that is also marked as indexed sets this flag but gets no palette there, and so is
    // refused.
    extras.palette = photometric == PHOTOMETRIC_PALETTE ||
                     ((photometric == PHOTOMETRIC_RGB || photometric == PHOTOMETRIC_SEPARATED) && indexed == 1);
    uint32_t iccLength = 0;
    void* icc = nullptr;
    extras.icc = TIFFGetField(tif, kTagIccProfile, &iccLength, &icc) && iccLength > 0 && icc;
    return extras;
}

// The tags are tried from the most to the least telling, and the first one present decides. A
// directory with none of them counts as a page.
bool IsPage(TIFF* tif) {
    uint16_t first = 0, second = 0;
    if (TIFFGetField(tif, TIFFTAG_PAGENUMBER, &first, &second)) return true;
    uint32_t subfile = 0;
    // A reduced image (bit value 1) or a mask (4) without the page bit is passed over, while 0, a
    // plain full image, is accepted.
    if (TIFFGetField(tif, TIFFTAG_SUBFILETYPE, &subfile)) return (subfile & FILETYPE_PAGE) || subfile == 0;
    uint16_t oldSubfile = 0;
    if (TIFFGetField(tif, TIFFTAG_OSUBFILETYPE, &oldSubfile)) {
        return oldSubfile == 1 || oldSubfile == 3 || oldSubfile == 0;
    }
    return true;
}

// ---- Image data ---------------------------------------------------------------------------------

// The samples coded as one strip with `compression`; false when libtiff refuses them.
bool EncodeSamples(uint16_t compression, uint32_t width, uint32_t rows, uint16_t bits, uint16_t samples,
                   std::vector<uint8_t>* data) {
    // Builds a TIFF in memory just to run libtiff's encoder, then cuts the coded strip out of it.
    // The handle is declared last and so destroyed first, while the file and the messages it was
    // opened with still exist.
    MemoryTiffFile file;
    TiffMessages messages;
    TiffHandle handle = OpenMemoryTiff(&file, "wm", &messages);
    if (!handle) return false;
    TIFF* tif = handle.get();
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, rows);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    // With all rows in one strip, the single write to strip 0 below covers the whole image and
    // yields one unbroken block of coded data.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rows);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // The PDF filters read their codes from the high bit of each byte down, so the encoder must
    // pack them that way.
    TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    if (compression == COMPRESSION_CCITTFAX4) TIFFSetField(tif, TIFFTAG_GROUP4OPTIONS, uint32_t(0));
    bool ok = TIFFWriteEncodedStrip(tif, 0, data->data(), tmsize_t(data->size())) >= 0;
    if (ok) {
        uint64_t offset = TIFFGetStrileOffset(tif, 0), count = TIFFGetStrileByteCount(tif, 0);
        // The strip must lie inside the bytes written so far before they are copied. Up to the
        // assignment below `data` still holds the samples; after it, the coded bytes.
        ok = offset + count <= file.bytes.size();
        if (ok) data->assign(file.bytes.begin() + ptrdiff_t(offset), file.bytes.begin() + ptrdiff_t(offset + count));
    }
    return ok;
}

// Rows are padded to whole bytes: 10 pixels of one 1-bit sample give (10 + 7) / 8 = 2 bytes. The
// product is taken in 64 bits, so that a large width does not wrap.
size_t RowBytes(uint32_t width, uint16_t bits, uint16_t samples) {
    return size_t((uint64_t(width) * bits * samples + 7) / 8);
}

// Separate 8-bit planes, one after the other, as interleaved pixels.
std::vector<uint8_t> Interleave(const std::vector<uint8_t>& planes, size_t pixels, uint16_t samples) {
    // Two RGB pixels stored as R0 R1 G0 G1 B0 B1 come out as R0 G0 B0 R1 G1 B1. `planes` must hold
    // pixels * samples bytes, one for each sample; AnalysePage refuses separate planes with
    // another depth.
    std::vector<uint8_t> out(pixels * samples);
    for (uint16_t s = 0; s < samples; ++s) {
        const uint8_t* plane = planes.data() + s * pixels;
        for (size_t i = 0; i < pixels; ++i) out[i * samples + s] = plane[i];
    }
    return out;
}

// The page's sample conversion on interleaved 8-bit samples.
void Convert(const PdfPageImage& image, std::vector<uint8_t>* data) {
    const uint16_t n = image.samples;
    // The sample count is at least 1 here, as AnalysePage replaces 0 by 1.
    const size_t pixels = data->size() / n;
    uint8_t* p = data->data();
    switch (image.conversion) {
    case SampleConversion::kCompositeAlpha:
    case SampleConversion::kDropAlpha:
        // Works in place: the output of pixel i starts at i * (n - 1), never past its input at i *
        // n, so walking forward overwrites nothing still to be read. The alpha value is fetched
        // before the pixel's samples are stored.
        for (size_t i = 0; i < pixels; ++i) {
            const uint8_t* in = p + i * n;
            uint8_t* out = p + i * (n - 1);
            // Samples with associated alpha are already multiplied by it, so white paper adds 255
            // - alpha. With alpha 128 a sample of 100 becomes 100 + 127 = 227, and a fully
            // transparent black becomes 255. The limit of 255 catches samples larger than their
            // alpha. For a dropped alpha the paper adds nothing.
            const int paper = image.conversion == SampleConversion::kCompositeAlpha ? 255 - in[n - 1] : 0;
            for (uint16_t s = 0; s + 1 < n; ++s) out[s] = uint8_t(std::min(255, in[s] + paper));
        }
        data->resize(pixels * (n - 1));
        break;
    // The second and third samples are signed bytes; adding 128 modulo 256 makes them unsigned
    // with zero at 128. A stored 255, which is -1, becomes 127, and a stored 128, which is -128,
    // becomes 0. The first sample is unsigned already.
    case SampleConversion::kSignedLab:
        for (size_t i = 0; i < pixels; ++i) {
            p[i * n + 1] = uint8_t(p[i * n + 1] + 128);
            p[i * n + 2] = uint8_t(p[i * n + 2] + 128);
        }
        break;
    default:
        break;
    }
}

// The page decoded by libtiff: rows of the converted samples, top-down.
bool DecodePage(TIFF* tif, const PdfPageImage& image, std::vector<uint8_t>* data) {
    const size_t pixels = size_t(image.width) * image.length;
    if (image.conversion == SampleConversion::kYCbCrToRgb) {
        // libtiff's RGBA reader does the upsampling and colour conversion for YCbCr that is not
        // JPEG. It needs four bytes a pixel in addition to the three kept in the end.
        std::vector<uint32_t> rgba(pixels);
        if (!TIFFReadRGBAImageOriented(tif, image.width, image.length, rgba.data(), ORIENTATION_TOPLEFT, 0)) {
            return false;
        }
        data->resize(pixels * 3);
        for (size_t i = 0; i < pixels; ++i) {
            (*data)[i * 3] = uint8_t(TIFFGetR(rgba[i]));
            (*data)[i * 3 + 1] = uint8_t(TIFFGetG(rgba[i]));
            (*data)[i * 3 + 2] = uint8_t(TIFFGetB(rgba[i]));
        }
        return true;
    }
    if (image.compression == COMPRESSION_JPEG && image.photometric == PHOTOMETRIC_YCBCR) {
        // Makes the JPEG codec deliver full RGB pixels instead of subsampled YCbCr. It must come
        // before the scanline and strip sizes are asked for below, because they change with it.
        TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }
    const bool separate = image.planar == PLANARCONFIG_SEPARATE;
    const uint32_t strips = TIFFNumberOfStrips(tif);
    const uint32_t planes = separate ? image.samples : 1;
    // Separate planes are stored one after the other, each with its own run of strips: 12 strips
    // for 3 samples make 4 a plane, so plane 1 starts at strip 4.
    const uint32_t stripsPerPlane = strips / planes;
    // A separate plane has one byte for each pixel; interleaved data takes libtiff's row size,
    // padding included.
    const size_t planeBytes = separate ? pixels : size_t(TIFFScanlineSize64(tif)) * image.length;
    if (planeBytes == 0 || stripsPerPlane == 0) return false;
    std::vector<uint8_t> raw(planeBytes * planes);
    const tmsize_t stripSize = TIFFStripSize(tif);
    for (uint32_t plane = 0; plane < planes; ++plane) {
        uint8_t* base = raw.data() + plane * planeBytes;
        for (uint32_t s = 0; s < stripsPerPlane; ++s) {
            // Each strip lands at its nominal place, and the last is cut to what is left. With
            // 1000 plane bytes and strips of 300, the fourth starts at 900 and gets room for 100.
            // Strips starting past the end are ignored.
            uint64_t at = uint64_t(s) * uint64_t(stripSize);
            if (at >= planeBytes) break;
            tmsize_t room = tmsize_t(std::min<uint64_t>(uint64_t(stripSize), planeBytes - at));
            if (TIFFReadEncodedStrip(tif, plane * stripsPerPlane + s, base + at, room) < 0) return false;
        }
    }
    *data = separate ? Interleave(raw, pixels, image.samples) : std::move(raw);
    // Conversion follows interleaving, since it expects all samples of a pixel side by side.
    Convert(image, data);
    return true;
}

// The raw bytes of strip or tile `index`, most significant bit first.
bool ReadRaw(TIFF* tif, const PdfPageImage& image, uint32_t index, uint64_t fileSize, std::vector<uint8_t>* data) {
    // The byte count comes from the directory, so it is held against the size of the input before
    // memory is reserved for it.
    uint64_t count = TIFFGetStrileByteCount(tif, index);
    if (count == 0 || count > fileSize) return false;
    data->resize(size_t(count));
    tmsize_t got = image.tiled ? TIFFReadRawTile(tif, index, data->data(), tmsize_t(count))
                               : TIFFReadRawStrip(tif, index, data->data(), tmsize_t(count));
    if (got <= 0) return false;
    data->resize(size_t(got));
    // Data stored low bit first is turned round, 0x01 becoming 0x80, because PDF filters start at
    // the high bit. JPEG data is a stream of bytes to which the fill order does not apply.
    if (image.fillOrder == FILLORDER_LSB2MSB && image.compression != COMPRESSION_JPEG) {
        TIFFReverseBits(data->data(), tmsize_t(data->size()));
    }
    return true;
}

// Returns a copy, as the pointer belongs to libtiff and is tied to the current directory. An empty
// result means the page has no shared tables.
std::vector<uint8_t> JpegTables(TIFF* tif) {
    uint32_t count = 0;
    void* tables = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_JPEGTABLES, &count, &tables) || !tables) return {};
    const auto* bytes = static_cast<const uint8_t*>(tables);
    return std::vector<uint8_t>(bytes, bytes + count);
}

// ---- Texts --------------------------------------------------------------------------------------

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Anything past 511 characters is cut off and a formatting error gives an empty string, so callers
// join long texts from several short pieces.
std::string Format(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return std::string(text, size_t(std::clamp(n, 0, int(sizeof text) - 1)));
}

// X, Y = 1, Z of a chromaticity.
std::array<double, 3> Xyz(double x, double y) { return {x / y, 1.0, (1 - x - y) / y}; }

// The chromaticity's y must not be 0, because Xyz divides by it; AnalysePage accepts a white point
// just when y is above 0. For 0.3127, 0.3290 the text holds 0.9505 1.0000 1.0891.
std::string WhitePointText(const std::array<double, 2>& white) {
    auto w = Xyz(white[0], white[1]);
    return Format("/WhitePoint [%.4f %.4f %.4f] \r", w[0], w[1], w[2]);
}

// The primaries' XYZ, each scaled so that the three add up to the white point.
std::array<double, 9> PrimaryMatrix(const std::array<double, 6>& p, const std::array<double, 2>& white) {
    auto r = Xyz(p[0], p[1]), g = Xyz(p[2], p[3]), b = Xyz(p[4], p[5]), w = Xyz(white[0], white[1]);
    // Cramer's rule on [r g b] s = w.
    auto det = [](const std::array<double, 3>& a, const std::array<double, 3>& c, const std::array<double, 3>& d) {
        return a[0] * (c[1] * d[2] - c[2] * d[1]) - c[0] * (a[1] * d[2] - a[2] * d[1]) + d[0] * (a[1] * c[2] - a[2] * c[1]);
    };
    // Primaries lying on one line have a determinant near 0 and span no colour space; a tiny value
    // takes its place so that the divisions below stay defined.
    double d = det(r, g, b);
    if (std::fabs(d) < 1e-12) d = 1e-12;
    // Each scale comes from putting the white point in the place of that primary's column.
    double sr = det(w, g, b) / d, sg = det(r, w, b) / d, sb = det(r, g, w) / d;
    // The order is X, Y, Z of red, then of green, then of blue, as /Matrix of a /CalRGB space
    // lists them.
    return {r[0] * sr, r[1] * sr, r[2] * sr, g[0] * sg, g[1] * sg, g[2] * sg, b[0] * sb, b[1] * sb, b[2] * sb};
}

// The colour space without palette or profile.
std::string BaseColourSpace(const PdfPageImage& image) {
    switch (image.base) {
    case ColourBase::kGray:
        if (!image.calGray) return "/DeviceGray \r";
        return "[/CalGray << \r" + WhitePointText(image.whitePoint) + "/Gamma 2.2 \r>>] \r";
    case ColourBase::kRgb: {
        // When calRgb is set, AnalysePage has filled in both the white point and the primaries,
        // using defaults for whichever the page lacks.
        if (!image.calRgb) return "/DeviceRGB \r";
        auto m = PrimaryMatrix(image.primaries, image.whitePoint);
        return "[/CalRGB << \r" + WhitePointText(image.whitePoint) +
               Format("/Matrix [%.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f] \r", m[0], m[1], m[2], m[3], m[4], m[5],
                      m[6], m[7], m[8]) +
               "/Gamma [2.2 2.2 2.2] \r>>] \r";
    }
    case ColourBase::kCmyk:
        return "/DeviceCMYK \r";
    case ColourBase::kLab:
        return "[/Lab << \r" + WhitePointText(image.whitePoint) +
               Format("/Range [%d %d %d %d] \r", image.labRange[0], image.labRange[1], image.labRange[2],
                      image.labRange[3]) +
               ">>] \r";
    }
    return "/DeviceGray \r";
}

// A palette wraps the base space, which may itself be the profile. /Indexed takes the highest
// index, not the number of entries: 4 bits give 15. The object numbers refer to what
// WritePdfImageObjects has written before the image.
std::string ColourSpace(const PdfPageImage& image) {
    std::string base = image.icc ? Format("[/ICCBased %u 0 R] \r", image.IccObject()) : BaseColourSpace(image);
    if (!image.palette) return base;
    return "[ /Indexed " + base + Format("%u %u 0 R ]\r", (1u << image.bits) - 1, image.PaletteObject());
}

// What one image object covers: the whole strip page or one tile. It carries its own compression,
// since a single tile or a fallback may differ from the rest of the page.
struct ImagePart {
    uint32_t tile = 0;  // from 1; 0 for a strip page
    uint32_t width = 0, height = 0;
    PdfCompression compression = PdfCompression::kNone;
    // Says how CCITT data is coded: true for Group 4, false for Group 3.
    bool group4 = false;
};

// `lengthObject` is the number of the object after the image, which holds the stream's length. The
// name is /Im with the page index, and for a tile its number as well, such as /Im3_2.
std::string ImageDictionary(const PdfPageImage& image, const ImagePart& part, uint32_t lengthObject) {
    std::string d = Format("/Length %u 0 R \r/Type /XObject \r/Subtype /Image \r/Name /Im%u", lengthObject,
                           image.pageIndex);
    if (part.tile) d += Format("_%u", part.tile);
    d += Format("\r/Width %u\r/Height %u\r/BitsPerComponent %u\r/ColorSpace ", part.width, part.height, image.bits);
    d += ColourSpace(image);
    // Swaps the ends of each sample's range, so four inverted samples get "1 0 1 0 1 0 1 0".
    // Bilevel CCITT images are left out, as the filter's /BlackIs1 below handles their sense;
    // doing both would invert them twice.
    if (image.inverted && !(image.bilevel && part.compression == PdfCompression::kCcitt)) {
        d += "/Decode [ ";
        for (uint16_t s = 0; s < image.outputSamples; ++s) d += "1 0 ";
        d += "]\r";
    }
    switch (part.compression) {
    case PdfCompression::kCcitt: {
        // /K is -1 for Group 4, 1 for Group 3 with two-dimensional rows and 0 for purely
        // one-dimensional rows.
        int k = part.group4 ? -1 : (image.t4Options & GROUP3OPT_2DENCODING) ? 1 : 0;
        d += Format("/Filter /CCITTFaxDecode /DecodeParms << /K %d /Columns %u /Rows %u", k, part.width, part.height);
        // CCITT codes runs of 1 bits as black. The PDF filter gives black back as 0, which suits a
        // page where 0 means white, as DeviceGray shows 0 as black. For other pages the original
        // bits are needed, palette indexes included, so black must come back as 1.
        if (!image.inverted) d += " /BlackIs1 true ";
        d += ">>\r";
        break;
    }
    case PdfCompression::kDct:
        d += "/Filter /DCTDecode ";
        // The strips of a TIFF JPEG page carry no Adobe marker: RGB and Lab data would otherwise
        // be taken for YCbCr.
        if (image.dctWithoutTransform) d += "/DecodeParms << /ColorTransform 0 >> ";
        break;
    case PdfCompression::kLzw:
        d += "/Filter /LZWDecode ";
        break;
    case PdfCompression::kNone:
        break;
    }
    return d;
}

// Writes exactly two objects, the image and its length, with nothing between them. If NextObject
// gives 12, the dictionary refers to length object 13, so the number must be taken before the
// stream object is begun.
bool WriteImage(PdfConverter* c, const PdfPageImage& image, const ImagePart& part, const std::vector<uint8_t>& data) {
    PdfOutput& out = c->out;
    uint32_t number = out.NextObject();
    out.WriteStreamObject(ImageDictionary(image, part, number + 1), data.data(), data.size());
    out.BeginObject();
    out.Printf("%zu\r", data.size());
    out.EndObject();
    return !out.Failed();
}

// The image object of data that was read (`read`), or the failure mark for what failed.
bool WriteImagePart(PdfConverter* c, const PdfPageImage& image, const ImagePart& part,
                    const std::vector<uint8_t>& data, bool read) {
    // `read` also covers decoding and coding: a false from any of these steps gives the read mark,
    // and no image object is begun.
    if (!read) {
        c->Fail(kTiff2PdfReadFailed);
        return false;
    }
    if (!WriteImage(c, image, part, data)) {
        c->Fail(kTiff2PdfWriteFailed);
        return false;
    }
    return true;
}

// Decoded samples coded as the page's PDF compression wants them.
bool Encode(const PdfPageImage& image, const ImagePart& part, std::vector<uint8_t>* data) {
    // CCITT output is Group 4 whatever the source was, so the part's group4 must be true by now or
    // the dictionary would announce the wrong /K. There is no JPEG encoder here, so callers change
    // kDct to kNone before decoding.
    if (part.compression == PdfCompression::kCcitt) {
        return EncodeSamples(COMPRESSION_CCITTFAX4, part.width, part.height, 1, 1, data);
    }
    if (part.compression == PdfCompression::kLzw) {
        return EncodeSamples(COMPRESSION_LZW, part.width, part.height, image.bits, image.outputSamples, data);
    }
    return true;
}

bool WriteStripImage(PdfConverter* c, const PdfPageImage& image, uint64_t fileSize) {
    TIFF* tif = c->tif;
    ImagePart part{0, image.width, image.length, image.pdfCompression, image.group4};
    std::vector<uint8_t> data;
    bool decode = !image.passThrough;
    if (image.passThrough && image.pdfCompression == PdfCompression::kDct) {
        // Each strip of a JPEG page is a stream of its own, so all of them are read before they
        // are joined into one image of the page's full length.
        std::vector<std::vector<uint8_t>> strips(TIFFNumberOfStrips(tif));
        for (uint32_t s = 0; s < strips.size(); ++s) {
            if (!ReadRaw(tif, image, s, fileSize, &strips[s])) {
                c->Fail(kTiff2PdfReadFailed);
                return false;
            }
        }
        data = JoinJpegStrips(JpegTables(tif), strips, image.length);
        // A JPEG stream that cannot be joined (a progressive frame, say) goes in decoded.
        if (data.empty()) {
            decode = true;
            // The decoded samples must not be announced as JPEG data. Changing the part is enough,
            // since both the dictionary and Encode go by it.
            part.compression = PdfCompression::kNone;
        }
    } else if (image.copiedFromFile) {
        const uint64_t offset = image.dataOffset, count = image.dataBytes;
        // The subtraction avoids overflow, as `count` is known to be no larger than the file. With
        // 1000 bytes in the file and a count of 400, the offset may be 600 at most.
        if (count == 0 || count > fileSize || offset > fileSize - count) {
            c->Fail(kTiff2PdfReadFailed);
            return false;
        }
        PdfOutput& out = c->out;
        const uint32_t number = out.NextObject();
        bool ended = false;
        // The coded bytes go from the TIFF's descriptor to the output without passing through a
        // buffer here. The length object written next gives the full count even if the source ran
        // out, so `ended` must still fail the page.
        out.WriteStreamObject(ImageDictionary(image, part, number + 1), TIFFFileno(tif), offset, count, &ended);
        out.BeginObject();
        out.Printf("%llu\r", static_cast<unsigned long long>(count));
        out.EndObject();
        if (ended || out.Failed()) c->Fail(ended ? kTiff2PdfReadFailed : kTiff2PdfWriteFailed);
        return !ended && !out.Failed();
    } else if (image.passThrough) {
        // Strip 0 is the whole image here: AnalysePage lets CCITT and LZW pages pass through just
        // when they have one strip or are tiled.
        if (!ReadRaw(tif, image, 0, fileSize, &data)) {
            c->Fail(kTiff2PdfReadFailed);
            return false;
        }
    }
    // Data passed through has been read by now and is written as it is; otherwise coding runs just
    // when decoding succeeded.
    const bool ok = !decode || (DecodePage(tif, image, &data) && Encode(image, part, &data));
    return WriteImagePart(c, image, part, data, ok);
}

// Tile `index` (row by row from 0) decoded, cut to the page's edge, planes interleaved.
bool DecodeTile(TIFF* tif, const PdfPageImage& image, uint32_t column, uint32_t row, const ImagePart& part,
                std::vector<uint8_t>* data) {
    // As in DecodePage, the colour mode must be set before the tile size is asked for, because the
    // size depends on it.
    if (image.compression == COMPRESSION_JPEG && image.photometric == PHOTOMETRIC_YCBCR) {
        TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }
    const bool separate = image.planar == PLANARCONFIG_SEPARATE;
    const uint32_t planes = separate ? image.samples : 1;
    const tmsize_t tileSize = TIFFTileSize(tif);
    if (tileSize <= 0) return false;
    std::vector<uint8_t> raw(size_t(tileSize) * planes);
    for (uint32_t plane = 0; plane < planes; ++plane) {
        // libtiff finds a tile from the pixel position of its corner; for interleaved data the
        // plane is 0.
        ttile_t index = TIFFComputeTile(tif, column * image.tileWidth, row * image.tileLength, 0, tdir_t(plane));
        if (TIFFReadEncodedTile(tif, index, raw.data() + size_t(tileSize) * plane, tileSize) < 0) return false;
    }
    const size_t pixels = size_t(image.tileWidth) * image.tileLength;
    if (separate) raw = Interleave(raw, pixels, image.samples);
    // Each tile row cut to the part's width; rows past its height dropped.
    const uint16_t samples = image.samples;
    // Tiles are stored at full size, edge tiles with padding. With 256-pixel tiles and a page 600
    // wide, the last column keeps 600 - 512 = 88 pixels, so for 8-bit RGB 264 of each 768 bytes
    // are copied.
    const size_t fullRow = RowBytes(image.tileWidth, image.bits, samples);
    const size_t partRow = RowBytes(part.width, image.bits, samples);
    data->resize(partRow * part.height);
    for (uint32_t y = 0; y < part.height; ++y) std::memcpy(data->data() + y * partRow, raw.data() + y * fullRow, partRow);
    // Comes after the cut because dropping a sample packs the pixels more tightly, and the row
    // offsets used above would no longer fit.
    Convert(image, data);
    return true;
}

bool WriteTiledImages(PdfConverter* c, const PdfPageImage& image, uint64_t fileSize) {
    TIFF* tif = c->tif;
    std::vector<uint8_t> tables = image.compression == COMPRESSION_JPEG ? JpegTables(tif) : std::vector<uint8_t>{};
    for (uint32_t row = 0; row < image.tilesDown; ++row) {
        for (uint32_t column = 0; column < image.tilesAcross; ++column) {
            // An edge size of 0 means the tiles divide the page exactly, so the last column or row
            // is complete and needs no cut.
            const bool rightEdge = column + 1 == image.tilesAcross && image.edgeWidth != 0;
            const bool bottomEdge = row + 1 == image.tilesDown && image.edgeLength != 0;
            ImagePart part{row * image.tilesAcross + column + 1, rightEdge ? image.edgeWidth : image.tileWidth,
                           bottomEdge ? image.edgeLength : image.tileLength, image.pdfCompression, image.group4};
            std::vector<uint8_t> data;
            bool ok;
            // Coded tiles hold the whole tile; an edge tile is cut to the page, so it is decoded.
            if (image.passThrough && !rightEdge && !bottomEdge) {
                ok = ReadRaw(tif, image, TIFFComputeTile(tif, column * image.tileWidth, row * image.tileLength, 0, 0),
                             fileSize, &data);
                // The shared tables and the tile are each framed by a two-byte start and end
                // marker. Leaving off the tables' end marker and the tile's start marker makes one
                // complete JPEG stream. Tables of 4 bytes or fewer hold nothing but their markers.
                if (ok && tables.size() > 4 && data.size() > 2) {
                    std::vector<uint8_t> joined(tables.begin(), tables.end() - 2);
                    joined.insert(joined.end(), data.begin() + 2, data.end());
                    data = std::move(joined);
                }
            } else {
                if (part.compression == PdfCompression::kDct) part.compression = PdfCompression::kNone;
                // An edge tile of a Group 3 page is coded again as Group 4, so its dictionary
                // needs /K -1 while the full tiles keep the page's own coding.
                if (image.passThrough && part.compression == PdfCompression::kCcitt) part.group4 = true;
                ok = DecodeTile(tif, image, column, row, part, &data) && Encode(image, part, &data);
            }
            if (!WriteImagePart(c, image, part, data, ok)) return false;
        }
    }
    return true;
}

// Lets a check set the failure mark and leave the analysis in one return statement.
bool Refuse(PdfConverter* c) {
    c->Fail(kTiff2PdfPageRefused);
    return false;
}

bool AnalysePage(PdfConverter* c, const PdfPageEntry& entry, PdfPageImage* image);

}  // namespace

// Returns 0 with the failure mark set when it fails; a single refused page ends the whole count.
// It leaves the TIFF at the last directory visited, so a page must be selected again before its
// data is read.
uint32_t CountPdfPages(PdfConverter* c) {
    TIFF* tif = c->tif;
    c->pages.clear();
    if (TIFFCurrentDirectory(tif) != 0 && !TIFFSetDirectory(tif, 0)) {
        c->Fail(kTiff2PdfReadFailed);
        return 0;
    }
    for (bool firstDirectory = true;; firstDirectory = false) {
        // The first directory is already loaded. Advancing at the top of the loop lets the
        // `continue` for a directory that is not a page still move on to the next one.
        if (!firstDirectory) {
            if (TIFFLastDirectory(tif)) break;
            if (!TIFFReadDirectory(tif)) {
                c->Fail(kTiff2PdfReadFailed);
                return 0;
            }
        }
        if (!IsPage(tif)) continue;
        PdfPageEntry entry;
        uint16_t first = 0, second = 0;
        if (TIFFGetField(tif, TIFFTAG_PAGENUMBER, &first, &second)) {
            // The tag holds a pair, normally page number and total. The second value is used when
            // it is not 0 and smaller than the first: (5, 2) gives 2, while (3, 0) gives 3.
            entry.pageNumber = (second != 0 && second < first) ? second : first;
        } else {
            // A page without the tag takes its position among the pages accepted so far, starting
            // at 0.
            entry.pageNumber = uint32_t(c->pages.size());
        }
        if (TIFFIsTiled(tif)) {
            uint16_t planar = PLANARCONFIG_CONTIG, samples = 1;
            TIFFGetField(tif, TIFFTAG_PLANARCONFIG, &planar);
            TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
            uint32_t tiles = TIFFNumberOfTiles(tif);
            // libtiff counts the tiles of all planes, but a tile's planes end up in one image: 12
            // tiles with 3 separate samples make 4 images.
            entry.tileCount = planar == PLANARCONFIG_SEPARATE && samples > 0 ? tiles / samples : tiles;
            if (entry.tileCount == 0) {
                c->Fail(kTiff2PdfPageRefused);
                return 0;
            }
        }
        PageExtras extras = ReadExtras(tif);
        entry.extraObjects = extras.Objects();
        // ICC-based colour spaces came with PDF 1.3, so one page with a profile raises the version
        // for the whole document.
        if (extras.icc) c->minorVersion = 3;
        if (!AnalysePage(c, entry, &entry.image)) return 0;
        c->pages.push_back(std::move(entry));
    }
    if (c->pages.empty()) {
        c->Fail(kTiff2PdfPageRefused);
        return 0;
    }
    // A stable sort keeps pages with the same number in the order of the file.
    std::stable_sort(c->pages.begin(), c->pages.end(),
                     [](const PdfPageEntry& a, const PdfPageEntry& b) { return a.pageNumber < b.pageNumber; });
    // Three objects come on top of the pages' own. The sum is kept in 64 bits so that it can be
    // tested before it is narrowed.
    uint64_t objects = 3;
    for (const PdfPageEntry& page : c->pages) objects += page.Objects();
    if (objects > 0x7FFFFFFF) {
        c->Fail(kTiff2PdfPageRefused);
        return 0;
    }
    return uint32_t(objects);
}

// Pages are found by directory offset because sorting may have moved them away from their order in
// the file. A directory that is already current is not read again.
bool SelectPdfPage(PdfConverter* c, const PdfPageImage& image) {
    return TIFFCurrentDirOffset(c->tif) == image.directoryOffset || TIFFSetSubDirectory(c->tif, image.directoryOffset);
}

namespace {

// The analysis of the directory now current; false (failure mark set) for a refused page.
bool AnalysePage(PdfConverter* c, const PdfPageEntry& entry, PdfPageImage* image) {
    TIFF* tif = c->tif;
    PdfPageImage& p = *image;
    // This offset is how SelectPdfPage finds the directory again when the page is written.
    p.directoryOffset = TIFFCurrentDirOffset(tif);
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &p.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &p.length);
    if (p.width == 0 || p.length == 0) return Refuse(c);
    TIFFGetField(tif, TIFFTAG_ORIENTATION, &p.orientation);
    if (p.orientation == 0 || p.orientation > 8) p.orientation = 1;
    float x = 0, y = 0;
    uint16_t unit = RESUNIT_INCH;
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x);
    TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y);
    TIFFGetField(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    // A missing, negative or non-finite resolution becomes 300 dots per inch, and values per
    // centimetre are multiplied by 2.54. At 300 a page 2550 pixels wide measures 2550 * 72 / 300 =
    // 612 points.
    p.x = std::isfinite(x) && x > 0 ? double(x) * (unit == RESUNIT_CENTIMETER ? 2.54 : 1) : 300;
    p.y = std::isfinite(y) && y > 0 ? double(y) * (unit == RESUNIT_CENTIMETER ? 2.54 : 1) : 300;
    p.widthPoints = p.width * 72.0 / p.x;
    p.heightPoints = p.length * 72.0 / p.y;

    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &p.bits);
    if (p.bits == 0) p.bits = 1;
    TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &p.samples);
    if (p.samples == 0) p.samples = 1;
    TIFFGetField(tif, TIFFTAG_PLANARCONFIG, &p.planar);
    if (p.planar == 0) p.planar = PLANARCONFIG_CONTIG;
    TIFFGetField(tif, TIFFTAG_FILLORDER, &p.fillOrder);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &p.compression);
    if (p.compression == COMPRESSION_CCITTFAX3) TIFFGetField(tif, TIFFTAG_GROUP3OPTIONS, &p.t4Options);
    if (!TIFFIsCODECConfigured(p.compression)) return Refuse(c);
    if (p.bits != 1 && p.bits != 2 && p.bits != 4 && p.bits != 8) return Refuse(c);
    if (p.samples > 4) return Refuse(c);
    // Applies to pages that pass through as well, since edge tiles and JPEG strips that cannot be
    // joined are decoded after all. An 8-bit RGB page of 20000 by 10000 pixels needs 600000000
    // bytes and is refused.
    if (uint64_t(RowBytes(p.width, p.bits, p.samples)) * p.length > kMaxDecodedPageBytes) {
        return Refuse(c);
    }
    uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    if (TIFFGetField(tif, TIFFTAG_SAMPLEFORMAT, &sampleFormat) && sampleFormat != SAMPLEFORMAT_UINT &&
        sampleFormat != SAMPLEFORMAT_VOID) {
        return Refuse(c);
    }
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &p.photometric)) return Refuse(c);
    if (p.planar != PLANARCONFIG_CONTIG && p.planar != PLANARCONFIG_SEPARATE) return Refuse(c);
    if (p.planar == PLANARCONFIG_SEPARATE && p.bits != 8) return Refuse(c);
    if (p.compression == COMPRESSION_JPEG && p.planar == PLANARCONFIG_SEPARATE) return Refuse(c);
    p.tiled = TIFFIsTiled(tif);
    if (p.tiled) {
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &p.tileWidth);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &p.tileLength);
        if (p.tileWidth == 0 || p.tileLength == 0) return Refuse(c);
        // Rounded up so that a partial tile counts: 600 pixels with tiles of 256 give 3 across and
        // an edge of 88, while 512 give 2 across and an edge of 0.
        p.tilesAcross = (p.width + p.tileWidth - 1) / p.tileWidth;
        p.tilesDown = (p.length + p.tileLength - 1) / p.tileLength;
        p.edgeWidth = p.width % p.tileWidth;
        p.edgeLength = p.length % p.tileLength;
        // The tile count also sets how many image objects were planned, so the geometry must yield
        // the same number.
        if (p.TileCount() != entry.tileCount) return Refuse(c);
    }

    uint16_t extraCount = 0, indexed = 0, inkSet = INKSET_CMYK;
    uint16_t* extraTypes = nullptr;
    TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes);
    TIFFGetField(tif, kTagIndexed, &indexed);
    TIFFGetField(tif, TIFFTAG_INKSET, &inkSet);
    float* white = nullptr;
    float* primaries = nullptr;
    if (TIFFGetField(tif, TIFFTAG_WHITEPOINT, &white) && white && white[1] > 0) {
        p.whitePoint = {white[0], white[1]};
        p.hasWhitePoint = true;
    }
    if (TIFFGetField(tif, TIFFTAG_PRIMARYCHROMATICITIES, &primaries) && primaries) {
        for (int i = 0; i < 6; ++i) p.primaries[size_t(i)] = primaries[i];
        p.hasPrimaries = primaries[1] > 0 && primaries[3] > 0 && primaries[5] > 0;
    }
    p.outputSamples = p.samples;
    const uint16_t ph = p.photometric;
    bool paletteFromMap = false;
    int paletteBytesPerEntry = 3;
    switch (ph) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
        if (p.samples != 1) return Refuse(c);
        p.base = ColourBase::kGray;
        p.bilevel = p.bits == 1;
        p.calGray = !p.bilevel && p.hasWhitePoint;
        p.inverted = ph == PHOTOMETRIC_MINISWHITE;
        break;
    case PHOTOMETRIC_RGB:
        if (p.samples == 3) {
            p.base = ColourBase::kRgb;
            p.calRgb = p.hasWhitePoint || p.hasPrimaries;
        } else if (p.samples == 1 && indexed == 1) {
            p.base = ColourBase::kRgb;
            paletteFromMap = true;
        } else if (p.samples == 4 && extraCount >= 1 && extraTypes) {
            // The alpha conversions work on whole bytes.
            if (p.bits != 8) return Refuse(c);
            p.base = ColourBase::kRgb;
            p.conversion = extraTypes[0] == EXTRASAMPLE_ASSOCALPHA ? SampleConversion::kCompositeAlpha
                                                                   : SampleConversion::kDropAlpha;
            p.outputSamples = 3;
        } else if (p.samples == 4) {
            p.base = ColourBase::kCmyk;
            // Four samples without a declared extra one are treated as CMYK with reversed sense,
            // which the /Decode array turns back.
            p.inverted = true;
        } else {
            return Refuse(c);
        }
        break;
    case PHOTOMETRIC_PALETTE:
        if (p.samples != 1) return Refuse(c);
        p.base = ColourBase::kRgb;
        paletteFromMap = true;
        break;
    case PHOTOMETRIC_SEPARATED:
        if (p.samples == 1 && indexed == 1) {
            p.base = ColourBase::kCmyk;
            paletteFromMap = true;
            // DeviceCMYK palettes need four bytes an entry, though the colour map supplies three.
            paletteBytesPerEntry = 4;
        } else if (inkSet == INKSET_CMYK && p.samples == 4) {
            p.base = ColourBase::kCmyk;
        } else {
            return Refuse(c);
        }
        break;
    case PHOTOMETRIC_YCBCR:
        if (p.samples == 1) {
            p.base = ColourBase::kGray;
            p.bilevel = p.bits == 1;
        } else {
            if (p.bits != 8) return Refuse(c);
            p.base = ColourBase::kRgb;
            if (p.compression != COMPRESSION_JPEG) {
                // This conversion runs through the page-wide RGBA reader in DecodePage; DecodeTile
                // has no counterpart.
                if (p.tiled) return Refuse(c);
                p.conversion = SampleConversion::kYCbCrToRgb;
            }
            p.outputSamples = 3;
        }
        break;
    case PHOTOMETRIC_CIELAB:
    case PHOTOMETRIC_ICCLAB:
    case PHOTOMETRIC_ITULAB:
        if (p.samples != 3 || p.bits != 8) return Refuse(c);
        p.base = ColourBase::kLab;
        // A /Lab space requires a white point, so a page without one gets this default.
        p.whitePoint = p.hasWhitePoint ? p.whitePoint : std::array<double, 2>{0.3457, 0.3585};
        if (ph == PHOTOMETRIC_CIELAB) p.labRange = {-127, 127, -127, 127};
        if (ph == PHOTOMETRIC_ICCLAB) p.labRange = {0, 255, 0, 255};
        if (ph == PHOTOMETRIC_ITULAB) p.labRange = {-85, 85, -75, 124};
        if (ph != PHOTOMETRIC_ICCLAB) p.conversion = SampleConversion::kSignedLab;
        break;
    default:
        return Refuse(c);
    }
    if (p.calRgb && !p.hasWhitePoint) p.whitePoint = {0.3127, 0.3290};  // the primaries' own D65
    if (p.calRgb && !p.hasPrimaries) {
        p.primaries = {0.64, 0.33, 0.30, 0.60, 0.15, 0.06};  // ITU-R BT.709, the TIFF default
    }
    if (paletteFromMap) {
        uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
        if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue) return Refuse(c);
        p.palette = true;
        const size_t entries = size_t(1) << p.bits;
        p.paletteBytes.reserve(entries * size_t(paletteBytesPerEntry));
        for (size_t i = 0; i < entries; ++i) {
            // Colour map entries have 16 bits and PDF palettes 8, so the high byte is kept: 0xFFFF
            // becomes 255.
            p.paletteBytes.push_back(uint8_t(red[i] >> 8));
            p.paletteBytes.push_back(uint8_t(green[i] >> 8));
            p.paletteBytes.push_back(uint8_t(blue[i] >> 8));
            // A colour map has three tables; the fourth ink is left out.
            if (paletteBytesPerEntry == 4) p.paletteBytes.push_back(0);
        }
    }

    PageExtras extras = ReadExtras(tif);
    // Two separate readings of the tags must agree. If they did not, the objects written would
    // shift the numbers of everything after them.
    if (extras.palette != p.palette || extras.Objects() != entry.extraObjects) return Refuse(c);
    p.transferCount = extras.transferCount;
    if (p.transferCount) {
        uint16_t* tables[3] = {nullptr, nullptr, nullptr};
        TIFFGetField(tif, TIFFTAG_TRANSFERFUNCTION, &tables[0], &tables[1], &tables[2]);
        const size_t entries = size_t(1) << p.bits;
        // The tables are copied, as is the profile below, because libtiff's pointers do not
        // outlast a move to another directory and writing happens after all pages are counted.
        for (int t = 0; t < p.transferCount; ++t) {
            if (!tables[t]) return Refuse(c);
            p.transfer[size_t(t)].assign(tables[t], tables[t] + entries);
        }
    }
    if (extras.icc) {
        uint32_t length = 0;
        void* profile = nullptr;
        TIFFGetField(tif, kTagIccProfile, &length, &profile);
        p.icc = true;
        p.iccProfile.assign(static_cast<uint8_t*>(profile), static_cast<uint8_t*>(profile) + length);
    }

    // Compression: the page's own coded data wherever PDF has its filter.
    const bool oneBlock = p.tiled || TIFFNumberOfStrips(tif) == 1;
    // A page whose samples need conversion cannot keep its JPEG or LZW data, since the change has
    // to be made on decoded samples.
    const bool plain = p.conversion == SampleConversion::kNone;
    uint16_t predictor = PREDICTOR_NONE;
    TIFFGetField(tif, TIFFTAG_PREDICTOR, &predictor);
    const bool oneBitOneSample = p.bits == 1 && p.samples == 1;
    // Several CCITT strips are separately coded blocks and do not form one stream, so a page with
    // more than one is decoded and coded again as Group 4. JPEG needs no such condition, because
    // its strips can be joined.
    if ((p.compression == COMPRESSION_CCITTFAX4 || p.compression == COMPRESSION_CCITTFAX3) && oneBlock &&
        oneBitOneSample) {
        p.passThrough = true;
        p.pdfCompression = PdfCompression::kCcitt;
        p.group4 = p.compression == COMPRESSION_CCITTFAX4;
    } else if (p.compression == COMPRESSION_JPEG && plain && p.bits == 8) {
        p.passThrough = true;
        p.pdfCompression = PdfCompression::kDct;
        p.dctWithoutTransform = p.samples == 3 && ph != PHOTOMETRIC_YCBCR;
    } else if (p.compression == COMPRESSION_LZW && oneBlock && plain && p.planar == PLANARCONFIG_CONTIG &&
               predictor == PREDICTOR_NONE) {
        // Pass-through LZW data keeps no predictor: a page with one is decoded instead.
        p.passThrough = true;
        p.pdfCompression = PdfCompression::kLzw;
    }
    // Other one-bit pages end up as CCITT too. What is not passed through is coded by Encode as
    // Group 4, so the flag must say so.
    if (oneBitOneSample && p.pdfCompression != PdfCompression::kLzw) {
        p.pdfCompression = PdfCompression::kCcitt;
        if (!p.passThrough) p.group4 = true;
    }
    // Data stored low bit first is excluded because it has to go through ReadRaw, which reverses
    // the bits. Keeping offset and size here lets the page be written later without loading its
    // directory.
    if (p.passThrough && p.pdfCompression == PdfCompression::kCcitt && !p.tiled && p.fillOrder != FILLORDER_LSB2MSB) {
        p.copiedFromFile = true;
        p.dataOffset = TIFFGetStrileOffset(tif, 0);
        p.dataBytes = TIFFGetStrileByteCount(tif, 0);
    }
    return true;
}

}  // namespace

// Maps the unit square of a PDF image to the page box for each TIFF orientation. For 3, a half
// turn, (0,0) goes to (w,h) and (1,1) to (0,0). Orientations 5 to 8 swap the axes, so their box is
// h wide and w high.
std::array<double, 6> PageImageMatrix(const PdfPageImage& image) {
    const double w = image.widthPoints, h = image.heightPoints;
    switch (image.orientation) {
    case 2: return {-w, 0, 0, h, w, 0};
    case 3: return {-w, 0, 0, -h, w, h};
    case 4: return {w, 0, 0, -h, 0, h};
    case 5: return {0, -w, -h, 0, h, w};
    case 6: return {0, -w, h, 0, 0, w};
    case 7: return {0, w, h, 0, 0, 0};
    case 8: return {0, w, -h, 0, h, 0};
    default: return {w, 0, 0, h, 0, 0};
    }
}

// Here `tile` counts from 0, unlike the tile number in an image's name. The tile's rectangle is
// found for the upright page, then mirrored and turned as PageImageMatrix does with the whole
// page.
std::array<double, 6> TileImageMatrix(const PdfPageImage& image, uint32_t tile) {
    const uint32_t i = tile % image.tilesAcross, j = tile / image.tilesAcross;
    const double w = image.widthPoints, h = image.heightPoints;
    const double W = image.width, L = image.length;
    // The tile's rectangle in the image box [0 0 w h].
    double x1 = w * i * image.tileWidth / W;
    // The last column ends at the page's edge, not at the end of the full tile. On a page 600
    // pixels and 600 points wide with 256-pixel tiles, column 2 runs from 512 to 600.
    double x2 = i + 1 == image.tilesAcross ? w : w * (i + 1) * image.tileWidth / W;
    // TIFF rows run downwards while PDF coordinates run upwards, so row 0 touches the top edge h.
    double y2 = h - h * j * image.tileLength / L;
    double y1 = j + 1 == image.tilesDown ? 0 : h - h * (j + 1) * image.tileLength / L;
    const int o = image.orientation;
    if (o == 1) return {x2 - x1, 0, 0, y2 - y1, x1, y1};
    // These orientations mirror the page from left to right: on a width of 600 a tile from 0 to
    // 256 moves to 344 to 600. Both ends are computed before either is stored, and they change
    // places so that x1 stays the smaller.
    if (o == 2 || o == 3 || o == 5 || o == 6) {
        double m1 = w - x2, m2 = w - x1;
        x1 = m1;
        x2 = m2;
    }
    if (o == 3 || o == 4 || o == 5 || o == 8) {
        double m1 = h - y2, m2 = h - y1;
        y1 = m1;
        y2 = m2;
    }
    // Orientations 5 to 8 exchange the axes. This must follow the mirroring, which measures
    // against the upright w and h.
    if (o >= 5) {
        std::swap(x1, y1);
        std::swap(x2, y2);
    }
    // Taken after the exchange, so these are the sizes on the turned page. The matrices below
    // repeat those of PageImageMatrix for this rectangle, moved to its corner.
    const double tw = x2 - x1, th = y2 - y1;
    switch (o) {
    case 2: return {-tw, 0, 0, th, x1 + tw, y1};
    case 3: return {-tw, 0, 0, -th, x1 + tw, y1 + th};
    case 4: return {tw, 0, 0, -th, x1, y1 + th};
    case 5: return {0, -th, -tw, 0, x1 + tw, y1 + th};
    case 6: return {0, -th, tw, 0, x1, y1 + th};
    case 7: return {0, th, tw, 0, x1, y1};
    default: return {0, th, -tw, 0, x1 + tw, y1};
    }
}

// Objects must appear in the order their numbers were planned: graphics state, transfer functions,
// palette, profile, then the images with their lengths. BeginObject hands out numbers in sequence,
// so a change of order breaks the references.
bool WritePdfImageObjects(PdfConverter* c, const PdfPageImage& image) {
    PdfOutput& out = c->out;
    if (image.transferCount) {
        out.BeginObject();
        out.Write("<< /Type /ExtGState \r/TR ");
        const uint32_t first = image.TransferStateObject() + 1;
        if (image.transferCount == 1) {
            out.Printf("%u 0 R ", first);
        } else {
            // /TR takes four functions; the three tables fill the first three places and /Identity
            // the last.
            out.Printf("[ %u 0 R %u 0 R %u 0 R /Identity ] ", first, first + 1, first + 2);
        }
        out.Write(" >> \r");
        out.EndObject();
        const uint32_t entries = 1u << image.bits;
        for (int t = 0; t < image.transferCount; ++t) {
            std::vector<uint8_t> data;
            for (uint16_t v : image.transfer[size_t(t)]) {
                // Sampled functions in PDF are read high byte first, so the bytes are split by
                // hand whatever the machine's byte order. For 8 bits this gives 256 entries and
                // 512 bytes.
                data.push_back(uint8_t(v >> 8));
                data.push_back(uint8_t(v));
            }
            out.WriteStreamObject(Format("/FunctionType 0 \r/Domain [0.0 1.0] \r/Range [0.0 1.0] \r/Size [%u] \r"
                                         "/BitsPerSample 16 \r/Length %u\r",
                                         entries, entries * 2),
                                  data.data(), data.size());
        }
    }
    if (image.palette) {
        out.WriteStreamObject(Format("/Length %zu\r", image.paletteBytes.size()), image.paletteBytes.data(),
                              image.paletteBytes.size());
    }
    if (image.icc) {
        // /N must state how many components the profile's colour space has. The base space serves
        // as /Alternate for readers that cannot use the profile.
        const uint16_t components = image.base == ColourBase::kGray ? 1 : image.base == ColourBase::kCmyk ? 4 : 3;
        out.WriteStreamObject(Format("/N %u \r/Alternate ", unsigned(components)) + BaseColourSpace(image) +
                                  Format("/Length %zu\r", image.iccProfile.size()),
                              image.iccProfile.data(), image.iccProfile.size());
    }
    // The output remembers a failed write, so one check here covers all the objects above.
    if (out.Failed()) {
        c->Fail(kTiff2PdfWriteFailed);
        return false;
    }
    const uint64_t fileSize = c->inputSize;
    // A page copied straight from the file already has its offset and size, so its directory need
    // not be loaded.
    if (!image.copiedFromFile && !SelectPdfPage(c, image)) {
        c->Fail(kTiff2PdfReadFailed);
        return false;
    }
    // The buffers for reading, decoding and coding grow with the page, so running out of memory
    // here becomes a failure mark instead of an exception leaving the converter.
    try {
        return image.tiled ? WriteTiledImages(c, image, fileSize) : WriteStripImage(c, image, fileSize);
    } catch (const std::bad_alloc&) {
        c->Fail(kTiff2PdfNoMemory);
        return false;
    }
}

}  // namespace kxcore32::pdf
