#include "movrafax/settings/pages/line_devices_page.h"

#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "client/common/lang_sections.h"
#include "client/common/main_ini.h"
#include "movrafax/line_settings.h"
#include "movrafax/main_help.h"
#include "movrafax/modem_list.h"
#include "movrafax/settings/pages/chip_commands.h"
#include "movrafax/state_records.h"

namespace movrafax {

namespace {

using enum kx::LanguageSection;

const TControlText kTexts[] = {
    {"gbLineDirectOut", "Для исходящих звонков", "cpdDeviceOut", lsMovraFax},
    {"gbLineDirectIn", "Для входящих звонков", "cpdDeviceIn", lsMovraFax},
    {"gbLineDirectRec", "Для записи и пpослyшивания разговора", "cpdDeviceRec", lsMovraFax},
    {"lbSpeaker", "Модем не поддерживает режим спикерфона", "cpdNoSpPhone", lsMovraFax},
};

// The choice texts by tag 0, 6, 7, 4.
const TControlText kChoiceTexts[] = {
    {"", "Телефонная линия", "cpdLineDirect", lsMovraFax},
    {"", "Телефонная линия + телефон, подключенный к модему", "cpdLineAndPhone", lsMovraFax},
    {"", "Телефонная линия + динамик (звуковое устройство) модема", "cpdLineAndSpeaker", lsMovraFax},
    {"", "Спикерфон", "cpdSpeakerDirect", lsMovraFax},
};

// Which choices the chip's profile has commands for, in the order of the tags.
std::array<bool, 4> OfferedChoices(int32_t chip) {
  const TChipCommands c = ChipCommands(chip);
  return {c.line, c.phoneAndLine, c.speakerAndLine, c.speakerphone};
}

}  // namespace

TLineDevicesPage::TLineDevicesPage(const TPageContext& context, QWidget* parent) : TLinePage("shVoice3", context, parent) {
  groups_ = {TGroup{"LineDirectOut"}, TGroup{"LineDirectIn"}, TGroup{"LineDirectRec"}};
  for (TGroup& group : groups_) {
    group.box = new QGroupBox(this);
    group.box->setObjectName(QString("gb") + group.key);
    auto* layout = new QVBoxLayout(group.box);
    for (size_t i = 0; i < kTags.size(); ++i) {
      group.choices[i] = new QRadioButton(group.box);
      group.choices[i]->setObjectName(QString("rb%1%2").arg(group.key).arg(kTags[i]));
      layout->addWidget(group.choices[i]);
      if (kTags[i] != 0) connect(group.choices[i], &QRadioButton::clicked, this, [this] { RadioButton2Click(); });
    }
    pageLayout()->addWidget(group.box);
  }
  lbSpeaker = new QLabel(this);
  lbSpeaker->setObjectName("lbSpeaker");
  pageLayout()->addWidget(lbSpeaker);
  pageLayout()->addStretch(1);
}

std::span<const TControlText> TLineDevicesPage::Texts() const { return kTexts; }

void TLineDevicesPage::LoadPage() {
  for (TGroup& group : groups_) group.loaded = kx::ReadIniInteger(WT_VoiceSection(), group.key, 0);
  for (TGroup& group : groups_)
    for (size_t i = 0; i < kTags.size(); ++i) {
      const TControlText& t = kChoiceTexts[i];
      group.choices[i]->setText(PageText(t.text, t.key, t.section));
    }
  LoadLineDevices(true);
}

void TLineDevicesPage::LoadLineDevices(bool stored) {
  chip_ = CurrentLineBlock.ModemChip;
  const std::array<bool, 4> offered = OfferedChoices(chip_);
  for (TGroup& group : groups_) {
    const int32_t value = stored ? group.loaded : 0;
    ClearChoices({group.choices[0], group.choices[1], group.choices[2], group.choices[3]});
    for (size_t i = 0; i < kTags.size(); ++i) {
      group.choices[i]->setEnabled(offered[i]);
      if (offered[i] && kTags[i] == value) group.choices[i]->setChecked(true);
    }
  }
}

int32_t TLineDevicesPage::Chosen(const TGroup& group, int32_t otherwise) {
  for (size_t i = 0; i < kTags.size(); ++i)
    if (group.choices[i]->isChecked()) return kTags[i];
  return otherwise;
}

bool TLineDevicesPage::SavePage(TSettingsBatch& batch) {
  for (const TGroup& group : groups_) batch.Int(WT_VoiceSection(), group.key, group.loaded, Chosen(group, group.loaded));
  return true;
}

void TLineDevicesPage::PageSaved() {
  for (TGroup& group : groups_) group.loaded = Chosen(group, group.loaded);
}

void TLineDevicesPage::RadioButton2Click() {
  // A device beside the line needs explaining once: the first such choice the user makes on the
  // page in this dialog opens its help.
  if (voiceDevicesHelpShown_ || !isVisible()) return;
  voiceDevicesHelpShown_ = true;
  ApplicationHelp(kHelpContextPopup, kHelpVoiceDevices);
}

void TLineDevicesPage::UpdateRules() {
  lbSpeaker->setVisible(!WT_ModemHasFeature(kModemSpeakerControls));
  if (chip_ >= 0 && CurrentLineBlock.ModemChip != chip_) LoadLineDevices(false);
}

}  // namespace movrafax
