// The state of a list: the columns a header asks for, the title line, and which actions a list's
// kind and selection allow.
#include "phonedesk/list_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "phonedesk/book_store.h"

namespace phonedesk {
namespace {

const std::vector<std::string> kCaptions = {"   ", "Титул", "Имя", "Организация", "Факс", "Телефон", "Примечание",
                                            "", "", "", ""};

TEST(ListState, HeaderLayoutTakesItsOrderAndMaskOrTheDefaults) {
  TListState list;
  InitBookHeader(list.header, 3);
  ApplyHeaderLayout(list, kCaptions);
  EXPECT_EQ(list.columns, (std::vector<int>{2, 3, 4, 5, 6}));  // every column but the title
  EXPECT_EQ(ViewColumnOf(list, 4), 3);
  EXPECT_EQ(ViewColumnOf(list, 1), -1);

  const uint8_t order[10] = {0, 5, 4, 2, 1, 3, 6, 7, 8, 9};
  std::memcpy(list.header.ColumnOrder, order, 10);
  list.header.ColumnMask = 0x3F;
  ApplyHeaderLayout(list, kCaptions);
  EXPECT_EQ(list.columns, (std::vector<int>{5, 4, 2, 1, 3}));

  // An order whose second byte is 0 and unset widths are the defaults, written back.
  std::memset(list.header.ColumnOrder, 0, 10);
  std::memset(list.header.ColumnWidths, 0, sizeof list.header.ColumnWidths);
  list.header.ColumnMask = 0;
  ApplyHeaderLayout(list, kCaptions);
  EXPECT_EQ(list.columns, (std::vector<int>{2, 3, 4, 5, 6}));
  EXPECT_EQ(ColumnOrderSum(list.header), 45);
  EXPECT_EQ(list.header.ColumnWidths[2], 150);
}

TEST(ListState, CaptionsFindTheirIdentityWithoutBlanks) {
  EXPECT_EQ(ColumnIdentityOf("    Имя", kCaptions), 2);
  EXPECT_EQ(ColumnIdentityOf("   ", kCaptions), 0);
  EXPECT_EQ(ColumnIdentityOf("Неизвестно", kCaptions), -1);
  EXPECT_EQ(TitleLine("Клиенты", 3), "  Клиенты [3]");
}

// The states the table gives, as "+" on, "-" off, "." unchanged, in the order of TListAction.
std::string States(const TActionStates& s) {
  std::string out;
  for (const auto& state : s) out += state ? (*state ? '+' : '-') : '.';
  return out;
}

TEST(ListState, ActionStatesFollowTheListKindAndSelection) {
  struct Case {
    const char* name;
    TSelectionState selection;
    TListKind kind;
    TActionContext context;
    // E_new E_edit E_del E_cut E_copy E_ins E_numb E_vall E_vdel E_vinvert getfax gettel Sh_ins Sh_add
    // F_pass F_imp F_exp F_saveAs F_del Inf s_find
    const char* expected;
  };
  TActionContext clip;
  clip.clipboard = true;
  TActionContext oneTouch;
  oneTouch.oneTouch = true;
  TActionContext global;
  global.eitherListGlobal = true;
  global.startCode = 8;
  TActionContext pick8;
  pick8.pickMode = true;
  pick8.startCode = 8;
  TActionContext pick9 = pick8;
  pick9.startCode = 9;
  TActionContext duplicates;
  duplicates.duplicates = true;
  const Case cases[] = {
      {"book, nothing selected", ssNothing, lkBook, {}, "+----.------...+-....", },
      {"book, selected, clipboard", ssSelected, lkBook, clip, "+++++++++++++-+++..+."},
      {"book, selected", ssSelected, lkBook, {}, "+++++-+++++++-+++..+."},
      {"global in a list, start 8", ssSelected, lkBook, global, "+++++-++++++++-++..+."},
      {"one-touch, nothing", ssNothing, lkBook, oneTouch, ".----.------...--....", },
      {"one-touch, full", ssFull, lkBook, oneTouch, "-++++-+++++++-+-+..+."},
      {"address book", ssSelected, lkAddressBook, {}, "++--+-....++..---...."},
      {"result list", ssSelected, lkResultList, {}, "----.-....++..---...."},
      {"duplicates", ssSelected, lkResultList, duplicates, "--+-.-....++..---...."},
      {"locked book", ssSelected, lkLockedBook, {}, "----.-....++..--....."},
      {"pick 8", ssSelected, lkBook, pick8, "............++......."},
      {"pick 9", ssSelected, lkBook, pick9, "............+-......."},
      {"pick, nothing", ssNothing, lkBook, pick8, "............--......."},
  };
  for (const Case& c : cases) EXPECT_EQ(States(SetActionStates(c.selection, c.kind, c.context)), c.expected) << c.name;
}

TEST(ListState, AOneTouchListHoldingItsCapacityIsFull) {
  TListState list;
  list.oneTouch = true;
  list.capacity = 8;
  list.items.resize(8);
  EXPECT_EQ(SelectionStateOf(list, false), ssFull);
  list.items.resize(7);
  EXPECT_EQ(SelectionStateOf(list, true), ssSelected);
  EXPECT_EQ(SelectionStateOf(list, false), ssNothing);
}

}  // namespace
}  // namespace phonedesk
