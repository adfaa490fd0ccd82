#include "platform/gdi/bitmap.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "platform/gdi/bitmap_internal.h"
#include "platform/gdi/handle_table.h"

namespace platform {
namespace {

struct DibSection {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 0;
    int32_t rowBytes = 0;
    std::unique_ptr<uint8_t[]> bits;
    // The dimension and the colour table may be set while other threads read them.
    std::mutex lock;
    BitmapSize dimension{0, 0};
    std::vector<RGBQUAD> colors;
};

HandleTable<DibSection>& Bitmaps() {
    static HandleTable<DibSection> table(kHandleKindBitmap);
    return table;
}

bool ValidDepth(int32_t bitsPerPixel) {
    return bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8 || bitsPerPixel == 24;
}

}  // namespace

int32_t DibRowBytes(int32_t width, int32_t bitsPerPixel) {
    return static_cast<int32_t>(((int64_t{width} * bitsPerPixel + 31) / 32) * 4);
}

HBITMAP CreateDibSection(int32_t width, int32_t height, int32_t bitsPerPixel,
                         const RGBQUAD* colors, uint32_t colorCount, void** bits) {
    if (bits) *bits = nullptr;
    if (!ValidDepth(bitsPerPixel) || width <= 0 || height <= 0) return 0;
    int64_t rowBytes = ((int64_t{width} * bitsPerPixel + 31) / 32) * 4;
    if (rowBytes > kMaxDibBytes / height) return 0;
    auto dib = std::make_shared<DibSection>();
    dib->width = width;
    dib->height = height;
    dib->bitsPerPixel = bitsPerPixel;
    dib->rowBytes = static_cast<int32_t>(rowBytes);
    if (bitsPerPixel <= 8) {
        dib->colors.assign(size_t{1} << bitsPerPixel, RGBQUAD{0, 0, 0, 0});
        if (colors) {
            std::copy_n(colors, std::min<size_t>(colorCount, dib->colors.size()), dib->colors.begin());
        }
    }
    dib->bits.reset(new (std::nothrow) uint8_t[static_cast<size_t>(rowBytes * height)]());
    if (!dib->bits) return 0;
    void* rows = dib->bits.get();
    HBITMAP handle = Bitmaps().Add(std::move(dib));
    if (handle && bits) *bits = rows;
    return handle;
}

bool DeleteBitmap(HBITMAP bitmap) {
    return Bitmaps().Remove(bitmap) != nullptr;
}

bool GetBitmapObject(HBITMAP bitmap, BITMAP* out) {
    auto dib = Bitmaps().Find(bitmap);
    if (!dib || !out) return false;
    out->bmType = 0;
    out->bmWidth = dib->width;
    out->bmHeight = dib->height;
    out->bmWidthBytes = dib->rowBytes;
    out->bmPlanes = 1;
    out->bmBitsPixel = static_cast<uint16_t>(dib->bitsPerPixel);
    out->bmBits = dib->bits.get();
    return true;
}

bool SetBitmapDimension(HBITMAP bitmap, int32_t cx, int32_t cy, BitmapSize* old) {
    auto dib = Bitmaps().Find(bitmap);
    if (!dib) return false;
    std::lock_guard guard(dib->lock);
    if (old) *old = dib->dimension;
    dib->dimension = BitmapSize{cx, cy};
    return true;
}

bool GetBitmapDimension(HBITMAP bitmap, BitmapSize* out) {
    auto dib = Bitmaps().Find(bitmap);
    if (!dib || !out) return false;
    std::lock_guard guard(dib->lock);
    *out = dib->dimension;
    return true;
}

uint32_t GetDibColorTable(HBITMAP bitmap, uint32_t first, uint32_t count, RGBQUAD* out) {
    auto dib = Bitmaps().Find(bitmap);
    if (!dib || !out) return 0;
    std::lock_guard guard(dib->lock);
    if (first >= dib->colors.size()) return 0;
    uint32_t n = std::min<uint32_t>(count, static_cast<uint32_t>(dib->colors.size()) - first);
    std::copy_n(dib->colors.begin() + first, n, out);
    return n;
}

uint32_t SetDibColorTable(HBITMAP bitmap, uint32_t first, uint32_t count, const RGBQUAD* colors) {
    auto dib = Bitmaps().Find(bitmap);
    if (!dib || !colors) return 0;
    std::lock_guard guard(dib->lock);
    if (first >= dib->colors.size()) return 0;
    uint32_t n = std::min<uint32_t>(count, static_cast<uint32_t>(dib->colors.size()) - first);
    std::copy_n(colors, n, dib->colors.begin() + first);
    return n;
}

namespace internal {

bool ViewBitmap(HBITMAP bitmap, BitmapView* view) {
    auto dib = Bitmaps().Find(bitmap);
    if (!dib || !view) return false;
    view->width = dib->width;
    view->height = dib->height;
    view->bitsPerPixel = dib->bitsPerPixel;
    view->rowBytes = dib->rowBytes;
    view->bits = dib->bits.get();
    {
        std::lock_guard guard(dib->lock);
        view->colorCount = static_cast<uint32_t>(dib->colors.size());
        std::copy(dib->colors.begin(), dib->colors.end(), view->colors);
    }
    view->keepAlive = dib;
    return true;
}

}  // namespace internal

size_t LiveBitmapCount() {
    return Bitmaps().LiveCount();
}

}  // namespace platform
