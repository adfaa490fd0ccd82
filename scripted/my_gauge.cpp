#include "scripted/my_gauge.h"

#include <QImage>
#include <QPainter>

#include <limits>
#include <stdexcept>
#include <string>

namespace scripted {

int32_t PercentDone(int32_t minimum, int32_t maximum, int32_t value) {
  if (maximum == minimum) return 0;
  return static_cast<int32_t>((static_cast<int64_t>(value) - minimum) * 100 / (static_cast<int64_t>(maximum) - minimum));
}

TMyGauge::TMyGauge(QWidget* owner) : QWidget(owner) {
  setObjectName("TMyGauge");
  resize(100, 100);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TMyGauge::Repaint() {
  ++repaints_;
  update();
}

void TMyGauge::SetMinValue(int32_t n) {
  if (n == minimum_) return;
  if (n > maximum_)
    throw std::out_of_range("value must be between " + std::to_string(std::numeric_limits<int32_t>::min() + 1) +
                            " and " + std::to_string(maximum_ - 1));
  minimum_ = n;
  if (value_ < n) value_ = n;
  Repaint();
}

void TMyGauge::SetMaxValue(int32_t n) {
  if (n == maximum_) return;
  if (n < minimum_)
    throw std::out_of_range("value must be between " + std::to_string(minimum_ + 1) + " and " +
                            std::to_string(std::numeric_limits<int32_t>::max()));
  maximum_ = n;
  if (value_ > n) value_ = n;
  Repaint();
}

void TMyGauge::SetProgress(int32_t v) {
  if (v < minimum_) v = minimum_;
  if (v == value_) return;
  const int32_t before = PercentDone(minimum_, maximum_, value_);
  value_ = v;
  if (PercentDone(minimum_, maximum_, value_) != before) Repaint();
}

void TMyGauge::SetBorder(bool single) {
  if (single == border_) return;
  border_ = single;
  Repaint();
}

void TMyGauge::SetForeColor(QColor colour) {
  if (colour == fore_) return;
  fore_ = colour;
  Repaint();
}

void TMyGauge::SetBackColor(QColor colour) {
  if (colour == back_) return;
  back_ = colour;
  Repaint();
}

void TMyGauge::SetShowText(bool show) {
  if (show == showText_) return;
  showText_ = show;
  Repaint();
}

void TMyGauge::Draw(QImage& image) const {
  image.fill(Qt::black);
  QRect area = image.rect();
  if (border_) area.adjust(1, 1, -1, -1);
  QPainter painter(&image);
  painter.fillRect(area, back_);
  const int64_t filled = std::min<int64_t>(static_cast<int64_t>(area.width() + 1) * PercentDone(minimum_, maximum_, value_) / 100,
                                           area.width() + 1);
  if (filled > 0) painter.fillRect(QRect(area.left(), area.top(), static_cast<int>(filled), area.height()), fore_);
  if (!showText_) return;
  // The number in white on black, laid over the bar by exclusive or: each of its pixels shows
  // the inverse of the colour beneath.
  QImage text(image.size(), QImage::Format_RGB32);
  text.fill(Qt::black);
  {
    QPainter writer(&text);
    writer.setFont(font());
    writer.setRenderHint(QPainter::TextAntialiasing, false);
    writer.setPen(Qt::white);
    writer.drawText(area, Qt::AlignCenter, QString::number(value_));
  }
  painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  painter.drawImage(0, 0, text);
}

QImage TMyGauge::Picture() const {
  QImage image(size(), QImage::Format_RGB32);
  Draw(image);
  return image;
}

void TMyGauge::paintEvent(QPaintEvent*) {
  // Painted off the screen and copied in one step.
  const QImage image = Picture();
  QPainter(this).drawImage(0, 0, image);
}

}  // namespace scripted
