/*
 * Edits the general options for sending, which are spread over several settings sections and two
 * packed option words. LoadSendGeneral and SaveSendGeneral move the plain values between the
 * settings and a TSendGeneral and don't touch the controls; the page adds the controls and the
 * voice bit. SavePage queues the differences from what LoadPage remembered. PageSaved then renews
 * that baseline and copies the values into Settings and CurrentLineBlock. In both option words one
 * bit is changed and the others must be kept.
 */
#include "movrafax/settings/pages/page_send_general.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "client/common/lang_qt.h"
#include "client/common/lang_sections.h"
#include "client/common/main_ini.h"
#include "movrafax/line_settings.h"
#include "movrafax/program_settings.h"
#include "movrafax/state_records.h"

namespace movrafax {

namespace {

using enum kx::LanguageSection;

// Bit of the line's voice sending word: a DTMF "*" from the called party ends the greeting.
constexpr int32_t kSendBreakRepl = 0x4000;

// The append-files box is missing here because its text has a %s to fill in, which DefNames does
// separately.
const TControlText kTexts[] = {
    {"cbBreakReplOut", "Прерывать реплику автоответчика при получении команды DTMF *", "cpdBreakReplOut", lsMovraFax},
    {"rgSendMode", "Для подготовки сообщений использовать", "cpdTrMode", lsMovraFax},
    {"rgSendMode_0", "Мастер подготовки сообщения", "cSendW", lsMovraFax},
    {"rgSendMode_1", "Окно передачи сообщения", "cpdTrMode1", lsMovraFax},
    {"lb_sedWaitAnswer", "Время ожидания ответа абонента, с", "cpdWaiting", lsMovraFax},
    {"cbDelAfterSend", "Подтверждать удаление временных файлов", "cpdDelAfterSend", lsMovraFax},
    {"cbAutoShutDown", "Закрывать программу после сеанса связи", "cpdAutoShutDown", lsMovraFax},
    {"cbSaveAddr", "Сохранять данные последней передачи", "cpdSaveAddr", lsMovraFax},
};

}  // namespace

TSendGeneral LoadSendGeneral() {
  TSendGeneral v;
  v.AutoShutDown = kx::ReadIniBool("Send", "AutoShutDown", true);
  v.AppendNewFile = kx::ReadIniBool("Send", "AppendNewFile", true);
  v.SaveAddr = kx::ReadIniBool("History", "SaveAddr", true);
  v.UseWizard = kx::ReadIniBool("History", "UseWizard", true);
  v.WaitAnswer = kx::ReadIniInteger(WT_SendSection(), "WaitAnswer", 50);
  // The stored bit has the opposite sense to the field: set means no question, so it is negated on
  // reading and again on each write.
  v.AskBeforeDelete = !(kx::ReadIniInteger(WT_SendSection(), "Options", 6) & kSendNoDeleteQuestion);
  return v;
}

// Options is a word of several flags that may already be waiting in the batch with other changes.
// In that case the bit is altered inside the waiting value, so those changes survive.
void StoreDeleteQuestionBit(bool ask, TSettingsBatch& batch) {
  const auto withBit = [ask](int32_t options) { return ask ? options & ~kSendNoDeleteQuestion : options | kSendNoDeleteQuestion; };
  if (TSettingsBatch::TEntry* entry = batch.Find(WT_SendSection(), "Options")) {
    entry->current = std::to_string(withBit(std::atoi(entry->current.c_str())));
    return;
  }
  // With nothing queued, the word is read afresh, so the other flags are kept as they stand now,
  // not as they were when the page was loaded.
  const int32_t options = kx::ReadIniInteger(WT_SendSection(), "Options", 6);
  batch.Int(WT_SendSection(), "Options", options, withBit(options));
}

// Takes both states as arguments and reads no controls, so it works without a page.
void SaveSendGeneral(const TSendGeneral& loaded, const TSendGeneral& current, TSettingsBatch& batch) {
  batch.Bool("Send", "AutoShutDown", loaded.AutoShutDown, current.AutoShutDown);
  batch.Bool("Send", "AppendNewFile", loaded.AppendNewFile, current.AppendNewFile);
  batch.Bool("History", "SaveAddr", loaded.SaveAddr, current.SaveAddr);
  batch.Bool("History", "UseWizard", loaded.UseWizard, current.UseWizard);
  batch.Int(WT_SendSection(), "WaitAnswer", loaded.WaitAnswer, current.WaitAnswer);
  // The model's value goes to the file at every save.
  batch.Always("Send", "RecAnswer", Settings.RecordAnswer ? "1" : "0");
  StoreDeleteQuestionBit(current.AskBeforeDelete, batch);
}

TPageSendGeneral::TPageSendGeneral(QWidget* parent) : TSettingsPage("shTr0", parent) {
  auto* outer = new QVBoxLayout(this);
  auto* group = new QGroupBox(this);
  group->setObjectName("rgSendMode");
  auto* g = new QVBoxLayout(group);
  // Radio buttons with the same parent exclude each other, so the group box as parent is what ties
  // these two together.
  rbWizard = new QRadioButton(group);
  rbWizard->setObjectName("rgSendMode_0");
  rbSendWindow = new QRadioButton(group);
  rbSendWindow->setObjectName("rgSendMode_1");
  g->addWidget(rbWizard);
  g->addWidget(rbSendWindow);
  outer->addWidget(group);
  // The range of 0 to 240 also ensures that the later cast to int16_t in PageSaved loses nothing.
  sedWaitAnswer = AddSpin(outer, "sedWaitAnswer", 0, 240);
  cbDelAfterSend = Add<QCheckBox>(outer, "cbDelAfterSend");
  cbAutoShutDown = Add<QCheckBox>(outer, "cbAutoShutDown");
  cbSaveAddr = Add<QCheckBox>(outer, "cbSaveAddr");
  cbAppendFiles = Add<QCheckBox>(outer, "cbAppendFiles");
  cbBreakReplOut = Add<QCheckBox>(outer, "cbBreakReplOut");
  outer->addStretch(1);
}

void TPageSendGeneral::DefNames() {
  ApplyTexts(kTexts);
  cbAppendFiles->setText(kx::LangText("Создавать пакет сообщений при повторной печати на принтер %s", "cpdAppFiles",
                                      lsMovraFax)
                             .replace("%s", "MovraFax"));
}

void TPageSendGeneral::LoadPage() {
  loaded_ = LoadSendGeneral();
  (loaded_.UseWizard ? rbWizard : rbSendWindow)->setChecked(true);
  sedWaitAnswer->setValue(loaded_.WaitAnswer);
  cbDelAfterSend->setChecked(loaded_.AskBeforeDelete);
  cbAutoShutDown->setChecked(loaded_.AutoShutDown);
  cbSaveAddr->setChecked(loaded_.SaveAddr);
  cbAppendFiles->setChecked(loaded_.AppendNewFile);
  // The whole word is remembered, not just the bit, since the save and PageSaved both work from
  // it. The fallback 0x5804 contains 0x4000, so the box is ticked when the key is absent.
  loadedVoiceSend_ = kx::ReadIniInteger(WT_VoiceSection(), "VoiceSend", 0x5804);
  cbBreakReplOut->setChecked(loadedVoiceSend_ & kSendBreakRepl);
}

// The voice bit has no field in TSendGeneral; SavePage and PageSaved read its check box
// themselves.
TSendGeneral TPageSendGeneral::ControlValues() const {
  TSendGeneral v;
  v.UseWizard = rbWizard->isChecked();
  v.WaitAnswer = sedWaitAnswer->value();
  v.AskBeforeDelete = cbDelAfterSend->isChecked();
  v.AutoShutDown = cbAutoShutDown->isChecked();
  v.SaveAddr = cbSaveAddr->isChecked();
  v.AppendNewFile = cbAppendFiles->isChecked();
  return v;
}

bool TPageSendGeneral::SavePage(TSettingsBatch& batch) {
  SaveSendGeneral(loaded_, ControlValues(), batch);
  // Passes the mask along with the new bit, which limits the change to that bit of the word.
  batch.Bits(WT_VoiceSection(), "VoiceSend", loadedVoiceSend_, kSendBreakRepl, cbBreakReplOut->isChecked() ? kSendBreakRepl : 0);
  return true;
}

void TPageSendGeneral::PageSaved() {
  loaded_ = ControlValues();
  const int32_t breakBit = cbBreakReplOut->isChecked() ? kSendBreakRepl : 0;
  // Clears the bit, then sets it from the box: 0x5804 unticked becomes 0x1804, and ticking it
  // again gives back 0x5804.
  loadedVoiceSend_ = (loadedVoiceSend_ & ~kSendBreakRepl) | breakBit;
  // The line's word is patched from its own value, not overwritten with the loaded one, so its
  // other bits stay as they are.
  CurrentLineBlock.VoiceSend = static_cast<uint16_t>((CurrentLineBlock.VoiceSend & ~kSendBreakRepl) | breakBit);
  // The model writes these again on its own saves: it must hold what the page stored.
  Settings.UseWizard = loaded_.UseWizard;
  Settings.AutoShutDown = loaded_.AutoShutDown;
  Settings.SaveAddress = loaded_.SaveAddr;
  Settings.AppendNewFile = loaded_.AppendNewFile;
  CurrentLineBlock.WaitAnswer = static_cast<int16_t>(loaded_.WaitAnswer);
  // The inverted flag once more: asking before deletion clears the bit, not asking sets it, and
  // the remaining send options are untouched.
  CurrentLineBlock.SendOptions = static_cast<uint16_t>(loaded_.AskBeforeDelete ? CurrentLineBlock.SendOptions & ~kSendNoDeleteQuestion
                                                                               : CurrentLineBlock.SendOptions | kSendNoDeleteQuestion);
}

}  // namespace movrafax
