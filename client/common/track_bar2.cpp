/*
 * Extends a Qt slider with tick styles, a selection band, a hideable thumb and a position tool
 * tip. Setters that change the look store a field and call RecreateWnd, which derives the tick
 * settings again. Value changes reach OnChange through sliderChange, except inside SetParams,
 * which holds them back and reports one change at the end. The painting is done here in layers, so
 * that the band lies between groove and thumb.
 */
#include "client/common/track_bar2.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

namespace kx {

namespace {

constexpr int64_t kMaxAutoTicks = 10000;

// Keeps the low 16 bits, unsigned: 70000 becomes 4464 and -1 becomes 65535.
int32_t Low16(int32_t value) { return static_cast<int32_t>(static_cast<uint16_t>(value)); }

}  // namespace

bool TooManyTicks(int32_t min, int32_t max, int32_t frequency) {
  // Computed in 64 bits, as the distance between two 32-bit limits can overflow 32 bits. A range
  // of 20000 is too many at frequency 1 but not at 2, where exactly 10000 remain; frequency 0
  // counts like 1 and avoids the division.
  const int64_t range = int64_t{max} - min;
  return frequency == 0 ? range > kMaxAutoTicks : range / frequency > kMaxAutoTicks;
}

QSlider::TickPosition ShownTicks(TTickStyle style, TTickMark marks, Qt::Orientation orientation, int32_t min,
                                 int32_t max, int32_t frequency) {
  // Only tsAuto shows ticks, and too dense a scale drops them altogether.
  if (style != TTickStyle::tsAuto || TooManyTicks(min, max, frequency)) return QSlider::NoTicks;
  switch (marks) {
    case TTickMark::tmTopLeft: return orientation == Qt::Horizontal ? QSlider::TicksAbove : QSlider::TicksLeft;
    case TTickMark::tmBoth: return QSlider::TicksBothSides;
    default: return orientation == Qt::Horizontal ? QSlider::TicksBelow : QSlider::TicksRight;
  }
}

TTrackBar2::TTrackBar2(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  setObjectName("TTrackBar2");
  setFocusPolicy(Qt::StrongFocus);
  setRange(0, 10);
  setSingleStep(1);
  setPageStep(2);
  resize(150, 45);
  RecreateWnd();
  // The call above is part of building the slider and is not counted as a recreation.
  recreations_ = 0;
}

void TTrackBar2::RecreateWnd() {
  ++recreations_;
  setTickInterval(frequency_);
  setTickPosition(ShownTicks(tickStyle_, tickMarks_, orientation(), minimum(), maximum(), frequency_));
  setToolTip(QString());
  update();
}

void TTrackBar2::Changed() {
  if (OnChange) OnChange(this);
}

// Sets range and position as one change. From value 8 in 0..10, SetParams(3, 0, 5) makes setRange
// clamp to 5 and setValue go to 3, yet OnChange runs once, with 3.
bool TTrackBar2::SetParams(int32_t position, int32_t min, int32_t max) {
  if (max < min) return false;
  position = std::clamp(position, min, max);
  // Compared before setRange, while minimum() and maximum() still give the old range. RecreateWnd
  // runs after it, because it reads the new one.
  const bool recreate = TooManyTicks(min, max, 1) != TooManyTicks(minimum(), maximum(), 1);
  inParams_ = true;
  // Taken before setRange, which may already move the value.
  const int32_t before = value();
  setRange(min, max);
  if (recreate) RecreateWnd();
  setValue(position);
  inParams_ = false;
  if (value() != before) Changed();
  return true;
}

void TTrackBar2::SetMin(int32_t min) {
  // A minimum above the maximum is ignored. A value below the new minimum is raised to it by
  // SetParams.
  if (min != minimum() && min <= maximum()) SetParams(value(), min, maximum());
}

void TTrackBar2::SetMax(int32_t max) {
  if (max != maximum() && max >= minimum()) SetParams(value(), minimum(), max);
}

void TTrackBar2::SetFrequency(int32_t frequency) {
  if (frequency == frequency_) return;
  frequency_ = frequency;
  setTickInterval(frequency);
}

void TTrackBar2::SetThumbLength(int32_t length) {
  thumbLength_ = length;
  update();
}

void TTrackBar2::SetTickStyle(TTickStyle style) {
  if (style == tickStyle_) return;
  tickStyle_ = style;
  RecreateWnd();
}

void TTrackBar2::SetTickMarks(TTickMark marks) {
  if (marks == tickMarks_) return;
  tickMarks_ = marks;
  RecreateWnd();
}

void TTrackBar2::SetSliderVisible(bool visible) {
  if (visible == sliderVisible_) return;
  sliderVisible_ = visible;
  RecreateWnd();
}

void TTrackBar2::SetShowSelRange(bool show) {
  if (show == showSelRange_) return;
  showSelRange_ = show;
  RecreateWnd();
}

void TTrackBar2::SetPositionToolTip(TPositionToolTip side) {
  if (side == toolTip_) return;
  toolTip_ = side;
  RecreateWnd();
}

void TTrackBar2::SetOrientation(Qt::Orientation orientation) {
  if (orientation == this->orientation()) return;
  setOrientation(orientation);
  // Swaps the sides, so a bar of 150 by 45 becomes 45 by 150.
  resize(height(), width());
  RecreateWnd();
}

void TTrackBar2::SetSelStart(int32_t start) {
  if (start == selStart_) return;
  // The stored value is the cut one, so SelStart can differ from what was passed.
  selStart_ = Low16(start);
  update();
}

void TTrackBar2::SetSelEnd(int32_t end) {
  if (end == selEnd_) return;
  selEnd_ = Low16(end);
  update();
}

void TTrackBar2::sliderChange(SliderChange change) {
  QSlider::sliderChange(change);
  // The user's moves; SetParams tells its own change once.
  if (change == SliderValueChange && !inParams_) Changed();
  // The tip follows the value only while the thumb is held down; RecreateWnd clears it.
  if (change == SliderValueChange && toolTip_ != TPositionToolTip::ptNone && isSliderDown())
    setToolTip(QString::number(value()));
}

void TTrackBar2::paintEvent(QPaintEvent* event) {
  QStyleOptionSlider option;
  initStyleOption(&option);
  option.subControls = QStyle::SC_SliderGroove;
  if (sliderVisible_) option.subControls |= QStyle::SC_SliderHandle;
  if (tickPosition() != NoTicks) option.subControls |= QStyle::SC_SliderTickmarks;
  QPainter painter(this);
  const QStyle::SubControls parts = option.subControls;
  // First pass without the thumb; what the style should draw is kept in parts for the second pass.
  option.subControls = parts & ~QStyle::SC_SliderHandle;
  style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
  if (SelectionShown()) {
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const bool horizontal = orientation() == Qt::Horizontal;
    const int span = horizontal ? groove.width() : groove.height();
    // Ends outside the range are clamped to it. On a vertical bar positions count from the top for
    // the highest value, so a larger value gives a smaller offset.
    auto at = [&](int32_t v) {
      return QStyle::sliderPositionFromValue(minimum(), maximum(), std::clamp(v, minimum(), maximum()), span,
                                             !horizontal);
    };
    // The ends may come in either order. With range 0..10 over 100 pixels, 2 to 5 covers 20 to 50
    // horizontally; vertically it gives 80 and 50, hence the smaller offset and the absolute
    // length below. Equal ends still show one pixel.
    const int from = at(std::min(selStart_, selEnd_)), to = at(std::max(selStart_, selEnd_));
    const QColor band = palette().color(QPalette::Highlight);
    if (horizontal)
      painter.fillRect(QRect(groove.left() + from, groove.center().y() - 2, std::max(1, to - from), 4), band);
    else
      painter.fillRect(QRect(groove.center().x() - 2, groove.top() + std::min(from, to), 4, std::max(1, std::abs(to - from))), band);
  }
  // The thumb goes over the band.
  if (parts & QStyle::SC_SliderHandle) {
    option.subControls = QStyle::SC_SliderHandle;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
  }
  (void)event;
}

}  // namespace kx
