// The main window's background: a radial gradient with a grainy texture from a lighter centre to
// the window colour at its edge. A left click moves the centre, the mouse wheel changes the size.
// The grain of each offset from the centre comes from a seeded generator, so no distance table of
// the screen's width squared is kept, and a redraw looks the same every time.
#pragma once

#include <QImage>
#include <QObject>

#include <cstdint>

class QWidget;

namespace movrafax {

// The grained distance of the offset (dx, dy) from the centre: d = round(sqrt(dx² + dy²)),
// r = d div 20, |d + r div 2 - random(r)| with random(r) in 0 .. r - 1 fixed for the offset.
int GrainedDistance(int dx, int dy);

// The gradient into `bitmap` (24 bits a pixel): the edge colour everywhere, and inside the radius
// each channel c - trunc(m (c - e) / radius) of the centre channel c, edge channel e and grained
// distance m. Nothing for a null bitmap or a radius below 1.
void DrawGradient(QImage& bitmap, int centreX, int radius, QRgb edge, QRgb centre, int centreY);

// The paper's offset after one tick: it rises by speed div 2400 pixels, never past `target`.
int FeedPaperStep(int offset, int target, int speed);

// The gradient of a window: [Gradient] Radius, xCenter, yCenter, GradientColor with [History]
// UseGradient; the bitmap has the screen's size and is painted under the window's controls.
class TBackground : public QObject {
 public:
  explicit TBackground(QWidget* form);
  // Sets the colours from the window colour (COLORREF) and redraws.
  void ApplyGradientColour(uint32_t formColor);
  // [Gradient] written back.
  void SaveOnClose();
  const QImage& Bitmap() const { return bitmap_; }
  int Radius() const { return radius_; }
  QPoint Centre() const { return {xCenter_, yCenter_}; }
  bool Used() const { return used_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Redraw();

  QWidget* form_;
  QImage bitmap_;
  bool used_ = true;
  int radius_ = 800, xCenter_ = 100, yCenter_ = 100;
  QRgb edge_ = 0, centre_ = 0;
};

}  // namespace movrafax
