/*
 * Serves record rows to Qt views, building a row's texts and pictures when a view first asks and
 * keeping them in a bounded cache. data() goes through Item(), which has filler_ make the item and
 * stores it in items_, while order_ holds the same row numbers in the order they were made. count_
 * is what the views were told and may differ from the vector's size until Reset or Refill runs, so
 * readers check both. A change that affects texts has to pass through Forget or RowChanged, or the
 * old items stay on show.
 */
#include "logbook/row_list_model.h"

#include "logbook/list_font.h"
#include "logbook/row_icons.h"

namespace logbook {

QColor ColorOf(uint32_t colorref) {
  const uint32_t rgb = ColorToRGB(colorref);
  return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

// Alpha is dropped: QColor(1, 2, 3) gives 0x030201.
uint32_t ColorRefOf(const QColor& color) {
  return static_cast<uint32_t>(color.red()) | (static_cast<uint32_t>(color.green()) << 8) |
         (static_cast<uint32_t>(color.blue()) << 16);
}

void TRowListModel::Reset(std::vector<RowCacheEntry>* rows, const TBuiltColumns* columns, bool fullResults) {
  beginResetModel();
  // The pointers are kept, not copies, so rows and columns must stay alive while the model shows
  // them.
  rows_ = rows;
  columns_ = columns;
  fullResults_ = fullResults;
  count_ = rows ? static_cast<int>(rows->size()) : 0;
  Forget();
  endResetModel();
}

void TRowListModel::Refill(std::vector<RowCacheEntry>* rows, bool fullResults) {
  if (rows != rows_) {
    Reset(rows, columns_, fullResults);
    return;
  }
  fullResults_ = fullResults;
  Forget();
  const int count = rows ? static_cast<int>(rows->size()) : 0;
  // Rows leave or join at the end: with 10 told and 7 loaded, rows 7 to 9 are removed. count_
  // changes between the begin and end calls because Qt expects rowCount() to give the old number
  // before and the new one after.
  if (count < count_) {
    beginRemoveRows(QModelIndex(), count, count_ - 1);
    count_ = count;
    endRemoveRows();
  } else if (count > count_) {
    beginInsertRows(QModelIndex(), count_, count - 1);
    count_ = count;
    endInsertRows();
  }
  if (count_ > 0 && columnCount() > 0) emit dataChanged(index(0, 0), index(count_ - 1, columnCount() - 1));
}

void TRowListModel::SetReady(bool ready) {
  if (ready_ == ready) return;
  ready_ = ready;
  Forget();
  if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void TRowListModel::SetColors(uint32_t color, uint32_t color2) {
  color_ = ColorOf(color);
  color2_ = ColorOf(color2);
  if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
}

void TRowListModel::SetFont(const QFont& font) {
  font_ = font;
  if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::FontRole});
}

void TRowListModel::Forget() {
  items_.clear();
  order_.clear();
}

void TRowListModel::RowChanged(int row) {
  items_.erase(row);
  // Erased together with the item; a row left here would be listed twice once made again, and the
  // older entry would push out the fresh item.
  order_.remove(row);
  if (row >= 0 && row < rowCount()) emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

const TListItem& TRowListModel::Item(int row) const {
  if (!ready_ || !rows_ || !columns_ || row < 0 || row >= count_ || row >= static_cast<int>(rows_->size())) return empty_;
  auto it = items_.find(row);
  if (it != items_.end()) return it->second;
  // At 512 items the one made first goes, even if it was read a moment ago, since a hit does not
  // move its row in order_.
  if (items_.size() >= kKeptItems) {
    items_.erase(order_.front());
    order_.pop_front();
  }
  order_.push_back(row);
  return items_.emplace(row, filler_.FillListItem((*rows_)[row], columns_->shownIds)).first->second;
}

int TRowListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || !rows_ ? 0 : count_;
}

int TRowListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() || !columns_ ? 0 : 1 + static_cast<int>(columns_->shownIds.size());
}

QVariant TRowListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !rows_ || index.row() >= rowCount() || index.column() >= columnCount() ||
      index.row() >= static_cast<int>(rows_->size()))
    return {};
  const RowCacheEntry& row = (*rows_)[index.row()];
  switch (role) {
    case Qt::BackgroundRole: return row.Shade ? color_ : color2_;
    case Qt::FontRole: return font_;
    case Qt::TextAlignmentRole: {
      if (index.column() == 0) return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
      // Column 0 holds the pictures, so view column 3 is shownIds[2]. Full result texts are long
      // and read from the left; the other texts align right.
      const bool left = fullResults_ && columns_->shownIds[index.column() - 1] == colResult;
      return QVariant((left ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    }
    case Qt::DisplayRole: {
      if (index.column() == 0) return QString();
      const TListItem& item = Item(index.row());
      const size_t column = static_cast<size_t>(index.column() - 1);
      return column < item.texts.size() ? QString::fromStdString(item.texts[column]) : QString();
    }
    case Qt::DecorationRole: {
      if (index.column() != 0) return {};
      const TListItem& item = Item(index.row());
      if (!item.filled || (item.image < 0 && item.stateImage < 0)) return {};
      return RowIcon(item.stateImage, item.image);
    }
    default: return {};
  }
}

QVariant TRowListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || !columns_ || section < 0 || section >= columnCount())
    return {};
  if (section == 0) return QString();
  // Captions are indexed by column id, not by position in the view.
  return QString::fromStdString(columns_->captions[columns_->shownIds[section - 1]]);
}

}  // namespace logbook
