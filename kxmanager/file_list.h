// The message list of the manager's window (lvFileList) with its filter box (FilterCmb) and its
// menu (FileListPopUp): the listing of a folder, the selection, the sort by a column header,
// the in-place rename and the commands that walk the list. The TManagerMainForm methods of this
// job are in file_list.cpp; the listing itself is the plain unit message_list.
#pragma once

#include <QAbstractTableModel>

#include <functional>
#include <string>
#include <vector>

#include "kxmanager/message_list.h"

namespace kxmanager {

// The message list's rows, produced when the view asks for them (the list holds no items).
class TFileListModel : public QAbstractTableModel {
 public:
  TFileListModel(const std::vector<TShellItem>& items, QObject* parent) : QAbstractTableModel(parent), items_(items) {}
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : static_cast<int>(items_.size()); }
  int columnCount(const QModelIndex&) const override { return 5; }
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  // The in-place rename of a file name: true when the file was renamed.
  std::function<bool(int row, const std::string& name)> onRename;
  void Reset() {
    beginResetModel();
    endResetModel();
  }

 private:
  const std::vector<TShellItem>& items_;
};

}  // namespace kxmanager
