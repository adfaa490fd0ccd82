// What the settings dialog edits and decides: the view of a list (its columns, font and colour,
// kept in the book's header), the name parts and the sort choice, and the phone book's keys of
// the settings file, of which only those that change are written.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "client/common/font_text.h"
#include "shared_records/book_records.h"
#include "phonedesk/list_state.h"

namespace phonedesk {

struct TListView {
  uint8_t order[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  uint16_t mask = kDefaultColumnMask;
  int32_t widths[kColumnIdentities] = {};
  kx::TFontSpec font;        // name in UTF-8
  uint32_t color = 0xFFFFFF;  // the list's background, COLORREF
};

// The header's view, with the defaults where it holds none.
TListView ListViewOf(const TBookHeader& header);
void StoreListView(const TListView& view, TBookHeader& header);

// A column of the settings' column list: the column identity and whether it is shown.
struct TColumnItem {
  int identity = 0;
  bool shown = false;
};
// The columns of order positions 1 to 9 that have a caption (the picture column's "   " and the
// empty ones have none), in order.
std::vector<TColumnItem> ColumnItemsOf(const TListView& view, const std::vector<std::string>& captions);
// The items' order and shown state into the view; positions of columns not listed keep their
// relative order after them.
void SetColumns(TListView& view, const std::vector<TColumnItem>& items);
// Order 0 to 9, every column but the title, the first widths.
void ResetColumns(TListView& view);

// A name part: its letter (f last, i first, o middle name) and whether names show it.
struct TNamePart {
  char letter = 'f';
  bool shown = true;
};
// Letters 2 to 4 of `order` with their bits of `florder` (1 f, 2 i, 4 o); "fio" when the letters
// are not the three parts.
std::vector<TNamePart> NamePartsOf(const std::string& order, int florder);
// The parts back into `order` (its first letter kept) and `florder` (bit 8 kept).
void SetNameParts(const std::vector<TNamePart>& parts, std::string& order, int& florder);
// The sort choice (0 last names, 1 first names) after a move left `first` as the first part:
// a move up changes it only to a last or first name, a move down always (a middle name first
// sorts by first names).
int SortChoiceAfterMove(char first, bool movedUp, int current);

// The dialog's keys of section Spr; texts in UTF-8.
struct TPhonedeskSettings {
  std::string delimiter = ";";  // cpar_rasd: "Tab" means the tab character
  std::string quote = "\"";     // cpar_quot
  bool nameLine = true;         // cfirst
  bool openAfterExport = false; // cred
  bool caseSort = false;        // sreg
  bool keepLeading = false;     // sdelim
  bool singleInstance = true;   // sTwoPhonebook
  bool closeAfterPick = true;   // sClosePhonebook
  std::string order;            // tfio
  int florder = 15;
  int sortfi = 0;               // default: 1 when the third letter of `order` is i

  bool operator==(const TPhonedeskSettings&) const = default;
};
// The defaults of the interface's language (Russian or another).
TPhonedeskSettings DefaultSettings(bool russian);
// The keys of the settings file (kx::MainIni), the defaults where they are missing; an `order`
// that is not four letters gives the default.
TPhonedeskSettings ReadPhonedeskSettings(bool russian);
// Writes, in one locked rewrite, the keys whose value differs from what the file gives now.
// False when the file could not be written.
bool WriteChangedSettings(const std::string& iniPath, const TPhonedeskSettings& settings, bool russian);

}  // namespace phonedesk
