/*
 * Builds the dialogs that ask for a file name, a pair of file names or a text to speak, on the
 * grid that TEditorDialog provides through Body(). The constructors create the fields once and
 * connect the browse buttons. Prepare() then sets captions, empties the name fields and puts the
 * focus in the first one, so a dialog object can serve again. Where CheckInput() is defined here,
 * it turns an empty field into a complaint text.
 */
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "scripted/editor_boxes.h"
#include "scripted/editor_dialogs.h"

namespace scripted {

namespace {

// The row takes two grid lines: the label spans both columns of line row, and the field and its
// button share line row + 1. A further file row therefore starts at row + 2, as in TAddAppendForm,
// which passes 0 and then 2. The widgets belong to owner; the returned struct just carries their
// addresses.
TFileRow AddFileRow(QWidget* owner, QGridLayout* body, int row, const char* editName, const char* buttonName) {
  TFileRow r{new QLabel(owner), new QLineEdit(owner), new QPushButton("...", owner)};
  r.edit->setObjectName(editName);
  r.button->setObjectName(buttonName);
  r.button->setFixedWidth(28);
  body->addWidget(r.label, row, 0, 1, 2);
  body->addWidget(r.edit, row + 1, 0);
  body->addWidget(r.button, row + 1, 1);
  return r;
}

// Returns the message for an empty field and an empty string for a filled one; whether the file
// exists is not looked at.
std::string NeedFileName(const QLineEdit* edit) {
  return edit->text().isEmpty() ? Text("Укажите имя файла", "ceNeedFileName", "[scripted]") : std::string();
}

std::string FileLabelText() { return Text("Имя файла", "cFileName", "[common]") + ":"; }

}  // namespace

// --- TAddRecVoiceForm: a file and a time --------------------------------------------------------

TAddRecVoiceForm::TAddRecVoiceForm(QWidget* owner) : TEditorDialog(owner, "TAddRecVoiceForm") {
  const TFileRow file = AddFileRow(this, Body(), 0, "FileNameEdit", "Button1");
  FileLabel = file.label;
  FileNameEdit = file.edit;
  Button1 = file.button;
  InputTimeLabel = new QLabel(this);
  InputTimeLabel->setObjectName("InputTimeLabel");
  TimeEdit = new QLineEdit("60", this);
  TimeEdit->setObjectName("TimeEdit");
  // The starting 60 is set in the constructor alone. Prepare() of this class clears the file name
  // but not the time, so the last time entered stays for the next use.
  InstallKeyFilter(TimeEdit, TKeyFilterKind::Numeric);
  Body()->addWidget(InputTimeLabel, 2, 0, 1, 2);
  Body()->addWidget(TimeEdit, 3, 0);
  connect(Button1, &QPushButton::clicked, this, [this] { Browse(FileNameEdit, false); });
}

void TAddRecVoiceForm::Prepare() {
  TEditorDialog::Prepare();
  FileLabel->setText(QString::fromStdString(FileLabelText()));
  FileNameEdit->clear();
  FileNameEdit->setFocus();
}

std::string TAddRecVoiceForm::CheckInput() { return NeedFileName(FileNameEdit); }

// --- TAddSendForm: one file, a browsed one in quotes ---------------------------------------------

TAddSendForm::TAddSendForm(QWidget* owner) : TEditorDialog(owner, "TAddSendForm") {
  const TFileRow file = AddFileRow(this, Body(), 0, "FileNameEdit", "Button1");
  FileLabel = file.label;
  FileNameEdit = file.edit;
  Button1 = file.button;
  connect(Button1, &QPushButton::clicked, this, [this] { Browse(FileNameEdit, true); });
}

void TAddSendForm::Prepare() {
  TEditorDialog::Prepare();
  FileLabel->setText(QString::fromStdString(FileLabelText()));
  FileNameEdit->clear();
  FileNameEdit->setFocus();
}

std::string TAddSendForm::CheckInput() { return NeedFileName(FileNameEdit); }

// --- TAddAppendForm: two files sharing one file dialog ---------------------------------------------

TAddAppendForm::TAddAppendForm(QWidget* owner) : TEditorDialog(owner, "TAddAppendForm") {
  const TFileRow first = AddFileRow(this, Body(), 0, "FileNameEdit", "Button1");
  const TFileRow second = AddFileRow(this, Body(), 2, "FileNameEdit2", "Button2");
  FileLabel = first.label;
  FileNameEdit = first.edit;
  Button1 = first.button;
  FileLabel2 = second.label;
  FileNameEdit2 = second.edit;
  Button2 = second.button;
  HelpTopic = "scr_append";
  connect(Button1, &QPushButton::clicked, this, [this] { Browse(FileNameEdit, false); });
  connect(Button2, &QPushButton::clicked, this, [this] { Browse(FileNameEdit2, false); });
}

void TAddAppendForm::Prepare() {
  TEditorDialog::Prepare();
  CaptionLabel->setText(Tx("Добавление звукового файла к существующему файлу", "AcAppendCaption", "[scripted]"));
  FileLabel->setText(QString::fromStdString(FileLabelText()));
  FileLabel2->setText(QString::fromStdString(FileLabelText()));
  FileNameEdit->clear();
  FileNameEdit2->clear();
  FileNameEdit->setFocus();
}

// --- TAddSayForm: a text to speak ------------------------------------------------------------------

TAddSayForm::TAddSayForm(QWidget* owner) : TEditorDialog(owner, "TAddSayForm") {
  TextLabel = new QLabel(this);
  FileNameEdit = new QLineEdit(this);
  FileNameEdit->setObjectName("FileNameEdit");
  InputTimeLabel = new QLabel(this);
  TimeEdit = new QLineEdit("60", this);
  TimeEdit->setObjectName("TimeEdit");
  InstallKeyFilter(TimeEdit, TKeyFilterKind::Numeric);
  Body()->addWidget(TextLabel, 0, 0);
  Body()->addWidget(FileNameEdit, 1, 0);
  Body()->addWidget(InputTimeLabel, 2, 0);
  Body()->addWidget(TimeEdit, 3, 0);
}

void TAddSayForm::Prepare() {
  TEditorDialog::Prepare();
  TextLabel->setText(Colon(Text("Текст", "cText", "[scripted]")));
  InputTimeLabel->setText(Tx("Введите длительность сигнала:", "cBeepDuration", "[scripted]"));
  FileNameEdit->clear();
  FileNameEdit->setFocus();
}

// The field is called FileNameEdit but holds the text to speak, so the complaint is about an
// invalid parameter and not about a missing file name.
std::string TAddSayForm::CheckInput() {
  return FileNameEdit->text().isEmpty() ? Text("Недопустимый параметр", "scemInvalidParam", "[scripted]") : std::string();
}

}  // namespace scripted
