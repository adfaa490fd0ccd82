/*
 * Builds the two dialogs that ask for a new section and a new command. The constructors create and
 * lay out the widgets without captions; Prepare fills in the texts and resets the input, so it has
 * to run before a dialog is shown. The section dialog turns its choice into a "=mode" line with
 * ModeText. The command dialog gets its sections through AddSection, and its label and input check
 * read the code lengths stored with the list items.
 */
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "scripted/editor_boxes.h"
#include "scripted/editor_dialogs.h"

namespace scripted {

namespace {

constexpr int kMostCodeLength = 20;
constexpr int kRoleCodeLength = Qt::UserRole + 1;
constexpr int kRoleVariable = Qt::UserRole + 2;

}  // namespace

// --- TAddSectionForm ---------------------------------------------------------------------------

TAddSectionForm::TAddSectionForm(QWidget* owner) : TEditorDialog(owner, "TAddSectionForm") {
  CaptionLabel->hide();
  NameLabel = new QLabel(this);
  MenuNameEd = new QLineEdit(this);
  MenuNameEd->setObjectName("MenuNameEd");
  ModeLabel = new QLabel(this);
  ConstLenRBtn = new QRadioButton(this);
  ConstLenRBtn->setObjectName("ConstLenRBtn");
  ConstLenRBtn->setChecked(true);
  VarLenRBtn = new QRadioButton(this);
  VarLenRBtn->setObjectName("VarLenRBtn");
  LenLabel = new QLabel(this);
  Edit2 = new QSpinBox(this);
  Edit2->setObjectName("Edit2");
  Edit2->setRange(1, kMostCodeLength);
  Edit2->setValue(1);
  LastCharCBx = new QComboBox(this);
  LastCharCBx->setObjectName("LastCharCBx");
  LastCharCBx->addItems({"#", "*", "A", "B", "C", "D"});
  FileLabel = new QLabel(this);
  Edit3 = new QLineEdit(this);
  Edit3->setObjectName("Edit3");
  Button1 = new QPushButton("...", this);
  Button1->setObjectName("Button1");
  Button1->setFixedWidth(28);
  QGridLayout* body = Body();
  body->addWidget(NameLabel, 0, 0, 1, 3);
  body->addWidget(MenuNameEd, 1, 0, 1, 3);
  body->addWidget(ModeLabel, 2, 0, 1, 3);
  body->addWidget(ConstLenRBtn, 3, 0, 1, 3);
  body->addWidget(VarLenRBtn, 4, 0, 1, 3);
  body->addWidget(LenLabel, 5, 0, 1, 3);
  body->addWidget(Edit2, 6, 0);
  // Shares its grid cell with Edit2; ShowLengthChoice keeps exactly one of the two visible.
  body->addWidget(LastCharCBx, 6, 0);
  body->addWidget(FileLabel, 7, 0, 1, 3);
  body->addWidget(Edit3, 8, 0, 1, 2);
  body->addWidget(Button1, 8, 2);
  // One connection is enough: radio buttons with the same parent exclude each other, so choosing
  // VarLenRBtn switches this one off and fires its signal too.
  connect(ConstLenRBtn, &QRadioButton::toggled, this, [this] { ShowLengthChoice(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Browse(Edit3, false); });
  // The button was checked before the signal was connected, so the first state has to be applied
  // by hand.
  ShowLengthChoice();
}

void TAddSectionForm::ShowLengthChoice() {
  const bool fixed = ConstLenRBtn->isChecked();
  Edit2->setVisible(fixed);
  LastCharCBx->setVisible(!fixed);
  LenLabel->setText(fixed ? Tx("Длина команды:", "cInputLen", "[scripted]")
                          : Tx("Заключительный символ команды:", "cLastChar", "[scripted]"));
}

void TAddSectionForm::Prepare() {
  setWindowTitle(Tx("Добавление секции", "AddSectionFormCaption", "[scripted]"));
  NameLabel->setText(Colon(Text("Название секции", "cInputSection2", "[scripted]")));
  ModeLabel->setText(Tx("Режим:", "cInputMode", "[scripted]"));
  ConstLenRBtn->setText(Tx("Команды постоянной длины", "cLenConst", "[scripted]"));
  VarLenRBtn->setText(Tx("Команды переменной длины", "cLenVar", "[scripted]"));
  FileLabel->setText(Colon(Text("Имя файла", "cFileName", "[common]")));
  // Repeated here because this call also sets the caption of LenLabel, which depends on the chosen
  // mode.
  ShowLengthChoice();
  Accepted = false;
  // The number is taken when the dialog is prepared, and reject returns it: "Section 3" cancelled
  // is offered again as "Section 3", while after an accept the next is "Section 4". A read-only
  // name leaves the counter alone in both places, so that state must not change in between.
  if (!MenuNameEd->isReadOnly()) MenuNameEd->setText(QString("Section %1").arg(++number_));
  MenuNameEd->setFocus();
}

void TAddSectionForm::accept() {
  // Set before the dialog closes, so that code run by the closing already sees it.
  Accepted = true;
  QDialog::accept();
}

void TAddSectionForm::reject() {
  // A cancelled section gives its number back.
  if (!MenuNameEd->isReadOnly() && number_ > 0) --number_;
  Accepted = false;
  QDialog::reject();
}

std::string TAddSectionForm::ModeText() const {
  // Gives, for example, "=mode 4" for a fixed length or "=mode #" for an end character.
  return "=mode " + (ConstLenRBtn->isChecked() ? std::to_string(Edit2->value()) : LastCharCBx->currentText().toStdString());
}

// --- TAddCommandForm ---------------------------------------------------------------------------

TAddCommandForm::TAddCommandForm(QWidget* owner) : TEditorDialog(owner, "TAddCommandForm") {
  CaptionLabel->hide();
  SectionLabel = new QLabel(this);
  SectionsCmb = new QComboBox(this);
  SectionsCmb->setObjectName("SectionsCmb");
  CodeLabel = new QLabel(this);
  CommandCmb = new QComboBox(this);
  CommandCmb->setObjectName("CommandCmb");
  CommandCmb->setEditable(true);
  // A typed code must not join the list, because CheckInput accepts any list entry without looking
  // at its length.
  CommandCmb->setInsertPolicy(QComboBox::NoInsert);
  CommandCmb->addItems({"default", "begin", "break", "sendfax", "recfax"});
  QGridLayout* body = Body();
  body->addWidget(SectionLabel, 0, 0);
  body->addWidget(SectionsCmb, 1, 0);
  body->addWidget(CodeLabel, 2, 0);
  body->addWidget(CommandCmb, 3, 0);
  connect(SectionsCmb, &QComboBox::currentIndexChanged, this, [this] { ShowCodeLabel(); });
}

void TAddCommandForm::AddSection(const std::string& name, int codeLength, bool variableLength) {
  SectionsCmb->addItem(QString::fromStdString(name));
  // The first item added to the empty list becomes current at once, so ShowCodeLabel runs before
  // these two values are stored. Prepare calls it again when they are in place.
  SectionsCmb->setItemData(SectionsCmb->count() - 1, codeLength, kRoleCodeLength);
  SectionsCmb->setItemData(SectionsCmb->count() - 1, variableLength, kRoleVariable);
}

void TAddCommandForm::ShowCodeLabel() {
  const int i = SectionsCmb->currentIndex();
  if (i < 0) {
    CodeLabel->clear();
    return;
  }
  const std::string text = SectionsCmb->itemData(i, kRoleVariable).toBool()
                               ? FillNumbers(Text("Код команды (максимальное количество символов - %d)", "cInputCodeMax",
                                                  "[scripted]"),
                                             {kMostCodeLength})
                               : FillNumbers(Text("Код команды (количество символов - %d)", "cInputCode", "[scripted]"),
                                             {SectionsCmb->itemData(i, kRoleCodeLength).toInt()});
  CodeLabel->setText(Colon(text));
}

void TAddCommandForm::Prepare() {
  setWindowTitle(Tx("Добавление команды", "AddCommandFormCaption", "[scripted]"));
  SectionLabel->setText(Colon(Text("Секция, в которую необходимо добавить команду", "cInputSection", "[scripted]")));
  CommandCmb->setCurrentIndex(-1);
  CommandCmb->setEditText(QString());
  ShowCodeLabel();
  CommandCmb->setFocus();
}

// An empty result means the input is accepted. With a code length of 2, "12" passes and "123"
// gives a message ending in [3], the length typed and not the one required. "begin" passes as a
// list entry, but findText minds the case, so "Begin" is measured like any other code.
std::string TAddCommandForm::CheckInput() {
  const int i = SectionsCmb->currentIndex();
  if (i < 0 || SectionsCmb->itemData(i, kRoleVariable).toBool()) return {};
  // A word of the list is taken as it stands, whatever the section's code length.
  const QString code = CommandCmb->currentText();
  if (CommandCmb->findText(code) >= 0) return {};
  if (code.size() == SectionsCmb->itemData(i, kRoleCodeLength).toInt()) return {};
  return FillNumbers("Неверная длинна команды [%d]", {code.size()});
}

void TAddCommandForm::reject() {
  // Leaves no text behind after a cancel, so a caller reading the field finds it empty.
  CommandCmb->setEditText(QString());
  QDialog::reject();
}

}  // namespace scripted
