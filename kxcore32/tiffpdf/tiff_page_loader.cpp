// HBitmapTiffPageLoad: one page of any TIFF file that libtiff can decode, as a bottom-up bitmap
// with its resolution in the bitmap's dimension.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "kxcore32/kxcore32.h"
#include "kxcore32/system/export_guard.h"
#include "kxcore32/tiffpdf/colour_fax_jpeg.h"
#include "kxcore32/tiffpdf/jpeg_header.h"
#include "kxcore32/tiffpdf/lab_samples.h"
#include "kxcore32/tiffpdf/page_bitmap_rules.h"
#include "kxcore32/tiffpdf/tiff_file.h"
#include "kxcore32/tiffpdf/tiff_pages.h"
#include "platform/gdi/bitmap.h"

namespace kxcore32 {
namespace {

// Decodes one page through libtiff into a new bitmap or the caller's, and packs the row count and
// page facts into one 64-bit result. LoadPage reads the directory into PageFacts, settles the line
// limit and doubling, picks a Target, then decodes and stores line by line. JPEG pages in ITULAB
// colour get their rows from FaxLabStrip, other pages from TIFFReadScanline. The TiffMessages
// object given to OpenTiff tells the loop which lines were damaged, so it must be cleared before
// each read.
constexpr int32_t kLoadKeepLastGoodLine = 0x400 | 0x800;
constexpr int32_t kLoadGrowingFile = 0x10000;
constexpr int32_t kLoadIntoCallerBitmap = 0x20000;
constexpr uint32_t kGrowingFileExtraLines = 2000;
constexpr uint32_t kMaxColourLines = 6000;
constexpr uint32_t kMaxLines = 20000;
// A page that yields fewer stored lines than this is refused, not returned as a tiny bitmap.
constexpr int kMinLines = 3;

// The high half is all ones, which makes the result negative. A success never sets its top byte,
// so the sign alone tells the two apart.
int64_t Failure(int32_t code) {
    return int64_t(uint64_t(uint32_t(code)) | (uint64_t(0xFFFFFFFFu) << 32));
}

bool AllZero(const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (bytes[i]) return false;
    }
    return true;
}

// The initial values stand for tags the directory lacks, because TIFFGetField leaves its argument
// alone when a tag is absent.
struct PageFacts {
    float x = 200, y = 200;
    uint32_t width = 0, lines = 0, rowsPerStrip = 0xFFFFFFFFu, t4Options = 0;
    uint16_t bits = 1, samples = 1, compression = COMPRESSION_NONE, photometric = 0, planar = 1;
    int bitsPerPixel = 1;
};

PageFacts ReadFacts(TIFF* tif) {
    PageFacts f;
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &f.x);
    TIFFGetField(tif, TIFFTAG_YRESOLUTION, &f.y);
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &f.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &f.lines);
    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &f.bits);
    TIFFGetField(tif, TIFFTAG_ROWSPERSTRIP, &f.rowsPerStrip);
    TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &f.samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &f.compression);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &f.photometric);
    TIFFGetField(tif, TIFFTAG_PLANARCONFIG, &f.planar);
    // This tag belongs to the Group 3 codec, so the compression must have been read first.
    if (f.compression == COMPRESSION_CCITTFAX3) TIFFGetField(tif, TIFFTAG_GROUP3OPTIONS, &f.t4Options);
    f.bitsPerPixel = int(f.bits) * int(f.samples);
    f.x = PageResolution(f.x);
    f.y = PageResolution(f.y);
    return f;
}

// The JPEG header of the page's first strip (with the page's JPEGTables).
JpegFacts PageJpegFacts(TIFF* tif) {
    uint32_t tablesCount = 0;
    void* tables = nullptr;
    // Without shared tables the count stays 0 and the strip's own header has to supply everything.
    if (!TIFFGetField(tif, TIFFTAG_JPEGTABLES, &tablesCount, &tables)) tablesCount = 0;
    uint64_t stripBytes = TIFFGetStrileByteCount(tif, 0);
    // The headers lie at the start of the strip.
    size_t wanted = size_t(std::min<uint64_t>(stripBytes, 1u << 20));
    if (wanted == 0) return {};
    std::vector<uint8_t> head(wanted);
    // A raw read bypasses the codec, so the bytes are still the JPEG stream.
    tmsize_t got = TIFFReadRawStrip(tif, 0, head.data(), tmsize_t(head.size()));
    if (got <= 0) return {};
    return ReadJpegFacts(static_cast<const uint8_t*>(tables), tablesCount, head.data(), size_t(got));
}

// A colour page kept as it came off the line: JPEG in the CIELab of colour fax, which libtiff's
// JPEG reader does not take. Its one strip is decoded here, a row at a time.
class FaxLabStrip {
public:
    // Must succeed before ReadRow is called. The callback keeps a pointer to this object, so the
    // object must stay where it is afterwards.
    bool Open(TIFF* tif, uint32_t width, int samples) {
        if (TIFFNumberOfStrips(tif) != 1) return false;
        const uint64_t bytes = TIFFGetStrileByteCount(tif, 0);
        if (bytes == 0 || bytes > (uint64_t(1) << 30)) return false;
        data_.resize(size_t(bytes));
        const tmsize_t got = TIFFReadRawStrip(tif, 0, data_.data(), tmsize_t(data_.size()));
        if (got <= 0) return false;
        data_.resize(size_t(got));
        reader_ = std::make_unique<ColourJpegReader>([this](uint8_t* buffer, size_t capacity) {
            // At the end of the strip n becomes 0, which tells the reader that no data is left.
            const size_t n = std::min(capacity, data_.size() - offset_);
            std::memcpy(buffer, data_.data() + offset_, n);
            offset_ += n;
            return n;
        });
        // The row buffers are sized from the directory, so a stream with another width or sample
        // count is refused.
        if (!reader_->Start() || uint32_t(reader_->Width()) != width || reader_->Samples() != samples) return false;
        row_.resize(size_t(width) * size_t(samples));
        return true;
    }
    // The next row as RGB or grey; false at the end of the page's data.
    bool ReadRow(uint8_t* out) {
        // Three samples are converted by the reader itself. Otherwise the raw row goes through
        // row_ and becomes grey. Either way, a row finished after the data ran out is not
        // delivered.
        if (reader_->Samples() == 3) return reader_->ReadRgbRow(out) == 1 && !reader_->DataEnded();
        if (reader_->ReadRow(row_.data()) != 1 || reader_->DataEnded()) return false;
        LightnessRowToGrey(row_.data(), out, reader_->Width());
        return true;
    }

private:
    std::vector<uint8_t> data_;
    size_t offset_ = 0;
    std::unique_ptr<ColourJpegReader> reader_;
    std::vector<uint8_t> row_;
};

struct Target {
    uint8_t* bits = nullptr;   // bottom-up rows
    int32_t rowBytes = 0;
    uint32_t rows = 0;
};

// Returns the packed result, or Failure with a code. `page` counts from 1. `output` receives an
// HBITMAP, or with kLoadIntoCallerBitmap is itself the BITMAP to fill.
int64_t LoadPage(const char* path, void* output, int32_t page, int32_t options) {
    TiffMessages messages;
    TiffHandle handle = OpenTiff(path, "rm", &messages);
    if (!handle) return Failure(-1);
    TIFF* tif = handle.get();
    if (page < 1 || !TIFFSetDirectory(tif, tdir_t(page - 1))) return Failure(kTiffNoSuchPage);
    PageFacts f = ReadFacts(tif);
    if (!TIFFIsCODECConfigured(f.compression)) return Failure(kTiffUnsupported);
    if (f.bitsPerPixel != 1 && f.bitsPerPixel != 8 && f.bitsPerPixel != 24) return Failure(kTiffUnsupported);
    // Separate colour planes would come one plane a scanline.
    if (f.samples > 1 && f.planar != PLANARCONFIG_CONTIG) return Failure(kTiffUnsupported);
    if (f.width == 0 || f.width > kTiffMaxWidth) return Failure(kTiffUnsupported);

    const bool group3 = f.compression == COMPRESSION_CCITTFAX3;
    const bool jpeg = f.compression == COMPRESSION_JPEG;
    // Has libtiff deliver RGB instead of subsampled YCbCr. It must come before TIFFScanlineSize,
    // whose answer depends on this mode.
    if (jpeg && f.photometric == PHOTOMETRIC_YCBCR) TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    const int attribute = PageAttributeByte(int(f.x), int(f.y), f.bitsPerPixel);
    const int codingClass = CodingClass(f.compression, int(f.t4Options), f.photometric);
    // In the finished bitmap a 1 bit is white, so 1-bit pages of any other photometric than
    // MINISBLACK are flipped.
    const bool invert = f.bitsPerPixel == 1 && f.photometric != PHOTOMETRIC_MINISBLACK;
    // The number of extra copies stored of each line: 0 stores it once, 1 twice.
    int doubling = VerticalDoubling(f.x, f.y);
    const bool oneStrip = TIFFNumberOfStrips(tif) == 1;

    uint32_t lines = f.lines;
    if (options & kLoadGrowingFile) {
        // The file is still being written: read on past the length its directory has now.
        lines += kGrowingFileExtraLines;
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, lines);
        if (oneStrip) TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, lines);
    }
    int quality = 0;
    bool jpegCapped = false;
    if (jpeg) {
        JpegFacts facts = PageJpegFacts(tif);
        quality = JpegQualityEstimate(facts.valid ? facts.firstQuantizer : 0);
        // Widened to 64 bits so the addition cannot wrap. The +1 lets a strip one row short count
        // as whole: 1099 rows per strip still covers 1100 lines.
        bool wholeInOneStrip = f.rowsPerStrip == 0 || f.rowsPerStrip == 0xFFFFFFFFu ||
                               uint64_t(f.rowsPerStrip) + 1 >= f.lines;
        if (wholeInOneStrip && facts.valid) {
            // The JPEG header's own height can only lower the directory's figure here.
            lines = std::min({lines, facts.lines, kMaxColourLines});
            jpegCapped = true;
            doubling = 0;
            if (lines == 0) return Failure(kTiffUnsupported);
        }
    }
    // The limit counts lines before doubling: with doubling 1 it is 20000 / 2 = 10000 lines, again
    // 20000 rows, which fit the 16 bits of the result.
    lines = std::min(lines, f.bitsPerPixel == 24 ? kMaxColourLines : kMaxLines / uint32_t(1 + doubling));

    FaxLabStrip faxLab;
    const bool labPage = jpeg && f.photometric == PHOTOMETRIC_ITULAB;
    if (labPage && !faxLab.Open(tif, f.width, f.samples)) return Failure(kTiffUnsupported);

    const tmsize_t scanline = TIFFScanlineSize(tif);
    const int32_t rowBytes = platform::DibRowBytes(int32_t(f.width), f.bitsPerPixel);
    if (scanline <= 0) return Failure(kTiffUnsupported);
    // The bytes that hold pixels, without the DIB's row padding: 1730 pixels of 1 bit need (1730 +
    // 7) / 8 = 217 bytes, while the padded row has 220.
    const size_t pixelBytes = size_t((uint64_t(f.width) * uint64_t(f.bitsPerPixel) + 7) / 8);
    // The codec writes a full scanline here and store() copies a full DIB row out, so the buffer
    // must cover the larger of the two.
    std::vector<uint8_t> decoded(size_t(std::max<tmsize_t>(scanline, tmsize_t(rowBytes))), 0);
    std::vector<uint8_t> lastGood(size_t(rowBytes), 0);

    // Where the rows go: a buffer for Group 3 and JPEG pages (their real length shows only at the
    // end), the caller's bitmap, or a new bitmap of the full height.
    const bool intoCaller = options & kLoadIntoCallerBitmap;
    const bool buffered = group3 || jpeg;
    if (intoCaller && !buffered) return Failure(kTiffUnsupported);
    std::vector<uint8_t> buffer;
    HBITMAP bitmap = 0;
    Target target;
    std::vector<RGBQUAD> colours = PageColours(f.bitsPerPixel);
    const BitmapSize dimension{int32_t(f.x * 10), 0};
    // The top byte carries the doubling and the rest the resolution in tenths. With f.y = 98 and d
    // = 1 that is 1960 | 0x01000000.
    auto dimensionHeight = [&](int d) { return int32_t(f.y * 10 * float(1 + d)) | (d << 24); };
    if (intoCaller) {
        auto* caller = static_cast<BITMAP*>(output);
        // The depth and width must match exactly, but the caller's rows may be longer, since
        // store() steps by bmWidthBytes.
        if (!caller || !caller->bmBits || caller->bmBitsPixel != f.bitsPerPixel ||
            caller->bmWidth != int32_t(f.width) || caller->bmHeight <= 0 || caller->bmWidthBytes < rowBytes) {
            return Failure(kTiffUnsupported);
        }
        target = Target{static_cast<uint8_t*>(caller->bmBits), caller->bmWidthBytes, uint32_t(caller->bmHeight)};
        // The caller's bitmap sets the line count.
        uint32_t fits = target.rows / uint32_t(1 + doubling);
        lines = jpegCapped ? std::min(lines, fits) : fits;
    } else if (buffered) {
        // Sized for the highest possible line count; only the rows really filled are copied out
        // later.
        buffer.assign(size_t(lines) * (1 + doubling) * size_t(rowBytes), 0);
        target = Target{buffer.data(), rowBytes, lines * uint32_t(1 + doubling)};
    } else {
        void* bits = nullptr;
        bitmap = platform::CreateDibSection(int32_t(f.width), int32_t(lines * (1 + doubling)), f.bitsPerPixel,
                                            colours.data(), uint32_t(colours.size()), &bits);
        if (!bitmap) return Failure(kTiffNoMemory);
        platform::SetBitmapDimension(bitmap, dimension.cx, dimensionHeight(doubling), nullptr);
        // Rows a damaged page leaves unread are white paper.
        if (f.bitsPerPixel == 1) std::memset(bits, 0xFF, size_t(rowBytes) * lines * (1 + doubling));
        target = Target{static_cast<uint8_t*>(bits), rowBytes, lines * uint32_t(1 + doubling)};
    }
    // Use this for failures once a bitmap may exist, because it deletes the bitmap first.
    auto fail = [&](int32_t code) {
        if (bitmap) platform::DeleteBitmap(bitmap);
        return Failure(code);
    };

    uint32_t stored = 0;
    auto store = [&](const uint8_t* row) {
        for (int copy = 0; copy <= doubling; ++copy) {
            uint32_t top = stored * uint32_t(1 + doubling) + uint32_t(copy);
            std::memcpy(target.bits + size_t(target.rows - 1 - top) * size_t(target.rowBytes), row, size_t(rowBytes));
        }
        ++stored;
    };
    bool previousWhite = false;
    // `line` counts lines read and `stored` lines kept; they drift apart when padding is skipped.
    for (uint32_t line = 0; line < lines && stored < lines; ++line) {
        // The flags then describe only the line about to be read.
        messages.Clear();
        int read = labPage ? (faxLab.ReadRow(decoded.data()) ? 1 : -1) : TIFFReadScanline(tif, decoded.data(), line, 0);
        if (jpeg && messages.jpegBrokeOff) break;
        // Failure on the first line rejects the page; a later one ends it with the lines stored so
        // far.
        if (line == 0 && read < 0) return fail(kTiffUnsupported);
        const bool white = group3 && AllZero(decoded.data(), pixelBytes);
        // An empty line cut short after another empty line is no line of the page (a received
        // page padded past its end).
        if (group3 && oneStrip && line > 0 && messages.prematureEol && white && previousWhite) {
            continue;
        }
        previousWhite = white;
        const bool damaged = read < 0 || messages.prematureEol || messages.badFaxLine;
        if (read < 0) break;
        // Either option bit is enough. Without them a damaged line is stored as decoded.
        if (damaged && (options & kLoadKeepLastGoodLine) && stored > 0) {
            store(lastGood.data());
            continue;
        }
        uint8_t* row = decoded.data();
        if (invert) {
            for (size_t i = 0; i < pixelBytes; ++i) row[i] = uint8_t(~row[i]);
        } else if (f.bitsPerPixel == 24) {
            // libtiff delivers RGB, while a 24-bit DIB holds BGR.
            for (size_t i = 0; i + 2 < pixelBytes; i += 3) std::swap(row[i], row[i + 2]);
        }
        // Kept after conversion, so a repeat can be stored as it is.
        std::memcpy(lastGood.data(), row, size_t(rowBytes));
        store(row);
    }
    if (stored < uint32_t(kMinLines)) return fail(kTiffUnsupported);

    // For a bitmap created before decoding this may be less than its height, as it counts only the
    // rows filled.
    const uint32_t rows = stored * uint32_t(1 + doubling);
    if (buffered && !intoCaller) {
        void* bits = nullptr;
        bitmap = platform::CreateDibSection(int32_t(f.width), int32_t(rows), f.bitsPerPixel, colours.data(),
                                            uint32_t(colours.size()), &bits);
        if (!bitmap) return Failure(kTiffNoMemory);
        platform::SetBitmapDimension(bitmap, dimension.cx, dimensionHeight(doubling), nullptr);
        // The rows filled are the last of the bottom-up buffer.
        std::memcpy(bits, buffer.data() + size_t(target.rows - rows) * size_t(rowBytes), size_t(rows) * size_t(rowBytes));
    }
    if (!intoCaller) *static_cast<HBITMAP*>(output) = bitmap;
    // Attribute 0x41, quality 75 and coding class 2 give 0x00024B41 in the high half.
    uint64_t high = uint64_t(attribute & 0xFF) | (uint64_t(quality & 0xFF) << 8) | (uint64_t(codingClass & 0xFF) << 16);
    return int64_t(uint64_t(rows & 0xFFFF) | (high << 32));
}

}  // namespace
}  // namespace kxcore32

KX_EXPORT int64_t HBitmapTiffPageLoad(const char* path, void* output, int32_t page, int32_t options) {
    using namespace kxcore32;
    if (!output) return Failure(kTiffUnsupported);
    // Both fallback values are already packed, so the caller decodes every failure the same way.
    return Guarded<int64_t>(Failure(kTiffNoMemory), Failure(kTiffFault),
                            [&] { return LoadPage(path, output, page, options); });
}
