#include "shared_records/tray_icons.h"

#include <QPainter>


namespace {

constexpr int kSize = 16;

// A fax page: white sheet, black outline.
void DrawPage(QPainter& p) {
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  p.drawRect(3, 1, 9, 13);
}

// A band moving down the page with the frame: the page going through the line.
void DrawBand(QPainter& p, int frame, const QColor& colour) {
  p.fillRect(4, 2 + frame * 3, 8, 2, colour);
}

void DrawHandset(QPainter& p, const QColor& colour) {
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawRoundedRect(1, 9, 14, 5, 2, 2);
  p.drawRect(2, 6, 3, 4);
  p.drawRect(11, 6, 3, 4);
}

void DrawVoice(QPainter& p, int frame) {
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(200, 0, 0));
  p.drawEllipse(2, 5, 6, 6);
  p.setPen(QPen(QColor(200, 0, 0), 1));
  p.setBrush(Qt::NoBrush);
  for (int wave = 0; wave <= frame; ++wave) p.drawArc(4 + wave * 2, 3 - wave, 6, 10 + wave * 2, -60 * 16, 120 * 16);
}

}  // namespace

QImage TrayIconImage(int icon) {
  QImage image(kSize, kSize, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  switch (icon) {
    case kIconFax0: case kIconFax1: case kIconFax2: case kIconFax3:
      DrawPage(p);
      DrawBand(p, icon - kIconFax0, Qt::black);
      break;
    case kIconOther0: case kIconOther1: case kIconOther2: case kIconOther3:
      DrawPage(p);
      DrawBand(p, icon - kIconOther0, QColor(0, 90, 200));
      break;
    case kIconIdle:
      DrawPage(p);
      break;
    case kIconD:
      DrawPage(p);
      p.setPen(QPen(QColor(200, 0, 0), 2));
      p.drawLine(4, 3, 11, 12);
      p.drawLine(11, 3, 4, 12);
      break;
    case kIconWaiting:
    case kIconWaitingNew:
      DrawPage(p);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0, 160, 0));
      p.drawEllipse(8, 8, 7, 7);
      if (icon == kIconWaitingNew) {
        p.setBrush(QColor(255, 200, 0));
        p.drawEllipse(0, 0, 6, 6);
      }
      break;
    case kIconHandset0: DrawHandset(p, Qt::black); break;
    case kIconHandset1: DrawHandset(p, QColor(0, 160, 0)); break;
    case kIconVoice0: case kIconVoice1: case kIconVoice2: case kIconVoice3:
      DrawVoice(p, icon - kIconVoice0);
      break;
    default:  // the network connection
      p.setPen(Qt::black);
      p.setBrush(QColor(0, 90, 200));
      p.drawRect(1, 2, 5, 5);
      p.drawRect(9, 9, 5, 5);
      p.drawLine(6, 5, 9, 11);
      break;
  }
  return image;
}

QIcon TrayIconPicture(int icon) { return QIcon(QPixmap::fromImage(TrayIconImage(icon))); }
