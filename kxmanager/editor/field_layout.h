// TFieldLayout: the cover-page fields of the edited page (a cover-page template or a page that
// carries fields): their places in page pixels, fonts and texts, as kxcovpg stores and fills
// them. Loading converts a font size in the old unit; storing splits a long text into
// continuation records exactly as kxcovpg joins them.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <string>
#include <vector>

#include "client/kxcovpg/cover_fields.h"

namespace kxmanager {

// The field defaults of [View] (CPFontName, CPFontSize, CPTransp, CPAlign, CPFontStyle, CPCharSet).
struct TFieldDefaults {
  std::string fontName = "Arial";
  int fontSize = 14;
  bool transparent = true;
  uint32_t align = 16;
  uint32_t fontStyle = 0;
  uint32_t charset = 204;
  uint32_t textColour = 0;
  uint32_t backColour = 0xFFFFFF;
};

// The Qt text flags that place a text as a field's text flags do (kxcovpg's drawing).
int QtTextFlags(uint32_t format);

// What a press on a field's frame does: move it, or pull an edge or a corner.
enum TResizeKind { rkNone, rkTop, rkBottom, rkLeft, rkRight, rkTopLeft, rkBottomRight, rkTopRight, rkBottomLeft };
// The zone of a point `at` inside a field shown `size` large: within 5 pixels of a corner that
// corner, else of an edge that edge, else rkNone (the field moves).
TResizeKind FrameZone(QPoint at, QSize size);
// One step of pulling zone `kind` of the shown rectangle `rect`: `anchor` is where the press was
// inside it, `at` the pointer inside it now. A side changes only while the field stays above 10
// pixels that way; a step that would push the field off the top or left of `bounds` is refused,
// a size past its right or bottom is cut.
QRect ResizeStep(const QRect& rect, TResizeKind kind, QPoint anchor, QPoint at, QSize bounds);

class TFieldLayout {
 public:
  kx::TCoverFields Fields;
  int Selected = -1;

  void Load(const std::vector<CoverTagRecord>& records);
  std::vector<CoverTagRecord> Records() const { return kx::SplitCoverFields(Fields); }
  // A field of `kind` at the page's origin, 300 wide and 50 high (less on a lower page), selected.
  void Add(uint32_t kind, const std::string& name, const TFieldDefaults& defaults, int pageHeight);
  void Remove();
  // The field under a page point (the topmost), -1 for none.
  int FieldAt(const QPoint& page) const;
  QRect Rect(int index) const;
  // Moves or resizes the selected field; at least one pixel stays on the page and a field stays
  // at least 10 pixels wide and high.
  void Move(QPoint delta, const QSize& page);
  void Resize(QPoint delta);
  // The selected field takes a rectangle in page pixels.
  void Place(const QRect& page);
};

}  // namespace kxmanager
