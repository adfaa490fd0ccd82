/*
 * Turns a book's header into the columns of one list, maps captions and identities to columns, and
 * decides which actions are on. ApplyHeaderLayout fills the list state from the header copy it
 * carries; ViewColumnOf reads the columns built there, so the layout has to be applied first.
 * SelectionStateOf supplies the selection state that SetActionStates combines with the list kind
 * and the context.
 */
#include "phonedesk/list_state.h"

#include <cstring>

namespace phonedesk {

void ApplyHeaderLayout(TListState& list, const std::vector<std::string>& captions) {
  TBookHeader& h = list.header;
  // Identity 0, the picture column, at position 1 is taken as a header without a stored order; the
  // copy then gets 0 to 9.
  if (h.ColumnOrder[1] == 0) {
    for (uint8_t i = 0; i < 10; ++i) h.ColumnOrder[i] = i;
  }
  std::memcpy(list.order, h.ColumnOrder, sizeof list.order);
  if (h.ColumnWidths[0] == 0) std::memcpy(h.ColumnWidths, kDefaultColumnWidths, sizeof kDefaultColumnWidths);
  std::memcpy(list.widths, h.ColumnWidths, sizeof list.widths);
  list.mask = h.ColumnMask == 0 ? kDefaultColumnMask : h.ColumnMask;
  list.columns.clear();
  for (int position = 1; position < 10; ++position) {
    const int identity = list.order[position];
    // The range test comes first, so the shift stays within ten identities. With mask 0xFFFD bit 1
    // is clear, so identity 1, the title, is left out.
    if (identity >= 10 || (list.mask & (1u << identity)) == 0) continue;
    if (identity >= static_cast<int>(captions.size()) || captions[static_cast<size_t>(identity)].empty()) continue;
    list.columns.push_back(identity);
  }
}

int ViewColumnOf(const TListState& list, int identity) {
  // View column 0 is the picture column, so the first entry here is view column 1.
  for (size_t i = 0; i < list.columns.size(); ++i)
    if (list.columns[i] == identity) return static_cast<int>(i) + 1;
  return -1;
}

int ColumnIdentityOf(const std::string& caption, const std::vector<std::string>& captions) {
  std::string bare;
  if (caption == "   ") {
    bare = caption;
  } else {
    for (char c : caption)
      if (c != ' ') bare += c;
  }
  for (size_t i = 0; i < captions.size(); ++i) {
    std::string known = captions[i];
    if (known != "   ") {
      std::string squeezed;
      for (char c : known)
        if (c != ' ') squeezed += c;
      known = squeezed;
    }
    if (!known.empty() && known == bare) return static_cast<int>(i);
  }
  return -1;
}

std::string TitleLine(const std::string& title, size_t count) {
  return "  " + title + " [" + std::to_string(count) + "]";
}

TActionStates SetActionStates(TSelectionState selection, TListKind kind, const TActionContext& context) {
  TActionStates s;
  auto set = [&s](std::initializer_list<TListAction> actions, bool on) {
    for (TListAction a : actions) s[a] = on;
  };
  // Pick mode sets just two actions and returns; the others stay unset and keep their state.
  if (context.pickMode) {
    const bool any = selection != ssNothing;
    s[aSh_ins] = any;
    s[aSh_add] = any && context.startCode == 8;
    return s;
  }
  const bool selected = selection != ssNothing;
  switch (kind) {
    case lkAddressBook:
      set({aE_new, agetfax, agettel}, true);
      set({aE_edit, aE_copy}, selected);
      set({aE_cut, aE_ins, aE_del, aF_pass, aF_imp, aF_exp}, false);
      break;
    case lkResultList:
      set({aE_new, aE_edit, aE_cut, aE_ins, aF_pass, aF_imp, aF_exp}, false);
      s[aE_del] = context.duplicates;
      set({agetfax, agettel}, true);
      break;
    case lkLockedBook:
      set({aE_new, aE_edit, aE_cut, aE_ins, aE_del, aF_pass, aF_imp}, false);
      set({agetfax, agettel}, true);
      break;
    case lkBook:
      if (!context.oneTouch) s[aE_new] = true;
      s[aF_imp] = !context.oneTouch;
      if (!selected) {
        set({agetfax, agettel, aE_copy, aF_exp, aE_edit, aE_cut, aE_del, aE_numb, aE_vall, aE_vdel, aE_vinvert}, false);
        break;
      }
      set({aE_edit, aE_cut, aE_del, aInf, agetfax, agettel, aE_copy, aF_exp, aSh_ins, aE_numb, aE_vall, aE_vdel,
           aE_vinvert},
          true);
      s[aE_ins] = context.clipboard;
      s[aF_pass] = !context.eitherListGlobal;
      s[aSh_add] = context.startCode == 8;
      // Has to follow the clipboard line above: a full list takes back the aE_ins set there.
      if (selection == ssFull) set({aE_new, aE_ins, aF_imp}, false);
      break;
  }
  return s;
}

TSelectionState SelectionStateOf(const TListState& list, bool anySelected) {
  // A capacity of 0 does not count as full, and full wins over a selection.
  if (list.oneTouch && list.capacity > 0 && static_cast<int32_t>(list.items.size()) >= list.capacity) return ssFull;
  return anySelected ? ssSelected : ssNothing;
}

}  // namespace phonedesk
