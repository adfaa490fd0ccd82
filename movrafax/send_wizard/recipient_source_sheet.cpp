/*
 * Builds the sheet on which a job takes a single recipient or picks records from a phone book, and
 * keeps its controls consistent with each other. CreateSelAbonSheet fills the pointers in source_,
 * which the other methods dereference without a check, so it has to run first. Choosing a book
 * leads from cbPBooksClick through CheckBookPassword to GetSelectedBookPath, and the book file's
 * first byte decides whether the whole book may be taken.
 */
#include "movrafax/send_wizard/recipient_source_sheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <fstream>

#include "client/common/lang_qt.h"
#include "client/common/main_ini.h"
#include "client/common/paths.h"
#include "movrafax/send_wizard/send_dialog.h"
#include "movrafax/send_wizard/sheet_widgets.h"

namespace movrafax {

using kx::LangText;
using kx::lsCommon;
using kx::lsMovraFax;

// The sheet is returned without a parent, so the caller takes it over; the controls belong to the
// sheet, and source_ only points at them.
QWidget* TSendDialog::CreateSelAbonSheet() {
  auto* sheet = new QWidget;
  sheet->setObjectName("SelAbonSheet");
  auto* column = new QVBoxLayout(sheet);
  source_.rbSingle = new QRadioButton(sheet);
  source_.rbSingle->setObjectName("rbSingle");
  source_.rbSelect = new QRadioButton(sheet);
  source_.rbSelect->setObjectName("rbSelect");
  source_.cbPBooks = new QComboBox(sheet);
  source_.cbPBooks->setObjectName("cbPBooks");
  source_.cbAllBook = new QCheckBox(sheet);
  source_.cbAllBook->setObjectName("cbAllBook");
  auto* gbPhone = new QGroupBox(sheet);
  gbPhone->setObjectName("gbPhone");
  auto* phone = new QVBoxLayout(gbPhone);
  // With gbPhone as parent, these two exclude each other without clearing rbSingle or rbSelect,
  // which form their own group under the sheet.
  source_.rbFax = new QRadioButton(gbPhone);
  source_.rbFax->setObjectName("rbFax");
  source_.rbPhone = new QRadioButton(gbPhone);
  source_.rbPhone->setObjectName("rbPhone");
  source_.cbUseAltPhone = new QCheckBox(gbPhone);
  source_.cbUseAltPhone->setObjectName("cbUseAltPhone");
  source_.cbUseAltFax = new QCheckBox(gbPhone);
  source_.cbUseAltFax->setObjectName("cbUseAltFax");
  for (QWidget* w : std::initializer_list<QWidget*>{source_.rbFax, source_.rbPhone, source_.cbUseAltPhone, source_.cbUseAltFax}) phone->addWidget(w);
  source_.cbUsePCard3 = new QCheckBox(sheet);
  source_.cbUsePCard3->setObjectName("cbUsePCard3");
  source_.cbPCard3 = new QComboBox(sheet);
  source_.cbPCard3->setObjectName("cbPCard3");
  for (QWidget* w : std::initializer_list<QWidget*>{source_.rbSingle, source_.rbSelect, source_.cbPBooks, source_.cbAllBook, gbPhone, source_.cbUsePCard3,
                                                    source_.cbPCard3})
    column->addWidget(w);
  column->addStretch(1);
  auto enable = [this] {
    const bool select = source_.rbSelect->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{source_.cbPBooks, source_.cbAllBook, source_.cbUsePCard3, source_.rbFax, source_.rbPhone, source_.cbUseAltPhone,
                                                      source_.cbUseAltFax})
      w->setEnabled(select);
    // The card list needs both conditions: a ticked cbUsePCard3 alone leaves it disabled while a
    // single recipient is chosen.
    source_.cbPCard3->setEnabled(select && source_.cbUsePCard3->isChecked());
    if (ActiveSheet() == wsSelAbonSheet) UpdateStepPanel(wsSelAbonSheet);
  };
  // Listening to one button of the exclusive pair is enough, since rbSingle toggles on a switch in
  // either direction.
  connect(source_.rbSingle, &QRadioButton::toggled, this, enable);
  connect(source_.cbUsePCard3, &QCheckBox::toggled, this, enable);
  // activated comes only from the user's choice; filling the list or setting its index in code
  // does not check the book.
  connect(source_.cbPBooks, qOverload<int>(&QComboBox::activated), this, &TSendDialog::cbPBooksClick);
  source_.imgPassword = Label(sheet, "imgPassword", "*");
  source_.imgPassword->hide();
  // Index 3 puts the mark right after rbSingle, rbSelect and cbPBooks; it must change if the order
  // of addWidget above does.
  column->insertWidget(3, source_.imgPassword);
  connect(source_.cbAllBook, &QCheckBox::clicked, this, [this] {
    if (ActiveSheet() == wsSelAbonSheet) UpdateStepPanel(wsSelAbonSheet);
  });
  return sheet;
}

// Each call also sets the cwab setting to false. DataPath is joined without a separator, so it
// must already end in one; the text "Clients" gives PhoneBooks/Clients.bkx under it.
std::string TSendDialog::GetSelectedBookPath() {
  // The desktop address books of the other system have no counterpart here: a book is a file.
  kx::WriteIniBoolIfChanged("Spr", "cwab", false);
  return kx::DataPath + "PhoneBooks/" + S(source_.cbPBooks->currentText()) + ".bkx";
}

// True only for a readable book whose first byte is 0. A missing or empty file also gives false,
// but with the mark hidden, so false alone does not mean a password.
bool TSendDialog::CheckBookPassword() {
  source_.imgPassword->hide();
  std::ifstream book(GetSelectedBookPath(), std::ios::binary);
  char length = 0;
  if (!book || !book.read(&length, 1)) return false;
  source_.imgPassword->setVisible(length != 0);
  return length == 0;
}

void TSendDialog::cbPBooksClick() {
  const bool open = CheckBookPassword();
  source_.cbAllBook->setEnabled(open);
  // Disabling a check box keeps its tick, so it is cleared separately.
  if (!open) source_.cbAllBook->setChecked(false);
}

void TSendDialog::DefRecipientSourceNames() {
  source_.rbSingle->setText(LangText("Единственный получатель", "csdSingle1", lsMovraFax));
  source_.rbSelect->setText(LangText("Выбрать из справочника", "csdSelect", lsMovraFax));
  source_.cbAllBook->setText(LangText("Выбрать все записи в справочнике", "csdAllBook", lsMovraFax));
  source_.rbFax->setText(LangText("Факс", "cFax", lsCommon));
  source_.rbPhone->setText(LangText("Телефон", "cPhone", lsCommon));
  source_.cbUseAltPhone->setText(LangText("Использовать альтернативный телефон", "csdAltPhone", lsMovraFax));
  source_.cbUseAltFax->setText(LangText("Использовать альтернативный факс", "csdAltFax", lsMovraFax));
  source_.cbUsePCard3->setText(LangText("Использовать карту", "csdUsePCard", lsMovraFax));
}

}  // namespace movrafax
