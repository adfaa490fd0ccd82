// The page screen (pbScreen) and the film strip (pbFilm) of the manager's window: they paint the
// viewer's bitmaps through the shared QImage view of the page bitmaps (no copy of the rows) and
// turn mouse and wheel into scrolling and page choices.
#pragma once

#include <QWidget>

#include <functional>

#include "kxmanager/page_viewer.h"

namespace kxmanager {

class TPageScreen : public QWidget {
 public:
  TPageScreen(TPageViewer& viewer, QWidget* parent);
  // The colour around the page (WM_SET_BACKGROUND_COLOR, FormColor).
  void SetBackground(const QColor& color);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  // Keeps the scroll offsets inside the view.
  void LimitScroll();
  TPageViewer& viewer_;
  QColor background_;
  bool dragging_ = false;
  QPoint dragStart_;
};

inline constexpr int32_t kFilmCellWidth = 72;
inline constexpr int32_t kFilmCellHeight = 97;

class TFilmStrip : public QWidget {
 public:
  TFilmStrip(TPageViewer& viewer, QWidget* parent);
  void SetBackground(const QColor& color);
  // The page whose cell holds film y; 0 for none.
  int32_t FilmPageAt(int32_t y) const;
  // A plain left click chose a page.
  std::function<void(int32_t page)> onPageChosen;
  // Whether page 1 carries cover-page fields (its cell is marked).
  bool FirstPageIsCover = false;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  // Down goes to the next page made, up to the previous one; the strip follows the page.
  void wheelEvent(QWheelEvent* event) override;

 private:
  TPageViewer& viewer_;
  QColor background_;
};

}  // namespace kxmanager
