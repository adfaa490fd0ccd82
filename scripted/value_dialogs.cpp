/*
 * Builds the script editor's dialogs for entering values: message counts, wait times, a target
 * section, kinds of messages, a mailbox number and speakerphone settings. The constructors create
 * the controls, stack them in the rows of Body() and give them start values, but no captions.
 * Prepare then runs the base class's step, fills in the translated captions and puts the focus on
 * an input control. In the two count dialogs a check box drives the number field, and Prepare
 * rewrites the number from the box.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>

#include "scripted/editor_boxes.h"
#include "scripted/editor_dialogs.h"

namespace scripted {

namespace {

// The owner becomes the Qt parent and deletes the edit with itself, so the forms hold plain
// pointers and free nothing.
QLineEdit* NumericEdit(QWidget* owner, const char* name, const char* text) {
  auto* edit = new QLineEdit(text, owner);
  edit->setObjectName(name);
  InstallKeyFilter(edit, TKeyFilterKind::Numeric);
  return edit;
}

// The box comes without a caption; the forms set one in Prepare, where the other translated texts
// are fetched too.
QCheckBox* CheckBox(QWidget* owner, const char* name) {
  auto* box = new QCheckBox(owner);
  box->setObjectName(name);
  return box;
}

// Used by both count dialogs, so their labels can't drift apart. The colon is added here and isn't
// part of the translated text.
QString MessageCountLabel() { return QString::fromStdString(Text("Количество сообщений", "cInputMessageCount", "[scripted]") + ":"); }
// This caption is looked up under "[movrafax]", while the other texts of these dialogs come from
// "[scripted]".
QString AllMessagesCaption() { return Tx("Все сообщения", "cOpenDialogFilter8", "[movrafax]"); }

}  // namespace

// --- TEditNumForm: a message count ----------------------------------------------------------------

TEditNumForm::TEditNumForm(QWidget* owner) : TEditorDialog(owner, "TEditNumForm") {
  NumLabel = new QLabel(this);
  NumEdit = NumericEdit(this, "NumEdit", "1");
  CheckBox1 = CheckBox(this, "CheckBox1");
  CheckBox2 = CheckBox(this, "CheckBox2");
  Body()->addWidget(NumLabel, 0, 0);
  Body()->addWidget(NumEdit, 1, 0);
  Body()->addWidget(CheckBox1, 2, 0);
  Body()->addWidget(CheckBox2, 3, 0);
  // clicked is emitted for the user's clicks but not for setChecked, so a box ticked from code
  // leaves the number field alone until Prepare or a direct call of ShowAllChoice brings it in
  // line.
  connect(CheckBox1, &QCheckBox::clicked, this, [this] { ShowAllChoice(); });
}

// Writes the choice of all messages into the number field itself: a ticked box gives "0", a
// cleared one "1". A number typed earlier, say 5, isn't remembered, so ticking and clearing the
// box ends at 1.
void TEditNumForm::ShowAllChoice() {
  // A count the caller fixed (the box disabled) stays as the caller left it.
  if (!CheckBox1->isEnabled()) return;
  NumEdit->setText(CheckBox1->isChecked() ? "0" : "1");
  // The field is locked while the box is ticked, so that the 0 can't be edited into a count that
  // contradicts the box.
  NumEdit->setEnabled(!CheckBox1->isChecked());
}

// With CheckBox1 enabled, a count put into NumEdit before this call is replaced by 0 or 1. To open
// with another count, set it afterwards or disable the box first.
void TEditNumForm::Prepare() {
  TEditorDialog::Prepare();
  NumLabel->setText(MessageCountLabel());
  CheckBox1->setText(AllMessagesCaption());
  CheckBox2->setText(Tx("Дополнительные данные", "cAdditionalDate", "[scripted]"));
  ShowAllChoice();
  NumEdit->setFocus();
}

// --- TAddSendRepForm: the count of a report -------------------------------------------------------

TAddSendRepForm::TAddSendRepForm(QWidget* owner) : TEditorDialog(owner, "TAddSendRepForm") {
  NumLabel = new QLabel(this);
  NumEdit = NumericEdit(this, "NumEdit", "1");
  CheckBox1 = CheckBox(this, "CheckBox1");
  Body()->addWidget(NumLabel, 0, 0);
  Body()->addWidget(NumEdit, 1, 0);
  Body()->addWidget(CheckBox1, 2, 0);
  connect(CheckBox1, &QCheckBox::clicked, this, [this] { ShowAllChoice(); });
}

// The same rule as in TEditNumForm, but without the exception for a disabled box: here the field
// follows the box in either case.
void TAddSendRepForm::ShowAllChoice() {
  NumEdit->setText(CheckBox1->isChecked() ? "0" : "1");
  NumEdit->setEnabled(!CheckBox1->isChecked());
}

void TAddSendRepForm::Prepare() {
  TEditorDialog::Prepare();
  NumLabel->setText(MessageCountLabel());
  CheckBox1->setText(AllMessagesCaption());
  // Overwrites NumEdit from the state of the box, so a count of the caller's own has to be set
  // after Prepare.
  ShowAllChoice();
  NumEdit->setFocus();
}

// --- TAddWaitForm -----------------------------------------------------------------------------------

TAddWaitForm::TAddWaitForm(QWidget* owner) : TEditorDialog(owner, "TAddWaitForm") {
  TimeLabel = new QLabel(this);
  // Both start values are in seconds, as the labels say. Prepare touches only the texts around
  // them, so values set before it are kept.
  TimeEdit = NumericEdit(this, "TimeEdit", "25");
  SignalLabel = new QLabel(this);
  TimeSgnlEdit = NumericEdit(this, "TimeSgnlEdit", "220");
  Body()->addWidget(TimeLabel, 0, 0);
  Body()->addWidget(TimeEdit, 1, 0);
  Body()->addWidget(SignalLabel, 2, 0);
  Body()->addWidget(TimeSgnlEdit, 3, 0);
  HelpTopic = "scr_wait_cmd";
}

void TAddWaitForm::Prepare() {
  TEditorDialog::Prepare();
  CaptionLabel->setText(Tx("Ожидание", "AcAddWaitCmdCaption", "[scripted]"));
  TimeLabel->setText(Tx("Время ожидания, с", "cInputTime", "[scripted]"));
  SignalLabel->setText(Tx("Длительность сигнала, с", "cInputTime3", "[scripted]"));
  TimeEdit->setFocus();
}

// --- TAddPasswordForm: a jump to a section ----------------------------------------------------------

TAddPasswordForm::TAddPasswordForm(QWidget* owner) : TEditorDialog(owner, "TAddPasswordForm") {
  SectionLabel = new QLabel(this);
  // The list gets no entries in the constructor or in Prepare; the sections have to be added from
  // outside the two.
  SectionsCmb = new QComboBox(this);
  SectionsCmb->setObjectName("SectionsCmb");
  TimeLabel = new QLabel(this);
  // The caption set in Prepare is a long sentence; without wrapping it would force the dialog to
  // its full width.
  TimeLabel->setWordWrap(true);
  // Starts empty, where the other numeric fields of these dialogs start with a number, so whoever
  // reads it must expect an empty text.
  TimeEdit = NumericEdit(this, "TimeEdit", "");
  Body()->addWidget(SectionLabel, 0, 0);
  Body()->addWidget(SectionsCmb, 1, 0);
  Body()->addWidget(TimeLabel, 2, 0);
  Body()->addWidget(TimeEdit, 3, 0);
  HelpTopic = "scr_goto";
}

void TAddPasswordForm::Prepare() {
  TEditorDialog::Prepare();
  CaptionLabel->setText(Tx("Переход в другую секцию", "AcAddPasswordCaption", "[scripted]"));
  SectionLabel->setText(Colon(Text("Секция, в которую нужно перейти", "cSelectSection", "[scripted]")));
  TimeLabel->setText(
      Colon(Text("Время ожидания ввода первой команды после перехода, с", "cInputTime2", "[scripted]")));
  SectionsCmb->setFocus();
}

// --- TAddRepInfoForm: the kinds of messages told --------------------------------------------------

TAddRepInfoForm::TAddRepInfoForm(QWidget* owner) : TEditorDialog(owner, "TAddRepInfoForm") {
  GroupBox = new QGroupBox(this);
  GroupBox->setObjectName("GroupBox1");
  // Constructing the layout on GroupBox installs it there, so the boxes are arranged inside the
  // frame and Body() holds just the group.
  auto* boxes = new QVBoxLayout(GroupBox);
  CheckBox1 = CheckBox(GroupBox, "CheckBox1");
  CheckBox2 = CheckBox(GroupBox, "CheckBox2");
  CheckBox3 = CheckBox(GroupBox, "CheckBox3");
  CheckBox4 = CheckBox(GroupBox, "CheckBox4");
  // The order on screen is also the order of the bits in Kinds(); moving a box here doesn't change
  // its bit.
  for (QCheckBox* box : {CheckBox1, CheckBox2, CheckBox3, CheckBox4}) boxes->addWidget(box);
  Body()->addWidget(GroupBox, 0, 0);
  HelpTopic = "scr_play_rep_info";
}

// Packs the boxes into one number, a bit for each: 1, 2, 4 and 8 from the top. The first and third
// ticked give 1 | 4 = 5, all four give 15, none gives 0.
int TAddRepInfoForm::Kinds() const {
  return (CheckBox1->isChecked() ? 1 : 0) | (CheckBox2->isChecked() ? 2 : 0) | (CheckBox3->isChecked() ? 4 : 0) |
         (CheckBox4->isChecked() ? 8 : 0);
}

void TAddRepInfoForm::Prepare() {
  TEditorDialog::Prepare();
  CaptionLabel->setText(
      Tx("Воспроизведение информации о состоянии автоответчика", "AcAddSendRepInfoCaption", "[scripted]"));
  GroupBox->setTitle(Tx("Виды сообщений", "cRepInfoGroupCaption", "[scripted]"));
  // The meaning of the bits in Kinds() rests on these captions: faxes in total 1, voice messages
  // in total 2, new faxes 4, new voice messages 8. Swapping two captions would swap what the
  // user's choice stands for.
  CheckBox1->setText(Tx("Общее количество принятых факсов", "cInfoType1Caption", "[scripted]"));
  CheckBox2->setText(Tx("Общее количество принятых голосовых сообщений", "cInfoType2Caption", "[scripted]"));
  CheckBox3->setText(Tx("Число новых принятых факсов", "cInfoType3Caption", "[scripted]"));
  CheckBox4->setText(Tx("Число новых принятых голосовых сообщений", "cInfoType4Caption", "[scripted]"));
  CheckBox1->setFocus();
}

// Returns the message to show when no box is ticked, and an empty string when the choice is
// usable.
std::string TAddRepInfoForm::CheckInput() {
  return Kinds() == 0 ? Text("Укажите хотя бы один вид сообщения", "cSendRepInfoFormError", "[scripted]")
                      : std::string();
}

// --- TAddSetProtectedForm: a personal mailbox -----------------------------------------------------

TAddSetProtectedForm::TAddSetProtectedForm(QWidget* owner) : TEditorDialog(owner, "TAddSetProtectedForm") {
  NumLabel = new QLabel(this);
  NumEdit = NumericEdit(this, "NumEdit", "0");
  Body()->addWidget(NumLabel, 0, 0);
  Body()->addWidget(NumEdit, 1, 0);
  HelpTopic = "scr_set_protected";
}

void TAddSetProtectedForm::Prepare() {
  TEditorDialog::Prepare();
  // The colon belongs to the default text here, so none is appended.
  NumLabel->setText(Tx("Идентификатор персонального почтового ящика:", "cSetProtected", "[scripted]"));
  // Puts the field back to 0 on every Prepare, so an identifier to be edited must be filled in
  // after it.
  NumEdit->setText("0");
  NumEdit->setFocus();
}

// --- TAddSpeakerphoneForm ---------------------------------------------------------------------------

TAddSpeakerphoneForm::TAddSpeakerphoneForm(QWidget* owner) : TEditorDialog(owner, "TAddSpeakerphoneForm") {
  TimeLabel = new QLabel(this);
  TimeEdit = NumericEdit(this, "TimeEdit", "100");
  VolumeLabel = new QLabel(this);
  MicrophoneLabel = new QLabel(this);
  // Makes a 0 to 100 slider that starts in the middle and has a tick at every 10. The volume and
  // the sensitivity share it, so the scale drawn below fits both.
  auto level = [this](const char* name) {
    auto* bar = new QSlider(Qt::Horizontal, this);
    bar->setObjectName(name);
    bar->setRange(0, 100);
    bar->setValue(50);
    bar->setTickInterval(10);
    bar->setTickPosition(QSlider::TicksBelow);
    return bar;
  };
  TrackBar1 = level("TrackBar1");
  TrackBar2 = level("TrackBar2");
  // Draws the scale under a slider as a row of three labels. It has a grid of its own, so its
  // three columns don't split the single column of Body().
  auto scale = [this](int row) {
    auto* grid = new QGridLayout;
    const char* marks[] = {"0", "50", "100"};
    for (int i = 0; i < 3; ++i) {
      auto* mark = new QLabel(marks[i], this);
      // The outer marks are pushed to the edges and the middle one is centred, so that 0, 50 and
      // 100 stand near the places on the slider they name.
      mark->setAlignment(i == 0 ? Qt::AlignLeft : i == 1 ? Qt::AlignHCenter : Qt::AlignRight);
      grid->addWidget(mark, 0, i);
    }
    Body()->addLayout(grid, row, 0);
  };
  Body()->addWidget(TimeLabel, 0, 0);
  Body()->addWidget(TimeEdit, 1, 0);
  Body()->addWidget(VolumeLabel, 2, 0);
  Body()->addWidget(TrackBar1, 3, 0);
  // The scale takes the row right after its slider: 3 and 4 for the volume, 6 and 7 for the
  // microphone. A row added between them would part the two.
  scale(4);
  Body()->addWidget(MicrophoneLabel, 5, 0);
  Body()->addWidget(TrackBar2, 6, 0);
  scale(7);
  HelpTopic = "scr_speakerphone";
}

// Sets texts and focus only; the time and both slider positions stay as they were.
void TAddSpeakerphoneForm::Prepare() {
  TEditorDialog::Prepare();
  CaptionLabel->setText(Tx("Перевод модема в режим спикерфона", "AcAddSpeakerphoneCaption", "[scripted]"));
  TimeLabel->setText(Tx("Вpемя pаботы спикеpфона, с", "cSpeakerphoneTime", "[scripted]"));
  VolumeLabel->setText(Tx("Громкость динамика", "cSpeakerphoneVolume", "[scripted]"));
  MicrophoneLabel->setText(Tx("Чувствительность микрофона", "cMicrophoneVolume", "[scripted]"));
  TimeEdit->setFocus();
}

}  // namespace scripted
