// What a line keeps of its page view: the page bitmaps the page being sent is shown from, the
// flags of the drawers, the view's scale and geometry, and the display buffer. Part of every line
// context; the functions are in page_view.h.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/gdi/gdi_types.h"
#include "platform/shm/shared_memory.h"

// Display formats: grey rows as they are, or the page face draws them black and white.
constexpr int32_t kDisplayBlackWhite = 0;
constexpr int32_t kDisplayGrey = 2;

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

  // The display buffer: the rows of the page the line is busy with, at the view's scale, in grey
  // (4 bits a pixel, 0 white). The first 4 bytes hold the capacity; display line n (1 at the top,
  // n < capacity) lies at byte (capacity - n) x row bytes. Made once for the line's lifetime; the
  // pointer is published when the buffer is ready.
  std::once_flag displayMade;
  std::unique_ptr<uint8_t[]> displayBlock;
  std::atomic<uint8_t*> display{nullptr};
  int32_t displayBytes = 0;
  // Derived from the scale by SetViewScale.
  std::atomic<int32_t> scale{5}, capacity{0}, displayWidth{0}, rowBytes{0};
  // The page face shows the grey rows as they are, or each pixel black or white.
  std::atomic<int32_t> displayFormat{kDisplayGrey};
  // The line coder's steps (SetScrollSteps): fax lines per display line x 2, and the row weight.
  int32_t verticalStep = 10, rowWeight = 20;
  // Fax lines of the page so far, and its total when known.
  std::atomic<int32_t> pageFaxLines{0}, pageTotalLines{0};
  // Display lines of the page so far; the last count the page face was told of; the last count
  // copied into the published view.
  std::atomic<int32_t> linesDrawn{0}, linesShown{0}, linesCopied{0};
  // Set while a repaint of the page face is posted and not yet done.
  std::atomic<int32_t> repaintPosted{0};
  // Page face scrolling (the desktop's page face reads and writes them on its own thread).
  std::atomic<int32_t> scrollX{0}, scrollY{0};
  bool autoScroll = true;
};
