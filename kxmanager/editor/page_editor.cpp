/*
 * Edits a fax page bitmap through a scaled copy, Display. Mouse points come in display pixels and
 * ToPage turns them into page pixels; pen and eraser paint on the page at once, while lines, boxes
 * and selections are previewed by PaintOverlay and take effect on release. Painting goes through
 * PaintOnPage, which cuts out a part, draws on it, writes it back and refreshes that part of
 * Display. A selection floats above the page until CommitPending pastes it. Changes are undone
 * from a ring of page snapshots, so a snapshot has to be pushed before the page is touched.
 */
#include "kxmanager/editor/page_editor.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "kxmanager/editor/page_pixels.h"
#include "client/kxcovpg/cover_render.h"
#include "platform/codepage/codepage.h"
#include "platform/gdi/bitmap.h"

namespace kxmanager {

int Sign(int value) { return (value > 0) - (value < 0); }

// Returns the end point that Shift allows. A line snaps to the nearest of horizontal, vertical and
// diagonal: from (0,0), the point (10,3) lies at 17 degrees and becomes (10,0), while (10,6) at 31
// degrees becomes (10,10). Boxes take the longer side for both, which makes them square; other
// tools keep the point.
QPoint ShiftConstraint(int tool, const QPoint& start, const QPoint& point) {
  const int dx = point.x() - start.x(), dy = point.y() - start.y();
  const int m = std::max(std::abs(dx), std::abs(dy));
  const QPoint diagonal(start.x() + Sign(dx) * m, start.y() + Sign(dy) * m);
  if (tool == dtLine) {
    constexpr double pi = std::numbers::pi;
    // The absolute value folds upward and downward lines together, so the angle runs from 0 to pi
    // and three sectors are enough.
    const double a = std::abs(std::atan2(static_cast<double>(dy), static_cast<double>(dx)));
    if (a < pi / 8 || a >= 7 * pi / 8) return {point.x(), start.y()};
    if (a >= 3 * pi / 8 && a < 5 * pi / 8) return {start.x(), point.y()};
    return diagonal;
  }
  if (tool == dtRect || tool == dtRound || tool == dtRoundRect) return diagonal;
  return point;
}

namespace {

Qt::PenStyle QtPenStyle(int style) {
  switch (style) {
    case psDash: return Qt::DashLine;
    case psDot: return Qt::DotLine;
    case psDashDot: return Qt::DashDotLine;
    case psDashDotDot: return Qt::DashDotDotLine;
    case psClear: return Qt::NoPen;
    default: return Qt::SolidLine;
  }
}

// The rectangle Windows fills from a start to an end corner: the right and bottom edges are out.
QRect WindowsRect(const QPoint& a, const QPoint& b) {
  // The corners may come in either order: (10,5) and (4,9) give the top left (4,5) and the size 6
  // by 4, so columns 4 to 9. Equal coordinates give an empty rectangle.
  return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
               QSize(std::abs(a.x() - b.x()), std::abs(a.y() - b.y())));
}

}  // namespace

void PaintShape(QPainter& painter, int tool, const QPoint& start, const QPoint& end, const TShapeStyle& style) {
  // Without smoothing the edges get no in-between shades, which a black and white page could not
  // hold.
  painter.setRenderHint(QPainter::Antialiasing, false);
  QPen pen(QColor::fromRgb(style.penColor), std::max(style.width, 1), QtPenStyle(style.penStyle), Qt::RoundCap,
           Qt::RoundJoin);
  // A pen of width 0 is cosmetic in Qt: one pixel wide whatever the painter's scale.
  if (style.width <= 1) pen.setWidth(0);
  QBrush brush = style.brushStyle == bsSolid ? QBrush(QColor::fromRgb(style.brushColor)) : QBrush(Qt::NoBrush);
  const QRect box = WindowsRect(start, end);
  // Qt's outline of (x, y, w, h) covers w + 1 pixels: one less gives Windows' extent.
  const QRect outline(box.topLeft(), QSize(box.width() - 1, box.height() - 1));
  switch (tool) {
    case dtPen:
      // A stroke arrives as many short segments, and a dash pattern would start afresh in each of
      // them.
      pen.setStyle(Qt::SolidLine);
      painter.setPen(pen);
      if (start == end) painter.drawPoint(start);
      else painter.drawLine(start, end);
      break;
    case dtLine:
      painter.setPen(pen);
      painter.drawLine(start, end);
      break;
    case dtRect:
    case dtRound:
    case dtRoundRect:
    case dtSelection:
      if (box.width() < 1 || box.height() < 1) break;
      // The selection frame ignores the chosen line style and fill: it is a thin dashed outline
      // with nothing painted inside.
      if (tool == dtSelection) {
        pen = QPen(QColor::fromRgb(style.penColor), 0, Qt::DashLine);
        brush = Qt::NoBrush;
      }
      painter.setPen(pen);
      painter.setBrush(brush);
      // The corner radii are a quarter of the sides: a box 40 wide and 20 high gets 10 and 5.
      if (tool == dtRound) painter.drawEllipse(outline);
      else if (tool == dtRoundRect)
        painter.drawRoundedRect(outline, std::abs((start.x() - end.x()) / 2) / 2.0,
                                std::abs((start.y() - end.y()) / 2) / 2.0);
      else painter.drawRect(outline);
      break;
    default:
      break;
  }
}

// Whitens what a square of side c sweeps as its top left corner goes from s to e.
void PaintEraserPath(QPainter& painter, QPoint s, QPoint e, int c) {
  painter.setRenderHint(QPainter::Antialiasing, false);
  // The white outline adds one pixel to the right and below, so the path is c + 1 pixels wide,
  // like the square MouseDown wipes at the first press.
  painter.setPen(QPen(Qt::white, 0));
  painter.setBrush(Qt::white);
  // A stroke up and to the left covers the same area as its reverse, so the ends are swapped to
  // make s the upper left one.
  if (s.x() >= e.x() && s.y() >= e.y()) std::swap(s, e);
  // With s (0,0), e (10,6) and c 4 the corners are (4,0), (14,6), (14,10), (10,10), (0,4) and
  // (0,0): both squares and the band between them.
  if (s.x() <= e.x() && s.y() <= e.y())
    painter.drawPolygon(QPolygon({QPoint(s.x() + c, s.y()), QPoint(e.x() + c, e.y()), QPoint(e.x() + c, e.y() + c),
                                  QPoint(e.x(), e.y() + c), QPoint(s.x(), s.y() + c), s}));
  if (s.x() <= e.x() && s.y() >= e.y()) std::swap(s, e);
  if (e.x() <= s.x() && s.y() <= e.y())
    painter.drawPolygon(QPolygon({s, e, QPoint(e.x() + c, e.y()), QPoint(e.x() + c, e.y() + c),
                                  QPoint(s.x() + c, s.y() + c), QPoint(s.x(), s.y() + c)}));
}

// ---- undo ring ------------------------------------------------------------------------------------

void TUndoRing::Reset() {
  for (HBITMAP& slot : slots_) {
    if (slot) platform::DeleteBitmap(slot);
    slot = 0;
  }
  UndoCount = RedoCount = ChangeCount = 0;
}

// Stores a copy of the page as the newest snapshot in slot 0; older ones move up one slot and the
// fourth is dropped. It must run before the change it is meant to undo.
void TUndoRing::Push(HBITMAP page) {
  // A new change ends the line of undone ones, so nothing can be redone after it.
  RedoCount = 0;
  ++ChangeCount;
  if (UndoCount < 4) ++UndoCount;
  // The last slot must be freed before the rotation brings it to slot 0, where its handle is
  // overwritten.
  if (slots_[3]) platform::DeleteBitmap(slots_[3]);
  std::rotate(slots_.rbegin(), slots_.rbegin() + 1, slots_.rend());
  // The snapshot keeps the page's depth, so a colour page comes back in colour.
  slots_[0] = CopyPageBitmap(page);
}

// The page receives its own copy, so the ring goes on owning the snapshot. The old page is deleted
// only once the copy exists; when copying fails the page stays as it was.
bool TUndoRing::Replace(HBITMAP& page, HBITMAP snapshot) {
  if (!snapshot) return false;
  const HBITMAP copy = CopyPageBitmap(snapshot);
  if (!copy) return false;
  if (page) platform::DeleteBitmap(page);
  page = copy;
  return true;
}

bool TUndoRing::UndoStep(HBITMAP& page) {
  if (UndoCount == 0) return false;
  --UndoCount, ++RedoCount, --ChangeCount;
  Replace(page, slots_[0]);
  // The snapshot just used moves to the last slot, where the redo side of the ring grows.
  std::rotate(slots_.begin(), slots_.begin() + 1, slots_.end());
  return true;
}

bool TUndoRing::RedoStep(HBITMAP& page) {
  if (RedoCount == 0) return false;
  --RedoCount, ++UndoCount, ++ChangeCount;
  // After turning back, slot 0 holds the state being left and slot 3 the one that followed it.
  // With A shown and the slots (-, -, B, A), the turn gives (A, -, -, B) and B is restored.
  std::rotate(slots_.rbegin(), slots_.rbegin() + 1, slots_.rend());
  Replace(page, slots_[3]);
  return true;
}

// Modes 0 and 2 are quarter turns clockwise and counter-clockwise, 1 is a half turn, 3 swaps top
// and bottom, and other values mirror left and right. In mode 0 a picture 3 wide and 2 high
// becomes 2 by 3, and its top left pixel (0,0) lands at (1,0), the top right.
QImage RotateFlip(const QImage& picture, int mode) {
  // With 32 bits a pixel, each pixel can be moved as one QRgb; the result has this format whatever
  // came in.
  const QImage in = picture.convertToFormat(QImage::Format_RGB32);
  const int w = in.width(), h = in.height();
  const bool turned = mode == 0 || mode == 2;
  QImage out(turned ? h : w, turned ? w : h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(in.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      QPoint to;
      switch (mode) {
        case 0: to = {h - 1 - y, x}; break;
        case 1: to = {w - 1 - x, h - 1 - y}; break;
        case 2: to = {y, w - 1 - x}; break;
        case 3: to = {x, h - 1 - y}; break;
        default: to = {w - 1 - x, y}; break;
      }
      reinterpret_cast<QRgb*>(out.scanLine(to.y()))[to.x()] = line[x];
    }
  }
  return out;
}

// ---- the editor -----------------------------------------------------------------------------------

TPageEditor::~TPageEditor() {
  if (PageBitmap) platform::DeleteBitmap(PageBitmap);
}

// The editor takes ownership of the bitmap and frees the one it had, unless it is the same handle.
// Snapshots and the selection belong to the old page, so they go too.
void TPageEditor::SetPage(HBITMAP page) {
  if (PageBitmap && PageBitmap != page) platform::DeleteBitmap(PageBitmap);
  PageBitmap = page;
  ColorPage = PageDepth(page) > 1;
  Undo.Reset();
  Selection = TSelectedRect();
  Drawing = false;
  selectionDragging_ = false;
  EditSaved = true;
  RebuildDisplay();
}

QSize TPageEditor::PageSizePx() const { return PageSize(PageBitmap); }

void TPageEditor::SetZoom(int index) {
  ZoomIndex = std::clamp(index, 0, kEditZoomSteps - 1);
  RebuildDisplay();
}

void TPageEditor::RebuildDisplay() {
  const QSize size = PageSizePx();
  if (size.isEmpty()) {
    Display = QImage();
    Notify();
    return;
  }
  // At index 2 the divisor is 4: a page of 1728 by 2339 is shown as 432 by 585, and ScaleY becomes
  // 2339 / 585 = 3.998 rather than 4, so the last display row still maps to the page's end.
  const int s = 1 << ZoomIndex;
  // The display is the page divided by 2^k, each side rounded; the scales map it back.
  const int width = std::max(static_cast<int>(std::lround(double(size.width()) / s)), 1);
  const int height = std::max(static_cast<int>(std::lround(double(size.height()) / s)), 1);
  ScaleX = double(size.width()) / width;
  ScaleY = double(size.height()) / height;
  const QImage page = PagePart(PageBitmap, QRect(QPoint(0, 0), size));
  Display = s == 1 ? page : page.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  Notify();
}

// Redraws only the display pixels that a changed page area touches. On this path it sends no
// notification, so callers call Notify when they are done.
void TPageEditor::RefreshDisplay(const QRect& pageArea) {
  if (Display.isNull()) return RebuildDisplay();
  const int s = 1 << ZoomIndex;
  const QSize size = PageSizePx();
  // The part widened to whole display pixels.
  const int left = std::max(pageArea.left(), 0) / s * s, top = std::max(pageArea.top(), 0) / s * s;
  // At divisor 4 an area with columns 5 to 9 grows to 4 up to, but not including, 12; the page's
  // edge cuts it off.
  const int right = std::min((pageArea.right() / s + 1) * s, size.width());
  const int bottom = std::min((pageArea.bottom() / s + 1) * s, size.height());
  if (right <= left || bottom <= top) return;
  QImage part = PagePart(PageBitmap, QRect(left, top, right - left, bottom - top));
  if (s > 1)
    part = part.scaled(std::max(part.width() / s, 1), std::max(part.height() / s, 1), Qt::IgnoreAspectRatio,
                       Qt::SmoothTransformation);
  QPainter painter(&Display);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(QPoint(left / s, top / s), part);
}

QPoint TPageEditor::ToPage(const QPoint& display) const {
  return {static_cast<int>(std::lround(display.x() * ScaleX)), static_cast<int>(std::lround(display.y() * ScaleY))};
}

// Each side is at least one display pixel, so a tiny area does not vanish when zoomed out.
QRect TPageEditor::ToDisplay(const QRect& page) const {
  const QPoint a(static_cast<int>(std::lround(page.left() / ScaleX)), static_cast<int>(std::lround(page.top() / ScaleY)));
  return QRect(a, QSize(std::max(1, static_cast<int>(std::lround(page.width() / ScaleX))),
                        std::max(1, static_cast<int>(std::lround(page.height() / ScaleY)))));
}

// The area has to include the pen's thickness, since whatever draw paints outside it is lost. An
// area wholly off the page does nothing.
void TPageEditor::PaintOnPage(const QRect& area, const std::function<void(QPainter&)>& draw) {
  const QRect part = area.intersected(QRect(QPoint(0, 0), PageSizePx()));
  if (part.isEmpty()) return;
  QImage picture = PagePart(PageBitmap, part);
  {
    QPainter painter(&picture);
    // Lets draw work in page coordinates although the picture starts at the part's corner.
    painter.translate(-part.topLeft());
    draw(painter);
  }
  PutPagePart(PageBitmap, part.topLeft(), picture);
  RefreshDisplay(part);
}

// Choosing a tool, even the current one, finishes pending text and pastes a floating selection.
void TPageEditor::SelectTool(int tool) {
  DrawingTool = std::clamp(tool, 0, kToolCount - 1);
  CommitPending();
  Notify();
}

void TPageEditor::PushUndo() { Undo.Push(PageBitmap); }

void TPageEditor::MouseDown(QPoint point, bool, bool ctrl) {
  if (!PictureTools || !PageBitmap) return;
  // A press inside the selection drags it, whatever tool is chosen.
  if (Selection.Visible && SelectionDisplayRect().contains(point)) {
    selectionDragging_ = true;
    dragAnchor_ = point;
    // While the selection still lies over the pixels it was taken from, Ctrl leaves them there and
    // so drags a copy; otherwise Lift whitens them once.
    if (Selection.OverSource) {
      if (ctrl) Selection.LiftPending = false;
      if (Selection.LiftPending) Lift();
    }
    Notify();
    return;
  }
  const int tool = DrawingTool;
  // The snapshot precedes the tool's first pixel, and the later parts of the stroke add none, so a
  // whole stroke is one undo step.
  if (tool != dtSelection && tool != dtStamp) PushUndo();
  if (tool != dtStamp && tool != dtText) CommitPending();
  PageStartPoint = ToPage(point);
  EditSaved = false;
  StartPoint = CurrentPoint = point;
  TShapeStyle style = Style;
  style.width = LineWidth;
  // Room for the round pen tip on all sides: a width of 3 gives 11 by 11 pixels centred on the
  // point.
  const QRect margin(PageStartPoint - QPoint(LineWidth + 2, LineWidth + 2), QSize(2 * LineWidth + 5, 2 * LineWidth + 5));
  switch (tool) {
    case dtPen:
      PaintOnPage(margin, [&](QPainter& p) { PaintShape(p, dtPen, PageStartPoint, PageStartPoint, style); });
      break;
    case dtEraser: {
      // The eraser's size is in display pixels, so it looks the same at each zoom: size 8 at scale
      // 4 wipes a square of 33 page pixels.
      const int k = static_cast<int>(std::lround(EraserSize * ScaleX));
      const QRect square(PageStartPoint, QSize(k + 1, k + 1));
      PaintOnPage(square, [&](QPainter& p) { p.fillRect(square, Qt::white); });
      break;
    }
    case dtFill: {
      // Filling is complete at the press and uses the pen colour; Drawing stays false, so moves
      // and the release do nothing more.
      const QRect changed = FloodFillPage(PageBitmap, PageStartPoint.x(), PageStartPoint.y(), Style.penColor);
      if (!changed.isEmpty()) RefreshDisplay(changed);
      Notify();
      return;
    }
    // Nothing is painted here. The snapshot taken above matters for a label, as RenderTextLabel
    // pushes none itself.
    case dtText:
      return;
    default:
      break;
  }
  Drawing = true;
  Notify();
}

void TPageEditor::MouseMove(QPoint point, bool shift, bool ctrl) {
  // The limit is the width itself, not width - 1: the end of a rectangle is exclusive, so this is
  // what lets it take in the last column.
  point.setX(std::clamp(point.x(), 0, Display.width()));
  point.setY(std::clamp(point.y(), 0, Display.height()));
  if (selectionDragging_) {
    // The press has already decided between moving and copying, so copy is passed as true to keep
    // MoveSelection from lifting again. The anchor follows the pointer, which makes each delta the
    // step since the last move.
    MoveSelection(point - dragAnchor_, true);
    dragAnchor_ = point;
    (void)ctrl;
    return;
  }
  if (!Drawing) return;
  const int tool = DrawingTool;
  if (tool == dtPen || tool == dtEraser) {
    const QPoint pageEnd = ToPage(point);
    TShapeStyle style = Style;
    style.width = LineWidth;
    const int k = static_cast<int>(std::lround(EraserSize * ScaleX));
    // Covers the thicker of pen and eraser, as one area serves both tools.
    const int reach = std::max(LineWidth, k) + 2;
    const QRect area = WindowsRect(PageStartPoint, pageEnd).adjusted(-reach, -reach, reach + 1, reach + 1);
    const QPoint from = PageStartPoint;
    PaintOnPage(area, [&](QPainter& p) {
      if (tool == dtPen) PaintShape(p, dtPen, from, pageEnd, style);
      else PaintEraserPath(p, from, pageEnd, k);
    });
    // The next segment starts where this one ended, which keeps the stroke joined.
    PageStartPoint = pageEnd;
    StartPoint = point;
  }
  // The range test relies on the shape tools lying together from dtLine to dtRoundRect in the tool
  // numbering.
  CurrentPoint = shift && tool >= dtLine && tool <= dtRoundRect ? ShiftConstraint(tool, StartPoint, point) : point;
  Notify();
}

void TPageEditor::MouseUp(QPoint point, bool shift, bool) {
  point.setX(std::clamp(point.x(), 0, Display.width()));
  point.setY(std::clamp(point.y(), 0, Display.height()));
  if (selectionDragging_) {
    selectionDragging_ = false;
    Selection.Moved = true;
    Notify();
    return;
  }
  if (!Drawing) return;
  Drawing = false;
  const int tool = DrawingTool;
  const QPoint P = ToPage(point);
  if (tool == dtSelection) {
    // Less than two display pixels in either direction counts as a click and selects nothing.
    if (std::abs(point.x() - StartPoint.x()) < 2 || std::abs(point.y() - StartPoint.y()) < 2) {
      Notify();
      return;
    }
    const QRect area = WindowsRect(PageStartPoint, P).intersected(QRect(QPoint(0, 0), PageSizePx()));
    Selection = TSelectedRect();
    Selection.Content = PagePart(PageBitmap, area);
    Selection.PageX = area.left();
    Selection.PageY = area.top();
    Selection.Visible = !Selection.Content.isNull();
    // The selected pixels are still on the page too; they are whitened only when the selection is
    // lifted.
    Selection.OverSource = true;
    Notify();
    return;
  }
  // The constraint is worked out again in page pixels, since the previewed end point is in display
  // pixels.
  const QPoint pageEnd = shift && tool >= dtLine && tool <= dtRoundRect ? ShiftConstraint(tool, PageStartPoint, P) : P;
  TShapeStyle style = Style;
  style.width = LineWidth;
  const int reach = LineWidth + 2;
  const QRect area = WindowsRect(PageStartPoint, pageEnd).adjusted(-reach, -reach, reach + 1, reach + 1);
  const QPoint from = PageStartPoint;
  if (tool == dtPen || (tool >= dtLine && tool <= dtRoundRect))
    PaintOnPage(area, [&](QPainter& p) { PaintShape(p, tool, from, pageEnd, style); });
  else if (tool == dtEraser) {
    const int k = static_cast<int>(std::lround(EraserSize * ScaleX));
    // The reach above counts only the line width, so the area grows by the eraser's size as well.
    PaintOnPage(area.adjusted(-k, -k, k, k), [&](QPainter& p) { PaintEraserPath(p, from, pageEnd, k); });
  }
  Notify();
}

// Draws in display coordinates and leaves the page alone, so it can run as often as the view needs
// repainting.
void TPageEditor::PaintOverlay(QPainter& painter) const {
  if (Selection.Visible) {
    const QRect r = SelectionDisplayRect();
    painter.save();
    // Multiplying leaves the page visible through white, which previews what PasteSelection does
    // with transparent content.
    if (Transparent) painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, ZoomIndex > 0);
    painter.drawImage(r, Selection.Content);
    painter.restore();
    painter.setPen(QPen(QColor(192, 192, 192), 0, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    // Qt's outline is one pixel larger than its rectangle, so this frame runs just outside the
    // content and hides none of it.
    painter.drawRect(r.adjusted(-1, -1, 0, 0));
  }
  if (!Drawing) return;
  const int tool = DrawingTool;
  if (tool < dtLine || (tool > dtRoundRect && tool != dtSelection)) return;
  TShapeStyle style = Style;
  // The line width is in page pixels: 8 at scale 4 previews as 2, and thin lines stay at least 1.
  style.width = std::max(1, static_cast<int>(std::lround(LineWidth / ScaleX)));
  if (tool == dtSelection) style.penColor = qRgb(0, 0, 0);
  PaintShape(painter, tool, StartPoint, CurrentPoint, style);
}

// For page B with snapshot A, the first undo pushes B, giving (B, A). One step takes B straight
// back out, and the next restores A, leaving B in the ring for redo. Further undos need only the
// single step.
void TPageEditor::ActionUndo() {
  if (!CanUndo()) return;
  if (Undo.RedoCount == 0) {
    // The page as it is now goes into the ring first, so that redo can bring it back.
    if (Selection.Visible) PasteSelection();
    Undo.Push(PageBitmap);
    Undo.UndoStep(PageBitmap);
    // The step above merely returned the page just pushed, so it must not count as something to
    // redo.
    --Undo.RedoCount;
  }
  Undo.UndoStep(PageBitmap);
  // ChangeCount rises with each push or redo and falls with each undo; at zero the page is back at
  // its saved state.
  EditSaved = Undo.ChangeCount == 0;
  // The options may have changed the depth the snapshot has.
  ColorPage = PageDepth(PageBitmap) > 1;
  Selection = TSelectedRect();
  RebuildDisplay();
}

void TPageEditor::ActionRedo() {
  if (!CanRedo()) return;
  Undo.RedoStep(PageBitmap);
  EditSaved = Undo.ChangeCount == 0;
  ColorPage = PageDepth(PageBitmap) > 1;
  RebuildDisplay();
}

QRect TPageEditor::SelectionDisplayRect() const { return ToDisplay(Selection.PageRect()); }

int TPageEditor::PageDpiY() const {
  BitmapSize dimension{};
  if (PageBitmap) platform::GetBitmapDimension(PageBitmap, &dimension);
  // The low 24 bits hold ten times the resolution: 1960 gives 196, or 98 when bit 24 marks doubled
  // rows. A missing value falls back to 196.
  int dpiY = (dimension.cy & 0xFFFFFF) / 10;
  // A normal page whose rows are stored twice counts at its own resolution.
  if (dimension.cy & (1 << 24)) dpiY /= 2;
  return dpiY > 0 ? dpiY : 196;
}

// Draws the label as a cover-page text field straight onto the page bitmap. The area is in page
// pixels, and empty text leaves the page untouched.
void TPageEditor::RenderTextLabel(const QRect& area, const std::string& text, const std::string& fontName,
                                  int fontSize, uint32_t fontStyle, uint32_t format) {
  if (text.empty() || !PageBitmap) return;
  kx::TCoverField field;
  kx::TCoverFieldAttributes& a = field.attributes;
  a.kind = kx::cfkText;
  a.left = area.left(), a.top = area.top(), a.width = area.width(), a.height = area.height();
  a.transparent = Transparent ? 1 : 0;
  a.format = format;
  const std::string face = platform::Utf8ToCp1251(fontName);
  // A long name is cut one byte short of the array's size.
  std::memcpy(a.fontName, face.data(), std::min(face.size(), sizeof a.fontName - 1));
  a.fontSize = fontSize;
  a.fontStyle = fontStyle;
  a.charset = 204;
  field.text = text;
  // The field stores red in the lowest byte and blue in the third, the reverse of QRgb, so pure
  // red becomes 0x0000FF.
  field.textColour = qRed(Style.penColor) | qGreen(Style.penColor) << 8 | uint32_t(qBlue(Style.penColor)) << 16;
  field.backColour = qRed(Style.brushColor) | qGreen(Style.brushColor) << 8 | uint32_t(qBlue(Style.brushColor)) << 16;
  const kx::TCoverValueTexts values(nullptr, kx::TCoverPlaceholders{}, kx::TFormatSettings{}, kx::TDateTime{});
  kx::DrawCoverFields(PageBitmap, PageDpiY(), {field}, values);
  EditSaved = false;
  RefreshDisplay(area);
  Notify();
}

// Settles whatever still floats: pending text first, then the selection. The snapshot comes before
// the paste, so undo takes the pasted picture off again.
void TPageEditor::CommitPending() {
  if (PendingText) PendingText();
  if (!Selection.Visible) return;
  PushUndo();
  PasteSelection();
  DropSelection();
}

void TPageEditor::FloatPicture(const QImage& picture, QPoint at) {
  if (picture.isNull()) return;
  CommitPending();
  Selection = TSelectedRect();
  // The picture takes the page's depth now, so what floats already looks as it will when pasted.
  Selection.Content = ColorPage ? picture.convertToFormat(QImage::Format_RGB32) : BlackAndWhite(picture);
  Selection.PageX = at.x();
  Selection.PageY = at.y();
  Selection.Visible = true;
  // The picture did not come from this page, so moving it must not whiten anything beneath.
  Selection.LiftPending = false;
  EditSaved = false;
  Notify();
}

void TPageEditor::ClearUnderSelection() {
  const QRect area = Selection.PageRect();
  PaintOnPage(area, [&](QPainter& p) { p.fillRect(area, Qt::white); });
}

// Writes the content at its place but takes no snapshot and leaves the selection visible; callers
// see to both. Parts beyond the page's edge are cut off.
void TPageEditor::PasteSelection() {
  if (Selection.Content.isNull()) return;
  const QRect area = Selection.PageRect();
  QImage content = Selection.Content;
  if (Transparent) {
    // White parts leave the page as it is.
    content = content.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < content.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(content.scanLine(y));
      // Only pure white turns transparent; a near-white 0xFEFEFE stays opaque.
      for (int x = 0; x < content.width(); ++x)
        if ((line[x] & 0xFFFFFF) == 0xFFFFFF) line[x] = 0;
    }
  }
  PaintOnPage(area, [&](QPainter& p) {
    p.setCompositionMode(Transparent ? QPainter::CompositionMode_SourceOver : QPainter::CompositionMode_Source);
    p.drawImage(area.topLeft(), content);
  });
  EditSaved = false;
}

QImage TPageEditor::CutSelection() {
  if (!Selection.Visible) return {};
  // Cut is a change like any other: it can be undone.
  PushUndo();
  ClearUnderSelection();
  // The picture must be kept before DropSelection, which resets the selection and its content.
  QImage cut = Selection.Content;
  DropSelection();
  EditSaved = false;
  return cut;
}

void TPageEditor::DropSelection() {
  Selection = TSelectedRect();
  Notify();
}

void TPageEditor::RotateSelection(int mode) {
  if (!Selection.Visible) return;
  // Lifting comes first, while the selection still has the shape of the area it was taken from.
  if (Selection.LiftPending && Selection.OverSource) Lift();
  Selection.Content = RotateFlip(Selection.Content, mode);
  Selection.OverSource = false;
  EditSaved = false;
  Notify();
}

void TPageEditor::StretchSelection(int width, int height) {
  if (!Selection.Visible || width < 1 || height < 1) return;
  if (Selection.LiftPending && Selection.OverSource) Lift();
  const QImage stretched = Selection.Content.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  // Smooth scaling makes greys, which a black and white page cannot hold; a plain threshold turns
  // them to black or white without a dot pattern.
  Selection.Content = ColorPage ? stretched : BlackAndWhite(stretched.convertToFormat(QImage::Format_Mono,
                                                                                      Qt::ThresholdDither));
  Selection.OverSource = false;
  EditSaved = false;
  Notify();
}

// Switches a black and white page between normal and fine vertical resolution: a fine page loses
// half its rows, a normal one gets each row twice. Returns false for a colour page, no page, or
// when the new bitmap cannot be made.
bool TPageEditor::CorrectResolution() {
  if (ColorPage || !PageBitmap) return false;
  CommitPending();
  PushUndo();
  BITMAP info{};
  platform::GetBitmapObject(PageBitmap, &info);
  BitmapSize dimension{};
  platform::GetBitmapDimension(PageBitmap, &dimension);
  constexpr int32_t kDoubled = 1 << 24;
  // The limit of 1500 lies between 980 and 1960, the two values this method writes; a page with no
  // resolution counts as normal.
  const bool fine = !(dimension.cy & kDoubled) && (dimension.cy & 0xFFFFFF) >= 1500;
  const int32_t dpiX10 = dimension.cx ? dimension.cx : 2040;
  if (dimension.cy & kDoubled) {
    // A normal page the loader shows with every row twice already has the rows of a fine one.
    platform::SetBitmapDimension(PageBitmap, dpiX10, 1960, nullptr);
    // Only the recorded resolution changed, not the pixels, so the display needs no rebuilding.
    EditSaved = false;
    return true;
  }
  RGBQUAD colors[2]{};
  platform::GetDibColorTable(PageBitmap, 0, 2, colors);
  const bool whiteIsOne = colors[1].rgbRed >= colors[0].rgbRed;
  // An odd height rounds up: 2339 rows become 1170, and the last one merges row 2338 with itself.
  const int height = fine ? (info.bmHeight + 1) / 2 : info.bmHeight * 2;
  void* bits = nullptr;
  const HBITMAP made = platform::CreateDibSection(info.bmWidth, height, 1, colors, 2, &bits);
  if (!made) return false;
  const auto* from = static_cast<const uint8_t*>(info.bmBits);
  auto* to = static_cast<uint8_t*>(bits);
  const int rowBytes = info.bmWidthBytes;
  // Rows counted from the top; the bitmaps keep them bottom-up.
  auto source = [&](int y) { return from + static_cast<int64_t>(info.bmHeight - 1 - y) * rowBytes; };
  auto target = [&](int y) { return to + static_cast<int64_t>(height - 1 - y) * rowBytes; };
  for (int y = 0; y < height; ++y) {
    uint8_t* out = target(y);
    if (fine) {
      const uint8_t* a = source(2 * y);
      const uint8_t* b = source(std::min(2 * y + 1, info.bmHeight - 1));
      // A dot that is black in either row stays black, so thin lines survive: AND when white is
      // the 1 bit, OR when it is 0.
      for (int i = 0; i < rowBytes; ++i) out[i] = whiteIsOne ? (a[i] & b[i]) : (a[i] | b[i]);
    } else {
      std::memcpy(out, source(y / 2), static_cast<size_t>(rowBytes));
    }
  }
  platform::SetBitmapDimension(made, dpiX10, fine ? 980 : 1960, nullptr);
  platform::DeleteBitmap(PageBitmap);
  PageBitmap = made;
  EditSaved = false;
  RebuildDisplay();
  return true;
}

// Makes a white page of the same width with the new height and depth, then copies the old one onto
// it from the top. Going from 2338 to 3000 rows adds 662 white ones below; a smaller height cuts
// off the bottom.
void TPageEditor::SetPageOptions(int height, bool colour) {
  if (!PageBitmap || height < 1) return;
  CommitPending();
  PushUndo();
  const QSize size = PageSizePx();
  const RGBQUAD mono[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  void* bits = nullptr;
  const int depth = colour ? 24 : 1;
  const HBITMAP made = platform::CreateDibSection(size.width(), height, depth, colour ? nullptr : mono, colour ? 0 : 2, &bits);
  if (!made) return;
  // All bits set means white at both depths: entry 1 of the two-colour table is white, and so is a
  // 24-bit pixel of 0xFFFFFF.
  std::memset(bits, 0xFF, static_cast<size_t>(platform::DibRowBytes(size.width(), depth)) * height);
  BitmapSize dimension{};
  platform::GetBitmapDimension(PageBitmap, &dimension);
  platform::SetBitmapDimension(made, dimension.cx, dimension.cy, nullptr);
  // The kept part goes over at the new depth: a colour turns black or white by brightness.
  PutPagePart(made, QPoint(0, 0), PagePart(PageBitmap, QRect(0, 0, size.width(), std::min(height, size.height()))));
  platform::DeleteBitmap(PageBitmap);
  PageBitmap = made;
  ColorPage = colour;
  Selection = TSelectedRect();
  EditSaved = false;
  RebuildDisplay();
}

// Takes the selection off the page: its place turns white while Content keeps the pixels. Clearing
// LiftPending makes this happen once for a selection.
void TPageEditor::Lift() {
  PushUndo();
  EditSaved = false;
  ClearUnderSelection();
  Selection.LiftPending = false;
}

// Moves by a distance in display pixels. With copy set the source pixels stay; otherwise the first
// move lifts them.
void TPageEditor::MoveSelection(QPoint delta, bool copy) {
  if (!Selection.Visible) return;
  if (copy) Selection.LiftPending = false;
  if (Selection.LiftPending && Selection.OverSource) Lift();
  // At least one row and one column stay on the page: content 100 wide on a page of 1728 can have
  // its left edge from -99 to 1727.
  const QSize page = PageSizePx();
  // Rows move by the vertical scale, columns by the horizontal one.
  Selection.PageX = std::clamp(Selection.PageX + static_cast<int>(std::lround(delta.x() * ScaleX)),
                               1 - Selection.Content.width(), page.width() - 1);
  Selection.PageY = std::clamp(Selection.PageY + static_cast<int>(std::lround(delta.y() * ScaleY)),
                               1 - Selection.Content.height(), page.height() - 1);
  Selection.OverSource = false;
  EditSaved = false;
  Notify();
}

}  // namespace kxmanager
