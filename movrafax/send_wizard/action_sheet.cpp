/*
 * Builds the wizard page on which the user picks what happens to the document, and keeps its keys
 * in step with the document at hand. Each key carries its TWizardAction as the id in an exclusive
 * button group, so the group itself holds the choice and CurrentAction reads it back from there. A
 * click on a key both chooses and moves the wizard on, whereas a key preset by ActionSheetShow
 * only waits for Next.
 */
#include "movrafax/send_wizard/action_sheet.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include "client/common/file_kinds.h"
#include "client/common/lang_qt.h"
#include "client/common/main_ini.h"
#include "movrafax/send_wizard/send_dialog.h"
#include "movrafax/send_wizard/sheet_widgets.h"

namespace movrafax {

using kx::LangText;
using kx::lsMovraFax;

// The sheet is returned without a parent, so the caller has to place it; the button group belongs
// to the dialog. Labels and the check box stay blank until DefActionNames runs.
QWidget* TSendDialog::CreateActionSheet() {
  auto* sheet = new QWidget;
  sheet->setObjectName("ActionSheet");
  auto* grid = new QGridLayout(sheet);
  action_.buttons = new QButtonGroup(this);
  action_.buttons->setExclusive(true);
  struct TActionRow {
    QToolButton** button;
    QLabel** label;
    const char* buttonName;
    const char* labelName;
    TWizardAction action;
  };
  // The order of the rows is the order on the sheet, and the icon table below is indexed by the
  // same position: a row added or moved here needs the same change there.
  const TActionRow rows[] = {
      {&action_.sbAutoTrans, &action_.lbAutoTrans, "sbAutoTrans", "lbAutoTrans", waAutoTrans},
      {&action_.sbManualTrans, &action_.lbManualTrans, "sbManualTrans", "lbManualTrans", waManualTrans},
      {&action_.sbSchedule, &action_.lbSchedule, "sbSchedule", "lbSchedule", waSchedule},
      {&action_.sbSaveAs, &action_.lbSaveAs, "sbSaveAs", "lbSaveAs", waSaveAs},
      {&action_.sbPolling, &action_.lbPolling, "sbPolling", "lbPolling", waPolling},
      {&action_.sbEMail, &action_.lbEMail, "sbEMail", "lbEMail", waEMail},
  };
  static constexpr QStyle::StandardPixmap kActionIcons[] = {
      QStyle::SP_MediaPlay,         QStyle::SP_MediaSeekForward, QStyle::SP_FileDialogDetailedView,
      QStyle::SP_DialogSaveButton, QStyle::SP_ArrowDown,        QStyle::SP_DirLinkIcon};
  int row = 0;
  for (const TActionRow& r : rows) {
    QToolButton* button = ToolButton(sheet, r.buttonName, QString());
    button->setCheckable(true);
    button->setMinimumSize(40, 40);
    button->setIconSize(QSize(28, 28));
    button->setIcon(style()->standardIcon(kActionIcons[row]));
    // The id must not be negative, since CurrentAction takes a negative id for no choice.
    action_.buttons->addButton(button, r.action);
    connect(button, &QToolButton::clicked, this, &TSendDialog::sbAutoTransClick);
    QLabel* label = Label(sheet, r.labelName);
    label->setWordWrap(true);
    label->setBuddy(button);
    *r.button = button;
    *r.label = label;
    grid->addWidget(button, row, 0);
    grid->addWidget(label, row, 1);
    ++row;
  }
  action_.cbConvertEmail2PDF = new QCheckBox(sheet);
  action_.cbConvertEmail2PDF->setObjectName("cbConvertEmail2PDF");
  // After the loop `row` is 6, so the check box sits below the six keys and the empty row 7 takes
  // the spare height.
  grid->addWidget(action_.cbConvertEmail2PDF, row, 1);
  grid->setRowStretch(row + 1, 1);
  grid->setColumnStretch(1, 1);
  return sheet;
}

// The four keys disabled here need an existing document; scheduling and polling stay available
// without one. The last used way is preset only until the user has clicked a key, so that coming
// back to the sheet keeps their choice.
void TSendDialog::ActionSheetShow() {
  const bool exists = FileExists(GetCurrentFile());
  for (QToolButton* b : {action_.sbAutoTrans, action_.sbManualTrans, action_.sbSaveAs, action_.sbEMail}) b->setEnabled(exists);
  if (!ActionClicked && exists) {
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // while all keys are released.
    action_.buttons->setExclusive(false);
    for (QAbstractButton* b : action_.buttons->buttons()) b->setChecked(false);
    action_.buttons->setExclusive(true);
    PressAction(ActionOfLastSendMode(kx::ReadIniInteger("Send", "LastSendMode", 0)));
  }
  action_.cbConvertEmail2PDF->setEnabled(kx::IsTifFile(FileToSend));
  NextBtn->setEnabled(action_.buttons->checkedButton() != nullptr);
}

TWizardAction TSendDialog::CurrentAction() const {
  const int id = action_.buttons->checkedId();
  return id < 0 ? waNone : static_cast<TWizardAction>(id);
}

// An action that has no key changes nothing. Checking a button from code does not emit clicked, so
// the wizard stays on this sheet.
void TSendDialog::PressAction(TWizardAction action) {
  if (QAbstractButton* button = action_.buttons->button(action)) button->setChecked(true);
}

// Serves all six keys. The clicked key is already down when the signal arrives, so the step to the
// next sheet finds the new action in the group.
void TSendDialog::sbAutoTransClick() {
  NextBtn->setEnabled(true);
  ActionClicked = true;
  NextBtnClick();
}

void TSendDialog::DefActionNames() {
  action_.lbAutoTrans->setText(
      LangText("Передать сообщение в автоматическом режиме с набором номера модемом", "csdAutoTrans", lsMovraFax));
  action_.lbManualTrans->setText(LangText("Передать сообщение при установленном соединении без набора номера модемом",
                                  "csdManualTrans", lsMovraFax));
  action_.lbSchedule->setText(
      LangText("Поместить задание в расписание для автоматической рассылки", "csdSchedule", lsMovraFax));
  action_.lbSaveAs->setText(LangText("Сохранить сообщение под другим именем", "csdSaveAs", lsMovraFax));
  action_.lbPolling->setText(LangText("Запросить документ с удаленного факса (Polling)", "csdPolling", lsMovraFax));
  action_.lbEMail->setText(LangText("Послать сообщение электронной почтой", "csdEMail", lsMovraFax));
  action_.cbConvertEmail2PDF->setText(LangText("Преобразовать в PDF", "csdEmail2PDF", lsMovraFax));
}

}  // namespace movrafax
