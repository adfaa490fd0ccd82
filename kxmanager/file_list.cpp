/*
 * Runs the message list of the main window: a folder is enumerated into ShellItems, sorted and
 * shown through one model by two views, a table and an icon list, that share one selection.
 * Everything that changes the folder, filter or sort ends in RefreshList, which rebuilds the rows;
 * RefreshFolder then brings selection and open document back together. The model reads ShellItems
 * by reference, so each change of that vector has to be followed by Reset, which also drops the
 * selection. The commands that walk or shorten the list select a row first and then pass its full
 * path to ShowDocument.
 */
#include "kxmanager/file_list.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QListView>
#include <QStackedLayout>
#include <QStyle>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>
#include <tuple>

#include "client/common/file_delete.h"
#include "client/common/lang_qt.h"
#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/paths.h"
#include "client/common/text_utils.h"
#include "kxmanager/manager_main_form.h"
#include "kxmanager/multi_pages.h"
#include "platform/msg/msg.h"

namespace kxmanager {

using kx::LangText;
using kx::lsManager;
using kx::lsMovraFax;

namespace {

constexpr int kCheckFileExistTimeoutMs = 1000;

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// Nothing is cached: each call reads the row from the window's vector. The row check covers a view
// that still asks for an old row after the vector has become shorter. The edit role gives the bare
// file name, so the in-place editor opens with it.
QVariant TFileListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(items_.size())) return {};
  if (role == Qt::EditRole && index.column() == 0) return Q(items_[index.row()].FileName);
  if (role == Qt::DecorationRole && index.column() == 0) {
    // The icon views need a picture per message: a voice message or a document.
    const int kind = FileKindOf(items_[index.row()].FileName);
    return QApplication::style()->standardIcon(kind == 6 || kind == 7 ? QStyle::SP_MediaVolume : QStyle::SP_FileIcon);
  }
  if (role != Qt::DisplayRole) return {};
  const TShellItem& item = items_[index.row()];
  switch (index.column()) {
    case 0: return Q(item.FileName);
    case 1: return Q(DateText(item.Modified) + " " + TimeText(item.Modified));
    case 2: return Q(SizeText(item));
    case 3: return Q(item.TypeName);
    default: return Q(AttributeText(item));
  }
}

// Only the name column can be edited; the other four are facts about the file.
Qt::ItemFlags TFileListModel::flags(const QModelIndex& index) const {
  const Qt::ItemFlags base = QAbstractTableModel::flags(index);
  return index.column() == 0 ? base | Qt::ItemIsEditable : base;
}

// The model never changes an item itself. The rename is left to onRename, and without a handler,
// or when it reports failure, false tells the view that the edit was not taken. The views are told
// to repaint the cell only after success.
bool TFileListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || index.column() != 0 || !onRename) return false;
  const bool renamed = onRename(index.row(), value.toString().toStdString());
  if (renamed) emit dataChanged(index, index);
  return renamed;
}

QVariant TFileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case 0: return LangText("Имя", "cflName", lsManager);
    case 1: return LangText("Изменен", "cflModified", lsManager);
    case 2: return LangText("Размер", "cflSize", lsManager);
    case 3: return LangText("Тип", "cflType", lsManager);
    default: return LangText("Атрибуты", "cflAttributes", lsManager);
  }
}

// Builds both views, their common menu and their connections. The copy, move, erase, rename and
// update actions have to exist already, since the menu takes them in. Captions stay empty here;
// SetFileListTexts fills them.
void TManagerMainForm::CreateFileList(QSplitter* splitter) {
  auto* FileListPanel = new QWidget(splitter);
  FileListPanel->setObjectName("FileListPanel");
  fileListStack_ = new QStackedLayout(FileListPanel);
  lvFileList = new QTreeView(FileListPanel);
  lvFileList->setObjectName("lvFileList");
  lvFileList->setRootIsDecorated(false);
  lvFileList->setUniformRowHeights(true);
  lvFileList->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvFileList->setSelectionMode(QAbstractItemView::SingleSelection);
  lvFileList->setMinimumSize(50, 50);
  // Bound to the window's own vector, not to a copy, so ShellItems must outlive the model.
  fileListModel_ = new TFileListModel(ShellItems, this);
  lvFileList->setModel(fileListModel_);
  lvFileList->header()->setSectionsClickable(true);
  lvFileList->header()->setSectionsMovable(true);
  lvFileIcons = new QListView(FileListPanel);
  lvFileIcons->setObjectName("lvFileIcons");
  lvFileIcons->setModel(fileListModel_);
  // One selection for both views, so switching the style keeps the chosen row. It has to come
  // after both setModel calls: setModel gives a view a fresh selection model, and a shared one
  // must belong to the same model.
  lvFileIcons->setSelectionModel(lvFileList->selectionModel());
  lvFileIcons->setSelectionMode(QAbstractItemView::SingleSelection);
  lvFileIcons->setResizeMode(QListView::Adjust);
  lvFileIcons->setWrapping(true);
  lvFileIcons->setUniformItemSizes(true);
  lvFileIcons->setMinimumSize(50, 50);
  fileListStack_->addWidget(lvFileList);
  fileListStack_->addWidget(lvFileIcons);
  auto* FileListPopUp = new QMenu(lvFileList);
  FileListPopUp->setObjectName("FileListPopUp");
  auto* pmiView = FileListPopUp->addMenu(QString());
  pmiView->setObjectName("pmiView");
  auto* styles = new QActionGroup(pmiView);
  const char* const styleNames[] = {"pmiLageIcon", "pmiSmallIcon", "pmiList", "pmiReport"};
  for (int style = 0; style < 4; ++style) {
    QAction* a = pmiView->addAction(QString());
    a->setObjectName(styleNames[style]);
    a->setCheckable(true);
    styles->addAction(a);
    // The style number is the position in styleNames: 0 large icons, 1 small icons, 2 list, 3
    // report.
    connect(a, &QAction::triggered, this, [this, style] { SetViewStyle(style); });
    pmiViewStyles_[style] = a;
  }
  auto* pmiSortType = FileListPopUp->addMenu(QString());
  pmiSortType->setObjectName("pmiSortType");
  auto* sorts = new QActionGroup(pmiSortType);
  // In the menu's order; each carries its sort type.
  const std::pair<const char*, int> sortItems[] = {{"pmiByName", 0}, {"pmiByType", 3}, {"pmiBySize", 2}, {"pmiByDate", 1}};
  for (const auto& [name, sortType] : sortItems) {
    QAction* a = pmiSortType->addAction(QString());
    a->setObjectName(name);
    a->setCheckable(true);
    sorts->addAction(a);
    connect(a, &QAction::triggered, this, [this, sortType] { SortByMenu(sortType); });
    // Indexed by sort type, not by place in the menu. A sort type is the column number of the
    // model, so "pmiByType", second in the menu, is stored at 3.
    pmiSortTypes_[sortType] = a;
  }
  FileListPopUp->addSeparator();
  for (QAction* a : {ActionCopy, ActionMove, ActionErase, pmiRename}) FileListPopUp->addAction(a);
  FileListPopUp->addSeparator();
  FileListPopUp->addAction(pmiUpdate);
  fileListModel_->onRename = [this](int row, const std::string& name) { return RenameListItem(row, name); };
  connect(pmiRename, &QAction::triggered, this, [this] {
    const QModelIndex current = lvFileList->currentIndex();
    // Always edits column 0, whichever cell of the row is current, because only the name is
    // editable, and in the view that is visible now.
    if (current.isValid()) ShownFileList()->edit(fileListModel_->index(current.row(), 0));
  });
  for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(lvFileList), static_cast<QAbstractItemView*>(lvFileIcons)}) {
    view->viewport()->setAcceptDrops(true);
    view->viewport()->installEventFilter(this);
    // Only the edit key or the menu starts a rename. A press opens the file, so clicks must not
    // open an editor.
    view->setEditTriggers(QAbstractItemView::EditKeyPressed);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, [view, FileListPopUp](const QPoint& at) {
      FileListPopUp->popup(view->viewport()->mapToGlobal(at));
    });
    connect(view, &QAbstractItemView::pressed, this, &TManagerMainForm::ListItemPressed);
  }
  // Runs when the user moves the current row, by mouse or keys. SelectListIndex blocks this
  // signal, so a selection made by the program neither restarts the timer nor clears the flag.
  connect(lvFileList->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
    selectionTime_.restart();
    selectionOpened_ = false;
    UpdateNavigationActions();
  });
  connect(lvFileList->header(), &QHeaderView::sectionClicked, this, [this](int column) {
    // The attributes column does not sort. A click on the column already sorted by flips the
    // direction; a click on another column keeps the direction in force.
    if (column == 4) return;
    if (column == SortType) SortDirection = -SortDirection;
    SortType = column;
    RefreshFolder();
  });
}

// A press on the file already open does nothing, so it is not loaded again. The row is checked
// against the vector because it comes from the view.
void TManagerMainForm::ListItemPressed(const QModelIndex& index) {
  const int row = index.row();
  if (row >= 0 && row < static_cast<int>(ShellItems.size()) &&
      !kx::SameText(ShellItems[row].FileName, Viewer.DocInfo.CurrentFileName))
    OpenSelectedFile();
}

// Style 3 is the table; the other three styles are looks of the same icon view.
QAbstractItemView* TManagerMainForm::ShownFileList() const {
  if (viewStyle_ == 3) return lvFileList;
  return lvFileIcons;
}

bool TManagerMainForm::IsFileListViewport(const QObject* watched) const {
  return watched == lvFileList->viewport() || (lvFileIcons && watched == lvFileIcons->viewport());
}

// An unknown style, such as a bad stored value, falls back to the table.
void TManagerMainForm::SetViewStyle(int style) {
  if (style < 0 || style > 3) style = 3;
  // Leaving the report keeps the widths the user gave its columns.
  if (viewStyle_ == 3 && style != 3 && kx::MainIni)
    for (int column = 0; column < 5; ++column)
      kx::WriteIniIntIfChanged("View", "ColWidth" + std::to_string(column), lvFileList->columnWidth(column));
  // Asked before the switch, because the view that gets hidden loses the focus; it is handed to
  // the new view at the end.
  const bool hadFocus = fileListStack_->currentWidget()->hasFocus();
  viewStyle_ = style;
  // Checking an action emits toggled, not triggered, so this does not call SetViewStyle again.
  pmiViewStyles_[style]->setChecked(true);
  if (style == 3) {
    fileListStack_->setCurrentWidget(lvFileList);
  } else {
    const bool large = style == 0;
    lvFileIcons->setViewMode(large ? QListView::IconMode : QListView::ListMode);
    lvFileIcons->setIconSize(large ? QSize(32, 32) : QSize(16, 16));
    // Small icons run across in rows, the list down in columns; both as wide as the name column.
    lvFileIcons->setFlow(style == 2 ? QListView::TopToBottom : QListView::LeftToRight);
    // An empty size means no grid: large icons take the space they need. For the others a name
    // column of 200 gives cells 200 wide, one of 30 gives 50, and the height is one text line plus
    // 6.
    lvFileIcons->setGridSize(large ? QSize() : QSize(std::max(lvFileList->columnWidth(0), 50),
                                                   lvFileIcons->fontMetrics().height() + 6));
    // Icon mode would otherwise let the user drag the items about inside the view.
    lvFileIcons->setMovement(QListView::Static);
    fileListStack_->setCurrentWidget(lvFileIcons);
  }
  if (hadFocus) ShownFileList()->setFocus();
  const QModelIndex current = lvFileList->currentIndex();
  if (current.isValid()) ShownFileList()->scrollTo(current);
}

void TManagerMainForm::LoadColumnsState() {
  QHeaderView* header = lvFileList->header();
  const std::array<int, 5> order = DecodeColumnsOrder(kx::ReadIniString("View", "ColumnsOrder", "AAAABAAACAAADAAAEAAA"));
  // Places are filled from left to right, so a section once placed is not disturbed by later
  // moves. With the order 1, 0, 2, 3, 4 the first step moves the date column to the front, which
  // pushes the name to place 1, and the remaining steps find their sections in place.
  for (int visual = 0; visual < 5; ++visual) header->moveSection(header->visualIndex(order[visual]), visual);
  // Widths the user gave are kept; without them the date column is fitted to its dates once listed.
  for (int column = 0; column < 5; ++column) {
    const std::string key = "ColWidth" + std::to_string(column);
    if (kx::MainIni->ValueExists("View", key)) {
      // At least 10 pixels, so a column stored with width 0 can still be seen and dragged wider.
      lvFileList->setColumnWidth(column, std::max(kx::ReadIniInteger("View", key, 100), 10));
      // A stored date width counts as the user's, so RefreshList will not fit the column. This
      // works only if the state is loaded before the first listing that has messages.
      if (column == 1) dateColumnSized_ = true;
    } else if (column == 0) {
      lvFileList->setColumnWidth(0, 200);
    }
  }
}

// The counterpart of LoadColumnsState: the logical column is stored for each visual place. Widths
// are written only while the table is shown, as SetViewStyle writes them when the table is left.
void TManagerMainForm::SaveColumnsState() {
  QHeaderView* header = lvFileList->header();
  std::array<int, 5> order{};
  for (int visual = 0; visual < 5; ++visual) order[visual] = header->logicalIndex(visual);
  kx::WriteIniStringIfChanged("View", "ColumnsOrder", EncodeColumnsOrder(order));
  if (viewStyle_ != 3) return;
  for (int column = 0; column < 5; ++column)
    kx::WriteIniIntIfChanged("View", "ColWidth" + std::to_string(column), lvFileList->columnWidth(column));
}

// The same rule as for the column headers: choosing the current sort again reverses it.
void TManagerMainForm::SortByMenu(int sortType) {
  if (sortType == SortType) SortDirection = -SortDirection;
  SortType = sortType;
  RefreshFolder();
}

QWidget* TManagerMainForm::CreateFilterBar(QWidget* parent) {
  auto* Panel4 = new QWidget(parent);
  Panel4->setObjectName("Panel4");
  auto* filter = new QHBoxLayout(Panel4);
  filter->setContentsMargins(2, 2, 2, 2);
  lbMesType = new QLabel(Panel4);
  lbMesType->setObjectName("lbMesType");
  filter->addWidget(lbMesType);
  FilterCmb = new QComboBox(Panel4);
  FilterCmb->setObjectName("FilterCmb");
  filter->addWidget(FilterCmb, 1);
  // The activated signal comes only from a user's choice. Filling the box or selecting an entry
  // from code therefore does not list the folder.
  connect(FilterCmb, &QComboBox::activated, this, [this] { FilterComboBox1Change(); });
  return Panel4;
}

// Can be called again after a change of language, once the list and the filter bar exist. The
// submenus are found by their object names, so those names must match the ones given in
// CreateFileList.
void TManagerMainForm::SetFileListTexts() {
  lbMesType->setText(LangText("Тип сообщения", "cMesType", lsManager));
  if (auto* m = findChild<QMenu*>("pmiView")) m->setTitle(LangText("Вид", "cflView", lsManager));
  if (auto* m = findChild<QMenu*>("pmiSortType")) m->setTitle(LangText("Упорядочить значки", "cflSortType", lsManager));
  const std::tuple<QAction*, const char*, const char*, int> menuTexts[] = {
      {pmiViewStyles_[0], "Крупные значки", "cLargeIcon", lsManager},
      {pmiViewStyles_[1], "Мелкие значки", "cSmallIcon", lsManager},
      {pmiViewStyles_[2], "Список", "cListIcon", lsManager},
      {pmiViewStyles_[3], "Таблица", "cReportIcon", lsManager},
      {pmiSortTypes_[0], "по имени", "cflByName", lsManager},
      {pmiSortTypes_[3], "по типу", "cflByType", lsManager},
      {pmiSortTypes_[2], "по размеру", "cflBySize", lsManager},
      {pmiSortTypes_[1], "по дате", "cflByDate", lsManager}};
  for (const auto& [action, def, key, section] : menuTexts) action->setText(LangText(def, key, section));
  // Makes the views ask for the column headings and cells again; the selection is lost with it.
  fileListModel_->Reset();
}

// The order of the entries comes from FilterBoxKinds, not from the table of texts, and a kind
// without a text there is left out. The kind travels as the entry's data, which is what
// CurrentFilterKind and SelectFilterKind use, so neither depends on positions.
void TManagerMainForm::FillFilterBox() {
  static const std::tuple<int32_t, const char*, const char*, int> kTexts[] = {  // kind, text, key, section
      {fkFax, "Факсимильные сообщения", "cOpenDialogFilter1", lsMovraFax},
      {fkVoice, "Звуковые сообщения", "cOpenDialogFilter2", lsMovraFax},
      {fkCoverPages, "Шаблоны титульных листов", "cOpenDialogFilter10", lsMovraFax},
      {fkStamps, "Печати", "csdStamps", lsMovraFax},
      {fkAllMessages, "Все сообщения", "cOpenDialogFilter8", lsMovraFax},
      {fkPdf, "Файлы PDF", "cPDFFiles", lsManager},
  };
  FilterCmb->clear();
  for (int32_t kind : FilterBoxKinds(Viewer.PictureMode))
    for (const auto& [k, def, key, section] : kTexts)
      if (k == kind) FilterCmb->addItem(LangText(def, key, section), kind);
  FilterCmb->setEnabled(!Viewer.PictureMode);
}

// A kind that the box does not offer selects the first entry. FileMask is not touched, so the
// caller has to set the mask and list the folder.
void TManagerMainForm::SelectFilterKind(int32_t kind) {
  const int index = FilterCmb->findData(kind);
  FilterCmb->setCurrentIndex(index >= 0 ? index : 0);
}

int32_t TManagerMainForm::CurrentFilterKind() const {
  return FilterCmb->currentIndex() < 0 ? 0 : FilterCmb->currentData().toInt();
}

void TManagerMainForm::FilterComboBox1Change() {
  FileMask = FilterMask(CurrentFilterKind());
  RefreshFolder();
}

// Lists the folder and selects its first message without opening it. With sync the folder tree is
// moved to the matching node as well.
void TManagerMainForm::LoadFolder(const std::string& folder, bool sync) {
  ListedFolder = kx::IncludeTrailingBackslash(folder);
  RefreshList();
  if (!ShellItems.empty()) SelectListIndex(0);
  if (sync) {
    // Keeps the tree's own selection signals from firing while the code, not the user, moves the
    // selection.
    QSignalBlocker blocker(TreeView);
    const int node = FindFolderNode(TreeNodes, ListedFolder);
    TreeView->clearSelection();
    if (node >= 0) {
      QTreeWidgetItemIterator it(TreeView);
      // The tree items carry the index of their node in TreeNodes, so the item is found by that
      // number and not by its text.
      for (; *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == node) TreeView->setCurrentItem(*it);
    }
  }
  NotificationThread.SetWatchedFolder(ListedFolder);
}

// Lists and sorts first, then resets the models, so the views see only the finished order. No row
// is selected afterwards; callers choose one.
void TManagerMainForm::RefreshList() {
  ShellItems = EnumerateFolder(ListedFolder, FileMask);
  SortShellItems(ShellItems, SortType, SortDirection);
  fileListModel_->Reset();
  // The first listing with messages widens the date column to its dates; later the user's width stays.
  if (!dateColumnSized_ && !ShellItems.empty()) {
    lvFileList->resizeColumnToContents(1);
    dateColumnSized_ = true;
  }
  multiPagesModel_->Reset(ListedFolder, Viewer.DocInfo.ThumbScale, Viewer.PictureMode);
  lvFileList->header()->setSortIndicatorShown(true);
  lvFileList->header()->setSortIndicator(SortType, SortDirection > 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
  // The menu has entries for sort types 0 to 3 only, which are the valid indexes of this array.
  if (SortType >= 0 && SortType < 4) pmiSortTypes_[SortType]->setChecked(true);
  UpdateNavigationActions();
}

int TManagerMainForm::SelectedListIndex() const {
  const QModelIndexList rows = lvFileList->selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.first().row();
}

void TManagerMainForm::SelectListIndex(int index) {
  if (index < 0 || index >= static_cast<int>(ShellItems.size())) {
    lvFileList->selectionModel()->clearSelection();
    return;
  }
  // With the signals blocked the views do not learn of the change, so scrolling, repainting and
  // updating the actions are done by hand below.
  QSignalBlocker blocker(lvFileList->selectionModel());
  const QModelIndex at = fileListModel_->index(index, 0);
  lvFileList->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  ShownFileList()->scrollTo(at);
  ShownFileList()->viewport()->update();
  UpdateNavigationActions();
}

void TManagerMainForm::SelectFileByName(const std::string& name) {
  const int index = FindShellItem(ShellItems, name);
  // For a missing name the first row is taken. In an empty list row 0 is out of range, and
  // SelectListIndex then clears the selection.
  SelectListIndex(index >= 0 ? index : 0);
}

void TManagerMainForm::RefreshFolder() {
  // Read before RefreshList, whose reset drops the selection.
  const int before = SelectedListIndex();
  RefreshList();
  if (ShellItems.empty()) {
    ShowDocument("", 1);
    return;
  }
  // An open document that still lies in this folder keeps its row. If the filter now hides it, the
  // first row is selected and opened below instead.
  if (kx::FileExists(Viewer.DocInfo.CurrentFile) && kx::SameText(kx::ExtractFilePath(Viewer.DocInfo.CurrentFile), ListedFolder)) {
    SelectFileByName(Viewer.DocInfo.CurrentFileName);
  } else if (SelectedListIndex() < 0) {
    // The old position is kept as far as possible: row 5 in a list that shrank to 3 becomes row 2,
    // and -1 becomes 0. The early return above ensures the upper bound is not negative.
    SelectListIndex(std::clamp(before, 0, static_cast<int>(ShellItems.size()) - 1));
  }
  const int selected = SelectedListIndex();
  // Opens only a file other than the one on screen, so a mere refresh does not reload the
  // document.
  if (selected >= 0 && !kx::SameText(ShellItems[selected].FileName, Viewer.DocInfo.CurrentFileName))
    ShowDocument(ListedFolder + ShellItems[selected].FileName, 1);
}

void TManagerMainForm::OpenSelectedFile() {
  int index = SelectedListIndex();
  // With no row selected the current row, which the view tracks separately, is used.
  if (index < 0 && lvFileList->currentIndex().isValid()) index = lvFileList->currentIndex().row();
  const std::string path = index >= 0 && index < static_cast<int>(ShellItems.size()) ? ListedFolder + ShellItems[index].FileName
                                                                                      : std::string();
  ShowDocument(path, 1);
  // The list may have changed while the document was opened, so the index is limited to the
  // present last row.
  if (!path.empty() && !ShellItems.empty()) SelectListIndex(std::min(index, static_cast<int>(ShellItems.size()) - 1));
}

// In a list of three, row 0 disables going back and row 2 going forward; without a selection all
// three actions are off.
void TManagerMainForm::UpdateNavigationActions() {
  const int index = SelectedListIndex();
  const bool any = index >= 0 && !ShellItems.empty();
  ActionErase->setEnabled(any);
  ActionPrev->setEnabled(any && index > 0);
  ActionNext->setEnabled(any && index + 1 < static_cast<int>(ShellItems.size()));
}

void TManagerMainForm::RemoveCurrentListEntry() {
  // The entry of the file that went, wherever the selection has moved meanwhile.
  const int index = kx::SameText(kx::ExtractFilePath(PendingRemoval), ListedFolder)
                        ? FindShellItem(ShellItems, kx::ExtractFileName(PendingRemoval))
                        : -1;
  // The file lies in another folder or is no longer listed, so there is no row to take out and the
  // open document stays.
  if (index < 0) return;
  if (checkFileExistMessage_) platform::BroadcastMessage(checkFileExistMessage_, 0, 0, kCheckFileExistTimeoutMs);
  ShellItems.erase(ShellItems.begin() + index);
  fileListModel_->Reset();
  multiPagesModel_->Reset(ListedFolder, Viewer.DocInfo.ThumbScale, Viewer.PictureMode);
  std::string next;
  if (!ShellItems.empty()) {
    // The next file moves up into the freed place. After the last of five, index 4, is removed,
    // index 3 is selected. When nothing is left, the path stays empty.
    const int selected = std::min(index, static_cast<int>(ShellItems.size()) - 1);
    SelectListIndex(selected);
    next = ListedFolder + ShellItems[selected].FileName;
  }
  ShowDocument(next, 1);
}

void TManagerMainForm::ActionPrevExecute() {
  const int index = SelectedListIndex();
  if (index <= 0) return;
  SelectListIndex(index - 1);
  ShowDocument(ListedFolder + ShellItems[index - 1].FileName, 1);
}

void TManagerMainForm::ActionNextExecute() {
  const int index = SelectedListIndex();
  if (index < 0 || index + 1 >= static_cast<int>(ShellItems.size())) return;
  SelectListIndex(index + 1);
  ShowDocument(ListedFolder + ShellItems[index + 1].FileName, 1);
}

void TManagerMainForm::ActionEraseExecute() {
  // Works on the open document, not on the selected row. The path is copied because the calls
  // below may change the document's state.
  const std::string file = Viewer.DocInfo.CurrentFile;
  if (file.empty()) return;
  SetFragmentMode(false);
  // The folder watch rests during the deletion, and PendingRemoval, which RemoveCurrentListEntry
  // uses to find the row, is set before the watch resumes.
  NotificationThread.WatchPaused = true;
  // The document is let go first: its thumbnail loader reads the file.
  StopThumbnailLoad();
  kx::DeleteFileEx(file, true, false, kx::MainIni.get());
  PendingRemoval = file;
  NotificationThread.WatchPaused = false;
}

}  // namespace kxmanager
