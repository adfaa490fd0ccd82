// The line's page view: the page bitmaps the page being sent is shown from (the page and the
// header band above it), the flags of the drawers, the view's scale and geometry, and the line's
// PageViewShared while a page is published into it. What a line keeps of it is in page_view_state.h.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "shared_records/page_view_shared.h"
#include "kxdrv32/core/page_view_state.h"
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

// The line coder's vertical step and row weight at a scale for a page of the attribute (0 is a
// standard black-and-white page). False for a scale without steps.
bool ViewScrollSteps(int32_t scale, int32_t attribute, int32_t* verticalStep, int32_t* rowWeight);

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

// --- The display buffer and its drawing ---

// Validates the line's scale (viewScale), derives the metrics, makes the display buffer the first
// time and writes the capacity into it.
void SetViewScale(LineContext* ctx);
// The line coder's steps for the page's attribute at the line's scale.
void SetScrollSteps(LineContext* ctx, int32_t attribute);

// The line coder has completed display line n of the page (fax lines so far in `faxLines`): the
// line record's count, the published view's row n, and a repaint of the engine's page face while
// one is shown (on odd counts only, and never more than one waiting).
void DrawReceivedLines(LineContext* ctx, int32_t n, int32_t faxLines);

// Clears the counters for a new page or session; flag 0x8000 also repaints the page face. When
// the line is receiving, the preview copy of its page ("tmpfax<line>.tif" in temp) is removed.
constexpr int kResetRepaint = 0x8000;
int ResetPageView(LineContext* ctx, int flags, bool receiving = false);

// Draws the page the line shows (its record's document and page, else its current file) into the
// display buffer again at the buffer's scale, below a white header band for a sent page, and asks
// the page face to repaint. 0.
int RefreshPageView(LineContext* ctx);
// The user chose another scale: an idle line shows its page at it now; a line busy with a page
// takes it with the next page.
void ChangeLineViewScale(LineContext* ctx, int64_t scale);

// The line window's message that repaints the page face (wParam 1: scroll to the newest line).
constexpr uint32_t WM_PAGE_FACE_REPAINT = 0x400 + 40;
