/*
 * Serves a record list to a Qt view straight from a TListState that the model refers to but does
 * not own. data() makes each text, colour and icon on request and first calls ReadDetails when a
 * cell needs fields from the book file. ReadDetails is const yet fills the shared items, which the
 * reference member permits. Code that changes the list elsewhere must then call Reset or
 * RowChanged, or the view keeps old content. The list, rules and captions must outlive the model.
 */
#include "phonedesk/record_list_model.h"

#include <QIODevice>
#include <QMimeData>

#include <algorithm>
#include <utility>

#include "client/common/record_file.h"
#include "client/common/short_string.h"
#include "client/common/text_utils.h"
#include "client/kxabon/book_files.h"
#include "phonedesk/pictures.h"
#include "platform/codepage/codepage.h"

namespace phonedesk {

namespace {

// Details are read for a screenful of rows at a time, with one open of the book.
constexpr int kDetailRows = 64;

QString Shown(const std::string& cp1251) { return QString::fromStdString(platform::Cp1251ToUtf8(cp1251)); }

// 0x00FF8000 unpacks to red 0, green 128, blue 255.
QColor FromColorRef(uint32_t value) {
  return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF), static_cast<int>((value >> 16) & 0xFF));
}

// A stored list colour (COLORREF, red in the low byte); 0 and the system colours (high byte
// set) mean white.
uint32_t ListColorRef(int32_t stored) {
  // Unsigned, so that a negative stored value shows its high byte: -16777211 is 0xFF000005 and
  // gives white.
  const auto value = static_cast<uint32_t>(stored);
  return value == 0 || (value & 0xFF000000u) != 0 ? 0xFFFFFFu : value;
}

// A stored font colour; the system colours mean black.
QColor FontColorOf(int32_t stored) {
  const auto value = static_cast<uint32_t>(stored);
  return (value & 0xFF000000u) != 0 ? QColor(Qt::black) : FromColorRef(value);
}

}  // namespace

TRecordListModel::TRecordListModel(TListState& list, const TListRules& rules, const std::vector<std::string>& captions,
                                   QObject* parent)
    : QAbstractTableModel(parent), list_(list), rules_(rules), captions_(captions) {}

int TRecordListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(list_.items.size());
}

int TRecordListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(list_.columns.size()) + 1;
}

// View column n is list_.columns[n - 1]. With four stored columns, 4 maps to columns[3], while 5
// gives 0, which no text case matches.
int TRecordListModel::IdentityOf(int column) const {
  if (column <= 0 || column > static_cast<int>(list_.columns.size())) return 0;
  return list_.columns[static_cast<size_t>(column - 1)];
}

void TRecordListModel::ReadDetails(int first, int last) const {
  // data() asks for a fixed block, so the end is cut to the list: row 90 of 100 asks for 90 to 153
  // and gets 90 to 99.
  last = std::min(last, static_cast<int>(list_.items.size()) - 1);
  if (first < 0 || first > last || list_.bookPath.empty()) return;
  kx::TRecordFile book(kBookRecordSize);
  bool opened = false;
  for (int row = first; row <= last; ++row) {
    TAbItem& item = list_.items[static_cast<size_t>(row)];
    if (!item.DetailsPending) continue;
    // Opened only at the first pending row, so a block that is already read costs no file access.
    if (!opened && !book.Open(list_.bookPath, kx::TRecordFile::Mode::Read)) return;
    opened = true;
    TAbonRecord record;
    // A record number past the end or a failed read ends the whole pass; the rows after it stay
    // pending too and can be tried on a later request.
    if (book.Count() <= item.RecordNo || !book.Read(item.RecordNo, &record)) return;
    // The fields are unreadable until decoded with the list's key, so this must come before the
    // details are copied.
    kx::UnscrambleRecord(record, list_.fieldKey);
    FillItemDetails(item, record);
  }
}

QVariant TRecordListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
  const int row = index.row();
  const int identity = IdentityOf(index.column());
  // The file icon and its tooltip, the notes text and the mobile mark need the book; requests for
  // other cells do not touch the disk.
  const bool needsDetails = (index.column() == 0 && (role == Qt::DecorationRole || role == Qt::ToolTipRole)) ||
                            (identity == 6 && role == Qt::DisplayRole) || (identity == 5 && role == Qt::DecorationRole);
  if (needsDetails && list_.items[static_cast<size_t>(row)].DetailsPending) ReadDetails(row, row + kDetailRows - 1);
  const TAbItem& item = list_.items[static_cast<size_t>(row)];
  switch (role) {
    case Qt::DisplayRole:
      if (index.column() == 0) return QString();
      switch (identity) {
        case 1: return Shown(item.Title);
        case 2: return Shown(ComposeItemName(item, rules_));
        case 3: return Shown(item.Company);
        case 4: return Shown(FormatItemNumber(item, 0, rules_));
        case 5: return Shown(FormatItemNumber(item, 1, rules_));
        // Keeps the notes on one line: a carriage return and newline between two words end up as a
        // single space.
        case 6: return Shown(item.Notes).replace('\n', ' ').remove('\r');
        default: return QString();
      }
    case Qt::DecorationRole:
      // A negative FileState shows no icon; other values are used directly as the picture index.
      if (index.column() == 0 && item.FileState >= 0) return ListPicture(item.FileState);
      if (identity == 5 && item.PhoneKind == 3) return ListPicture(5);
      return {};
    case Qt::ToolTipRole:
      if (index.column() == 0 && !item.FilePath.empty()) return Shown(item.FilePath);
      return {};
    case Qt::TextAlignmentRole:
      return identity == 4 || identity == 5 ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                            : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole:
      // White replaces an unset colour before DarkenColor is applied, so a one-touch list without
      // a colour is shaded from white, not from black.
      return list_.oneTouch ? FromColorRef(kx::DarkenColor(ListColorRef(list_.header.ListColor))) : ListColor();
    case Qt::ForegroundRole:
      if (item.Cut) return QColor(Qt::gray);
      return FontColorOf(list_.header.FontColor);
    case Qt::FontRole:
      return ListFont();
    default:
      return {};
  }
}

QVariant TRecordListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
  if (role == Qt::DisplayRole) {
    const int identity = IdentityOf(section);
    // Captions are indexed by identity, not by position, so a caption follows its data when
    // columns are reordered. An identity past the table gives an empty header.
    if (section == 0 || identity >= static_cast<int>(captions_.size())) return QString();
    return QString::fromStdString(captions_[static_cast<size_t>(identity)]);
  }
  if (role == Qt::DecorationRole && section > 0 && section == sortColumn_) return ListPicture(sortDescending_ ? 3 : 2);
  if (role == Qt::TextAlignmentRole) {
    const int identity = IdentityOf(section);
    return identity == 4 || identity == 5 ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                          : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
  }
  return {};
}

Qt::ItemFlags TRecordListModel::flags(const QModelIndex& index) const {
  // The invalid index stands for the area outside the rows; accepting drops there lets an empty
  // list be a target.
  if (!index.isValid()) return Qt::ItemIsDropEnabled;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

QStringList TRecordListModel::mimeTypes() const { return {QString::fromLatin1(kDragMimeType)}; }

QMimeData* TRecordListModel::mimeData(const QModelIndexList& indexes) const {
  auto* mime = new QMimeData;
  QByteArray which;
  // The payload is just the source list's number as one digit, so the index must stay within 0 to
  // 9; the dragged rows are not in it.
  which.append(static_cast<char>('0' + list_.index));
  mime->setData(QString::fromLatin1(kDragMimeType), which);
  (void)indexes;
  return mime;
}

void TRecordListModel::Reset() {
  beginResetModel();
  endResetModel();
}

void TRecordListModel::AppendItem(TAbItem item) {
  const int row = static_cast<int>(list_.items.size());
  // Qt requires the begin call while rowCount still has its old value and the end call after the
  // push.
  beginInsertRows({}, row, row);
  list_.items.push_back(std::move(item));
  endInsertRows();
}

void TRecordListModel::RowChanged(int row) {
  if (row < 0 || row >= rowCount()) return;
  emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

QFont TRecordListModel::ListFont() const {
  const TBookHeader& h = list_.header;
  QFont font(QString::fromStdString(platform::Cp1251ToUtf8(kx::ShortStringText(h.FontName))));
  // Sizes outside 1 to 199 fall back to 8, as Qt rejects a point size of zero or less.
  font.setPointSize(h.FontSize > 0 && h.FontSize < 200 ? h.FontSize : 8);
  // FontStyle is a bit set: 5 is 1 + 4, bold and underlined.
  font.setBold((h.FontStyle & 1) != 0);
  font.setItalic((h.FontStyle & 2) != 0);
  font.setUnderline((h.FontStyle & 4) != 0);
  font.setStrikeOut((h.FontStyle & 8) != 0);
  return font;
}

QColor TRecordListModel::ListColor() const { return FromColorRef(ListColorRef(list_.header.ListColor)); }

void TRecordListModel::SetSortMark(int column, bool descending) {
  sortColumn_ = column;
  sortDescending_ = descending;
  // Both the old and the new sort column must be redrawn, so the whole header is announced.
  emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

}  // namespace phonedesk
