// Reading the page view (page_view_shared.h) as the programs that show it do: which display lines
// are there to draw now, and the geometry of the view's reductions. The engine writes the view;
// the engine controller and the main program's paper feed read it through these.
#pragma once

#include <cstddef>
#include <cstdint>

#include "shared_records/page_view_shared.h"

// A 32-bit word of the head, read after the engine's release of it.
int32_t PageViewHead(const PageViewShared* view, size_t offset);

// What the page view offers to draw now (from its head, checked against the mapped size).
struct ViewRows {
  int32_t lines = 0, scale = 0, capacity = 0;
  int32_t bitCount = 0;  // 0: grey rows; above 1: the head's bitmap
};
// The view's state when it has a line to draw: drawing mode, an odd count below the capacity, a
// scale the page drawing knows, and an image part that holds what the head describes.
bool DrawableRows(const PageViewShared* view, size_t mappedBytes, ViewRows* rows);
// The same for a reader that takes every line the view holds, whatever the count's parity (a
// page that is sent is in the view whole).
bool FedRows(const PageViewShared* view, size_t mappedBytes, ViewRows* rows);
// The display width of a scale (0 for a scale the page drawing does not have).
int ViewWidth(int32_t scale);
// The bytes of one grey row of a scale (0 for a scale the page drawing does not have).
int ViewGreyRowBytes(int32_t scale);
