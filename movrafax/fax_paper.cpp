#include "movrafax/fax_paper.h"

#include <QPainter>

#include <algorithm>

#include "shared_records/line_record.h"
#include "shared_records/page_view_rows.h"
#include "movrafax/background_gradient.h"
#include "movrafax/library_binding.h"

namespace movrafax {

namespace {

constexpr int32_t kModeNoRecord = -1;
constexpr int32_t kModeEngineGone = 4;
// The paper leaves the machine a little below its top edge.
constexpr int kSlotDepth = 8;

}  // namespace

TFaxPaper::TFaxPaper(QWidget* form) : QWidget(form) {
  setObjectName("PaintBox1");
  setAttribute(Qt::WA_TransparentForMouseEvents);
  hide();
}

void TFaxPaper::ReadPage(int rows) {
  const auto* view = static_cast<const PageViewShared*>(view_.data());
  ViewRows drawable;
  if (!FedRows(view, view_.size(), &drawable) || drawable.bitCount != 0) return;
  const int width = ViewWidth(drawable.scale), rowBytes = ViewGreyRowBytes(drawable.scale);
  rows = std::min(rows, static_cast<int>(drawable.lines));
  if (page_.width() != width || page_.height() < rows) {
    QImage grown(width, std::max(rows, 1), QImage::Format_Grayscale8);
    grown.fill(Qt::white);
    page_ = grown;
  }
  // Display line n (1 at the top) lies (capacity - n) rows into the image part, 4 bits a pixel,
  // 0 white, 15 black.
  const uint8_t* image = reinterpret_cast<const uint8_t*>(view) + kPageViewHeadSize;
  for (int n = 1; n <= rows; ++n) {
    const uint8_t* source = image + static_cast<size_t>(drawable.capacity - n) * static_cast<size_t>(rowBytes);
    uchar* target = page_.scanLine(n - 1);
    for (int x = 0; x < width; ++x) {
      const int grey = (x % 2 == 0 ? source[x / 2] >> 4 : source[x / 2]) & 0x0F;
      target[x] = static_cast<uchar>(255 - grey * 17);
    }
  }
}

void TFaxPaper::FeedPaper(int line, const LineRecord* record, int scale, const QRect& machine) {
  if (!Core.BlindDrawFaxPage || !record || record->lineState == kModeNoRecord ||
      record->lineState == kModeEngineGone || scale <= 0) {
    hide();
    return;
  }
  if (line != viewLine_) {
    view_.Unmap();
    viewLine_ = line;
  }
  if (!view_.mapped()) view_.Open(PageViewName(line, false));
  const auto* view = view_.mapped() && view_.size() >= sizeof(PageViewShared)
                         ? static_cast<const PageViewShared*>(view_.data()) : nullptr;
  const uint32_t tick = view ? static_cast<uint32_t>(PageViewHead(view, offsetof(PageViewShared, creationTick))) : 0;
  if (tick == 0) {
    // No page in the view (or it was closed): the paper goes, and a new view is looked for.
    view_.Unmap();
    creationTick_ = 0;
    offset_ = 0;
    hide();
    return;
  }
  if (tick != creationTick_) {
    creationTick_ = tick;
    offset_ = 0;
    page_ = QImage();
  }
  int target = record->pageLines;
  if (record->resolutionFlags == 0) target *= 2;
  target /= scale;
  const int grown = FeedPaperStep(offset_, target, record->speed);
  if (grown == offset_ && isVisible()) return;
  offset_ = grown;
  ReadPage(offset_);
  offset_ = std::min(offset_, page_.isNull() ? 0 : page_.height());
  Place(machine);
}

void TFaxPaper::Place(const QRect& machine) {
  if (offset_ <= 0 || page_.isNull() || machine.isEmpty()) {
    hide();
    return;
  }
  const int bottom = machine.top() + kSlotDepth;
  const int height = std::min(offset_, std::max(bottom, 0));
  setGeometry(machine.center().x() - page_.width() / 2, bottom - height, page_.width(), height);
  show();
  raise();
  update();
}

void TFaxPaper::paintEvent(QPaintEvent*) {
  // The rows fed last leave the slot; above them the paper that has already come out.
  QPainter painter(this);
  painter.drawImage(QRect(0, 0, width(), height()), page_, QRect(0, offset_ - height(), page_.width(), height()));
}

}  // namespace movrafax
