// TPageEditor: the working page of the manager's edit mode and what is done to it: the drawing
// tools with their attributes and mouse handling, the display image at the edit zoom, the undo
// ring, and the floating selection. The page is the full-resolution bitmap that is saved; the
// display is made from it and the rubber band and the selection frame are painted over it by the
// window, so the page changes only when a shape is committed. Tests call it without a window.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRgb>

#include <array>
#include <functional>
#include <string>

#include "platform/gdi/gdi_types.h"

class QPainter;

namespace kxmanager {

enum TDrawingTool : int {
  dtPen = 0,
  dtLine = 1,
  dtRect = 2,
  dtRound = 3,
  dtRoundRect = 4,
  dtText = 5,
  dtFill = 6,
  dtEraser = 7,
  dtSelection = 8,
  dtInsert = 9,
  dtStamp = 10,
};
inline constexpr int kToolCount = 11;

enum TPenStyle : int { psSolid = 0, psDash, psDot, psDashDot, psDashDotDot, psClear };
enum TBrushStyle : int { bsClear = 0, bsSolid = 1 };

// The zoom steps of ecbScale2: the display is the page divided by 2^index.
inline constexpr int kEditZoomSteps = 5;

// The end point a drag with Shift held gives: lines snap to horizontal, vertical or 45 degrees,
// the closed shapes become squares and circles.
QPoint ShiftConstraint(int tool, const QPoint& start, const QPoint& point);
int Sign(int value);

// The attributes a shape is drawn with.
struct TShapeStyle {
  QRgb penColor = qRgb(0, 0, 0);
  QRgb brushColor = qRgb(255, 255, 255);
  int penStyle = psSolid;
  int brushStyle = bsClear;
  int width = 1;
};
// Draws the shape of `tool` from `start` to `end` on the painter as the page gets it (Windows
// geometry: a rectangle covers start to end less its right and bottom edges).
void PaintShape(QPainter& painter, int tool, const QPoint& start, const QPoint& end, const TShapeStyle& style);
// The two polygons the eraser of square size `size` whitens from `start` to `end`.
void PaintEraserPath(QPainter& painter, QPoint start, QPoint end, int size);

// Four page snapshots at the page's own depth; slot 0 the newest.
class TUndoRing {
 public:
  TUndoRing() = default;
  ~TUndoRing() { Reset(); }
  TUndoRing(const TUndoRing&) = delete;
  TUndoRing& operator=(const TUndoRing&) = delete;

  void Reset();
  void Push(HBITMAP page);
  // One step; the page to show becomes a copy of the snapshot (the old page is deleted). False
  // when there was no step to take.
  bool UndoStep(HBITMAP& page);
  bool RedoStep(HBITMAP& page);
  int UndoCount = 0;
  int RedoCount = 0;
  int ChangeCount = 0;

 private:
  static bool Replace(HBITMAP& page, HBITMAP snapshot);
  std::array<HBITMAP, 4> slots_{};
};

// The floating selection: its pixels at page resolution and its place on the page.
struct TSelectedRect {
  QImage Content;  // RGB32
  int PageX = 0, PageY = 0;
  bool Visible = false;
  bool Moved = false;
  bool LiftPending = true;
  bool CtrlReleased = true;
  bool OverSource = false;  // just made with the selection tool, still on its source
  QRect PageRect() const { return QRect(PageX, PageY, Content.width(), Content.height()); }
};

// The turns and mirrors of the rotate command: 0 90° clockwise, 1 180°, 2 90° counter-clockwise,
// 3 upside down, 4 mirrored.
QImage RotateFlip(const QImage& picture, int mode);

class TPageEditor {
 public:
  TPageEditor() = default;
  ~TPageEditor();
  TPageEditor(const TPageEditor&) = delete;
  TPageEditor& operator=(const TPageEditor&) = delete;

  // Takes the page (owned from now on); the undo ring starts empty, the document saved.
  void SetPage(HBITMAP page);
  HBITMAP PageBitmap = 0;
  bool ColorPage = false;
  QSize PageSizePx() const;

  // The edit zoom and the display made from the page.
  void SetZoom(int index);
  int ZoomIndex = 0;
  double ScaleX = 1, ScaleY = 1;
  QImage Display;
  void RebuildDisplay();
  QPoint ToPage(const QPoint& display) const;
  QRect ToDisplay(const QRect& page) const;

  // Tools and attributes.
  int DrawingTool = dtPen;
  TShapeStyle Style;
  int LineWidth = 1;
  int EraserSize = 3;
  bool PictureTools = true;
  bool Transparent = true;
  // Selects a tool: a pending selection is committed first.
  void SelectTool(int tool);

  // The mouse on the display.
  void MouseDown(QPoint point, bool shift, bool ctrl);
  void MouseMove(QPoint point, bool shift, bool ctrl);
  void MouseUp(QPoint point, bool shift, bool ctrl);
  bool Drawing = false;
  QPoint StartPoint, CurrentPoint, PageStartPoint;
  // The rubber band and the selection frame over the display.
  void PaintOverlay(QPainter& painter) const;

  // Undo and redo as the commands do them; the page and display are renewed.
  TUndoRing Undo;
  void PushUndo();
  void ActionUndo();
  void ActionRedo();
  bool CanUndo() const { return Undo.UndoCount > 0; }
  bool CanRedo() const { return Undo.RedoCount > 0; }
  bool EditSaved = true;

  // The floating selection.
  TSelectedRect Selection;
  // Pastes a visible selection into the page with one undo snapshot (the commit of a tool change,
  // a save, leaving).
  void CommitPending();
  // A picture as a new floating selection at page point `at` (reduced to black and white on a
  // black-and-white page).
  void FloatPicture(const QImage& picture, QPoint at);
  // Whitens the page under the selection.
  void ClearUnderSelection();
  // Draws the selection into the page (transparent: its white leaves the page as it is).
  void PasteSelection();
  // Cut: a snapshot, the area whitened, the selection dropped; the picture cut is returned.
  QImage CutSelection();
  void DropSelection();
  void RotateSelection(int mode);
  // The selection's pixels stretched to the new size (page pixels).
  void StretchSelection(int width, int height);
  // A black-and-white page's vertical resolution corrected: a fine page keeps every second pair
  // of rows joined (black wins) at normal resolution, a normal page gets every row twice at fine
  // resolution. False for a colour page.
  bool CorrectResolution();
  // The options of the page: a new height (white rows added at the bottom, or rows cut) and
  // black and white or colour; one undo step.
  void SetPageOptions(int height, bool colour);
  // Moves the selection by display pixels (the arrow keys and drags), lifting it first unless
  // `copy`.
  void MoveSelection(QPoint delta, bool copy);
  QRect SelectionDisplayRect() const;

  // The page's vertical resolution in dots per inch, which sizes field and label fonts.
  int PageDpiY() const;
  // Draws a text label into the page with the cover-page fields' text routine, so that it looks
  // as a field would: `area` in page pixels, the font's size in points, `format` the fields' text
  // flags (placement across and down, word wrap).
  void RenderTextLabel(const QRect& area, const std::string& text, const std::string& fontName, int fontSize,
                       uint32_t fontStyle, uint32_t format = 16);
  // A pending text label of the window is committed first by CommitPending.
  std::function<void()> PendingText;

  // The display changed (the window repaints); the undo and selection state changed.
  std::function<void()> Changed;

 private:
  void Notify() const {
    if (Changed) Changed();
  }
  void RefreshDisplay(const QRect& pageArea);
  // Draws on the page part `area` (page coordinates) and renews the display there.
  void PaintOnPage(const QRect& area, const std::function<void(QPainter&)>& draw);
  void Lift();
  bool selectionDragging_ = false;
  QPoint dragAnchor_;
};

}  // namespace kxmanager
