// Tfm1's books: the test a book passes before a list shows it, loading a book into a list and
// keeping its view settings, the book tree and the book commands (create, open, rename, delete).
#include <QFileDialog>
#include <QHeaderView>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

#include <cstring>
#include <filesystem>

#include "client/common/file_delete.h"
#include "client/common/lang_ini.h"
#include "client/common/lang_qt.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "client/common/short_string.h"
#include "client/common/text_utils.h"
#include "client/kxabon/abon_dlg.h"
#include "client/kxabon/book_files.h"
#include "phonedesk/book_password.h"
#include "phonedesk/main_form.h"
#include "phonedesk/pictures.h"
#include "phonedesk/record_list_model.h"
#include "platform/codepage/codepage.h"

namespace phonedesk {

namespace fs = std::filesystem;
using kx::lsCommon;
using kx::lsMovraFax;
using kx::lsPhoneBook;

namespace {

// Index of the item's node in TreeNodes, set by BuildBookTree. It holds good only until the tree
// is built again.
constexpr int kNodeRole = Qt::UserRole;
constexpr int kPictureRole = Qt::UserRole + 1;
constexpr int kLockRole = Qt::UserRole + 2;

std::string Name(const std::string& path) { return kx::ExtractFileName(path); }

}  // namespace

// Tests a book before a list may show it. A missing file makes the user pick another, and a
// cancelled pick falls back to DefaultBook, so path can change here and callers must go on with
// the changed value. With keep set, the method only tests; otherwise the book is also recorded as
// the one ActiveList shows.
bool Tfm1::Check_file(std::string& path, bool keep) {
  if (!kx::FileExists(path)) {
    std::string chosen;
    path = PickBookFile(chosen) ? chosen : DefaultBook;
    if (path.empty()) return false;
  }
  const TBookInspection inspection = InspectBook(Folders, path, StartCode == 10, winVersion_);
  switch (inspection.state) {
    case TBookState::kOpened: break;
    case TBookState::kDamaged:
      kx::ShowWarningMsg(kx::ReplacePercentS(kx::GetLangConst("Справочник %s поврежден", "cDamaged", lsPhoneBook),
                                             {Name(path)}));
      return false;
    case TBookState::kUnreadable:
      kx::ShowErrorMsg(kx::ReplacePercentS(kx::GetLangConst("Справочник %s не может быть открыт", "cf1CannotOpen",
                                                            lsPhoneBook),
                                           {path}));
      return false;
    default: return false;
  }
  // A password given for a book in either list also counts for the other, so the same book is not
  // asked about twice while one of them still holds it.
  const bool unlocked = unlocked_[0] == path || unlocked_[1] == path;
  // The send list is exempt from the password question, even where its header carries a check.
  if (kx::IsProtectedBook(inspection.header) && !IsSendList(Folders, path) && !unlocked) {
    kx::TLangFile lang(kx::TLangFile::Build::Programs);
    lang.LoadLangFile(kx::LanguageFileName());
    const bool given = kx::AskBookPassword(Name(path), kx::PasswordCheckOf(inspection.header), lang);
    lang.FreeLangFile();
    if (!given) return false;
  }
  // These writes go to ActiveList, so the caller must set it to the target list beforehand, as
  // OpenBookInList does.
  if (!keep) {
    unlocked_[ActiveList] = path;
    Lists[ActiveList].bookPath = path;
    Lists[ActiveList].header = inspection.header;
  }
  return true;
}

// Reads the book at path into the list and shows it, replacing the items, flags and header held
// there. It asks for no password, so Check_file has to pass the book first. If the book no longer
// opens, the list keeps its former content. Mode 2 additionally calls set_newspis, which
// OpenBookInList does by itself after its mode 0 call.
void Tfm1::PopulateAbList(const std::string& path, int list, int mode) {
  TListState& L = Lists[list];
  const TBookInspection inspection = InspectBook(Folders, path, StartCode == 10, winVersion_);
  if (inspection.state != TBookState::kOpened) return;
  L.bookPath = path;
  L.oneTouch = IsOneTouchList(Folders, path);
  L.tempBook = IsTempBook(Folders, path);
  L.sendList = IsSendList(Folders, path);
  L.isGlobal = kx::IsGlobalBookPath(kx::ExtractFilePath(path));
  L.readOnly = !inspection.writable || (L.isGlobal && !GlobalBooksWritable());
  // A send list keeps the header the list already had, and its records are read with an empty key.
  if (!L.sendList) L.header = inspection.header;
  L.fieldKey = L.sendList ? std::string() : kx::BookKey(L.header);
  // The view settings of a global book come from a separate file and not from the book's own
  // header, so they are laid over the header just read. The stamp notes the book's state at this
  // load.
  if (L.isGlobal) {
    ReadGlobalView(path, L.header);
    kx::SetShortString(L.header.GlobalMark, "GLOBAL");
    L.globalStamp = BookStamp(path);
  }
  L.capacity = GetOneTouchCapacity(Folders, path, L.header);
  L.items.clear();
  L.items.reserve(static_cast<size_t>(inspection.records));
  // A negative result means the read failed. The count is then set to 0 after the message, and the
  // rest of the method still runs with whatever items arrived.
  LastReadBlocks = ReadBookBlocks(path, L.sendList, L.fieldKey, [&L](const TAbonRecord& record, int32_t recordNo) {
    L.items.push_back(ItemFromRecord(record, recordNo));
  });
  if (LastReadBlocks < 0) {
    kx::ShowErrorMsg(kx::ReplacePercentS(kx::GetLangConst("Справочник %s не может быть открыт", "cf1CannotOpen", lsPhoneBook),
                                         {path}));
    LastReadBlocks = 0;
  }
  // One-touch lists stay in slot order and search results in the order found; other books are
  // sorted by the list's key.
  if (!L.oneTouch && !L.tempBook) SortItems(L.items, L.sortKey, Rules);
  ApplyListView(list);
  if (list == ActiveList) ShowSortCaption();
  // The items were just created anew, so the cut marks have to be put back from the clipboard.
  // They are matched by record number because sorting has changed the rows.
  for (TAbItem& item : L.items)
    for (int32_t n : Clipboard.recordNos)
      if (Clipboard.cut && Clipboard.sourceBook == path && item.RecordNo == n) item.Cut = true;
  // ApplyListView has reset the model already, but that was before the cut marks were set.
  Models[list]->Reset();
  if (!L.items.empty()) SelectListItem(list, 0);
  Spis_sprClick(list);
  if (mode == 2) set_newspis(list);
  UpdatePasteState();
}

// Carries the list's header settings over to the widget: columns, font, colours, widths and sort
// mark. The header must be loaded first, since ApplyHeaderLayout derives the columns from it.
void Tfm1::ApplyListView(int list) {
  TListState& L = Lists[list];
  ApplyHeaderLayout(L, ColumnCaptions);
  Models[list]->Reset();
  QTableView* view = Views[list];
  view->setShowGrid(grid_);
  view->setFont(Models[list]->ListFont());
  QPalette palette = view->palette();
  palette.setColor(QPalette::Base, Models[list]->ListColor());
  view->setPalette(palette);
  // View column 0 holds the picture, so the list's column i is view column i + 1. Widths are
  // stored by field and not by position, hence the lookup through L.columns; 8 pixels is the least
  // a column gets.
  view->setColumnWidth(0, kPictureColumnWidth);
  for (size_t i = 0; i < L.columns.size(); ++i)
    view->setColumnWidth(static_cast<int>(i) + 1, std::max(8, L.widths[L.columns[i]]));
  // The last digit of sortKey names the field, and a value above 10 sets the mark's second
  // argument. Key 3 marks field 3 with false, key 13 the same field with true, and key 0 or 10
  // gives no mark. One-touch lists are not sorted and show none.
  const int sorted = L.oneTouch ? -1 : ViewColumnOf(L, L.sortKey % 10);
  Models[list]->SetSortMark(L.sortKey % 10 == 0 ? -1 : sorted, L.sortKey > 10);
}

// Stores the column widths and other view settings of the list's book. An empty path, a send list,
// search results or a vanished file are skipped silently, which callers rely on when they clear
// bookPath to prevent a save.
void Tfm1::SaveListView(int list) {
  TListState& L = Lists[list];
  if (L.bookPath.empty() || L.sendList || L.tempBook || !kx::FileExists(L.bookPath)) return;
  // A read-only global book is still saved, because its settings go to the view file and the book
  // itself is not written.
  if (L.readOnly && !L.isGlobal) return;
  // The widths the user dragged live in the widget until this call puts them into the header, so
  // it has to precede the save.
  TakeColumnWidths(list);
  std::string error;
  const bool saved = L.isGlobal ? SaveGlobalView(L.bookPath, L.header, &error) : SaveBookHeader(Folders, L.bookPath, L.header, &error);
  if (!saved && !error.empty()) kx::ShowErrorMsg(error);
}

// Shows a book in one of the two lists and makes that list active. The old book's view is saved
// first, the new one is tested by Check_file, and only then is the list filled. If the test fails,
// the list keeps its book and the former active list returns.
void Tfm1::OpenBookInList(const std::string& path, int list, int mode) {
  // Switching to another book drops this list's password mark, so coming back to a protected book
  // asks again unless the other list has it unlocked.
  if (Lists[list].bookPath != path) unlocked_[list].clear();
  const int previous = ActiveList;
  // Check_file records the book and its password mark under ActiveList, so this must be set before
  // the call.
  ActiveList = list;
  if (list == 0 || !(mode == 10 || Lists[1].tempBook || Lists[1].sendList || Lists[1].bookPath.empty())) SaveListView(list);
  // Check_file may put another book in place of a missing one, so from here on chosen counts and
  // not path.
  std::string chosen = path;
  if (!Check_file(chosen, false)) {
    ActiveList = previous;
    return;
  }
  PopulateAbList(chosen, list, 0);
  // The upper list's book is always remembered in the settings. The lower one is not in modes 2
  // and 3; RestoreLowerList uses mode 2.
  if (list == 0) kx::WriteIniStringIfChanged("Spr", "NameSpr", chosen);
  else if (mode != 2 && mode != 3) kx::WriteIniStringIfChanged("Spr", "Name1Spr", chosen);
  SelectBookNode(chosen);
  set_newspis(list);
}

// Reads the list's book again and returns to the record that was current. If that record is gone,
// the first row chosen by PopulateAbList stays selected.
void Tfm1::ReloadList(int list) {
  if (Lists[list].bookPath.empty()) return;
  // The found records live in memory only; the result book holds none to read again.
  if (Lists[list].tempBook) {
    Models[list]->Reset();
    return;
  }
  // The row can shift when the records are sorted again, so the record number is kept instead.
  const int row = CurrentRow(list);
  const int32_t recordNo = row >= 0 ? Lists[list].items[static_cast<size_t>(row)].RecordNo : -1;
  // PopulateAbList replaces the header with the one in the file, so unsaved column widths would be
  // lost without this save.
  SaveListView(list);
  PopulateAbList(Lists[list].bookPath, list, 2);
  const int again = FindItemByRecordNo(Lists[list].items, recordNo);
  if (again >= 0) SelectListItem(list, again);
}

// Both lists can show the same book. The lower one is reloaded only while it is visible.
void Tfm1::ReloadListsShowing(const std::string& path) {
  for (int list = 0; list < 2; ++list)
    if (Lists[list].bookPath == path && (list == 0 || TwoLists)) ReloadList(list);
}

// Takes search results or the send list out of the lower list and puts back the book that was
// there before. Does nothing when the lower list holds an ordinary book.
void Tfm1::RestoreLowerList() {
  if (!Lists[1].tempBook && !Lists[1].sendList) return;
  const bool result = Lists[1].tempBook;
  if (result) {
    btnGoTo->hide();
    duplicatesShown_ = false;
    run_ = TSearchRun();
    sr_find->setEnabled(false);
  }
  // A result list that opened the lower list gives back the one-list view.
  if (result && lowerBefore_.empty()) {
    Lists[1].bookPath.clear();
    Lists[1].items.clear();
    Lists[1].tempBook = false;
    Models[1]->Reset();
    TwoLists = false;
    ActiveList = 0;
    ShowListLayout();
    return;
  }
  // Copied before lowerBefore_ is cleared. A send list opened with no earlier book beneath it
  // gives way to DefaultBook.
  const std::string previous = lowerBefore_.empty() ? DefaultBook : lowerBefore_;
  lowerBefore_.clear();
  sendListOpen_ = false;
  // With the path empty, OpenBookInList does not try to save a view for the list being left.
  Lists[1].bookPath.clear();
  Lists[1].tempBook = Lists[1].sendList = false;
  OpenBookInList(previous, 1, 2);
}

// Rebuilds the node list, the path index and the widget together. The index found in TreeIndex is
// used directly in TreeNodes and in the items' kNodeRole, so the three must stay in the same
// order.
void Tfm1::BuildBookTree() {
  TTreeInputs inputs;
  inputs.folders = Folders;
  inputs.networkClient = networkClient_;
  inputs.networkMode = networkClient_ || networkServer_;
  inputs.useRedList = useRedList_;
  inputs.globalGroup = GlobalBooksShown();
  TTreeTexts& t = inputs.texts;
  t.root = kx::GetLangConst("Справочники", "cf1tree0", lsPhoneBook);
  t.special = kx::GetLangConst("Специальные", "cSpecialPB", lsMovraFax);
  t.oneTouch = kx::GetLangConst("Быстрый набор", "cOneTouch", lsCommon);
  t.blackList = kx::GetLangConst("Черный список", "cBlackList", lsCommon);
  t.whiteList = kx::GetLangConst("Белый список", "cWhiteList", lsCommon);
  t.redList = kx::GetLangConst("Красный список", "cRedList", lsCommon);
  t.create = kx::GetLangConst("Создать новый", "cJNew", lsCommon);
  t.global = kx::GetLangConst("Общие", "cGlobal", lsPhoneBook);
  t.local = kx::GetLangConst("Персональные", "cLocal", lsPhoneBook);
  TreeNodes = BuildBookTreeNodes(inputs);
  TreeIndex = TreeIndexList(TreeNodes);

  // Clearing and filling the tree would otherwise send signals for items that are only half set
  // up.
  const QSignalBlocker blocker(tree_spr);
  tree_spr->clear();
  std::vector<QTreeWidgetItem*> parents;
  for (size_t i = 0; i < TreeNodes.size(); ++i) {
    const TTreeNode& node = TreeNodes[i];
    // The nodes come as a flat list with parents ahead of children, and parents holds the path to
    // the current node. For levels 0, 1, 2, 1 the fourth node cuts it to one entry, so its parent
    // is the root again. A level may be at most one deeper than the node before, or parents.back()
    // would be null.
    parents.resize(static_cast<size_t>(node.level));
    auto* item = node.level == 0 ? new QTreeWidgetItem(tree_spr) : new QTreeWidgetItem(parents.back());
    item->setText(0, QString::fromStdString(node.text));
    item->setIcon(0, TreePicture(node.picture, node.locked));
    item->setData(0, kNodeRole, static_cast<int>(i));
    item->setData(0, kPictureRole, node.picture);
    item->setData(0, kLockRole, node.locked);
    // Nodes without data are headings: enabled but not selectable.
    if (!node.hasData) item->setFlags(Qt::ItemIsEnabled);
    parents.push_back(item);
  }
  tree_spr->expandAll();
  F_del->setEnabled(TreeNodes.size() > 3 && !PickMode);
  SelectBookNode(Lists[ActiveList].bookPath);
}

// Makes the book's item current without a signal, so that no click handling starts. selectedPath_,
// on which rename and delete work, changes only when the book is found in the tree.
void Tfm1::SelectBookNode(const std::string& path) {
  const int index = FindTreeIndex(TreeIndex, path);
  if (index < 0) return;
  for (QTreeWidgetItemIterator it(tree_spr); *it; ++it)
    if ((*it)->data(0, kNodeRole).toInt() == index) {
      const QSignalBlocker blocker(tree_spr);
      tree_spr->setCurrentItem(*it);
      selectedPath_ = path;
      return;
    }
}

// Updates the record count shown beside the book without rebuilding the tree. One-touch, send and
// result lists are left out.
void Tfm1::RefreshTreeCount(int list) {
  const TListState& L = Lists[list];
  if (L.bookPath.empty() || L.oneTouch || L.tempBook || L.sendList) return;
  const int index = FindTreeIndex(TreeIndex, L.bookPath);
  if (index < 0) return;
  TTreeNode& node = TreeNodes[static_cast<size_t>(index)];
  node.data.RecordCount = static_cast<int64_t>(L.items.size());
  // Books in the service folder have a translated caption, so their name is taken from the node
  // text up to the last " (": "Name (12)" gives "Name". Other books take it from the file name.
  const bool service = kx::ExtractFilePath(L.bookPath) == Folders.serviceBooks;
  const std::string base = service ? node.text.substr(0, node.text.rfind(" (")) : kx::ExtractFileNameNoExt(L.bookPath);
  node.text = base + " (" + std::to_string(L.items.size()) + ")";
  for (QTreeWidgetItemIterator it(tree_spr); *it; ++it)
    if ((*it)->data(0, kNodeRole).toInt() == index) (*it)->setText(0, QString::fromStdString(node.text));
}

// Opens the clicked book in the active list. Clicks are ignored while a node is being renamed, and
// in pick mode while the lower list is active.
void Tfm1::tree_sprClick() {
  QTreeWidgetItem* item = tree_spr->currentItem();
  if (!item || !item->data(0, kNodeRole).isValid() || editingNode_) return;
  if (PickMode && ActiveList == 1) return;
  const TTreeNode& node = TreeNodes[static_cast<size_t>(item->data(0, kNodeRole).toInt())];
  if (!node.hasData) return;
  // The path "new" is no file but the marker of the node that creates a book.
  if (node.data.Path == "new") {
    F_newExecute();
    return;
  }
  if (Lists[1].tempBook) CloseLowerList();
  if (node.data.Path != Lists[ActiveList].bookPath) OpenBookInList(node.data.Path, ActiveList, 0);
}

// ChooseBookFile, when set, replaces the file dialog. A cancelled dialog leaves chosen empty and
// returns false.
bool Tfm1::PickBookFile(std::string& chosen) {
  if (ChooseBookFile) return ChooseBookFile(Folders.books, chosen);
  const QString filter = kx::LangText("Справочники", "cf1tree0", lsPhoneBook) + " (*.bkx)";
  chosen = QFileDialog::getOpenFileName(this, QString(), QString::fromStdString(Folders.books), filter, nullptr,
                                        QFileDialog::DontUseNativeDialog)
               .toStdString();
  return !chosen.empty();
}

void Tfm1::F_openExecute() {
  std::string chosen;
  if (PickBookFile(chosen)) OpenBookInList(chosen, ActiveList, 0);
}

void Tfm1::F_newExecute() {
  if (PickMode) return;
  const std::string name = ProposeNewBookName(TreeIndex, Folders, kx::GetLangConst("Справочник", "cPbooks", lsMovraFax));
  bool global = false;
  if (ChooseBookKind(global)) CreateNamedBook(name, global);
}

// Creates an empty book through the Create_NewBook library function, opens it in the active list
// and, for a personal book, starts renaming it at once, since the name was only a proposal.
void Tfm1::CreateNamedBook(const std::string& name, bool global) {
  const std::string folder = global ? Folders.globalBooks : Folders.books;
  const std::string path = folder + name + ".bkx";
  if (FindTreeIndex(TreeIndex, path) >= 0 || !IsValidBookName(folder, name)) {
    kx::ShowErrorMsg(kx::ReplacePercentS(kx::GetLangConst("Справочник с именем %s существует.", "cRenBook", lsPhoneBook),
                                         {path}));
    return;
  }
  unlocked_[ActiveList].clear();
  // kxabon tells the server and this window of a new global book: that notice is this one's own.
  ownBookChange_ = global && networkServer_;
  if (libraries_.Create_NewBook && libraries_.Create_NewBook((name + ".bkx").c_str(), global ? 1 : 0) != 0) BuildBookTree();
  // Success is judged by the file being there, not by the call's result. On failure the flag is
  // taken back, as no notice of this window's own is to be expected.
  if (!kx::FileExists(path)) {
    ownBookChange_ = false;
    return;
  }
  OpenBookInList(path, ActiveList, 1);
  // F_saveAsExecute works on selectedPath_, so the new book must be the selected one before it
  // runs.
  SelectBookNode(path);
  if (global) return;
  F_saveAsExecute();
  NotifyMainProgram(ncReloadTree);
}

// Starts renaming the selected book in place in the tree; tree_sprEdited finishes the job with the
// text typed. The "new" node, the fixed service lists and global books without write access cannot
// be renamed.
void Tfm1::F_saveAsExecute() {
  if (PickMode) return;
  std::string target = selectedPath_;
  const int index = FindTreeIndex(TreeIndex, target);
  if (index < 0 || target == "new" || IsFixedServiceList(Folders, target)) return;
  if (kx::IsGlobalBookPath(kx::ExtractFilePath(target)) && !GlobalBooksWritable()) return;
  QTreeWidgetItem* item = nullptr;
  for (QTreeWidgetItemIterator it(tree_spr); *it; ++it)
    if ((*it)->data(0, kNodeRole).toInt() == index) item = *it;
  if (!item) return;
  renamingPath_ = target;
  // Set before setCurrentItem, which runs without a signal blocker: tree_sprClick then ignores the
  // change and opens no book.
  editingNode_ = true;
  {
    const QSignalBlocker blocker(tree_spr);
    // The editor must show the bare file name, without the record count that is part of the node
    // text.
    item->setText(0, QString::fromStdString(kx::ExtractFileNameNoExt(target)));
    item->setFlags(item->flags() | Qt::ItemIsEditable);
  }
  tree_spr->setCurrentItem(item);
  tree_spr->editItem(item, 0);
}

// Renames the book file to the typed name and carries the new path into the lists, settings, tree
// and index. Each early exit after the item lookup calls restore, so the old caption returns and
// the item stops being editable.
void Tfm1::tree_sprEdited(const std::string& text) {
  editingNode_ = false;
  const std::string oldPath = renamingPath_;
  renamingPath_.clear();
  const int index = FindTreeIndex(TreeIndex, oldPath);
  if (index < 0) return;
  TTreeNode& node = TreeNodes[static_cast<size_t>(index)];
  QTreeWidgetItem* item = nullptr;
  for (QTreeWidgetItemIterator it(tree_spr); *it; ++it)
    if ((*it)->data(0, kNodeRole).toInt() == index) item = *it;
  // node is captured by reference, so the same lambda shows the old caption after a failure and
  // the new one once node.text has changed.
  auto restore = [&] {
    if (!item) return;
    const QSignalBlocker blocker(tree_spr);
    item->setText(0, QString::fromStdString(node.text));
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  };
  const std::string folder = kx::ExtractFilePath(oldPath);
  const std::string newPath = folder + text + ".bkx";
  if (text.empty() || newPath == oldPath) {
    restore();
    return;
  }
  // The disk is checked as well as the tree, because fs::rename would replace an existing file of
  // that name without asking.
  const bool exists = FindTreeIndex(TreeIndex, newPath) >= 0 || fs::exists(newPath);
  if (!IsValidBookName(folder, text) || exists) {
    kx::ShowErrorMsg(exists ? kx::ReplacePercentS(kx::GetLangConst("Справочник с именем %s существует.", "cRenBook",
                                                                    lsPhoneBook),
                                                  {text})
                            : kx::ReplacePercentS(kx::GetLangConst("Недопустимое имя справочника: %s", "cBadBookName",
                                                                    lsPhoneBook),
                                                  {text}));
    restore();
    return;
  }
  std::error_code error;
  {
    // The lock covers both renames and is released at the end of the block. The view file follows
    // a global book; if that fails, the book's rename still stands.
    kx::TBookLock lock;
    std::string failure;
    if (!lock.Acquire(oldPath, &failure)) {
      kx::ShowErrorMsg(failure);
      restore();
      return;
    }
    fs::rename(oldPath, newPath, error);
    if (!error && kx::FileExists(GlobalViewFile(oldPath))) {
      std::error_code ignored;
      fs::rename(GlobalViewFile(oldPath), GlobalViewFile(newPath), ignored);
    }
  }
  if (error) {
    kx::ShowErrorMsg(oldPath + ": " + error.message());
    restore();
    return;
  }
  // Either list or both may show the book. The password mark moves along, so the renamed book does
  // not ask again.
  for (int list = 0; list < 2; ++list) {
    if (Lists[list].bookPath != oldPath) continue;
    Lists[list].bookPath = newPath;
    if (unlocked_[list] == oldPath) unlocked_[list] = newPath;
    kx::WriteIniStringIfChanged("Spr", list == 0 ? "NameSpr" : "Name1Spr", newPath);
  }
  node.data.Path = newPath;
  TreeIndex[static_cast<size_t>(index)] = newPath;
  if (selectedPath_ == oldPath) selectedPath_ = newPath;
  node.text = BookNodeText(newPath, node.data.RecordCount);
  restore();
  for (int list = 0; list < 2; ++list) set_newspis(list);
  GlobalBooksChanged(newPath);
  NotifyMainProgram(ncReloadTree);
}

// Moves the selected book to the recycle bin after a question and opens a neighbouring book
// wherever the deleted one was shown.
void Tfm1::F_delExecute() {
  if (PickMode || editingNode_) return;
  const std::string target = selectedPath_;
  const int index = FindTreeIndex(TreeIndex, target);
  if (index < 0 || target == "new" || IsFixedServiceList(Folders, target) || !TreeNodes[static_cast<size_t>(index)].hasData)
    return;
  const bool global = kx::IsGlobalBookPath(kx::ExtractFilePath(target));
  if (global && !GlobalBooksWritable()) return;
  if (kx::AskYesNo(kx::ReplacePercentS(kx::GetLangConst("Вы действительно хотите удалить справочник %s?", "cf1delspr",
                                                        lsPhoneBook),
                                       {Name(target)})) != kx::mrYes)
    return;
  bool moved = false;
  {
    kx::TBookLock lock;
    moved = lock.Acquire(target) && kx::DeleteToRecycleBin(target, false);
  }
  if (!moved) {
    kx::ShowErrorMsg(kx::ReplacePercentS(kx::GetLangConst("Справочник %s не удалось удалить", "cf1DelFailed", lsPhoneBook),
                                         {target}));
    return;
  }
  if (global) {
    std::error_code ignored;
    fs::remove(GlobalViewFile(target), ignored);
    GlobalBooksChanged(target);
  }
  // Has to be found before BuildBookTree, as index refers to the node list that still contains the
  // deleted book.
  const std::string neighbour = NeighbourBook(TreeNodes, index, Folders);
  // The lower list goes first because OpenBookInList makes its list active: when both showed the
  // book, the upper one ends up active. The path is cleared so that no view is saved for the
  // deleted book, and a hidden lower list is just left empty.
  for (int list = 1; list >= 0; --list) {
    if (Lists[list].bookPath != target) continue;
    Lists[list].bookPath.clear();
    if (list == 0 || TwoLists) OpenBookInList(neighbour, list, 0);
  }
  selectedPath_.clear();
  BuildBookTree();
  NotifyMainProgram(ncReloadTree);
}

// Sets or removes the password of the active list's book. Global, read-only, send and result books
// are excluded. An empty stored check tells the dialog that the book has no password yet.
void Tfm1::F_passExecute() {
  const int list = ActiveList;
  TListState& L = Lists[list];
  if (PickMode || L.bookPath.empty() || L.isGlobal || L.readOnly || L.tempBook || L.sendList) return;
  const std::string path = L.bookPath;
  const std::string stored = kx::PasswordCheckOf(L.header);
  kx::TLangFile lang(kx::TLangFile::Build::Programs);
  lang.LoadLangFile(kx::LanguageFileName());
  bool accepted = false, lost = false, removing = false;
  std::string password;
  {
    kx::Tpass_spr dialog(!stored.empty(), lang, this);
    accepted = dialog.exec() == QDialog::Accepted;
    password = dialog.Password(&lost);
    removing = dialog.Removing();
  }
  lang.FreeLangFile();
  if (!accepted) return;
  if (password.empty()) {
    kx::ShowWarningMsg(kx::GetLangConst("Пароль не введен", "cf1Mess1", lsPhoneBook));
    return;
  }
  // Removal requires the current password. The test for lost characters below is skipped then,
  // since the password has already matched the stored check.
  if (removing && !kx::VerifyPassword(password, stored)) {
    kx::ShowWarningMsg(kx::GetLangConst("Пароль не верен", "cf1Mess2", lsPhoneBook));
    return;
  }
  // Two passwords that differ only in such characters would give one check string.
  if (!removing && lost) {
    kx::ShowWarningMsg(kx::GetLangConst("Пароль содержит знаки, которых нет в кодировке справочников", "cPassCodePage",
                                        lsPhoneBook));
    return;
  }
  // Puts the current column widths into the book before its header is changed with the new check.
  SaveListView(list);
  TBookHeader written;
  std::string error;
  // An empty check string stands for no password.
  if (!ChangeBookPassword(path, removing ? std::string() : kx::MakePasswordCheck(password), &written, &error)) {
    kx::ShowErrorMsg(error);
    return;
  }
  // Every list showing the book needs the new check in its header, which SaveListView later hands
  // on for saving, and the new key for reading fields. Just the check is copied, so each list
  // keeps its own view settings. The password mark spares the user a question for the password
  // just set.
  for (int shown = 0; shown < 2; ++shown) {
    if (Lists[shown].bookPath != path) continue;
    std::memcpy(Lists[shown].header.PasswordCheck, written.PasswordCheck, sizeof written.PasswordCheck);
    Lists[shown].fieldKey = kx::BookKey(written);
    unlocked_[shown] = path;
  }
  if (const int index = FindTreeIndex(TreeIndex, path); index >= 0) {
    TTreeNode& node = TreeNodes[static_cast<size_t>(index)];
    node.locked = !removing;
    for (QTreeWidgetItemIterator it(tree_spr); *it; ++it)
      if ((*it)->data(0, kNodeRole).toInt() == index) {
        (*it)->setIcon(0, TreePicture(node.picture, node.locked));
        (*it)->setData(0, kLockRole, node.locked);
      }
  }
}

}  // namespace phonedesk
