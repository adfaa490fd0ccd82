// The settings' value forms in a real settings file, the view a settings dialog edits, and which
// keys its OK writes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "client/common/main_ini.h"
#include "phonedesk/list_settings.h"
#include "phonedesk/my_rx_ini.h"
#include "phonedesk/tests/book_fixture.h"
#include "platform/testing/test_env.h"

namespace phonedesk {
namespace {

using testing::HeaderWith;

// Each test gets its own temporary folder with one settings file in it. Write replaces the whole
// file and Bytes reads it whole, converting in opposite directions, so tests can state Russian
// text in UTF-8 and compare the file with a literal.
class SettingsFile : public ::testing::Test {
 protected:
  std::string Path() const { return folder_.path() + "/movrafax.ini"; }
  // The file holds Windows-1251.
  void Write(const std::string& text) { std::ofstream(Path(), std::ios::binary) << platform::Utf8ToCp1251(text); }
  // Binary mode on both sides keeps each \r\n as it stands, so a comparison covers the line ends
  // too.
  std::string Bytes() const {
    std::ifstream in(Path(), std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return platform::Cp1251ToUtf8(all.str());
  }
  platform::testing::TempFolder folder_;
};

TEST_F(SettingsFile, FontTextsReadPieceByPiece) {
  kx::TFontSpec current;
  current.name = "Tahoma";
  current.size = 9;
  current.underline = true;
  current.pitch = 2;
  current.color = 0x00FF00;
  // The expected values are those of the font after the read. Where a case expects size 9,
  // underline, pitch 2 or 0x00FF00, the piece was missing or unusable and the value of `current`
  // stayed. An empty style piece is not a missing one: in "Arial,big,,wide" it clears the
  // underline. Red sits in the lowest byte, so clRed is 0x0000FF, while the decimal 16711680 is
  // 0xFF0000.
  struct Case {
    const char* text;
    const char* name;
    int size;
    bool bold, italic, underline, strikeout;
    int pitch;
    uint32_t color;
  } cases[] = {
      // a name alone keeps the rest
      {"Courier", "Courier", 9, false, false, true, false, 2, 0x00FF00},
      {"Arial,10,BI,0,clRed,0", "Arial", 10, true, true, false, false, 0, 0x0000FF},
      {"Arial; 10 ;BI;0;clRed", "Arial", 10, true, true, false, false, 0, 0x0000FF},
      // the style letters anywhere in the piece, in any case
      {"Arial,10,ub", "Arial", 10, true, false, true, false, 2, 0x00FF00},
      {"Arial,10,sx", "Arial", 10, false, false, false, true, 2, 0x00FF00},
      // a size or pitch that is no number keeps the font's
      {"Arial,big,,wide,$00123456,7,8", "Arial", 9, false, false, false, false, 2, 0x123456},
      {"Arial,10,B,0,16711680", "Arial", 10, true, false, false, false, 0, 0xFF0000},
      // a colour that is none leaves the whole font as it was
      {"Arial,10,B,0,reddish", "Tahoma", 9, false, false, true, false, 2, 0x00FF00},
  };
  for (const Case& c : cases) {
    Write(std::string("[Spr]\r\nFont=") + c.text + "\r\n");
    // ReadFontValue changes the font in place and leaves some fields alone, so each case needs a
    // fresh copy or it would inherit the results of the case before.
    kx::TFontSpec font = current;
    TMyRxIniFile(Path()).ReadFontValue("Spr", "Font", font);
    EXPECT_EQ(font.name, c.name) << c.text;
    EXPECT_EQ(font.size, c.size) << c.text;
    EXPECT_EQ(font.bold, c.bold) << c.text;
    EXPECT_EQ(font.italic, c.italic) << c.text;
    EXPECT_EQ(font.underline, c.underline) << c.text;
    EXPECT_EQ(font.strikeout, c.strikeout) << c.text;
    EXPECT_EQ(font.pitch, c.pitch) << c.text;
    EXPECT_EQ(font.color, c.color) << c.text;
  }
}

TEST_F(SettingsFile, FontsAndColoursGoBackAsTheyCame) {
  Write("");
  TMyRxIniFile ini(Path());
  kx::TFontSpec font;
  font.name = "Liberation Serif";
  font.size = 12;
  font.bold = font.strikeout = true;
  font.pitch = 1;
  // A high byte of 0xFF marks a system colour with its index in the low byte: 8 is written as
  // clWindowText, and 5 below as clWindow. A plain colour becomes $ and eight hex digits.
  font.color = 0xFF000008;
  font.charset = 204;
  ASSERT_TRUE(ini.WriteFontValue("ParWab", "S_bfont", font));
  ASSERT_TRUE(ini.WriteColorValue("ParWab", "S_bcol", 0xFF000005));
  ASSERT_TRUE(ini.WriteColorValue("ParWab", "S_bcol2", 0x00C0FFEE));
  EXPECT_EQ(ini.ReadString("ParWab", "S_bfont", ""), "Liberation Serif,12,BS,1,clWindowText,0");
  EXPECT_EQ(ini.ReadString("ParWab", "S_bcol", ""), "clWindow");
  EXPECT_EQ(ini.ReadString("ParWab", "S_bcol2", ""), "$00C0FFEE");
  kx::TFontSpec back;
  ini.ReadFontValue("ParWab", "S_bfont", back);
  // Comparing the texts checks just what the text form carries. The charset 204 does not show
  // there: the text ends in 0.
  EXPECT_EQ(TMyRxIniFile::FontText(back), TMyRxIniFile::FontText(font));
  EXPECT_EQ(ini.ReadColorValue("ParWab", "S_bcol", 0), 0xFF000005u);
  EXPECT_EQ(ini.ReadColorValue("ParWab", "S_bcol2", 0), 0x00C0FFEEu);
  // The caller's default comes back both for a key that is absent and, below, for a text that is
  // no colour.
  EXPECT_EQ(ini.ReadColorValue("ParWab", "S_none", 0x123u), 0x123u);
  ASSERT_TRUE(ini.WriteString("ParWab", "S_bad", "greenish"));
  EXPECT_EQ(ini.ReadColorValue("ParWab", "S_bad", 0x456u), 0x456u);
}

TEST_F(SettingsFile, TheReadersTakeAKeyOnlyWhenItIsThere) {
  Write("[ParMso]\r\nS_bfont=Arial,14\r\nS_bcol=clRed\r\n");
  // ReadIniFont and ReadIniColor take no path: they read through this global, so it must be set
  // before the calls and reset at the end, or it would outlast the test's folder.
  kx::MainIni = std::make_unique<kx::TIniFile>(Path());
  kx::TFontSpec def;
  def.name = "Tahoma";
  def.size = 8;
  EXPECT_EQ(ReadIniFont("ParMso", "S_bfont", def).size, 14);
  EXPECT_EQ(ReadIniFont("ParACT", "S_bfont", def).name, "Tahoma");
  EXPECT_EQ(ReadIniColor("ParMso", "S_bcol", 0xFFFFFF), 0x0000FFu);
  EXPECT_EQ(ReadIniColor("ParACT", "S_bcol", 0xFFFFFF), 0xFFFFFFu);
  kx::MainIni.reset();
}

TEST_F(SettingsFile, StringListsKeepTheirCountAndSkipMissingItems) {
  Write("[GLOBBOOKS]\r\nCount=4\r\nItem0=Общая\r\nItem2=Склад\r\nItem3=\r\n[Other]\r\nItem0=x\r\n");
  TMyRxIniFile ini(Path());
  std::vector<std::string> keys;
  // The hook's result becomes the item's object. It runs for keys that exist, in index order, so
  // Item1 is absent from `keys` while the empty Item3 is there.
  ini.OnReadItem = [&](const std::string& section, const std::string& key, const std::string& text) {
    keys.push_back(section + "/" + key);
    return static_cast<intptr_t>(text.size());
  };
  std::vector<TListItem> list = {{"kept", 7}};
  // Even with false, which replaces the list when a Count is found, a section without Count must
  // not empty it.
  ini.ReadStringList("Other", list, false);  // no Count: untouched
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].text, "kept");
  // With true the items are added after those already there: 1 kept and 3 found make 4. The same
  // read with false gives 3.
  ini.ReadStringList("GLOBBOOKS", list, true);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[1].text, "Общая");
  EXPECT_EQ(list[2].text, "Склад");
  EXPECT_EQ(list[3].text, "");
  EXPECT_EQ(list[2].object, 10);  // the hook's value: the UTF-8 text's length
  EXPECT_EQ(keys, (std::vector<std::string>{"GLOBBOOKS/Item0", "GLOBBOOKS/Item2", "GLOBBOOKS/Item3"}));
  ini.ReadStringList("GLOBBOOKS", list, false);
  EXPECT_EQ(list.size(), 3u);

  std::vector<int> written;
  // The prefix names the keys for writing and reading alike, so it must still be "Book" when the
  // list is read back below.
  ini.ItemPrefix = "Book";
  ini.OnWriteItem = [&](const std::string&, const std::string& key, intptr_t object, int index) {
    EXPECT_EQ(key, "Book" + std::to_string(index));
    written.push_back(static_cast<int>(object));
  };
  ASSERT_TRUE(ini.WriteStringList("GLOBBOOKS", {{"Один", 1}, {"Два", 2}}));
  EXPECT_EQ(written, (std::vector<int>{1, 2}));
  EXPECT_FALSE(ini.ValueExists("GLOBBOOKS", "Item0"));  // the section was replaced
  EXPECT_EQ(ini.ReadString("GLOBBOOKS", "Count", ""), "2");
  ini.ReadStringList("GLOBBOOKS", list, false);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].text, "Два");
  EXPECT_EQ(ini.ReadString("Other", "Item0", ""), "x");
}

TEST(ListView, TheHeaderViewGoesBackUnchanged) {
  TBookHeader header = HeaderWith();
  header.FontStyle = 5;
  header.FontSize = 11;
  header.FontColor = 0x102030;
  header.FontPitch = 2;
  header.ListColor = 0xC0FFEE;
  header.ColumnMask = 0x0F;
  header.ColumnWidths[4] = 77;
  std::swap(header.ColumnOrder[2], header.ColumnOrder[5]);
  const TListView view = ListViewOf(header);
  EXPECT_TRUE(view.font.bold);
  EXPECT_FALSE(view.font.italic);
  EXPECT_TRUE(view.font.underline);
  EXPECT_EQ(view.color, 0xC0FFEEu);
  TBookHeader back = HeaderWith();
  StoreListView(view, back);
  // Both headers start from the same HeaderWith(), so a byte can differ only if the view loses a
  // changed field or StoreListView touches something else.
  EXPECT_EQ(std::memcmp(&back, &header, sizeof header), 0);
}

TEST(ListView, ColumnsListedMovedHiddenAndReset) {
  const std::vector<std::string> captions = {"   ", "Титул", "Имя", "Организация", "Факс", "Телефон", "Примечание",
                                             "", "", "", ""};
  TListView view;
  // Gives the listed columns in view order, a hidden one as a negative number. An identity is the
  // index into `captions`; the blank and empty captions, 0 and 7 to 10, are not listed.
  auto identities = [&] {
    std::vector<int> ids;
    for (const TColumnItem& item : ColumnItemsOf(view, captions)) ids.push_back(item.identity * (item.shown ? 1 : -1));
    return ids;
  };
  EXPECT_EQ(identities(), (std::vector<int>{-1, 2, 3, 4, 5, 6}));  // the title is hidden at first
  std::vector<TColumnItem> items = ColumnItemsOf(view, captions);
  std::swap(items[3], items[4]);  // telephone before fax
  items[0].shown = true;
  items[5].shown = false;
  SetColumns(view, items);
  EXPECT_EQ(identities(), (std::vector<int>{1, 2, 3, 5, 4, -6}));
  // The order covers unlisted identities too: 0 keeps the first place and 7 to 9 the last ones,
  // and only the listed columns between them move.
  EXPECT_EQ(std::vector<int>(view.order, view.order + 10), (std::vector<int>{0, 1, 2, 3, 5, 4, 6, 7, 8, 9}));
  // Bit n stands for identity n: hiding 6 clears 0x40, and 0xFFFF without it is 0xFFBF. Bit 1 is
  // set now that the title is shown.
  EXPECT_EQ(view.mask, 0xFFBFu);
  view.widths[3] = 5;
  ResetColumns(view);
  EXPECT_EQ(identities(), (std::vector<int>{-1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(view.widths[3], 100);
}

TEST(NameParts, OrderAndShownPartsGoBackWithBitEightKept) {
  // The parts have the bits f = 1, i = 2 and o = 4, so 11 = 8 + 2 + 1 shows i and f. The t in the
  // order is not listed as a part.
  std::vector<TNamePart> parts = NamePartsOf("tiof", 11);
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0].letter, 'i');
  EXPECT_TRUE(parts[0].shown);
  EXPECT_FALSE(parts[1].shown);  // o: bit 4 not in 11
  EXPECT_TRUE(parts[2].shown);
  std::swap(parts[0], parts[2]);
  parts[1].shown = true;
  std::string order = "tiof";
  int florder = 11;
  // Both arguments go in with their old values and come out changed: t stays in front, and the 8
  // of the old 11 joins 1 + 2 + 4 to make 15.
  SetNameParts(parts, order, florder);
  EXPECT_EQ(order, "tfoi");
  EXPECT_EQ(florder, 15);
  EXPECT_EQ(NamePartsOf("tffo", 7)[1].letter, 'i');  // not the three parts: the default order
}

// Choice 0 sorts by last names and 1 by first names. Moving f gives 0 and moving i gives 1 in
// either direction; o moved up keeps the current choice, and o moved down from 0 gives 1.
TEST(NameParts, TheSortChoiceFollowsThePartMovedFirst) {
  struct Case {
    char first;
    bool up;
    int current, expected;
  } cases[] = {
      {'f', true, 1, 0}, {'i', true, 0, 1}, {'o', true, 0, 0}, {'o', true, 1, 1},
      {'f', false, 1, 0}, {'i', false, 0, 1}, {'o', false, 0, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SortChoiceAfterMove(c.first, c.up, c.current), c.expected) << c.first << c.up << c.current;
}

TEST_F(SettingsFile, OkWritesOnlyTheKeysThatChange) {
  const std::string before = "[User]\r\nLanguage=Russian\r\n[Spr]\r\nsreg=0\r\ncfirst=yes\r\n";
  Write(before);
  kx::MainIni = std::make_unique<kx::TIniFile>(Path());
  TPhonedeskSettings settings = ReadPhonedeskSettings(true);
  EXPECT_EQ(settings, DefaultSettings(true));  // "yes" is no number: the default
  // The settings equal what the file already yields, so nothing may be written, not even over the
  // unreadable "yes".
  ASSERT_TRUE(WriteChangedSettings(Path(), settings, true));
  EXPECT_EQ(Bytes(), before);
  settings.delimiter = "Tab";
  settings.keepLeading = true;
  settings.order = "tiof";
  ASSERT_TRUE(WriteChangedSettings(Path(), settings, true));
  // The sort choice stays by first names though the new order's default would be by last names.
  EXPECT_EQ(Bytes(),
            "[User]\r\nLanguage=Russian\r\n[Spr]\r\nsreg=0\r\ncfirst=yes\r\ncpar_rasd=Tab\r\nsdelim=1\r\norder=tiof\r\nsortfi=1\r\n");
  // MainIni was opened before the write, so this also needs the reader to see the new contents.
  EXPECT_EQ(ReadPhonedeskSettings(true), settings);
  kx::MainIni.reset();
}

}  // namespace
}  // namespace phonedesk
