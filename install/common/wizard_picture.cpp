/*
 * Paints the installer's pictures with QPainter at run time, so no image file has to be loaded.
 * Both public functions use one drawing of the machine, laid out in 64 units, and let the
 * painter's transform bring it to the size they need: the icon fills its square on a transparent
 * ground, the wizard's band sets it over a gradient. Each call returns a finished pixmap and keeps
 * no state.
 */
#include "install/common/wizard_picture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace kxinstall {
namespace {

const QColor kBlue(0x2f, 0x6d, 0xb5);
const QColor kDarkBlue(0x1d, 0x4a, 0x80);

// The machine in a 64 x 64 box, as the suite's icon draws it.
void DrawFaxMachine(QPainter& p) {
    // The order is back to front: the sheet ends at y 30 and the body, painted later, starts at y
    // 26, so the paper seems to stick in the machine.
    p.setPen(QPen(QColor(0x55, 0x66, 0x77), 2));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(14, 4, 30, 26));
    p.setPen(QPen(QColor(0x88, 0x99, 0xaa), 2));
    for (int y : {11, 16}) p.drawLine(19, y, 39, y);
    p.drawLine(19, 21, 33, 21);
    p.setPen(QPen(kDarkBlue, 2));
    p.setBrush(kBlue);
    p.drawRoundedRect(QRectF(4, 26, 56, 32), 5, 5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xcf, 0xe3, 0xff));
    p.drawRect(QRectF(10, 32, 22, 10));
    p.setBrush(Qt::white);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) p.drawEllipse(QPointF(40 + 7 * column, 35 + 7 * row), 2.5, 2.5);
    p.setBrush(kDarkBlue);
    p.drawRoundedRect(QRectF(10, 47, 22, 4), 2, 2);
}

}  // namespace

QPixmap SuiteIcon(int size) {
    QPixmap pixmap(size, size);
    // A new QPixmap has undefined pixels; without this the ground around the machine would be
    // garbage.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);
    DrawFaxMachine(p);
    return pixmap;
}

QPixmap WizardPicture(int width, int height) {
    QPixmap pixmap(width, height);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient band(0, 0, 0, height);
    band.setColorAt(0, QColor(0x3d, 0x86, 0xd6));
    band.setColorAt(1, kDarkBlue);
    p.fillRect(pixmap.rect(), band);
    // Pages flying out of the machine.
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        p.setBrush(QColor(255, 255, 255, 60 + 40 * i));
        // Without save and restore, each sheet's shift and turn would add to the next one's and
        // reach the machine too.
        p.save();
        p.translate(width / 2.0 + 10 - 12 * i, height * 0.28 + 18 * i);
        p.rotate(-18 + 9 * i);
        p.drawRect(QRectF(-22, -28, 44, 56));
        p.restore();
    }
    p.save();
    // Centres the machine, 112 pixels wide: a width of 164 leaves 26 on either side.
    p.translate((width - 112) / 2.0, height * 0.48);
    p.scale(112 / 64.0, 112 / 64.0);
    DrawFaxMachine(p);
    p.restore();
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(20);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, height * 0.84, width, 30), Qt::AlignHCenter, QStringLiteral("MovraFax"));
    return pixmap;
}

}  // namespace kxinstall
