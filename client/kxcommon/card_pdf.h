// The report card drawn as a one-page PDF with cairo: real text in the card's font (Arial through
// fontconfig) and the page image, on the page the printer describes. The same file goes to the
// printer through CUPS, or stays a file.
#pragma once

#include <stdint.h>

#include <string>

#include "client/kxcommon/report_card.h"
#include "platform/gdi/gdi_types.h"

namespace kx {

// The sheet and its printable area.
struct TCardPage {
  double widthPoints = 595.28;  // A4
  double heightPoints = 841.89;
  double leftPoints = 12.0;     // printable area's top-left corner on the sheet
  double topPoints = 12.0;
  int32_t dpiX = 600;
  TCardMetrics metrics;         // dpiY, printable size and offsets in dots
};

// A4 at `dpi` with 12-point margins.
TCardPage DefaultCardPage(int32_t dpi);

// The cell height and the advance of "a" of the card's font (bold) at `emPixels`; false when no
// font can be had.
bool MeasureCardFont(int32_t emPixels, int32_t* textHeight, int32_t* widthOfA);

// Writes the card. `image` (may be 0) is drawn into the layout's image box, framed. False with
// `error` set when the file cannot be written.
bool WriteCardPdf(const std::string& path, const TCardLayout& layout, const TCardPage& page, HBITMAP image,
                  std::string* error);

}  // namespace kx
