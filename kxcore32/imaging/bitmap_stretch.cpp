// Bitmaps drawn, stretched and scaled into contexts and into other bitmaps.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "kxcore32/imaging/imaging.h"
#include "kxcore32/kxcore32.h"
#include "platform/gdi/bitmap.h"

namespace kxcore32 {
namespace {

// Copies and scales pixels from bitmaps, DIB rows and raw 1-bit rasters. StretchBitmap does the
// main work: it settles which kind of source it was given, sends strongly reduced 1-bit pages to
// ReduceMonoRows and the rest to StretchDIBits, then paints what stayed uncovered with the brush.
// The calls between two bitmaps share StretchBetween, which tries a plain row copy before it
// scales through a context. HBitmapMash makes the same choice between reducer and StretchDIBits,
// but creates the target itself and scales the stored dimension along with the pixels.
constexpr int32_t kFlagMask = 0x0F000000;
// A dimension's height carries a value in its low 24 bits and flags in bits 24 to 27. HBitmapMash
// has to separate the two before scaling, or the flags would be scaled as part of the number.
constexpr int32_t kValueMask = 0x00FFFFFF;

// Laid out as a BITMAPINFO with room for a full 256-entry table, which is what makes the cast in
// info() work. The pointer refers to this object, so the object must outlive its use.
struct BitmapHeader {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
    const BITMAPINFO* info() const { return reinterpret_cast<const BITMAPINFO*>(this); }
};

// The header a bitmap's rows are described by, with its own colour table.
BitmapHeader HeaderOf(HBITMAP bitmap, const BITMAP& object) {
    BitmapHeader h{};
    // The positive height marks the rows as bottom-up; StretchBitmap reads that sign back to find
    // the first row.
    h.header = BITMAPINFOHEADER{40, object.bmWidth, object.bmHeight, 1, object.bmBitsPixel, 0, 0, 0, 0, 0, 0};
    platform::GetDibColorTable(bitmap, 0, 256, h.colours);
    return h;
}

// The drawn size counts from x, y, and a negative one is taken as 0. The two strips do not
// overlap: with 60 x 50 drawn of 100 x 80 at the origin, the lower strip is 0,50 to 100,80 and the
// right one 60,0 to 100,50. Without a brush nothing is painted.
void FillUncovered(HDC dc, int32_t x, int32_t y, int32_t w, int32_t h, int32_t drawnWidth, int32_t drawnHeight,
                   HBRUSH brush) {
    if (!brush) return;
    if (drawnHeight < h) {
        RECT below{x, y + std::max(drawnHeight, 0), x + w, y + h};
        platform::FillRect(dc, &below, brush);
    }
    if (drawnWidth < w) {
        RECT right{x + std::max(drawnWidth, 0), y, x + w, y + std::min(h, std::max(drawnHeight, 0))};
        platform::FillRect(dc, &right, brush);
    }
}

// Clips a rectangle's width and height to the bitmap it lies in.
void ClipSize(int32_t x, int32_t y, int32_t* w, int32_t* h, const BITMAP& bitmap) {
    *w = std::min(*w, bitmap.bmWidth - x);
    *h = std::min(*h, bitmap.bmHeight - y);
}

// Takes over just when whole rows go across unscaled between bitmaps of equal width and depth, as
// they then form one block in memory. Pixel bytes are copied as they are, with no look at the
// colour tables. A false result means nothing was written and the caller has to stretch.
bool RowCopy(const BITMAP& target, int32_t x, int32_t y, int32_t w, int32_t h, const BITMAP& source, int32_t sx,
             int32_t sy, int32_t sw, int32_t sh) {
    if (x != 0 || sx != 0 || w != sw || h != sh || target.bmWidth != source.bmWidth ||
        target.bmBitsPixel != source.bmBitsPixel || w != target.bmWidth || y < 0 || sy < 0 ||
        y + h > target.bmHeight || sy + sh > source.bmHeight || !target.bmBits || !source.bmBits) {
        return false;
    }
    const size_t rowBytes = size_t(platform::DibRowBytes(w, target.bmBitsPixel));
    // Memory starts at the bottom row, so the block begins at its lowest row: 20 rows at y = 10 in
    // a height of 100 start at memory row 70. Source and target may be the same bitmap, hence
    // memmove.
    auto* to = static_cast<uint8_t*>(target.bmBits) + size_t(target.bmHeight - h - y) * rowBytes;
    auto* from = static_cast<const uint8_t*>(source.bmBits) + size_t(source.bmHeight - h - sy) * rowBytes;
    std::memmove(to, from, rowBytes * size_t(h));
    return true;
}

// The result is 1 on every path, including a bad handle or an empty rectangle, so callers learn
// nothing from it.
int32_t StretchBetween(HBITMAP target, int32_t x, int32_t y, int32_t w, int32_t h, HBITMAP source, int32_t sx,
                       int32_t sy, int32_t sw, int32_t sh, bool smooth) {
    BITMAP t{}, s{};
    if (!platform::GetBitmapObject(target, &t) || !platform::GetBitmapObject(source, &s)) return 1;
    // Each rectangle is clipped against its own bitmap, and this comes before the scale is
    // settled. If just one of them is cut, the scale changes with it.
    ClipSize(x, y, &w, &h, t);
    ClipSize(sx, sy, &sw, &sh, s);
    if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return 1;
    if (RowCopy(t, x, y, w, h, s, sx, sy, sw, sh)) return 1;
    BitmapDc dc(target, smooth ? kSmoothStretchMode : platform::kColorOnColor);
    if (!dc) return 1;
    if (smooth) {
        // With no raw width and no info, StretchBitmap takes source as a bitmap handle; the zero
        // brush leaves uncovered parts alone.
        StretchBitmap(dc.get(), x, y, w, h, sx, sy, sw, sh, source, 0, 0, 0);
    } else {
        BitmapDc from(source);
        platform::StretchBlt(dc.get(), x, y, w, h, from.get(), sx, sy, sw, sh, platform::kSrcCopy);
    }
    return 1;
}

}  // namespace
}  // namespace kxcore32

using namespace kxcore32;

KX_EXPORT int32_t HBitmapDraw(HDC dc, HBITMAP bitmap, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx,
                              int32_t sy, HBRUSH brush) {
    BITMAP object{};
    if (!platform::GetBitmapObject(bitmap, &object)) return -2;
    BitmapDc source(bitmap);
    platform::BitBlt(dc, x, y, w, h, source.get(), sx, sy, platform::kSrcCopy);
    // A bitmap 200 wide drawn from sx = 50 covers 150 columns, so the brush starts at x + 150.
    // Filling after the blit lets the brush have the last word there.
    FillUncovered(dc, x, y, w, h, object.bmWidth - sx, object.bmHeight - sy, brush);
    return 0;
}

KX_EXPORT int32_t StretchHBitmap2HBitmap(HBITMAP target, int32_t x, int32_t y, int32_t w, int32_t h,
                                         HBITMAP source, int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
    return StretchBetween(target, x, y, w, h, source, sx, sy, sw, sh, true);
}

// Differs from the smooth form just when pixels are really stretched; a copy that RowCopy accepts
// gives the same bytes in both.
KX_EXPORT int32_t StretchHBitmap2HBitmapH(HBITMAP target, int32_t x, int32_t y, int32_t w, int32_t h,
                                          HBITMAP source, int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
    return StretchBetween(target, x, y, w, h, source, sx, sy, sw, sh, false);
}

// The meaning of source and infoOrRows depends on rawWidth. Above 0, source is the address of
// 1-bit rows and infoOrRows their count, negative for bottom-up; the source rectangle is then
// ignored, except that sw must be positive. Otherwise a non-zero infoOrRows is a BITMAPINFO and
// source its bits, and with infoOrRows 0 source is a bitmap handle.
KX_EXPORT int32_t StretchBitmap(HDC dc, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy,
                                int32_t sw, int32_t sh, uintptr_t source, int32_t rawWidth, intptr_t infoOrRows,
                                HBRUSH brush) {
    if (w <= 0 || h <= 0 || sw <= 0) return -1;
    if (rawWidth > 0) {
        const auto rows = int32_t(infoOrRows);
        if (!source || rows == 0) return KX_ERR_BITMAP;
        // Raw rows are padded to 16 bits, not to the 32 of a DIB: 1728 pixels take 216 bytes, 1730
        // take 218.
        MonoRaster raster{reinterpret_cast<const uint8_t*>(source), rawWidth, rows < 0 ? -rows : rows,
                          ((rawWidth + 15) / 16) * 2, rows < 0};
        ReducedRows out;
        out.dc = dc;
        out.x = x;
        out.y = y;
        int32_t end = ReduceMonoRows(raster, w, h, true, out);
        // When drawing into a context the reducer returns the y where it stopped, so y is taken
        // off to get the height drawn.
        FillUncovered(dc, x, y, w, h, w, end - y, brush);
        return 0;
    }
    BitmapHeader own{};
    const BITMAPINFO* info = reinterpret_cast<const BITMAPINFO*>(infoOrRows);
    const void* bits = reinterpret_cast<const void*>(source);
    int32_t sourceHeight = 0, sourceWidth = 0, depth = 0;
    if (info) {
        sourceWidth = info->bmiHeader.biWidth;
        sourceHeight = std::abs(info->bmiHeader.biHeight);
        depth = info->bmiHeader.biBitCount;
    } else {
        BITMAP object{};
        if (!source || !platform::GetBitmapObject(HBITMAP(source), &object) || !object.bmBits) {
            // An unusable handle still gets its whole rectangle painted with the brush before the
            // error is returned.
            FillUncovered(dc, x, y, w, h, 0, 0, brush);
            return KX_ERR_BITMAP;
        }
        own = HeaderOf(HBITMAP(source), object);
        info = own.info();
        bits = object.bmBits;
        sourceWidth = object.bmWidth;
        sourceHeight = object.bmHeight;
        depth = object.bmBitsPixel;
    }
    if (!bits) return KX_ERR_BITMAP;
    // A missing source height follows from the scale of the widths: w = 864, h = 1143 and sw =
    // 1728 give 2286. The product is taken in 64 bits so that it cannot overflow.
    if (sh <= 0) sh = int32_t(int64_t{h} * sw / w);
    if (sh > sourceHeight - sy) {
        // The target height shrinks with the source rows to keep the vertical scale: if 2000 rows
        // were to fill 500 but 1000 exist, h becomes 250.
        int32_t left = std::max(sourceHeight - sy, 0);
        h = int32_t(int64_t{h} * left / sh);
        sh = left;
    }
    int32_t drawnHeight = h;
    if (depth == 1 && sw >= kMonoReduceFactor * w && sh >= kMonoReduceFactor * h && sh > 0) {
        // The reducer reads whole rows from the rectangle's first row and column.
        const int32_t rowBytes = platform::DibRowBytes(sourceWidth, 1);
        const bool bottomUp = info->bmiHeader.biHeight > 0;
        // Bottom-up rows start at the rectangle's lowest row: with 1000 rows, sy = 100 and sh =
        // 200, that is memory row 700. Top-down rows start at sy.
        const uint8_t* first = static_cast<const uint8_t*>(bits) +
                               int64_t(bottomUp ? sourceHeight - sy - sh : sy) * rowBytes;
        std::vector<uint8_t> shifted;
        if (sx % 8 != 0 || sx + sw < sourceWidth) {
            const int32_t shiftedBytes = (sw + 7) / 8;
            shifted.assign(size_t(shiftedBytes) * size_t(sh), 0);
            for (int32_t r = 0; r < sh; ++r) {
                const uint8_t* in = first + int64_t(r) * rowBytes;
                uint8_t* o = shifted.data() + size_t(r) * size_t(shiftedBytes);
                for (int32_t i = 0; i < sw; ++i) {
                    // Pixels run from the high bit down. For sx = 10 the first one is bit 5 of
                    // byte 1, and it lands in the top bit of the new row. The buffer starts at
                    // zero, so just the set bits need writing.
                    int32_t px = sx + i;
                    if ((in[px >> 3] >> (7 - (px & 7))) & 1) o[i >> 3] |= uint8_t(0x80u >> (i & 7));
                }
            }
            // The copy keeps the rows in their memory order, so the direction flag still holds.
            MonoRaster raster{shifted.data(), sw, sh, shiftedBytes, bottomUp};
            ReducedRows out;
            out.dc = dc;
            out.x = x;
            out.y = y;
            drawnHeight = ReduceMonoRows(raster, w, h, true, out) - y;
        } else {
            MonoRaster raster{first, sw, sh, rowBytes, bottomUp};
            ReducedRows out;
            out.dc = dc;
            out.x = x;
            out.y = y;
            drawnHeight = ReduceMonoRows(raster, w, h, true, out) - y;
        }
    } else if (sh > 0) {
        int32_t old = platform::SetStretchBltMode(dc, kSmoothStretchMode);
        platform::StretchDIBits(dc, x, y, w, h, sx, sy, sw, sh, bits, info, platform::kSrcCopy);
        // The context belongs to the caller, so its stretch mode is put back; 0 means that setting
        // it failed and there is nothing to restore.
        if (old) platform::SetStretchBltMode(dc, old);
    } else {
        // A derived source height can round down to 0: w = 100, h = 10 and sw = 5 give none, so
        // nothing is drawn and the brush gets all ten rows.
        drawnHeight = 0;
    }
    FillUncovered(dc, x, y, w, h, w, drawnHeight, brush);
    return 0;
}

// Needs a non-null info, since StretchBitmap would otherwise take bits for a bitmap handle.
// Returns 1 whether or not anything was drawn.
KX_EXPORT int32_t StretchDIB2HBitmap(HBITMAP target, int32_t x, int32_t y, int32_t w, int32_t h, const void* bits,
                                     const BITMAPINFO* info, int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
    BitmapDc dc(target, kSmoothStretchMode);
    if (dc) StretchBitmap(dc.get(), x, y, w, h, sx, sy, sw, sh, reinterpret_cast<uintptr_t>(bits), 0,
                          reinterpret_cast<intptr_t>(info), 0);
    return 1;
}

// Returns the number of rows made and hands the new bitmap over through out, which is cleared
// first so that a failed call leaves 0 there.
KX_EXPORT int32_t HBitmapMash(int32_t width, int32_t height, HBITMAP source, HBITMAP* out, int32_t options) {
    if (out) *out = 0;
    if (width < 1 && height < 1) return -1;
    BITMAP s{};
    if (!platform::GetBitmapObject(source, &s) || !s.bmBits) return KX_ERR_BITMAP;
    // One side may be left out and follows from the source's proportions, rounded down: 1728 x
    // 2286 at width 432 gives 571 rows. A very flat source can round to 0, which the check below
    // turns away.
    if (height < 1) height = int32_t(int64_t{s.bmHeight} * width / s.bmWidth);
    if (width < 1) width = int32_t(int64_t{height} * s.bmWidth / s.bmHeight);
    if (width < 1 || height < 1) return KX_ERR_BITMAP;
    BitmapSize dimension{};
    platform::GetBitmapDimension(source, &dimension);
    const bool grey = (options & 2) && s.bmBitsPixel == 1;
    HBITMAP made = 0;
    int32_t rows = 0;
    try {
        // Grey from a 1-bit page has two forms: 4-bit levels from the reducer if both sides shrink
        // enough, else 8 bits through StretchDIBits. Without the grey option, depth and colours
        // stay those of the source.
        if (grey && s.bmWidth >= kMonoReduceFactor * width && s.bmHeight >= kMonoReduceFactor * height) {
            RGBQUAD colours[16];
            GreyThumbnailColours(colours);
            void* bits = nullptr;
            made = platform::CreateDibSection(width, height, 4, colours, 16, &bits);
            if (!made) return KX_ERR_BITMAP;
            MonoRaster raster{static_cast<const uint8_t*>(s.bmBits), s.bmWidth, s.bmHeight, s.bmWidthBytes, true};
            ReducedRows reduced;
            reduced.bits = static_cast<uint8_t*>(bits);
            reduced.rowBytes = platform::DibRowBytes(width, 4);
            reduced.bottomUp = true;
            reduced.rowCapacity = height;
            rows = ReduceMonoRows(raster, width, height, true, reduced);
        } else {
            int32_t depth = grey ? 8 : s.bmBitsPixel;
            RGBQUAD colours[256];
            uint32_t count = 0;
            if (depth == 8 && grey) {
                count = uint32_t(DepthColours(8, colours));
            } else {
                count = platform::GetDibColorTable(source, 0, 256, colours);
            }
            void* bits = nullptr;
            made = platform::CreateDibSection(width, height, depth, colours, count, &bits);
            if (!made) return KX_ERR_BITMAP;
            BitmapDc dc(made, kSmoothStretchMode);
            BitmapHeader h = HeaderOf(source, s);
            platform::StretchDIBits(dc.get(), 0, 0, width, height, 0, 0, s.bmWidth, s.bmHeight, s.bmBits, h.info(),
                                    platform::kSrcCopy);
            rows = height;
        }
    } catch (const std::bad_alloc&) {
        // The new bitmap has not reached the caller yet, so it has to be deleted here.
        if (made) platform::DeleteBitmap(made);
        return -11;
    } catch (...) {
        if (made) platform::DeleteBitmap(made);
        return KX_ERR_BITMAP;
    }
    const int32_t dimensionWidth = int32_t((int64_t(dimension.cx) * width & kValueMask) / s.bmWidth);
    // The flags are taken off before scaling and put back after it: a value of 2970 with flag
    // 0x01000000, at 571 of 2286 rows, becomes 741 with the same flag.
    const int32_t dimensionHeight =
        int32_t(int64_t(dimension.cy & kValueMask) * height / s.bmHeight) | (dimension.cy & kFlagMask);
    platform::SetBitmapDimension(made, dimensionWidth, dimensionHeight, nullptr);
    if (out) {
        *out = made;
    } else {
        platform::DeleteBitmap(made);
    }
    return rows;
}
