#include "logbook/search_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/common/lang_qt.h"
#include "platform/msg/msg.h"

namespace logbook {

using kx::lsCommon;
using kx::lsLogBook;

using kx::LangText;

TSearDlg::TSearDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(kSearchDialogClass);
  setWindowTitle(LangText("Найти", "cSearch", lsCommon));
  auto* layout = new QVBoxLayout(this);
  lbText = new QLabel(LangText("Поиск записей", "hintButtonSearch", lsLogBook), this);
  lbText->setObjectName("lbText");
  layout->addWidget(lbText);
  auto* buttons = new QDialogButtonBox(this);
  bbClose = buttons->addButton(LangText("Закрыть", "cClose", lsCommon), QDialogButtonBox::RejectRole);
  bbClose->setObjectName("bbClose");
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(320, 120);
  window_ = platform::CreateWindow(kSearchDialogClass, windowTitle().toStdString(),
                                   [this](platform::WindowId window, uint32_t message, uint64_t wParam, int64_t lParam) {
                                     if (message == platform::WM_CLOSE) {
                                       reject();
                                       return int64_t{0};
                                     }
                                     return platform::DefWindowProc(window, message, wParam, lParam);
                                   });
}

TSearDlg::~TSearDlg() {
  if (window_) platform::DestroyWindow(window_);
}

}  // namespace logbook
