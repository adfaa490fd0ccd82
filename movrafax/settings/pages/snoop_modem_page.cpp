#include "movrafax/settings/pages/snoop_modem_page.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "client/common/lang_sections.h"
#include "client/common/main_ini.h"
#include "movrafax/line_settings.h"

namespace movrafax {

namespace {

using enum kx::LanguageSection;

const TControlText kTexts[] = {
    {"rbSNOOP_FullControl", "Полное управление модемом программой", "csnFull", lsMovraFax},
    {"rbSNOOP_TAPIControl", "Управление модемом через TAPI", "csnTAPI", lsMovraFax},
    {"cbSNOOP_ResetRegister", "Переопределять параметры модема в реестре", "cpdSnoopResetRegister", lsMovraFax},
    {"cbSNOOP_ModemHook", "Учитывать только сообщения модема о снятии и опускании трубки", "csnModemHook", lsMovraFax},
    {"cbSNOOP_OnHook", "Скрытое подключение", "csnOnHook", lsMovraFax},
    {"cbSNOOP_ONLYLOCALPHONE", "Только телефон, подключенный к модему", "cpdSnoopOnlyLocalPhone", lsMovraFax},
    {"lb_seBlockingT1", "Не прекращать запись, если трубка опущена меньше чем на", "cpdBlockingT1", lsMovraFax},
    {"lb_seBlockingT1_unit", "мс", "cMs", lsCommon},
    {"lb_seBlockingT2", "и в течение этого времени не было набора", "cpdBlockingT2", lsMovraFax},
    {"lb_seBlockingT2_unit", "мс", "cMs", lsCommon},
    {"lb_seBlockingT3", "Задержка переинициализации модема", "cpdBlockingT3", lsMovraFax},
    {"lb_seBlockingT3_unit", "мс", "cMs", lsCommon},
};

constexpr uint32_t kFullControl = 0x10000, kResetRegister = 0x20000, kModemHook = 0x40000, kOnHook = 0x100000,
                   kOnlyLocalPhone = 0x2000000;

}  // namespace

TSnoopModemPage::TSnoopModemPage(const TPageContext& context, TSnoopMode& mode, QWidget* parent)
    : TLinePage("shSnoop3", context, parent), mode_(mode) {
  for (auto [radio, name] : {std::pair{&rbSNOOP_FullControl, "rbSNOOP_FullControl"},
                             std::pair{&rbSNOOP_TAPIControl, "rbSNOOP_TAPIControl"}}) {
    *radio = new QRadioButton(this);
    (*radio)->setObjectName(name);
    pageLayout()->addWidget(*radio);
    connect(*radio, &QRadioButton::toggled, this, [this] { rbSNOOP_FullControlClick(); });
  }
  cbSNOOP_ResetRegister = AddCheck("cbSNOOP_ResetRegister");
  cbSNOOP_ModemHook = AddCheck("cbSNOOP_ModemHook");
  cbSNOOP_OnHook = AddCheck("cbSNOOP_OnHook");
  cbSNOOP_ONLYLOCALPHONE = AddCheck("cbSNOOP_ONLYLOCALPHONE");
  seBlocking_[0] = AddSpinRow("seBlockingT1", 0, 60000, 10);
  seBlocking_[1] = AddSpinRow("seBlockingT2", 0, 60000, 10);
  seBlocking_[2] = AddSpinRow("seBlockingT3", 0, 60000, 10);
  pageLayout()->addStretch(1);
  connect(cbSNOOP_OnHook, &QCheckBox::toggled, this, [this] {
    if (onHookChanged) onHookChanged();
  });
  mode_.AddPart([this] {
    uint32_t bits = 0;
    if (rbSNOOP_FullControl->isChecked()) bits |= kFullControl;
    if (cbSNOOP_ResetRegister->isChecked()) bits |= kResetRegister;
    if (cbSNOOP_ModemHook->isChecked()) bits |= kModemHook;
    if (cbSNOOP_OnHook->isChecked()) bits |= kOnHook;
    // Shown only for some modems: an unshown page is hidden too, so the box's own state counts.
    if (!cbSNOOP_ONLYLOCALPHONE->isHidden() && cbSNOOP_ONLYLOCALPHONE->isChecked()) bits |= kOnlyLocalPhone;
    return bits;
  });
}

std::span<const TControlText> TSnoopModemPage::Texts() const { return kTexts; }

void TSnoopModemPage::LoadPage() {
  const std::string snoop = WT_SnoopSection();
  const uint32_t w = static_cast<uint32_t>(kx::ReadIniInteger(snoop, "SnoopMode", 0x101000));
  cbSNOOP_OnHook->setChecked((w & kOnHook) && cbSNOOP_OnHook->isEnabled());
  const bool throughPort = context_.throughTapi && !context_.throughTapi();
  (w & kFullControl || throughPort ? rbSNOOP_FullControl : rbSNOOP_TAPIControl)->setChecked(true);
  cbSNOOP_ResetRegister->setChecked(w & kResetRegister);
  cbSNOOP_ModemHook->setChecked(w & kModemHook);
  cbSNOOP_ONLYLOCALPHONE->setChecked(w & kOnlyLocalPhone);
  static const char* const kKeys[] = {"BlockingT1", "BlockingT2", "BlockingT3"};
  for (int i = 0; i < 3; ++i) {
    loadedT_[i] = kx::ReadIniInteger(snoop, kKeys[i], 0);
    seBlocking_[i]->setValue(loadedT_[i]);
  }
  UpdateRules();
}

bool TSnoopModemPage::SavePage(TSettingsBatch& batch) {
  static const char* const kKeys[] = {"BlockingT1", "BlockingT2", "BlockingT3"};
  for (int i = 0; i < 3; ++i) batch.Int(WT_SnoopSection(), kKeys[i], loadedT_[i], seBlocking_[i]->value());
  return true;
}

void TSnoopModemPage::PageSaved() {
  for (int i = 0; i < 3; ++i) loadedT_[i] = seBlocking_[i]->value();
}

void TSnoopModemPage::UpdateRules() { rbSNOOP_FullControlClick(); }

bool TSnoopModemPage::HiddenConnection() const { return cbSNOOP_OnHook->isEnabled() && cbSNOOP_OnHook->isChecked(); }

void TSnoopModemPage::rbSNOOP_FullControlClick() {
  cbSNOOP_ResetRegister->setEnabled(rbSNOOP_TAPIControl->isEnabled() && rbSNOOP_TAPIControl->isChecked());
}

}  // namespace movrafax
