#include "kxdrv32/fax/page_view_image.h"

#include <algorithm>
#include <cstring>

#include "kxcore32/kxcore32.h"
#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/page_view.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/fax/fax_results.h"
#include "platform/gdi/bitmap.h"

namespace fax {
namespace {

constexpr int kGreyFromBlackAndWhite = 2;  // HBitmapMash: 16 grey levels, 0 white
constexpr int32_t kResolutionBits = 0x0F;  // of the attribute byte; 0 is a standard page
constexpr int32_t kHeaderDrawnIntoPage = 0x1;

// The display rows of the view: line n (1 at the top) at byte (capacity - n) x row bytes.
struct ViewRows {
    uint8_t* image;
    int32_t rowBytes;
    int32_t capacity;
    int32_t lines = 0;  // filled from the top so far

    // The top `rows` rows of `bitmap` (at most what the view still holds) below the lines so far,
    // the bitmap first reduced to `width` x `height`. False when the reduced bitmap cannot be read.
    bool Append(HBITMAP bitmap, int32_t width, int32_t height, int32_t rows) {
        HBITMAP scaled = 0;
        if (HBitmapMash(width, height, bitmap, &scaled, kGreyFromBlackAndWhite) < 1 || !scaled) return false;
        BITMAP b{};
        const bool readable = platform::GetBitmapObject(scaled, &b) && b.bmBits && b.bmBitsPixel == 4;
        if (readable) {
            const int32_t take = std::min({rows, b.bmHeight, capacity - 1 - lines});
            const size_t copied = size_t(std::min(b.bmWidthBytes, rowBytes));
            for (int32_t y = 0; y < take; ++y) {
                const auto* from = static_cast<const uint8_t*>(b.bmBits) + size_t(b.bmHeight - 1 - y) * size_t(b.bmWidthBytes);
                uint8_t* to = image + size_t(capacity - (lines + 1 + y)) * size_t(rowBytes);
                std::memcpy(to, from, copied);
                std::memset(to + copied, 0, size_t(rowBytes) - copied);
            }
            lines += std::max(take, 0);
        }
        platform::DeleteBitmap(scaled);
        return readable;
    }
};

// Rows of `rows` page rows at the scale: standard pages are doubled to keep their proportions.
int32_t ScaledRows(int32_t rows, bool fine, int32_t scale) { return (rows * (fine ? 1 : 2) + scale - 1) / scale; }

}  // namespace

int UpdatePageViewImage(LineContext* ctx) {
    FaxSessionParams& s = ctx->faxSession;
    PageViewState& v = ctx->pageView;
    const int32_t scale = ValidViewScale(ctx->viewScale);
    PageBitmapsInUse held(v, v.drawing);
    const bool fine = (held.PageAttribute() & kResolutionBits) != 0;
    if (!fine && scale <= 3) {
        s.SessionFlags |= kSessionRedrawView;
        return 0;
    }
    if (!held.Page() || held.PageShape().bitsPerPixel != 1) return 0;
    s.SessionFlags &= ~kSessionRedrawView;
    PageViewShared* view = MappedPageView(ctx);
    if (!view) return 0;

    ViewRows rows{PageViewImage(view), GreyViewRowBytes(scale), ViewCapacity(scale)};
    rows.capacity = std::min(rows.capacity, view->imageBytes / rows.rowBytes);
    const int32_t width = std::min(ViewRowPixels(scale), (held.PageShape().width + scale - 1) / scale);
    bool readable = true;
    const PageBitmapShape& header = held.HeaderShape();
    const bool headerSeparate = (ctx->session.headerLayout2 & kHeaderDrawnIntoPage) == 0;
    if (held.Header() && headerSeparate && held.HeaderRows() > 0) {
        readable = rows.Append(held.Header(), width, ScaledRows(header.height, fine, scale),
                               ScaledRows(held.HeaderRows(), fine, scale));
    }
    const int32_t pageRows = ScaledRows(held.PageShape().height, fine, scale);
    readable = rows.Append(held.Page(), width, pageRows, pageRows) && readable;
    if (!readable) {
        LogText(ctx, "!! Page view: the reduced page cannot be read");
        ctx->session.resultCode = kResultPageView;
    }

    // The head of the line's rows before its count, as the reader expects them.
    std::memcpy(rows.image, &rows.capacity, sizeof rows.capacity);
    const uint32_t panel = ctx->statusRecord ? ctx->statusRecord->paperPanel : 0;
    PageViewWord(view, offsetof(PageViewShared, panelWindow)).store(panel, std::memory_order_relaxed);
    PageViewWord(view, offsetof(PageViewShared, activity)).store(kViewActivityDrawing, std::memory_order_relaxed);
    PageViewWord(view, offsetof(PageViewShared, scale)).store(uint32_t(scale), std::memory_order_relaxed);
    PageViewWord(view, offsetof(PageViewShared, capacity)).store(uint32_t(rows.capacity), std::memory_order_relaxed);
    PageViewWord(view, offsetof(PageViewShared, linesDrawn)).store(uint32_t(rows.lines), std::memory_order_release);
    return 0;
}

}  // namespace fax
