// The viewer's frame in the manager's window: the control bar (PanelTool2: scale, cleaning,
// correction and the rotation dial), the description bar, the page screen with the voice view
// and the multi-document view in its place, and the film strip (FilmPanel). The
// TManagerMainForm methods of this job are in viewer_frame.cpp: showing a document, the scale
// and turn of the view, the thumbnails' loading and the controls that follow the document.
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>

namespace kxmanager {

// The rotation dial: a click in the upper, right, lower or left part turns the page to 0, 90,
// 180 or 270 degrees.
class TRotImage : public QWidget {
 public:
  explicit TRotImage(QWidget* parent);
  int32_t Index = 0;
  std::function<void(int32_t)> onPick;
  // The part of the dial a point lies in; -1 in the middle.
  static int32_t SetARotateFrame(int32_t x, int32_t y, int32_t width);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace kxmanager
