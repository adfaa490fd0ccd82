// Tfm1's search: records found by a text in the shown book or in all books, duplicates of a
// number, the replacement of number parts, the result list below with its way back to a found
// record's source, and the stop button. The found records stay in memory: the result book on
// disk holds only the view settings.
#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>

#include <algorithm>

#include "client/common/lang_qt.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "client/common/text_utils.h"
#include "client/kxabon/book_files.h"
#include "phonedesk/dialog_placement.h"
#include "phonedesk/main_form.h"
#include "phonedesk/record_list_model.h"
#include "phonedesk/search_dialog.h"

namespace phonedesk {

using kx::lsPhoneBook;

namespace {

// The long loops let the window see its messages (the stop button) this often.
constexpr int kEventsEvery = 16;

}  // namespace

void Tfm1::s_findExecute() {
  if (searching_ || Lists[0].bookPath.empty()) return;
  int result = TsearDlg::kCancelled;
  {
    TsearDlg dialog(search_, PickMode, this);
    CenterFormOverMain(&dialog, this);
    result = dialog.Execute();
    if (result != TsearDlg::kCancelled) search_ = dialog.State();
  }
  if (result == TsearDlg::kCancelled) return;
  kx::WriteIniIntIfChanged("Spr", "cfdlgitem", search_.page);
  kx::WriteIniIntIfChanged("Spr", "cmode_sz", search_.replaceMode);
  Spis_sprEnter(0);
  switch (search_.page) {
    case spFind:
      StartSearch(result == TsearDlg::kSelect);
      break;
    case spDuplicates:
      search_.query = {search_.duplicatesKind == 0 ? sfFax : sfPhone, {}, false, true};
      search_.where = 0;
      FindDuplicates();
      break;
    case spReplace:
      ReplaceNumbers();
      search_.query.field = sfCompany;
      break;
  }
  search_.query.text.clear();
}

// The matches of the shown book are taken from the list in memory; the records they stand for
// are copied (or selected) by the continuation, which the stop button can interrupt.
void Tfm1::StartSearch(bool select) {
  TListState& U = Lists[0];
  if (search_.query.field == sfNotes) Models[0]->ReadDetails(0, static_cast<int>(U.items.size()) - 1);
  run_ = TSearchRun();
  run_.book = U.bookPath;
  run_.select = select;
  run_.allBooks = !select && search_.where == 1;
  for (size_t i = 0; i < U.items.size(); ++i)
    if (ItemMatches(U.items[i], search_.query)) run_.rows.push_back(static_cast<int>(i));
  if (select) Views[0]->clearSelection();
  else if (!ShowResultList(false)) return;
  run_.next = 0;
  sr_findExecute();
}

void Tfm1::sr_findExecute() {
  if (searching_ || run_.next < 0 || run_.book != Lists[0].bookPath) return;
  searching_ = true;
  stopSearch_ = false;
  sr_find->setEnabled(false);
  s_find->setEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  if (!run_.select) {
    if (!Lists[1].tempBook && !ShowResultList(false)) run_.next = -1;
    Views[1]->setUpdatesEnabled(false);
    btnStop->show();
  }
  const TListState& U = Lists[0];
  QItemSelectionModel* selection = Views[0]->selectionModel();
  while (run_.next >= 0 && run_.next < static_cast<int>(run_.rows.size())) {
    if (run_.next % kEventsEvery == 0) QApplication::processEvents();
    if (stopSearch_ || run_.book != U.bookPath) break;
    const int row = run_.rows[static_cast<size_t>(run_.next++)];
    if (row >= static_cast<int>(U.items.size())) break;
    if (run_.select) {
      const QModelIndex index = Models[0]->index(row, 0);
      if (run_.next == 1) {
        selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        Views[0]->scrollTo(index);
      } else {
        selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
      }
      continue;
    }
    TAbonRecord record;
    if (ReadFullRecord(0, row, record)) AppendResult(record, U.bookPath, U.items[static_cast<size_t>(row)].RecordNo, false);
  }
  const bool stopped = run_.next >= 0 && run_.next < static_cast<int>(run_.rows.size());
  if (!stopped) {
    run_.next = -1;
    if (run_.allBooks && !stopSearch_) SearchOtherBooks();
  }
  FinishSearch();
  sr_find->setEnabled(stopped);
}

bool Tfm1::ShowResultList(bool duplicates) {
  std::string error;
  if (!WriteResultBook(Folders.tempBook, Lists[0].header, &error)) {
    kx::ShowErrorMsg(error);
    return false;
  }
  if (!Lists[1].tempBook && !Lists[1].sendList) lowerBefore_ = TwoLists ? Lists[1].bookPath : std::string();
  duplicatesShown_ = duplicates;
  if (!TwoLists) {
    TwoLists = true;
    ShowListLayout();
  }
  OpenBookInList(Folders.tempBook, 1, 2);
  ActiveList = 0;
  if (!Lists[1].tempBook) return false;
  btnGoTo->show();
  btnGoTo->setEnabled(false);
  return true;
}

void Tfm1::AppendResult(const TAbonRecord& record, const std::string& sourceBook, int32_t sourceRecordNo, bool duplicate) {
  TListState& R = Lists[1];
  TAbItem item = FullItemFromRecord(record, static_cast<int32_t>(R.items.size()) + 1);
  item.SourceBook = sourceBook;
  item.SourceRecordNo = sourceRecordNo;
  item.Duplicate = duplicate;
  R.items.push_back(std::move(item));
}

// Every other book, each after the tests a book passes before it is shown: a protected book
// whose password is not given is left out.
void Tfm1::SearchOtherBooks() {
  for (const std::string& book : OtherSearchBooks(Folders, Lists[0].bookPath)) {
    QApplication::processEvents();
    if (stopSearch_) break;
    std::string path = book;
    if (!kx::FileExists(path) || !Check_file(path, true)) continue;
    StatusPanels[0]->setText(QString::fromStdString(kx::ExtractFileName(path)));
    SelectBookNode(path);
    std::vector<TBookMatch> matches;
    if (!FindRecordsInBook(path, search_.query, matches)) {
      kx::ShowErrorMsg(kx::ReplacePercentS(
          kx::GetLangConst("Справочник %s не может быть открыт", "cf1CannotOpen", lsPhoneBook), {path}));
      break;
    }
    for (const TBookMatch& match : matches) AppendResult(match.record, path, match.recordNo, false);
  }
  StatusPanels[0]->clear();
}

void Tfm1::FinishSearch() {
  searching_ = false;
  btnStop->hide();
  QApplication::restoreOverrideCursor();
  Views[1]->setUpdatesEnabled(true);
  if (Lists[1].tempBook) {
    Models[1]->Reset();
    set_newspis(1);
    if (duplicatesShown_) {
      QItemSelectionModel* selection = Views[1]->selectionModel();
      selection->clearSelection();
      for (size_t i = 0; i < Lists[1].items.size(); ++i)
        if (Lists[1].items[i].Duplicate)
          selection->select(Models[1]->index(static_cast<int>(i), 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
  }
  SelectBookNode(Lists[0].bookPath);
  const bool lower = Lists[1].tempBook && !Lists[1].items.empty() && !run_.select;
  Spis_sprEnter(lower ? 1 : 0);
  Views[lower ? 1 : 0]->setFocus();
}

void Tfm1::btnStopClick() { stopSearch_ = true; }

// The duplicates of the shown book's fax or telephone numbers: the first of each group and,
// selected, the others below it.
void Tfm1::FindDuplicates() {
  TListState& U = Lists[0];
  const int key = search_.duplicatesKind == 0 ? 4 : 5;
  U.sortKey = Lists[1].sortKey = key;
  SortItems(U.items, key, Rules);
  Models[0]->Reset();
  Models[0]->SetSortMark(ViewColumnOf(U, key), false);
  ShowSortCaption();
  Views[0]->clearSelection();
  const std::vector<TDuplicateGroup> groups = FindDuplicateGroups(U.items, search_.duplicatesKind);
  run_ = TSearchRun();
  if (!ShowResultList(true)) return;
  searching_ = true;
  stopSearch_ = false;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Views[1]->setUpdatesEnabled(false);
  btnStop->show();
  auto* progress = new QProgressBar(statusBar());
  progress->setRange(0, static_cast<int>(U.items.size()));
  progress->setTextVisible(false);
  statusBar()->addWidget(progress, 1);
  int copied = 0;
  for (const TDuplicateGroup& group : groups) {
    for (size_t member = 0; member < group.positions.size(); ++member) {
      if (++copied % kEventsEvery == 0) {
        progress->setValue(copied);
        QApplication::processEvents();
      }
      const int row = group.positions[member];
      TAbonRecord record;
      if (row < static_cast<int>(U.items.size()) && ReadFullRecord(0, row, record))
        AppendResult(record, U.bookPath, U.items[static_cast<size_t>(row)].RecordNo, member > 0);
    }
    if (stopSearch_) break;
  }
  delete progress;
  FinishSearch();
}

// The records the replacement applies to are selected in the list, then rewritten.
void Tfm1::ReplaceNumbers() {
  TListState& U = Lists[0];
  QItemSelectionModel* selection = Views[0]->selectionModel();
  selection->clearSelection();
  bool first = true;
  for (size_t i = 0; i < U.items.size(); ++i) {
    int16_t flags = 0;
    const bool matches = MatchNumberReplaceCriteria(U.items[i], search_.replaceMode, search_.replace, flags);
    U.items[i].ItemFlags = flags;
    if (!matches) continue;
    const QModelIndex index = Models[0]->index(static_cast<int>(i), 0);
    selection->select(index, (first ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select) |
                                 QItemSelectionModel::Rows);
    if (first) {
      selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
      Views[0]->scrollTo(index);
    }
    first = false;
  }
  E_ChTelFax(search_.replaceMode, search_.replace);
}

// Rewrites the numbers of the upper list's selected records; the user is first asked with the
// number of records that change, and the book keeps its former state as the .bak.
void Tfm1::E_ChTelFax(int kind, const TReplaceInputs& inputs) {
  TListState& U = Lists[0];
  if (U.bookPath.empty() || U.readOnly || U.tempBook || U.sendList) return;
  std::vector<TSlotChange> changes;
  for (int row : SelectedRows(0)) {
    TAbItem& item = U.items[static_cast<size_t>(row)];
    TAbonRecord record;
    if (!ReadFullRecord(0, row, record)) continue;
    TAbonRecord changed = record;
    if (RewriteRecordNumbers(changed, kind, inputs, item.ItemFlags))
      changes.push_back({item.RecordNo, RecordFromItem(item), changed});
  }
  for (TAbItem& item : U.items) item.ItemFlags = 0;
  if (changes.empty()) {
    kx::ShowInfoMsg(kx::GetLangConst("Нет записей, номера которых изменятся", "cNoReplace", lsPhoneBook));
    return;
  }
  if (kx::AskYesNo(kx::ReplacePercentS(kx::GetLangConst("Будет изменено записей: %s. Продолжить?", "cReplaceAsk",
                                                        lsPhoneBook),
                                       {std::to_string(changes.size())})) != kx::mrYes)
    return;
  const std::string book = U.bookPath;
  std::string error;
  switch (RewriteBookSlots(book, changes, &error)) {
    case TRewriteResult::kWritten: break;
    case TRewriteResult::kChanged:
      ReloadListsShowing(book);
      kx::ShowWarningMsg(kx::GetLangConst("Запись изменена другой программой. Список прочитан заново.", "cf1RecChanged",
                                          lsPhoneBook));
      return;
    case TRewriteResult::kFailed: kx::ShowErrorMsg(error); return;
  }
  ReloadListsShowing(book);
  QItemSelectionModel* selection = Views[0]->selectionModel();
  selection->clearSelection();
  for (const TSlotChange& change : changes)
    if (const int at = FindItemByRecordNo(U.items, change.recordNo); at >= 0)
      selection->select(Models[0]->index(at, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  if (U.oneTouch) NotifyMainProgram(ncServiceListsChanged);
}

void Tfm1::btnGotoClick() {
  const int row = CurrentRow(1);
  if (!Lists[1].tempBook || row < 0) return;
  const TAbItem item = Lists[1].items[static_cast<size_t>(row)];
  Spis_sprEnter(0);
  Views[0]->setFocus();
  if (item.SourceBook != Lists[0].bookPath) OpenBookInList(item.SourceBook, 0, 0);
  if (item.SourceBook != Lists[0].bookPath) return;
  Spis_sprEnter(0);
  SelectListItem(0, FindItemByRecordNo(Lists[0].items, item.SourceRecordNo));
  Views[0]->setFocus();
}

// Deleting in the duplicates list deletes the records it stands for from the upper list's book.
void Tfm1::DeleteDuplicates(const std::vector<int>& rows) {
  TListState& R = Lists[1];
  const TListState& U = Lists[0];
  if (kx::AskYesNo(kx::GetLangConst("Вы действительно хотите удалить выбранные записи?", "cf1Delabn", lsPhoneBook)) !=
      kx::mrYes)
    return;
  std::vector<TIdPair> pairs;
  for (int row : rows) {
    const TAbItem& item = R.items[static_cast<size_t>(row)];
    if (item.SourceBook != U.bookPath) continue;
    TAbonRecord stored;
    if (!ReadPlainRecord(U.bookPath, item.SourceRecordNo, U.fieldKey, stored) ||
        !SameShownFields(stored, RecordFromItem(item))) {
      ReloadListsShowing(U.bookPath);
      kx::ShowWarningMsg(kx::GetLangConst("Запись изменена другой программой. Список прочитан заново.", "cf1RecChanged",
                                          lsPhoneBook));
      return;
    }
    pairs.push_back({item.SourceRecordNo, FindItemByRecordNo(U.items, item.SourceRecordNo)});
  }
  if (pairs.empty() || RemoveRecordsFromBook(U.bookPath, U.isGlobal, pairs) == -1) return;
  std::vector<int32_t> gone;
  for (const TIdPair& pair : pairs) gone.push_back(pair.Index);
  std::sort(gone.begin(), gone.end());
  for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    if (R.items[static_cast<size_t>(*it)].SourceBook == U.bookPath) R.items.erase(R.items.begin() + *it);
  // The records after a deleted one moved up in their book.
  for (TAbItem& item : R.items) {
    if (item.SourceBook != U.bookPath) continue;
    item.SourceRecordNo -= static_cast<int32_t>(std::lower_bound(gone.begin(), gone.end(), item.SourceRecordNo) - gone.begin());
  }
  Models[1]->Reset();
  ReloadListsShowing(U.bookPath);
  Clipboard = TRecordClipboard();
  for (int shown = 0; shown < 2; ++shown) ItemsChanged(shown);
}

}  // namespace phonedesk
