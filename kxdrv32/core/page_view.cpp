#include "kxdrv32/core/page_view.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "kxcore32/kxcore32.h"
#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "shared_records/line_record.h"
#include "kxdrv32/core/settings/engine_settings.h"
#include "platform/codepage/codepage.h"
#include "platform/gdi/bitmap.h"
#include "platform/msg/msg.h"
#include "platform/paths/data_folders.h"

namespace {

constexpr int32_t kViewScales[] = {3, 4, 5, 6, 8, 16, 24, 32};
constexpr int32_t kDefaultViewScale = 5;
constexpr int32_t kFaxRowPixels = 1728;
constexpr int kReleaseWaitSteps = 10;
constexpr auto kReleaseWaitStep = std::chrono::milliseconds(25);
constexpr int kViewNotCreated = -12;
constexpr int32_t kShownSending = 2;       // the line record's mode while a page is sent
constexpr int32_t kHeaderBandRows = 80;    // fax lines of the header band above a sent page
constexpr int32_t kDecodeGreyRows = 0x0002;

// The line coder's steps by scale: a standard black-and-white page, then every other page.
struct ScrollStepRow {
  int32_t scale;
  int32_t normalStep, normalWeight, otherStep, otherWeight;
};
constexpr ScrollStepRow kScrollSteps[] = {
    {1, 2, 14, 4, 14},    {2, 2, 14, 4, 14},    {3, 3, 14, 6, 14},    {4, 4, 20, 8, 15},   {5, 5, 26, 10, 20},
    {6, 6, 28, 12, 22},   {8, 8, 32, 16, 24},   {16, 16, 46, 32, 32}, {24, 24, 48, 48, 36}, {32, 32, 50, 64, 40},
};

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

bool ViewScrollSteps(int32_t scale, int32_t attribute, int32_t* verticalStep, int32_t* rowWeight) {
  for (const ScrollStepRow& row : kScrollSteps) {
    if (row.scale != scale) continue;
    const bool normal = attribute == 0;
    *verticalStep = normal ? row.normalStep : row.otherStep;
    *rowWeight = normal ? row.normalWeight : row.otherWeight;
    return true;
  }
  return false;
}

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

// No process draws into another's window: the engine always publishes, whatever AnotherShow says.
bool PageViewsPublished() { return true; }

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

// --- The display buffer and its drawing ---

namespace {

void PostPageFaceRepaint(LineContext* ctx, bool follow) {
  PageViewState& v = ctx->pageView;
  const WindowId window = ctx->lineWindow;
  if (!window || !ctx->pageFaceWindow) return;
  // One repaint waiting is enough: the page face paints every line drawn by then.
  if (v.repaintPosted.exchange(1)) return;
  if (!platform::PostMessage(window, WM_PAGE_FACE_REPAINT, follow ? 1 : 0, 0)) v.repaintPosted = 0;
}

}  // namespace

void SetViewScale(LineContext* ctx) {
  PageViewState& v = ctx->pageView;
  const int32_t scale = ValidViewScale(ctx->viewScale);
  ctx->viewScale = scale;
  const int32_t rowBytes = GreyViewRowBytes(scale);
  // Made once, whichever thread comes first; never replaced while the line lives.
  std::call_once(v.displayMade, [&v] {
    v.displayBytes = gEngine.pageBufferSize;
    v.displayBlock = std::make_unique<uint8_t[]>(size_t(v.displayBytes));
    std::memset(v.displayBlock.get(), 0, size_t(v.displayBytes));
    v.display.store(v.displayBlock.get(), std::memory_order_release);
  });
  const int32_t capacity = v.displayBytes / rowBytes;
  v.scale = scale;
  v.displayWidth = ViewRowPixels(scale);
  v.rowBytes = rowBytes;
  v.capacity = capacity;
  v.scrollX = 0;
  std::memcpy(v.display.load(), &capacity, sizeof capacity);
  SetScrollSteps(ctx, ctx->pageView.pageAttribute);
}

void SetScrollSteps(LineContext* ctx, int32_t attribute) {
  PageViewState& v = ctx->pageView;
  ViewScrollSteps(v.scale, attribute, &v.verticalStep, &v.rowWeight);
}

void DrawReceivedLines(LineContext* ctx, int32_t n, int32_t faxLines) {
  PageViewState& v = ctx->pageView;
  if (LineRecord* record = ctx->statusRecord) record->pageLines = faxLines + 1;
  v.pageFaxLines.store(faxLines, std::memory_order_relaxed);
  v.linesDrawn.store(n, std::memory_order_relaxed);
  if (n < v.linesShown) v.linesShown = 0;
  if (n < v.linesCopied) v.linesCopied = 0;
  const uint8_t* display = v.display.load(std::memory_order_acquire);
  if (!display) return;
  const int32_t capacity = v.capacity;
  const int32_t rowBytes = v.rowBytes;
  const bool inRange = n > 0 && n < capacity;

  PageViewShared* view = MappedPageView(ctx);
  if (view && n != v.linesCopied) {
    // A page sent from its bitmap is published whole by the page loader, not row by row.
    bool fromBitmap;
    {
      std::lock_guard lock(v.bitmapsLock);
      fromBitmap = v.pageBitmap != nullptr;
    }
    const int32_t viewCapacity = std::min(capacity, view->imageBytes / std::max(rowBytes, 1));
    if (inRange && n < viewCapacity && !fromBitmap) {
      uint8_t* image = PageViewImage(view);
      const size_t offset = size_t(capacity - n) * size_t(rowBytes);
      // The view keeps the display buffer's layout, so the row goes to the same offset.
      std::memcpy(image, &capacity, sizeof capacity);
      std::memcpy(image + offset, display + offset, size_t(rowBytes));
      const uint32_t panel = ctx->statusRecord ? ctx->statusRecord->paperPanel : 0;
      PageViewWord(view, offsetof(PageViewShared, panelWindow)).store(panel, std::memory_order_relaxed);
      PageViewWord(view, offsetof(PageViewShared, activity)).store(kViewActivityDrawing, std::memory_order_relaxed);
      PageViewWord(view, offsetof(PageViewShared, scale)).store(uint32_t(v.scale.load()), std::memory_order_relaxed);
      PageViewWord(view, offsetof(PageViewShared, capacity)).store(uint32_t(capacity), std::memory_order_relaxed);
      // The count last: a reader that sees n finds row n in place.
      PageViewWord(view, offsetof(PageViewShared, linesDrawn)).store(uint32_t(n), std::memory_order_release);
    }
    v.linesCopied = n;
  }

  // The engine's own page face: on odd counts, and only while one is shown.
  if (inRange && (n & 1) && n != v.linesShown && ctx->pageFaceWindow) {
    PostPageFaceRepaint(ctx, v.autoScroll);
    v.linesShown = n;
  }
}

int ResetPageView(LineContext* ctx, int flags, bool receiving) {
  PageViewState& v = ctx->pageView;
  v.pageFaxLines = 0;
  v.linesDrawn = 0;
  v.linesCopied = 0;
  v.linesShown = 0;
  v.pageTotalLines = 0;
  if (ctx->pageFaceWindow && v.display.load()) {
    v.scrollY = 0;
    if (flags & kResetRepaint) PostPageFaceRepaint(ctx, false);
  }
  if (receiving) {
    char name[32];
    std::snprintf(name, sizeof name, "tmpfax%02d.tif", ctx->lineNumber);
    std::remove(DataFilePath(platform::kTempFolderName, name).c_str());
  }
  return 0;
}

namespace {

// The document and page the line shows: the record's document (the page being sent or received,
// or the last one), else the line's current file.
std::string ShownDocument(LineContext* ctx, int32_t* page, bool* sending) {
  std::string document;
  *page = 1;
  *sending = false;
  if (const LineRecord* record = ctx->statusRecord) {
    document = platform::Cp1251ToUtf8(
        std::string_view(record->documentName, strnlen(record->documentName, sizeof record->documentName)));
    *page = std::max(record->pageNumber, 1);
    *sending = record->lineState == kShownSending;
  }
  if (document.empty()) document = ctx->currentFile;
  return document;
}

bool IsVoiceFile(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos) return false;
  std::string extension = path.substr(dot);
  for (char& c : extension) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return extension == ".wav" || extension == ".mix";
}

}  // namespace

int RefreshPageView(LineContext* ctx) {
  PageViewState& v = ctx->pageView;
  uint8_t* display = v.display.load();
  if (!display) return 0;
  int32_t page = 1;
  bool sending = false;
  const std::string document = ShownDocument(ctx, &page, &sending);
  if (!document.empty() && v.linesDrawn != 0 && !IsVoiceFile(document)) {
    const int32_t scale = v.scale, capacity = v.capacity, rowBytes = v.rowBytes;
    // A sent page has its header band above it, white here.
    const int32_t band = sending ? kHeaderBandRows / scale : 0;
    std::memset(display + size_t(capacity - band) * size_t(rowBytes), 0, size_t(band) * size_t(rowBytes));
    // Grey rows bottom-up below the band: line n of the page at display line band + n.
    const int32_t result = FaxPageLoad(document.c_str(), display, page, scale, capacity - band, -(capacity - band - 1),
                                       kDecodeGreyRows);
    v.linesDrawn = result < 0 ? 0 : band + (result & 0xFFFF);
    v.pageTotalLines = result < 0 ? 0 : (result & 0xFFFF);
    std::memcpy(display, &capacity, sizeof capacity);
  }
  PostPageFaceRepaint(ctx, false);
  return 0;
}

void ChangeLineViewScale(LineContext* ctx, int64_t scale) {
  ctx->viewScale = ValidViewScale(scale);
  // A page in progress keeps its scale: the next page takes the new one.
  if (ctx->threadMode != 0 && ctx->pageView.display.load()) return;
  SetViewScale(ctx);
  RefreshPageView(ctx);
}
