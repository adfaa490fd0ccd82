// Page bitmaps: any page of any document kind loaded as a 1-bit bitmap, blank page bitmaps and
// the colour tables of each depth.
#include <cstring>

#include "kxcore32/documents/packed_fax_info.h"
#include "kxcore32/imaging/imaging.h"
#include "kxcore32/kxcore32.h"
#include "kxcore32/system/file_names.h"
#include "kxcore32/tiffpdf/pdf_reader.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/memory_blocks.h"

namespace kxcore32 {
namespace {

// Loads a page as a 1-bit bitmap: a PDF through its own reader, other kinds through
// BlindFaxPageLoad, whose raster is copied into a new DIB section, with the TIFF loader stepping
// in when that answers -9. The 64-bit results built here carry a line count or an error code in
// the low half and page attributes, or all ones on failure, in the high half. DepthColours
// supplies the colour tables for blank and loaded bitmaps alike.
constexpr int32_t kPageWidth = 1728;
constexpr int32_t kPageRowBytes = 216;
constexpr int32_t kFineDimension = 1960;
constexpr int32_t kNormalDimensionFlag = 0x01000000;
constexpr int32_t kLoadBottomUp = 0x2000;
constexpr int32_t kBitmapNotMade = -0x390001;  // low word -1

// The low half passes through uint32_t so that a negative code doesn't sign-extend over the high
// half: Result(-1, 0) is 0x00000000FFFFFFFF.
int64_t Result(int32_t low, uint32_t high) { return int64_t(uint64_t(uint32_t(low)) | (uint64_t(high) << 32)); }

// A loader's result, its bitmap handed to the caller or freed when the caller wants none.
int64_t HandOver(int64_t result, HBITMAP bitmap, HBITMAP* bitmapOut) {
    if (bitmapOut) {
        *bitmapOut = bitmap;
    } else if (bitmap) {
        platform::DeleteBitmap(bitmap);
    }
    return result;
}

}  // namespace

int32_t DepthColours(int32_t bitsPerPixel, RGBQUAD* colours) {
    switch (bitsPerPixel) {
    case 1:
        colours[0] = RGBQUAD{0, 0, 0, 0};
        colours[1] = RGBQUAD{255, 255, 255, 0};
        return 2;
    case 4:
    case 8: {
        // Either step ends the ramp at full white: 15 * 0x11 = 255 and 255 * 1 = 255.
        const int n = 1 << bitsPerPixel, step = bitsPerPixel == 4 ? 0x11 : 1;
        for (int i = 0; i < n; ++i) colours[i] = RGBQUAD{uint8_t(i * step), uint8_t(i * step), uint8_t(i * step), 0};
        return n;
    }
    default: return 0;
    }
}

BitmapDc::BitmapDc(HBITMAP bitmap, int32_t stretchMode) {
    BITMAP probe{};
    // On failure dc_ stays 0, so callers must test the object before drawing.
    if (!platform::GetBitmapObject(bitmap, &probe)) return;
    dc_ = platform::CreateCompatibleDc(0);
    if (!dc_) return;
    // A new context has no bitmap, so the one it replaces is 0.
    platform::SelectObject(dc_, bitmap);
    platform::SetStretchBltMode(dc_, stretchMode);
}

BitmapDc::~BitmapDc() {
    if (dc_) platform::DeleteDc(dc_);
}

}  // namespace kxcore32

using namespace kxcore32;

KX_EXPORT int32_t SetColorInfo(BITMAPINFO* info) {
    if (!info) return 0;
    const int32_t bits = info->bmiHeader.biBitCount;
    // From 24 bits up the depth itself comes back, not a colour count, and no table is written.
    if (bits >= 24) return bits;
    if (bits == 1 || bits == 4 || bits == 8) {
        int32_t n = DepthColours(bits, info->bmiColors);
        // For these depths the caller must have room behind the header for 2, 16 or 256 entries.
        info->bmiHeader.biClrUsed = uint32_t(n);
        return n;
    }
    return 1 << bits;
}

KX_EXPORT HBITMAP CreateNeedBitmap(int32_t width, int32_t height, int32_t bitsPerPixel,
                                   int32_t dimensionWidth, int32_t dimensionHeight) {
    RGBQUAD colours[256];
    int32_t count = DepthColours(bitsPerPixel, colours);
    void* bits = nullptr;
    HBITMAP bitmap = platform::CreateDibSection(width, height, bitsPerPixel, colours, uint32_t(count), &bits);
    if (!bitmap) return 0;
    // All ones is white at each depth with a table, being its last index (1, 15 or 255).
    std::memset(bits, 0xFF, size_t(platform::DibRowBytes(width, bitsPerPixel)) * size_t(height));
    platform::SetBitmapDimension(bitmap, dimensionWidth, dimensionHeight, nullptr);
    return bitmap;
}

KX_EXPORT int64_t HBitmapFaxPageLoad(const char* path, HBITMAP* bitmapOut, int32_t page, int32_t options) {
    // Cleared first, so the early error returns leave the caller a null handle.
    if (bitmapOut) *bitmapOut = 0;
    if (!path) return Result(FAX_ERR_OPEN, 0xFFFFFFFFu);
    const std::string extension = LowerExtension(path);
    if (extension == ".pdf") {
        HBITMAP bitmap = 0;
        const int64_t result = pdf::PdfPageLoad(path, &bitmap, page, options);
        return HandOver(result, bitmap, bitmapOut);
    }
    HGLOBAL raster = 0;
    // Rows are asked for bottom-up, the order of a DIB section of positive height, so one memcpy
    // can place them below.
    int64_t loaded = BlindFaxPageLoad(path, &raster, page, 1, 0, options | kLoadBottomUp);
    int32_t low = int32_t(uint32_t(uint64_t(loaded)));
    // Bit 31 alone says the row limit ended the page; errors have bit 15 set.
    const bool failed = int16_t(low & 0xFFFF) < 0;
    if (failed && int16_t(low & 0xFFFF) == -9) {
        if (raster) platform::GlobalFree(raster);
        if (extension == ".tif" || extension == ".kxc") {
            HBITMAP bitmap = 0;
            const int64_t result = HBitmapTiffPageLoad(path, &bitmap, page, options);
            return HandOver(result, bitmap, bitmapOut);
        }
        return Result(low, 0xFFFFFFFFu);
    }
    if (failed) {
        if (raster) platform::GlobalFree(raster);
        return Result(low, 0xFFFFFFFFu);
    }
    const bool fine = (uint64_t(loaded) >> 32) == 1;
    const uint32_t attribute = fine ? FAX_ATTR_FINE : 0;
    // Drops the row-limit bit: 0x80000460 gives 1120 lines.
    const int32_t lines = low & 0xFFFF;
    HBITMAP bitmap = 0;
    if (lines > 0 && raster) {
        RGBQUAD colours[2];
        DepthColours(1, colours);
        void* bits = nullptr;
        bitmap = platform::CreateDibSection(kPageWidth, lines, 1, colours, 2, &bits);
        const void* rows = platform::GlobalLock(raster);
        // A 1728-pixel row is 216 bytes, already a multiple of 4, so raster and bitmap rows line
        // up without padding; 1000 lines need 216000 bytes.
        if (bitmap && rows && platform::GlobalSize(raster) >= size_t(lines) * kPageRowBytes) {
            std::memcpy(bits, rows, size_t(lines) * kPageRowBytes);
            // A page that isn't fine carries the flag above the height, 1960 becoming 0x010007A8.
            platform::SetBitmapDimension(bitmap, 2040, kFineDimension | ((attribute & ~FAX_ATTR_TIFF_PATH) == 0 ? kNormalDimensionFlag : 0), nullptr);
        } else {
            if (bitmap) platform::DeleteBitmap(bitmap);
            bitmap = 0;
            low = kBitmapNotMade;
        }
        platform::GlobalUnlock(raster);
    }
    if (raster) platform::GlobalFree(raster);
    if (bitmapOut) {
        *bitmapOut = bitmap;
    } else if (bitmap) {
        platform::DeleteBitmap(bitmap);
    }
    // A successful line count can't be mistaken for kBitmapNotMade, because low words with bit 15
    // set have already returned.
    return low == kBitmapNotMade ? Result(low, 0xFFFFFFFFu) : Result(lines, attribute & 0xFFFFFF);
}
