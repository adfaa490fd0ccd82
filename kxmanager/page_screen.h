// The page screen (pbScreen) and the film strip (pbFilm) of the manager's window: they paint the
// viewer's bitmaps through the shared QImage view of the page bitmaps (no copy of the rows) and
// turn mouse and wheel into scrolling and page choices.
#pragma once

#include <QWidget>

class QPainter;
class QScrollBar;

#include <functional>
#include <optional>

#include "kxmanager/page_printing.h"
#include "kxmanager/page_viewer.h"

namespace kxmanager {

class TPageScreen : public QWidget {
 public:
  TPageScreen(TPageViewer& viewer, QWidget* parent);
  // The colour around the page (WM_SET_BACKGROUND_COLOR, FormColor).
  void SetBackground(const QColor& color);

  // Fragment mode: the mouse draws a rectangle (shown inverted) in place of dragging the page.
  // Switching it on empties the rectangle.
  void SetFragmentMode(bool on);
  bool FragmentMode() const { return fragmentMode_; }
  // The rectangle in pixels of the page as shown (turned); none before one is drawn.
  const std::optional<TPrintRect>& Fragment() const { return fragment_; }
  // The scale the page is shown at (percent); page width stretches the page to the screen.
  double ShownScale() const;

  // Split mode: a line follows the mouse across the page, and a click chooses the page row
  // there as the cut (onSplitRow).
  void SetSplitMode(bool on);
  bool SplitMode() const { return splitMode_; }
  std::function<void(int32_t row)> onSplitRow;
  // The page row of screen row `y` in the view shown (turned by half a turn or not at all).
  int32_t PageRowAt(int32_t y) const;
  // The screen row of the line; -1 when none is drawn.
  int32_t SplitLineY() const { return splitLineY_; }
  // The page row under the line; -1 when none is drawn.
  int32_t SplitLineRow() const;
  // Another page shown: the line waits for the mouse again.
  void ClearSplitLine();
  // The line moved, appeared or went (the film strip marks it).
  std::function<void()> onSplitLineMoved;
  // Bars beside and below the screen that follow the scroll offsets and move them; each shows
  // only while the page is larger than the screen that way.
  void AttachScrollBars(QScrollBar* horizontal, QScrollBar* vertical);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  // The view's size as shown (page width stretches it).
  QSize ShownViewSize() const;
  void SyncScrollBars();
  // Keeps the scroll offsets inside the view.
  void LimitScroll();
  void PaintFragment(QPainter& painter);
  QPoint LimitedToView(const QPoint& at) const;
  TPageViewer& viewer_;
  QColor background_;
  bool dragging_ = false;
  QPoint dragStart_;
  bool fragmentMode_ = false;
  bool fragmentMoved_ = false;
  TPrintRect drawn_;  // screen pixels while drawing
  std::optional<TPrintRect> fragment_;
  std::optional<TPrintRect> lastFragment_;
  bool splitMode_ = false;
  int32_t splitLineY_ = -1;
  QScrollBar* hBar_ = nullptr;
  QScrollBar* vBar_ = nullptr;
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
  // The page row of the screen's split line, marked in the current page's cell; -1 for none.
  std::function<int32_t()> SplitRow;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  // Down goes to the next page made, up to the previous one; the strip follows the page.
  void wheelEvent(QWheelEvent* event) override;

 private:
  void PaintSplitMark(QPainter& painter, int32_t cellTop, int32_t cellHeight);
  TPageViewer& viewer_;
  QColor background_;
};

}  // namespace kxmanager
