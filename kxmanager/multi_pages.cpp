/*
 * Feeds a list view with first-page thumbnails and tooltips, doing the slow page loading only on
 * request. The view calls data() for a row; the decoration role renders and caches the picture,
 * and the same call fills that row's size and resolution record, which the tooltip role reads
 * later. The two caches run parallel to the listing, which the model only references, so Reset
 * must follow a change of listing, folder or scale.
 */
#include "kxmanager/multi_pages.h"

#include <QDateTime>
#include <QPainter>

#include <cmath>
#include <filesystem>

#include "client/common/file_kinds.h"
#include "client/common/lang_unit.h"
#include "client/common/page_image.h"
#include "client/common/text_utils.h"
#include "kxmanager/manager_libraries.h"
#include "kxmanager/page_viewer.h"
#include "platform/gdi/bitmap.h"

namespace kxmanager {

namespace {

const QColor kThumbBackground(191, 192, 192);

// The scale is a percentage: 1728 at 10 gives 172.8, rounded to 173.
int Scaled(int value, double scale) { return static_cast<int>(std::lround(value * scale / 100.0)); }

}  // namespace

// The floor of 3 pixels leaves at least one pixel inside the one-pixel frame. At scale 10 the
// result is 173 x 234, or 173 x 173 in picture mode.
QSize DocThumbnailSize(double thumbScale, bool pictureMode) {
  const int width = std::max(Scaled(1728, thumbScale), 3);
  return {width, pictureMode ? width : std::max(Scaled(2338, thumbScale), 3)};
}

QImage MakeDocThumbnail(const std::string& path, QSize size, double thumbScale, TDocThumbInfo* info) {
  QImage picture(size, QImage::Format_RGB32);
  picture.fill(kThumbBackground);
  QPainter painter(&picture);
  painter.setPen(Qt::black);
  // Qt's outline reaches one pixel past the given width and height, hence the - 1 to keep the
  // right and bottom edges inside the picture.
  painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
  if (!Exports.CoverPageToHBITMAPExEx || !Exports.HBitmapMash) return picture;
  const HBITMAP page = Exports.CoverPageToHBITMAPExEx(path.c_str(), 1, nullptr, 0);
  BITMAP bitmap{};
  if (!page || !platform::GetBitmapObject(page, &bitmap)) {
    if (page) platform::DeleteBitmap(page);
    return picture;
  }
  // Filled only once the page has loaded; after a failure `info` keeps its zeros, which DocInfoTip
  // takes as nothing known.
  if (info) {
    info->Width = bitmap.bmWidth;
    info->Height = bitmap.bmHeight;
    info->BitsPerPixel = bitmap.bmBitsPixel;
    BitmapResolution(page, info->DpiX, info->DpiY);
    // The resolution arrives in tenths of a dpi, so 2040 becomes 204.
    info->DpiX /= 10;
    info->DpiY /= 10;
  }
  // The page is reduced by the same scale as the thumbnail but capped to it, and 2 is taken off
  // for the frame. A tiny page can come out at zero or less, and then only the frame is shown.
  const int w = std::min(size.width(), Scaled(bitmap.bmWidth, thumbScale)) - 2;
  const int h = std::min(size.height(), Scaled(bitmap.bmHeight, thumbScale)) - 2;
  HBITMAP reduced = 0;
  if (w > 0 && h > 0 && Exports.HBitmapMash(w, h, page, &reduced, 2) >= 0 && reduced) {
    kx::DrawPageBitmap(painter, QRectF(1, 1, size.width() - 2, size.height() - 2), reduced);
    platform::DeleteBitmap(reduced);
  }
  platform::DeleteBitmap(page);
  return picture;
}

std::string DocInfoTip(const std::string& path, const TDocThumbInfo* info) {
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(path, error);
  std::string tip = std::to_string(error ? 0 : size) + " bytes\r\n";
  // Bit 15 marks an error and bits 16 to 23 hold the error number or the page count: 0x00030000
  // means 3 pages. Without the library function -1 is used, which has bit 15 set and so reads as
  // error 255.
  const int32_t packed = Exports.GetFaxInfo ? Exports.GetFaxInfo(path.c_str()) : -1;
  if (packed & 0x8000) {
    tip += kx::ReplacePercentS(kx::GetLangConst("Ошибка %s при загрузке файла %s", "ErMes3", kx::lsMovraFax),
                               {std::to_string((packed >> 16) & 0xFF), path}) + "\r\n";
  } else {
    tip += kx::GetLangConst("Страниц", "cNPages", kx::lsMovraFax) + ": " + std::to_string((packed >> 16) & 0xFF) + "\r\n";
    // Width is still 0 if the thumbnail has not been made, and the resolution and size lines are
    // then left out.
    if (info && info->Width > 0) {
      tip += kx::GetLangConst("Разрешение", "cQuality", kx::lsMovraFax) + ": " + std::to_string(info->DpiX) + "x" +
             std::to_string(info->DpiY) + "\r\n";
      tip += std::to_string(info->Width) + "x" + std::to_string(info->Height) + "x" + std::to_string(info->BitsPerPixel) +
             "b\r\n";
    }
    tip += kx::GetLangConst("Описание", "cDescr", kx::lsCommon) + ": " + DocumentDescription(path) + "\r\n";
  }
  const auto written = std::filesystem::last_write_time(path, error);
  // The date is simply omitted when the file's time cannot be read, for instance because the file
  // has gone.
  if (!error) {
    const QDateTime when = QDateTime::fromSecsSinceEpoch(
        std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(written)));
    tip += when.toString("dd.MM.yyyy HH:mm:ss").toStdString();
  }
  return tip;
}

void TMultiPagesModel::Reset(const std::string& folder, double thumbScale, bool pictureMode) {
  beginResetModel();
  folder_ = folder;
  thumbScale_ = thumbScale;
  pictureMode_ = pictureMode;
  pictures_.assign(items_.size(), QImage());
  infos_.assign(items_.size(), TDocThumbInfo());
  endResetModel();
}

QVariant TMultiPagesModel::data(const QModelIndex& index, int role) const {
  const int row = index.row();
  if (row < 0 || row >= static_cast<int>(items_.size())) return {};
  // Catches a listing that changed length without a Reset, so that the row index stays valid in
  // both caches. A change that keeps the length is not noticed here.
  if (pictures_.size() != items_.size()) {
    pictures_.assign(items_.size(), QImage());
    infos_.assign(items_.size(), TDocThumbInfo());
  }
  // The parts are joined without a separator, so the folder must already end with one.
  const std::string path = folder_ + items_[row].FileName;
  switch (role) {
    case Qt::DisplayRole:
      return QString::fromStdString(items_[row].FileName);
    case Qt::DecorationRole:
      // A null image means not made yet. A page that fails to load still yields a framed, non-null
      // picture, so it is not tried again until the caches are cleared.
      if (pictures_[row].isNull())
        pictures_[row] = MakeDocThumbnail(path, DocThumbnailSize(thumbScale_, pictureMode_), thumbScale_, &infos_[row]);
      return pictures_[row];
    case Qt::ToolTipRole:
      return QString::fromStdString(DocInfoTip(path, &infos_[row]));
    default:
      return {};
  }
}

}  // namespace kxmanager
