/*
 * Shows two check boxes whose settings live in different ini sections, and keeps the loaded values
 * to pass to the batch as the old ones. The Caller ID box also depends on the voice functions, a
 * rule applied on each load and whenever UpdateRules is called.
 */
#include "movrafax/settings/pages/manual_receive_page.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include "client/common/lang_sections.h"
#include "client/common/main_ini.h"
#include "movrafax/line_settings.h"

namespace movrafax {

namespace {

using enum kx::LanguageSection;

const TControlText kTexts[] = {
    {"cbOpenManRecFile", "Открывать принятый факс после приема", "cpdOpenRecFile", lsMovraFax},
    {"cbAONManual", "Фоpмиpовать запpос АОH пpи снятии модемом трубки", "cpdAONManual", lsMovraFax},
};

}  // namespace

TManualReceivePage::TManualReceivePage(const TPageContext& context, QWidget* parent)
    : TLinePage("shRec0", context, parent) {
  cbOpenManRecFile = AddCheck("cbOpenManRecFile");
  cbAONManual = AddCheck("cbAONManual");
  pageLayout()->addStretch(1);
}

std::span<const TControlText> TManualReceivePage::Texts() const { return kTexts; }

void TManualReceivePage::LoadPage() {
  loadedOpenManRecFile_ = kx::ReadIniBool(WT_ReceiveSection(), "OpenManRecFile", true);
  loadedAonManual_ = kx::ReadIniBool(WT_MovraDrvSection(), "AONManual", true);
  cbOpenManRecFile->setChecked(loadedOpenManRecFile_);
  cbAONManual->setChecked(loadedAonManual_);
  UpdateRules();
}

bool TManualReceivePage::SavePage(TSettingsBatch& batch) {
  batch.Bool(WT_ReceiveSection(), "OpenManRecFile", loadedOpenManRecFile_, cbOpenManRecFile->isChecked());
  batch.Bool(WT_MovraDrvSection(), "AONManual", loadedAonManual_, cbAONManual->isChecked());
  return true;
}

void TManualReceivePage::PageSaved() {
  loadedOpenManRecFile_ = cbOpenManRecFile->isChecked();
  loadedAonManual_ = cbAONManual->isChecked();
  // The shared variable changes only here, after the save, and not while the user is still
  // clicking.
  AonManual = loadedAonManual_;
}

// With no voiceOn callback the voice functions count as on.
void TManualReceivePage::UpdateRules() {
  // Everything here but the opening of the fax needs the voice functions.
  const bool voice = !context_.voiceOn || context_.voiceOn();
  cbAONManual->setEnabled(voice);
  // The box is not ticked again when voice returns. A loaded true is therefore saved as false if
  // voice is off, even if the user never touched the box.
  if (!voice) cbAONManual->setChecked(false);
}

}  // namespace movrafax
