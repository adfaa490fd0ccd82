/*
 * Paints each voice picture from plain QPainter shapes laid out on a 16 by 16 grid that is
 * stretched over the box asked for. The active flag picks the outline and fill, then a switch
 * draws the shapes of the one picture. A second function wraps this for callers that need a pixmap
 * on a transparent ground. Nothing is kept between calls, and the caller's painter gets its pen,
 * brush and hints back at the end.
 */
#include "movrafax/send_wizard/voice_pictures.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace movrafax {

namespace {

// The diagram in the record dialog draws its connection in use with the same numbers, so a change
// here needs the same change in PaintDiagram to keep lines and pictures alike.
const QColor kInUse(28, 71, 136);
const QColor kIdle(96, 96, 96);

}  // namespace

void DrawVoicePicture(QPainter& painter, const QRectF& box, TVoicePicture picture, bool active) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor ink = active ? kInUse : kIdle;
  const QColor fill = active ? QColor(0xDC, 0xE6, 0xF4) : QColor(0xF2, 0xF2, 0xF2);
  const qreal w = box.width(), h = box.height(), x = box.left(), y = box.top();
  // The stroke grows with the width but keeps at least 1: a box 36 wide gives 2, one 16 wide gives
  // 1 and not 0.89.
  const qreal pen = std::max<qreal>(1.0, w / 18);
  painter.setPen(QPen(ink, pen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(fill);
  // Positions in sixteenths of the box.
  auto at = [&](qreal fx, qreal fy) { return QPointF(x + w * fx / 16, y + h * fy / 16); };
  // Width and height scale apart, so a box that is not square stretches the picture. In a 32 by 32
  // box, rect(1, 5, 14, 7) starts at (2, 10) and measures 28 by 14.
  auto rect = [&](qreal fx, qreal fy, qreal fw, qreal fh) { return QRectF(at(fx, fy), QSizeF(w * fw / 16, h * fh / 16)); };
  switch (picture) {
    case TVoicePicture::Computer:
      painter.drawRoundedRect(rect(1, 1, 14, 10), w / 16, h / 16);
      painter.setBrush(active ? kInUse.lighter(170) : QColor(0xC8, 0xD8, 0xE8));
      painter.drawRect(rect(2.5, 2.5, 11, 7));
      painter.drawLine(at(8, 11), at(8, 13.5));
      painter.drawLine(at(4.5, 14.5), at(11.5, 14.5));
      break;
    case TVoicePicture::Modem:
      painter.drawRoundedRect(rect(1, 5, 14, 7), w / 12, h / 12);
      // The lamps have no outline; the pen has to be set again after the loop, or the line drawn
      // last would not show.
      painter.setPen(Qt::NoPen);
      for (int led = 0; led < 4; ++led) {
        // The lamp colours do not depend on the active flag: the second is green, the others
        // orange.
        painter.setBrush(led == 1 ? QColor(0x30, 0xB0, 0x40) : QColor(0xE0, 0x60, 0x30));
        painter.drawEllipse(rect(3 + led * 2.6, 7.6, 1.6, 1.6));
      }
      painter.setPen(QPen(ink, pen));
      painter.drawLine(at(12.5, 5), at(14, 2));
      break;
    case TVoicePicture::SoundCard:
      painter.drawRect(rect(1, 4, 14, 8));
      painter.drawLine(at(3, 12), at(3, 14));
      painter.drawLine(at(13, 12), at(13, 14));
      painter.setBrush(ink);
      for (int jack = 0; jack < 3; ++jack) painter.drawEllipse(rect(3 + jack * 3.6, 6.6, 2, 2));
      painter.setBrush(Qt::NoBrush);
      painter.drawLine(at(2.5, 10.5), at(13.5, 10.5));
      break;
    case TVoicePicture::Line: {
      // A wall socket with its cord.
      painter.drawRoundedRect(rect(3, 1, 10, 9), w / 16, h / 16);
      painter.setBrush(ink);
      painter.drawRect(rect(6, 4, 4, 3));
      painter.setBrush(Qt::NoBrush);
      QPainterPath cord(at(8, 10));
      cord.cubicTo(at(8, 13), at(3, 12), at(4, 15));
      painter.drawPath(cord);
      break;
    }
    case TVoicePicture::Handset: {
      QPainterPath handle;
      handle.moveTo(at(2, 5));
      handle.quadTo(at(8, 1), at(14, 5));
      handle.lineTo(at(14, 8));
      handle.lineTo(at(11, 8));
      handle.lineTo(at(11, 6));
      handle.quadTo(at(8, 4.5), at(5, 6));
      handle.lineTo(at(5, 8));
      handle.lineTo(at(2, 8));
      handle.closeSubpath();
      painter.drawPath(handle);
      painter.drawRoundedRect(rect(3, 9, 10, 6), w / 16, h / 16);
      break;
    }
    case TVoicePicture::Microphone:
      painter.drawRoundedRect(rect(5.5, 1, 5, 9), w / 6, w / 6);
      painter.setBrush(Qt::NoBrush);
      // QPainter takes angles in sixteenths of a degree, counterclockwise from three o'clock. From
      // 180 over another 180 is the lower half, the cradle under the capsule.
      painter.drawArc(rect(3.5, 4, 9, 8.5), 180 * 16, 180 * 16);
      painter.drawLine(at(8, 12.5), at(8, 15));
      painter.drawLine(at(5, 15), at(11, 15));
      break;
    case TVoicePicture::Headphones:
      painter.setBrush(Qt::NoBrush);
      painter.drawArc(rect(2, 2, 12, 12), 0, 180 * 16);
      // The band above was drawn without a brush; without this line the two ear cups would be
      // hollow.
      painter.setBrush(fill);
      painter.drawRoundedRect(rect(1, 8, 4, 6), w / 16, h / 16);
      painter.drawRoundedRect(rect(11, 8, 4, 6), w / 16, h / 16);
      break;
    case TVoicePicture::File: {
      QPainterPath sheet(at(3, 1));
      sheet.lineTo(at(10, 1));
      sheet.lineTo(at(13, 4));
      sheet.lineTo(at(13, 15));
      sheet.lineTo(at(3, 15));
      sheet.closeSubpath();
      painter.drawPath(sheet);
      // A sound wave on the sheet.
      painter.setBrush(Qt::NoBrush);
      QPainterPath wave(at(4.5, 9));
      wave.cubicTo(at(6, 5), at(7, 13), at(8.5, 9));
      wave.cubicTo(at(10, 5), at(11, 13), at(11.5, 9));
      painter.drawPath(wave);
      break;
    }
  }
  painter.restore();
}

QPixmap VoicePicture(TVoicePicture picture, int size, bool active) {
  QPixmap pixmap(size, size);
  // A new pixmap holds undefined pixels, so it is cleared before anything is drawn.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  DrawVoicePicture(painter, QRectF(0, 0, size, size), picture, active);
  return pixmap;
}

}  // namespace movrafax
