// Tfm1's records: adding and editing through kxabon's record dialog, deleting, cutting, copying
// and pasting (also by dragging between the lists), the selection commands and the double click
// on a record. A record is written over only while the book still holds what the list shows.
#include <QAction>
#include <QCursor>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMimeDatabase>
#include <QPixmap>
#include <QTableView>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "client/common/lang_qt.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "client/common/program_launch.h"
#include "client/common/record_file.h"
#include "client/common/short_string.h"
#include "client/common/text_utils.h"
#include "client/kxabon/book_files.h"
#include "phonedesk/file_opening.h"
#include "phonedesk/main_form.h"
#include "phonedesk/record_list_model.h"
#include "platform/codepage/codepage.h"

namespace phonedesk {

namespace fs = std::filesystem;
using kx::lsPhoneBook;

namespace {

// Pasting looks for free slots among the first eight rows only, even if the one-touch list is
// longer.
constexpr int kOneTouchPasteSlots = 8;

// Records with neither number are left out by CollectSelection, as they can be neither sent to nor
// dialled.
bool HasNumber(const TAbonRecord& record) { return record.Fax[0] != 0 || record.Phone[0] != 0; }

// Zero bytes make each text field empty, so HasNumber is false for such a slot.
TAbonRecord BlankSlot() {
  TAbonRecord record;
  std::memset(&record, 0, sizeof record);
  return record;
}

}  // namespace

// A row outside the list returns false, so the -1 of CurrentRow may be passed straight in. The
// temporary book's records are built from the shown items; those of other books are read from the
// file by record number, with the list's field key.
bool Tfm1::ReadFullRecord(int list, int row, TAbonRecord& record) {
  const TListState& L = Lists[list];
  if (row < 0 || row >= static_cast<int>(L.items.size())) return false;
  const TAbItem& item = L.items[static_cast<size_t>(row)];
  if (L.tempBook) {
    record = RecordFromItem(item);
    return true;
  }
  return ReadPlainRecord(L.bookPath, item.RecordNo, L.fieldKey, record);
}

// Guards against writing over another program's change by comparing the stored fields with the
// shown ones. The row must be valid. After false the lists showing the book have been read again,
// so row numbers held by the caller no longer apply and it must stop.
bool Tfm1::RecordStillShown(int list, int row) {
  const TListState& L = Lists[list];
  TAbonRecord stored;
  if (ReadPlainRecord(L.bookPath, L.items[static_cast<size_t>(row)].RecordNo, L.fieldKey, stored) &&
      SameShownFields(stored, RecordFromItem(L.items[static_cast<size_t>(row)])))
    return true;
  ReloadListsShowing(L.bookPath);
  kx::ShowWarningMsg(kx::GetLangConst("Запись изменена другой программой. Список прочитан заново.", "cf1RecChanged",
                                      lsPhoneBook));
  return false;
}

int32_t Tfm1::CallSetAbonent(TAbonRecord& record, int mode, const std::string& book, int32_t index) {
  // Without the library's function the result is 0, which callers treat like a dialog that wrote
  // nothing.
  if (!libraries_.Set_Abonent) return 0;
  uint8_t path[256];
  kx::SetShortString(path, sizeof path, platform::Utf8ToCp1251(book));
  const QRect g = frameGeometry();
  // The dialog gets the centre of this window as its position. It receives the record by address,
  // so after success callers show the fields as it left them.
  const int32_t result = libraries_.Set_Abonent(g.left() + g.width() / 2, g.top() + g.height() / 2, &record,
                                                static_cast<uint8_t>(mode), path, index);
  // The server's watch of its global books does not take this change for another program's.
  if (result > 0) RememberGlobalStamp(book);
  return result;
}

void Tfm1::ItemsChanged(int list) {
  set_newspis(list);
  UpdatePasteState();
}

void Tfm1::E_newExecute() {
  const int list = ActiveList;
  TListState& L = Lists[list];
  if (L.bookPath.empty() || L.readOnly || L.tempBook || L.sendList) return;
  kx::TBookPlace place;
  place.region = Rules.region;
  place.country = Rules.country;
  TAbonRecord record;
  kx::NewEmptyRecord(record, place);
  // Record 0 of the file is the book's header, hence the minus one: a file of 6 records has 5
  // entries.
  const int32_t entries = static_cast<int32_t>(kx::GetFileSizeByName(L.bookPath) / static_cast<int64_t>(kBookRecordSize)) - 1;
  if (CallSetAbonent(record, 0, L.bookPath, entries) <= 0) return;
  // The size is read again after the dialog has written. With 5 entries before, the file now holds
  // 7 records and the new one has number 6.
  const auto recordNo = static_cast<int32_t>(kx::GetFileSizeByName(L.bookPath) / static_cast<int64_t>(kBookRecordSize)) - 1;
  // Both lists may show the same book, so each that does gets the new item. It goes to the end
  // whatever the sort order, which is why the last row is selected below.
  for (int shown = 0; shown < 2; ++shown) {
    if (Lists[shown].bookPath != L.bookPath || (shown == 1 && !TwoLists)) continue;
    Models[shown]->AppendItem(FullItemFromRecord(record, recordNo));
    ItemsChanged(shown);
  }
  SelectListItem(list, static_cast<int>(L.items.size()) - 1);
  if (L.oneTouch) NotifyMainProgram(ncServiceListsChanged);
}

void Tfm1::E_editExecute() {
  const int list = ActiveList;
  TListState& L = Lists[list];
  const int row = CurrentRow(list);
  if (row < 0 || L.readOnly || L.tempBook || L.sendList) return;
  if (!RecordStillShown(list, row)) return;
  TAbonRecord record;
  if (!ReadFullRecord(list, row, record)) return;
  const int32_t recordNo = L.items[static_cast<size_t>(row)].RecordNo;
  // A result of 0 or less means nothing was written, 2 that the record was added as a new one, and
  // other positive values that it was written in its place.
  const int result = CallSetAbonent(record, L.oneTouch ? 2 : 1, L.bookPath, recordNo);
  if (result <= 0) {
    // The dialog refuses to write over a record another program changed meanwhile.
    TAbonRecord stored;
    // The result alone does not tell a cancelled dialog from a refused write. Comparing again
    // reloads the lists only if the stored record differs or cannot be read.
    if (!ReadPlainRecord(L.bookPath, recordNo, L.fieldKey, stored) ||
        !SameShownFields(stored, RecordFromItem(L.items[static_cast<size_t>(row)])))
      ReloadListsShowing(L.bookPath);
    return;
  }
  const int32_t written =
      result == 2 ? static_cast<int32_t>(kx::GetFileSizeByName(L.bookPath) / static_cast<int64_t>(kBookRecordSize)) - 1
                  : recordNo;
  // The lists may be sorted differently, so the same record can stand in different rows and is
  // looked up by its number in each.
  for (int shown = 0; shown < 2; ++shown) {
    TListState& S = Lists[shown];
    if (S.bookPath != L.bookPath || (shown == 1 && !TwoLists)) continue;
    if (result == 2) {
      Models[shown]->AppendItem(FullItemFromRecord(record, written));
    } else if (const int at = FindItemByRecordNo(S.items, recordNo); at >= 0) {
      S.items[static_cast<size_t>(at)] = FullItemFromRecord(record, recordNo);
      Models[shown]->RowChanged(at);
    }
    ItemsChanged(shown);
  }
  // An edited item is not sorted anew, so its row is still the right one.
  SelectListItem(list, result == 2 ? static_cast<int>(L.items.size()) - 1 : row);
  if (L.oneTouch) NotifyMainProgram(ncServiceListsChanged);
}

// Replaces the clipboard, including the mark of an earlier cut. records and recordNos grow
// together, since TakeCutFromSource pairs them by index. Unreadable records and those without a
// number are skipped, so the clipboard can hold fewer than were selected, or none.
void Tfm1::CollectSelection(int list) {
  const TListState& L = Lists[list];
  Clipboard = TRecordClipboard();
  Clipboard.sourceBook = L.bookPath;
  Clipboard.fromOneTouch = L.oneTouch;
  for (int row : SelectedRows(list)) {
    TAbonRecord record;
    if (!ReadFullRecord(list, row, record) || !HasNumber(record)) continue;
    Clipboard.records.push_back(record);
    Clipboard.recordNos.push_back(L.items[static_cast<size_t>(row)].RecordNo);
  }
}

int32_t Tfm1::DeleteRecords(int list, const std::vector<int>& rows) {
  const TListState& L = Lists[list];
  std::vector<TIdPair> pairs;
  for (int row : rows) pairs.push_back({L.items[static_cast<size_t>(row)].RecordNo, row});
  return RemoveRecordsFromBook(L.bookPath, L.isGlobal, std::move(pairs));
}

// The pairs are put in the order of Index before deletion. A result of -1 means failure;
// E_delExecute uses other results as the position to select near.
int32_t Tfm1::RemoveRecordsFromBook(const std::string& book, bool global, std::vector<TIdPair> pairs) {
  std::sort(pairs.begin(), pairs.end(), [](const TIdPair& a, const TIdPair& b) { return a.Index < b.Index; });
  kx::TBookPlace place;
  place.dataPath = Folders.data;
  const std::string name = kx::ExtractFileName(book);
  // kxabon finds the book by its name in the books folders; a book opened from elsewhere is
  // rewritten where it is.
  if (libraries_.DelRecBook && kx::DeleteTargetPath(name, global, place) == book)
    return libraries_.DelRecBook(name.c_str(), pairs.data(), static_cast<int32_t>(pairs.size()), global ? 1 : 0);
  std::string error;
  const int32_t result = kx::DeleteBookRecords(book, pairs, &error);
  if (result < 0 && !error.empty()) kx::ShowErrorMsg(error);
  return result;
}

// Slots are emptied in place rather than removed, so the slots after them keep their numbers.
bool Tfm1::BlankOneTouchSlots(int list, const std::vector<int>& rows) {
  const TListState& L = Lists[list];
  std::vector<TSlotChange> changes;
  for (int row : rows) {
    TSlotChange change;
    change.recordNo = L.items[static_cast<size_t>(row)].RecordNo;
    // The record as shown goes along with the change, so that RewriteBookSlots can report kChanged
    // when the book holds something else.
    change.shown = RecordFromItem(L.items[static_cast<size_t>(row)]);
    change.record = BlankSlot();
    changes.push_back(change);
  }
  std::string error;
  switch (RewriteBookSlots(L.bookPath, changes, &error)) {
    case TRewriteResult::kWritten: return true;
    case TRewriteResult::kChanged:
      ReloadListsShowing(L.bookPath);
      kx::ShowWarningMsg(kx::GetLangConst("Запись изменена другой программой. Список прочитан заново.", "cf1RecChanged",
                                          lsPhoneBook));
      return false;
    case TRewriteResult::kFailed: kx::ShowErrorMsg(error); return false;
  }
  return false;
}

void Tfm1::E_delExecute() {
  const int list = ActiveList;
  TListState& L = Lists[list];
  const std::vector<int> rows = SelectedRows(list);
  if (!E_del->isEnabled() || rows.empty()) return;
  // Duplicates lie in the temporary book, so this test has to come before the one that refuses
  // temporary books.
  if (L.tempBook && duplicatesShown_) {
    DeleteDuplicates(rows);
    return;
  }
  if (L.readOnly || L.tempBook || L.sendList) return;
  if (kx::AskYesNo(kx::GetLangConst("Вы действительно хотите удалить выбранные записи?", "cf1Delabn", lsPhoneBook)) !=
      kx::mrYes)
    return;
  // A copy, because L refers to the live list, which the reload below may change while the path is
  // still needed.
  const std::string book = L.bookPath;
  if (L.oneTouch) {
    if (BlankOneTouchSlots(list, rows)) {
      ReloadListsShowing(book);
      SelectListItem(list, std::max(0, rows.front() - 1));
      NotifyMainProgram(ncServiceListsChanged);
    }
  } else {
    // All rows are checked before the first is deleted: one record changed elsewhere stops the
    // deletion and leaves the whole selection in the book.
    for (int row : rows)
      if (!RecordStillShown(list, row)) return;
    const int32_t position = DeleteRecords(list, rows);
    if (position != -1) {
      ReloadListsShowing(book);
      // Selects the row before the deleted place, within the list: position 5 gives row 4,
      // position 0 gives row 0, and position 9 with 3 items left gives row 2. The inner max keeps
      // the upper bound from falling below 0, which std::clamp requires.
      SelectListItem(list, std::clamp(position - 1, 0, std::max(0, static_cast<int>(L.items.size()) - 1)));
    }
  }
  // Deleting can shift record numbers, so those on the clipboard may no longer point at the same
  // records.
  Clipboard = TRecordClipboard();
  for (int shown = 0; shown < 2; ++shown) ItemsChanged(shown);
}

void Tfm1::E_copyExecute() {
  if (SelectedRows(ActiveList).empty()) return;
  CollectSelection(ActiveList);
  UpdatePasteState();
}

void Tfm1::E_cutExecute() {
  const int list = ActiveList;
  const TListState& L = Lists[list];
  if (SelectedRows(list).empty() || L.readOnly || L.tempBook || L.sendList) return;
  if (kx::AskYesNo(kx::GetLangConst("Вы действительно хотите вырезать выбранные записи?", "cf1Cutabn", lsPhoneBook)) !=
      kx::mrYes)
    return;
  // Marks of an earlier cut are removed from both lists, since the new clipboard forgets it.
  for (TListState& S : Lists)
    for (TAbItem& item : S.items) item.Cut = false;
  // CollectSelection resets the clipboard, so the cut flag can be set only after it.
  CollectSelection(list);
  // The book keeps the records until they are pasted; the list shows them as cut meanwhile.
  Clipboard.cut = true;
  for (int shown = 0; shown < 2; ++shown) {
    // Marking goes by record number, so both lists grey the same records when they show one book
    // in different orders.
    if (Lists[shown].bookPath != Clipboard.sourceBook) continue;
    for (TAbItem& item : Lists[shown].items)
      item.Cut = std::find(Clipboard.recordNos.begin(), Clipboard.recordNos.end(), item.RecordNo) != Clipboard.recordNos.end();
    Models[shown]->Reset();
  }
  UpdatePasteState();
}

// Finishes a cut after the records have been pasted, removing them from their source. The
// clipboard must already be shortened to what was pasted, because every record left in it is a
// candidate for removal.
bool Tfm1::TakeCutFromSource() {
  const std::string source = Clipboard.sourceBook;
  const bool oneTouch = Clipboard.fromOneTouch;
  std::vector<TSlotChange> blanked;
  std::vector<TIdPair> pairs;
  std::string key;
  TBookHeader header;
  // The source may no longer be shown in either list, so the field key comes from the file's
  // header rather than from a list's state.
  if (kx::ReadBookRecord(source, 0, &header)) key = kx::BookKey(header);
  for (size_t i = 0; i < Clipboard.records.size(); ++i) {
    const int32_t recordNo = Clipboard.recordNos[i];
    TAbonRecord stored;
    // A record changed meanwhile stays in its book.
    if (!ReadPlainRecord(source, recordNo, key, stored) || !SameShownFields(stored, Clipboard.records[i])) continue;
    // One-touch slots are blanked and other records removed. The clipboard position serves as
    // Index here, because the row the record was shown in is not known.
    if (oneTouch) blanked.push_back({recordNo, stored, BlankSlot()});
    else pairs.push_back({recordNo, static_cast<int32_t>(i)});
  }
  bool taken = true;
  std::string error;
  if (oneTouch && !blanked.empty()) {
    taken = RewriteBookSlots(source, blanked, &error) == TRewriteResult::kWritten;
    NotifyMainProgram(ncServiceListsChanged);
  } else if (!pairs.empty()) {
    taken = RemoveRecordsFromBook(source, kx::IsGlobalBookPath(kx::ExtractFilePath(source)), std::move(pairs)) != -1;
  }
  if (!taken && !error.empty()) kx::ShowErrorMsg(error);
  // Emptied whatever the outcome, so a cut can be pasted once only.
  Clipboard = TRecordClipboard();
  ReloadListsShowing(source);
  return taken;
}

// Pastes in one of three ways: into free one-touch slots, onto the end of the send list file, or
// as new records of an ordinary book. False means nothing was pasted, and the clipboard is then
// kept.
bool Tfm1::PasteInto(int list) {
  TListState& L = Lists[list];
  if (Clipboard.records.empty() || L.bookPath.empty() || L.readOnly || L.tempBook) return false;
  const std::string book = L.bookPath;
  size_t pasted = 0;
  std::string error;
  if (L.oneTouch) {
    std::vector<TSlotChange> changes;
    // If rows 2 and 5 are the only free ones among the first eight and three records wait, two are
    // pasted and pasted ends at 2.
    for (size_t row = 0; row < L.items.size() && row < kOneTouchPasteSlots && pasted < Clipboard.records.size(); ++row) {
      const TAbItem& item = L.items[row];
      if (!item.Fax.empty() || !item.Phone.empty()) continue;
      changes.push_back({item.RecordNo, RecordFromItem(item), Clipboard.records[pasted++]});
    }
    if (changes.empty()) return false;
    const TRewriteResult result = RewriteBookSlots(book, changes, &error);
    if (result == TRewriteResult::kFailed) kx::ShowErrorMsg(error);
    // A book changed meanwhile or a failed write reloads the lists and returns before the cut is
    // finished, so the source keeps its records.
    if (result != TRewriteResult::kWritten) {
      ReloadListsShowing(book);
      return false;
    }
    NotifyMainProgram(ncServiceListsChanged);
  } else if (L.sendList) {
    std::vector<TAbonRecord> records = Clipboard.records;
    for (TAbonRecord& record : records) kx::SetFieldText(record.Notes, platform::Utf8ToCp1251(Clipboard.sourceBook));
    std::string bytes;
    kx::ReadWholeFile(book, bytes);
    // The division counts whole records only. An empty or unread file gives none, and the copy is
    // then skipped.
    std::vector<TAbonRecord> all(bytes.size() / kBookRecordSize);
    if (!all.empty()) std::memcpy(all.data(), bytes.data(), all.size() * kBookRecordSize);
    all.insert(all.end(), records.begin(), records.end());
    if (!WriteSendList(book, all, &error)) {
      kx::ShowErrorMsg(error);
      return false;
    }
    pasted = records.size();
  } else {
    if (AppendBookRecords(book, Clipboard.records, &error) < 0) {
      kx::ShowErrorMsg(error);
      return false;
    }
    pasted = Clipboard.records.size();
  }
  if (Clipboard.cut) {
    // Only the pasted records may leave the source. In the example of three records and two free
    // slots, the third is dropped from the clipboard here and stays in its book.
    Clipboard.records.resize(pasted);
    Clipboard.recordNos.resize(pasted);
    // Removal comes after the paste has been written, so a failed paste loses no record.
    TakeCutFromSource();
  }
  ReloadListsShowing(book);
  for (int shown = 0; shown < 2; ++shown) ItemsChanged(shown);
  return true;
}

void Tfm1::E_insExecute() {
  if (PickMode) return;
  PasteInto(ActiveList);
  UpdatePasteState();
}

void Tfm1::DropOnList(int list, bool move) {
  // There are just the lists 0 and 1, so the source is the one that is not the target.
  const int source = 1 - list;
  if (!TwoLists || SelectedRows(source).empty()) return;
  const TListState& target = Lists[list];
  if (target.readOnly || target.bookPath.empty()) return;
  // Dragging uses the clipboard as its carrier: what was copied before is replaced, and the
  // clipboard is emptied after the drop.
  CollectSelection(source);
  // Moving out of a read-only list becomes a copy, since its records cannot be removed.
  if (move && !Lists[source].readOnly) Clipboard.cut = true;
  PasteInto(list);
  Clipboard = TRecordClipboard();
  UpdatePasteState();
}

void Tfm1::E_vallExecute() { Views[ActiveList]->selectAll(); }

void Tfm1::E_vdelExecute() { Views[ActiveList]->clearSelection(); }

void Tfm1::E_vinvertExecute() {
  QTableView* view = Views[ActiveList];
  const int rows = Models[ActiveList]->rowCount();
  // With no rows the range below would end at row -1, which gives an invalid index.
  if (rows == 0) return;
  QItemSelection all(Models[ActiveList]->index(0, 0), Models[ActiveList]->index(rows - 1, Models[ActiveList]->columnCount() - 1));
  // Toggle flips each row of the range: with rows 1 and 3 of five selected, rows 0, 2 and 4 are
  // selected afterwards.
  view->selectionModel()->select(all, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
}

void Tfm1::Spis_sprDblClick(int list, int row, int column) {
  // In pick mode double clicks work in the upper list alone.
  if (list == 1 && PickMode) return;
  if (row < 0 || row >= static_cast<int>(Lists[list].items.size())) return;
  Spis_sprEnter(list);
  SelectListItem(list, row);
  if (column == 0) {
    OpenRecordFile(list, row);
    return;
  }
  // The action follows the column's identity, not its position. Fax (4) and telephone (5) hand the
  // number over, or place the job when started by the schedule; 2 and 3, the names, open the
  // record for editing.
  switch (Models[list]->IdentityOf(column)) {
    case 4:
      if (StartCode == 9 || StartCode == 99) {
        jobNumberKind_ = 0;
        Sh_insExecute();
      } else {
        HandOverNumber(0);
      }
      break;
    case 5:
      if (StartCode == 9 || StartCode == 99) {
        jobNumberKind_ = 1;
        Sh_insExecute();
      } else {
        HandOverNumber(1);
      }
      break;
    case 2:
    case 3:
      if (!(list == 1 && Lists[1].tempBook)) E_editExecute();
      break;
    default: break;
  }
}

void Tfm1::OpenRecordFile(int list, int row) {
  Panel4->hide();
  // Called before FilePath is read, as with Notes in Spis_sprClick, so that the item's details are
  // there.
  Models[list]->ReadDetails(row, row);
  const TAbItem& item = Lists[list].items[static_cast<size_t>(row)];
  const std::string file = platform::Cp1251ToUtf8(item.FilePath);
  if (file.empty() || !fs::is_regular_file(file)) return;
  // Lower case makes "Photo.JPG" match ".jpg".
  const std::string extension = kx::LowerAscii(fs::path(file).extension().string());
  if (extension == ".bmp" || extension == ".jpg" || extension == ".gif") {
    QPixmap picture(QString::fromStdString(file));
    // A file that has a picture's extension but cannot be decoded goes on to the type check below.
    if (!picture.isNull()) {
      ShowPicture(file);
      return;
    }
  }
  const QMimeType type = QMimeDatabase().mimeTypeForFile(QString::fromStdString(file));
  // The ancestors are passed too, so that a type derived from another can be judged by its parent.
  std::vector<std::string> parents;
  for (const QString& parent : type.allAncestors()) parents.push_back(parent.toStdString());
  std::error_code error;
  // The overload with an error code does not throw. If it fails, the permissions are
  // perms::unknown, which has all bits set, so the file counts as executable.
  const auto permissions = fs::status(file, error).permissions();
  const bool executable = (permissions & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec)) != fs::perms::none;
  if (!MayOpenRecordFile(type.name().toStdString(), parents, executable)) {
    kx::ShowWarningMsg(kx::ReplacePercentS(
        kx::GetLangConst("Файл %s не является документом или рисунком и не будет открыт", "cf1FileRefused", lsPhoneBook),
        {file}));
    return;
  }
  if (const int code = kx::RunProgram({"xdg-open", file}, kx::kShowNormal); code != 0)
    kx::ShowErrorMsg(kx::RunProgramErrorText(code, kx::QuotedProgramName("xdg-open"), kx::IsRussian, kx::LangIni.get()));
}

// Shows the picture under the tree, switching the tree on first because the space is measured from
// Panel3.
void Tfm1::ShowPicture(const std::string& path) {
  if (!tree->isChecked()) tree->setChecked(true);
  QPixmap picture(QString::fromStdString(path));
  // A panel of 300 by 500 leaves 296 by 228, and a picture of 600 by 400 becomes 296 by 197.
  // Smaller pictures are not enlarged, and the minimum of 16 keeps the size positive in a very
  // small panel.
  const int width = std::max(16, Panel3->width() - 4);
  const int half = std::max(16, Panel3->height() / 2 - 22);
  if (picture.width() > width || picture.height() > half)
    picture = picture.scaled(width, half, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  Img1->setPixmap(picture);
  Img1->setToolTip(QString::fromStdString(path));
  Panel4->setMinimumHeight(picture.height() + 22);
  Panel4->show();
}

}  // namespace phonedesk
