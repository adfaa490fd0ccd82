// The line's page view: the page bitmaps the page being sent is shown from (the page and the
// header band above it), the flags of the drawers, the view's scale and geometry, and the line's
// PageViewShared while a page is published into it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "kxdrv32/core/page_view_shared.h"
#include "platform/gdi/gdi_types.h"
#include "platform/shm/shared_memory.h"

struct LineContext;

// --- Scale and geometry of the view ---

// The scale in force: 3, 4, 5, 6, 8, 16, 24 and 32 are views; any other value (1, 2, above 32)
// stands for 5.
int32_t ValidViewScale(int64_t scale);
// Pixels of a view row: the 1728-pixel fax line reduced by the scale, rounded up.
int32_t ViewRowPixels(int32_t scale);
// Bytes of a grey view row: 4 bits a pixel, padded to 4 bytes.
int32_t GreyViewRowBytes(int32_t scale);
// Display lines a view of the engine's page-view buffer size holds at that scale.
int32_t ViewCapacity(int32_t scale);

// --- The page bitmaps ---

// A page bitmap the line owns, deleted when the last holder lets it go.
class OwnedBitmap {
 public:
  explicit OwnedBitmap(HBITMAP bitmap) : handle(bitmap) {}
  ~OwnedBitmap();
  OwnedBitmap(const OwnedBitmap&) = delete;
  OwnedBitmap& operator=(const OwnedBitmap&) = delete;
  const HBITMAP handle;
};

// What the line keeps of a page bitmap besides its handle (zero while there is none).
struct PageBitmapShape {
  int32_t width = 0, height = 0, rowBytes = 0, bitsPerPixel = 0;
};

struct PageViewState {
  // Guards the holders and shapes below; never held while a bitmap is drawn.
  std::mutex bitmapsLock;
  std::shared_ptr<const OwnedBitmap> pageBitmap, headerBitmap;
  PageBitmapShape pageShape, headerShape;
  int32_t pageAttribute = 0;  // the page's attribute byte (resolution and colour bits)
  int32_t headerRows = 0;     // header rows not merged into the page bitmap
  // Set while the page face paints, while the page view is drawn, while a page is loaded.
  std::atomic<int32_t> painting{0}, drawing{0}, loading{0};
  // The line's PageViewShared while it exists; line thread only.
  platform::SharedMemory view;
};

// The line takes the bitmap over as its page bitmap (or header band, of `rows` rows in use).
// A bitmap in place before is let go.
void SetPageBitmap(LineContext* ctx, HBITMAP bitmap, int32_t attribute);
void SetHeaderBitmap(LineContext* ctx, HBITMAP bitmap, int32_t rows);

// A drawer's hold on the line's page bitmaps, with its busy flag set: the bitmaps it holds stay
// alive until it is let go, whatever ReleasePageBitmaps does meanwhile.
class PageBitmapsInUse {
 public:
  PageBitmapsInUse(PageViewState& state, std::atomic<int32_t>& busyFlag);
  ~PageBitmapsInUse();
  PageBitmapsInUse(const PageBitmapsInUse&) = delete;
  PageBitmapsInUse& operator=(const PageBitmapsInUse&) = delete;

  HBITMAP Page() const { return page_ ? page_->handle : 0; }
  HBITMAP Header() const { return header_ ? header_->handle : 0; }
  const PageBitmapShape& PageShape() const { return pageShape_; }
  const PageBitmapShape& HeaderShape() const { return headerShape_; }
  int32_t PageAttribute() const { return pageAttribute_; }
  int32_t HeaderRows() const { return headerRows_; }

 private:
  std::atomic<int32_t>& flag_;
  std::shared_ptr<const OwnedBitmap> page_, header_;
  PageBitmapShape pageShape_, headerShape_;
  int32_t pageAttribute_ = 0, headerRows_ = 0;
};

// Lets the line's page bitmaps go: the page view no longer shows them and each is deleted as soon
// as no drawer holds it. Waits up to 250 ms for the busy flags first, then clears them.
void ReleasePageBitmaps(LineContext* ctx);

// --- The published view ---

// The engine publishes page views (AnotherShow bit 0, always in service mode): PageViewShared is
// written instead of drawing into the main program's panel.
bool PageViewsPublished();

// Creates the line's PageViewShared, zeroed, for the page about to be shown: 0, or -12 when it
// cannot be made (the page goes on without a view). A view of the same name that its reader still
// holds open is taken as it is when it is large enough, and left alone when it is not.
int CreateViewMapping(LineContext* ctx);
// Ends the line's view after the page.
void CloseViewMapping(LineContext* ctx);
// The line's view while it exists, else null.
PageViewShared* MappedPageView(LineContext* ctx);
