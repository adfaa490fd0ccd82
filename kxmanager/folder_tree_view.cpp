// The folder tree of the manager's window (TreeView) and its menu (pmTree): building it from the
// folder tree model (folder_tree), listing the folder the user picks (at once on a click, once
// the keys rest when moving with them) and the commands on user folders.
#include <QAction>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QHeaderView>
#include <QMenu>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>

#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "client/common/text_utils.h"
#include "client/common/window_helpers.h"
#include "kxmanager/manager_main_form.h"
#include "platform/msg/msg.h"

namespace kxmanager {

using kx::GetLangConst;
using kx::lsManager;

void TManagerMainForm::CreateFolderTree(QSplitter* splitter) {
  TreeView = new QTreeWidget(splitter);
  TreeView->setObjectName("TreeView");
  TreeView->setHeaderHidden(true);
  TreeView->setIndentation(19);
  TreeView->setMinimumSize(50, 50);
  // The column is as wide as the longest name, scrolled sideways in a narrow panel, rather than
  // cutting names.
  TreeView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  TreeView->header()->setStretchLastSection(false);
  TreeView->setTextElideMode(Qt::ElideNone);
  connect(TreeView, &QTreeWidget::currentItemChanged, this, [this] {
    if (!treeClickPending_) TreeViewClick();
  });
  TreeView->setContextMenuPolicy(Qt::CustomContextMenu);
  auto* pmTree = new QMenu(TreeView);
  pmTree->setObjectName("pmTree");
  pmTree->addAction(ActionNewUser);
  pmTree->addAction(ActionRenameUser);
  pmTree->addAction(ActionEditUser);
  pmTree->addAction(ActionDeleteUser);
  connect(TreeView, &QWidget::customContextMenuRequested, this, [this, pmTree](const QPoint& at) {
    const TTreeNodeInfo* info = SelectedNodeInfo();
    const bool userFolder = info && info->Kind == NodeUserFolder;
    ActionRenameUser->setEnabled(userFolder);
    ActionEditUser->setEnabled(userFolder);
    ActionDeleteUser->setEnabled(userFolder);
    pmTree->popup(TreeView->viewport()->mapToGlobal(at));
  });
  // Only a user folder's name is edited in place, by F2 or the rename command.
  TreeView->setEditTriggers(QAbstractItemView::EditKeyPressed);
  connect(TreeView, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) { TreeViewEdited(item); });
  RunTreeDrag = [this](QMimeData* data) {
    auto* drag = new QDrag(TreeView);
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction);
  };
  TreeView->installEventFilter(this);
  TreeView->viewport()->setAcceptDrops(true);
  TreeView->viewport()->installEventFilter(this);
  BrowseForUserFolder = [this](const std::string& start, std::string& folder) {
    return kx::BrowseForFolder(this, start, folder);
  };
}

void TManagerMainForm::TreeKeyPressed(int key) {
  // Moving through the tree with the keys lists the folder once the keys rest (300 ms).
  if (key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_End || key == Qt::Key_Home ||
      key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down) {
    selectionTime_.restart();
    treeClickPending_ = true;
  }
}

void TManagerMainForm::BuildFolderTreeView() {
  QSignalBlocker blocker(TreeView);
  TreeView->clear();
  TTreeSettings settings;
  settings.DataFolder = kx::DataPath;
  settings.LineCount = std::max(kx::ReadIniInteger("User", "NLines", 1), 1);
  settings.SortUserFolders = kx::ReadIniBool("History", "SortUserFolders", true);
  TreeNodes = BuildFolderTree(*kx::MainIni, settings);
  std::vector<QTreeWidgetItem*> items;
  for (size_t i = 0; i < TreeNodes.size(); ++i) {
    const TFolderNode& node = TreeNodes[i];
    auto* item = node.Parent < 0 ? new QTreeWidgetItem(TreeView) : new QTreeWidgetItem(items[node.Parent]);
    item->setText(0, QString::fromStdString(node.Text));
    item->setData(0, Qt::UserRole, static_cast<int>(i));
    if (!AllowChangeSelection(node.Info, false, false)) item->setFlags(item->flags() & ~Qt::ItemIsSelectable);
    if (node.Info.Kind == NodeUserFolder) item->setFlags(item->flags() | Qt::ItemIsEditable);
    items.push_back(item);
  }
  TreeView->expandAll();
  if (QTreeWidgetItem* users = UserFoldersItem())
    users->setExpanded(kx::ReadIniBool("View", "ExpandUsersFolders", true));
  const int current = FindFolderNode(TreeNodes, CurrentFolder);
  if (current >= 0) TreeView->setCurrentItem(items[current]);
  // The tree shows the part the user last looked at, once it has its height.
  const int top = kx::ReadIniInteger("View", "TVTopIndex", 0);
  if (top > 0 && top < static_cast<int>(items.size()))
    QTimer::singleShot(0, TreeView, [this, top] {
      if (QTreeWidgetItem* item = TreeItemOfNode(top)) TreeView->scrollToItem(item, QAbstractItemView::PositionAtTop);
    });
}

QTreeWidgetItem* TManagerMainForm::UserFoldersItem() const {
  for (size_t i = 0; i < TreeNodes.size(); ++i)
    if (TreeNodes[i].Info.Kind == NodeContainer && TreeNodes[i].Parent >= 0) return TreeItemOfNode(static_cast<int>(i));
  return nullptr;
}

void TManagerMainForm::WriteTreeTopIndex() {
  if (const QTreeWidgetItem* top = TreeView->itemAt(QPoint(1, 1)))
    kx::WriteIniIntIfChanged("View", "TVTopIndex", top->data(0, Qt::UserRole).toInt());
}

void TManagerMainForm::TreeViewClick() {
  QTreeWidgetItem* item = TreeView->currentItem();
  if (!item) return;
  const int index = item->data(0, Qt::UserRole).toInt();
  if (index < 0 || index >= static_cast<int>(TreeNodes.size())) return;
  const TTreeNodeInfo& info = TreeNodes[index].Info;
  if (!AllowChangeSelection(info, false, false)) return;
  if (info.Kind == NodeAdd) {
    ActionNewUserExecute();
    return;
  }
  if (info.Folder.empty() || kx::SameText(info.Folder, ListedFolder)) return;
  if (!kx::FolderExists(info.Folder)) {
    const std::string folder = info.Folder;
    // The text is shared with the open dialog, which puts the folder after it; a translation
    // that places it with %s is taken as well.
    const std::string text = GetLangConst("Пользовательская папка недоступна", "cErFolder2", lsManager);
    kx::ShowWarningMsg(text.find("%s") != std::string::npos ? kx::ReplacePercentS(text, {folder}) : text + " " + folder);
    // A user folder that went away is offered for removal of its link.
    if (info.Kind == NodeUserFolder) ActionDeleteUserExecute();
    // The listing stays; the tree shows the shown message's folder again.
    const int back = FindFolderNode(TreeNodes, ListedFolder);
    QSignalBlocker blocker(TreeView);
    if (back >= 0) TreeView->setCurrentItem(TreeItemOfNode(back));
    return;
  }
  const bool stamps = info.Kind == NodeStamps;
  if (stamps != Viewer.PictureMode) {
    Viewer.PictureMode = stamps;
    FillFilterBox();
    SelectFilterKind(stamps ? fkStamps : kx::ReadIniInteger("View", "MaskIndex", 0));
    FileMask = FilterMask(CurrentFilterKind());
  }
  LoadFolder(info.Folder, false);
  OpenSelectedFile();
}

QTreeWidgetItem* TManagerMainForm::TreeItemOfNode(int index) const {
  for (QTreeWidgetItemIterator it(TreeView); *it; ++it)
    if ((*it)->data(0, Qt::UserRole).toInt() == index) return *it;
  return nullptr;
}

const TTreeNodeInfo* TManagerMainForm::SelectedNodeInfo() const {
  const QTreeWidgetItem* item = TreeView->currentItem();
  const int index = item ? item->data(0, Qt::UserRole).toInt() : -1;
  return index >= 0 && index < static_cast<int>(TreeNodes.size()) ? &TreeNodes[index].Info : nullptr;
}

void TManagerMainForm::BroadcastTreeChange() {
  if (changeSelectionsInTreeMessage_) platform::BroadcastMessage(changeSelectionsInTreeMessage_, 0, 0, 1000);
}

void TManagerMainForm::ActionNewUserExecute() {
  std::string folder;
  if (!BrowseForUserFolder(kx::ReadIniString("View", "OldUserPath", kx::DataPath), folder)) return;
  kx::WriteIniStringIfChanged("View", "OldUserPath", folder);
  const TUserFolder added = AddUserFolder(*kx::MainIni, folder);
  BroadcastTreeChange();
  BuildFolderTreeView();
  const int node = UserFolderNode(added.Number);
  if (node < 0) return;
  TreeView->setCurrentItem(TreeItemOfNode(node));
  // Its name opens for editing on the next tick.
  pendingRenameNode_ = node;
}

int TManagerMainForm::UserFolderNode(int32_t number) const {
  for (size_t i = 0; i < TreeNodes.size(); ++i)
    if (TreeNodes[i].Info.Kind == NodeUserFolder && TreeNodes[i].Info.FolderNumber == number) return static_cast<int>(i);
  return -1;
}

void TManagerMainForm::RebuildTreeKeepingSelection() {
  BuildFolderTreeView();
  const int listed = FindFolderNode(TreeNodes, ListedFolder);
  if (listed < 0) return;
  QSignalBlocker blocker(TreeView);
  TreeView->setCurrentItem(TreeItemOfNode(listed));
}

void TManagerMainForm::ActionRenameUserExecute() {
  QTreeWidgetItem* item = TreeView->currentItem();
  const TTreeNodeInfo* info = SelectedNodeInfo();
  if (item && info && info->Kind == NodeUserFolder) TreeView->editItem(item, 0);
}

void TManagerMainForm::TreeViewEdited(QTreeWidgetItem* item) {
  const int index = item->data(0, Qt::UserRole).toInt();
  if (index < 0 || index >= static_cast<int>(TreeNodes.size())) return;
  TFolderNode& node = TreeNodes[static_cast<size_t>(index)];
  if (node.Info.Kind != NodeUserFolder) return;
  const std::string typed = item->text(0).trimmed().toStdString();
  if (typed == node.Text) return;
  // An empty name would end the list of user folders in the settings there: the old one stays.
  if (typed.empty() || !RenameUserFolder(*kx::MainIni, node.Info.FolderNumber, typed)) {
    QSignalBlocker blocker(TreeView);
    item->setText(0, QString::fromStdString(node.Text));
    return;
  }
  node.Text = typed;
  BroadcastTreeChange();
  // Sorted folders take the new name's place once the edit has closed.
  if (kx::ReadIniBool("History", "SortUserFolders", true))
    QTimer::singleShot(0, this, [this] { RebuildTreeKeepingSelection(); });
}

bool TManagerMainForm::TreeMouseEvent(QEvent* event) {
  // Dragging orders the user folders only while they are not sorted by name.
  if (kx::ReadIniBool("History", "SortUserFolders", true)) return false;
  const int node = folderDrag_.Follow(*static_cast<QMouseEvent*>(event), [this](QPoint at) {
    const QTreeWidgetItem* item = TreeView->itemAt(at);
    const int index = item ? item->data(0, Qt::UserRole).toInt() : -1;
    const bool userFolder = index >= 0 && index < static_cast<int>(TreeNodes.size()) &&
                            TreeNodes[static_cast<size_t>(index)].Info.Kind == NodeUserFolder;
    // Not while a new folder's name waits to be edited.
    return userFolder && pendingRenameNode_ == 0 ? index : -1;
  });
  if (node < 0) return false;
  auto* data = new QMimeData;
  data->setData(kUserFolderMime, QByteArray::number(node));
  folderDragIndex_ = node;
  RunTreeDrag(data);
  folderDragIndex_ = -1;
  return true;
}

bool TManagerMainForm::UserFolderDragEvent(QDropEvent* drag) {
  // Only the drag this tree started (armed by the press) is taken, onto a user folder or the add node.
  const int from = folderDragIndex_;
  const QTreeWidgetItem* target = TreeView->itemAt(drag->position().toPoint());
  const int to = target ? target->data(0, Qt::UserRole).toInt() : -1;
  const auto kindOf = [this](int index) {
    return index >= 0 && index < static_cast<int>(TreeNodes.size()) ? TreeNodes[static_cast<size_t>(index)].Info.Kind
                                                                      : NodeContainer;
  };
  if (kindOf(from) != NodeUserFolder || (kindOf(to) != NodeUserFolder && kindOf(to) != NodeAdd)) {
    drag->ignore();
    return true;
  }
  drag->setDropAction(Qt::MoveAction);
  drag->accept();
  if (drag->type() == QEvent::Drop && from != to) MoveUserFolder(from, to);
  return true;
}

void TManagerMainForm::MoveUserFolder(int from, int before) {
  // The user folders in tree order; the dragged one goes before the node it was dropped on (the
  // add node: last), and all are numbered anew in that order.
  std::vector<TUserFolder> order;
  int moved = -1, place = -1;
  for (size_t i = 0; i < TreeNodes.size(); ++i) {
    const TFolderNode& node = TreeNodes[i];
    if (static_cast<int>(i) == before) place = static_cast<int>(order.size());
    if (node.Info.Kind != NodeUserFolder) continue;
    if (static_cast<int>(i) == from) moved = static_cast<int>(order.size());
    order.push_back({node.Text, node.Info.Folder, node.Info.FolderNumber});
  }
  if (moved < 0) return;
  if (place < 0) place = static_cast<int>(order.size());
  const TUserFolder entry = order[static_cast<size_t>(moved)];
  order.erase(order.begin() + moved);
  if (place > moved) --place;
  order.insert(order.begin() + place, entry);
  RenumberUserFolders(*kx::MainIni, order);
  RebuildTreeKeepingSelection();
}

void TManagerMainForm::ActionEditUserExecute() {
  const TTreeNodeInfo* info = SelectedNodeInfo();
  if (!info || info->Kind != NodeUserFolder) return;
  std::string folder;
  if (!BrowseForUserFolder(info->Folder, folder)) return;
  kx::WriteIniStringIfChanged("Folders", "Folder" + std::to_string(info->FolderNumber), folder);
  const int32_t number = info->FolderNumber;
  BuildFolderTreeView();
  for (size_t i = 0; i < TreeNodes.size(); ++i)
    if (TreeNodes[i].Info.Kind == NodeUserFolder && TreeNodes[i].Info.FolderNumber == number)
      TreeView->setCurrentItem(TreeItemOfNode(static_cast<int>(i)));
}

void TManagerMainForm::ActionDeleteUserExecute() {
  const TTreeNodeInfo* info = SelectedNodeInfo();
  if (!info || info->Kind != NodeUserFolder) return;
  const QTreeWidgetItem* item = TreeView->currentItem();
  const std::string question = kx::ReplacePercentS(
      GetLangConst("Удалить ссылку на пользовательскую папку %s?", "mesDeleteQuestion", lsManager),
      {item->text(0).toStdString()});
  if (kx::AskYesNo(question) != kx::mrYes) return;
  const bool wasListed = kx::SameText(info->Folder, ListedFolder);
  DeleteUserFolder(*kx::MainIni, info->FolderNumber);
  BroadcastTreeChange();
  BuildFolderTreeView();
  // The link went; the first incoming folder is listed in its place.
  if (wasListed) {
    QSignalBlocker blocker(TreeView);
    TreeView->setCurrentItem(TreeItemOfNode(1));
    blocker.unblock();
    TreeViewClick();
  }
}

}  // namespace kxmanager
