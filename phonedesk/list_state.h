// The state of one record list (the upper or the lower one of the main window) and what the
// window decides from it: the columns a book's header asks for, the title line, and which of the
// window's actions are enabled for the list's kind and selection.
#pragma once

#include <stdint.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "shared_records/book_records.h"
#include "phonedesk/list_items.h"

namespace phonedesk {

// Column identities: 0 the picture column, 1 title, 2 name, 3 company, 4 fax, 5 telephone,
// 6 notes; 7 to 10 carry no column.
inline constexpr int kColumnIdentities = 11;
inline constexpr int kPictureColumnWidth = 21;
// A new book's column widths by identity, and its shown columns: every one but the title.
inline constexpr int32_t kDefaultColumnWidths[kColumnIdentities] = {32, 70, 150, 100, 100, 100, 100, 100, 100, 100, 100};
inline constexpr uint16_t kDefaultColumnMask = 0xFFFD;

struct TListState {
  int index = 0;                 // 0 the upper list, 1 the lower one
  std::vector<TAbItem> items;    // in display order
  std::string bookPath;          // empty: nothing shown
  TBookHeader header {};         // the view settings of the shown book
  bool isGlobal = false;
  bool readOnly = false;         // this user may not write the book
  bool oneTouch = false, tempBook = false, sendList = false;
  std::string fieldKey;
  int sortKey = 0;               // 0 none, 1-5 ascending, 11-15 descending
  uint8_t order[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  int32_t widths[kColumnIdentities] = {};
  uint16_t mask = 0xFFFD;
  std::vector<int> columns;      // identities of the columns after the picture column
  int32_t capacity = 0;          // one-touch list: its slots
  int64_t globalStamp = -1;      // a global book's file time when it was read
};

// Takes order, widths and mask from the header, the defaults where the header has none (which
// also go back into the header copy), and builds the columns: the identities in order from the
// second order byte on that are shown and have a caption.
void ApplyHeaderLayout(TListState& list, const std::vector<std::string>& captions);
// The view column of a column identity (the picture column is 0); -1 when not shown.
int ViewColumnOf(const TListState& list, int identity);
// The identity a caption stands for: blanks removed (three blanks stay the picture column's).
int ColumnIdentityOf(const std::string& caption, const std::vector<std::string>& captions);

// The list's title line: two blanks, the title, " [", the count and "]".
std::string TitleLine(const std::string& title, size_t count);

// The actions whose state follows the lists.
enum TListAction {
  aE_new, aE_edit, aE_del, aE_cut, aE_copy, aE_ins, aE_numb, aE_vall, aE_vdel, aE_vinvert,
  agetfax, agettel, aSh_ins, aSh_add, aF_pass, aF_imp, aF_exp, aF_saveAs, aF_del, aInf, as_find,
  kListActionCount
};
// Unset: the action keeps its state.
using TActionStates = std::array<std::optional<bool>, kListActionCount>;

// Selection states and list kinds of the action table.
enum TSelectionState { ssNothing = 0, ssSelected = 1, ssFull = 2 };
enum TListKind { lkBook = 0, lkAddressBook = 1, lkResultList = 2, lkLockedBook = 3 };

struct TActionContext {
  bool oneTouch = false;
  bool clipboard = false;       // records wait to be pasted
  bool eitherListGlobal = false;
  bool pickMode = false;
  int startCode = 0;
  bool duplicates = false;      // the lower list shows a duplicates result
};
TActionStates SetActionStates(TSelectionState selection, TListKind kind, const TActionContext& context);
// The selection state of a list: full for a one-touch list holding its capacity.
TSelectionState SelectionStateOf(const TListState& list, bool anySelected);

}  // namespace phonedesk
