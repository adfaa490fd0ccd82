// The operations' pictures on the command bar: a tile in the colour of the operation's menu group
// with a drawing of what the operation does.
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <QPixmap>

#include "scripted/main_form.h"

namespace scripted {

namespace {

using P = QPointF;

void Play(QPainter& p, double x, double y, double h) {
  p.drawPolygon(QPolygonF({P(x, y), P(x + h * 0.85, y + h / 2), P(x, y + h)}));
}

void Sheet(QPainter& p, const QRectF& r, const QColor& ink) {
  p.save();
  p.setBrush(Qt::white);
  p.setPen(QPen(ink, 1.3));
  p.drawRect(r);
  for (double y = r.top() + 3.5; y < r.bottom() - 1.5; y += 3) p.drawLine(P(r.left() + 2.5, y), P(r.right() - 2.5, y));
  p.restore();
}

// An arrow from `from` to `to`, its head at `to`.
void Arrow(QPainter& p, P from, P to) {
  p.drawLine(from, to);
  const QLineF line(to, from);
  const QLineF a = QLineF::fromPolar(4, line.angle() + 35).translated(to);
  const QLineF b = QLineF::fromPolar(4, line.angle() - 35).translated(to);
  p.drawPolygon(QPolygonF({to, a.p2(), b.p2()}));
}

void Bubble(QPainter& p, const QRectF& r) {
  QPainterPath path;
  path.addRoundedRect(r, 3, 3);
  QPainterPath tail;
  tail.moveTo(r.left() + 3, r.bottom() - 1);
  tail.lineTo(r.left() + 2, r.bottom() + 4);
  tail.lineTo(r.left() + 8, r.bottom() - 1);
  p.save();
  p.setBrush(Qt::white);
  p.drawPath(path.united(tail));
  p.restore();
}

void Handset(QPainter& p, const QColor& ink) {
  QPainterPath h;
  h.moveTo(5, 8);
  h.cubicTo(5, 15, 9, 19, 16, 19);
  p.save();
  p.setPen(QPen(ink, 2.6, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawPath(h);
  p.setPen(QPen(ink, 4.2, Qt::SolidLine, Qt::RoundCap));
  p.drawPoint(P(5.5, 6.5));
  p.drawPoint(P(17.5, 18.5));
  p.restore();
}

void Gear(QPainter& p, P c, double r, const QColor& ink) {
  p.save();
  p.setPen(QPen(ink, 2.4, Qt::DotLine, Qt::FlatCap));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(c, r + 1.2, r + 1.2);
  p.setPen(QPen(ink, 1.6));
  p.drawEllipse(c, r, r);
  p.drawEllipse(c, r / 3, r / 3);
  p.restore();
}

void Hourglass(QPainter& p, const QRectF& r) {
  p.drawLine(r.topLeft(), r.topRight());
  p.drawLine(r.bottomLeft(), r.bottomRight());
  p.drawPolygon(QPolygonF({r.topLeft() + P(1, 0), r.topRight() - P(1, 0), r.center()}));
  p.drawPolygon(QPolygonF({r.center(), r.bottomRight() - P(1, 0), r.bottomLeft() + P(1, 0)}));
}

void Lock(QPainter& p, const QRectF& body) {
  p.save();
  p.setBrush(Qt::NoBrush);
  p.drawArc(QRectF(body.left() + 2, body.top() - 6, body.width() - 4, 10), 0, 180 * 16);
  p.restore();
  p.drawRect(body);
}

}  // namespace

QIcon OperationIcon(TOperation operation, QColor colour, int size) {
  QPixmap picture(size, size);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 24.0, size / 24.0);
  p.setPen(colour.darker(140));
  p.setBrush(colour.lighter(170));
  p.drawRoundedRect(QRectF(1, 1, 22, 22), 4, 4);
  const QColor ink = colour.darker(200);
  p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(ink);
  switch (operation) {
    case TOperation::SendVoice:
      Play(p, 8, 6, 12);
      break;
    case TOperation::RecVoice:
      p.setPen(QPen(QColor(190, 20, 20), 1.2));
      p.setBrush(QColor(220, 30, 30));
      p.drawEllipse(P(12, 12), 6, 6);
      break;
    case TOperation::RecFax:
    case TOperation::SendFax: {
      // A page with an arrow coming down into it or going up out of it.
      Sheet(p, QRectF(7.5, 9.5, 11, 11), ink);
      const bool in = operation == TOperation::RecFax;
      Arrow(p, in ? P(7, 3) : P(11, 12), in ? P(11, 12) : P(19, 3.5));
      break;
    }
    case TOperation::Say:
      p.setPen(QPen(ink, 1.4));
      Bubble(p, QRectF(3.5, 4.5, 17, 11));
      p.drawLine(P(7, 8.5), P(17, 8.5));
      p.drawLine(P(7, 11.5), P(14, 11.5));
      break;
    case TOperation::SayFile:
      p.setPen(QPen(ink, 1.4));
      Bubble(p, QRectF(3.5, 3.5, 12, 9));
      Sheet(p, QRectF(12.5, 9.5, 8, 11), ink);
      break;
    case TOperation::SendLastRecVoice:
      Play(p, 5, 6, 12);
      p.setBrush(QColor(220, 30, 30));
      p.setPen(Qt::NoPen);
      p.drawEllipse(P(17.5, 12), 3, 3);
      break;
    case TOperation::SendPrevRecVoice:
      p.drawLine(P(5.5, 6), P(5.5, 18));
      p.drawPolygon(QPolygonF({P(13, 6), P(7, 12), P(13, 18)}));
      p.drawPolygon(QPolygonF({P(19, 6), P(13, 12), P(19, 18)}));
      break;
    case TOperation::SendRepPrevVoice:
      p.setBrush(Qt::NoBrush);
      p.drawArc(QRectF(5, 5, 14, 14), 100 * 16, 290 * 16);
      p.setBrush(ink);
      p.drawPolygon(QPolygonF({P(10, 2.5), P(14.5, 5.5), P(10, 8.5)}));
      break;
    case TOperation::SendNextRecVoice:
      p.drawPolygon(QPolygonF({P(5, 6), P(12, 12), P(5, 18)}));
      p.drawPolygon(QPolygonF({P(11, 6), P(18, 12), P(11, 18)}));
      p.drawLine(P(19.5, 6), P(19.5, 18));
      break;
    case TOperation::SendNewRecVoice: {
      Play(p, 4, 7, 11);
      // A star: the message not heard yet.
      QPolygonF star;
      for (int i = 0; i < 10; ++i) {
        const double r = i % 2 ? 2.2 : 5;
        const double a = (i * 36 - 90) * 3.14159265 / 180;
        star << P(16.5 + r * std::cos(a), 9 + r * std::sin(a));
      }
      p.setPen(QPen(QColor(150, 110, 0), 0.8));
      p.setBrush(QColor(250, 200, 30));
      p.drawPolygon(star);
      break;
    }
    case TOperation::SendRepIn:
    case TOperation::SendRepOut: {
      // A sheet with an arrow into it (incoming sessions) or out of it (outgoing ones).
      p.setBrush(Qt::white);
      p.setPen(QPen(ink, 1.4));
      p.drawRect(QRectF(9.5, 4.5, 10, 15));
      for (double y : {8.5, 11.5, 14.5}) p.drawLine(P(12, y), P(17, y));
      p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.setBrush(ink);
      const bool in = operation == TOperation::SendRepIn;
      const double from = in ? 3 : 11, to = in ? 11 : 3;
      p.drawLine(P(from, 12), P(to + (in ? -2 : 2), 12));
      p.drawPolygon(QPolygonF({P(to, 12), P(to + (in ? -3.5 : 3.5), 8.5), P(to + (in ? -3.5 : 3.5), 15.5)}));
      break;
    }
    case TOperation::SendRepInfo:
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(P(12, 12), 8, 8);
      p.setPen(QPen(ink, 2.6, Qt::SolidLine, Qt::RoundCap));
      p.drawPoint(P(12, 7.5));
      p.drawLine(P(12, 11), P(12, 16.5));
      break;
    case TOperation::SendSched:
      // A calendar page.
      p.setBrush(Qt::white);
      p.setPen(QPen(ink, 1.4));
      p.drawRect(QRectF(4.5, 5.5, 15, 14));
      p.setBrush(ink);
      p.drawRect(QRectF(4.5, 5.5, 15, 3));
      for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col) p.drawRect(QRectF(7 + col * 4, 11 + row * 4, 2, 2));
      break;
    case TOperation::WaitCmd:
      p.setPen(QPen(ink, 1.4));
      Hourglass(p, QRectF(7, 4, 10, 16));
      break;
    case TOperation::IfElse:
      // A way that forks in two.
      p.setBrush(ink);
      p.drawLine(P(12, 20), P(12, 13));
      Arrow(p, P(12, 13), P(6, 5));
      Arrow(p, P(12, 13), P(18, 5));
      break;
    case TOperation::SetOptions:
      p.setPen(QPen(ink, 1.3));
      p.setBrush(Qt::white);
      for (double y : {5.5, 13.5}) p.drawRect(QRectF(4.5, y, 5, 5));
      p.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap));
      p.drawPolyline(QPolygonF({P(5.5, 8), P(7, 9.5), P(9.5, 6)}));
      p.drawLine(P(12, 8), P(19.5, 8));
      p.drawLine(P(12, 16), P(19.5, 16));
      break;
    case TOperation::Password:
      // A key.
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(P(8, 12), 3.5, 3.5);
      p.drawLine(P(11.5, 12), P(20, 12));
      p.drawLine(P(17, 12), P(17, 15.5));
      p.drawLine(P(20, 12), P(20, 15));
      break;
    case TOperation::SetVar:
      // A value put into a box.
      p.setBrush(Qt::white);
      p.setPen(QPen(ink, 1.4));
      p.drawRect(QRectF(11.5, 7.5, 9, 9));
      p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.setBrush(ink);
      Arrow(p, P(3, 12), P(10, 12));
      break;
    case TOperation::SetGreeting: {
      // A note: the greeting played to callers.
      p.drawEllipse(P(8.5, 17), 3, 2.3);
      p.drawEllipse(P(16.5, 15), 3, 2.3);
      p.setBrush(Qt::NoBrush);
      p.drawPolyline(QPolygonF({P(11, 17), P(11, 5), P(19, 3.5), P(19, 15)}));
      break;
    }
    case TOperation::SetProtected:
      p.setPen(QPen(ink, 1.8));
      p.setBrush(ink);
      Lock(p, QRectF(6.5, 11.5, 11, 8));
      break;
    case TOperation::Speakerphone:
      p.drawPolygon(QPolygonF({P(4, 9.5), P(8, 9.5), P(13, 5), P(13, 19), P(8, 14.5), P(4, 14.5)}));
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(ink, 1.5));
      p.drawArc(QRectF(12, 8, 6, 8), -60 * 16, 120 * 16);
      p.drawArc(QRectF(12, 5, 10, 14), -60 * 16, 120 * 16);
      break;
    case TOperation::PlayDTMF:
      // The key pad.
      p.setPen(Qt::NoPen);
      for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 3; ++col) p.drawRoundedRect(QRectF(6 + col * 4.5, 3.5 + row * 4.5, 3, 3), 0.8, 0.8);
      break;
    case TOperation::RunModemCMD:
      // A terminal with its prompt.
      p.setPen(QPen(ink, 1.3));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(3.5, 5.5, 17, 13));
      p.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawPolyline(QPolygonF({P(6.5, 9), P(9.5, 12), P(6.5, 15)}));
      p.drawLine(P(11.5, 15), P(16.5, 15));
      break;
    case TOperation::HandOff:
      Handset(p, ink);
      break;
    case TOperation::Exec:
      Gear(p, P(12, 12), 6, ink);
      break;
    case TOperation::ExecAndWait:
      Gear(p, P(9.5, 10), 5, ink);
      p.setPen(QPen(ink, 1.2));
      p.setBrush(ink);
      Hourglass(p, QRectF(15, 12, 6, 9));
      break;
    case TOperation::SendMail:
      p.setPen(QPen(ink, 1.5));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(3.5, 6.5, 17, 11));
      p.drawPolyline(QPolygonF({P(3.5, 6.5), P(12, 13), P(20.5, 6.5)}));
      break;
    case TOperation::Append:
      Sheet(p, QRectF(4.5, 3.5, 11, 15), ink);
      p.setPen(QPen(QColor(30, 120, 40), 2.6, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(P(17, 12), P(17, 21));
      p.drawLine(P(12.5, 16.5), P(21.5, 16.5));
      break;
    case TOperation::Delete:
      Sheet(p, QRectF(4.5, 3.5, 11, 15), ink);
      p.setPen(QPen(QColor(190, 30, 30), 2.6, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(P(13, 12), P(21, 20));
      p.drawLine(P(21, 12), P(13, 20));
      break;
  }
  return QIcon(picture);
}

}  // namespace scripted
