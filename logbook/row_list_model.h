// A record list of the log book window as a Qt model over its RowCacheEntry rows: the row count
// is the rows', the texts of a row are made when the view asks for them (one record read per row
// drawn, kept for the rows seen last), the background is the journal's colour of the row's
// shade, and the leading column carries the row's two pictures.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>

#include <list>
#include <unordered_map>
#include <vector>

#include "logbook/columns.h"
#include "logbook/list_items.h"
#include "logbook/row_cache_entry.h"

namespace logbook {

class TRowListModel : public QAbstractTableModel {
 public:
  TRowListModel(TListItemFiller& filler, QObject* parent = nullptr) : QAbstractTableModel(parent), filler_(filler) {}

  // The rows and the columns shown; the view is told everything changed.
  void Reset(std::vector<RowCacheEntry>* rows, const TBuiltColumns* columns, bool fullResults);
  // The rows were loaded again, the columns are the same: the rows that are no longer there are
  // removed, new ones inserted and all drawn again, so the views keep their column widths and
  // order.
  void Refill(std::vector<RowCacheEntry>* rows, bool fullResults);
  // The rows may be read (ListReady).
  void SetReady(bool ready);
  bool Ready() const { return ready_; }
  void SetColors(uint32_t color, uint32_t color2);
  void SetFont(const QFont& font);
  // The row's texts are made again the next time it is drawn.
  void RowChanged(int row);
  void Forget();

  std::vector<RowCacheEntry>* Rows() const { return rows_; }
  const TBuiltColumns* Columns() const { return columns_; }
  // The item of a row as it is drawn (made now when it is not kept).
  const TListItem& Item(int row) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  static constexpr size_t kKeptItems = 512;

  TListItemFiller& filler_;
  std::vector<RowCacheEntry>* rows_ = nullptr;
  const TBuiltColumns* columns_ = nullptr;
  int count_ = 0;  // the rows the views were told of
  bool ready_ = false;
  bool fullResults_ = true;
  QColor color_ = Qt::white, color2_ = Qt::white;
  QFont font_;
  mutable std::unordered_map<int, TListItem> items_;
  mutable std::list<int> order_;
  TListItem empty_;
};

// A COLORREF (red in the low byte) as a Qt colour.
QColor ColorOf(uint32_t colorref);
uint32_t ColorRefOf(const QColor& color);

}  // namespace logbook
