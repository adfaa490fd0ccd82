// TTrackBar2: the position bar of the voice players. A slider whose automatic tick marks are left
// out when the range holds more than 10000 of them (a long recording would draw thousands), with an
// optional selection band, 150 x 45 pixels when new.
#pragma once

#include <QSlider>

#include <stdint.h>

#include <functional>

namespace kx {

enum class TTickStyle { tsNone, tsAuto, tsManual };
enum class TTickMark { tmBottomRight, tmTopLeft, tmBoth };
enum class TPositionToolTip { ptNone, ptTop, ptLeft, ptBottom, ptRight };

// True when the range has too many ticks for automatic ones: (max - min) / frequency above 10000,
// or max - min above 10000 with frequency 0.
bool TooManyTicks(int32_t min, int32_t max, int32_t frequency);
// The ticks a control shows: automatic ones are dropped when there are too many; manual ticks
// show none until the program sets some.
QSlider::TickPosition ShownTicks(TTickStyle style, TTickMark marks, Qt::Orientation orientation, int32_t min,
                                 int32_t max, int32_t frequency);

class TTrackBar2 : public QSlider {
 public:
  explicit TTrackBar2(QWidget* parent = nullptr);

  // Position clamped to [min, max]; false (and nothing changed) when max < min. OnChange fires
  // when the position changes.
  bool SetParams(int32_t position, int32_t min, int32_t max);
  void SetPosition(int32_t position) { SetParams(position, Min(), Max()); }
  // Ignored when it would pass the other end of the range.
  void SetMin(int32_t min);
  void SetMax(int32_t max);
  int32_t Position() const { return value(); }
  int32_t Min() const { return minimum(); }
  int32_t Max() const { return maximum(); }

  // Stored; the tick decision is taken again at the next new window (SetParams, a style change).
  void SetFrequency(int32_t frequency);
  int32_t Frequency() const { return frequency_; }
  void SetLineSize(int32_t size) { setSingleStep(size); }
  void SetPageSize(int32_t size) { setPageStep(size); }
  void SetThumbLength(int32_t length);
  int32_t ThumbLength() const { return thumbLength_; }

  void SetTickStyle(TTickStyle style);
  void SetTickMarks(TTickMark marks);
  void SetSliderVisible(bool visible);
  void SetShowSelRange(bool show);
  void SetPositionToolTip(TPositionToolTip side);
  // Swaps width and height.
  void SetOrientation(Qt::Orientation orientation);
  // Both 0 clears the band; the values count in 16 bits, as the control keeps them.
  void SetSelStart(int32_t start);
  void SetSelEnd(int32_t end);
  int32_t SelStart() const { return selStart_; }
  int32_t SelEnd() const { return selEnd_; }
  bool SelectionShown() const { return showSelRange_ && (selStart_ != 0 || selEnd_ != 0); }

  TTickStyle TickStyle() const { return tickStyle_; }
  // How often the control was made anew (the tick decision taken again).
  int Recreations() const { return recreations_; }

  std::function<void(TTrackBar2*)> OnChange;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void sliderChange(SliderChange change) override;

 private:
  void RecreateWnd();
  void Changed();

  TTickStyle tickStyle_ = TTickStyle::tsAuto;
  TTickMark tickMarks_ = TTickMark::tmBottomRight;
  TPositionToolTip toolTip_ = TPositionToolTip::ptNone;
  int32_t frequency_ = 1;
  int32_t thumbLength_ = 20;
  int32_t selStart_ = 0, selEnd_ = 0;
  bool sliderVisible_ = true;
  bool showSelRange_ = true;
  bool inParams_ = false;
  int recreations_ = 0;
};

}  // namespace kx
