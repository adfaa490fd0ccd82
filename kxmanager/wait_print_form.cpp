/*
 * Shows a small topmost window with the print scale, built once with two labels and refilled by
 * each ShowScale call before it is shown and painted.
 */
#include "kxmanager/wait_print_form.h"

#include <QLabel>
#include <QVBoxLayout>

#include "client/common/lang_qt.h"
#include "client/common/paths.h"

namespace kxmanager {

TWaitPrint::TWaitPrint(QWidget* owner) : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint) {
  setObjectName("WaitPrint");
  setFont(QFont(QString::fromStdString(kx::GetUIFontName())));
  // The labels are children of this window, so Qt deletes them with it.
  lbComments = new QLabel(this);
  lbComments->setObjectName("lbComments");
  lbPScale = new QLabel(this);
  lbPScale->setObjectName("lbPScale");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 12, 16, 12);
  column->addWidget(lbComments);
  column->addWidget(lbPScale);
}

void TWaitPrint::ShowScale(int32_t scale) {
  scale_ = scale;
  setWindowTitle(kx::LangText("Печать", "cPrint", kx::lsManager));
  lbComments->setText(kx::LangText("Подготовка документа к печати", "cWPComments1", kx::lsManager));
  lbPScale->setText(kx::LangText("Масштаб", "cCScale", kx::lsManager) + " : " + QString::number(scale_) + "%");
  // The size must follow the new texts before the move, because centring over the parent uses
  // rect().
  adjustSize();
  if (parentWidget()) move(parentWidget()->geometry().center() - rect().center());
  show();
  raise();
  // Painted before the pages are rendered (no event loop runs while they are).
  repaint();
}

}  // namespace kxmanager
