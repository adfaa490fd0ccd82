// The model behind each record list: it holds only the list's item rows (TListState) and makes
// every text, picture and colour when the view asks for it. The details of a record (notes,
// file, phone kind) are read from the book the first time a row is shown.
#pragma once

#include <QAbstractTableModel>
#include <QFont>

#include <string>
#include <vector>

#include "phonedesk/list_state.h"

namespace phonedesk {

class TRecordListModel : public QAbstractTableModel {
 public:
  TRecordListModel(TListState& list, const TListRules& rules, const std::vector<std::string>& captions,
                   QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  Qt::DropActions supportedDropActions() const override { return Qt::CopyAction | Qt::MoveAction; }
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;

  // The rows or columns changed as a whole (a load, a sort, a new header).
  void Reset();
  // An item appended at the end, or one row changed.
  void AppendItem(TAbItem item);
  void RowChanged(int row);
  // The column identity of a view column (0 the picture column).
  int IdentityOf(int column) const;
  // Reads the pending details of the rows first..last from the book, opening it once; rows whose
  // record the book no longer holds stay pending.
  void ReadDetails(int first, int last) const;
  // The list's font and colours, from its header.
  QFont ListFont() const;
  QColor ListColor() const;
  // The sort mark on the sorted column's header.
  void SetSortMark(int column, bool descending);

  // The mime type of a drag between the two lists.
  static constexpr const char* kDragMimeType = "application/x-movrafax-phonebook-records";

 private:
  TListState& list_;
  const TListRules& rules_;
  const std::vector<std::string>& captions_;
  int sortColumn_ = -1;
  bool sortDescending_ = false;
};

}  // namespace phonedesk
