#include "companions/kxaview/menu_icons.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include "shared_records/tray_icons.h"
#include "shared_records/tray_icon_ids.h"

namespace kxaview {
namespace {

constexpr int kSize = 16;
const QColor kBlue(0, 90, 200);
const QColor kDark(40, 40, 40);

// The main program: a fax machine with its sheet.
void FaxMachine(QPainter& p) {
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(5, 1, 6, 6);
    p.setBrush(QColor(150, 150, 150));
    p.drawRect(1, 6, 14, 8);
    p.setBrush(kBlue);
    p.drawRect(3, 8, 4, 2);
    p.fillRect(9, 8, 2, 1, kDark);
    p.fillRect(12, 8, 2, 1, kDark);
    p.fillRect(9, 11, 2, 1, kDark);
    p.fillRect(12, 11, 2, 1, kDark);
}

// The phone book: a cover with a handset on it.
void PhoneBook(QPainter& p) {
    p.setPen(Qt::black);
    p.setBrush(QColor(180, 40, 40));
    p.drawRect(3, 1, 10, 14);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(5, 9, 6, 3, 1, 1);
    p.drawRect(5, 7, 2, 3);
    p.drawRect(9, 7, 2, 3);
}

// The log book: an open book with its lines.
void LogBook(QPainter& p) {
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(1, 3, 7, 10);
    p.drawRect(8, 3, 7, 10);
    for (int y = 5; y <= 11; y += 2) {
        p.drawLine(2, y, 6, y);
        p.drawLine(9, y, 13, y);
    }
}

// The message manager: an envelope.
void Envelope(QPainter& p) {
    p.setPen(Qt::black);
    p.setBrush(QColor(250, 235, 170));
    p.drawRect(1, 3, 14, 10);
    p.drawLine(1, 3, 8, 9);
    p.drawLine(15, 3, 8, 9);
}

// The schedule: a clock.
void Clock(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setPen(QPen(kBlue, 1.5));
    p.drawLine(QPointF(8, 8), QPointF(8, 4));
    p.drawLine(QPointF(8, 8), QPointF(11, 9.5));
}

// The script editor: a sheet of text with a pen.
void Script(QPainter& p) {
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(2, 1, 9, 13);
    for (int y = 4; y <= 11; y += 2) p.drawLine(4, y, 9, y);
    p.setPen(QPen(kBlue, 2));
    p.drawLine(9, 14, 14, 7);
}

// Automatic answering: the answering machine's tape.
void Tape(QPainter& p) {
    p.setPen(Qt::black);
    p.setBrush(kDark);
    p.drawRect(1, 4, 14, 8);
    p.setBrush(Qt::white);
    p.drawEllipse(3, 6, 4, 4);
    p.drawEllipse(9, 6, 4, 4);
}

}  // namespace

QIcon MenuIcon(char command) {
    if (command == 'P') return QIcon(QPixmap::fromImage(TrayIconImage(kIconIdle)));
    void (*draw)(QPainter&) = nullptr;
    switch (command) {
    case 'Q': draw = FaxMachine; break;
    case 'S': draw = PhoneBook; break;
    case 'R': draw = LogBook; break;
    case 'T': draw = Envelope; break;
    case 'U': draw = Clock; break;
    case 'V': draw = Script; break;
    case 'W': draw = Tape; break;
    default: return {};
    }
    QImage image(kSize, kSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    draw(p);
    p.end();
    return QIcon(QPixmap::fromImage(image));
}

}  // namespace kxaview
