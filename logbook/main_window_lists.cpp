// The record lists of the log book window: loading the current journal into them, the selection,
// the current record, the commands' enabling, the deletion of records and the display options.
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <set>

#include "client/common/date_time.h"
#include "client/common/file_delete.h"
#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/paths.h"
#include "client/common/program_launch.h"
#include "client/common/text_utils.h"
#include "client/kxlib/log_book_writer.h"
#include "logbook/library_binding.h"
#include "logbook/main_window_lb.h"
#include "logbook/message_boxes.h"
#include "logbook/row_list_model.h"
#include "logbook/search_dialog.h"
#include "platform/msg/msg.h"

namespace logbook {

using kx::lsLogBook;
using kx::lsMovraFax;
using kx::lsServer;

using kx::GetLangConst;

void TMainWindowLB::ResetModels() {
  model1_->Reset(&Rows1, &Built, Settings.fullErrorDescription);
  model1_->SetColors(Columns.color, Columns.color2);
  model2_->SetColors(Columns.color, Columns.color2);
}

// The row numbers index Rows1 or Rows2, whichever MainListActive names, so a caller must look them
// up in the same list. Qt gives the selected rows in no set order; sorting them lets callers take
// front() as the topmost row.
std::vector<int> TMainWindowLB::SelectedRows() const {
  QTableView* view = MainListActive ? vgListView1 : vgListView2;
  std::vector<int> rows;
  for (const QModelIndex& index : view->selectionModel()->selectedRows()) rows.push_back(index.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

// The topmost selected row, not the row holding the focus; -1 when nothing is selected.
int TMainWindowLB::CurrentRow() const {
  const std::vector<int> rows = SelectedRows();
  return rows.empty() ? -1 : rows.front();
}

// The record is read again from the file by its number, and its serial must still equal the one
// cached in the row. If the file was rewritten since the load, the same number can hold another
// record, and the result is then false. `record` may have been written to even so. While ListReady
// is false, as during a load or a deletion, there is no current record.
bool TMainWindowLB::CurrentRecord(TLogRecord& record) const {
  const std::vector<RowCacheEntry>& rows = MainListActive ? Rows1 : Rows2;
  const int row = CurrentRow();
  if (!ListReady || row < 0 || row >= static_cast<int>(rows.size())) return false;
  return Access.ReadLogRecord(record, rows[row].RecordNumber, true) && record.Serial == rows[row].Serial;
}

// This works on the main list whichever list is active. All rows go into one QItemSelection, so
// the old selection is replaced in a single step; an empty `rows` clears it.
void TMainWindowLB::SelectRows(const std::vector<int>& rows, int focus) {
  QItemSelectionModel* selection = vgListView1->selectionModel();
  QItemSelection chosen;
  const int last = model1_->columnCount() - 1;
  for (int row : rows) chosen.select(model1_->index(row, 0), model1_->index(row, std::max(last, 0)));
  selection->select(chosen, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  // NoUpdate moves the current index without touching the selection just made. A focus of -1 or
  // one past the end leaves the current index to Qt.
  if (focus >= 0 && focus < model1_->rowCount()) selection->setCurrentIndex(model1_->index(focus, 0), QItemSelectionModel::NoUpdate);
}

// Everything the new load needs from the old list is gathered first, since Rows1 is replaced
// further down. LoadJournal then builds the new rows apart, reading the old ones through pointers,
// and only after that are rows, models, selection and status texts brought up to date.
void TMainWindowLB::Load(bool beginUpdate, bool makeVisible) {
  TLoadRequest request;
  request.journal = CurrentJournal;
  request.newestFirst = ActionReverse->isChecked();
  request.firstLoad = FirstLoad;
  request.filter = ReadJournalFilter(CurrentJournal, Mode, kx::Now());
  if (Mode.Network()) {
    QTreeWidgetItem* user = tvUsers->currentItem();
    // -1 stands for no user selected. The ids gathered next leave out the first top-level node.
    request.users.selected = user ? user->data(0, Qt::UserRole).toInt() : -1;
    for (QTreeWidgetItemIterator it(tvUsers); *it; ++it)
      if (*it != tvUsers->topLevelItem(0)) request.users.nodeIds.push_back((*it)->data(0, Qt::UserRole).toInt());
  }
  // Row numbers do not survive a reload, so the selection is carried over as serials. With rows 4
  // and 7 selected, keepSerial comes from row 4, anchorSerial from row 3 above it, and both
  // serials go into selectedSerials. With row 0 selected the anchor is row 0 itself.
  const std::vector<int> selected = SelectedRows();
  if (MainListActive) {
    if (!selected.empty() && selected.front() < static_cast<int>(Rows1.size())) {
      const int first = selected.front();
      request.keepSerial = Rows1[first].Serial;
      request.anchorSerial = Rows1[first > 0 ? first - 1 : 0].Serial;
    }
    for (int row : selected)
      if (row < static_cast<int>(Rows1.size())) request.selectedSerials.push_back(Rows1[row].Serial);
  }
  const int previousRow = selected.empty() ? -1 : selected.front();
  const int previousSerial = request.keepSerial;
  request.previous = &LoadedBook;
  request.previousRows = &Rows1;

  ListReady = false;
  model1_->SetReady(false);
  TLoadResult result = LoadJournal(Access, Mode, request);
  // Without the lock the old rows stay on show and count as ready if there are any. LogFileAge,
  // LoadedBook and the counters keep their old values, and a pending "/s" search waits for a load
  // that succeeds.
  if (!result.locked) {
    ListReady = !Rows1.empty();
    model1_->SetReady(ListReady);
    return;
  }
  ++LoadCount;
  RecordCount = result.recordCount;
  LoadedBook = result.book;
  if (beginUpdate) vgListView1->setUpdatesEnabled(false);
  Rows1 = std::move(result.rows);
  // In search mode the found rows outlive a reload of the main list.
  if (!SearchMode) Rows2.clear();
  // The model has one column more than the shown ids: 6 ids make 7 columns. If it already uses
  // Built with that count, only the rows are swapped; otherwise the columns must be applied again.
  if (model1_->Columns() == &Built && model1_->columnCount() == 1 + static_cast<int>(Built.shownIds.size())) {
    model1_->Refill(&Rows1, Settings.fullErrorDescription);
    model1_->SetColors(Columns.color, Columns.color2);
    if (!SearchMode) model2_->Refill(&Rows2, Settings.fullErrorDescription);
  } else {
    ApplyColumns();
  }
  model1_->SetReady(result.readable);
  SelectRows(result.selected, result.focus);
  if (!Rows1.empty() && result.showRow >= 0 && (makeVisible || FirstLoad))
    vgListView1->scrollTo(model1_->index(result.showRow, 0), QAbstractItemView::EnsureVisible);
  FirstLoad = false;
  if (beginUpdate) vgListView1->setUpdatesEnabled(true);
  CheckJournalMenu();
  ListReady = result.readable;
  LogFileAge = Access.FileAge();
  EnableCommands();
  UpdateCountLine();
  // The current record is read again only when the topmost selected row or its serial changed. If
  // serial 120 moves from row 4 to row 5, the details are refreshed; if it stays at row 4, they
  // are left alone. An empty selection always refreshes, which clears the texts of the earlier
  // record.
  const int nowRow = result.selected.empty() ? -1 : result.selected.front();
  const int nowSerial = nowRow >= 0 ? Rows1[nowRow].Serial : -1;
  if (nowRow != previousRow || nowSerial != previousSerial || nowRow < 0) RefreshCurrentRecord();
  // Started with "/s": the search opens at the next tick, once.
  if (startedWithSearch_) {
    startedWithSearch_ = false;
    StartSearch = true;
  }
}

void TMainWindowLB::ReloadKeepingView() {
  // Set by a deletion and used up by one reload. The view then follows the row that was at the
  // bottom of the list, not the selection.
  if (keepTopRequest_) {
    keepTopRequest_ = false;
    const int lastVisible = vgListView1->rowAt(vgListView1->viewport()->height() - 1);
    Load(true, false);
    // rowAt gives -1 when the rows end above the bottom edge, and the last row is meant then. The
    // outer limit covers a list that has shrunk: bottom row 49 with 47 rows left becomes row 46.
    // An empty list gives -1 and no scrolling.
    const int row = std::min(lastVisible < 0 ? model1_->rowCount() - 1 : lastVisible, model1_->rowCount() - 1);
    if (row >= 0) vgListView1->scrollTo(model1_->index(row, 0));
    return;
  }
  const int scroll = vgListView1->verticalScrollBar()->value();
  Load(true, true);
  // With a selection, Load has already scrolled to the row to show, and setting the old scroll
  // value would undo that.
  if (!SelectedRows().empty()) return;
  vgListView1->verticalScrollBar()->setValue(scroll);
}

void TMainWindowLB::UpdateCountLine() { UpdateCountLine(Rows1.size()); }

void TMainWindowLB::UpdateCountLine(size_t shown) {
  // The total is one less than the RecordCount of the last load and never below zero: 12 rows
  // shown with a RecordCount of 251 read "12/250", and a RecordCount of 0 gives 0.
  const int64_t records = std::max<int64_t>(0, RecordCount - 1);
  statusPanels_[1]->setText(QString::fromStdString(" " + GetLangConst("Число записей:", "cRecords", lsLogBook) + " " +
                                                   std::to_string(shown) + "/" + std::to_string(records) + " "));
}

void TMainWindowLB::RefreshCurrentRecord() {
  TLogRecord record {};
  if (!CurrentRecord(record)) {
    statusPanels_[0]->clear();
    EnableCommands();
    EnableRecordCommands(false, TLogRecord {}, false);
    FillDetails();
    return;
  }
  std::string text = " ";
  // The description needs the bound library function; the result number in brackets is shown
  // either way.
  if (Exports.DefineErrorMessageEx) text += Results.Description(record.Result);
  text += " (" + std::to_string(record.Result) + ")";
  statusPanels_[0]->setText(QString::fromStdString(text));
  EnableCommands();
  const std::string file = RecordFile(record);
  EnableRecordCommands(true, record, !file.empty() && Access.FileExistsCached(file));
  FillDetails();
}

// Only a client without a connection is refused, and the user is told so here; callers just
// return.
bool TMainWindowLB::RecordChangesAllowed() {
  if (!Mode.client || Mode.ClientConnected()) return true;
  LogBookError(GetLangConst("Нет соединения с сервером", "cNoServer", lsServer));
  return false;
}

void TMainWindowLB::EnableCommands() {
  const bool empty = Rows1.empty();
  // The rights bit is consulted only for a client that has a status record; in the other cases the
  // rights do not disable the command.
  const bool deleting = !Mode.client || !Mode.clientStatus || (Mode.Rights() & kRightsDelete);
  ActionDeleteString->setEnabled(!SelectedRows().empty() && MainListActive && deleting);
  ActionSearch->setEnabled(!empty);
  sbGoTo->setEnabled(!MainListActive && !SelectedRows().empty());
}

void TMainWindowLB::ListViewEnter(QTableView* view) {
  // MainListActive must change before EnableCommands, which reads the selection through it. Tag 0
  // marks the main list.
  MainListActive = view->property("Tag").toInt() == 0;
  EnableCommands();
}

void TMainWindowLB::ActionDeleteStringExecute() {
  if (!MainListActive || SelectedRows().empty()) return;
  if (!RecordChangesAllowed()) return;
  if (!LogBookAsk(GetLangConst("Удалить отмеченные записи?", "msgEraseString", lsLogBook))) return;
  // The selection is read again because a reload while the question was open can have changed or
  // emptied it.
  const std::vector<int> selected = SelectedRows();
  if (selected.empty()) return;
  ListReady = false;
  TRewriteRequest request;
  // Each target carries its serial beside its number, so that a record which changed after the
  // list was loaded can be told apart; such rows are counted in changedRows and reported below.
  for (int row : selected)
    if (row < static_cast<int>(Rows1.size())) request.targets.push_back({Rows1[row].RecordNumber, Rows1[row].Serial, row});
  request.dataPath = kx::DataPath;
  request.ringLimit = kx::ReadIniBool("Report", "Archive", false) ? kx::kLogBookUnlimited
                                                                  : kx::ReadIniInteger("Report", "Records", 10000);
  // The queue is drained only when the open book is the main log book of the data path.
  request.drainQueue = kx::SameText(Access.LogPath, MainLogBookPath(kx::DataPath));
  if (Mode.client && Exports.KXDelRecLogBookEx) {
    const std::string name = kx::ExtractFileName(Access.LogPath);
    // The file name is captured by value, and the call's verdict is read from ServerBlock.Success
    // afterwards. Without a client mode or the bound function, serverDelete stays empty.
    request.serverDelete = [this, name](const std::vector<int32_t>& serials) {
      Exports.KXDelRecLogBookEx(&ServerBlock, serials.data(), static_cast<int32_t>(serials.size()), name.c_str());
      return ServerBlock.Success != 0;
    };
  }
  // The timer is stopped so that no tick reloads the list during the rewrite, and it runs again
  // before any result box opens.
  platform::KillTimer(window_, 1);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const TRewriteResult result = RewriteLogBook(Access, Mode, request);
  QApplication::restoreOverrideCursor();
  platform::SetTimer(window_, 1, kTimer1Ms);
  switch (result.outcome) {
    case TRewriteOutcome::kLowSpace:
      LogBookWarning(GetLangConst("Не хватает места на диске", "msgLowSpace", lsLogBook));
      break;
    case TRewriteOutcome::kCannotCreate:
      LogBookError(GetLangConst("Не создать файл", "ErCreate", lsMovraFax) + ": " + result.detail);
      break;
    case TRewriteOutcome::kCannotReplace:
    case TRewriteOutcome::kCannotWrite:
      LogBookError(GetLangConst("Невозможно переименовать файл", "msgRename", lsLogBook));
      break;
    case TRewriteOutcome::kServerRefused:
      LogBookError(GetLangConst("Ошибка при удалении записей на сервере", "MesErDelServ", lsServer));
      break;
    default: break;
  }
  if (result.refused)
    LogBookWarning(GetLangConst("Некоторые записи не были удалены в связи с отсутствием прав на их удаление",
                                "MesNoRulesToDel", lsServer));
  if (result.changedRows > 0)
    LogBookInformation(kx::ReplacePercentS(
        GetLangConst("Записи, изменившиеся после загрузки списка, не удалены: %s", "msgChangedRecords", lsLogBook),
        {std::to_string(result.changedRows)}));
  // A single file goes straight to DeleteFileEx with other flags than the loop uses. Several files
  // are asked about once, and those already gone are skipped.
  if (result.files.size() == 1) {
    kx::DeleteFileEx(result.files.front().first, true, false, kx::MainIni.get());
  } else if (result.files.size() > 1 &&
             LogBookAsk(GetLangConst("Удалить соответствующие файлы?", "msgEraseFiles", lsLogBook))) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (const auto& [file, row] : result.files)
      if (kx::FileExists(file)) kx::DeleteFileEx(file, false, false, kx::MainIni.get());
    QApplication::restoreOverrideCursor();
  }
  keepTopRequest_ = true;
  ReloadKeepingView();
  if (!Rows1.empty()) {
    // The selection lands where the first deleted row was, or on the new last row: after rows 8
    // and 9 of 10 are deleted, 8 rows remain and row 7 is selected.
    const int row = std::min(selected.front(), static_cast<int>(Rows1.size()) - 1);
    SelectRows({row}, row);
    RefreshCurrentRecord();
  }
  // Other windows are told only when the log book file was really replaced. This window is left
  // out below because it has just reloaded.
  if (result.outcome != TRewriteOutcome::kReplaced) return;
  if (registered_[rmFillNewMessageList])
    platform::BroadcastMessage(registered_[rmFillNewMessageList], 0, 0, kBroadcastTimeoutMs);
  for (platform::WindowId other : platform::FindWindows(kLogBookWindowClass, programTitle_))
    if (other != window_) platform::PostMessage(other, WM_LOGBOOK_RELOAD, 0, 0);
}

void TMainWindowLB::ActionSearchExecute(bool fromStored) {
  // One search dialog at a time. open() returns at once, so the search itself runs from the
  // finished handler.
  if (searchDialog_) return;
  TSearchCriteria criteria;
  if (fromStored) {
    criteria = ReadStoredCriteria(Results);
  } else {
    TLogRecord record {};
    if (!CurrentRecord(record)) record = TLogRecord{};
    criteria = CriteriaOfRecord(record);
  }
  searchDialog_ = new TSearDlg(this, criteria);
  connect(searchDialog_, &QDialog::finished, this, [this](int result) {
    TSearDlg* dialog = searchDialog_;
    // The pointer is cleared first so that a new search can be opened. deleteLater keeps the
    // dialog alive until its own signal has returned, which is why Criteria() can still be read
    // below.
    searchDialog_ = nullptr;
    dialog->deleteLater();
    if (result != kSearchFind && result != kSearchSelect) return;
    const TSearchCriteria chosen = dialog->Criteria();
    WriteCriteria(chosen);
    if (RunSearch(chosen, result == kSearchSelect) && result == kSearchFind) ShowSearchPanel(true);
  });
  searchDialog_->open();
}

bool TMainWindowLB::RunSearch(const TSearchCriteria& criteria, bool select) {
  if (!criteria.AnyActive()) return false;
  // The search runs over the active list, so searching from the found rows narrows them further.
  // An empty list is not searched, but the result is still true.
  std::vector<RowCacheEntry>& rows = MainListActive ? Rows1 : Rows2;
  if (!rows.empty()) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TSearchOutcome outcome = SearchRows(Access, Mode, criteria, rows, Results);
    QApplication::restoreOverrideCursor();
    if (outcome.searched) {
      if (MainListActive) {
        SelectRows(outcome.matchingRows, outcome.matchingRows.empty() ? -1 : outcome.matchingRows.front());
        RefreshCurrentRecord();
      }
      // The found rows come in a vector of their own, so they can replace Rows2 even when Rows2
      // was the list searched. The model is reset straight after, as its rows have changed beneath
      // it.
      Rows2 = std::move(outcome.found);
      model2_->Reset(&Rows2, &Built, Settings.fullErrorDescription);
      model2_->SetColors(Columns.color, Columns.color2);
      model2_->SetReady(true);
    }
  }
  SearchMode = true;
  for (int column = 0; column < model1_->columnCount(); ++column)
    vgListView2->setColumnWidth(column, vgListView1->columnWidth(column));
  // When selecting, the count line shows the number of selected rows, otherwise the number of
  // found rows.
  UpdateCountLine(select ? SelectedRows().size() : Rows2.size());
  WriteMatchOptions(criteria.options);
  return true;
}

void TMainWindowLB::ShowSearchPanel(bool show) {
  PanelLV2->setVisible(show);
  if (show) {
    const int height = PanelClient->height();
    // The lower list takes the odd pixel: 401 splits into 200 and 201.
    PanelClient->setSizes({height / 2, height - height / 2});
    return;
  }
  // Closing the panel ends search mode, drops the found rows and makes the main list active, so
  // that the row commands refer to Rows1 again.
  SearchMode = false;
  Rows2.clear();
  model2_->Reset(&Rows2, &Built, Settings.fullErrorDescription);
  ListViewEnter(vgListView1);
}

void TMainWindowLB::GoToSearchRow() {
  const QModelIndex current = vgListView2->currentIndex();
  const int row = current.isValid() ? current.row() : -1;
  if (row < 0 || row >= static_cast<int>(Rows2.size())) return;
  // The two lists number their rows differently, so the record is matched by serial. If several
  // main rows share it, all are selected and the last one is focused and scrolled to; if none
  // does, the main selection is cleared.
  const int32_t serial = Rows2[row].Serial;
  std::vector<int> rows;
  for (size_t i = 0; i < Rows1.size(); ++i)
    if (Rows1[i].Serial == serial) rows.push_back(static_cast<int>(i));
  SelectRows(rows, rows.empty() ? -1 : rows.back());
  if (!rows.empty()) vgListView1->scrollTo(model1_->index(rows.back(), 0));
  vgListView1->setFocus();
  // The main list must be active before the refresh, or CurrentRecord would read the selection of
  // the search list.
  ListViewEnter(vgListView1);
  RefreshCurrentRecord();
}

// Load takes the order from the checked state of ActionReverse, so that state must be set before
// this runs.
void TMainWindowLB::ActionReverseExecute() { Load(true, true); }

void TMainWindowLB::ActionFullScreenExecute() { SetFullScreen(!fullScreen_); }

void TMainWindowLB::SetFullScreen(bool on) {
  fullScreen_ = on;
  ActionFullScreen->setChecked(on);
  // The three toggles are disabled while their bars are hidden. Their checked states stay as they
  // were and decide below which bars come back.
  for (QAction* action : {NToolBar, NStatusBar, ActionType}) action->setEnabled(!on);
  if (on) {
    // The state is saved before the maximized flag is added, so that leaving full screen brings
    // back the earlier window state.
    stateBeforeFullScreen_ = windowState();
    statusBar()->hide();
    ToolBar1->hide();
    PanelControl->hide();
    setWindowState(windowState() | Qt::WindowMaximized);
  } else {
    statusBar()->setVisible(NStatusBar->isChecked());
    ToolBar1->setVisible(NToolBar->isChecked());
    PanelControl->setVisible(ActionType->isChecked());
    setWindowState(stateBeforeFullScreen_);
  }
}

void TMainWindowLB::ActionSetAutoExecute() {
  QHeaderView* header = vgListView1->horizontalHeader();
  // Column 0 keeps its width. The search list copies the main list's widths instead of measuring
  // its own contents.
  for (int column = 1; column < model1_->columnCount(); ++column) {
    vgListView1->resizeColumnToContents(column);
    vgListView2->setColumnWidth(column, header->sectionSize(column));
  }
}

void TMainWindowLB::ActionSetEquExecute() {
  const int columns = model1_->columnCount();
  // With a single column the division below would be by zero.
  if (columns < 2) return;
  for (QTableView* view : {vgListView1, vgListView2}) {
    // Each list shares out its own width after column 0 and a margin of 16: 800 wide, column 0 at
    // 20 and 5 columns give (800 - 20 - 16) / 4 = 191. Widths under 10 are raised to 10.
    const int width = (view->viewport()->width() - view->columnWidth(0) - 16) / (columns - 1);
    for (int column = 1; column < columns; ++column) view->setColumnWidth(column, std::max(width, 10));
  }
}

void TMainWindowLB::SelectAll() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  vgListView1->selectAll();
  QApplication::restoreOverrideCursor();
}

void TMainWindowLB::InvertSelection() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  std::vector<int> rows;
  const std::vector<int> selected = SelectedRows();
  const std::set<int> chosen(selected.begin(), selected.end());
  // With 5 rows and rows 1 and 3 selected in the main list, rows 0, 2 and 4 become selected and
  // row 0 gets the focus. If every row was selected, the selection ends up empty.
  for (int row = 0; row < model1_->rowCount(); ++row)
    if (!chosen.count(row)) rows.push_back(row);
  SelectRows(rows, rows.empty() ? -1 : rows.front());
  QApplication::restoreOverrideCursor();
}

}  // namespace logbook
