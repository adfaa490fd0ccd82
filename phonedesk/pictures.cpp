/*
 * Paints the window's small icons with QPainter on 16 by 16 transparent pixmaps, so no image files
 * are read. Each helper draws one shape and returns it by value; the functions at the end pick a
 * helper and a colour by index, and a lock can be laid over a finished picture. Nothing is cached,
 * so each call paints again. Pixmaps need a running QGuiApplication, so none of this may be called
 * earlier.
 */
#include "phonedesk/pictures.h"

#include <QPainter>
#include <QPainterPath>

#include <initializer_list>

namespace phonedesk {

namespace {

constexpr int kSize = 16;

// A new QPixmap has undefined pixels; without the fill, the area around a shape would show
// garbage.
QPixmap Blank() {
  QPixmap pixmap(kSize, kSize);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

// A closed book with a coloured cover; `open` draws its pages.
QPixmap Book(QColor cover, bool open) {
  QPixmap pixmap = Blank();
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(cover.darker(160), 1));
  p.setBrush(cover);
  // Half coordinates keep a one-pixel pen sharp under antialiasing: a line at x 3.5 covers 3 to 4
  // instead of blurring over two columns.
  p.drawRoundedRect(QRectF(3.5, 1.5, 10, 13), 1.5, 1.5);
  p.setPen(QPen(QColor(255, 255, 255, 200), 1));
  p.drawLine(QPointF(5.5, 2.5), QPointF(5.5, 13.5));
  if (open) {
    p.setPen(QPen(cover.darker(200), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(7.5, 4.5, 4, 3));
  }
  return pixmap;
}

// Needs at least one corner, since the first is read before the loop. The loop's first lineTo goes
// to the starting point itself and adds no length.
void DrawOutline(QPainter& p, std::initializer_list<QPointF> corners) {
  QPainterPath path;
  path.moveTo(*corners.begin());
  for (const QPointF& corner : corners) path.lineTo(corner);
  path.closeSubpath();
  p.drawPath(path);
}

QPixmap Folder(bool open) {
  QPixmap pixmap = Blank();
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor yellow(230, 190, 70);
  p.setPen(QPen(yellow.darker(150), 1));
  p.setBrush(yellow);
  DrawOutline(p, {{1.5, 3.5}, {6.5, 3.5}, {8, 5}, {14.5, 5}, {14.5, 13.5}, {1.5, 13.5}});
  if (open) {
    p.setBrush(yellow.lighter(120));
    DrawOutline(p, {{3, 7.5}, {15.5, 7.5}, {13.5, 13.5}, {1.5, 13.5}});
  }
  return pixmap;
}

// The pixmap comes by value and Qt detaches it when painting begins, so the caller's own picture
// stays without a lock.
QPixmap Lock(QPixmap base) {
  QPainter p(&base);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(90, 70, 0), 1.2));
  p.setBrush(Qt::NoBrush);
  // Qt counts angles in sixteenths of a degree, so 180 * 16 = 2880 is the upper half circle. It
  // ends at y 9.5, where the body's top edge lies.
  p.drawArc(QRectF(9.5, 6.5, 5, 6), 0, 180 * 16);
  p.setPen(QPen(QColor(90, 70, 0), 1));
  p.setBrush(QColor(240, 200, 40));
  p.drawRect(QRectF(8.5, 9.5, 7, 6));
  return base;
}

QPixmap Star(QColor colour) {
  QPixmap pixmap = Blank();
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(colour.darker(150), 1));
  p.setBrush(colour);
  p.drawEllipse(QRectF(4.5, 4.5, 7, 7));
  p.drawLine(QPointF(8, 1), QPointF(8, 15));
  p.drawLine(QPointF(1, 8), QPointF(15, 8));
  return pixmap;
}

QPixmap Sheet(bool present) {
  QPixmap pixmap = Blank();
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(90, 90, 90), 1));
  p.setBrush(present ? QColor(250, 250, 250) : QColor(235, 235, 235));
  p.drawRect(QRectF(3.5, 1.5, 9, 13));
  if (present) {
    p.setPen(QPen(QColor(60, 110, 190), 1));
    // Gives four lines, at y 4.5, 6.5, 8.5 and 10.5; the next y, 12, ends the loop.
    for (int y = 4; y <= 11; y += 2) p.drawLine(QPointF(5.5, y + 0.5), QPointF(10.5, y + 0.5));
  } else {
    p.setPen(QPen(QColor(200, 40, 40), 1.6));
    p.drawLine(QPointF(5, 5), QPointF(11, 11));
    p.drawLine(QPointF(11, 5), QPointF(5, 11));
  }
  return pixmap;
}

QPixmap Arrow(bool up) {
  QPixmap pixmap = Blank();
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(80, 80, 80));
  // Pixmap y grows downwards, so the upward arrow has its tip at the smaller y, 5.
  const QPolygonF triangle = up ? QPolygonF({QPointF(4, 11), QPointF(12, 11), QPointF(8, 5)})
                                : QPolygonF({QPointF(4, 5), QPointF(12, 5), QPointF(8, 11)});
  p.drawPolygon(triangle);
  return pixmap;
}

QPixmap Mobile() {
  QPixmap pixmap = Blank();
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(40, 40, 40), 1));
  p.setBrush(QColor(70, 70, 80));
  p.drawRoundedRect(QRectF(5.5, 1.5, 6, 13), 1.2, 1.2);
  p.setBrush(QColor(150, 200, 240));
  p.drawRect(QRectF(6.5, 3.5, 4, 5));
  return pixmap;
}

QPixmap Create() {
  QPixmap pixmap = Book(QColor(120, 170, 110), false);
  QPainter p(&pixmap);
  p.setPen(QPen(QColor(20, 120, 20), 2));
  p.drawLine(QPointF(11, 9), QPointF(11, 15));
  p.drawLine(QPointF(8, 12), QPointF(14, 12));
  return pixmap;
}

}  // namespace

QIcon TreePicture(int index, bool locked) {
  QPixmap pixmap;
  switch (index) {
    case 0: pixmap = Book(QColor(235, 235, 235), false); break;
    case 9: pixmap = Book(QColor(235, 235, 235), true); break;
    case 2: pixmap = Book(QColor(200, 50, 50), false); break;
    case 10: pixmap = Book(QColor(200, 50, 50), true); break;
    case 3: pixmap = Book(QColor(70, 110, 180), false); break;
    case 11: pixmap = Book(QColor(70, 110, 180), true); break;
    case 4: pixmap = Star(QColor(240, 170, 40)); break;
    case 12: pixmap = Star(QColor(250, 200, 80)); break;
    case 5: pixmap = Book(QColor(40, 40, 40), false); break;
    case 13: pixmap = Book(QColor(40, 40, 40), true); break;
    case 6: pixmap = Folder(false); break;
    case 14: pixmap = Folder(true); break;
    // Here the lower index, 7, is the open book and 8 the closed one, the reverse of the book
    // pairs above.
    case 7:
    case 8: pixmap = Book(QColor(110, 160, 110), index == 7); break;
    case 15: pixmap = Create(); break;
    case 16: pixmap = Folder(true); break;
    case 28: pixmap = Folder(false); break;
    case 1: pixmap = Lock(Blank()); break;
    // An unlisted index still gives a full-size transparent picture, over which the lock can be
    // drawn.
    default: pixmap = Blank(); break;
  }
  return QIcon(locked ? Lock(pixmap) : pixmap);
}

QIcon ListPicture(int index) {
  switch (index) {
    case 0: return QIcon(Sheet(true));
    case 1: return QIcon(Sheet(false));
    case 2: return QIcon(Arrow(true));
    case 3: return QIcon(Arrow(false));
    case 5: return QIcon(Mobile());
    // Unlike TreePicture, an unlisted index, 4 included, gives a null icon.
    default: return {};
  }
}

QPixmap GlobePicture() { return Star(QColor(80, 150, 220)); }
QPixmap ReadOnlyPicture() { return Lock(Blank()); }

}  // namespace phonedesk
