// PaintBoxQView: the picture of a page of the current record's fax document beside the list (or
// small inside the details panel), rendered by the cover-page library with the record's own field
// values, with the page buttons at its lower right. One page bitmap exists at a time; it is made
// when the record or the page changes, never at a paint.
#pragma once

#include <QWidget>

#include <functional>
#include <string>

#include "shared_records/logbook_record.h"
#include "platform/gdi/gdi_types.h"

class QLabel;
class QToolButton;

namespace logbook {

class TQuickView : public QWidget {
 public:
  explicit TQuickView(QWidget* parent);
  ~TQuickView() override;

  // Renders page `page` of `file` with the record's values; false when no bitmap was made (the
  // area stays empty and no page controls appear). An empty file shows nothing.
  bool Render(const std::string& file, int page, const TLogRecord& record);
  void Clear();
  // Quick view on: the bands are drawn and the page controls may show.
  void SetBands(bool on);
  bool Bands() const { return bands_; }
  void NextPage();
  void PrevPage();

  const std::string& ShownFile() const { return file_; }
  HBITMAP Bitmap() const { return bitmap_; }
  int Page() const { return page_; }
  int PageCount() const { return pages_; }
  int64_t FileAge() const { return fileAge_; }
  // The picture area between the bands.
  QRect PictureArea() const;

  std::function<void()> PictureClicked;  // a press on the picture opens the record
  std::function<void()> CloseClicked;    // sbClose4
  // [Report] SendMesToManager: each rendered file is also shown by a running message manager.
  bool SendToManager = false;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void UpdatePageControls();
  bool OverPicture(const QPoint& at) const;

  std::string file_;
  TLogRecord record_ {};
  HBITMAP bitmap_ = 0;
  int page_ = 1;
  int pages_ = 0;
  int64_t fileAge_ = 0;
  bool bands_ = true;
  QLabel* imgPages2 = nullptr;
  QLabel* lbPages2 = nullptr;
  QToolButton* bbPrevPage2 = nullptr;
  QToolButton* bbNextPage2 = nullptr;
  QToolButton* sbClose4 = nullptr;
};

}  // namespace logbook
