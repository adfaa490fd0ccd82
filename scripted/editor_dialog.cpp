/*
 * Builds the frame that the editor's modal dialogs share and drives each showing of it. The
 * constructor lays out the caption, an empty body grid and the buttons, still without button
 * texts. Language texts, per-show resets and the final size are settled on every show, so one
 * dialog object can be reused for several operations. OK goes through the input check before the
 * dialog closes, and a shared helper fills path fields from the file dialog.
 */
#include <QFont>

#include <algorithm>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/common/paths.h"
#include "platform/paths/data_folders.h"
#include "scripted/editor_boxes.h"
#include "scripted/editor_dialogs.h"

namespace scripted {

TEditorDialog::TEditorDialog(QWidget* owner, const char* objectName) : QDialog(owner) {
  setObjectName(objectName);
  setModal(true);
  setFont(QFont(WindowFontName(), font().pointSize()));
  auto* layout = new QVBoxLayout(this);
  CaptionLabel = new QLabel(this);
  CaptionLabel->setObjectName("CaptionLabel");
  CaptionLabel->setWordWrap(true);
  QFont bold = CaptionLabel->font();
  bold.setBold(true);
  CaptionLabel->setFont(bold);
  layout->addWidget(CaptionLabel);
  body_ = new QGridLayout;
  layout->addLayout(body_);
  layout->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  OkBtn = new QPushButton(this);
  OkBtn->setObjectName("OkBtn");
  CancelBtn = new QPushButton(this);
  CancelBtn->setObjectName("CancelBtn");
  HelpBtn = new QPushButton(this);
  HelpBtn->setObjectName("HelpBtn");
  for (QPushButton* button : {OkBtn, CancelBtn, HelpBtn}) {
    // Qt makes push buttons in a dialog auto-default, so a focused Cancel or Help would take
    // Enter. With that off, Enter reaches the default OK button.
    button->setAutoDefault(false);
    buttons->addWidget(button);
  }
  OkBtn->setDefault(true);
  layout->addLayout(buttons);
  connect(OkBtn, &QPushButton::clicked, this, &TEditorDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &TEditorDialog::reject);
  connect(HelpBtn, &QPushButton::clicked, this, [this] {
    if (!HelpTopic.empty()) OpenHelpTopic(HelpTopic);
  });
  setMinimumWidth(380);
}

void TEditorDialog::Prepare() {
  setWindowTitle(Tx("Добавить операцию", "miAddOperationCaption", "[scripted]"));
}

// Prepare() runs after the common texts and before the measuring, so whatever it changes is
// counted in the size.
void TEditorDialog::showEvent(QShowEvent* event) {
  OkBtn->setText(Tx("OK", "cOK", "[common]"));
  CancelBtn->setText(Tx("Отмена", "cCancel", "[common]"));
  HelpBtn->setText(Tx("Справка", "cHelp", "[common]"));
  // Read before Prepare() runs, so the topic has to be set before the dialog is shown.
  HelpBtn->setEnabled(!HelpTopic.empty());
  Prepare();
  // The texts of the language may be longer than the ones the dialog was laid out with.
  layout()->invalidate();
  layout()->activate();
  const int width = std::max(this->width(), minimumSizeHint().width());
  // Wrapped labels take the lines they need at that width.
  const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height();
  // The size only grows: a 380 wide dialog whose hint is 450 becomes 450 and does not shrink back
  // for shorter texts.
  resize(width, std::max(this->height(), height));
  QDialog::showEvent(event);
}

// A refusal is shown and the dialog stays open with its input untouched; only an empty refusal
// reaches QDialog::accept(), which sets the result and closes.
void TEditorDialog::accept() {
  if (const std::string refusal = CheckInput(); !refusal.empty()) {
    ShowError(refusal);
    return;
  }
  QDialog::accept();
}

QString TEditorDialog::Colon(const std::string& text) { return QString::fromStdString(text + ":"); }

// Cancelling leaves the edit as it was. An empty Filter means sound files first, then all files.
void TEditorDialog::Browse(QLineEdit* edit, bool quoted) {
  TFileDialogRequest request;
  request.folder = platform::SubfolderPath(kx::DataPath, platform::kServiceFolderName);
  request.filter = Filter.empty() ? Text("Звуковые сообщения", "cOpenDialogFilter2", "[movrafax]") + " (*.wav)|*.wav|" +
                                        Text("Все файлы", "cOpenDialogFilter3", "[movrafax]") + " (*.*)|*.*"
                                  : Filter;
  request.defaultExt = DefaultExt;
  const std::string chosen = ChooseFile(this, request);
  if (chosen.empty()) return;
  edit->setText(QString::fromStdString(quoted ? "\"" + chosen + "\"" : chosen));
}

// Each dialog is a member here and also a Qt child of the owner, so this struct has to be
// destroyed before a non-null owner, whose destructor deletes its remaining children.
TEditorDialogs::TEditorDialogs(QWidget* owner)
    : AddSectionForm(owner), AddCommandForm(owner), AddRecVoiceForm(owner), AddSendForm(owner), EditNumForm(owner),
      AddWaitForm(owner), AddPasswordForm(owner), AddRepInfoForm(owner), AddSendRepForm(owner),
      AddSetProtectedForm(owner), AddSpeakerphoneForm(owner), AddPlayDTMFForm(owner), AddRumModemCmdForm(owner),
      AddSetVarForm(owner), AddSetOptionsForm(owner), AddAppendForm(owner), AddIfElseForm(owner), AddSayForm(owner) {}

}  // namespace scripted
