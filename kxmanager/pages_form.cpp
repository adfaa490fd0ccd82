#include "kxmanager/pages_form.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "client/common/lang_qt.h"
#include "client/common/lang_unit.h"
#include "client/common/page_image.h"
#include "kxmanager/manager_libraries.h"
#include "platform/gdi/bitmap.h"

namespace kxmanager {

using kx::LangText;

void PreviewSize(int32_t pageWidth, int32_t pageHeight, int32_t& width, int32_t& height) {
  // Whole steps as the list's preview always had them; a page smaller than the image keeps step 1.
  const int32_t down = std::max(pageHeight / kPreviewHeight, 1), across = std::max(pageWidth / kPreviewWidth, 1);
  if (down > across) {
    width = pageWidth / down;
    height = kPreviewHeight;
  } else {
    width = kPreviewWidth;
    height = pageHeight / across;
  }
}

TPagesForm::TPagesForm(QWidget* parent, int32_t pageCount, int32_t currentPage, bool coverFirst, const std::string& file)
    : QDialog(parent), file_(file) {
  setObjectName("PagesForm");
  setWindowTitle(LangText("Перестановка страниц", "cMovePageCaption", kx::lsManager));
  auto* row = new QHBoxLayout(this);
  lbPages = new QListWidget(this);
  lbPages->setObjectName("lbPages");
  lbPages->setDragDropMode(QAbstractItemView::InternalMove);
  const QString word = LangText("Страница", "csdViewPage", kx::lsMovraFax);
  for (int32_t page = coverFirst ? 2 : 1; page <= pageCount; ++page) {
    auto* item = new QListWidgetItem(word + " " + QString::number(page), lbPages);
    item->setData(Qt::UserRole, page);
    if (page == currentPage) lbPages->setCurrentItem(item);
  }
  if (!lbPages->currentItem() && lbPages->count() > 0) lbPages->setCurrentRow(0);
  row->addWidget(lbPages, 1);
  Image = new QLabel(this);
  Image->setObjectName("Image");
  Image->setFixedSize(kPreviewWidth, kPreviewHeight);
  Image->setAlignment(Qt::AlignCenter);
  Image->setFrameShape(QFrame::Box);
  row->addWidget(Image);
  auto* column = new QVBoxLayout;
  auto button = [this, column](const char* name, QStyle::StandardPixmap icon) {
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setIcon(style()->standardIcon(icon));
    column->addWidget(b);
    return b;
  };
  SpeedButton1 = button("SpeedButton1", QStyle::SP_ArrowUp);
  SpeedButton2 = button("SpeedButton2", QStyle::SP_ArrowDown);
  SpeedButton3 = button("SpeedButton3", QStyle::SP_TrashIcon);
  column->addStretch(1);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(LangText("OK", "cOK", kx::lsCommon), QDialogButtonBox::AcceptRole)->setObjectName("OKBtn");
  buttons->addButton(LangText("Отмена", "cCancel", kx::lsCommon), QDialogButtonBox::RejectRole)->setObjectName("CancelBtn");
  buttons->setOrientation(Qt::Vertical);
  column->addWidget(buttons);
  row->addLayout(column);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { MoveSelected(-1); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { MoveSelected(1); });
  connect(SpeedButton3, &QToolButton::clicked, this, [this] { DropSelected(); });
  connect(lbPages, &QListWidget::currentRowChanged, this, [this] { ShowPreview(); });
  ShowPreview();
  resize(380, 240);
}

void TPagesForm::ShowPreview() {
  Image->clear();
  const QListWidgetItem* item = lbPages->currentItem();
  if (!item || file_.empty() || !Exports.CoverPageToHBITMAPExEx || !Exports.HBitmapMash) return;
  const HBITMAP page = Exports.CoverPageToHBITMAPExEx(file_.c_str(), item->data(Qt::UserRole).toInt(), nullptr, 0);
  BITMAP info{};
  if (!page) return;
  if (platform::GetBitmapObject(page, &info) && info.bmWidth > 0 && info.bmHeight != 0) {
    int32_t width = 0, height = 0;
    PreviewSize(info.bmWidth, std::abs(info.bmHeight), width, height);
    HBITMAP reduced = 0;
    if (Exports.HBitmapMash(width, height, page, &reduced, 2) >= 0 && reduced) {
      Image->setPixmap(QPixmap::fromImage(kx::PageBitmapImage(reduced).copy()));
      platform::DeleteBitmap(reduced);
    }
  }
  platform::DeleteBitmap(page);
}

std::vector<int32_t> TPagesForm::Order() const {
  std::vector<int32_t> order;
  for (int i = 0; i < lbPages->count(); ++i) order.push_back(lbPages->item(i)->data(Qt::UserRole).toInt());
  return order;
}

void TPagesForm::MoveSelected(int delta) {
  const int from = lbPages->currentRow(), to = from + delta;
  if (from < 0 || to < 0 || to >= lbPages->count()) return;
  QListWidgetItem* item = lbPages->takeItem(from);
  lbPages->insertItem(to, item);
  lbPages->setCurrentRow(to);
}

void TPagesForm::DropSelected() {
  const int at = lbPages->currentRow();
  if (at < 0) return;
  delete lbPages->takeItem(at);
  if (lbPages->count() > 0) lbPages->setCurrentRow(std::min(at, lbPages->count() - 1));
}

}  // namespace kxmanager
