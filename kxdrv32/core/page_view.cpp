#include "kxdrv32/core/page_view.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "platform/gdi/bitmap.h"

namespace {

constexpr int32_t kViewScales[] = {3, 4, 5, 6, 8, 16, 24, 32};
constexpr int32_t kDefaultViewScale = 5;
constexpr int32_t kFaxRowPixels = 1728;
constexpr int kReleaseWaitSteps = 10;
constexpr auto kReleaseWaitStep = std::chrono::milliseconds(25);
constexpr int kViewNotCreated = -12;

PageBitmapShape ShapeOf(HBITMAP bitmap) {
  BITMAP b{};
  if (!bitmap || !platform::GetBitmapObject(bitmap, &b)) return {};
  return {b.bmWidth, b.bmHeight, b.bmWidthBytes, b.bmBitsPixel};
}

std::shared_ptr<const OwnedBitmap> Owned(HBITMAP bitmap) {
  return bitmap ? std::make_shared<const OwnedBitmap>(bitmap) : nullptr;
}

bool AnyBusy(const PageViewState& v) { return v.painting != 0 || v.drawing != 0 || v.loading != 0; }

// Puts the bitmap into the holder, with its shape and what `alsoSet` sets, under the lock; the
// bitmap it replaces is let go after the lock.
template <class AlsoSet>
void Hold(PageViewState& v, std::shared_ptr<const OwnedBitmap>& holder, PageBitmapShape& shape, HBITMAP bitmap,
          AlsoSet alsoSet) {
  std::shared_ptr<const OwnedBitmap> owned = Owned(bitmap);
  const PageBitmapShape newShape = ShapeOf(bitmap);
  std::lock_guard lock(v.bitmapsLock);
  holder.swap(owned);
  shape = newShape;
  alsoSet();
}

}  // namespace

int32_t ValidViewScale(int64_t scale) {
  for (int32_t valid : kViewScales) {
    if (scale == valid) return valid;
  }
  return kDefaultViewScale;
}

int32_t ViewRowPixels(int32_t scale) {
  const int32_t s = ValidViewScale(scale);
  return (kFaxRowPixels + s - 1) / s;
}

int32_t GreyViewRowBytes(int32_t scale) { return platform::DibRowBytes(ViewRowPixels(scale), 4); }

int32_t ViewCapacity(int32_t scale) { return gEngine.pageBufferSize / GreyViewRowBytes(scale); }

OwnedBitmap::~OwnedBitmap() { platform::DeleteBitmap(handle); }

void SetPageBitmap(LineContext* ctx, HBITMAP bitmap, int32_t attribute) {
  PageViewState& v = ctx->pageView;
  Hold(v, v.pageBitmap, v.pageShape, bitmap, [&] { v.pageAttribute = attribute; });
}

void SetHeaderBitmap(LineContext* ctx, HBITMAP bitmap, int32_t rows) {
  PageViewState& v = ctx->pageView;
  Hold(v, v.headerBitmap, v.headerShape, bitmap, [&] { v.headerRows = bitmap ? rows : 0; });
}

PageBitmapsInUse::PageBitmapsInUse(PageViewState& state, std::atomic<int32_t>& busyFlag) : flag_(busyFlag) {
  flag_ = 1;
  std::lock_guard lock(state.bitmapsLock);
  page_ = state.pageBitmap;
  header_ = state.headerBitmap;
  pageShape_ = state.pageShape;
  headerShape_ = state.headerShape;
  pageAttribute_ = state.pageAttribute;
  headerRows_ = state.headerRows;
}

PageBitmapsInUse::~PageBitmapsInUse() { flag_ = 0; }

void ReleasePageBitmaps(LineContext* ctx) {
  PageViewState& v = ctx->pageView;
  std::shared_ptr<const OwnedBitmap> page, header;
  {
    std::lock_guard lock(v.bitmapsLock);
    page.swap(v.pageBitmap);
    header.swap(v.headerBitmap);
    v.pageShape = {};
    v.headerShape = {};
    v.pageAttribute = 0;
    v.headerRows = 0;
  }
  if (!page && !header) return;
  // A drawer on another thread gets the time to finish, but not for ever; one that is still
  // drawing keeps its own hold on the bitmaps, so letting ours go below never frees under it.
  std::this_thread::yield();
  for (int step = 0; step < kReleaseWaitSteps && AnyBusy(v); ++step) std::this_thread::sleep_for(kReleaseWaitStep);
  v.painting = 0;
  v.drawing = 0;
  v.loading = 0;
}

bool PageViewsPublished() { return (gEngine.displayFlags & 1) != 0; }

int CreateViewMapping(LineContext* ctx) {
  PageViewState& v = ctx->pageView;
  const std::string name = PageViewName(ctx->lineNumber, gEngine.serviceMode != 0);
  const int32_t imageBytes = gEngine.pageBufferSize;
  const size_t size = size_t(kPageViewHeadSize) + size_t(imageBytes);
  if (!v.view.OpenOrCreate(name, size)) return kViewNotCreated;
  // A reader that kept the previous page's view open keeps its size: never write past it.
  if (v.view.size() < size) {
    v.view.Unmap();
    return kViewNotCreated;
  }
  std::memset(v.view.data(), 0, v.view.size());
  auto* shared = static_cast<PageViewShared*>(v.view.data());
  PageViewWord(shared, offsetof(PageViewShared, imageBytes)).store(uint32_t(imageBytes), std::memory_order_relaxed);
  PageViewWord(shared, offsetof(PageViewShared, creationTick)).store(EngineTickMs(), std::memory_order_release);
  return 0;
}

void CloseViewMapping(LineContext* ctx) {
  PageViewState& v = ctx->pageView;
  if (!v.view.mapped()) return;
  auto* shared = static_cast<PageViewShared*>(v.view.data());
  PageViewWord(shared, offsetof(PageViewShared, creationTick)).store(0, std::memory_order_release);
  PageViewWord(shared, offsetof(PageViewShared, imageBytes)).store(0, std::memory_order_relaxed);
  v.view.Unmap();
}

PageViewShared* MappedPageView(LineContext* ctx) {
  return ctx->pageView.view.mapped() ? static_cast<PageViewShared*>(ctx->pageView.view.data()) : nullptr;
}
