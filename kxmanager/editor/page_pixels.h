// The editor's access to the pixels of a page bitmap: parts of the page as upright 32-bit
// pictures that QPainter draws on, written back at the page's own depth (a black-and-white page
// takes a drawn colour as black below half brightness, else white, as the gdi text does), copies
// at the page's depth for the undo ring, and the flood fill on page pixels.
#pragma once

#include <QImage>
#include <QRect>
#include <QRgb>

#include "platform/gdi/gdi_types.h"

namespace kxmanager {

QSize PageSize(HBITMAP page);
int PageDepth(HBITMAP page);

// The part `area` (clipped to the page) as an upright RGB32 picture.
QImage PagePart(HBITMAP page, const QRect& area);
// Writes the picture back at `topLeft`, each pixel as the page's nearest value.
void PutPagePart(HBITMAP page, const QPoint& topLeft, const QImage& picture);
// A new bitmap with the page's size, depth, colour table, rows and dimension; 0 without memory.
HBITMAP CopyPageBitmap(HBITMAP page);
// Copies rows and dimension of `source` into `target` when both have the same layout.
bool SamePageLayout(HBITMAP a, HBITMAP b);

// The colour a pixel of the page shows.
QRgb PagePixel(HBITMAP page, int x, int y);
// Replaces the 4-connected area around (x, y) that has the value of that pixel by the page's
// value of `colour`; the rectangle it changed (empty when nothing changed).
QRect FloodFillPage(HBITMAP page, int x, int y, QRgb colour);

// A 1-bit picture's rule for what is pasted or loaded onto a black-and-white page: white stays
// white, every other colour becomes black.
QImage BlackAndWhite(const QImage& picture);

}  // namespace kxmanager
