#include "kxmanager/editor/field_layout.h"

#include <algorithm>
#include <cstring>

#include "platform/codepage/codepage.h"

namespace kxmanager {

void TFieldLayout::Load(const std::vector<CoverTagRecord>& records) {
  Fields = kx::JoinCoverTags(records, COVER_TAG_MAX_RECORDS);
  for (kx::TCoverField& field : Fields) {
    // Sizes of the old unit count at the screen's 96 dpi against the page's 196.
    if (field.pageScaledFont != 1 && field.attributes.fontSize != 0)
      field.attributes.fontSize = field.attributes.fontSize * 96 / 196;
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
  std::memcpy(a.fontName, face.data(), std::min(face.size(), sizeof a.fontName - 1));
  a.fontSize = defaults.fontSize;
  a.fontStyle = defaults.fontStyle;
  a.charset = 204;
  field.textColour = defaults.textColour;
  field.backColour = defaults.backColour;
  field.pageScaledFont = 1;
  // The kinds that name a person or a number begin with their name.
  if (kind == kx::cfkAddressee || kind == kx::cfkDestination || kind == kx::cfkSender || kind == kx::cfkOwnFaxId ||
      kind == kx::cfkFaxNumber)
    field.text = name + ":";
  Fields.push_back(field);
  Selected = static_cast<int>(Fields.size()) - 1;
}

void TFieldLayout::Remove() {
  if (Selected < 0 || Selected >= static_cast<int>(Fields.size())) return;
  Fields.erase(Fields.begin() + Selected);
  Selected = Fields.empty() ? -1 : std::min(Selected, static_cast<int>(Fields.size()) - 1);
}

QRect TFieldLayout::Rect(int index) const {
  const kx::TCoverFieldAttributes& a = Fields[static_cast<size_t>(index)].attributes;
  return QRect(a.left, a.top, a.width, a.height);
}

int TFieldLayout::FieldAt(const QPoint& page) const {
  for (int i = static_cast<int>(Fields.size()) - 1; i >= 0; --i)
    if (Rect(i).contains(page)) return i;
  return -1;
}

void TFieldLayout::Move(QPoint delta, const QSize& page) {
  if (Selected < 0) return;
  kx::TCoverFieldAttributes& a = Fields[static_cast<size_t>(Selected)].attributes;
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
