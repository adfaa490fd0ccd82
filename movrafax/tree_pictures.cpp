#include "movrafax/tree_pictures.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

namespace movrafax {

namespace {

constexpr int kSize = 16;

// A card of the phone book's special lists: its colour and a mark on it.
QPixmap ListCard(QColor card, QColor mark, bool selected, char symbol) {
  QPixmap pixmap(kSize, kSize);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(selected ? QColor(0, 70, 160) : QColor(90, 90, 90), 1));
  p.setBrush(card);
  p.drawRoundedRect(QRectF(1.5, 2.5, 13, 11), 2, 2);
  p.setPen(QPen(mark, 1.6));
  switch (symbol) {
    case 'x':  // the black list: calls refused
      p.drawLine(QPointF(5, 5), QPointF(11, 11));
      p.drawLine(QPointF(11, 5), QPointF(5, 11));
      break;
    case 'v':  // the white list: calls let through
      p.drawLine(QPointF(4.5, 8), QPointF(7, 10.5));
      p.drawLine(QPointF(7, 10.5), QPointF(11.5, 5));
      break;
    default:  // speed dial: a digit key
      p.setBrush(mark);
      p.setPen(Qt::NoPen);
      for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column) p.drawRect(QRectF(4 + column * 3, 5.5 + row * 3, 2, 2));
      break;
  }
  return pixmap;
}

QPixmap Standard(QStyle::StandardPixmap which) {
  return QApplication::style()->standardIcon(which).pixmap(kSize, kSize);
}

QPixmap Picture(int index) {
  switch (index) {
    case 0: return Standard(QStyle::SP_FileDialogContentsView);  // an open phone book
    case 1: return Standard(QStyle::SP_FileIcon);                // a document: a book, a report, a script
    case 2: return Standard(QStyle::SP_DirOpenIcon);
    case 3: return Standard(QStyle::SP_DirClosedIcon);
    case 4: return Standard(QStyle::SP_FileLinkIcon);  // another program's address book
    case 5: return Standard(QStyle::SP_ComputerIcon);  // the applications
    case 6: return Standard(QStyle::SP_FileDialogListView);  // the phone book
    case 7: return Standard(QStyle::SP_FileDialogDetailedView);  // the log book
    case 10: return ListCard(QColor(70, 70, 70), QColor(240, 70, 60), false, 'x');
    case 16: return ListCard(QColor(70, 70, 70), QColor(255, 110, 90), true, 'x');
    case 11: return ListCard(Qt::white, QColor(30, 150, 60), false, 'v');
    case 17: return ListCard(QColor(225, 240, 255), QColor(30, 150, 60), true, 'v');
    case 12: return Standard(QStyle::SP_ArrowDown);  // incoming
    case 13: return Standard(QStyle::SP_ArrowUp);    // outgoing
    case 14: return Standard(QStyle::SP_MessageBoxInformation);  // new messages
    case 18: return Standard(QStyle::SP_FileDialogInfoView);  // the script editor
    case 19: return Standard(QStyle::SP_DriveHDIcon);  // the message manager
    case 20: return ListCard(QColor(255, 236, 170), QColor(120, 80, 0), false, '#');
    case 21: return ListCard(QColor(255, 220, 120), QColor(120, 80, 0), true, '#');
    default: return QPixmap();
  }
}

}  // namespace

QIcon TreePicture(int index, int selected) {
  QIcon icon;
  const QPixmap normal = Picture(index);
  if (normal.isNull()) return icon;
  icon.addPixmap(normal, QIcon::Normal);
  icon.addPixmap(selected == index ? normal : Picture(selected), QIcon::Selected);
  return icon;
}

}  // namespace movrafax
