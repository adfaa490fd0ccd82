#include "movrafax/settings/pages/snoop_display_page.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include "client/common/lang_sections.h"
#include "client/common/main_ini.h"
#include "movrafax/line_settings.h"

namespace movrafax {

namespace {

using enum kx::LanguageSection;

const TControlText kTexts[] = {
    {"cbShowAONPanelIn", "Показывать данные звонящего при входящем звонке", "cpdShowAonIn", lsMovraFax},
    {"cbShowAONPanelOut", "Показывать набранный номер при исходящем звонке", "cpdShowAonOut", lsMovraFax},
    {"cbSpeakAONIn", "Озвучивать номер входящего звонка", "cpdSpeakAonIn", lsMovraFax},
    {"cbSpeakAONOut", "Озвучивать номер исходящего звонка", "cpdSpeakAonOut", lsMovraFax},
};

}  // namespace

TSnoopDisplayPage::TSnoopDisplayPage(const TPageContext& context, QWidget* parent) : TLinePage("shSnoop4", context, parent) {
  cbShowAONPanelIn = AddCheck("cbShowAONPanelIn");
  cbShowAONPanelOut = AddCheck("cbShowAONPanelOut");
  cbSpeakAONIn = AddCheck("cbSpeakAONIn");
  cbSpeakAONOut = AddCheck("cbSpeakAONOut");
  pageLayout()->addStretch(1);
}

std::span<const TControlText> TSnoopDisplayPage::Texts() const { return kTexts; }

void TSnoopDisplayPage::LoadPage() {
  loadedShow_ = kx::ReadIniInteger(WT_SnoopSection(), "ShowAonPanel", 1);
  loadedSpeak_ = kx::ReadIniInteger(WT_SnoopSection(), "SpeakAon", 1);
  cbShowAONPanelIn->setChecked(loadedShow_ & 1);
  cbShowAONPanelOut->setChecked(loadedShow_ & 2);
  cbSpeakAONIn->setChecked(loadedSpeak_ & 1);
  cbSpeakAONOut->setChecked(loadedSpeak_ & 2);
}

int32_t TSnoopDisplayPage::Bits(QCheckBox* in, QCheckBox* out) const {
  return (in->isChecked() ? 1 : 0) + (out->isChecked() ? 2 : 0);
}

bool TSnoopDisplayPage::SavePage(TSettingsBatch& batch) {
  batch.Int(WT_SnoopSection(), "ShowAonPanel", loadedShow_, Bits(cbShowAONPanelIn, cbShowAONPanelOut));
  batch.Int(WT_SnoopSection(), "SpeakAon", loadedSpeak_, Bits(cbSpeakAONIn, cbSpeakAONOut));
  return true;
}

void TSnoopDisplayPage::PageSaved() {
  loadedShow_ = Bits(cbShowAONPanelIn, cbShowAONPanelOut);
  loadedSpeak_ = Bits(cbSpeakAONIn, cbSpeakAONOut);
}

}  // namespace movrafax
