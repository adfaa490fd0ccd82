/*
 * Translates a book header into the list's view and back, edits the column and name part choices,
 * and reads and writes the [Spr] settings. ParseSettings serves both reading and writing, so the
 * two agree on defaults and on how faulty values are taken. The column functions work as a pair:
 * ColumnItemsOf offers the columns that have captions, and SetColumns puts the edited list back
 * without losing the others. NamePartsOf and SetNameParts do the same for the name order and its
 * bits.
 */
#include "phonedesk/list_settings.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "client/common/ini_file.h"
#include "client/common/main_ini.h"
#include "client/common/short_string.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini.h"

namespace phonedesk {

namespace {

constexpr char kNameLetters[] = "fio";

// Any letter but f and i gives the middle name's bit, so callers must pass only letters they have
// checked.
int NameBit(char letter) { return letter == 'f' ? 1 : letter == 'i' ? 2 : 4; }

// A key's text as the file gives it, or the default when it is missing.
using TReadText = std::function<std::string(const char* key, const std::string& def)>;

TPhonedeskSettings ParseSettings(const TReadText& read, bool russian) {
  const TPhonedeskSettings def = DefaultSettings(russian);
  auto number = [&](const char* key, int fallback) {
    int32_t value = fallback;
    // A missing key reads as empty text; when that or any other text doesn't parse as an integer,
    // the fallback is returned.
    return kx::ParseIniInteger(read(key, ""), value) ? value : fallback;
  };
  auto flag = [&](const char* key, bool fallback) { return number(key, fallback ? 1 : 0) != 0; };
  TPhonedeskSettings s;
  s.delimiter = read("cpar_rasd", def.delimiter);
  s.quote = read("cpar_quot", def.quote);
  s.nameLine = flag("cfirst", def.nameLine);
  s.openAfterExport = flag("cred", def.openAfterExport);
  s.caseSort = flag("sreg", def.caseSort);
  s.keepLeading = flag("sdelim", def.keepLeading);
  s.singleInstance = flag("sTwoPhonebook", def.singleInstance);
  s.closeAfterPick = flag("sClosePhonebook", def.closeAfterPick);
  // A longer text is cut to four letters, a shorter one is replaced whole by the default. The
  // letters themselves are not checked here; NamePartsOf does that.
  s.order = read("order", def.order).substr(0, 4);
  if (s.order.size() < 4) s.order = def.order;
  s.florder = number("florder", def.florder);
  // Must follow the order, whose third letter decides the default; the lines above ensure there
  // are four.
  s.sortfi = number("sortfi", s.order[2] == 'i' ? 1 : 0);
  return s;
}

}  // namespace

TListView ListViewOf(const TBookHeader& header) {
  TListView view;
  // Columns occupy positions 1 to 9, so a zero in position 1 means that no order was stored and
  // the view keeps its initial one.
  if (header.ColumnOrder[1] != 0) std::memcpy(view.order, header.ColumnOrder, sizeof view.order);
  view.mask = header.ColumnMask == 0 ? kDefaultColumnMask : header.ColumnMask;
  // The first width stands for all of them: when it is 0, the whole default set is used.
  std::memcpy(view.widths, header.ColumnWidths[0] == 0 ? kDefaultColumnWidths : header.ColumnWidths, sizeof view.widths);
  view.font.name = platform::Cp1251ToUtf8(kx::ShortStringText(header.FontName));
  view.font.size = header.FontSize > 0 ? header.FontSize : 8;
  view.font.bold = (header.FontStyle & 1) != 0;
  view.font.italic = (header.FontStyle & 2) != 0;
  view.font.underline = (header.FontStyle & 4) != 0;
  view.font.strikeout = (header.FontStyle & 8) != 0;
  view.font.pitch = header.FontPitch;
  view.font.color = static_cast<uint32_t>(header.FontColor);
  view.color = static_cast<uint32_t>(header.ListColor);
  return view;
}

// The counterpart of ListViewOf, with the same style bits: bold and underline give 1 + 4 = 5.
// Header fields outside the view are left alone. A mask of 0 is stored as it is but reads back as
// the default mask.
void StoreListView(const TListView& view, TBookHeader& header) {
  std::memcpy(header.ColumnOrder, view.order, sizeof view.order);
  header.ColumnMask = view.mask;
  std::memcpy(header.ColumnWidths, view.widths, sizeof view.widths);
  kx::SetShortString(header.FontName, platform::Utf8ToCp1251(view.font.name));
  header.FontSize = view.font.size;
  header.FontStyle = static_cast<uint8_t>((view.font.bold ? 1 : 0) | (view.font.italic ? 2 : 0) |
                                          (view.font.underline ? 4 : 0) | (view.font.strikeout ? 8 : 0));
  header.FontPitch = static_cast<uint8_t>(view.font.pitch);
  header.FontColor = static_cast<int32_t>(view.font.color);
  header.ListColor = static_cast<int32_t>(view.color);
}

std::vector<TColumnItem> ColumnItemsOf(const TListView& view, const std::vector<std::string>& captions) {
  std::vector<TColumnItem> items;
  for (int position = 1; position < 10; ++position) {
    const int identity = view.order[position];
    // Columns without a caption, or with a blank one, are left out, so the result can be shorter
    // than nine; SetColumns keeps the omitted ones.
    if (identity >= static_cast<int>(captions.size())) continue;
    const std::string& caption = captions[static_cast<size_t>(identity)];
    if (caption.empty() || caption.find_first_not_of(' ') == std::string::npos) continue;
    // Mask bits go by the column's identity, not its position: column 3 is bit 8 wherever it
    // stands.
    items.push_back({identity, (view.mask & (1u << identity)) != 0});
  }
  return items;
}

// The items must be those of ColumnItemsOf for this view, reordered or switched but not repeated
// or added to; only then do the two filling loops end exactly at position 9.
void SetColumns(TListView& view, const std::vector<TColumnItem>& items) {
  // Columns the caller didn't list must be gathered before the order is overwritten below. They
  // follow the listed ones in their old sequence with their mask bits unchanged: items 3, 1 on the
  // order 1 to 9 give 3, 1, 2, 4 and so on.
  std::vector<uint8_t> rest;
  for (int position = 1; position < 10; ++position) {
    const uint8_t identity = view.order[position];
    if (std::none_of(items.begin(), items.end(), [&](const TColumnItem& item) { return item.identity == identity; }))
      rest.push_back(identity);
  }
  int position = 1;
  for (const TColumnItem& item : items) {
    view.order[position++] = static_cast<uint8_t>(item.identity);
    if (item.shown) view.mask = static_cast<uint16_t>(view.mask | (1u << item.identity));
    else view.mask = static_cast<uint16_t>(view.mask & ~(1u << item.identity));
  }
  for (uint8_t identity : rest) view.order[position++] = identity;
}

void ResetColumns(TListView& view) {
  for (uint8_t i = 0; i < 10; ++i) view.order[i] = i;
  view.mask = kDefaultColumnMask;
  std::memcpy(view.widths, kDefaultColumnWidths, sizeof view.widths);
}

std::vector<TNamePart> NamePartsOf(const std::string& order, int florder) {
  std::string letters = order.size() >= 4 ? order.substr(1, 3) : "";
  // Sorting shows whether each of the three letters occurs exactly once: "oif" passes and keeps
  // its order, while "ffo" or an order that is too short falls back to "fio".
  std::string sorted = letters;
  std::sort(sorted.begin(), sorted.end());
  if (sorted != "fio") letters = kNameLetters;
  std::vector<TNamePart> parts;
  for (char letter : letters) parts.push_back({letter, (florder & NameBit(letter)) != 0});
  return parts;
}

void SetNameParts(const std::vector<TNamePart>& parts, std::string& order, int& florder) {
  std::string letters = order.empty() ? "t" : order.substr(0, 1);
  // Keeps bit 8, which belongs to none of the three name parts, and rebuilds the rest: 15 with the
  // first name hidden becomes 8 + 1 + 4 = 13.
  int bits = florder & 8;
  for (const TNamePart& part : parts) {
    // strchr also finds the terminating zero, hence the separate test for a zero letter.
    const char letter = std::strchr(kNameLetters, part.letter) && part.letter ? part.letter : 'f';
    letters += letter;
    if (part.shown) bits |= NameBit(letter);
  }
  order = letters;
  florder = bits;
}

int SortChoiceAfterMove(char first, bool movedUp, int current) {
  if (first == 'f') return 0;
  if (first == 'i') return 1;
  // With the middle name in front there is no sort choice of its own: a move up keeps the current
  // one, a move down selects 1.
  return movedUp ? current : 1;
}

TPhonedeskSettings DefaultSettings(bool russian) {
  TPhonedeskSettings s;
  s.order = russian ? "tfio" : "tiof";
  // 11 is 8 + 2 + 1, that is, without the middle name's bit 4; 15 has them all.
  s.florder = russian ? 15 : 11;
  s.sortfi = s.order[2] == 'i' ? 1 : 0;
  return s;
}

TPhonedeskSettings ReadPhonedeskSettings(bool russian) {
  return ParseSettings(
      [](const char* key, const std::string& def) { return kx::ReadIniString("Spr", key, def); }, russian);
}

bool WriteChangedSettings(const std::string& iniPath, const TPhonedeskSettings& settings, bool russian) {
  return platform::IniFile(iniPath).Update([&](platform::IniEditor& e) {
    // Read inside the update, so the comparison is with what the file holds now. Only differing
    // values are written, and a missing key whose default is wanted stays missing.
    const TPhonedeskSettings now = ParseSettings(
        [&](const char* key, const std::string& def) { return e.ReadString("Spr", key, def); }, russian);
    auto text = [&](const char* key, const std::string& was, const std::string& value) {
      if (value != was) e.WriteString("Spr", key, value);
    };
    auto flag = [&](const char* key, bool was, bool value) {
      // Flags are compared as truth values, so a 5 in the file that means true is not rewritten as
      // 1.
      if (value != was) e.WriteString("Spr", key, value ? "1" : "0");
    };
    auto number = [&](const char* key, int was, int value) {
      if (value != was) e.WriteString("Spr", key, std::to_string(value));
    };
    text("cpar_rasd", now.delimiter, settings.delimiter);
    text("cpar_quot", now.quote, settings.quote);
    flag("cfirst", now.nameLine, settings.nameLine);
    flag("cred", now.openAfterExport, settings.openAfterExport);
    flag("sreg", now.caseSort, settings.caseSort);
    flag("sdelim", now.keepLeading, settings.keepLeading);
    flag("sTwoPhonebook", now.singleInstance, settings.singleInstance);
    flag("sClosePhonebook", now.closeAfterPick, settings.closeAfterPick);
    text("order", now.order, settings.order);
    number("florder", now.florder, settings.florder);
    // The key's default follows the order: compared with what the file will give after the write.
    int32_t sortfi = settings.order.size() > 2 && settings.order[2] == 'i' ? 1 : 0;
    // A number in the file takes precedence over that default. Example: the file has order "tiof"
    // and no sortfi, and the new settings are "tfio" with sortfi 0. The new order would make the
    // default 1, so the 0 must be written, although now.sortfi is 0 as well.
    kx::ParseIniInteger(e.ReadString("Spr", "sortfi", ""), sortfi);
    number("sortfi", sortfi, settings.sortfi);
  });
}

}  // namespace phonedesk
