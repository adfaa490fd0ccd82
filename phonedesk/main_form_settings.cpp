// Tfm1: the settings dialog and what its OK and "Применить" do to the lists.
#include <QTableView>

#include "client/common/lang_unit.h"
#include "phonedesk/list_settings.h"
#include "phonedesk/main_form.h"
#include "phonedesk/record_list_model.h"
#include "phonedesk/settings_dialog.h"
#include "platform/msg/msg.h"

namespace phonedesk {

void Tfm1::parsetExecute() {
  const int list = ActiveList;
  TakeColumnWidths(list);
  TparDlg dialog(ColumnCaptions, winVersion_, this);
  dialog.View = ListViewOf(Lists[list].header);
  dialog.Settings = ReadPhonedeskSettings(kx::IsRussian);
  dialog.OnApply = [this, &dialog] {
    settingsView_ = &dialog.View;
    platform::PostMessage(window_, WM_APPLY_LIST_SETTINGS, 0, 0);
  };
  const bool stored = dialog.Execute();
  settingsView_ = nullptr;
  if (stored) ApplyListSettings(&dialog.View);
}

void Tfm1::TakeColumnWidths(int list) {
  TListState& L = Lists[list];
  for (size_t i = 0; i < L.columns.size(); ++i)
    L.header.ColumnWidths[L.columns[i]] = Views[list]->columnWidth(static_cast<int>(i) + 1);
}

void Tfm1::ApplyListSettings(const TListView* view) {
  const TListRules before = Rules;
  const TPhonedeskSettings settings = ReadPhonedeskSettings(kx::IsRussian);
  Rules.sreg = settings.caseSort;
  Rules.sdelim = settings.keepLeading;
  Rules.order = settings.order;
  Rules.florder = settings.florder;
  Rules.sortfi = settings.sortfi;
  closeAfterHandOver_ = settings.closeAfterPick;
  const bool resort = before.sortfi != Rules.sortfi || before.sreg != Rules.sreg || before.sdelim != Rules.sdelim;
  const std::string book = Lists[ActiveList].bookPath;
  for (int list = 0; list < 2; ++list) {
    TListState& L = Lists[list];
    if (L.bookPath.empty() || (list == 1 && !TwoLists)) continue;
    const bool shown = list == ActiveList || L.bookPath == book;
    if (!shown && !resort) {
      Models[list]->Reset();  // the names follow the name parts
      continue;
    }
    if (shown && view) {
      TakeColumnWidths(list);
      StoreListView(*view, L.header);
    }
    if (resort && !L.oneTouch && !L.tempBook) {
      const int row = CurrentRow(list);
      const int32_t recordNo = row >= 0 ? L.items[static_cast<size_t>(row)].RecordNo : -1;
      SortItems(L.items, L.sortKey, Rules);
      ApplyListView(list);
      const int again = FindItemByRecordNo(L.items, recordNo);
      if (again >= 0) SelectListItem(list, again);
    } else {
      ApplyListView(list);
    }
    if (shown) SaveListView(list);
  }
  if (resort) Spis_sprEnter(ActiveList);
  else ShowSortCaption();
}

}  // namespace phonedesk
