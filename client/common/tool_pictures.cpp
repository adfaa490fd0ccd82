/*
 * Paints a tool-bar icon on a transparent 24 by 24 pixmap, one switch case for each kind. Fills
 * and the main pen come from the palette, while a few accents have fixed colours. The two helpers
 * draw shapes that several pictures share, and later strokes cover earlier ones, so the drawing
 * order matters.
 */
#include "client/common/tool_pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace kx {

namespace {

// The rim is drawn with the pen the caller has set. The handle starts about 7.8 from the centre,
// just outside the radius of 7. The pen is left at 1.8 for signs drawn inside the glass
// afterwards.
void Magnifier(QPainter& p, const QPalette& palette, const QColor& ink) {
  p.setBrush(palette.color(QPalette::Base));
  p.drawEllipse(QPointF(10, 10), 7, 7);
  p.setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(15.5, 15.5), QPointF(21, 21));
  p.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap));
}

void Sheet(QPainter& p, const QPalette& palette, const QRectF& r) {
  p.setBrush(palette.color(QPalette::Base));
  p.drawRect(r);
  // Text lines stand 3 apart and stop short of the lower edge: a sheet from 4.5 to 20.5 gets them
  // at 7.5, 10.5, 13.5 and 16.5.
  for (double y = r.top() + 3; y < r.bottom() - 1.5; y += 3) p.drawLine(QPointF(r.left() + 2.5, y), QPointF(r.right() - 2.5, y));
}

}  // namespace

QIcon ToolPicture(TToolPicture kind, const QPalette& palette) {
  QPixmap picture(24, 24);
  // A new pixmap has undefined content, so it must be cleared before anything is drawn.
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ink = palette.color(QPalette::ButtonText);
  p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  switch (kind) {
    case TToolPicture::Send:
      p.setBrush(palette.color(QPalette::Base));
      p.drawRect(QRectF(2.5, 5.5, 19, 13));
      p.drawPolyline(QPolygonF({QPointF(2.5, 5.5), QPointF(12, 13), QPointF(21.5, 5.5)}));
      break;
    case TToolPicture::ZoomIn:
    case TToolPicture::ZoomOut:
      Magnifier(p, palette, ink);
      p.drawLine(QPointF(6.5, 10), QPointF(13.5, 10));
      // Both zoom kinds share the horizontal stroke; the upright one turns the minus into a plus.
      if (kind == TToolPicture::ZoomIn) p.drawLine(QPointF(10, 6.5), QPointF(10, 13.5));
      break;
    case TToolPicture::Find:
      Magnifier(p, palette, ink);
      break;
    case TToolPicture::Replace:
      // Found and put in its place: the glass with a turning arrow below it.
      Magnifier(p, palette, ink);
      p.setBrush(Qt::NoBrush);
      // Angles count in sixteenths of a degree, anticlockwise from three o'clock: half a turn from
      // the left end gives the lower half of the ellipse. The arrow head below sits at that left
      // end.
      p.drawArc(QRectF(2, 13, 11, 9), 180 * 16, 180 * 16);
      p.setBrush(ink);
      p.drawPolygon(QPolygonF({QPointF(1, 17), QPointF(4.5, 16), QPointF(3, 19.5)}));
      break;
    case TToolPicture::Check:
      p.setPen(QPen(QColor(0x2E, 0x8B, 0x3A), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawPolyline(QPolygonF({QPointF(4, 13), QPointF(9.5, 18.5), QPointF(20, 5.5)}));
      break;
    case TToolPicture::Edit: {
      QPainterPath pencil;
      pencil.moveTo(4, 20);
      pencil.lineTo(5.5, 14.5);
      pencil.lineTo(16.5, 3.5);
      pencil.lineTo(20.5, 7.5);
      pencil.lineTo(9.5, 18.5);
      pencil.closeSubpath();
      p.setBrush(QColor(0xE8, 0xB8, 0x40));
      p.drawPath(pencil);
      // This stroke across the shaft sets the tip apart from the body.
      p.drawLine(QPointF(5.5, 14.5), QPointF(9.5, 18.5));
      break;
    }
    case TToolPicture::NewRecord:
      // A card with a plus: a new entry.
      Sheet(p, palette, QRectF(2.5, 4.5, 14, 16));
      // Changed after the sheet is drawn, so that its outline keeps the ink colour.
      p.setPen(QPen(QColor(0x2E, 0x8B, 0x3A), 2.4, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(18, 11), QPointF(18, 21));
      p.drawLine(QPointF(13, 16), QPointF(23, 16));
      break;
    case TToolPicture::Cut:
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(QPointF(7, 18), 3.2, 3.2);
      p.drawEllipse(QPointF(17, 18), 3.2, 3.2);
      p.drawLine(QPointF(9, 15.5), QPointF(17, 3));
      p.drawLine(QPointF(15, 15.5), QPointF(7, 3));
      break;
    case TToolPicture::Copy:
      Sheet(p, palette, QRectF(3.5, 2.5, 11, 14));
      // Drawn second: its filled background hides the corner of the first sheet and makes it look
      // nearer.
      Sheet(p, palette, QRectF(9.5, 7.5, 11, 14));
      break;
    case TToolPicture::Paste:
      p.setBrush(QColor(0xC8, 0x9A, 0x5A));
      p.drawRoundedRect(QRectF(3.5, 4.5, 14, 17), 2, 2);
      // The clip goes over the board's upper edge, and the sheet then covers the lower right part
      // of the board.
      p.setBrush(palette.color(QPalette::Button));
      p.drawRect(QRectF(7.5, 2.5, 6, 4));
      Sheet(p, palette, QRectF(10.5, 9.5, 10, 12));
      break;
  }
  return QIcon(picture);
}

}  // namespace kx
