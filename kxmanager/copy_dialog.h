// TCopyDlg: the folder chooser of the copy and move commands. The local edition offers the user
// folders below their container node; the network edition's users and groups have no place here.
// The dialog's size, top node and selection are kept in [View].
#pragma once

#include <QDialog>

#include <string>
#include <vector>

#include "kxmanager/folder_tree.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kxmanager {

enum TCopyMode { cmCopy = 1, cmMove = 2 };

class TCopyDlg : public QDialog {
 public:
  TCopyDlg(QWidget* parent, int mode);

  // The folder of the chosen node (with its trailing delimiter); empty while none is chosen.
  std::string SelectedFolder() const;
  // Chooses the node of `folder` (tests choose in place of the user).
  bool SelectFolder(const std::string& folder);

  QTreeWidget* CopyDlgTreeView = nullptr;
  QPushButton* OkBtn = nullptr;
  QPushButton* CloseBtn = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void FillTree();
  void CopyDlgTreeViewClick();
  int mode_;
  QLabel* lbTo = nullptr;
  QTreeWidgetItem* ClientsRootNode = nullptr;
  std::vector<TUserFolder> folders_;
};

}  // namespace kxmanager
