#include "shared_records/page_view_rows.h"

#include <algorithm>

#include "platform/gdi/bitmap.h"

namespace {

struct Reduction {
  int32_t scale, width, greyRowBytes;
};
constexpr Reduction kReductions[] = {{3, 576, 288}, {4, 432, 216}, {5, 346, 176}, {6, 288, 144},
                                     {8, 216, 108}, {16, 108, 56}, {24, 72, 36},  {32, 54, 28}};

const Reduction* ReductionOf(int32_t scale) {
  for (const Reduction& r : kReductions)
    if (r.scale == scale) return &r;
  return nullptr;
}

}  // namespace

int32_t PageViewHead(const PageViewShared* view, size_t offset) {
  return static_cast<int32_t>(PageViewWord(const_cast<PageViewShared*>(view), offset).load(std::memory_order_acquire));
}

int ViewWidth(int32_t scale) {
  const Reduction* r = ReductionOf(scale);
  return r ? r->width : 0;
}

int ViewGreyRowBytes(int32_t scale) {
  const Reduction* r = ReductionOf(scale);
  return r ? r->greyRowBytes : 0;
}

namespace {

bool CheckedRows(const PageViewShared* view, size_t mappedBytes, ViewRows* rows, bool oddOnly) {
  if (!view || mappedBytes < sizeof(PageViewShared)) return false;
  ViewRows r;
  r.lines = PageViewHead(view, offsetof(PageViewShared, linesDrawn));
  r.scale = PageViewHead(view, offsetof(PageViewShared, scale));
  r.capacity = PageViewHead(view, offsetof(PageViewShared, capacity));
  const int32_t activity = PageViewHead(view, offsetof(PageViewShared, activity));
  const int64_t imageBytes = PageViewHead(view, offsetof(PageViewShared, imageBytes));
  if (activity != kViewActivityDrawing || r.lines <= 0 || (oddOnly && r.lines % 2 == 0) || r.lines >= r.capacity)
    return false;
  const Reduction* reduction = ReductionOf(r.scale);
  if (!reduction) return false;
  // The image part must hold what the head says; a view of another size draws nothing.
  const int64_t image = std::min<int64_t>(imageBytes, int64_t(mappedBytes) - kPageViewHeadSize);
  r.bitCount = view->dibHeader.biBitCount;
  if (r.bitCount > 1) {
    const BITMAPINFOHEADER& h = view->dibHeader;
    if (h.biCompression != 0 || h.biWidth <= 0 || h.biHeight == 0 ||
        !(h.biBitCount == 4 || h.biBitCount == 8 || h.biBitCount == 24))
      return false;
    const int64_t height = h.biHeight < 0 ? -int64_t{h.biHeight} : h.biHeight;
    if (int64_t{platform::DibRowBytes(h.biWidth, h.biBitCount)} * height > image) return false;
    r.lines = static_cast<int32_t>(std::min<int64_t>(r.lines, height));
  } else {
    r.bitCount = 0;
    if (int64_t{r.capacity} * reduction->greyRowBytes > image) return false;
  }
  *rows = r;
  return true;
}

}  // namespace

bool DrawableRows(const PageViewShared* view, size_t mappedBytes, ViewRows* rows) {
  return CheckedRows(view, mappedBytes, rows, true);
}

bool FedRows(const PageViewShared* view, size_t mappedBytes, ViewRows* rows) {
  return CheckedRows(view, mappedBytes, rows, false);
}
