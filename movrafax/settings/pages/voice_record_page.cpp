#include "movrafax/settings/pages/voice_record_page.h"

#include <QCheckBox>
#include <QSpinBox>
#include <QVBoxLayout>

#include "client/common/lang_sections.h"
#include "client/common/main_ini.h"
#include "movrafax/line_settings.h"
#include "movrafax/program_settings.h"

namespace movrafax {

namespace {

using enum kx::LanguageSection;

const TControlText kTexts[] = {
    {"lb_seHour", "Записывать разговор не более", "cpdTimeLimit", lsMovraFax},
    {"lb_seHour_unit", "ч", "cpdHours", lsMovraFax},
    {"lb_seMinutes_unit", "мин", "cpdMinutes", lsMovraFax},
    {"cbRecordAfterDial", "Начинать запись разговора после соединения", "cpdRecordAfterDial", lsMovraFax},
};

}  // namespace

TVoiceRecordPage::TVoiceRecordPage(const TPageContext& context, QWidget* parent) : TLinePage("shVoice4", context, parent) {
  seHour = AddSpinRow("seHour", 0, 99);
  seMinutes = AddSpinRow("seMinutes", 0, 59);
  cbRecordAfterDial = AddCheck("cbRecordAfterDial");
  pageLayout()->addStretch(1);
}

std::span<const TControlText> TVoiceRecordPage::Texts() const { return kTexts; }

void TVoiceRecordPage::LoadPage() {
  loadedHours_ = kx::ReadIniInteger("Voice", "Hours", 0);
  loadedMinutes_ = kx::ReadIniInteger("Voice", "Minutes", 30);
  loadedAfterDial_ = kx::ReadIniBool(WT_MovraDrvSection(), "RecordAfterDial", false);
  seHour->setValue(loadedHours_);
  seMinutes->setValue(loadedMinutes_);
  cbRecordAfterDial->setChecked(loadedAfterDial_);
}

bool TVoiceRecordPage::SavePage(TSettingsBatch& batch) {
  batch.Int("Voice", "Hours", loadedHours_, seHour->value());
  batch.Int("Voice", "Minutes", loadedMinutes_, seMinutes->value());
  batch.Bool(WT_MovraDrvSection(), "RecordAfterDial", loadedAfterDial_, cbRecordAfterDial->isChecked());
  return true;
}

void TVoiceRecordPage::PageSaved() {
  loadedHours_ = seHour->value();
  loadedMinutes_ = seMinutes->value();
  loadedAfterDial_ = cbRecordAfterDial->isChecked();
  // The main window stores these too: it takes the values stored here.
  Settings.VoiceHours = loadedHours_;
  Settings.VoiceMinutes = loadedMinutes_;
}

}  // namespace movrafax
