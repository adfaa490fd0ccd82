// Page bitmaps of the platform layer shown in Qt windows without copying their rows: every viewer
// of fax pages (the main program's preview, the message manager, the log book) draws through here.
#pragma once

#include <QImage>
#include <QRectF>

#include "platform/gdi/gdi_types.h"

class QPainter;

namespace kx {

// The bitmap's rows as a QImage over the bitmap's own memory (no copy), valid while the bitmap
// lives. Rows keep the bitmap's bottom-up order, so the image stands on its head: DrawPageBitmap
// draws it upright. 1-bit, 8-bit and 24-bit bitmaps are shared; a 4-bit bitmap, which Qt has no
// format for, comes as an 8-bit copy. A null image for a handle that is not a live bitmap.
QImage PageBitmapRows(HBITMAP bitmap);

// Draws the bitmap's `source` part (in upright picture pixels; a null rectangle: all of it) into
// `target` of the painter, upright, scaled smoothly when it is scaled down.
bool DrawPageBitmap(QPainter& painter, const QRectF& target, HBITMAP bitmap, const QRectF& source = QRectF());

// An upright copy, for grabs and tests.
QImage PageBitmapImage(HBITMAP bitmap);

}  // namespace kx
