#include "logbook/setup_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/common/lang_qt.h"

namespace logbook {

using kx::lsCommon;
using kx::lsLogBook;

using kx::LangText;

TSetupDialog::TSetupDialog(QWidget* parent, const std::string& journalName, bool createMode) : QDialog(parent) {
  setObjectName("TSetupDialog");
  setWindowTitle(LangText("Настройка", "cSetup", lsCommon));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout();
  edJournalName = new QLineEdit(QString::fromStdString(journalName), this);
  edJournalName->setObjectName("edJournalName");
  edJournalName->setEnabled(createMode || !journalName.empty());
  edJournalName->setMinimumWidth(260);
  form->addRow(LangText("Название отчета", "cJournalName", lsLogBook) + ":", edJournalName);
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(this);
  bbOk = buttons->addButton(LangText("OK", "cOk", lsCommon), QDialogButtonBox::AcceptRole);
  bbOk->setObjectName("bbOk");
  bbCancel = buttons->addButton(LangText("Отмена", "cCancel", lsCommon), QDialogButtonBox::RejectRole);
  bbCancel->setObjectName("bbCancel");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  edJournalName->selectAll();
  edJournalName->setFocus();
}

std::string TSetupDialog::JournalName() const { return edJournalName->text().trimmed().toStdString(); }

}  // namespace logbook
