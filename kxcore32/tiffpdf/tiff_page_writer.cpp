// SaveBitmap2Tiff and SaveBitmap2BodyMyTiff: a bitmap as a TIFF page through libtiff's codecs,
// either into the caller's libtiff handle or as bare compressed data appended to the caller's
// file, whose directory the caller writes in the suite's own layout.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "kxcore32/kxcore32.h"
#include "kxcore32/system/export_guard.h"
#include "kxcore32/system/file_io.h"
#include "kxcore32/tiffpdf/tiff_file.h"
#include "kxcore32/tiffpdf/tiff_pages.h"
#include "platform/gdi/bitmap.h"

namespace kxcore32 {
namespace {

constexpr int32_t kDoublingMask = 0x0F000000;
constexpr int32_t kResolutionMask = 0x00FFFFFF;

struct PageBitmap {
    BITMAP object{};
    BitmapSize dimension{};
};

bool Describe(HBITMAP bitmap, PageBitmap* page) {
    if (!platform::GetBitmapObject(bitmap, &page->object)) return false;
    platform::GetBitmapDimension(bitmap, &page->dimension);
    int bits = page->object.bmBitsPixel;
    return (bits == 1 || bits == 8 || bits == 24) && page->object.bmBits && page->object.bmHeight > 0;
}

// The page's tags for its bitmap; the photometric value used.
uint16_t SetPageFields(TIFF* tif, const PageBitmap& page, int32_t compression, int32_t t4Options,
                       int32_t jpegQuality, int32_t photometric) {
    const BITMAP& bm = page.object;
    const bool fax = compression == COMPRESSION_CCITTFAX3 || compression == COMPRESSION_CCITTFAX4;
    const bool doubled = page.dimension.cy & kDoublingMask;
    const uint32_t rows = uint32_t(bm.bmHeight);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(compression));
    if (compression == COMPRESSION_CCITTFAX3) {
        TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, uint32_t(t4Options));
        TIFFSetField(tif, TIFFTAG_FAXMODE, FAXMODE_NORTC);
    } else if (compression == COMPRESSION_CCITTFAX4) {
        TIFFSetField(tif, TIFFTAG_GROUP4OPTIONS, uint32_t(0));
    }
    uint16_t used;
    if (bm.bmBitsPixel == 1) {
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        used = PHOTOMETRIC_MINISWHITE;
    } else if (bm.bmBitsPixel == 8) {
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        used = PHOTOMETRIC_MINISBLACK;
    } else {
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
        used = compression == COMPRESSION_JPEG ? uint16_t(photometric) : PHOTOMETRIC_RGB;
    }
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, used);
    if (compression == COMPRESSION_JPEG) {
        TIFFSetField(tif, TIFFTAG_JPEGQUALITY, int(jpegQuality));
        if (used == PHOTOMETRIC_YCBCR) TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        // Every strip a whole JPEG stream with its own tables: the suite's page directories have
        // no JPEGTables entry, and pages are copied into other documents and onto the line as
        // they stand.
        TIFFSetField(tif, TIFFTAG_JPEGTABLESMODE, 0);
    }
    if (fax) {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(0xFFFFFFFFu));
        TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_LSB2MSB);
    } else {
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, doubled ? (rows + 1) / 2 : rows);
        TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    }
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(bm.bmWidth));
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    float x = float(page.dimension.cx & kResolutionMask) / 10;
    float y = float(page.dimension.cy & kResolutionMask) / 10;
    // A doubled bitmap is written with the line count and resolution of its source page.
    if (doubled) y /= 2;
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, x);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, y);
    return used;
}

// The rows from the top of the picture down (every second one of a doubled bitmap); 0 or a
// writer error code.
int32_t WriteRows(TIFF* tif, const PageBitmap& page, int32_t compression) {
    const BITMAP& bm = page.object;
    const bool doubled = page.dimension.cy & kDoublingMask;
    const size_t pixelBytes = size_t((int64_t(bm.bmWidth) * bm.bmBitsPixel + 7) / 8);
    std::vector<uint8_t> row;
    try {
        row.resize(std::max<size_t>(pixelBytes, size_t(std::max<tmsize_t>(TIFFScanlineSize(tif), 0))));
    } catch (const std::bad_alloc&) {
        return kTiffWriterNoMemory;
    }
    const auto* bits = static_cast<const uint8_t*>(bm.bmBits);
    uint32_t written = 0;
    for (int32_t top = 0; top < bm.bmHeight; top += doubled ? 2 : 1) {
        const uint8_t* source = bits + size_t(bm.bmHeight - 1 - top) * size_t(bm.bmWidthBytes);
        std::memcpy(row.data(), source, pixelBytes);
        if (bm.bmBitsPixel == 1) {
            for (size_t i = 0; i < pixelBytes; ++i) row[i] = uint8_t(~row[i]);
        } else if (bm.bmBitsPixel == 24) {
            for (size_t i = 0; i + 2 < pixelBytes; i += 3) std::swap(row[i], row[i + 2]);
        }
        if (TIFFWriteScanline(tif, row.data(), written, 0) < 0) return kTiffWriterRowFailed;
        ++written;
    }
    if (compression == COMPRESSION_CCITTFAX3 || compression == COMPRESSION_CCITTFAX4) {
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, written);
    }
    return 0;
}

// The caller's file as libtiff's output: nothing reaches it until the encoder is armed, and then
// only data appended where libtiff places a strip (at the end of what it has written), at the
// file's own position.
struct AppendTarget {
    int fd = -1;
    bool armed = false;
    bool failed = false;
    uint64_t position = 0;
    uint64_t size = 0;
};

tmsize_t AppendRead(thandle_t, void*, tmsize_t) { return 0; }
tmsize_t AppendWrite(thandle_t handle, void* data, tmsize_t count) {
    auto* target = static_cast<AppendTarget*>(handle);
    if (target->armed) {
        if (target->position != target->size || !WriteAll(target->fd, data, size_t(count))) target->failed = true;
    }
    target->position += uint64_t(count);
    target->size = std::max(target->size, target->position);
    return count;
}
toff_t AppendSeek(thandle_t handle, toff_t offset, int whence) {
    auto* target = static_cast<AppendTarget*>(handle);
    uint64_t base = whence == SEEK_SET ? 0 : (whence == SEEK_CUR ? target->position : target->size);
    target->position = base + offset;
    return target->position;
}
int AppendClose(thandle_t) { return 0; }
toff_t AppendSize(thandle_t handle) { return static_cast<AppendTarget*>(handle)->size; }

}  // namespace
}  // namespace kxcore32

using namespace kxcore32;

KX_EXPORT int32_t SaveBitmap2Tiff(HBITMAP bitmap, TIFF* tif, int32_t compression, int32_t t4Options,
                                  int32_t jpegQuality, int32_t photometric) {
    return Guarded<int32_t>(kTiffWriterNoMemory, kTiffWriterRowFailed, [&]() -> int32_t {
        if (!tif) return kTiffWriterNoBitmap;
        PageBitmap page;
        int32_t result = kTiffWriterNoBitmap;
        if (Describe(bitmap, &page)) {
            SetPageFields(tif, page, compression, t4Options, jpegQuality, photometric);
            result = WriteRows(tif, page, compression);
        }
        if (result != 0) TIFFClose(tif);
        return result;
    });
}

KX_EXPORT int32_t SaveBitmap2BodyMyTiff(HBITMAP bitmap, int32_t file, int32_t compression,
                                        int32_t t4Options, int32_t jpegQuality, int32_t photometric,
                                        int32_t* photometricUsed) {
    return Guarded<int32_t>(kTiffWriterNoMemory, kTiffWriterRowFailed, [&]() -> int32_t {
        AppendTarget target;
        target.fd = file;
        TiffMessages messages;
        TiffHandle tif = OpenTiffClient("page", "wm", &target, AppendRead, AppendWrite, AppendSeek,
                                        AppendClose, AppendSize, &messages);
        if (!tif) return kTiffWriterNoMemory;
        PageBitmap page;
        if (!Describe(bitmap, &page)) return kTiffWriterNoBitmap;
        uint16_t used = SetPageFields(tif.get(), page, compression, t4Options, jpegQuality, photometric);
        if (photometricUsed) *photometricUsed = used;
        target.armed = true;
        int32_t result = WriteRows(tif.get(), page, compression);
        if (result == 0 && !TIFFFlushData(tif.get())) result = kTiffWriterRowFailed;
        // Closing writes the directory: none of it goes to the caller's file.
        target.armed = false;
        tif.reset();
        if (result == 0 && target.failed) result = kTiffWriterRowFailed;
        return result;
    });
}
