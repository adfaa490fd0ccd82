/*
 * Decides whether a page travels as a bitmap or as its coded data, and puts a page that needs a
 * bitmap into the line's page bitmap. LoadPageForView takes what the preload has ready, otherwise
 * asks PageNeedsBitmap and loads the page itself, then hands the handle on through SetPageBitmap.
 * ReadPageBitmapRows later picks up that shared bitmap from the page view state under its lock and
 * gives out its raw rows.
 */
#include "kxdrv32/fax/page_bitmap_loader.h"

#include "kxcore32/kxcore32.h"
#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/page_view.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/fax/cover_page_bitmap.h"
#include "kxdrv32/fax/page_preload.h"
#include "platform/gdi/bitmap.h"

namespace fax {
namespace {

// The dimension's vertical resolution (tenths of a dot per inch) from which rows count as fine,
// and its flag of a normal page whose rows were doubled.
constexpr int32_t kFineDimension = 1500;
constexpr int32_t kDoubledRowsFlag = 1 << 24;

// A bitmap with no recorded dimension counts as fine. The flag sits above the 24 bits that hold
// the resolution, so it is masked off before comparing: 1960 is fine, 980 is not, and 980 with the
// flag set is fine again.
bool HasFineRows(HBITMAP bitmap) {
    BitmapSize dimension{};
    if (!platform::GetBitmapDimension(bitmap, &dimension) || dimension.cy == 0) return true;
    return (dimension.cy & kDoubledRowsFlag) || (dimension.cy & 0xFFFFFF) >= kFineDimension;
}

}  // namespace

// The cover page is tested first because its stored attribute may look like plain black and white
// although fields have to be drawn on it.
bool PageNeedsBitmap(const FaxSessionParams& session, int page, uint32_t attribute) {
    if (page == 1 && session.StartsWithCoverPage) return true;
    return (attribute & ~uint32_t{FAX_ATTR_TIFF_PATH}) > FAX_ATTR_FINE;
}

int LoadPageForView(LineContext* ctx, const std::string& file, int page, LoadedBitmap& loaded,
                    bool forHeaderTemplate) {
    const FaxSessionParams& s = ctx->faxSession;
    uint8_t preloadedAttribute = 0;
    // A page the line's preload loaded ahead is taken as it is.
    HBITMAP bitmap = TakePreloadedPageBitmap(ctx, page, &preloadedAttribute);
    uint32_t attribute = preloadedAttribute;
    if (!bitmap) {
        const int32_t info = GetFaxPageInfo(file.c_str(), page);
        // Unreadable page information leaves attribute 0, which asks for no bitmap; unless it is
        // the cover page or a header template is wanted, such a page returns 1.
        attribute = PACKED_FAX_IS_ERROR(info) ? 0 : PACKED_FAX_ATTRIBUTE(info);
        const bool needed = PageNeedsBitmap(s, page, attribute);
        if (!needed && !forHeaderTemplate) return 1;
        if (page == 1 && s.StartsWithCoverPage) {
            bitmap = LoadCoverPageBitmap(ctx, file, 1, ctx->faxPageCounters.documentPages, 1);
            if (!bitmap) {
                // Without the cover-page library the page still goes, as its template is stored.
                LogText(ctx, "!! Cover page fields not drawn: page 1 is sent as stored");
                return 1;
            }
        } else {
            const int32_t options = ReadSetting(ctx, [](const LineSettings& line) { return line.autoCorrection; });
            // The handle can be set even when the result reports failure, so the failure branch
            // deletes it before returning.
            const int64_t result = HBitmapFaxPageLoad(file.c_str(), &bitmap, page, options);
            if (int32_t(result) <= 0 || !bitmap) {
                if (bitmap) platform::DeleteBitmap(bitmap);
                if (!needed) {
                    // Its coded data still carries the page, under the text header.
                    LogText(ctx, "!! Page bitmap cannot be loaded: the page goes from its coded data");
                    return 1;
                }
                LogText(ctx, "!! Page bitmap cannot be loaded");
                return -1;
            }
        }
    }
    BITMAP shape{};
    if (!platform::GetBitmapObject(bitmap, &shape)) return -1;
    loaded.width = shape.bmWidth;
    loaded.height = shape.bmHeight;
    loaded.bitsPerPixel = shape.bmBitsPixel;
    loaded.attribute = attribute;
    // The view gets the attribute without the TIFF-path bit, while loaded.attribute above keeps
    // it.
    SetPageBitmap(ctx, bitmap, int32_t(attribute & ~uint32_t{FAX_ATTR_TIFF_PATH}));
    return 0;
}

bool ReadPageBitmapRows(LineContext* ctx, PageBitmapRows& rows) {
    PageViewState& v = ctx->pageView;
    std::shared_ptr<const OwnedBitmap> held;
    {
        std::lock_guard lock(v.bitmapsLock);
        // Copying the shared pointer under the lock keeps this bitmap alive if the view is given
        // another page meanwhile; the lock need not be held while the rows are read.
        held = v.pageBitmap;
    }
    BITMAP shape{};
    if (!held || !platform::GetBitmapObject(held->handle, &shape) || !shape.bmBits) return false;
    if (shape.bmBitsPixel != 1 && shape.bmBitsPixel != 8 && shape.bmBitsPixel != 24) return false;
    rows.bits = static_cast<const uint8_t*>(shape.bmBits);
    rows.width = shape.bmWidth;
    rows.height = shape.bmHeight;
    rows.rowBytes = shape.bmWidthBytes;
    rows.bitsPerPixel = shape.bmBitsPixel;
    rows.fineRows = HasFineRows(held->handle);
    // rows.bits points into the bitmap's own memory, so rows must hold the bitmap as long as the
    // bits are used. The move comes last because HasFineRows still needs the handle.
    rows.hold = std::move(held);
    return true;
}

}  // namespace fax
