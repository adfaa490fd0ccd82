/*
 * Holds a page's cover fields with one of them selected, and does the arithmetic for dragging
 * them. Stored records are joined into fields on loading, with font sizes brought to one unit, and
 * the editing methods then work on the field at the selected index, where -1 means none. Two free
 * functions serve the pulling of a frame and keep no state: one finds the edge or corner pressed,
 * the other computes the next rectangle. That rectangle is in shown coordinates, so it must be in
 * page pixels before it is stored in the layout.
 */
#include "kxmanager/editor/field_layout.h"

#include <algorithm>
#include <cstring>

#include "platform/codepage/codepage.h"

namespace kxmanager {

// Reads the bits singly: 22 is 16 + 4 + 2, so wrapped, centred vertically and aligned right. If
// both bits of one direction are set, centring wins.
int QtTextFlags(uint32_t format) {
  const int across = (format & 1) ? Qt::AlignHCenter : (format & 2) ? Qt::AlignRight : Qt::AlignLeft;
  const int down = (format & 4) ? Qt::AlignVCenter : (format & 8) ? Qt::AlignBottom : Qt::AlignTop;
  return across | down | ((format & 16) ? Qt::TextWordWrap : 0);
}

void TFieldLayout::Load(const std::vector<CoverTagRecord>& records) {
  Fields = kx::JoinCoverTags(records, COVER_TAG_MAX_RECORDS);
  for (kx::TCoverField& field : Fields) {
    // Sizes of the old unit count at the screen's 96 dpi against the page's 196.
    if (field.pageScaledFont != 1 && field.attributes.fontSize != 0)
      field.attributes.fontSize = field.attributes.fontSize * 96 / 196;
    // Marks the size as converted, so that saving and loading again does not shrink it a second
    // time.
    field.pageScaledFont = 1;
  }
  Selected = Fields.empty() ? -1 : 0;
}

void TFieldLayout::Add(uint32_t kind, const std::string& name, const TFieldDefaults& defaults, int pageHeight) {
  kx::TCoverField field;
  kx::TCoverFieldAttributes& a = field.attributes;
  a.kind = kind;
  a.width = 300;
  a.height = std::min(pageHeight, 50);
  a.transparent = defaults.transparent ? 1 : 0;
  a.format = defaults.align;
  const std::string face = platform::Utf8ToCp1251(defaults.fontName.empty() ? "Arial" : defaults.fontName);
  // Copies at most one byte less than the array holds, leaving room for the closing zero. The code
  // page has one byte per character, so a cut never splits a letter.
  std::memcpy(a.fontName, face.data(), std::min(face.size(), sizeof a.fontName - 1));
  a.fontSize = defaults.fontSize;
  a.fontStyle = defaults.fontStyle;
  a.charset = defaults.charset;
  field.textColour = defaults.textColour;
  field.backColour = defaults.backColour;
  field.pageScaledFont = 1;
  // The kinds that name a person or a number begin with their name.
  if (kind == kx::cfkAddressee || kind == kx::cfkDestination || kind == kx::cfkSender || kind == kx::cfkOwnFaxId ||
      kind == kx::cfkFaxNumber)
    field.text = name + ":";
  Fields.push_back(field);
  // The new field is last in the list and therefore topmost for FieldAt.
  Selected = static_cast<int>(Fields.size()) - 1;
}

void TFieldLayout::Remove() {
  if (Selected < 0 || Selected >= static_cast<int>(Fields.size())) return;
  Fields.erase(Fields.begin() + Selected);
  // The index now points at the field that followed, or at the new last one: removing field 2 of 0
  // to 2 selects 1.
  Selected = Fields.empty() ? -1 : std::min(Selected, static_cast<int>(Fields.size()) - 1);
}

// The index is not checked; callers pass one that lies within Fields.
QRect TFieldLayout::Rect(int index) const {
  const kx::TCoverFieldAttributes& a = Fields[static_cast<size_t>(index)].attributes;
  return QRect(a.left, a.top, a.width, a.height);
}

int TFieldLayout::FieldAt(const QPoint& page) const {
  // Walks backwards because later fields count as lying above earlier ones.
  for (int i = static_cast<int>(Fields.size()) - 1; i >= 0; --i)
    if (Rect(i).contains(page)) return i;
  return -1;
}

void TFieldLayout::Move(QPoint delta, const QSize& page) {
  if (Selected < 0) return;
  kx::TCoverFieldAttributes& a = Fields[static_cast<size_t>(Selected)].attributes;
  // A field 300 wide on a page 1728 wide can go from -299 to 1727, which leaves one pixel column
  // on the page at either end.
  a.left = std::clamp(a.left + delta.x(), 1 - a.width, page.width() - 1);
  a.top = std::clamp(a.top + delta.y(), 1 - a.height, page.height() - 1);
}

void TFieldLayout::Resize(QPoint delta) {
  if (Selected < 0) return;
  kx::TCoverFieldAttributes& a = Fields[static_cast<size_t>(Selected)].attributes;
  a.width = std::max(10, a.width + delta.x());
  a.height = std::max(10, a.height + delta.y());
}

}  // namespace kxmanager

namespace kxmanager {

TResizeKind FrameZone(QPoint at, QSize size) {
  constexpr int kZone = 5;
  const int x = at.x(), y = at.y(), w = size.width(), h = size.height();
  const bool left = x >= 0 && x <= kZone, right = x >= w - kZone && x <= w;
  const bool top = y >= 0 && y <= kZone, bottom = y >= h - kZone && y <= h;
  // Corners are tested before edges, since a point in a corner also lies on two edges. In a field
  // of 100 by 50 the point (97, 48) is past 95 and past 45, so it is the bottom right corner.
  if (left && top) return rkTopLeft;
  if (right && bottom) return rkBottomRight;
  if (right && top) return rkTopRight;
  if (left && bottom) return rkBottomLeft;
  if (top) return rkTop;
  if (bottom) return rkBottom;
  if (left) return rkLeft;
  if (right) return rkRight;
  return rkNone;
}

QRect ResizeStep(const QRect& rect, TResizeKind kind, QPoint anchor, QPoint at, QSize bounds) {
  int l = rect.left(), t = rect.top(), w = rect.width(), h = rect.height();
  const bool leftEdge = kind == rkLeft || kind == rkTopLeft || kind == rkBottomLeft;
  const bool rightEdge = kind == rkRight || kind == rkBottomRight || kind == rkTopRight;
  const bool topEdge = kind == rkTop || kind == rkTopLeft || kind == rkTopRight;
  const bool bottomEdge = kind == rkBottom || kind == rkBottomRight || kind == rkBottomLeft;
  // The opposite side stays put: with left 100, width 80, anchor 2 and pointer 12 the width
  // becomes 70 and the left 110, still ending at 180.
  if (leftEdge) {
    w = rect.width() + anchor.x() - at.x();
    l = at.x() + rect.left() - anchor.x();
  }
  // The pointer is measured from the rectangle's own left, so its x is the new width and the
  // anchor plays no part.
  if (rightEdge) w = at.x();
  if (topEdge) {
    h = rect.height() + anchor.y() - at.y();
    t = at.y() + rect.top() - anchor.y();
  }
  if (bottomEdge) h = at.y();
  // Refuses the whole step, including a change in the other direction that would have been
  // allowed.
  if (l < 0 || t < 0) return rect;
  w = std::min(w, bounds.width() - l);
  h = std::min(h, bounds.height() - t);
  QRect result = rect;
  // Each direction is accepted or kept by itself. The left must be set before the width: setLeft
  // holds the right edge, and setWidth then counts from the new left.
  if (w > 10) result.setLeft(l), result.setWidth(w);
  if (h > 10) result.setTop(t), result.setHeight(h);
  return result;
}

// Stores the rectangle as it is, without the limits that Move and Resize apply.
void TFieldLayout::Place(const QRect& page) {
  if (Selected < 0) return;
  kx::TCoverFieldAttributes& a = Fields[static_cast<size_t>(Selected)].attributes;
  a.left = page.left(), a.top = page.top(), a.width = page.width(), a.height = page.height();
}

}  // namespace kxmanager
