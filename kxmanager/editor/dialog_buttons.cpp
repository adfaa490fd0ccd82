/*
 * Adds a translated OK and Cancel pair to the end of a dialog's layout and connects them to accept
 * and reject through the button roles; the object names let other code find the buttons, and OK's
 * can be chosen.
 */
#include "kxmanager/editor/dialog_buttons.h"

#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

#include "client/common/lang_qt.h"

namespace kxmanager {

void AddOkCancelButtons(QDialog* dialog, QBoxLayout* layout, const char* okName) {
  auto* buttons = new QDialogButtonBox(dialog);
  buttons->addButton(kx::LangText("OK", "cOK", kx::lsCommon), QDialogButtonBox::AcceptRole)->setObjectName(okName);
  buttons->addButton(kx::LangText("Отмена", "cCancel", kx::lsCommon), QDialogButtonBox::RejectRole)
      ->setObjectName("CancelBtn");
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  layout->addWidget(buttons);
}

}  // namespace kxmanager
