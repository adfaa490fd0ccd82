// PdfPageLoad: one page of the library's own PDF file as a bitmap. libtiff decodes the page's
// image stream where it lies in the PDF, behind a fax TIFF header made for it in memory: the page
// is not copied out of the file.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "kxcore32/documents/fax_tiff_header.h"
#include "kxcore32/kxcore32.h"
#include "kxcore32/system/file_io.h"
#include "kxcore32/tiffpdf/jpeg_header.h"
#include "kxcore32/tiffpdf/page_bitmap_rules.h"
#include "kxcore32/tiffpdf/pdf_reader.h"
#include "kxcore32/tiffpdf/tiff_file.h"
#include "kxcore32/tiffpdf/tiff_pages.h"
#include "platform/gdi/bitmap.h"

namespace kxcore32::pdf {
namespace {

constexpr uint32_t kMaxWidth = 30000;
constexpr uint32_t kMaxColourLines = 6000;
constexpr uint32_t kMaxLines = 30000;
// Fewer decoded lines than this count as no page at all; the check comes after decoding, because
// data that breaks off early still gives a shorter bitmap.
constexpr uint32_t kMinLines = 3;
constexpr uint16_t kTagPlanarConfig = 284;

// Puts the code in the low half and all ones in the high half, so every failure is negative: -1
// gives -1. A success has at most 24 bits set in its high half and stays non-negative.
int64_t Failure(int32_t code) { return int64_t(uint64_t(uint32_t(code)) | (uint64_t(0xFFFFFFFFu) << 32)); }

// The page's stream as a one-strip TIFF: the header, then the stream's bytes read from the PDF.
struct PageStream {
    // Offsets below the header's size address this struct, and later ones address the PDF from
    // dataOffset on. libtiff sees one small file of Size() bytes.
    FaxTiffHeader header{};
    int fd = -1;
    int64_t dataOffset = 0;
    uint64_t dataLength = 0;
    uint64_t position = 0;
    uint64_t Size() const { return sizeof header + dataLength; }
};

// Fills one request from both sources when it crosses the header's end: 10 bytes asked for 4 bytes
// before that end take 4 from memory and 6 from the PDF. The end of the stream or a failed read
// gives a short count.
tmsize_t StreamRead(thandle_t handle, void* buffer, tmsize_t count) {
    auto* s = static_cast<PageStream*>(handle);
    auto* out = static_cast<uint8_t*>(buffer);
    tmsize_t done = 0;
    while (done < count && s->position < s->Size()) {
        if (s->position < sizeof s->header) {
            size_t n = std::min<size_t>(size_t(count - done), sizeof s->header - size_t(s->position));
            std::memcpy(out + done, reinterpret_cast<const uint8_t*>(&s->header) + s->position, n);
            done += tmsize_t(n);
            s->position += n;
            continue;
        }
        uint64_t inData = s->position - sizeof s->header;
        size_t n = size_t(std::min<uint64_t>(uint64_t(count - done), s->dataLength - inData));
        int64_t got = ReadAt(s->fd, s->dataOffset + int64_t(inData), out + done, n);
        if (got <= 0) break;
        done += tmsize_t(got);
        s->position += uint64_t(got);
    }
    return done;
}
tmsize_t StreamWrite(thandle_t, void*, tmsize_t) { return -1; }
// The offset is unsigned, so a backward move arrives as a wrapped value, and the addition wraps
// back to the right position. A position beyond the end is accepted; StreamRead then returns 0.
toff_t StreamSeek(thandle_t handle, toff_t offset, int whence) {
    auto* s = static_cast<PageStream*>(handle);
    uint64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->position : s->Size();
    s->position = base + offset;
    return s->position;
}
// Nothing to release: the descriptor belongs to LoadPage's UniqueFd and the stream is its local.
int StreamClose(thandle_t) { return 0; }
toff_t StreamSize(thandle_t handle) { return static_cast<PageStream*>(handle)->Size(); }

// The fax TIFF template describing the page's stream at the end of the header.
FaxTiffHeader PageHeader(const FaxPageInfo& info) {
    FaxTiffPageValues values;
    values.lines = uint32_t(info.lines);
    values.stripBytes = uint32_t(info.dataLength);
    FaxTiffHeader header = MakeFaxTiffHeader(values);
    // Entries are addressed by template slot here, so every change by slot must come before the
    // sort at the end.
    TiffDirEntry* e = header.firstPage.entries;
    e[kFaxTiffImageWidth].value = uint32_t(info.width);
    // The strip begins where the header ends, which is where StreamRead switches to the PDF's
    // bytes.
    e[kFaxTiffStripOffsets].value = FAX_TIFF_HEADER_BYTES;
    e[kFaxTiffFillOrder].value = FILLORDER_MSB2LSB;
    e[kFaxTiffPhotometric].value = uint32_t(info.photometric);
    // At least 1, so that a record without a resolution does not give a zero one.
    header.firstPage.xResolution[0] = uint32_t(std::max(info.xResolution, 1));
    header.firstPage.yResolution[0] = uint32_t(std::max(info.yResolution, 1));
    if (info.compression == COMPRESSION_CCITTFAX3) {
        e[kFaxTiffT4Options].value = uint32_t(info.t4Options);
    } else {
        e[kFaxTiffCompression].value = uint32_t(info.compression);
        e[kFaxTiffRowsPerStrip].value = 0xFFFFFFFFu;
        // Only Group 3 data needs the T4 options, so the other codings reuse that slot for the
        // planar configuration. The number of entries stays the same.
        e[kFaxTiffT4Options] = TiffDirEntry{kTagPlanarConfig, TIFF_TYPE_SHORT, 1, PLANARCONFIG_CONTIG};
    }
    if (info.bitsPerPixel == 8 || info.bitsPerPixel == 24) {
        e[kFaxTiffBitsPerSample].value = 8;
        e[kFaxTiffSamplesPerPixel].value = info.bitsPerPixel == 24 ? 3 : 1;
    }
    // TIFF requires directory entries in ascending tag order, and a reused slot has changed its
    // tag.
    SortFaxTiffEntries(header.firstPage);
    return header;
}

// Reads the JPEG headers straight from the PDF, without libtiff and without moving the stream's
// position. The tables are looked for in the first 64 KB; if none are found, the estimate is made
// from a quantizer of 0. Other codings give 0.
int QualityEstimate(const PageStream& stream, const FaxPageInfo& info) {
    if (info.compression != COMPRESSION_JPEG) return 0;
    std::vector<uint8_t> head(size_t(std::min<uint64_t>(stream.dataLength, 64 * 1024)));
    int64_t got = ReadAt(stream.fd, stream.dataOffset, head.data(), head.size());
    if (got <= 0) return JpegQualityEstimate(0);
    JpegFacts facts = ReadJpegFacts(nullptr, 0, head.data(), size_t(got));
    return JpegQualityEstimate(facts.valid ? facts.firstQuantizer : 0);
}

// ReadOwnPdf finds the coded data, libtiff decodes it through the Stream callbacks into top-down
// rows, and the bitmap is built from the rows that were obtained. The output handle is written
// only once the bitmap exists.
int64_t LoadPage(const char* path, void* output, int32_t page) {
    FaxPageInfo info{};
    int32_t read = ReadOwnPdf(path, page, &info, nullptr);
    if (read != 0) return Failure(read);
    if (info.width <= 0 || info.lines <= 0 || info.photometric == PHOTOMETRIC_CIELAB) return Failure(kTiffUnsupported);
    UniqueFd pdf = OpenForReading(path);
    if (!pdf.Valid()) return Failure(-1);
    PageStream stream;
    stream.header = PageHeader(info);
    stream.fd = pdf.Get();
    stream.dataOffset = info.dataOffset;
    // Through uint32_t first, so that a length with its top bit set is not sign-extended into a
    // huge 64-bit one.
    stream.dataLength = uint64_t(uint32_t(info.dataLength));
    TiffMessages messages;
    // The "m" turns off memory mapping, so all input comes through StreamRead. The handle is
    // declared after the stream, the file and the messages it uses, and is therefore closed before
    // they go.
    TiffHandle handle = OpenTiffClient("pdf page", "rm", &stream, StreamRead, StreamWrite, StreamSeek, StreamClose,
                                       StreamSize, &messages);
    if (!handle) return Failure(-1);
    TIFF* tif = handle.get();
    uint16_t compression = 1, bits = 1, samples = 1, photometric = 0;
    uint32_t width = 0, lines = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &lines);
    const int bitsPerPixel = int(bits) * int(samples);
    if (!TIFFIsCODECConfigured(compression)) return Failure(kTiffUnsupported);
    if (bitsPerPixel != 1 && bitsPerPixel != 8 && bitsPerPixel != 24) return Failure(kTiffUnsupported);
    if (width == 0 || width > kMaxWidth) return Failure(kTiffUnsupported);
    // Too many lines shorten the page instead of refusing it: a colour page of 7000 lines gives
    // its first 6000.
    lines = std::min(lines, bitsPerPixel == 24 ? kMaxColourLines : kMaxLines);
    // Has libtiff deliver interleaved RGB. It must be set before TIFFScanlineSize, whose answer
    // for subsampled YCbCr depends on it.
    if (compression == COMPRESSION_JPEG && photometric == PHOTOMETRIC_YCBCR) {
        TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }
    const int doubling = VerticalDoubling(info.xResolution, info.yResolution);
    const int copies = 1 + doubling;
    // Samples that read 0 for white are turned round for the bitmap (1-bit: 1 is white; 8-bit:
    // the grey ramp's 0 is black).
    const bool invert = bitsPerPixel != 24 && photometric == PHOTOMETRIC_MINISWHITE;
    const int32_t rowBytes = platform::DibRowBytes(int32_t(width), bitsPerPixel);
    // The bytes that hold pixels, without the row padding: 10 pixels of 1 bit take 2 bytes.
    const size_t pixelBytes = size_t((uint64_t(width) * uint64_t(bitsPerPixel) + 7) / 8);
    const tmsize_t scanline = TIFFScanlineSize(tif);
    if (scanline <= 0 || rowBytes <= 0) return Failure(kTiffUnsupported);

    // Rows top-down as decoded; the bitmap is made once the page's real length is known.
    std::vector<uint8_t> rows(size_t(lines) * size_t(rowBytes));
    // At least a bitmap row long, so copying pixelBytes stays inside it even if libtiff reports a
    // shorter scanline.
    std::vector<uint8_t> decoded(size_t(std::max<tmsize_t>(scanline, tmsize_t(rowBytes))), 0);
    uint32_t stored = 0;
    bool haveGood = false;
    for (uint32_t line = 0; line < lines; ++line) {
        // The flags must describe this line alone; one left from an earlier line would mark good
        // lines as damaged.
        messages.Clear();
        int result = TIFFReadScanline(tif, decoded.data(), line, 0);
        if (result < 0 || messages.jpegBrokeOff || messages.faxDataEnded) break;
        uint8_t* row = rows.data() + size_t(stored) * size_t(rowBytes);
        const bool damaged = messages.prematureEol || messages.badFaxLine;
        // A damaged line repeats the row above, already converted. The first row is stored as
        // decoded even when damaged, so there is a row above from then on.
        if (damaged && haveGood) {
            std::memcpy(row, row - rowBytes, size_t(rowBytes));
        } else {
            std::memcpy(row, decoded.data(), pixelBytes);
            if (invert) {
                for (size_t i = 0; i < pixelBytes; ++i) row[i] = uint8_t(~row[i]);
            } else if (bitsPerPixel == 24) {
                // libtiff gives red first, the bitmap wants blue first.
                for (size_t i = 0; i + 2 < pixelBytes; i += 3) std::swap(row[i], row[i + 2]);
            }
            haveGood = true;
        }
        ++stored;
    }
    if (stored < kMinLines) return Failure(kTiffUnsupported);

    const std::vector<RGBQUAD> colours = PageColours(bitsPerPixel);
    const uint32_t height = stored * uint32_t(copies);
    void* bits_ = nullptr;
    HBITMAP bitmap = platform::CreateDibSection(int32_t(width), int32_t(height), bitsPerPixel, colours.data(),
                                                uint32_t(colours.size()), &bits_);
    if (!bitmap) return Failure(kTiffNoMemory);
    // With 98 lines per inch and a doubling of 1, the vertical value is 98 * 10 * 2 = 1960, with
    // the doubling in bits 24 and up.
    platform::SetBitmapDimension(bitmap, info.xResolution * 10, (info.yResolution * 10 * copies) | (doubling << 24),
                                 nullptr);
    auto* bottomUp = static_cast<uint8_t*>(bits_);
    // Bitmap rows run bottom-up. With height 4 and two copies, top rows 0 and 1 both take decoded
    // row 0 and land in memory rows 3 and 2.
    for (uint32_t top = 0; top < height; ++top) {
        std::memcpy(bottomUp + size_t(height - 1 - top) * size_t(rowBytes),
                    rows.data() + size_t(top / uint32_t(copies)) * size_t(rowBytes), size_t(rowBytes));
    }
    *static_cast<HBITMAP*>(output) = bitmap;
    const int quality = QualityEstimate(stream, info);
    // From bit 32 of the result upward: the attribute, the JPEG quality and the coding class, a
    // byte each. The low 16 bits hold the height after doubling.
    const uint64_t high = uint64_t(info.attribute & 0xFF) | (uint64_t(quality & 0xFF) << 8) |
                          (uint64_t(info.codingClass & 0xFF) << 16);
    return int64_t(uint64_t(height & 0xFFFF) | (high << 32));
}

}  // namespace

int64_t PdfPageLoad(const char* path, void* output, int32_t page, int32_t options) {
    (void)options;
    if (!output) return Failure(kTiffUnsupported);
    // No exception leaves this function: each becomes a failure value, with lack of memory kept
    // apart from the rest.
    try {
        return LoadPage(path, output, page);
    } catch (const std::bad_alloc&) {
        return Failure(kTiffNoMemory);
    } catch (...) {
        return Failure(kTiffFault);
    }
}

}  // namespace kxcore32::pdf
