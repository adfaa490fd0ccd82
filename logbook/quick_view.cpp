#include "logbook/quick_view.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include "client/common/page_image.h"
#include "kxcore32/documents/packed_fax_info.h"
#include "logbook/library_binding.h"
#include "logbook/log_book_access.h"
#include "logbook/notices.h"
#include "logbook/record_commands.h"
#include "platform/gdi/bitmap.h"

namespace logbook {

namespace {

constexpr int kTopBand = 21;
constexpr int kBottomBand = 28;

void DrawBand(QPainter& painter, const QRect& band) {
  const QPalette& palette = QApplication::palette();
  painter.fillRect(band, palette.button());
  const QColor shadow = palette.dark().color(), light = palette.light().color();
  auto frame = [&](const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
    painter.setPen(topLeft);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
  };
  frame(band, shadow, light);
  frame(band.adjusted(1, 1, -1, -1), light, shadow);
}

}  // namespace

TQuickView::TQuickView(QWidget* parent) : QWidget(parent) {
  setObjectName("PaintBoxQView");
  setMouseTracking(true);
  setMinimumWidth(120);
  imgPages2 = new QLabel(this);
  imgPages2->setObjectName("imgPages2");
  imgPages2->setText("▤");
  lbPages2 = new QLabel(this);
  lbPages2->setObjectName("lbPages2");
  bbPrevPage2 = new QToolButton(this);
  bbPrevPage2->setObjectName("bbPrevPage2");
  bbPrevPage2->setText("<");
  bbNextPage2 = new QToolButton(this);
  bbNextPage2->setObjectName("bbNextPage2");
  bbNextPage2->setText(">");
  sbClose4 = new QToolButton(this);
  sbClose4->setObjectName("sbClose4");
  sbClose4->setText("×");
  sbClose4->setAutoRaise(true);
  for (QToolButton* button : {bbPrevPage2, bbNextPage2}) button->setFixedSize(20, 20);
  sbClose4->setFixedSize(17, 17);
  connect(bbNextPage2, &QToolButton::clicked, this, [this] { NextPage(); });
  connect(bbPrevPage2, &QToolButton::clicked, this, [this] { PrevPage(); });
  connect(sbClose4, &QToolButton::clicked, this, [this] {
    if (CloseClicked) CloseClicked();
  });
  UpdatePageControls();
}

TQuickView::~TQuickView() {
  if (bitmap_) platform::DeleteBitmap(bitmap_);
}

bool TQuickView::Render(const std::string& file, int page, const TLogRecord& record) {
  if (file.empty() || !Exports.CoverPageToHBITMAPExEx) {
    Clear();
    return false;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  if (SendToManager) TryOpenInRunningManager(file, false);
  file_ = file;
  record_ = record;
  TRecordCoverValues values;
  FillCoverValues(record, values);
  values.values.currentPage = static_cast<uint16_t>(page);
  if (bitmap_) platform::DeleteBitmap(bitmap_);
  bitmap_ = Exports.CoverPageToHBITMAPExEx(file.c_str(), page, &values.values, 0);
  page_ = page;
  fileAge_ = LogFileAgeOf(file);
  const int32_t info = Exports.GetFaxInfo ? Exports.GetFaxInfo(file.c_str()) : 0;
  pages_ = PACKED_FAX_IS_ERROR(info) ? 1 : std::max<int>(1, PACKED_FAX_PAGES(info));
  QApplication::restoreOverrideCursor();
  UpdatePageControls();
  update();
  return bitmap_ != 0;
}

void TQuickView::Clear() {
  file_.clear();
  if (bitmap_) platform::DeleteBitmap(bitmap_);
  bitmap_ = 0;
  pages_ = 0;
  page_ = 1;
  UpdatePageControls();
  update();
}

void TQuickView::SetBands(bool on) {
  bands_ = on;
  UpdatePageControls();
  update();
}

void TQuickView::NextPage() {
  if (file_.empty() || page_ >= pages_) return;
  Render(file_, page_ + 1, record_);
}

void TQuickView::PrevPage() {
  if (file_.empty() || page_ <= 1) return;
  Render(file_, page_ - 1, record_);
}

QRect TQuickView::PictureArea() const {
  if (!bands_) return rect();
  const int bottom = bitmap_ && pages_ > 1 ? kBottomBand : 0;
  return QRect(0, kTopBand, width(), std::max(0, height() - kTopBand - bottom));
}

void TQuickView::UpdatePageControls() {
  const bool show = bitmap_ && pages_ > 1 && bands_;
  for (QWidget* control : {static_cast<QWidget*>(imgPages2), static_cast<QWidget*>(lbPages2),
                           static_cast<QWidget*>(bbPrevPage2), static_cast<QWidget*>(bbNextPage2)})
    control->setVisible(show);
  sbClose4->setVisible(bands_);
  lbPages2->setText(QString("%1/%2").arg(page_).arg(pages_));
  lbPages2->adjustSize();
  bbPrevPage2->setEnabled(page_ > 1);
  bbNextPage2->setEnabled(page_ < pages_);
  const int h = height();
  int x = width() - 4 - bbNextPage2->width();
  bbNextPage2->move(x, h - 24);
  x -= 2 + bbPrevPage2->width();
  bbPrevPage2->move(x, h - 24);
  x -= 2 + lbPages2->width();
  lbPages2->move(x, h - 22);
  x -= 2 + imgPages2->sizeHint().width();
  imgPages2->move(x, h - 20);
  sbClose4->move(width() - 2 - sbClose4->width(), 2);
}

void TQuickView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  UpdatePageControls();
}

void TQuickView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (bands_) {
    DrawBand(painter, QRect(0, 0, width(), kTopBand));
    if (bitmap_ && pages_ > 1) DrawBand(painter, QRect(0, height() - kBottomBand, width(), kBottomBand));
  }
  const QRect area = PictureArea();
  const QBrush brush = palette().base();
  painter.fillRect(area, brush);
  BITMAP info {};
  if (!bitmap_ || !platform::GetBitmapObject(bitmap_, &info) || info.bmWidth <= 0 || area.isEmpty()) return;
  // Full width from the top-left corner, never enlarged: as much of the page as the area holds.
  const int bitmapHeight = std::abs(info.bmHeight);
  const int targetWidth = std::min(area.width(), static_cast<int>(info.bmWidth));
  const double scale = static_cast<double>(targetWidth) / info.bmWidth;
  const double sourceHeight = std::min<double>(bitmapHeight, area.height() / scale);
  const QRectF target(area.left(), area.top(), targetWidth, sourceHeight * scale);
  kx::DrawPageBitmap(painter, target, bitmap_, QRectF(0, 0, info.bmWidth, sourceHeight));
}

bool TQuickView::OverPicture(const QPoint& at) const {
  return bitmap_ && at.y() > kTopBand && at.y() < height() - kBottomBand;
}

void TQuickView::mouseMoveEvent(QMouseEvent* event) {
  setCursor(OverPicture(event->pos()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
  QWidget::mouseMoveEvent(event);
}

void TQuickView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && OverPicture(event->pos()) && PictureClicked) PictureClicked();
  QWidget::mousePressEvent(event);
}

}  // namespace logbook
