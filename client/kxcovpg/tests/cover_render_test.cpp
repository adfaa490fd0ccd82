// Cover fields drawn onto a page: the texts each kind shows and where the ink lands in the box.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <fstream>

#include "client/common/lang_ini.h"
#include "client/kxcovpg/cover_render.h"
#include "client/kxcovpg/tests/cover_page_fixture.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "platform/testing/test_env.h"

namespace kx {
namespace {

using testing::TInkBox;
using testing::TPageView;
using testing::WhitePage;

// Checks which text each kind of field shows and where its ink falls. One group of tests asks
// CoverFieldText and TCoverValueTexts for strings, with session values, without them or with an
// invalid time. The other draws onto white 1-bit pages with DrawCoverFields and reads the pixels
// back through TPageView, mostly comparing the bounds and amount of ink, so small differences
// between fonts do not matter. Both groups take their placeholders from the language file that the
// base fixture loads in its constructor.
TCoverField Field(uint32_t kind, std::string text, RECT box, uint32_t format, int32_t size = 12) {
  TCoverField f;
  f.attributes.kind = kind;
  f.attributes.left = box.left;
  f.attributes.top = box.top;
  f.attributes.width = box.right - box.left;
  f.attributes.height = box.bottom - box.top;
  f.attributes.format = format;
  f.attributes.transparent = 1;
  f.attributes.fontSize = size;
  std::strcpy(f.attributes.fontName, "Arial");
  f.text = std::move(text);
  f.textColour = 0;
  f.backColour = 0xFFFFFF;
  f.pageScaledFont = 1;
  return f;
}

HeaderTime Time(uint16_t y, uint16_t mo, uint16_t d, uint16_t h, uint16_t mi, uint16_t s) {
  HeaderTime t{};
  t.year = y;
  t.month = mo;
  t.day = d;
  t.hour = h;
  t.minute = mi;
  t.second = s;
  return t;
}

TFormatSettings Formats() {
  TFormatSettings f;
  f.ShortDateFormat = "dd.MM.yy";
  f.TimeFormat = "HH:mm";
  return f;
}

class CoverRender : public ::testing::Test {
 protected:
  CoverRender() { lang_.LoadLangFile(""); }
  TCoverPlaceholders Placeholders() const { return CoverPlaceholders(lang_); }
  TLangFile lang_{TLangFile::Build::KxCovPg};
};

TEST_F(CoverRender, EachKindShowsItsValueAfterTheFieldsOwnText) {
  TCoverFieldValues values{};
  values.addressee = "Иванов";
  values.destination = "ООО Ромашка";
  values.sender = nullptr;  // a null text is empty
  values.ownFaxId = "+7 495 1234567";
  values.pages = 3;
  values.currentPage = 2;
  values.time = Time(2024, 2, 29, 13, 5, 9);
  values.remoteNumber = "84951112233";
  // The current time passed here is in 2030, so the 2024 date and 13:05 expected below can only
  // come from the values.
  TCoverValueTexts texts(&values, Placeholders(), Formats(), EncodeDate(2030, 1, 1));
  struct Case {
    uint32_t kind;
    const char* own;
    const char* shown;
  };
  // One space joins the field's own text to the value and stays when the value is empty: "От:"
  // with a null sender gives "От: ". With no own text there is no leading space. Memo, plain text
  // and the kinds 9 and 12 have no value and show just their own text.
  const Case cases[] = {
      {cfkAddressee, "Кому:", "Кому: Иванов"},
      {cfkAddressee, "", "Иванов"},
      {cfkDestination, "", "ООО Ромашка"},
      {cfkSender, "От:", "От: "},
      {cfkOwnFaxId, "", "+7 495 1234567"},
      {cfkDate, "", "29.02.24"},
      {cfkTime, "", "13:05"},
      {cfkPageCount, "из", "из 3"},
      {cfkPageNumber, "", "2"},
      {cfkFaxNumber, "", "84951112233"},
      {cfkMemo, "Просим перезвонить", "Просим перезвонить "},
      {cfkText, "", ""},
      {9, "Девять", "Девять "},
      {12, "Двенадцать", "Двенадцать "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CoverFieldText(Field(c.kind, c.own, {0, 0, 10, 10}, 0), texts), c.shown) << c.kind << " " << c.own;
  }
}

TEST_F(CoverRender, WithoutValuesTheKindsShowBracketedPlaceholdersAndNow) {
  // A null values pointer selects the placeholders. Date and time have no fixed wording, so they
  // are formatted from the current time given here and bracketed like the rest.
  TCoverValueTexts texts(nullptr, Placeholders(), Formats(), EncodeDateTime(2025, 12, 31, 23, 59, 0));
  struct Case {
    uint32_t kind;
    const char* shown;
  };
  const Case cases[] = {
      {cfkAddressee, "<Кому>"}, {cfkDestination, "<Куда>"}, {cfkSender, "<От кого>"},
      {cfkOwnFaxId, "<Идентификатор факса>"}, {cfkDate, "<31.12.25>"}, {cfkTime, "<23:59>"},
      {cfkPageCount, "<Всего>"}, {cfkPageNumber, "<Стр.>"}, {cfkFaxNumber, "<Факс>"},
  };
  for (const Case& c : cases) EXPECT_EQ(CoverFieldText(Field(c.kind, "", {0, 0, 1, 1}, 0), texts), c.shown) << c.kind;
  EXPECT_EQ(CoverFieldText(Field(cfkMemo, "Текст", {0, 0, 1, 1}, 0), texts), "Текст ");
}

TEST_F(CoverRender, AnImpossibleDateShowsTheCurrentTime) {
  TCoverFieldValues values{};
  // Month 13 makes the whole time invalid, not only its date: the valid hour 10:00 is given up as
  // well, and the time shown is 05:06 from now.
  values.time = Time(2024, 13, 1, 10, 0, 0);
  const TDateTime now = EncodeDateTime(2026, 3, 4, 5, 6, 7);
  TCoverValueTexts texts(&values, Placeholders(), Formats(), now);
  EXPECT_EQ(texts.Value(cfkDate), "04.03.26");
  EXPECT_EQ(texts.Value(cfkTime), "05:06");
  EXPECT_FALSE(IsValidCoverTime(values.time));
  // 2023 is not a leap year, so 29 February fails here and passes for 2024 below. Hours end at 23.
  EXPECT_FALSE(IsValidCoverTime(Time(2023, 2, 29, 0, 0, 0)));
  EXPECT_FALSE(IsValidCoverTime(Time(2024, 1, 1, 24, 0, 0)));
  EXPECT_TRUE(IsValidCoverTime(Time(2024, 2, 29, 23, 59, 59)));
}

TEST(CoverMulDiv, RoundsHalfAwayFromZero) {
  struct Case {
    int32_t a, b, c, result;
  };
  // 12 points at 196 dots per inch give 12 * 196 / 72 = 32.67, so 33; 10 * 600 / 72 = 83.33 goes
  // down to 83. The halves 1.5 and -1.5 become 2 and -2, and a zero divisor yields -1 instead of a
  // fault.
  const Case cases[] = {{12, 196, 72, 33}, {10, 600, 72, 83}, {1, 3, 2, 2}, {-1, 3, 2, -2}, {7, 0, 72, 0}, {5, 5, 0, -1}};
  for (const Case& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.result) << c.a << "*" << c.b << "/" << c.c;
}

// Gives each test its own white page. page_ must stay declared before view_, because members are
// initialised in that order and the view takes its shape and bits pointer from the page. The view
// does not own the bitmap, so it must not be read once the page is deleted.
class CoverDrawing : public CoverRender {
 protected:
  CoverDrawing() : page_(WhitePage(1728, 800)), view_(page_) {}
  ~CoverDrawing() override { platform::DeleteBitmap(page_); }
  TCoverValueTexts NoValues() const { return TCoverValueTexts(nullptr, Placeholders(), Formats(), 0); }
  // ASSERT_TRUE returns from this helper only; after a failed draw the calling test still runs on
  // to its own checks.
  void Draw(const TCoverFields& fields) { ASSERT_TRUE(DrawCoverFields(page_, 196, fields, NoValues())); }
  HBITMAP page_;
  TPageView view_;
};

TEST_F(CoverDrawing, TextLandsInItsBoxAsTheFormatPlacesIt) {
  constexpr RECT box{400, 300, 1200, 420};  // 120 rows: much taller than one line
  struct Case {
    const char* name;
    uint32_t format;
    bool nearLeft, nearRight, nearTop, nearBottom, centredY;
  };
  // The last case differs from "bottom" only in lacking 0x20, so a text that may have several
  // lines must reach the bottom edge too.
  const Case cases[] = {
      {"left top", 0x20, true, false, true, false, false},
      {"right", 0x22, false, true, true, false, false},
      {"centred", 0x21, false, false, true, false, false},
      {"bottom", 0x28, true, false, false, true, false},
      {"vertically centred", 0x24, true, false, false, false, true},
      {"multi-line bottom", 0x08, true, false, false, true, false},
  };
  for (const Case& c : cases) {
    HBITMAP page = WhitePage(1728, 800);
    TPageView view(page);
    ASSERT_TRUE(DrawCoverFields(page, 196, {Field(cfkText, "Hamburg", box, c.format)}, NoValues()));
    const TInkBox all = view.Ink();
    const TInkBox inside = view.Ink(box.left, box.top, box.right, box.bottom);
    ASSERT_FALSE(inside.Empty()) << c.name;
    // Equal counts for the page and the box prove that no pixel fell outside, wherever the glyphs
    // ended up.
    EXPECT_EQ(all.pixels, inside.pixels) << c.name << ": ink outside the field's box";
    // 12 points at 196 dots per inch: capitals about 23 rows high.
    EXPECT_GT(inside.bottom - inside.top, 18) << c.name;
    EXPECT_LT(inside.bottom - inside.top, 40) << c.name;
    if (c.nearLeft) {
      EXPECT_LT(inside.left - box.left, 10) << c.name;
    }
    if (c.nearRight) {
      EXPECT_LT(box.right - 1 - inside.right, 15) << c.name;
    }
    // Neither side flagged means centred: the middle of the ink must lie within 10 dots of column
    // 800, the middle of 400 to 1200.
    if (!c.nearLeft && !c.nearRight) {
      EXPECT_NEAR((inside.left + inside.right) / 2, (box.left + box.right) / 2, 10) << c.name;
    }
    if (c.nearTop) {
      EXPECT_LT(inside.top - box.top, 15) << c.name;
    }
    if (c.nearBottom) {
      EXPECT_LT(box.bottom - 1 - inside.bottom, 15) << c.name;
    }
    if (c.centredY) {
      EXPECT_NEAR((inside.top + inside.bottom) / 2, (box.top + box.bottom) / 2, 8) << c.name;
    }
    platform::DeleteBitmap(page);
  }
}

TEST_F(CoverDrawing, ATextTallerThanItsCentredBoxShowsItsMiddleAndKeepsThePage) {
  constexpr RECT box{200, 200, 900, 240};
  // The rule runs through the middle of the box. The field is transparent, so drawing the text
  // must leave every pixel of it black.
  for (int x = box.left; x < box.right; ++x) view_.SetBlack(x, 220);  // the template's own rule
  // Five lines at about 33 dots each are some four times the 40 rows of the box, so centring puts
  // the first line above its top edge and the last below its bottom.
  Draw({Field(cfkMemo, "first\nsecond\nMIDDLE\nfourth\nfifth", box, 0x4)});
  const TInkBox all = view_.Ink();
  const TInkBox inside = view_.Ink(box.left, box.top, box.right, box.bottom);
  EXPECT_EQ(all.pixels, inside.pixels) << "ink outside the box";
  for (int x = box.left; x < box.right; ++x) ASSERT_TRUE(view_.Black(x, 220)) << x;
  // The rule alone accounts for 700 pixels; the 100 on top can only come from text, so a box left
  // without any would fail.
  EXPECT_GT(inside.pixels, box.right - box.left + 100);
}

// A template's field may reach far past the page: what shows is what the part on the page shows,
// and edges whose sums would overflow draw nothing and keep the page.
TEST_F(CoverDrawing, ATallTextInABoxFarWiderThanThePageShowsAsInTheBoxCutAtTheEdge) {
  // Two to the power of 30 is far off the page, yet the widths Field computes still fit 32 bits:
  // 900 + 1073741824 is 1073742724.
  constexpr int32_t kFar = 1 << 30;
  const char* text = "first\nsecond\nMIDDLE\nfourth\nfifth";
  struct Case {
    const char* name;
    RECT wide, cut;
    uint32_t format;
  };
  // Each cut box is the wide one limited to the 1728 columns of the page. The edge the text is
  // aligned to is on the page and the same in both, so the two drawings must match pixel by pixel.
  const Case cases[] = {
      {"left-aligned, reaching far right", {200, 200, kFar, 240}, {200, 200, 1728, 240}, 0x4},
      {"right-aligned, reaching far left", {-kFar, 300, 900, 340}, {0, 300, 900, 340}, 0x6},
  };
  for (const Case& c : cases) {
    HBITMAP wide = WhitePage(1728, 800), cut = WhitePage(1728, 800);
    ASSERT_TRUE(DrawCoverFields(wide, 196, {Field(cfkMemo, text, c.wide, c.format)}, NoValues()));
    ASSERT_TRUE(DrawCoverFields(cut, 196, {Field(cfkMemo, text, c.cut, c.format)}, NoValues()));
    TPageView wideView(wide), cutView(cut);
    ASSERT_FALSE(cutView.Ink().Empty()) << c.name;
    EXPECT_EQ(wideView.Ink().pixels, cutView.Ink().pixels) << c.name;
    for (int y = c.cut.top; y < c.cut.bottom; ++y)
      for (int x = std::max<int>(c.cut.left, 0); x < c.cut.right; ++x)
        ASSERT_EQ(wideView.Black(x, y), cutView.Black(x, y)) << c.name << " at " << x << "," << y;
    platform::DeleteBitmap(wide);
    platform::DeleteBitmap(cut);
  }
  TCoverField beyond = Field(cfkMemo, text, {0, 200, 100, 240}, 0x4);
  // Set on the attributes because no RECT could hold the right edge: INT32_MAX - 5 + 100 is past
  // the 32-bit range. The field below does the same downwards, with a negative height added to a
  // top near INT32_MIN.
  beyond.attributes.left = INT32_MAX - 5;
  beyond.attributes.width = 100;
  TCoverField above = Field(cfkText, "Hamburg", {100, 0, 900, 40}, 0x20);
  above.attributes.top = INT32_MIN + 5;
  above.attributes.height = -100;
  above.attributes.transparent = 0;
  Draw({beyond, above});
  EXPECT_TRUE(view_.Ink().Empty());
}

TEST_F(CoverDrawing, AnOpaqueFieldWipesItsBoxToTheBackground) {
  constexpr RECT box{100, 100, 500, 160};
  // Blackens 10 dots more than the box on each side, so that wiping too much shows as well as
  // wiping too little.
  for (int y = 90; y < 170; ++y)
    for (int x = 90; x < 510; ++x) view_.SetBlack(x, y);
  TCoverField field = Field(cfkText, "", box, 0);
  field.attributes.transparent = 0;
  Draw({field});
  EXPECT_TRUE(view_.Ink(box.left, box.top, box.right, box.bottom).Empty());
  // The patch has 420 * 80 = 33600 pixels and the box 400 * 60 = 24000, so exactly 9600 must stay
  // black around it.
  EXPECT_EQ(view_.Ink(90, 90, 510, 170).pixels, 420 * 80 - 400 * 60);
}

TEST_F(CoverDrawing, PageScaledFontsCountInThePagesOwnPoints) {
  TCoverField page = Field(cfkText, "H", {100, 100, 600, 400}, 0, 20);
  TCoverField screen = Field(cfkText, "H", {700, 100, 1200, 400}, 0, 20);
  // With the flag at 0 the 20 points count at 96 dots per inch, about 27 dots, against about 54 at
  // the page's 196.
  screen.pageScaledFont = 0;
  Draw({page, screen});
  const TInkBox a = view_.Ink(100, 100, 600, 400), b = view_.Ink(700, 100, 1200, 400);
  ASSERT_FALSE(a.Empty());
  ASSERT_FALSE(b.Empty());
  // 196 against 96 dots per inch.
  EXPECT_NEAR(double(a.bottom - a.top) / double(b.bottom - b.top), 196.0 / 96.0, 0.25);
}

TEST_F(CoverDrawing, TabsBecomeSpaceUpToTheNextStop) {
  // The lone "I" in the second field measures one stroke, so the tabbed line can be checked
  // without knowing the font's pixel counts.
  Draw({Field(cfkText, "I\tI", {100, 100, 1600, 200}, 0x20), Field(cfkText, "I", {100, 300, 1600, 400}, 0x20)});
  const TInkBox tabbed = view_.Ink(100, 100, 1600, 200);
  const TInkBox single = view_.Ink(100, 300, 1600, 400);
  // Two strokes, one tab stop (eight average widths, well over 100 dots at this size) apart, and
  // nothing drawn for the tab itself.
  EXPECT_EQ(tabbed.pixels, 2 * single.pixels);
  EXPECT_GT(tabbed.right - tabbed.left, 100);
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

TEST(CoverPlaceholderTexts, ComeFromTheLanguageFileWhereItHasThem) {
  platform::testing::TempFolder folder;
  const std::string file = folder / "English.lng";
  // The temporary stream closes at the end of this statement, so the file is complete before
  // LoadLangFile opens it. Binary mode keeps the line ends exactly as written.
  std::ofstream(file, std::ios::binary) << "[common]\r\ncAttn=Attn\r\ncFax=Fax No.\r\n[manager]\r\ncCurPage=Page\r\n";
  TLangFile lang(TLangFile::Build::KxCovPg);
  ASSERT_EQ(lang.LoadLangFile(file), 1);
  const TCoverPlaceholders p = CoverPlaceholders(lang);
  // The file holds the bare words; the angle brackets are added when the placeholders are made, so
  // a translation must not bring its own.
  EXPECT_EQ(p.addressee, "<Attn>");
  EXPECT_EQ(p.faxNumber, "<Fax No.>");
  EXPECT_EQ(p.pageNumber, "<Page>");
}

}  // namespace
}  // namespace kx
