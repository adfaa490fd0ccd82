// The multi-document view (lvMultiPages): page 1 of every listed message as a picture, made when
// the view first asks for it and kept per entry until the scale or the listing changes, with an
// information tip per file.
#pragma once

#include <QAbstractListModel>
#include <QImage>

#include <string>
#include <vector>

#include "kxmanager/message_list.h"

namespace kxmanager {

// The picture's size at a thumbnail scale: the scaled 1728 x 2338 of a fax page (square in
// picture mode).
QSize DocThumbnailSize(double thumbScale, bool pictureMode);

// Page 1 of the document reduced into a picture of `size` on RGB(191, 192, 192) inside a
// one-pixel frame; the frame alone when the page cannot be made. `bitsPerPixel`, `dpi` and the
// page size (when given) are filled for the tip.
struct TDocThumbInfo {
  int32_t Width = 0, Height = 0, BitsPerPixel = 0, DpiX = 0, DpiY = 0;
};
QImage MakeDocThumbnail(const std::string& path, QSize size, double thumbScale, TDocThumbInfo* info);

// The tip of a file: its size, pages, resolution and description (or the reader's error), date.
std::string DocInfoTip(const std::string& path, const TDocThumbInfo* info);

class TMultiPagesModel : public QAbstractListModel {
 public:
  TMultiPagesModel(const std::vector<TShellItem>& items, QObject* parent) : QAbstractListModel(parent), items_(items) {}
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : static_cast<int>(items_.size()); }
  QVariant data(const QModelIndex& index, int role) const override;
  // A new listing, scale or folder: every picture is made again when next shown.
  void Reset(const std::string& folder, double thumbScale, bool pictureMode);

 private:
  const std::vector<TShellItem>& items_;
  std::string folder_;
  double thumbScale_ = 10;
  bool pictureMode_ = false;
  mutable std::vector<QImage> pictures_;
  mutable std::vector<TDocThumbInfo> infos_;
};

}  // namespace kxmanager
