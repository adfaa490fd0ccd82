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

// The field defaults of [View] (CPFontName, CPFontSize, CPTransp, CPAlign, CPFontStyle).
struct TFieldDefaults {
  std::string fontName = "Arial";
  int fontSize = 14;
  bool transparent = true;
  uint32_t align = 16;
  uint32_t fontStyle = 0;
  uint32_t textColour = 0;
  uint32_t backColour = 0xFFFFFF;
};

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
};

}  // namespace kxmanager
