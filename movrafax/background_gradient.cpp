/*
 * Computes a grainy radial gradient into a bitmap held in memory and keeps it in step with a
 * window through an event filter. The constructor sizes the bitmap and applies the palette's
 * colour; later palette, size, mouse and wheel events change the shared centre, radius, colours or
 * bitmap and go through Redraw, which recomputes the whole picture and asks for a repaint. A paint
 * event only copies the finished bitmap. With the gradient switched off the bitmap stays null, and
 * the handlers rely on that to do nothing.
 */
#include "movrafax/background_gradient.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "client/common/main_ini.h"
#include "client/common/text_utils.h"
#include "movrafax/program_settings.h"

namespace movrafax {

namespace {

constexpr int kGrainStep = 20;
constexpr int kPaperSpeedStep = 2400;
constexpr int kDefaultRadius = 800;
constexpr int kDefaultCentre = 100;

// A fixed pseudo-random number for an offset: the same grain at every redraw.
uint32_t OffsetHash(uint32_t dx, uint32_t dy) {
  // Unsigned arithmetic wraps modulo 2^32, which the mixing relies on; signed operands would
  // overflow.
  uint32_t h = dx * 0x9E3779B1u ^ (dy + 0x7F4A7C15u) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

// Runs from the centre value at m = 0 towards the edge value. With centre 255, edge 192, radius
// 800 and m = 400 the step is 400 * 63 / 800 = 31, giving 224. For m below the radius the result
// stays between the two values, so it fits a byte.
int Channel(int centre, int edge, int m, int radius) {
  return std::abs(centre - static_cast<int>(static_cast<int64_t>(m) * (centre - edge) / radius));
}

// A COLORREF keeps red in its lowest byte, while QRgb keeps blue there, so the channels must be
// swapped both ways.
QRgb FromColorRef(uint32_t color) { return qRgb(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF); }
uint32_t ToColorRef(QRgb color) {
  return static_cast<uint32_t>(qRed(color)) | static_cast<uint32_t>(qGreen(color)) << 8 |
         static_cast<uint32_t>(qBlue(color)) << 16;
}

}  // namespace

int GrainedDistance(int dx, int dy) {
  const uint32_t x = static_cast<uint32_t>(std::abs(dx)), y = static_cast<uint32_t>(std::abs(dy));
  const int d = static_cast<int>(std::sqrt(static_cast<float>(x * x + y * y)) + 0.5f);
  // The grain widens with distance: at (300, 400) d is 500 and r is 25, so the result lies in 488
  // .. 512. Below a distance of 20 r is 0, the random part is 0 too, and the distance comes back
  // unchanged.
  const int r = d / kGrainStep;
  // random(r): the offset's hash scaled into 0 .. r - 1.
  const int random = static_cast<int>((uint64_t{OffsetHash(x, y)} * static_cast<uint32_t>(r)) >> 32);
  return std::abs(d + r / 2 - random);
}

void DrawGradient(QImage& bitmap, int centreX, int radius, QRgb edge, QRgb centre, int centreY) {
  if (bitmap.isNull() || radius <= 0) return;
  bitmap.fill(QColor(edge));
  // The colour of each grained distance inside the radius, worked out once per drawing.
  std::vector<uchar> colours(static_cast<size_t>(radius) * 3);
  // Only distances 0 .. radius - 1 have an entry, so a grained distance must be checked against
  // the radius before it indexes this table.
  for (int m = 0; m < radius; ++m) {
    colours[size_t(m) * 3] = static_cast<uchar>(Channel(qRed(centre), qRed(edge), m, radius));
    colours[size_t(m) * 3 + 1] = static_cast<uchar>(Channel(qGreen(centre), qGreen(edge), m, radius));
    colours[size_t(m) * 3 + 2] = static_cast<uchar>(Channel(qBlue(centre), qBlue(edge), m, radius));
  }
  // Only the square around the centre, cut to the bitmap, is visited; a centre far outside leaves
  // an empty range and just the edge colour.
  const int top = std::max(0, centreY - radius), bottom = std::min(bitmap.height() - 1, centreY + radius);
  const int left = std::max(0, centreX - radius), right = std::min(bitmap.width() - 1, centreX + radius);
  for (int y = top; y <= bottom; ++y) {
    uchar* row = bitmap.scanLine(y);
    const int dy = centreY - y;
    // The grain of an offset is the grain of its mirror: each distance serves both sides.
    const int reach = std::max(centreX - left, right - centreX);
    for (int dx = 0; dx <= reach; ++dx) {
      const int m = GrainedDistance(dx, dy);
      // The grain can push one offset out of the radius and pull the next one back in, so a miss
      // skips the pixel instead of ending the row.
      if (m >= radius) {
        if (dx > radius) break;
        continue;
      }
      const uchar* colour = &colours[size_t(m) * 3];
      for (int x : {centreX + dx, centreX - dx}) {
        if (x < left || x > right || (dx == 0 && x != centreX + dx)) continue;
        // Three bytes a pixel in the order red, green, blue: the bitmap must be Format_RGB888.
        uchar* pixel = row + 3 * x;
        pixel[0] = colour[0];
        pixel[1] = colour[1];
        pixel[2] = colour[2];
      }
    }
  }
}

int FeedPaperStep(int offset, int target, int speed) {
  if (offset >= target) return offset;
  // The division truncates: speed 9600 moves 4 pixels a tick, and a speed below 2400 moves none.
  // From 98 towards 100 at 9600 the result is 100, not 102.
  return std::min(target, offset + std::max(speed, 0) / kPaperSpeedStep);
}

TBackground::TBackground(QWidget* form) : QObject(form), form_(form) {
  used_ = Settings.UseGradient;
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QSize size = screen ? screen->geometry().size() : QSize(1024, 768);
  // The lower limit of 1 keeps the radius valid as a divisor in Channel.
  radius_ = std::clamp(kx::ReadIniInteger("Gradient", "Radius", kDefaultRadius), 1, size.width());
  xCenter_ = kx::ReadIniInteger("Gradient", "xCenter", kDefaultCentre);
  yCenter_ = kx::ReadIniInteger("Gradient", "yCenter", kDefaultCentre);
  if (used_) bitmap_ = QImage(size, QImage::Format_RGB888);
  form->installEventFilter(this);
  ApplyGradientColour(ToColorRef(form->palette().color(QPalette::Window).rgb()));
}

void TBackground::ApplyGradientColour(uint32_t formColor) {
  if (!used_ || bitmap_.isNull()) return;
  edge_ = FromColorRef(formColor);
  centre_ = FromColorRef(kx::LightenColor(formColor));
  Redraw();
}

void TBackground::Redraw() {
  DrawGradient(bitmap_, xCenter_, radius_, edge_, centre_, yCenter_);
  form_->update();
}

void TBackground::SaveOnClose() {
  if (!used_) return;
  kx::WriteIniIntIfChanged("Gradient", "Radius", radius_);
  kx::WriteIniIntIfChanged("Gradient", "xCenter", xCenter_);
  kx::WriteIniIntIfChanged("Gradient", "yCenter", yCenter_);
  // The constructor derives both colours from the palette, so this stored value is not read back
  // here.
  kx::WriteIniIntIfChanged("Gradient", "GradientColor", static_cast<int32_t>(ToColorRef(centre_)));
}

bool TBackground::eventFilter(QObject* watched, QEvent* event) {
  if (watched != form_) return false;
  switch (event->type()) {
    case QEvent::PaletteChange: {
      const uint32_t color = ToColorRef(form_->palette().color(QPalette::Window).rgb());
      // The colour is compared after conversion because FromColorRef sets full alpha, as it did
      // for edge_. An unchanged window colour then costs no redraw.
      if (FromColorRef(color) != edge_) ApplyGradientColour(color);
      break;
    }
    case QEvent::Resize:
      // A window on a screen larger than the primary one (or made larger than its screen) is
      // covered whole: the bitmap grows, never shrinks.
      if (used_ && !bitmap_.isNull() &&
          (form_->width() > bitmap_.width() || form_->height() > bitmap_.height())) {
        // A new QImage has undefined pixels, so Redraw must follow to fill it. A 1920 x 1080
        // bitmap under a 1000 x 1200 window becomes 1920 x 1200.
        bitmap_ = QImage(std::max(form_->width(), bitmap_.width()), std::max(form_->height(), bitmap_.height()),
                         QImage::Format_RGB888);
        Redraw();
      }
      break;
    case QEvent::Paint:
      if (used_ && !bitmap_.isNull() && radius_ > 1) {
        // The filter runs before the form's own paint handler, so whatever the form draws lands on
        // top of the gradient.
        QPainter painter(form_);
        painter.drawImage(0, 0, bitmap_);
      }
      break;
    case QEvent::MouseButtonRelease: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton && !bitmap_.isNull()) {
        // The bitmap is drawn at the form's origin, so mouse positions serve as bitmap coordinates
        // unchanged.
        xCenter_ = mouse->position().toPoint().x();
        yCenter_ = mouse->position().toPoint().y();
        Redraw();
      }
      break;
    }
    case QEvent::Wheel: {
      if (!used_ || bitmap_.isNull()) break;
      // A usual wheel notch reports 120, so it changes the radius by 60 pixels, for example from
      // 800 to 860.
      const int radius = std::clamp(radius_ + static_cast<QWheelEvent*>(event)->angleDelta().y() / 2, 1, bitmap_.width());
      if (radius != radius_) {
        radius_ = radius;
        Redraw();
      }
      break;
    }
    default:
      break;
  }
  // The form must still handle each event itself; returning true would suppress its own painting
  // and mouse handling.
  return false;
}

}  // namespace movrafax
