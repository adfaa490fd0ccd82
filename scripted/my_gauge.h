// TMyGauge: the test run's gauge of the seconds of the voice operation, a bar between a minimum
// and a maximum with the value itself written across it in inverted colours. A value above the
// maximum is kept (the text shows it, the bar stays full), and the gauge repaints only when the
// whole percentage done changes.
#pragma once

#include <QColor>
#include <QWidget>

#include <stdint.h>

namespace scripted {

// (value - minimum) * 100 / (maximum - minimum), truncated; 0 for an empty range.
int32_t PercentDone(int32_t minimum, int32_t maximum, int32_t value);

class TMyGauge : public QWidget {
 public:
  explicit TMyGauge(QWidget* owner = nullptr);

  int32_t MinValue() const { return minimum_; }
  int32_t MaxValue() const { return maximum_; }
  int32_t Progress() const { return value_; }
  // Out of range (a minimum above the maximum, or the reverse): std::out_of_range.
  void SetMinValue(int32_t n);
  void SetMaxValue(int32_t n);
  void SetProgress(int32_t v);
  void SetBorder(bool single);
  void SetForeColor(QColor colour);
  void SetBackColor(QColor colour);
  void SetShowText(bool show);

  // The repaints asked for so far.
  int Repaints() const { return repaints_; }
  // The picture as painted now.
  QImage Picture() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Repaint();
  void Draw(QImage& image) const;

  int32_t minimum_ = 0;
  int32_t maximum_ = 100;
  int32_t value_ = 0;
  bool border_ = true;
  bool showText_ = true;
  QColor fore_ = Qt::black;
  QColor back_ = Qt::white;
  int repaints_ = 0;
};

}  // namespace scripted
