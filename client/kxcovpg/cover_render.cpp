/*
 * Draws the fields of a cover page onto its bitmap and works out the text each field shows.
 * DrawCoverFields selects the page into a memory context and passes the fields in order to
 * DrawField, which makes the font, joins the field's own text with its value, paints the
 * background and places the text. A text taller than its vertically placed box takes a detour
 * through DrawOverflow and a separate strip. TCoverValueTexts turns the values into texts once,
 * before any drawing, so date and time fields of one call show the same moment.
 */
#include "client/kxcovpg/cover_render.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "client/common/lang_ini.h"
#include "platform/codepage/codepage.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"

namespace kx {

namespace {

std::string Bracketed(const std::string& text) { return "<" + text + ">"; }

// A std::string must not be built from a null pointer, so null becomes an empty text.
std::string TextOf(const char* text) { return text ? std::string(text) : std::string(); }

// Owns a drawing object and deletes it at the end of the scope.
struct TObject {
  HGDIOBJ handle = 0;
  explicit TObject(HGDIOBJ h) : handle(h) {}
  ~TObject() {
    if (handle) platform::DeleteObject(handle);
  }
  // A copy would delete the same handle a second time.
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
};

// A memory context for one scope. The handle is 0 when it could not be made, so users test it
// before drawing.
struct TContext {
  HDC dc = platform::CreateCompatibleDc(0);
  ~TContext() {
    if (dc) platform::DeleteDc(dc);
  }
  TContext(const TContext&) = delete;
  TContext& operator=(const TContext&) = delete;
  // The deleted copy constructor suppresses the implicit default one, so it is asked for here.
  TContext() = default;
};

// The face name of the file (Windows-1251) as the platform's fonts take it, cut at a character.
void SetFaceName(LOGFONT& font, const char* stored, size_t size) {
  // strnlen bounds the read, because a name that fills its whole field has no NUL behind it.
  std::string face = platform::Cp1251ToUtf8(std::string(stored, strnlen(stored, size)));
  // One byte is kept for the NUL. Conversion can lengthen a name, since a Cyrillic letter is one
  // byte in Windows-1251 and two in UTF-8. If the cut falls on a continuation byte (10xxxxxx), the
  // loop steps back to the first byte of that character.
  size_t length = std::min(face.size(), sizeof font.lfFaceName - 1);
  while (length > 0 && length < face.size() && (static_cast<unsigned char>(face[length]) & 0xC0) == 0x80) --length;
  std::memcpy(font.lfFaceName, face.data(), length);
  font.lfFaceName[length] = '\0';
}

HFONT CreateFieldFont(const TCoverField& field, int32_t pageResolutionY) {
  const TCoverFieldAttributes& a = field.attributes;
  // A page-scaled font follows the page's dots per inch, any other the context's 96.
  const int32_t resolution = field.pageScaledFont == 1 ? pageResolutionY : kContextLogPixelsY;
  LOGFONT font{};
  // A negative height asks for the character height rather than the cell height. With 72 points to
  // the inch, 12 points give 16 pixels at 96 dpi and 33 (32.67 rounded) at 196 dpi.
  font.lfHeight = -MulDiv(a.fontSize, resolution, 72);
  // The style is a set of bits: 1 bold, 2 italic, 4 underlined, 8 struck out; 3 is bold italic.
  font.lfWeight = (a.fontStyle & 1) ? 700 : 400;
  font.lfItalic = (a.fontStyle & 2) ? 1 : 0;
  font.lfUnderline = (a.fontStyle & 4) ? 1 : 0;
  font.lfStrikeOut = (a.fontStyle & 8) ? 1 : 0;
  font.lfCharSet = static_cast<uint8_t>(a.charset);
  SetFaceName(font, a.fontName, sizeof a.fontName);
  return platform::CreateFontIndirect(&font);
}

// Tabs become spaces up to the next stop, every eight widths of an average character from the
// start of the line, as the system's tab expansion sets them.
std::string ExpandTabs(HDC dc, const std::string& text) {
  if (text.find('\t') == std::string::npos) return text;
  SIZE average{}, space{};
  platform::GetTextExtent(dc, "x", 1, &average);
  platform::GetTextExtent(dc, " ", 1, &space);
  // At least 1, because the position is divided by it below and a failed measurement leaves the
  // width at 0.
  const int32_t stop = std::max(1, average.cx * 8);
  std::string out, line;
  // The line is measured as a whole, including the spaces already put in for earlier tabs, so each
  // tab starts from where the text really ends.
  auto lineWidth = [&] {
    SIZE size{};
    platform::GetTextExtent(dc, line.data(), static_cast<int32_t>(line.size()), &size);
    return size.cx;
  };
  // Going byte by byte is sound in UTF-8: the bytes of longer characters are all 0x80 or above and
  // cannot be taken for a tab or a line break.
  for (char c : text) {
    if (c == '\n') {
      out += line;
      out += c;
      line.clear();
      continue;
    }
    if (c != '\t') {
      line += c;
      continue;
    }
    int32_t width = lineWidth();
    // A tab moves on to a later stop even from a stop itself: with stops every 56 pixels, both 56
    // and 60 lead to 112.
    const int32_t next = (width / stop + 1) * stop;
    // A space without width would never reach the stop and the loop below would not end, so one
    // space stands for the tab.
    if (space.cx <= 0) {
      line += ' ';
      continue;
    }
    // Whole spaces may overshoot the stop: from 60 to 112, spaces of 5 pixels take 11 steps and
    // end at 115.
    do {
      line += ' ';
      width += space.cx;
    } while (width < next);
  }
  return out + line;
}

// A text taller than its vertically placed box: its middle part, drawn off the page on the
// background colour, is ANDed into the box.
void DrawOverflow(HDC pageDc, HBITMAP page, const RECT& box, int32_t measuredHeight, HFONT font,
                  const std::string& text, uint32_t format, const TCoverField& field) {
  BITMAP shape{};
  if (!platform::GetBitmapObject(page, &shape)) return;
  // Only the part of the box on the page is drawn off it: a box may be far wider than the page.
  const int32_t left = std::max(box.left, 0), right = std::min(box.right, shape.bmWidth);
  const int32_t width = right - left;
  if (width <= 0 || measuredHeight <= 0) return;
  // Only depths up to 8 bits use a colour table: 2 entries at 1 bit, 256 at 8. The strip gets the
  // page's own table, so equal pixel values mean equal colours in both.
  std::vector<RGBQUAD> colours(shape.bmBitsPixel <= 8 ? size_t{1} << shape.bmBitsPixel : 0);
  if (!colours.empty()) {
    platform::GetDibColorTable(page, 0, static_cast<uint32_t>(colours.size()), colours.data());
  }
  HBITMAP strip = platform::CreateDibSection(width, measuredHeight, shape.bmBitsPixel, colours.data(),
                                             static_cast<uint32_t>(colours.size()), nullptr);
  if (!strip) return;
  {
    // The inner scope deletes the context before the strip, since a bitmap should not be deleted
    // while it is selected.
    TContext off;
    if (off.dc) {
      platform::SelectObject(off.dc, strip);
      TObject brush(platform::CreateSolidBrush(field.backColour));
      RECT all{0, 0, width, measuredHeight};
      platform::FillRect(off.dc, &all, brush.handle);
      // The text is placed in the whole box, as on the page.
      all.left = box.left - left;
      // A box from -50 to 300 on a page 200 wide gives a strip 200 wide but a text rectangle still
      // from -50 to 300, so centring and line breaks match the full box.
      all.right = box.right - left;
      if (font) platform::SelectObject(off.dc, font);
      platform::SetTextColor(off.dc, field.textColour);
      platform::SetBkMode(off.dc, platform::kOpaque);
      platform::SetBkColor(off.dc, field.backColour);
      platform::DrawText(off.dc, text.c_str(), -1, &all, format);
      const int32_t boxHeight = box.bottom - box.top;
      // The cut is shared between top and bottom: a text 100 high in a box of 40 is shown from row
      // 30 to row 69. The upper limit takes effect only for a box with a negative height.
      const int32_t offset = std::min((measuredHeight - boxHeight) / 2, measuredHeight);
      platform::BitBlt(pageDc, left, box.top, width, boxHeight, off.dc, 0, offset, platform::kSrcAnd);
    }
  }
  platform::DeleteBitmap(strip);
}

// With edges within 2^28 of zero, the difference of two is at most 2^29 and fits in int32_t.
constexpr int64_t kFarOff = int64_t{1} << 28;

void DrawField(HDC dc, HBITMAP page, int32_t pageResolutionY, const TCoverField& field,
               const TCoverValueTexts& values) {
  const TCoverFieldAttributes& a = field.attributes;
  TObject font(CreateFieldFont(field, pageResolutionY));
  // The font has to be in the context before the text is prepared, because ExpandTabs measures
  // with whatever font is selected.
  const HGDIOBJ previous = font.handle ? platform::SelectObject(dc, font.handle) : 0;
  // Fields are drawn with tabs expanded; the platform's DrawText has no tab stops, so the
  // expansion is done here.
  const uint32_t format = a.format & ~kCoverExpandTabs;
  const std::string text = ExpandTabs(dc, CoverFieldText(field, values));
  // A field's place is the file's: its edges are kept where their sums cannot overflow, far
  // beyond any page.
  const auto edge = [](int64_t at) { return static_cast<int32_t>(std::clamp<int64_t>(at, -kFarOff, kFarOff)); };
  RECT box{edge(a.left), edge(a.top), edge(int64_t{a.left} + a.width), edge(int64_t{a.top} + a.height)};
  platform::SetTextColor(dc, field.textColour);
  if (a.transparent != 0) {
    platform::SetBkMode(dc, platform::kTransparent);
  } else {
    platform::SetBkMode(dc, platform::kOpaque);
    platform::SetBkColor(dc, field.backColour);
    // Opaque text paints only behind its characters, so the rest of the box is filled first.
    TObject brush(platform::CreateSolidBrush(field.backColour));
    platform::FillRect(dc, &box, brush.handle);
  }
  bool drawn = false;
  // The system's DrawText places only single lines vertically, so the height is measured and the
  // box moved here, which serves several lines too.
  if (format & (kCoverVCenter | kCoverBottom)) {
    RECT measured{box.left, box.top, box.right, box.top};
    platform::DrawText(dc, text.c_str(), -1, &measured, format | platform::kDtCalcRect);
    const int32_t measuredHeight = measured.bottom - measured.top;
    const int32_t boxHeight = box.bottom - box.top;
    if (measuredHeight > boxHeight) {
      DrawOverflow(dc, page, box, measuredHeight, font.handle, text, format, field);
      drawn = true;
    } else {
      // For a text 40 high in a box of 100, the top moves down by 60 at the bottom and by 30 in
      // the middle. Bottom wins if both flags are set.
      box.top += (format & kCoverBottom) ? boxHeight - measuredHeight : (boxHeight - measuredHeight) / 2;
      // The box now holds the text exactly, so a single line's own vertical placement by DrawText
      // cannot move it a second time.
      box.bottom = box.top + measuredHeight;
    }
  }
  if (!drawn) platform::DrawText(dc, text.c_str(), -1, &box, format);
  // The field's font must leave the context before TObject deletes it at the end of the scope.
  if (previous) platform::SelectObject(dc, previous);
}

}  // namespace

int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return -1;
  // The product of any two 32-bit numbers fits in 64 bits. A negative divisor hands its sign to
  // the product, so that half below is not negative.
  int64_t product = int64_t{a} * b;
  if (c < 0) {
    product = -product;
    c = -c;
  }
  // Adding half before the truncating division rounds away from zero: 7 / 2 becomes (7 + 1) / 2 =
  // 4, and -7 / 2 becomes (-7 - 1) / 2 = -4.
  const int64_t half = c / 2;
  return static_cast<int32_t>(product >= 0 ? (product + half) / c : (product - half) / c);
}

// Date and time have no entry here, as TCoverValueTexts makes their placeholders from the current
// moment.
TCoverPlaceholders CoverPlaceholders(const TLangFile& lang) {
  TCoverPlaceholders p;
  p.addressee = Bracketed(lang.GetLangStringBySection("Кому", "cAttn", "[common]"));
  p.destination = Bracketed(lang.GetLangStringBySection("Куда", "cTo", "[common]"));
  p.sender = Bracketed(lang.GetLangStringBySection("От кого", "csdFrom", "[movrafax]"));
  p.ownFaxId = Bracketed(lang.GetLangStringBySection("Идентификатор факса", "cpdFaxID", "[movrafax]"));
  p.pageCount = Bracketed(lang.GetLangStringBySection("Всего", "cNumPage", "[manager]"));
  p.pageNumber = Bracketed(lang.GetLangStringBySection("Стр.", "cCurPage", "[manager]"));
  p.faxNumber = Bracketed(lang.GetLangStringBySection("Факс", "cFax", "[common]"));
  return p;
}

bool IsValidCoverTime(const HeaderTime& t) {
  return IsValidDate(t.year, t.month, t.day) && t.hour < 24 && t.minute < 60 && t.second < 60 &&
         t.milliseconds < 1000;
}

HeaderTime CoverTimeOf(TDateTime value) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
  DecodeDate(value, year, month, day);
  DecodeTime(value, hour, minute, second, ms);
  // Zeroed first, because not every field of the record is set below.
  HeaderTime t{};
  t.year = static_cast<uint16_t>(year);
  t.month = static_cast<uint16_t>(month);
  t.day = static_cast<uint16_t>(day);
  t.hour = static_cast<uint16_t>(hour);
  t.minute = static_cast<uint16_t>(minute);
  t.second = static_cast<uint16_t>(second);
  t.milliseconds = static_cast<uint16_t>(ms);
  return t;
}

// A TDateTime counts days with the time of day as the fraction (06:00 is 0.25), so the two parts
// add up. Check the record with IsValidCoverTime first.
TDateTime CoverTimeValue(const HeaderTime& t) {
  return EncodeDate(t.year, t.month, t.day) + EncodeTime(t.hour, t.minute, t.second, t.milliseconds);
}

TCoverValueTexts::TCoverValueTexts(const TCoverFieldValues* values, const TCoverPlaceholders& placeholders,
                                   const TFormatSettings& formats, TDateTime now) {
  // Sets text and mark together. An empty text still counts as a value; kinds that are not set
  // here keep has_ false.
  auto set = [this](uint32_t kind, std::string text) {
    texts_[kind] = std::move(text);
    has_[kind] = true;
  };
  if (values) {
    // A moment that does not exist, such as the 30th of February, gives way to now before it can
    // be encoded.
    const TDateTime moment = IsValidCoverTime(values->time) ? CoverTimeValue(values->time) : now;
    set(cfkAddressee, TextOf(values->addressee));
    set(cfkDestination, TextOf(values->destination));
    set(cfkSender, TextOf(values->sender));
    set(cfkOwnFaxId, TextOf(values->ownFaxId));
    set(cfkDate, FormatDateTime(formats.ShortDateFormat, moment));
    set(cfkTime, FormatDateTime(formats.TimeFormat, moment));
    set(cfkPageCount, std::to_string(values->pages));
    set(cfkPageNumber, std::to_string(values->currentPage));
    set(cfkFaxNumber, TextOf(values->remoteNumber));
  } else {
    set(cfkAddressee, placeholders.addressee);
    set(cfkDestination, placeholders.destination);
    set(cfkSender, placeholders.sender);
    set(cfkOwnFaxId, placeholders.ownFaxId);
    set(cfkDate, Bracketed(FormatDateTime(formats.ShortDateFormat, now)));
    set(cfkTime, Bracketed(FormatDateTime(formats.TimeFormat, now)));
    set(cfkPageCount, placeholders.pageCount);
    set(cfkPageNumber, placeholders.pageNumber);
    set(cfkFaxNumber, placeholders.faxNumber);
  }
}

const std::string& TCoverValueTexts::Value(uint32_t kind) const {
  // The result is a reference, so the empty text has to outlive the call. HasValue also checks the
  // range, which keeps a kind read from a file from indexing past the array.
  static const std::string kNone;
  return HasValue(kind) ? texts_[kind] : kNone;
}

std::string CoverFieldText(const TCoverField& field, const TCoverValueTexts& values) {
  const uint32_t kind = field.attributes.kind;
  // The space stays even with nothing behind it: "Note" becomes "Note ". A kind whose value is
  // present but empty gives the same result through the last return.
  if (!values.HasValue(kind)) return field.text.empty() ? std::string() : field.text + " ";
  if (field.text.empty()) return values.Value(kind);
  return field.text + " " + values.Value(kind);
}

bool DrawCoverFields(HBITMAP page, int32_t pageResolutionY, const TCoverFields& fields,
                     const TCoverValueTexts& values) {
  TContext context;
  if (!context.dc) return false;
  platform::SelectObject(context.dc, page);
  // If the page was not selected, the fields would land on some other bitmap, so the context is
  // asked what it really holds.
  if (platform::GetCurrentBitmap(context.dc) != page) return false;
  // Later fields paint over earlier ones where boxes overlap.
  for (const TCoverField& field : fields) DrawField(context.dc, page, pageResolutionY, field, values);
  return true;
}

}  // namespace kx
