/*
 * Paints the viewer's current page and its thumbnails, and turns mouse, wheel and keys into scroll
 * offsets, a drawn fragment, a split row or a chosen page. Both widgets work on the same
 * viewer_.DocInfo: input handlers change its offsets and ask for a repaint, and the paint handlers
 * read them back. The page's paintEvent limits the offsets first, then sets the scroll bars, then
 * draws. The film's paintEvent also records the last page that fits whole, which its wheel handler
 * needs. Choices of a page or split row leave through callbacks, and nothing here loads a page.
 */
#include "kxmanager/page_screen.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

#include "client/common/lang_qt.h"
#include "client/common/page_image.h"
#include "platform/gdi/bitmap.h"

namespace kxmanager {

namespace {

QSize BitmapSize(HBITMAP bitmap) {
  BITMAP info{};
  // A null handle or a failed query gives a default QSize, whose isValid() is false; the film
  // strip tests that to draw a placeholder cell.
  if (!bitmap || !platform::GetBitmapObject(bitmap, &info)) return {};
  return {info.bmWidth, info.bmHeight};
}

}  // namespace

TPageScreen::TPageScreen(TPageViewer& viewer, QWidget* parent) : QWidget(parent), viewer_(viewer) {
  setObjectName("pbScreen");
  // With this attribute Qt does not clear the widget before painting, so paintEvent has to fill
  // the whole area itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(false);
  // A click on the page gives it the keys that scroll it.
  setFocusPolicy(Qt::StrongFocus);
  SetBackground(QColor(0x34, 0x4B, 0x3C));
}

void TPageScreen::SetBackground(const QColor& color) {
  background_ = color;
  update();
}

void TPageScreen::SetFragmentMode(bool on) {
  fragmentMode_ = on;
  fragment_.reset();
  // Both copies go, because mouseReleaseEvent restores lastFragment_ after a click without a move
  // and would bring the old block back.
  lastFragment_.reset();
  dragging_ = false;
  if (on) setCursor(Qt::CrossCursor);
  else unsetCursor();
  update();
}

// Split mode can lie over fragment mode: the mouse handlers test it first, and switching it off
// gives the cross cursor back if fragment mode is still on.
void TPageScreen::SetSplitMode(bool on) {
  splitMode_ = on;
  splitLineY_ = -1;
  dragging_ = false;
  // The line follows the mouse with no button held, and Qt delivers such moves only while tracking
  // is on.
  setMouseTracking(on);
  if (on) setCursor(Qt::SplitVCursor);
  else if (fragmentMode_) setCursor(Qt::CrossCursor);
  else unsetCursor();
  update();
  if (onSplitLineMoved) onSplitLineMoved();
}

void TPageScreen::ClearSplitLine() {
  if (splitLineY_ < 0) return;
  splitLineY_ = -1;
  update();
  if (onSplitLineMoved) onSplitLineMoved();
}

int32_t TPageScreen::SplitLineRow() const {
  if (!splitMode_ || splitLineY_ < 0 || !viewer_.DocInfo.ViewBitmap) return -1;
  // On an unturned page a line below the page's end reports the last row, PageHeight - 1. The
  // inner max keeps the upper bound from falling under 0, since std::clamp needs ordered bounds.
  return std::clamp(PageRowAt(splitLineY_), 0, std::max(viewer_.DocInfo.PageHeight - 1, 0));
}

// Undoes scroll and scale: with ScrollY 100, y 50 and a scale of 50 the row is (100 + 50) x 100 /
// 50 = 300. A half-turned page counts from its other end.
int32_t TPageScreen::PageRowAt(int32_t y) const {
  const TKXDocInfo& d = viewer_.DocInfo;
  const double scale = ShownScale();
  if (scale <= 0) return -1;
  const int32_t row = static_cast<int32_t>((d.ScrollY + y) * 100.0 / scale);
  return d.RotationIndex == 2 ? d.PageHeight - row : row;
}

double TPageScreen::ShownScale() const {
  const TKXDocInfo& d = viewer_.DocInfo;
  // Page width is worked out from the widget's present width, so it follows a resize: a view 1728
  // wide on a screen of 864 gives 50, and a view narrower than the screen gives 100.
  if (viewer_.IsPageWidthMode() && d.ViewWidth > 0) return 100.0 * std::min(width(), d.ViewWidth) / d.ViewWidth;
  return d.ViewScale;
}

QSize TPageScreen::ShownViewSize() const {
  const TKXDocInfo& d = viewer_.DocInfo;
  if (!viewer_.IsPageWidthMode()) return {d.ViewWidth, d.ViewHeight};
  const int32_t m = std::min(width(), std::max(d.ViewWidth, 1));
  // The height keeps the view's proportions: 1728 x 2200 on a screen 864 wide shows as 864 x 1100.
  // The product is taken in 64 bits so that a long page does not overflow it.
  return {m, d.ViewWidth > 0 ? static_cast<int32_t>(int64_t{m} * d.ViewHeight / d.ViewWidth) : 0};
}

// A shown height of 1100 on a screen of 700 keeps ScrollY in 0..400, and a page that fits is
// pinned to 0. Page width has no sideways scroll, so ScrollX is reset there. Call it after each
// change of an offset.
void TPageScreen::LimitScroll() {
  TKXDocInfo& d = viewer_.DocInfo;
  const QSize shown = ShownViewSize();
  d.ScrollX = viewer_.IsPageWidthMode() ? 0 : std::clamp(d.ScrollX, 0, std::max(shown.width() - width(), 0));
  d.ScrollY = std::clamp(d.ScrollY, 0, std::max(shown.height() - height(), 0));
}

void TPageScreen::AttachScrollBars(QScrollBar* horizontal, QScrollBar* vertical) {
  hBar_ = horizontal;
  vBar_ = vertical;
  // Both pointers must be non-null here. The bars start hidden, and SyncScrollBars shows them at
  // the first paint that needs them.
  for (QScrollBar* bar : {hBar_, vBar_}) {
    bar->hide();
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
      int32_t& offset = bar == hBar_ ? viewer_.DocInfo.ScrollX : viewer_.DocInfo.ScrollY;
      // A value equal to the offset needs no repaint.
      if (offset == value) return;
      offset = value;
      update();
      // The split line stays at its screen row while the page moves under it, so its page row
      // changes and the listener has to be told.
      if (splitLineY_ >= 0 && onSplitLineMoved) onSplitLineMoved();
    });
  }
}

// Copies the offsets to the bars, the opposite way to the valueChanged handlers. It runs from
// paintEvent after LimitScroll, so the offsets already fit the ranges set here.
void TPageScreen::SyncScrollBars() {
  if (!hBar_ || !vBar_) return;
  const TKXDocInfo& d = viewer_.DocInfo;
  const bool shown = isVisible() && d.ViewBitmap && !d.LoadError;
  const QSize view = ShownViewSize();
  const auto follow = [shown](QScrollBar* bar, int32_t extent, int32_t screen, int32_t offset) {
    const bool needed = shown && extent > screen;
    if (needed) {
      // setRange and setValue would otherwise emit valueChanged, and the handler would write a
      // half-updated value back into the scroll offset in the middle of a paint.
      const QSignalBlocker quiet(bar);
      bar->setRange(0, extent - screen);
      bar->setPageStep(screen);
      bar->setSingleStep(40);
      bar->setValue(offset);
    }
    // Showing one bar narrows the screen, which can call for the other: hiding and showing
    // settle in one or two rounds because each only ever takes space away.
    if (bar->isVisible() != needed) bar->setVisible(needed);
  };
  // An extent of 0 never exceeds the screen, which keeps the horizontal bar hidden in page width
  // mode.
  follow(hBar_, viewer_.IsPageWidthMode() ? 0 : view.width(), width(), d.ScrollX);
  follow(vBar_, view.height(), height(), d.ScrollY);
}

void TPageScreen::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // A hidden widget gets no paint events, so SyncScrollBars would not run to take the bars away.
  if (hBar_) hBar_->hide();
  if (vBar_) vBar_->hide();
}

void TPageScreen::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), background_);
  // The window or the view may have changed size since the offsets were set, so they are limited
  // before the bars and the drawing use them.
  if (viewer_.DocInfo.ViewBitmap) LimitScroll();
  SyncScrollBars();
  const TKXDocInfo& d = viewer_.DocInfo;
  if (d.LoadError) {
    const std::vector<std::string> lines = viewer_.LoadErrorLines();
    // Some load errors have no text; the screen then stays plain background.
    if (lines.empty()) return;
    QFont font = painter.font();
    font.setPointSize(14);
    painter.setFont(font);
    painter.setPen(Qt::white);
    QStringList text;
    for (const std::string& line : lines) text << QString::fromStdString(line);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, text.join('\n'));
    return;
  }
  if (!d.ViewBitmap) return;
  const QSize view = BitmapSize(d.ViewBitmap);
  if (viewer_.IsPageWidthMode()) {
    // The rendered page stretched to the screen's width (narrower pages keep their size).
    const double m = std::min(width(), view.width());
    // k is the shown size over the bitmap size, and dividing by it takes screen pixels to bitmap
    // pixels. With k 0.5, ScrollY 100 and a screen 500 high, the source starts at row 200 and
    // covers up to 1000 rows. The target height is then source height x k, so a short rest of the
    // page is not stretched.
    const double k = m / view.width();
    const QRectF source(0, d.ScrollY / k, view.width(), std::min<double>(view.height() - d.ScrollY / k, height() / k));
    kx::DrawPageBitmap(painter, QRectF(0, 0, m, source.height() * k), d.ViewBitmap, source);
    PaintFragment(painter);
    return;
  }
  // Source and target have the same size, so pixels map one to one; both shrink where the view
  // ends before the screen does.
  const int32_t w = std::min(width(), view.width() - d.ScrollX);
  const int32_t h = std::min(height(), view.height() - d.ScrollY);
  if (w > 0 && h > 0) kx::DrawPageBitmap(painter, QRectF(0, 0, w, h), d.ViewBitmap, QRectF(d.ScrollX, d.ScrollY, w, h));
  PaintFragment(painter);
}

void TPageScreen::PaintFragment(QPainter& painter) {
  if (splitMode_ && splitLineY_ >= 0) {
    // XOR with white inverts what lies beneath, which keeps the line visible on black and white
    // alike. The usual mode is put back for whatever is painted next.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.fillRect(QRect(0, splitLineY_, width(), 1), Qt::white);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  }
  if (!fragmentMode_ || !fragment_) return;
  const TKXDocInfo& d = viewer_.DocInfo;
  const TPrintRect r = FragmentOnScreen(*fragment_, viewer_.IsPageWidthMode() ? 0 : d.ScrollX, d.ScrollY, ShownScale());
  // The block shows inverted.
  painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  // The fragment's right and bottom edges are exclusive while a QRect made from two points
  // includes both, hence the - 1: edges 10 and 30 cover columns 10 to 29.
  painter.fillRect(QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)), Qt::white);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

QPoint TPageScreen::LimitedToView(const QPoint& at) const {
  const TKXDocInfo& d = viewer_.DocInfo;
  return {std::clamp(at.x(), 0, std::max(d.ViewWidth, 0)), std::clamp(at.y(), 0, std::max(d.ViewHeight, 0))};
}

void TPageScreen::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  if (splitMode_) {
    const int32_t y = static_cast<int32_t>(event->position().y());
    if (viewer_.DocInfo.ViewBitmap && onSplitRow) onSplitRow(PageRowAt(y));
    return;
  }
  dragging_ = true;
  dragStart_ = event->position().toPoint();
  if (fragmentMode_) {
    const QPoint at = LimitedToView(dragStart_);
    // Starts as an empty rectangle at the press. Only the right and bottom edges follow the mouse,
    // so they may end up smaller than left and top; FragmentInPage puts them in order.
    drawn_ = {at.x(), at.y(), at.x(), at.y()};
    fragmentMoved_ = false;
    return;
  }
  setCursor(Qt::ClosedHandCursor);
}

void TPageScreen::mouseMoveEvent(QMouseEvent* event) {
  if (splitMode_) {
    splitLineY_ = static_cast<int32_t>(event->position().y());
    update();
    if (onSplitLineMoved) onSplitLineMoved();
    return;
  }
  if (!dragging_ || !(event->buttons() & Qt::LeftButton) || !viewer_.DocInfo.ViewBitmap) return;
  TKXDocInfo& d = viewer_.DocInfo;
  const QPoint at = event->position().toPoint();
  if (fragmentMode_) {
    const QPoint corner = LimitedToView(at);
    drawn_.right = corner.x();
    drawn_.bottom = corner.y();
    // The block is kept in page pixels, not screen pixels, so it stays on the same part of the
    // page when the view scrolls or the scale changes.
    fragment_ = FragmentInPage(drawn_, viewer_.IsPageWidthMode() ? 0 : d.ScrollX, d.ScrollY, ShownScale());
    lastFragment_ = fragment_;
    fragmentMoved_ = true;
    update();
    return;
  }
  const bool wider = !viewer_.IsPageWidthMode() && d.ViewWidth > width();
  const bool higher = d.ViewHeight > height();
  // The page follows the hand: a move from y 300 to 280 adds 20 to ScrollY. dragStart_ then moves
  // to the current point, so each event adds just its own step.
  if (wider) d.ScrollX += dragStart_.x() - at.x();
  if (higher) d.ScrollY += dragStart_.y() - at.y();
  if (!wider && !higher) setCursor(Qt::ForbiddenCursor);
  dragStart_ = at;
  LimitScroll();
  update();
}

void TPageScreen::mouseReleaseEvent(QMouseEvent*) {
  dragging_ = false;
  if (splitMode_) return;
  if (fragmentMode_) {
    // A click that drew nothing keeps the block drawn last.
    if (!fragmentMoved_) fragment_ = lastFragment_;
    update();
    return;
  }
  unsetCursor();
}

void TPageScreen::wheelEvent(QWheelEvent* event) {
  TKXDocInfo& d = viewer_.DocInfo;
  if (!d.ViewBitmap || !d.FaxMode || d.MultiView || fragmentMode_) return;
  event->accept();
  if (d.ViewHeight <= height()) return;
  // Turning the wheel up gives a positive delta and so lowers the offset; a common wheel notch is
  // 120, which scrolls 120 pixels.
  d.ScrollY -= event->angleDelta().y();
  LimitScroll();
  update();
  if (splitLineY_ >= 0 && onSplitLineMoved) onSplitLineMoved();
}

void TPageScreen::keyPressEvent(QKeyEvent* event) {
  TKXDocInfo& d = viewer_.DocInfo;
  // Keys not used here go to the base class, which ignores them so that the parent can take them.
  // The keypad modifier is let through because arrow keys can carry it.
  if (!d.ViewBitmap || !d.FaxMode || d.MultiView || event->modifiers() & ~Qt::KeypadModifier) {
    QWidget::keyPressEvent(event);
    return;
  }
  constexpr int32_t kStep = 40;
  // A page step leaves 40 pixels of the old view in sight: 660 on a screen 700 high. On a very low
  // screen it is still one line step.
  const int32_t page = std::max(height() - kStep, kStep);
  switch (event->key()) {
    case Qt::Key_Up: d.ScrollY -= kStep; break;
    case Qt::Key_Down: d.ScrollY += kStep; break;
    case Qt::Key_Left: d.ScrollX -= kStep; break;
    case Qt::Key_Right: d.ScrollX += kStep; break;
    case Qt::Key_PageUp: d.ScrollY -= page; break;
    case Qt::Key_PageDown: d.ScrollY += page; break;
    case Qt::Key_Home: d.ScrollY = 0; break;
    // Overshoots on purpose; LimitScroll below brings it back to the last full screen. The other
    // steps rely on the same call at both ends.
    case Qt::Key_End: d.ScrollY = std::max(d.ViewHeight, 0); break;
    default: QWidget::keyPressEvent(event); return;
  }
  event->accept();
  LimitScroll();
  update();
  if (splitLineY_ >= 0 && onSplitLineMoved) onSplitLineMoved();
}

TFilmStrip::TFilmStrip(TPageViewer& viewer, QWidget* parent) : QWidget(parent), viewer_(viewer) {
  setObjectName("pbFilm");
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Moves without a button are needed for the page number in the tooltip.
  setMouseTracking(true);
  setFixedWidth(kFilmCellWidth + 8);
  SetBackground(QColor(0x34, 0x4B, 0x3C));
}

void TFilmStrip::SetBackground(const QColor& color) {
  background_ = color;
  update();
}

void TFilmStrip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), background_);
  TKXDocInfo& d = viewer_.DocInfo;
  if (d.Thumbnails.empty() || d.FilmTop < 1) return;
  const int32_t bottom = height() - 2;
  int32_t y = 1;
  // Pages count from 1 and the vector from 0. With a strip 300 high, bottom is 298 and cells 97
  // high start at 1, 101 and 201; the third ends exactly at 298 and still counts as whole.
  for (int32_t i = d.FilmTop; i <= static_cast<int32_t>(d.Thumbnails.size()) && y < bottom; ++i) {
    const HBITMAP thumbnail = d.Thumbnails[i - 1];
    const QSize size = BitmapSize(thumbnail);
    int32_t h = size.isValid() ? size.height() : kFilmCellHeight;
    if (size.isValid()) {
      kx::DrawPageBitmap(painter, QRectF(2, y, size.width(), size.height()), thumbnail);
    } else {
      painter.setPen(QPen(Qt::red, 1));
      painter.drawRect(2, y, kFilmCellWidth + 2, kFilmCellHeight + 2);
    }
    if (i == d.CurrentPage && size.isValid()) PaintSplitMark(painter, y, size.height());
    // A cell that runs past the edge gets a shortened frame and does not become FilmLastFull, so
    // the wheel handler can tell that choosing it must move the strip.
    if (y + h > bottom) h = bottom - y;
    else d.FilmLastFull = i;
    painter.setPen(QPen(i == d.CurrentPage ? QColor(Qt::blue) : background_, 2));
    painter.drawPolyline(QPolygon({QPoint(0, y), QPoint(75, y - 1), QPoint(75, y + h + 1), QPoint(1, y + h + 1), QPoint(0, y)}));
    if (i == 1 && FirstPageIsCover) {
      painter.setPen(Qt::blue);
      painter.drawText(QRect(2, y, kFilmCellWidth + 2, h), Qt::AlignCenter | Qt::TextWordWrap,
                       kx::LangText("Титульный лист", "csdCoverPage", kx::lsMovraFax));
    }
    y += h + 3;
  }
}

void TFilmStrip::PaintSplitMark(QPainter& painter, int32_t cellTop, int32_t cellHeight) {
  const int32_t row = SplitRow ? SplitRow() : -1;
  const int32_t pageHeight = viewer_.DocInfo.PageHeight;
  if (row < 0 || pageHeight <= 0) return;
  // The thumbnail is the page reduced; the mark stands where the line cuts it, shown inverted.
  const int32_t m = cellTop + static_cast<int32_t>(int64_t{row} * cellHeight / pageHeight);
  painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  painter.fillRect(QRect(2, m, kFilmCellWidth + 1, 1), Qt::white);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// Walks the cells with the heights and gap of 3 that paintEvent uses; change them together. With
// cells 97 high from page 1, y 150 is past 99 but under 199, so it is page 2. A y in a gap belongs
// to the cell below, and one under the document's last page to that page. A single page gives 0,
// as there is nothing to choose.
int32_t TFilmStrip::FilmPageAt(int32_t y) const {
  const TKXDocInfo& d = viewer_.DocInfo;
  const int32_t count = static_cast<int32_t>(d.Thumbnails.size());
  if (count < 2 || d.FilmTop > count) return 0;
  int32_t top = 2;
  for (int32_t page = d.FilmTop;; ++page) {
    if (page > count) return 0;
    const QSize size = BitmapSize(d.Thumbnails[page - 1]);
    const int32_t h = size.isValid() ? size.height() : kFilmCellHeight;
    if (y < top + h) return page;
    top += h + 3;
    if (page + 1 > d.PageCount) return page;
  }
}

void TFilmStrip::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || event->modifiers() != Qt::NoModifier) return;
  const int32_t page = FilmPageAt(static_cast<int32_t>(event->position().y()));
  if (page > 0 && page != viewer_.DocInfo.CurrentPage && onPageChosen) onPageChosen(page);
}

void TFilmStrip::wheelEvent(QWheelEvent* event) {
  TKXDocInfo& d = viewer_.DocInfo;
  event->accept();
  const int delta = event->angleDelta().y();
  int32_t page = d.CurrentPage;
  if (delta < 0 && d.CurrentPage < d.PagesLoaded) ++page;
  else if (delta > 0 && d.CurrentPage >= 2) --page;
  if (page == d.CurrentPage) return;
  // Moves the strip before the callback runs: up to the page when it lies above the top, or down
  // one cell when it lies past the last whole one. CurrentPage is left to the callback.
  if (page < d.FilmTop) d.FilmTop = page;
  else if (page > d.FilmLastFull && d.FilmLastFull > 0) ++d.FilmTop;
  d.FilmTop = std::max(d.FilmTop, 1);
  if (onPageChosen) onPageChosen(page);
}

void TFilmStrip::mouseMoveEvent(QMouseEvent* event) {
  const QString hint = kx::LangText("Страница", "csdViewPage", kx::lsMovraFax) + " " +
                       QString::number(FilmPageAt(static_cast<int32_t>(event->position().y())));
  if (toolTip() != hint) setToolTip(hint);
}

}  // namespace kxmanager
