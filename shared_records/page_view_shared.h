// PageViewShared: the per-line shared memory "MovraFax_View<line>" in which the engine publishes
// the picture of the fax page a line is sending or receiving, for the engine controller to draw:
// the engine never draws into another program's window. A 2048-byte head, then the image part.
// Packed, little-endian. The engine writes everything; the controller only reads.
//
// The image part is a copy of the line's display rows (the BITMAPINFO area all zero, so its bit
// count reads 0), always grey (4 bits a pixel, left pixel in the high nibble, 0 white, 15 black,
// rows padded to 4 bytes) whatever the engine's own window shows: the first 4 bytes hold the
// capacity and display line n (1 at the top of the page, n < capacity) lies at byte
// (capacity - n) x bytes per line, bottom-up as in a device-independent bitmap. With a bit count
// above 1 it is a DIB the BITMAPINFO describes.
//
// Life: a received page's view is made before its first line and closed after its last; a sent
// page's view is made when its data starts and lasts while the page goes out, until the next
// page's view or the session's end. A new view has a new creation tick.
//
// Hand-over: for every new display line the engine writes the row, then the head fields, and the
// line count (offset 8) last, so a reader that sees n finds rows 1..n in place. Offset 20 holds 3
// while a page is drawn (sent or received). Closing sets the creation tick and the image size to
// 0 and leaves the counts and rows as they were: a reader that still maps the view takes the lines
// it has not drawn yet before it lets go. Nothing is locked between the processes.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "shared_records/line_record.h"
#include "platform/gdi/gdi_types.h"

constexpr int kPageViewHeadSize = 2048;

// Line activity (offset 20) while a page is drawn into the view, sent or received.
constexpr int32_t kViewActivityDrawing = 3;

#pragma pack(push, 1)
struct PageViewShared {
  int32_t imageBytes;        // size of the image part; written at creation, 0 when closed
  uint32_t creationTick;     // ms since system start; the last step of creation, 0 when closed
  int32_t linesDrawn;        // display lines of the page so far
  int32_t scale;             // the view's reduction of the 1728-pixel fax line
  int32_t capacity;          // display lines the image part holds
  int32_t activity;          // kViewActivityDrawing while a page is drawn
  uint32_t panelWindow;      // the main program's page panel, from the line record (+80)
  BITMAPINFOHEADER dibHeader;  // of a DIB-kind image; all zero for rows
  RGBQUAD dibColors[256];
  uint8_t reserved1092[956];
};
#pragma pack(pop)
static_assert(sizeof(PageViewShared) == kPageViewHeadSize);
static_assert(offsetof(PageViewShared, imageBytes) == 0);
static_assert(offsetof(PageViewShared, creationTick) == 4);
static_assert(offsetof(PageViewShared, linesDrawn) == 8);
static_assert(offsetof(PageViewShared, scale) == 12);
static_assert(offsetof(PageViewShared, capacity) == 16);
static_assert(offsetof(PageViewShared, activity) == 20);
static_assert(offsetof(PageViewShared, panelWindow) == 24);
static_assert(offsetof(PageViewShared, dibHeader) == 28);
static_assert(offsetof(PageViewShared, dibHeader) + offsetof(BITMAPINFOHEADER, biBitCount) == 42);
static_assert(offsetof(PageViewShared, dibColors) == 68);
static_assert(offsetof(PageViewShared, reserved1092) == 1092);

// "MovraFax_View<line>", "Global\" in service mode.
inline std::string PageViewName(int line, bool serviceWide) { return LineObjectName("MovraFax_View", line, serviceWide); }

// A 32-bit word of the head that the two processes hand to each other.
inline std::atomic_ref<uint32_t> PageViewWord(PageViewShared* view, size_t offset) {
  return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(view) + offset));
}

// The image part behind the head.
inline uint8_t* PageViewImage(PageViewShared* view) { return reinterpret_cast<uint8_t*>(view) + kPageViewHeadSize; }
