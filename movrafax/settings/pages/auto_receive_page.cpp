/*
 * Edits when the line answers a call by itself and how it records the caller. The ring counts are
 * stored with the toll saver's rings included but shown without them, so LoadPage subtracts and
 * Current() adds. The tone setting is kept in three places, a key of its own and a bit in each of
 * two voice words, which SavePage and PageSaved keep in step. PageSaved also copies stored values
 * into the running program's records, and UpdateRules clears choices that the voice functions or
 * the script editor do not allow.
 */
#include "movrafax/settings/pages/auto_receive_page.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include "client/common/lang_sections.h"
#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "movrafax/line_settings.h"
#include "movrafax/program_settings.h"
#include "movrafax/state_records.h"

namespace movrafax {

namespace {

using enum kx::LanguageSection;

// The tone before the caller's message, in both words of the line's voice bits.
constexpr int32_t kToneBit = 0x0100;

// The toll saver takes this many rings off while the log book holds a new message.
constexpr int32_t kTollSaverRings = 2;

const TControlText kTexts[] = {
    {"lb_edRings", "Отвечать на", "cpdAnswerOn", lsMovraFax},
    {"lb_edRings_unit", "звонок", "cpdNRings1", lsMovraFax},
    {"lb_edRingsAlt", "Отвечать на", "cpdAnswerOn", lsMovraFax},
    {"lb_edRingsAlt_unit", "звонок в остальное время", "cpdNRingAtl", lsMovraFax},
    {"cbTollSaver", "Режим Toll Saver", "cpdTSMode", lsMovraFax},
    {"lb_seWaitRingResetTime", "Переинициализировать модем при отсутствии звонков каждые", "clbWaitRingResetTime", lsMovraFax},
    {"lb_seWaitRingResetTime_unit", "мин", "cMin", lsCommon},
    {"gbWrite", "Запись", "cpdWrite", lsMovraFax},
    {"lb_seRecTime", "Не более", "cpdMaxTime", lsMovraFax},
    {"lb_seRecTime_unit", "с", "cSec", lsCommon},
    {"lb_seMinRecTime", "Не менее", "cpdMinTime", lsMovraFax},
    {"lb_seMinRecTime_unit", "с", "cSec", lsCommon},
    {"cbTone", "Тональный сигнал перед записью ответа", "cpdTone", lsMovraFax},
    {"cbSyncReplOff", "Отключать синхронное воспроизведение до окончания реплики автоответчика", "cpdSyncReplOff", lsMovraFax},
    {"cbDirectToScript", "Сразу переходить к дистанционному управлению автоответчиком", "cpdDirectToScript", lsMovraFax},
    {"lb_seWithoutAonPause", "Пауза перед воспроизведением реплики автоответчика при выключенном АОНе, с", "clbWithoutAonPause", lsMovraFax},
    {"cbOpenAutoRecFile", "Открывать принятый факс после приема", "cpdOpenRecFax", lsMovraFax},
};

}  // namespace

TAutoReceivePage::TAutoReceivePage(const TPageContext& context, QWidget* parent)
    : TLinePage("shRec1", context, parent) {
  edRings = AddSpinRow("edRings", 1, 100);
  edRingsAlt = AddSpinRow("edRingsAlt", 1, 100);
  cbTollSaver = AddCheck("cbTollSaver");
  // Has no row in kTexts, because its text contains a number and is built by
  // UpdateTollSaverCaption.
  lbTollSaver = new QLabel(this);
  lbTollSaver->setObjectName("lbTollSaver");
  pageLayout()->addWidget(lbTollSaver);
  seWaitRingResetTime = AddSpinRow("seWaitRingResetTime", 0, 9999);
  auto* write = new QGroupBox(this);
  write->setObjectName("gbWrite");
  auto* writeLayout = new QVBoxLayout(write);
  seRecTime = AddSpinRow("seRecTime", 0, 9999, 5, writeLayout);
  seMinRecTime = AddSpinRow("seMinRecTime", 0, 9999, 5, writeLayout);
  pageLayout()->addWidget(write);
  cbTone = AddCheck("cbTone");
  cbSyncReplOff = AddCheck("cbSyncReplOff");
  cbDirectToScript = AddCheck("cbDirectToScript");
  seWithoutAonPause = AddSpinRow("seWithoutAonPause", 0, 100);
  cbOpenAutoRecFile = AddCheck("cbOpenAutoRecFile");
  // Hidden and unchecked at each load; SavePage writes "0" for it without reading the box.
  cbOpenAutoRecFile->hide();
  pageLayout()->addStretch(1);
  connect(edRings, &QSpinBox::valueChanged, this, [this] { edRingsChange(); });
  connect(edRingsAlt, &QSpinBox::valueChanged, this, [this] { UpdateTollSaverCaption(); });
  connect(cbTollSaver, &QCheckBox::toggled, this, [this] { cbTollSaverClick(); });
}

std::span<const TControlText> TAutoReceivePage::Texts() const { return kTexts; }

// loading_ only holds back the warning about the first ring; the caption still follows the edits
// while they are filled.
void TAutoReceivePage::LoadPage() {
  loading_ = true;
  const std::string receive = WT_ReceiveSection();
  const std::string drv = WT_MovraDrvSection();
  TValues& v = loaded_;
  // The raw text is kept beside the parsed counts, so that it can be stored back unchanged when
  // the counts are not edited.
  v.RingsText = kx::ReadIniString(receive, "Rings", "2");
  WT_ParseRings(v.RingsText, v.Rings, v.AltRings, v.RingGraph);
  // The stored counts already include this number: Rings 4 with TollSaver 2 shows 2 in the edit.
  // The lower bound of 1 covers a count no larger than the toll saver's part.
  v.TollSaver = kx::ReadIniInteger(receive, "TollSaver", 0);
  v.WaitRingResetTime = kx::ReadIniInteger(receive, "WaitRingResetTime", 60);
  v.RecTime = kx::ReadIniInteger(receive, "RecTime", 30);
  v.MinRecTime = kx::ReadIniInteger(drv, "MinRecTime", 4);
  v.SyncReplOff = kx::ReadIniBool(drv, "SyncReplOff", false);
  v.WithoutAonPause = kx::ReadIniInteger(drv, "WithoutAonPause", 2);
  v.DirectToScript = kx::ReadIniBool(WT_ReceiveSection(), "DirectToScript", false);
  v.Tone = kx::ReadIniBool("Voice", "ToneBeforeRecord", true);
  v.AnswerMode = kx::ReadIniInteger(WT_VoiceSection(), "AnswerMode", 0x7815);
  v.VoiceSend = kx::ReadIniInteger(WT_VoiceSection(), "VoiceSend", 0x5804);
  // The edits show the count the line answers on when the toll saver takes nothing off.
  edRings->setValue(std::max(1, v.Rings - v.TollSaver));
  edRingsAlt->setValue(std::max(1, v.AltRings - v.TollSaver));
  cbTollSaver->setChecked(v.TollSaver != 0);
  seWaitRingResetTime->setValue(v.WaitRingResetTime);
  seRecTime->setValue(v.RecTime);
  seMinRecTime->setValue(v.MinRecTime);
  // With voice switched off the box is shown unchecked even if the stored setting is on.
  cbTone->setChecked(v.Tone && !Holds(context_.voiceSwitchedOff));
  cbSyncReplOff->setChecked(v.SyncReplOff);
  // Kept only while the script editor's button is enabled (the rules after the load).
  cbDirectToScript->setChecked(v.DirectToScript);
  seWithoutAonPause->setValue(v.WithoutAonPause);
  cbOpenAutoRecFile->setChecked(false);
  loading_ = false;
  // Needed although the edits' signals call it too: a spin box set to the value it already has
  // sends no signal.
  UpdateTollSaverCaption();
  UpdateRules();
}

// Starts from loaded_, so values without a control, such as RingGraph and the two voice words,
// pass through unchanged.
TAutoReceivePage::TValues TAutoReceivePage::Current() const {
  TValues v = loaded_;
  v.TollSaver = cbTollSaver->isChecked() ? kTollSaverRings : 0;
  // The reverse of the subtraction at load: 3 in the edit with the toll saver on is stored as 5,
  // and with it off as 3.
  v.Rings = edRings->value() + v.TollSaver;
  // Without a graph the second count means nothing; it stays as stored.
  if (v.RingGraph > 0) v.AltRings = edRingsAlt->value() + v.TollSaver;
  // The text is made anew only for changed counts; otherwise the stored spelling stays. Switching
  // the toll saver on counts as a change, since it raises Rings by 2.
  if (v.Rings != loaded_.Rings || v.AltRings != loaded_.AltRings)
    v.RingsText = WT_MakeRings(v.Rings, v.AltRings, v.RingGraph);
  v.WaitRingResetTime = seWaitRingResetTime->value();
  v.RecTime = seRecTime->value();
  v.MinRecTime = seMinRecTime->value();
  v.SyncReplOff = cbSyncReplOff->isChecked();
  v.WithoutAonPause = seWithoutAonPause->value();
  v.DirectToScript = cbDirectToScript->isChecked();
  v.Tone = cbTone->isChecked();
  return v;
}

bool TAutoReceivePage::SavePage(TSettingsBatch& batch) {
  const TValues v = Current();
  const std::string receive = WT_ReceiveSection();
  const std::string drv = WT_MovraDrvSection();
  batch.Text(receive, "Rings", loaded_.RingsText, v.RingsText);
  batch.Int(receive, "TollSaver", loaded_.TollSaver, v.TollSaver);
  batch.Int(receive, "WaitRingResetTime", loaded_.WaitRingResetTime, v.WaitRingResetTime);
  batch.Int(receive, "RecTime", loaded_.RecTime, v.RecTime);
  batch.Always(receive, "OpenAutoRecFile", "0");
  batch.Int(drv, "MinRecTime", loaded_.MinRecTime, v.MinRecTime);
  batch.Bool(drv, "SyncReplOff", loaded_.SyncReplOff, v.SyncReplOff);
  batch.Int(drv, "WithoutAonPause", loaded_.WithoutAonPause, v.WithoutAonPause);
  batch.Bool(receive, "DirectToScript", loaded_.DirectToScript, v.DirectToScript);
  batch.Bool("Voice", "ToneBeforeRecord", loaded_.Tone, v.Tone);
  // The mask limits the change to the tone's bit in both words, whose other bits are not edited on
  // this page.
  const int32_t tone = v.Tone ? kToneBit : 0;
  batch.Bits(WT_VoiceSection(), "AnswerMode", loaded_.AnswerMode, kToneBit, tone);
  batch.Bits(WT_VoiceSection(), "VoiceSend", loaded_.VoiceSend, kToneBit, tone);
  return true;
}

// Runs after the values are stored and brings the program's own copies up to date.
void TAutoReceivePage::PageSaved() {
  loaded_ = Current();
  // A line without a GUI record is simply passed over.
  if (TPerLineGuiRecord* line = PerLineGui(CurrentLine)) line->DirectToScript = loaded_.DirectToScript;
  CurrentLineBlock.Rings = loaded_.Rings;
  CurrentLineBlock.AltRings = loaded_.AltRings;
  RecTime = loaded_.RecTime;
  // The main window writes its copy back at close: it must hold what was stored.
  Settings.ToneBeforeRecord = loaded_.Tone;
  // Current() took both words from the old baseline, so the bit has to be set here: 0x7815 with
  // the tone on becomes 0x7915. The line block's words are changed in place, not copied from
  // loaded_, which keeps their other bits as the program has them.
  const int32_t tone = loaded_.Tone ? kToneBit : 0;
  loaded_.AnswerMode = (loaded_.AnswerMode & ~kToneBit) | tone;
  loaded_.VoiceSend = (loaded_.VoiceSend & ~kToneBit) | tone;
  CurrentLineBlock.AnswerMode = static_cast<uint16_t>((CurrentLineBlock.AnswerMode & ~kToneBit) | tone);
  CurrentLineBlock.VoiceSend = static_cast<uint16_t>((CurrentLineBlock.VoiceSend & ~kToneBit) | tone);
}

// The base class sets the captions from the table; the toll saver's text has to be made again
// after that to follow the language.
void TAutoReceivePage::DefNames() {
  TLinePage::DefNames();
  UpdateTollSaverCaption();
}

void TAutoReceivePage::UpdateRules() {
  // Without a voiceOn callback the voice functions count as present.
  const bool voice = !context_.voiceOn || context_.voiceOn();
  for (QWidget* control : {static_cast<QWidget*>(findChild<QGroupBox*>("gbWrite")), static_cast<QWidget*>(seRecTime),
                           static_cast<QWidget*>(seMinRecTime)})
    control->setEnabled(voice);
  // These boxes are cleared, not just greyed, so a save without voice stores them as off; they are
  // not ticked again when voice returns.
  for (QCheckBox* box : {cbTone, cbSyncReplOff}) {
    box->setEnabled(voice);
    if (!voice) box->setChecked(false);
  }
  seWithoutAonPause->setEnabled(voice);
  findChild<QLabel*>("lb_seWithoutAonPause")->setEnabled(voice);
  // Straight to remote control: with an answering script to edit, as its editor's button says.
  auto* scriptEditor = window()->findChild<QWidget*>("bbCallScriptEd");
  const bool script = scriptEditor && scriptEditor->isEnabled();
  cbDirectToScript->setEnabled(script);
  // While the dialog is loading, the stored tick survives a disabled button; a later run of the
  // rules clears it if the button is still disabled.
  if (!script && !Holds(context_.dialogLoading)) cbDirectToScript->setChecked(false);
  // Taken from the loaded value, as nothing on this page edits the graph; the second count is open
  // only when there is one.
  const bool graph = loaded_.RingGraph > 0;
  for (const char* name : {"edRingsAlt", "lb_edRingsAlt", "lb_edRingsAlt_unit"}) findChild<QWidget*>(name)->setEnabled(graph);
}

// Warns when the user arrives at 1, unless 1 is what the page showed after loading. With Rings 3
// and TollSaver 2 loaded the edit began at 1, so going to 2 and back brings no message; with Rings
// 2 and no toll saver it does.
void TAutoReceivePage::edRingsChange() {
  UpdateTollSaverCaption();
  if (loading_) return;
  if (edRings->value() == 1 && edRings->value() != std::max(1, loaded_.Rings - loaded_.TollSaver))
    kx::ShowWarningMsg(kx::GetLangConst(
        "Вы yстановили автоматический ответ после пеpвого звонка. Это значение следyет использовать с большой "
        "остоpожностью. Некотоpые модемы неспособны коppектно отвечать после пеpвого звонка.",
        "mesFirstRing", lsMovraFax));
}

void TAutoReceivePage::cbTollSaverClick() { lbTollSaver->setEnabled(cbTollSaver->isChecked()); }

// The number is the edit's count plus 2, so 2 rings read as 4. It is worked out even with the toll
// saver off, when the label is only greyed. A translated text must keep its %s, or the number is
// not shown.
void TAutoReceivePage::UpdateTollSaverCaption() {
  QString text = PageText("При отсутствии новых сообщений программа будет отвечать на %s звонок", "cpdTSCap", lsMovraFax);
  text.replace("%s", QString::number(edRings->value() + kTollSaverRings));
  lbTollSaver->setText(text);
  lbTollSaver->setEnabled(cbTollSaver->isChecked());
}

}  // namespace movrafax
