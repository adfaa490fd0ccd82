/*
 * Builds five small entry dialogs for script commands: tones to play, a modem command, a variable
 * assignment, option switches and a condition. Each constructor creates the controls, stacks them
 * in one column of the dialog's grid and names a help topic. Prepare then runs the base class's
 * Prepare, writes the visible texts and puts the focus on the control to fill first. The first two
 * forms also define CheckInput, which returns a message for a missing entry and an empty string
 * otherwise.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "scripted/editor_boxes.h"
#include "scripted/editor_dialogs.h"

namespace scripted {

namespace {

// The box is a child of `owner`, so Qt deletes it together with the dialog and the form can hold a
// bare pointer. It starts without a caption, which Prepare supplies, and the object name lets
// findChild reach it.
QCheckBox* CheckBox(QWidget* owner, const char* name) {
  auto* box = new QCheckBox(owner);
  box->setObjectName(name);
  return box;
}

// Parented and named as in CheckBox. `text` is the starting content: the DTMF field begins empty,
// the wait time with 220.
QLineEdit* Edit(QWidget* owner, const char* name, const char* text = "") {
  auto* edit = new QLineEdit(text, owner);
  edit->setObjectName(name);
  return edit;
}

}  // namespace

// --- TAddPlayDTMFForm: touch-tone digits to play -----------------------------------------------------

TAddPlayDTMFForm::TAddPlayDTMFForm(QWidget* owner) : TEditorDialog(owner, "TAddPlayDTMFForm") {
  DTMFLabel = new QLabel(this);
  DTMFEdit = Edit(this, "DTMFEdit");
  // In Dtmf mode the filter lets digits, *, # and ! be typed and holds back letters. It does not
  // notice an empty field; that is left to CheckInput.
  InstallKeyFilter(DTMFEdit, TKeyFilterKind::Dtmf);
  CheckBox1 = CheckBox(this, "CheckBox1");
  Body()->addWidget(DTMFLabel, 0, 0);
  Body()->addWidget(DTMFEdit, 1, 0);
  Body()->addWidget(CheckBox1, 2, 0);
  HelpTopic = "scr_play_dtmf";
}

void TAddPlayDTMFForm::Prepare() {
  TEditorDialog::Prepare();
  CaptionLabel->setText(
      Tx("Воспроизведение тональных сигналов (DTMF кодов)", "AcAddPlayDTMFCaption", "[scripted]"));
  DTMFLabel->setText(Tx("DTMF-последовательность", "cAddDTMF", "[scripted]"));
  CheckBox1->setText(Tx("Принудительный набор по ATX1DT", "cAddDTMFParam", "[scripted]"));
  DTMFEdit->setFocus();
}

std::string TAddPlayDTMFForm::CheckInput() {
  // Emptiness is the one thing tested: 12# gives an empty string, an empty field gives the
  // message.
  return DTMFEdit->text().isEmpty() ? Text("DTMF-последовательность не может быть пустой", "ceNeedDTMF", "[scripted]")
                                    : std::string();
}

// --- TAddRumModemCmdForm: a modem command ----------------------------------------------------------

TAddRumModemCmdForm::TAddRumModemCmdForm(QWidget* owner) : TEditorDialog(owner, "TAddRumModemCmdForm") {
  CommandLabel = new QLabel(this);
  CommandEdit = Edit(this, "CommandEdit");
  TimeLabel = new QLabel(this);
  // The value is in seconds, as the label set in Prepare says. The Numeric filter lets digits be
  // typed, but no sign or decimal point.
  TimeWaitEdit = Edit(this, "TimeWaitEdit", "220");
  InstallKeyFilter(TimeWaitEdit, TKeyFilterKind::Numeric);
  Body()->addWidget(CommandLabel, 0, 0);
  Body()->addWidget(CommandEdit, 1, 0);
  Body()->addWidget(TimeLabel, 2, 0);
  Body()->addWidget(TimeWaitEdit, 3, 0);
  HelpTopic = "scr_run_modem_cmd";
}

void TAddRumModemCmdForm::Prepare() {
  TEditorDialog::Prepare();
  CaptionLabel->setText(Tx("Выполнение команды модема", "AcAddRunModemCMDCaption", "[scripted]"));
  CommandLabel->setText(Tx("Команда модема", "cInputCMD", "[scripted]"));
  TimeLabel->setText(Tx("Время ожидания ответа, с", "cInputTimeWaitCMD", "[scripted]"));
  CommandEdit->setFocus();
}

std::string TAddRumModemCmdForm::CheckInput() {
  return CommandEdit->text().isEmpty() ? Text("Следует указать команду", "ceNeedCommand", "[scripted]") : std::string();
}

// --- TAddSetVarForm: a variable and its value ------------------------------------------------------

TAddSetVarForm::TAddSetVarForm(QWidget* owner) : TEditorDialog(owner, "TAddSetVarForm") {
  VarLabel = new QLabel(this);
  VarCmb = new QComboBox(this);
  VarCmb->setObjectName("VarCmb");
  // Adding items to an empty combo box selects the first one, so the form opens with %1 chosen.
  // The percent sign is part of each item's text.
  VarCmb->addItems({"%1", "%2", "%3", "%4", "%5", "%6", "%7", "%8", "%9", "%EmailText", "%EmailAddress", "%EmailSubj",
                    "%EmailFromAddress", "%EmailFromName ", "%CompletionCode", "%StartSectionRep"});
  ValueLabel = new QLabel(this);
  ValueEdit = Edit(this, "ValueEdit");
  Body()->addWidget(VarLabel, 0, 0);
  Body()->addWidget(VarCmb, 1, 0);
  Body()->addWidget(ValueLabel, 2, 0);
  Body()->addWidget(ValueEdit, 3, 0);
  HelpTopic = "scr_set_var";
}

void TAddSetVarForm::Prepare() {
  TEditorDialog::Prepare();
  CaptionLabel->setText(Tx("Установка значения переменной", "AcAddSetVarCaption", "[scripted]"));
  VarLabel->setText(Colon(Text("Выберите или введите название переменной", "cSelectVarName", "[scripted]")));
  ValueLabel->setText(Colon(Text("Введите значение переменной", "cInputVar", "[scripted]")));
  VarCmb->setFocus();
}

// --- TAddSetOptionsForm: the remote control options ------------------------------------------------

TAddSetOptionsForm::TAddSetOptionsForm(QWidget* owner) : TEditorDialog(owner, "TAddSetOptionsForm") {
  SendFaxCBx = CheckBox(this, "SendFaxCBx");
  RecFaxCBx = CheckBox(this, "RecFaxCBx");
  BreakCBx = CheckBox(this, "BreakCBx");
  ForwardCBx = CheckBox(this, "ForwardCBx");
  SilenceCBx = CheckBox(this, "SilenceCBx");
  AbortPlayCBx = CheckBox(this, "AbortPlayCBx");
  // The order of the list below is the order on screen: `row` runs from 0 for SendFaxCBx to 5 for
  // AbortPlayCBx. A box added to the list gets its row without further changes.
  int row = 0;
  for (QCheckBox* box : {SendFaxCBx, RecFaxCBx, BreakCBx, ForwardCBx, SilenceCBx, AbortPlayCBx})
    Body()->addWidget(box, row++, 0);
  HelpTopic = "scr_set_option";
}

void TAddSetOptionsForm::Prepare() {
  TEditorDialog::Prepare();
  CaptionLabel->setText(Tx("Установка опций дистанционного управления", "AcAddSetOptionsCaption", "[scripted]"));
  SendFaxCBx->setText(Tx("Распознавание ответного сигнала факса и действий по нему", "cOptSendFax", "[scripted]"));
  RecFaxCBx->setText(
      Tx("Разрешить распознавание вызывного сигнала факса и действий по нему", "cOptRecFax", "[scripted]"));
  BreakCBx->setText(Tx("При обнаружении ошибок при приёме/передаче факса переходить к секции [Break]",
                       "cOptBreakIfFaxError", "[scripted]"));
  ForwardCBx->setText(Tx("Разрешить пересылку и перенаправление сообщений", "cForwardingOptions", "[scripted]"));
  SilenceCBx->setText(Tx("Разрешить распознавание тишины", "cSilenceOptions", "[scripted]"));
  AbortPlayCBx->setText(Tx("Ускоренное прерывание воспроизведения реплик", "cAbortPlayOptions", "[scripted]"));
  SendFaxCBx->setFocus();
}

// --- TAddIfElseForm: a condition -----------------------------------------------------------------

TAddIfElseForm::TAddIfElseForm(QWidget* owner) : TEditorDialog(owner, "TAddIfElseForm") {
  IfLabel = new QLabel(this);
  IfCmb = new QComboBox(this);
  IfCmb->setObjectName("IfCmb");
  IfCmb->setEditable(true);
  // Without NoInsert, pressing Return in an editable combo box would add the typed condition to
  // the list beside the two patterns.
  IfCmb->setInsertPolicy(QComboBox::NoInsert);
  // Both entries are patterns with gaps for the arguments, which the user fills in by editing the
  // text. The field opens with the first one.
  IfCmb->addItems({"FileExist( )", "Equal( , )"});
  AddElseCBx = CheckBox(this, "AddElseCBx");
  Body()->addWidget(IfLabel, 0, 0);
  Body()->addWidget(IfCmb, 1, 0);
  Body()->addWidget(AddElseCBx, 2, 0);
  HelpTopic = "scr_ifelse";
}

void TAddIfElseForm::Prepare() {
  TEditorDialog::Prepare();
  CaptionLabel->setText(Tx("Проверка условия", "AcAddIfElseCaption", "[scripted]"));
  IfLabel->setText(Colon(Text("Введите условие выполнения", "cInputIf", "[scripted]")));
  AddElseCBx->setText(Tx("Добавить оператор else", "cAddElse", "[scripted]"));
  IfCmb->setFocus();
}

}  // namespace scripted
