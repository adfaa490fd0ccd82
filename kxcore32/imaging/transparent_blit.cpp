// Bitmaps drawn with one colour left out, as the header line and the overlays of joined pages
// are laid over a page.
#include "kxcore32/imaging/imaging.h"
#include "kxcore32/kxcore32.h"
#include "platform/gdi/bitmap.h"

namespace kxcore32 {
namespace {

// The whole bitmap at (x, y) without the pixels of the colour.
void BlitTransparentWhole(HDC dc, HBITMAP bitmap, int32_t x, int32_t y, COLORREF colour) {
    // The size is read from the bitmap itself and used for both rectangles, so this blit never
    // scales.
    BITMAP object{};
    if (!platform::GetBitmapObject(bitmap, &object)) return;
    BitmapDc source(bitmap);
    platform::TransparentBlt(dc, x, y, object.bmWidth, object.bmHeight, source.get(), 0, 0, object.bmWidth,
                             object.bmHeight, colour);
}

// Equal sizes are drawn straight from the source rectangle; otherwise a temporary scaled bitmap is
// made, drawn and deleted. The result is 1 on every path, so callers cannot learn from it whether
// anything was drawn.
int32_t DrawTransparent(HDC dc, int32_t x, int32_t y, int32_t w, int32_t h, HBITMAP source, int32_t sx,
                        int32_t sy, int32_t sw, int32_t sh, COLORREF colour, int32_t mode) {
    if (w == sw && h == sh) {
        BitmapDc from(source);
        platform::TransparentBlt(dc, x, y, w, h, from.get(), sx, sy, sw, sh, colour);
        return 1;
    }
    // Scaled first, so that the left-out colour is judged on the scaled pixels.
    BITMAP object{};
    if (!platform::GetBitmapObject(source, &object)) return 1;
    HBITMAP scaled = 0;
    // The nearest-pixel scaler mixes no colours, so pixels of the left-out colour keep its exact
    // value and still match afterwards. Every other mode goes through HBitmapMash.
    if (mode == platform::kColorOnColor) {
        // The temporary bitmap has the source's depth, so a 1-bit source stays black and white.
        scaled = CreateNeedBitmap(w, h, object.bmBitsPixel == 1 ? 1 : object.bmBitsPixel, 0, 0);
        if (scaled) StretchHBitmap2HBitmapH(scaled, 0, 0, w, h, source, sx, sy, sw, sh);
    } else if (HBitmapMash(w, h, source, &scaled, 0) < 0) {
        scaled = 0;
    }
    // Without a scaled bitmap the target is left untouched, and the caller still gets 1.
    if (!scaled) return 1;
    BlitTransparentWhole(dc, scaled, x, y, colour);
    // The temporary belongs to this function. BlitTransparentWhole has returned by now and its
    // BitmapDc is gone, so the bitmap is no longer in use by a context when it is deleted.
    platform::DeleteBitmap(scaled);
    return 1;
}

}  // namespace

int32_t TransparentHBitmap2HBitmapNearest(HBITMAP target, int32_t x, int32_t y, int32_t w, int32_t h,
                                          HBITMAP source, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                                          COLORREF transparent) {
    // The same mode goes to the context and to DrawTransparent, where it selects the scaler. When
    // no context can be made for the target, nothing is drawn and the result is still 1.
    BitmapDc dc(target, platform::kColorOnColor);
    if (dc) DrawTransparent(dc.get(), x, y, w, h, source, sx, sy, sw, sh, transparent, platform::kColorOnColor);
    return 1;
}

}  // namespace kxcore32

using namespace kxcore32;

KX_EXPORT int32_t TransparentHBitmap(HDC dc, int32_t x, int32_t y, int32_t w, int32_t h, HBITMAP source,
                                     int32_t sx, int32_t sy, int32_t sw, int32_t sh, COLORREF transparent) {
    // Draws on the caller's context, which stays the caller's; the mode passed here only chooses
    // how a source of another size is scaled.
    return DrawTransparent(dc, x, y, w, h, source, sx, sy, sw, sh, transparent, kSmoothStretchMode);
}

KX_EXPORT int32_t TransparentHBitmap2HBitmap(HBITMAP target, int32_t x, int32_t y, int32_t w, int32_t h,
                                             HBITMAP source, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                                             COLORREF transparent) {
    // The context over the target lives only for this call, so the caller gets its bitmap back
    // without a context of this function on it.
    BitmapDc dc(target, kSmoothStretchMode);
    if (dc) DrawTransparent(dc.get(), x, y, w, h, source, sx, sy, sw, sh, transparent, kSmoothStretchMode);
    return 1;
}
