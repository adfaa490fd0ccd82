/*
 * Edits the files a line plays, sends or runs: each row is a slot with a tick, a path and buttons.
 * LoadPage fills the slots from the settings, SavePage passes loaded and current values to the
 * batch, and PageSaved then makes the current values the loaded ones and copies them into the
 * running program's state. Several ticks are stored not as keys of their own but as bits of
 * AnswerMode and VoiceSend, whose other bits must survive a save. UpdateRules decides what can be
 * used from the voice mode, the fax class and two boxes found elsewhere in the window, and it does
 * nothing while LoadPage is running.
 */
#include "movrafax/settings/pages/service_files_page.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "client/common/file_kinds.h"
#include "client/common/lang_sections.h"
#include "client/common/main_ini.h"
#include "client/common/paths.h"
#include "client/common/program_launch.h"
#include "client/common/wave_threads.h"
#include "movrafax/line_settings.h"
#include "movrafax/modem_list.h"
#include "movrafax/send_wizard/voice_playlist.h"
#include "movrafax/settings/param_dialog.h"
#include "movrafax/state_records.h"

namespace movrafax {

namespace {

using enum kx::LanguageSection;

// The %s in the mute caption is filled in by DefNames, so a translation has to keep it for the
// button's name to appear.
const TControlText kTexts[] = {
    {"cbPolling", "Факс для удаленного запроса (polling)", "cpdlbPolling", lsMovraFax},
    {"cbIntroFaxRepl", "Реплика перед передачей факса", "cpdIntroFaxRepl", lsMovraFax},
    {"cbIntroWavRepl", "Реплика перед передачей телефонограммы", "cpdIntroWavRepl", lsMovraFax},
    {"cbRepl1", "Вступительная реплика автоответчика", "cpdRepl1", lsMovraFax},
    {"cbBreakReplIn", "Прерывать реплику автоответчика по тональной команде DTMF *", "cpdBreakReplIn", lsMovraFax},
    {"cbRepl2", "Заключительная реплика автоответчика", "cpdRepl2", lsMovraFax},
    {"cbScriptFile", "Файл сценария дистанционного управления автоответчиком", "cpdScriptFile", lsMovraFax},
    {"bbCallScriptEd", "Редактировать", "cEdit1", lsCommon},
    {"cbMuteRepl", "Звуковой файл для проигрывания в линию при нажатии кнопки %s", "cpdMuteRepl", lsMovraFax},
    {"lb_seMuteRepl", "проигрывать не более", "cpdMuteRepl1", lsMovraFax},
    {"lb_seMuteRepl_unit", "раз", "cpdTimes", lsMovraFax},
};

// The first three are bits of AnswerMode and the last two bits of VoiceSend. The value 0x0004
// occurs in both groups with different meanings, so the two sets must not be mixed.
constexpr int32_t kModeGreeting = 0x0004;
constexpr int32_t kModeConcluding = 0x2000;
constexpr int32_t kModeBreak = 0x4000;
constexpr int32_t kSendIntroFax = 0x0004;
constexpr int32_t kSendIntroWav = 0x0008;

// The width is fixed to the text plus 24 pixels so that the path field takes the rest of the row.
// The owner widget deletes the button as its Qt parent.
QPushButton* SmallButton(QWidget* owner, const QString& name, const QString& text) {
  auto* button = new QPushButton(text, owner);
  button->setObjectName(name);
  button->setFixedWidth(button->fontMetrics().horizontalAdvance(text) + 24);
  return button;
}

// An empty path counts as no file without asking the file system.
bool Exists(const std::string& file) { return !file.empty() && kx::FileExists(file); }

}  // namespace

TServiceFilesPage::TServiceFilesPage(const TPageContext& context, QWidget* parent) : TLinePage("shFol1", context, parent) {
  const struct {
    int number;
    const char* box;
    const char* field;
    // The kind is passed to SelectFile when the user browses. The play number forms the names of
    // the sound buttons, so 1 gives bbPlay1, bbStop1 and bbEdit1, and 0 means a row without them.
    int kind, play;
  } kSlots[] = {{kPolling, "cbPolling", "edPolling", 2, 0},     {kIntroFax, "cbIntroFaxRepl", "edIntroFaxRepl", 5, 3},
                {kIntroWav, "cbIntroWavRepl", "edIntroWavRepl", 5, 4}, {kGreeting, "cbRepl1", "edRepl1", 5, 1},
                {kConcluding, "cbRepl2", "edRepl2", 5, 2},     {kScript, "cbScriptFile", "edScript", 8, 0},
                {kMute, "cbMuteRepl", "edMuteRepl", 5, 5}};
  for (const auto& s : kSlots) {
    TSlot slot;
    slot.number = s.number;
    slot.box = s.box;
    slot.field = s.field;
    slot.kind = s.kind;
    slot.play = s.play;
    slots_.push_back(slot);
  }
  // The slots are all added before any widget is made, and the handlers capture the slot number
  // instead of a reference, looking the slot up again on each click.
  for (TSlot& slot : slots_) {
    slot.tick = AddCheck(slot.box);
    auto* row = new QHBoxLayout;
    slot.edit = new QLineEdit(this);
    slot.edit->setObjectName(slot.field);
    slot.edit->setReadOnly(true);
    row->addSpacing(20);
    row->addWidget(slot.edit, 1);
    slot.browse = SmallButton(this, QString("btnScript%1").arg(slot.number), "...");
    row->addWidget(slot.browse);
    if (slot.play) {
      slot.playButton = SmallButton(this, QString("bbPlay%1").arg(slot.play), QString::fromUtf8("▶"));
      slot.stopButton = SmallButton(this, QString("bbStop%1").arg(slot.play), QString::fromUtf8("■"));
      row->addWidget(slot.playButton);
      row->addWidget(slot.stopButton);
      if (slot.number != kMute) {
        slot.editButton = SmallButton(this, QString("bbEdit%1").arg(slot.play), QString::fromUtf8("✎"));
        row->addWidget(slot.editButton);
      }
    }
    if (slot.number == kScript) {
      bbCallScriptEd = new QPushButton(this);
      bbCallScriptEd->setObjectName("bbCallScriptEd");
      row->addWidget(bbCallScriptEd);
    }
    pageLayout()->addLayout(row);
    if (slot.number == kGreeting) cbBreakReplIn = AddCheck("cbBreakReplIn");
    if (slot.number == kMute) seMuteRepl = AddSpinRow("seMuteRepl", 0, 999);
    const int number = slot.number;
    // The clicked signal comes from the user only, not from setChecked. With toggled, ticks set by
    // LoadPage could open the file selection for a missing file.
    connect(slot.tick, &QCheckBox::clicked, this, [this, number] { cbPollingClick(number); });
    connect(slot.browse, &QPushButton::clicked, this, [this, number] { btnScriptClick(number); });
    if (slot.playButton) {
      connect(slot.playButton, &QPushButton::clicked, this, [this, number] { bbPlay1Click(number); });
      connect(slot.stopButton, &QPushButton::clicked, this, [this, number] { bbStop1Click(number); });
    }
    if (slot.editButton)
      connect(slot.editButton, &QPushButton::clicked, this, [this, number] { EditGreeting(Slot(number)); });
  }
  connect(bbCallScriptEd, &QPushButton::clicked, this, [this] { bbCallScriptEdClick(); });
  playlistTimer_ = new QTimer(this);
  playlistTimer_->setInterval(100);
  // Moves a playlist on every 100 ms and stops itself once the list has ended, so the timer runs
  // only between bbPlay1Click and the end or a stop.
  connect(playlistTimer_, &QTimer::timeout, this, [this] {
    WT_PlaylistTick();
    if (!PlaylistActive) playlistTimer_->stop();
  });
  pageLayout()->addStretch(1);
}

std::span<const TControlText> TServiceFilesPage::Texts() const { return kTexts; }

void TServiceFilesPage::DefNames() {
  TLinePage::DefNames();
  // The mute button by its own name.
  const QString button = PageText("Отключить микрофон", "cMuteHint", lsMovraFax);
  Slot(kMute).tick->setText(Slot(kMute).tick->text().replace("%s", "\"" + button + "\""));
  // Hints: the short one, before "|".
  const QString play = PageText("Воспроизведение", "cpdPlay", lsMovraFax);
  // The text holds a short and a long hint around the bar; section 0 of the default text is the
  // word before it.
  const QString stop = PageText("Стоп|Прервать воспроизведение голосового сообщения", "cStopPlayHint", lsMovraFax).section('|', 0, 0);
  const QString edit = PageText("Редактировать", "cEdit1", lsCommon);
  for (TSlot& slot : slots_) {
    if (slot.playButton) slot.playButton->setToolTip(play);
    if (slot.stopButton) slot.stopButton->setToolTip(stop);
    if (slot.editButton) slot.editButton->setToolTip(edit);
  }
  bbCallScriptEd->setToolTip(edit);
}

// A number that matches no slot yields the first one, the polling row, so a wrong number is not
// reported but acts on that row.
TServiceFilesPage::TSlot& TServiceFilesPage::Slot(int number) {
  for (TSlot& slot : slots_)
    if (slot.number == number) return slot;
  return slots_.front();
}
const TServiceFilesPage::TSlot& TServiceFilesPage::Slot(int number) const {
  return const_cast<TServiceFilesPage*>(this)->Slot(number);
}
const std::string& TServiceFilesPage::SlotFile(int slot) const { return Slot(slot).file; }

// Has to be called after each change of slot.file, as neither the shown path nor the edit button
// follows the member by itself. The edit button is there only for text and mix files, so it comes
// and goes with the chosen file.
void TServiceFilesPage::ShowFile(TSlot& slot) {
  ShowPathInEdit(slot.edit, QString::fromStdString(slot.file));
  if (slot.editButton) slot.editButton->setVisible(kx::IsTextOrMixFile(slot.file));
}

void TServiceFilesPage::LoadPage() {
  // Keeps UpdateRules from judging half-filled slots and unticking boxes on that basis. It has to
  // be cleared before the call at the end, which would otherwise return at once.
  loading_ = true;
  const std::string voice = WT_VoiceSection(), send = WT_SendSection(), receive = WT_ReceiveSection();
  // The default 0x7815 contains 0x0004, 0x2000 and 0x4000, so greeting, concluding reply and break
  // are all on. The default 0x5804 contains 0x0004 but not 0x0008, so only the reply before a fax
  // is on.
  loadedAnswerMode_ = kx::ReadIniInteger(voice, "AnswerMode", 0x7815);
  loadedVoiceSend_ = kx::ReadIniInteger(voice, "VoiceSend", 0x5804);
  const bool voiceOff = Holds(context_.voiceSwitchedOff);
  // Sets the old and the current value together, so a slot nobody touches is saved with both
  // equal.
  auto load = [this](int number, std::string file, bool on) {
    TSlot& slot = Slot(number);
    slot.file = slot.loadedFile = file;
    slot.loadedOn = on;
    slot.tick->setChecked(on);
    ShowFile(slot);
  };
  // A fax for a poll cannot be offered in Class 2.
  const bool class2 = CurrentLineBlock.FaxClass == 2;
  load(kPolling, class2 ? "" : kx::ReadIniString(send, "PollingFile", ""), !class2 && kx::ReadIniBool(send, "PollingOn", false));
  const std::string introFax = WT_LoadVoiceReply(CurrentLine, "IntroFaxRepl", "intro1.wav");
  // The stored bit alone does not tick the box, because the file must exist too. The loaded mask
  // still holds the bit, so a save with the box left clear turns it off in the settings.
  load(kIntroFax, introFax, (loadedVoiceSend_ & kSendIntroFax) && Exists(introFax));
  const std::string introWav = kx::ReadIniString(voice, "IntroWavRepl", "");
  load(kIntroWav, introWav, (loadedVoiceSend_ & kSendIntroWav) && Exists(introWav));
  const std::string greeting = WT_LoadVoiceReply(CurrentLine, "AnswRepl", "greet1.wav");
  load(kGreeting, greeting, (loadedAnswerMode_ & kModeGreeting) && !voiceOff && Exists(greeting));
  const std::string concluding = WT_LoadVoiceReply(CurrentLine, "ConcludingRepl", "final1.wav");
  load(kConcluding, concluding, (loadedAnswerMode_ & kModeConcluding) && !voiceOff && Exists(concluding));
  // A script whose file is gone is no script.
  std::string script = kx::ReadIniString(receive, "ScriptID", "");
  if (!Exists(script)) script.clear();
  // An explicit ScriptOn decides. When the key or the settings file is absent, the tick follows
  // whether a usable script was found.
  const bool scriptOn = kx::MainIni && kx::MainIni->ValueExists(receive, "ScriptOn") ? kx::ReadIniBool(receive, "ScriptOn", false)
                                                                                        : !script.empty();
  load(kScript, script, scriptOn);
  // load has just set this to the cleared path. The stored text is put back so that, for a script
  // that is gone, SavePage passes the old path beside the new empty one and the change can be
  // seen.
  Slot(kScript).loadedFile = kx::ReadIniString(receive, "ScriptID", "");
  load(kMute, kx::ReadIniString("History", "MuteRepl", ""), kx::ReadIniBool("History", "MuteReplOn", false));
  loadedBreak_ = loadedAnswerMode_ & kModeBreak;
  cbBreakReplIn->setChecked(loadedBreak_);
  loadedMuteCount_ = kx::ReadIniInteger("History", "NumMuteRepl", 99);
  seMuteRepl->setValue(loadedMuteCount_);
  loading_ = false;
  UpdateRules();
}

// A greeting or concluding reply counts only with an existing file, while the break bit follows
// its box alone. Greeting and break without a concluding reply give 0x0004 | 0x4000 = 0x4004.
int32_t TServiceFilesPage::AnswerModeBits() const {
  int32_t bits = 0;
  if (Slot(kGreeting).tick->isChecked() && Exists(Slot(kGreeting).file)) bits |= kModeGreeting;
  if (Slot(kConcluding).tick->isChecked() && Exists(Slot(kConcluding).file)) bits |= kModeConcluding;
  if (cbBreakReplIn->isChecked()) bits |= kModeBreak;
  return bits;
}

// Built from the ticks alone, as cbPollingClick takes back a tick for which no file is chosen.
// Both ticks give 0x000C.
int32_t TServiceFilesPage::VoiceSendBits() const {
  return (Slot(kIntroFax).tick->isChecked() ? kSendIntroFax : 0) | (Slot(kIntroWav).tick->isChecked() ? kSendIntroWav : 0);
}

bool TServiceFilesPage::SavePage(TSettingsBatch& batch) {
  const std::string voice = WT_VoiceSection(), send = WT_SendSection(), receive = WT_ReceiveSection();
  // The path is cut to kPathChars here, and PageSaved has to cut it the same way for the loaded
  // value to equal the written one.
  auto text = [&batch](const std::string& section, const char* key, const TSlot& slot) {
    batch.Text(section, key, slot.loadedFile, slot.file.substr(0, kPathChars));
  };
  auto on = [&batch](const std::string& section, const char* key, const TSlot& slot) {
    batch.Bool(section, key, slot.loadedOn, slot.tick->isChecked());
  };
  on(send, "PollingOn", Slot(kPolling));
  text(send, "PollingFile", Slot(kPolling));
  text(voice, "AnswRepl", Slot(kGreeting));
  text(voice, "ConcludingRepl", Slot(kConcluding));
  text(voice, "IntroFaxRepl", Slot(kIntroFax));
  text(voice, "IntroWavRepl", Slot(kIntroWav));
  on(receive, "ScriptOn", Slot(kScript));
  text(receive, "ScriptID", Slot(kScript));
  on("History", "MuteReplOn", Slot(kMute));
  text("History", "MuteRepl", Slot(kMute));
  batch.Int("History", "NumMuteRepl", loadedMuteCount_, seMuteRepl->value());
  // The mask names the bits this page owns, 0x6004 for AnswerMode and 0x000C for VoiceSend. A bit
  // added to AnswerModeBits or VoiceSendBits has to be added to the masks here and in PageSaved as
  // well.
  batch.Bits(voice, "AnswerMode", loadedAnswerMode_, kModeGreeting | kModeConcluding | kModeBreak, AnswerModeBits());
  batch.Bits(voice, "VoiceSend", loadedVoiceSend_, kSendIntroFax | kSendIntroWav, VoiceSendBits());
  return true;
}

void TServiceFilesPage::PageSaved() {
  // Comes first because the copies further down take their paths from loadedFile, which is the
  // shortened form that was stored.
  for (TSlot& slot : slots_) {
    slot.loadedFile = slot.file.substr(0, kPathChars);
    slot.loadedOn = slot.tick->isChecked();
  }
  loadedBreak_ = cbBreakReplIn->isChecked();
  loadedMuteCount_ = seMuteRepl->value();
  constexpr int32_t kModeMask = kModeGreeting | kModeConcluding | kModeBreak;
  // Replaces only the page's own bits: 0x7815 with just the greeting left on becomes 0x1811 |
  // 0x0004 = 0x1815.
  loadedAnswerMode_ = (loadedAnswerMode_ & ~kModeMask) | AnswerModeBits();
  loadedVoiceSend_ = (loadedVoiceSend_ & ~(kSendIntroFax | kSendIntroWav)) | VoiceSendBits();
  // The main window's copy holds what was stored.
  CurrentLineBlock.AnswerMode = static_cast<uint16_t>((CurrentLineBlock.AnswerMode & ~kModeMask) | AnswerModeBits());
  // Starts from the block's own value and not from loadedVoiceSend_, so bits changed there by
  // other code are kept.
  CurrentLineBlock.VoiceSend =
      static_cast<uint16_t>((CurrentLineBlock.VoiceSend & ~(kSendIntroFax | kSendIntroWav)) | VoiceSendBits());
  CurrentLineBlock.PollingOn = Slot(kPolling).tick->isChecked();
  CurrentLineBlock.PollingFile = Slot(kPolling).loadedFile;
  CurrentLineBlock.IntroWavRepl = Slot(kIntroWav).loadedFile;
  if (TPerLineGuiRecord* line = PerLineGui(CurrentLine)) line->AnswRepl = Slot(kGreeting).loadedFile;
  ConcludingRepl = Slot(kConcluding).loadedFile;
  IntroFaxRepl = Slot(kIntroFax).loadedFile;
}

// Serves the tick of every slot, not only polling. Unticking leaves the path in place, so the file
// is still there when the box is ticked again.
void TServiceFilesPage::cbPollingClick(int number) {
  TSlot& slot = Slot(number);
  // Ticked without a file: the file is asked for, and without one the tick goes.
  if (slot.tick->isChecked() && !Exists(slot.file)) {
    btnScriptClick(number);
    // btnScriptClick has already run UpdateRules with the tick set, so the call below is needed to
    // disable the row again after the tick is dropped.
    if (!Exists(slot.file)) slot.tick->setChecked(false);
  }
  UpdateRules();
}

void TServiceFilesPage::btnScriptClick(int number) {
  TSlot& slot = Slot(number);
  // A copy is handed out, so a cancelled selection leaves the slot's path as it was. With no
  // SelectFile set, the click only refreshes the rules.
  std::string name = slot.file;
  if (SelectFile && SelectFile(slot.kind, name)) {
    slot.file = name;
    ShowFile(slot);
  }
  UpdateRules();
}

void TServiceFilesPage::EditGreeting(const TSlot& slot) {
  if (!Exists(slot.file)) return;
  // The user's editor by an argument vector; the desktop's own without one.
  if (MainWorkBlock.EditorPath.empty()) kx::OpenInNotepad(slot.file);
  else kx::ExecuteProgram(MainWorkBlock.EditorPath, {slot.file}, true, nullptr);
}

// Text files are spoken and other files are played as sound; an empty or missing file does
// nothing.
void TServiceFilesPage::bbPlay1Click(int number) {
  const std::string& file = Slot(number).file;
  if (!Exists(file)) return;
  if (kx::IsTextFile(file)) {
    // A previous stop leaves its request in this variable, and it has to be cleared before its
    // address is passed on, or the new speech would start with a stop already requested.
    speechStop_ = 0;
    kx::SpeakText(file, kx::ProgramPath, &speechStop_, CurrentLine);
    return;
  }
  WT_PlayVoice(file, 0);
  // The timer is needed only when the call has started a playlist.
  if (PlaylistActive) playlistTimer_->start();
}

// Takes the same text-or-sound decision as bbPlay1Click. Speech is asked to stop through the
// shared variable, while for sound the timer is halted first so that no further tick moves the
// playlist on.
void TServiceFilesPage::bbStop1Click(int number) {
  if (kx::IsTextFile(Slot(number).file)) {
    speechStop_ = kx::kSpeechStopRequest;
    return;
  }
  playlistTimer_->stop();
  WT_PlayVoice("", 0);
}

void TServiceFilesPage::bbCallScriptEdClick() {
  const std::string& script = Slot(kScript).file;
  // Without an existing script the editor is started with no arguments. Otherwise it gets the path
  // and the line number as two separate ones.
  std::vector<std::string> arguments;
  if (Exists(script)) arguments = {script, std::to_string(CurrentLine)};
  kx::ExecuteProgram(kx::ProgramPath + "scripted", arguments, true, nullptr);
}

void TServiceFilesPage::UpdateRules() {
  if (loading_) return;
  const bool voice = Holds(context_.voiceOn);
  // A row's field and buttons follow one flag, and buttons the row does not have are null and
  // skipped.
  auto follow = [](TSlot& slot, bool enabled) {
    slot.edit->setEnabled(enabled);
    slot.browse->setEnabled(enabled);
    for (QPushButton* b : {slot.playButton, slot.stopButton, slot.editButton})
      if (b) b->setEnabled(enabled);
  };
  // The greetings, the voice-message greeting, the mute sound and the script need the voice
  // functions; an unavailable greeting is unticked.
  for (int number : {kGreeting, kConcluding, kIntroWav, kMute, kScript}) {
    TSlot& slot = Slot(number);
    slot.tick->setEnabled(voice);
    // The mute sound, the voice-message reply and the script keep their ticks while disabled, so
    // they come back unchanged when the voice mode returns.
    if (!voice && (number == kGreeting || number == kConcluding)) slot.tick->setChecked(false);
    follow(slot, voice && slot.tick->isChecked());
  }
  // Reads the state the loop above has just given the greeting row, so it has to stay after the
  // loop. The mute counter below depends on its row in the same way.
  cbBreakReplIn->setEnabled(Slot(kGreeting).edit->isEnabled());
  for (QWidget* w : std::initializer_list<QWidget*>{seMuteRepl, findChild<QLabel*>("lb_seMuteRepl"),
                                                    findChild<QLabel*>("lb_seMuteRepl_unit")})
    w->setEnabled(Slot(kMute).edit->isEnabled());
  // The greeting before a fax: only when the program recognises the answer on outgoing calls and
  // the voice mode stays on while the fax is sent.
  auto* outBySoftware = window()->findChild<QCheckBox*>("cbOutSoftDetect");
  // Both boxes are looked up by name in the whole window and may be absent. A missing box does not
  // block the reply: only an unticked cbOutSoftDetect or a ticked cbSoftDetectOff does.
  auto* voiceOffForFax = window()->findChild<QCheckBox*>("cbSoftDetectOff");
  const bool introFax = voice && !WT_IsDataOnlyModem() && (!outBySoftware || outBySoftware->isChecked()) &&
                        !(voiceOffForFax && voiceOffForFax->isChecked());
  TSlot& fax = Slot(kIntroFax);
  fax.tick->setEnabled(introFax);
  // While the dialog is loading, those boxes may not have their values yet, so the tick is only
  // disabled then and not lost.
  if (!introFax && !Holds(context_.dialogLoading)) fax.tick->setChecked(false);
  follow(fax, introFax && fax.tick->isChecked());
  TSlot& polling = Slot(kPolling);
  const bool class2 = CurrentLineBlock.FaxClass == 2;
  polling.tick->setEnabled(!class2);
  follow(polling, !class2 && polling.tick->isChecked());
  // Depends on the path being filled in and not on the tick, so a script can be edited while it is
  // switched off.
  bbCallScriptEd->setEnabled(!Slot(kScript).file.empty() && !Holds(context_.voiceSwitchedOff));
}

}  // namespace movrafax
