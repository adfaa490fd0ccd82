// Tfm1's lists: the title lines, the action states that follow a list and its selection,
// entering a list, sorting by a column, the alphabet tabs and the one- and two-list views.
#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

#include "client/common/lang_qt.h"
#include "client/common/main_ini.h"
#include "client/common/paths.h"
#include "client/common/short_string.h"
#include "client/common/text_utils.h"
#include "phonedesk/main_form.h"
#include "phonedesk/pictures.h"
#include "phonedesk/record_list_model.h"
#include "platform/codepage/codepage.h"

namespace phonedesk {

using kx::lsCommon;
using kx::lsPhoneBook;

namespace {

// Record fields hold CP1251 bytes, while Qt needs Unicode, so text passes through here before it
// is displayed.
QString Shown(const std::string& cp1251) { return QString::fromStdString(platform::Cp1251ToUtf8(cp1251)); }

// Red is in the lowest byte and blue in the third: 0x00FF8040 gives red 64, green 128 and blue
// 255.
QColor ColorOf(uint32_t colorRef) {
  return QColor(static_cast<int>(colorRef & 0xFF), static_cast<int>((colorRef >> 8) & 0xFF),
                static_cast<int>((colorRef >> 16) & 0xFF));
}

// Lightness runs from 0 to 255. A dark blue of 128 has lightness 64 and gets white text; a grey of
// 192 gets black.
QColor TextColorOn(uint32_t colorRef) { return ColorOf(colorRef).lightness() < 110 ? QColor(Qt::white) : QColor(Qt::black); }

void Paint(QWidget* widget, uint32_t colorRef) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, ColorOf(colorRef));
  palette.setColor(QPalette::WindowText, TextColorOn(colorRef));
  widget->setPalette(palette);
  // Without this a plain widget lets its parent's background show through, and the Window colour
  // set above would not appear.
  widget->setAutoFillBackground(true);
}

}  // namespace

QTableView* Tfm1::View(int list) const { return Views[list]; }
TRecordListModel* Tfm1::Model(int list) const { return Models[list]; }

// Qt gives the selected rows in no promised order. Sorting makes front() the topmost row, which
// CurrentRow, Spis_sprClick and E_delExecute rely on.
std::vector<int> Tfm1::SelectedRows(int list) const {
  std::vector<int> rows;
  for (const QModelIndex& index : Views[list]->selectionModel()->selectedRows()) rows.push_back(index.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

// The focus can rest on a row that was just deselected, so it counts only while it is selected.
// Otherwise the topmost selected row is used, and -1 means no selection.
int Tfm1::CurrentRow(int list) const {
  const QModelIndex current = Views[list]->selectionModel()->currentIndex();
  if (current.isValid() && Views[list]->selectionModel()->isRowSelected(current.row(), {})) return current.row();
  const std::vector<int> rows = SelectedRows(list);
  return rows.empty() ? -1 : rows.front();
}

// A row beyond the end is drawn back to the last one: row 12 in a list of 10 items selects row 9.
// A negative row or an empty list changes nothing, so callers may pass the -1 of a failed search.
void Tfm1::SelectListItem(int list, int row) {
  if (row < 0 || Lists[list].items.empty()) return;
  row = std::min(row, static_cast<int>(Lists[list].items.size()) - 1);
  QTableView* view = Views[list];
  const QModelIndex index = Models[list]->index(row, 0);
  view->selectionModel()->setCurrentIndex(
      index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  view->scrollTo(index);
}

// Service lists are told by their paths and get fixed titles; other books show their file name.
// The temporary book serves two purposes, and duplicatesShown_ tells which title it needs.
std::string Tfm1::BookTitle(const std::string& path) const {
  if (path.empty()) return kx::GetLangConst("Пусто", "cMemoHole", lsPhoneBook);
  if (IsOneTouchList(Folders, path)) return kx::GetLangConst("Быстрый набор", "cOneTouch", lsCommon);
  if (kx::SameText(path, Folders.blackList)) return kx::GetLangConst("Черный список", "cBlackList", lsCommon);
  if (kx::SameText(path, Folders.whiteList)) return kx::GetLangConst("Белый список", "cWhiteList", lsCommon);
  if (kx::SameText(path, Folders.redList)) return kx::GetLangConst("Красный список", "cRedList", lsCommon);
  if (IsTempBook(Folders, path))
    return duplicatesShown_ ? kx::GetLangConst("Дубликаты", "cDupl", lsPhoneBook)
                            : kx::GetLangConst("Результат поиска", "cSearchResult", lsPhoneBook);
  if (IsSendList(Folders, path)) return kx::GetLangConst("Список для рассылки", "cf1Pst4", lsPhoneBook);
  return kx::ExtractFileNameNoExt(path);
}

std::string Tfm1::ListTitle(int list) const { return BookTitle(Lists[list].bookPath); }

void Tfm1::set_newspis(int list) {
  const TListState& L = Lists[list];
  const std::string title = ListTitle(list);
  TitlePanels[list]->setText(QString::fromStdString(TitleLine(title, L.items.size())));
  const bool marked = L.isGlobal || L.readOnly;
  BookMarks[list]->setVisible(marked);
  // A book that is both global and read-only shows the globe, since isGlobal is tested first.
  if (marked) BookMarks[list]->setPixmap(L.isGlobal ? GlobePicture() : ReadOnlyPicture());
  // The title and the mark belong to each list. What follows is shared by both lists, so an
  // inactive list must not touch it.
  if (list != ActiveList) return;
  F_pass->setEnabled(!L.bookPath.empty() && !L.isGlobal && !L.readOnly && !L.tempBook && !L.sendList && !PickMode);
  const bool renamable = !L.bookPath.empty() && !IsFixedServiceList(Folders, L.bookPath) && !L.tempBook && !L.sendList;
  F_saveAs->setEnabled(renamable && !PickMode);
  F_del->setEnabled(renamable && !PickMode && TreeNodes.size() > 3);
  RefreshTreeCount(list);
  // The one-touch list keeps its slot order and cannot be sorted, so it has neither letter tabs
  // nor a sort mark.
  const bool tabs = !L.oneTouch;
  Panel6->findChild<QTabBar*>("TabSet1")->setVisible(tabs);
  btnER->setVisible(tabs && !kx::SameText(kx::LanguageName, "English"));
  if (L.oneTouch) Models[list]->SetSortMark(-1, false);
  if (!L.oneTouch) Sh_add->setEnabled(StartCode == 8);
  else Sh_add->setEnabled(false);
  // Called last, because the states it applies may overrule those set above.
  Spis_sprClick(list);
}

// The array's order must match the indexes of TActionStates; an action put in the wrong place
// would silently get another's state. An entry without a value leaves its action as it was.
void Tfm1::ApplyActionStates(const TActionStates& states) {
  QAction* actions[kListActionCount] = {E_new, E_edit, E_del, E_cut, E_copy, E_ins, E_numb, E_vall, E_vdel, E_vinvert,
                                        getfax, gettel, Sh_ins, Sh_add, F_pass, F_imp, F_exp, F_saveAs, F_del, Inf,
                                        s_find};
  for (int i = 0; i < kListActionCount; ++i)
    if (states[static_cast<size_t>(i)]) actions[i]->setEnabled(*states[static_cast<size_t>(i)]);
}

// The result depends on the clipboard as well as the active list, so this must run again after
// either changes.
void Tfm1::UpdatePasteState() {
  const TListState& L = Lists[ActiveList];
  E_ins->setEnabled(!Clipboard.records.empty() && !L.readOnly && !L.bookPath.empty() &&
                    SelectionStateOf(L, true) != ssFull && !PickMode);
}

// Sets the actions in two steps: the general table for the kind of list and selection comes first,
// then the corrections that depend on the record itself. The order matters, since
// ApplyActionStates would overwrite the corrections.
void Tfm1::Spis_sprClick(int list) {
  if (list != ActiveList) return;
  const TListState& L = Lists[list];
  const std::vector<int> rows = SelectedRows(list);
  TActionContext context;
  context.oneTouch = L.oneTouch;
  context.clipboard = !Clipboard.records.empty();
  context.eitherListGlobal = Lists[0].isGlobal || (TwoLists && Lists[1].isGlobal);
  context.pickMode = PickMode;
  context.startCode = StartCode;
  context.duplicates = L.tempBook && duplicatesShown_;
  // The temporary book is tested first, so it counts as a result list even when it is read-only. A
  // list with no book open is treated as locked.
  const TListKind kind = L.tempBook ? lkResultList : (L.readOnly || L.bookPath.empty()) ? lkLockedBook : lkBook;
  ApplyActionStates(SetActionStates(SelectionStateOf(L, !rows.empty()), kind, context));
  if (!PickMode && L.tempBook) F_exp->setEnabled(!L.items.empty());
  // The one-touch list takes imported records while it has a free slot or room to grow.
  if (!PickMode && L.oneTouch && !L.readOnly)
    F_imp->setEnabled(std::any_of(L.items.begin(), L.items.end(), [](const TAbItem& i) { return i.Fax.empty() && i.Phone.empty(); }) ||
                      static_cast<int32_t>(L.items.size()) < (L.capacity > 0 ? L.capacity : 32));
  // For a single record the book itself is read, and the fax and telephone actions follow the
  // numbers it holds. If reading fails, all four controls are disabled. In pick mode this step is
  // skipped and the table's states stand.
  if (!PickMode && rows.size() == 1) {
    TAbonRecord record;
    const bool read = ReadFullRecord(list, rows.front(), record);
    getfax->setEnabled(read && record.Fax[0] != 0);
    gettel->setEnabled(read && record.Phone[0] != 0);
    E_numb->setEnabled(read);
    btnNumb->setEnabled(read);
  } else if (!PickMode && rows.size() > 1) {
    for (QAction* a : {E_numb, E_edit, getfax, gettel}) a->setEnabled(false);
    btnNumb->setEnabled(false);
  } else {
    btnNumb->setEnabled(false);
  }
  if (L.tempBook) btnGoTo->setEnabled(!rows.empty());
  if (Memo1->isVisible()) {
    if (rows.empty()) {
      Memo1->clear();
    } else {
      // The memo describes the topmost selected record. The item is a reference and ReadDetails
      // runs before Notes is used, so that details loaded by that call appear.
      const TAbItem& item = L.items[static_cast<size_t>(rows.front())];
      Models[list]->ReadDetails(rows.front(), rows.front());
      Memo1->setPlainText(Shown(ComposeItemName(item, Rules)).trimmed() + "\n" + Shown(item.Notes));
    }
  }
  // A selection change hides the picture that ShowPicture opened, as it belongs to the record
  // chosen before.
  Panel4->setVisible(false);
}

// ActiveList is set first because the painting, the sort caption and the action states below all
// read it. Entering list 1 while a single list is shown is ignored.
void Tfm1::Spis_sprEnter(int list) {
  if (list == 1 && !TwoLists) return;
  ActiveList = list;
  PaintTitleBars();
  SelectBookNode(Lists[list].bookPath);
  const TListState& L = Lists[list];
  // The last digit of sortKey is the column's identity and 10 is added for descending order, so 4
  // and 14 both mean sorted by fax, 5 and 15 by telephone. These orders get digit tabs.
  const bool digits = L.sortKey % 10 == 4 || L.sortKey % 10 == 5;
  {
    // Removing and adding tabs changes the current tab. The blocker keeps the tab bar's signals
    // back until tabs and tabLetters_ agree again.
    const QSignalBlocker blocker(TabSet1);
    while (TabSet1->count() > 0) TabSet1->removeTab(0);
    // In CP1251 each letter is one byte, so a position in tabLetters_ is also the tab's number.
    // TabSet1Click relies on that.
    const std::string letters = platform::Utf8ToCp1251(
        alphabet_ == 0 ? kx::GetLangConst("АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЭЮЯ", "cf1tabconst", lsPhoneBook)
                       : kx::GetLangConst("ABCDEFGHIJKLMNOPQRSTUVWXYZ", "cf1tabconst1", lsPhoneBook));
    tabLetters_ = AlphabetTabs(letters, digits);
    for (char c : tabLetters_) TabSet1->addTab(Shown(std::string(1, c)));
    if (TabSet1->count() > 0) TabSet1->setCurrentIndex(0);
  }
  ShowSortCaption();
  s_find->setEnabled(list == 0 && !Lists[0].bookPath.empty() && !searching_);
  UpdatePasteState();
  Spis_sprClick(list);
}

void Tfm1::ShowSortCaption() {
  QString by;
  switch (SortCaptionWord(Lists[ActiveList].sortKey, Rules)) {
    case 1: by = kx::LangText("титулу", "cTits", lsPhoneBook); break;
    case 2: by = kx::LangText("фамилии", "cLastnames", lsPhoneBook); break;
    case 3: by = kx::LangText("имени", "cFirstnames", lsPhoneBook); break;
    case 4: by = kx::LangText("организации", "cCompanys", lsPhoneBook); break;
    case 5: by = kx::LangText("номеру факса", "cgetfaxs", lsPhoneBook); break;
    case 6: by = kx::LangText("номеру телефона", "cTels", lsPhoneBook); break;
    // An unknown sort key leaves the previous caption in place.
    default: return;
  }
  StatusPanels[1]->setText(kx::LangText("Отсортировано по", "cSort_by", lsPhoneBook) + " " + by);
}

// Sorts by a column while keeping the same record selected and moving the letter tabs to where
// that record now stands.
void Tfm1::Spis_sprColumnClick(int list, int column) {
  TListState& L = Lists[list];
  const int identity = Models[list]->IdentityOf(column);
  if (column == 0 || identity == 6 || identity < 1 || identity > 5 || L.oneTouch || L.items.size() < 2) return;
  // The list is made active first, as ShowSortCaption reads the sort key of ActiveList.
  Spis_sprEnter(list);
  // A click on the column already sorted by turns the order round: 2 becomes 12 and 12 becomes 2.
  // Another column starts ascending, so with key 12 a click on the fax column gives 4.
  L.sortKey = L.sortKey % 10 == identity ? (L.sortKey > 10 ? identity : identity + 10) : identity;
  const int row = CurrentRow(list);
  // Sorting moves the rows but not the record numbers, so the number is kept to find the record
  // again. With nothing selected the first row is followed.
  const int32_t recordNo = L.items[static_cast<size_t>(row >= 0 ? row : 0)].RecordNo;
  SortItems(L.items, L.sortKey, Rules);
  Models[list]->Reset();
  Models[list]->SetSortMark(column, L.sortKey > 10);
  ShowSortCaption();
  // A record that is not found gives a negative row, which is turned into row 0.
  const int again = std::max(0, FindItemByRecordNo(L.items, recordNo));
  SelectListItem(list, again);
  if (identity != 4 && identity != 5) {
    const unsigned char letter = ItemLetter(L.items[static_cast<size_t>(again)], L.sortKey, Rules, false);
    // Russian capitals start at 0xC0 in CP1251, so 0xD4 (Ф) chooses alphabet 0 and 0x46 (F)
    // alphabet 1. A digit or an empty field keeps the present alphabet.
    if (letter != 0 && !(letter >= '0' && letter <= '9')) alphabet_ = letter >= 0xC0 ? 0 : 1;
    btnER->setChecked(alphabet_ == 1);
    // This rebuilds tabLetters_ for the chosen alphabet and so must come before the search in it.
    // A letter without a tab falls back to the first one.
    Spis_sprEnter(list);
    const size_t tab = letter ? tabLetters_.find(static_cast<char>(letter)) : std::string::npos;
    TabSet1->setCurrentIndex(tab == std::string::npos ? 0 : static_cast<int>(tab));
  } else {
    Spis_sprEnter(list);
  }
  // Selected once more at the end, so that changing the tabs cannot leave the list on another row.
  SelectListItem(list, again);
}

// The tab bar reports -1 when it has no tabs, hence the range check before indexing tabLetters_.
void Tfm1::TabSet1Click(int tab) {
  if (tab < 0 || tab >= static_cast<int>(tabLetters_.size())) return;
  const TListState& L = Lists[ActiveList];
  const int row = FindTabPosition(L.items, static_cast<unsigned char>(tabLetters_[static_cast<size_t>(tab)]),
                                  L.sortKey, Rules);
  SelectListItem(ActiveList, row);
}

void Tfm1::btnERClick() {
  alphabet_ = btnER->isChecked() ? 1 : 0;
  btnER->setText(alphabet_ == 1 ? kx::LangText("N", "cTab2", lsPhoneBook) : kx::LangText("L", "cTab1", lsPhoneBook));
  // Entering the active list again rebuilds the tabs in the alphabet just chosen; the sort order
  // stays.
  Spis_sprEnter(ActiveList);
}

void Tfm1::V_vidExecute() {
  if (PickMode) return;
  if (TwoLists) {
    CloseLowerList();
    return;
  }
  // Must be set before Spis_sprEnter(1), which ignores the lower list while TwoLists is false.
  TwoLists = true;
  ShowListLayout();
  OpenBookInList(RememberedBook(1), 1, 0);
  Spis_sprEnter(1);
}

void Tfm1::CloseLowerList() {
  RestoreLowerList();
  if (TwoLists) {
    // The lower list's view is saved while the two-list layout is still in force; afterwards the
    // upper list becomes the active one.
    SaveListView(1);
    TwoLists = false;
    ActiveList = 0;
    ShowListLayout();
  }
  Spis_sprEnter(0);
}

// The panels in shades of the form colour, each half way to white from the one before: the tab
// bar the colour itself with its tabs shade 1 (the chosen one shade 2), the tree and the picture
// panel shade 1, the active list's title bar shade 2 and the other's shade 1.
void Tfm1::ApplyFormColor() {
  const uint32_t shade1 = kx::LightenColor(formColor_);
  const uint32_t shade2 = kx::LightenColor(shade1);
  Paint(Panel6, formColor_);
  TabSet1->setStyleSheet(QString("QTabBar::tab { background: %1; color: %2; padding: 1px 5px; }"
                                 "QTabBar::tab:selected { background: %3; color: %4; }")
                             .arg(ColorOf(shade1).name(), TextColorOn(shade1).name(), ColorOf(shade2).name(),
                                  TextColorOn(shade2).name()));
  Paint(Panel4, shade1);
  // A tree draws its rows on the Base colour rather than Window, so Paint would not colour it.
  QPalette palette = tree_spr->palette();
  palette.setColor(QPalette::Base, ColorOf(shade1));
  palette.setColor(QPalette::Text, TextColorOn(shade1));
  tree_spr->setPalette(palette);
  PaintTitleBars();
}

// Runs on each change of the active list as well as of the form colour, so it works out the shades
// itself.
void Tfm1::PaintTitleBars() {
  const uint32_t shade1 = kx::LightenColor(formColor_);
  const uint32_t shade2 = kx::LightenColor(shade1);
  // The whole bar is painted, not just the title label. The loop below reads the bar's palette and
  // therefore has to come after this.
  for (int list = 0; list < 2; ++list) Paint(TitlePanels[list]->parentWidget(), list == ActiveList ? shade2 : shade1);
  // The flat buttons of a title bar take its text colour, and stay readable while disabled.
  for (QToolButton* button : {btnGoTo, btnTwo}) {
    QPalette palette = button->palette();
    const QColor back = button->parentWidget()->palette().color(QPalette::Window);
    const QColor text = button->parentWidget()->palette().color(QPalette::WindowText);
    palette.setColor(QPalette::ButtonText, text);
    // The disabled text is two thirds text colour and one third background: black text on white
    // gives 85 in each channel, a dark grey.
    palette.setColor(QPalette::Disabled, QPalette::ButtonText,
                     QColor((back.red() + 2 * text.red()) / 3, (back.green() + 2 * text.green()) / 3,
                            (back.blue() + 2 * text.blue()) / 3));
    button->setPalette(palette);
  }
}

}  // namespace phonedesk
