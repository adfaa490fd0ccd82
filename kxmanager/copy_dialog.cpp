/*
 * Shows the user folders as children of one container node and hands the chosen folder's path back
 * to the caller. The folder list and the child nodes are filled in the same order, so an index
 * into one serves for the other. The OK button follows the current node, and the container does
 * not count as a choice. Size, selection and expansion are read from the settings while the dialog
 * is built and written back when it hides.
 */
#include "kxmanager/copy_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "client/common/lang_qt.h"
#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/paths.h"
#include "client/common/text_utils.h"

namespace kxmanager {

using kx::LangText;

TCopyDlg::TCopyDlg(QWidget* parent, int mode) : QDialog(parent), mode_(mode) {
  setObjectName("CopyDlg");
  setWindowTitle(mode == cmMove ? LangText("Переместить", "cMove", kx::lsCommon) : LangText("Копировать", "cCopy", kx::lsCommon));
  auto* column = new QVBoxLayout(this);
  lbTo = new QLabel(LangText("Выберите папку", "cSelectFolder", kx::lsManager), this);
  lbTo->setObjectName("lbTo");
  column->addWidget(lbTo);
  CopyDlgTreeView = new QTreeWidget(this);
  CopyDlgTreeView->setObjectName("CopyDlgTreeView");
  CopyDlgTreeView->setHeaderHidden(true);
  column->addWidget(CopyDlgTreeView, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  OkBtn = new QPushButton(LangText("OK", "cOK", kx::lsCommon), this);
  OkBtn->setObjectName("OkBtn");
  OkBtn->setDefault(true);
  CloseBtn = new QPushButton(LangText("Отмена", "cCancel", kx::lsCommon), this);
  CloseBtn->setObjectName("CloseBtn");
  buttons->addWidget(OkBtn);
  buttons->addWidget(CloseBtn);
  column->addLayout(buttons);
  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
  // Connected before FillTree runs. Keyboard moves and selections made by code change the current
  // item too, so OK follows them as well as mouse clicks.
  connect(CopyDlgTreeView, &QTreeWidget::currentItemChanged, this, [this] { CopyDlgTreeViewClick(); });
  connect(CopyDlgTreeView, &QTreeWidget::itemDoubleClicked, this, [this] {
    // A double click on the container must not accept the dialog; the state of OK already tells
    // the two kinds of node apart.
    if (OkBtn->isEnabled()) accept();
  });
  resize(kx::ReadIniInteger("View", "CopyDlgWidth", 400), kx::ReadIniInteger("View", "CopyDlgHeight", 350));
  FillTree();
}

void TCopyDlg::FillTree() {
  CopyDlgTreeView->clear();
  folders_ = LoadUserFolders(*kx::MainIni, true);
  ClientsRootNode = new QTreeWidgetItem(CopyDlgTreeView);
  ClientsRootNode->setText(0, LangText("Пользовательские", "cUsers", kx::lsMovraFax));
  // A container is never a target.
  ClientsRootNode->setFlags(ClientsRootNode->flags() & ~Qt::ItemIsSelectable);
  for (size_t i = 0; i < folders_.size(); ++i) {
    auto* item = new QTreeWidgetItem(ClientsRootNode);
    item->setText(0, QString::fromStdString(folders_[i].Name));
    item->setToolTip(0, QString::fromStdString(folders_[i].Folder));
    // The node carries its index in folders_, from which SelectedFolder gets the path; the visible
    // text is the folder's name only.
    item->setData(0, Qt::UserRole, static_cast<int>(i));
  }
  ClientsRootNode->setExpanded(kx::ReadIniBool("View", "CopyDlgTreeView_" + ClientsRootNode->text(0).toStdString(), true));
  const int selected = kx::ReadIniInteger("View", "CopyDlgTopSelectedIndex", -1);
  // Absolute index: the container is 0, its folders 1...
  if (selected >= 1 && selected <= static_cast<int>(folders_.size()))
    CopyDlgTreeView->setCurrentItem(ClientsRootNode->child(selected - 1));
  // Called directly because no change signal comes when no selection is restored, and OK has to
  // start disabled then.
  CopyDlgTreeViewClick();
}

void TCopyDlg::CopyDlgTreeViewClick() {
  QTreeWidgetItem* item = CopyDlgTreeView->currentItem();
  OkBtn->setEnabled(item && item != ClientsRootNode);
}

// An empty result means that nothing or only the container is chosen, so callers must test for it
// before using the path.
std::string TCopyDlg::SelectedFolder() const {
  QTreeWidgetItem* item = CopyDlgTreeView->currentItem();
  if (!item || item == ClientsRootNode) return {};
  return folders_[static_cast<size_t>(item->data(0, Qt::UserRole).toInt())].Folder;
}

// The trailing delimiter is added to the given path before comparing, so a path with or without it
// finds the node. Returns false and keeps the current choice when no folder matches.
bool TCopyDlg::SelectFolder(const std::string& folder) {
  for (int i = 0; i < ClientsRootNode->childCount(); ++i)
    if (kx::SameText(folders_[static_cast<size_t>(i)].Folder, kx::IncludeTrailingBackslash(folder))) {
      CopyDlgTreeView->setCurrentItem(ClientsRootNode->child(i));
      return true;
    }
  return false;
}

void TCopyDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  CopyDlgTreeView->setFocus();
}

// Runs at each hide, whether the dialog was accepted or cancelled, so a cancelled dialog keeps its
// size and selection too.
void TCopyDlg::hideEvent(QHideEvent* event) {
  kx::WriteIniIntIfChanged("View", "CopyDlgHeight", height());
  kx::WriteIniIntIfChanged("View", "CopyDlgWidth", width());
  kx::WriteIniIntIfChanged("View", "CopyDlgTopIndex", 0);
  QTreeWidgetItem* item = CopyDlgTreeView->currentItem();
  // The stored index counts the container as 0: the third folder is child 2, is written as 3, and
  // FillTree takes 1 off again. Nothing chosen, or the container, is written as -1.
  kx::WriteIniIntIfChanged("View", "CopyDlgTopSelectedIndex",
                           item && item != ClientsRootNode ? ClientsRootNode->indexOfChild(item) + 1 : -1);
  kx::WriteIniBoolIfChanged("View", "CopyDlgTreeView_" + ClientsRootNode->text(0).toStdString(), ClientsRootNode->isExpanded());
  QDialog::hideEvent(event);
}

}  // namespace kxmanager
