#include "movrafax/settings/pages/snoop_page.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include "client/common/lang_sections.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "movrafax/line_settings.h"
#include "movrafax/main_help.h"
#include "movrafax/main_texts.h"

namespace movrafax {

namespace {

using enum kx::LanguageSection;

const TControlText kTexts[] = {
    {"cbSNOOP_OutOn", "Регистрировать исходящие звонки", "cpdSnoopOutOn", lsMovraFax},
    {"cbSNOOP_OutRecord", "Записывать исходящие разговоры", "cpdSnoopOutRecord", lsMovraFax},
    {"cbSNOOP_InOn", "Регистрировать входящие звонки", "cpdSnoopInOn", lsMovraFax},
    {"cbSNOOP_InRecord", "Записывать входящие разговоры", "cpdSnoopInRecord", lsMovraFax},
    {"cbSNOOP_InAONOn", "Формировать запрос АОН", "cpdSnoopInAon", lsMovraFax},
    {"lb_seSnoopAonTime1", "Пауза перед запросом", "cpdSnoopAonTime1", lsMovraFax},
    {"lb_seSnoopAonTime1_unit", "мс", "cMs", lsCommon},
    {"lb_seSnoopAonTime2", "Длительность запроса", "cpdSnoopAonTime2", lsMovraFax},
    {"lb_seSnoopAonTime2_unit", "мс", "cMs", lsCommon},
    {"lb_seSnoopAonRetries", "Количество запросов", "cpdSnoopAonRetries", lsMovraFax},
    {"cbSNOOP_CutNumber", "Не учитывать цифры, набранные во время записи разговора", "csnCutNumber", lsMovraFax},
    {"cbSNOOP_Warning", "Воспроизводить предупреждение", "csnWarning", lsMovraFax},
    {"lb_seSnoopRecTime", "Записывать не более", "cpdMaxRecTime", lsMovraFax},
    {"lb_seSnoopRecTime_unit", "мин", "cMin", lsCommon},
    {"lb_seSnoopOutPause", "Наибольшая пауза между цифрами номера", "csnMaxPause", lsMovraFax},
    {"lb_seSnoopOutPause_unit", "с", "cSec", lsCommon},
};

constexpr uint32_t kOutOn = 0x1, kOutRecord = 0x8, kInOn = 0x100, kInRecord = 0x800, kInAon = 0x1000,
                   kWarning = 0x200000;

}  // namespace

TSnoopPage::TSnoopPage(const TPageContext& context, TSnoopMode& mode, QWidget* parent)
    : TLinePage("shSnoop", context, parent), mode_(mode) {
  cbSNOOP_OutOn = AddCheck("cbSNOOP_OutOn");
  cbSNOOP_OutRecord = AddCheck("cbSNOOP_OutRecord");
  cbSNOOP_InOn = AddCheck("cbSNOOP_InOn");
  cbSNOOP_InRecord = AddCheck("cbSNOOP_InRecord");
  cbSNOOP_InAONOn = AddCheck("cbSNOOP_InAONOn");
  seSnoopAonTime1 = AddSpinRow("seSnoopAonTime1", 0, 1500, 10);
  seSnoopAonTime2 = AddSpinRow("seSnoopAonTime2", 0, 1500, 10);
  seSnoopAonRetries = AddSpinRow("seSnoopAonRetries", 0, 10);
  cbSNOOP_CutNumber = AddCheck("cbSNOOP_CutNumber");
  cbSNOOP_Warning = AddCheck("cbSNOOP_Warning");
  edSnoopWarning = new QLineEdit(this);
  edSnoopWarning->setObjectName("edSnoopWarning");
  pageLayout()->addWidget(edSnoopWarning);
  AddBrowse(edSnoopWarning, 5, "btnScript7");
  seSnoopRecTime = AddSpinRow("seSnoopRecTime", 0, 600);
  seSnoopOutPause = AddSpinRow("seSnoopOutPause", 0, 500);
  pageLayout()->addStretch(1);
  connect(cbSNOOP_OutOn, &QCheckBox::toggled, this, [this] { cbSNOOP_OutOnClick(); });
  connect(cbSNOOP_InOn, &QCheckBox::toggled, this, [this] { cbSNOOP_InOnClick(); });
  // The user switching registration on (not the load) is warned that it suits not every modem
  // nor every line; a tip the user hid stays hidden. The tip's second answer asks for the help
  // on call registration.
  for (QCheckBox* box : {cbSNOOP_OutOn, cbSNOOP_InOn})
    connect(box, &QCheckBox::clicked, this, [this](bool checked) {
      if (checked && WT_ShowTip(103, 0, 0, window()) == kx::mrCancel) ApplicationHelp(kHelpContextPopup, kHelpCallRegistration);
    });
  connect(cbSNOOP_InRecord, &QCheckBox::toggled, this, [this] { cbSNOOP_InOnClick(); });
  connect(cbSNOOP_InAONOn, &QCheckBox::toggled, this, [this] { cbSNOOP_InAONOnClick(); });
  connect(cbSNOOP_Warning, &QCheckBox::toggled, this, [this] { edSnoopWarning->setEnabled(cbSNOOP_Warning->isChecked()); });
  mode_.AddPart([this] {
    uint32_t bits = 0;
    for (auto [box, bit] : {std::pair{cbSNOOP_OutOn, kOutOn}, {cbSNOOP_OutRecord, kOutRecord}, {cbSNOOP_InOn, kInOn},
                            {cbSNOOP_InRecord, kInRecord}, {cbSNOOP_InAONOn, kInAon}, {cbSNOOP_Warning, kWarning}})
      if (box->isChecked()) bits |= bit;
    return bits;
  });
}

std::span<const TControlText> TSnoopPage::Texts() const { return kTexts; }

void TSnoopPage::LoadPage() {
  loading_ = true;
  const std::string snoop = WT_SnoopSection();
  TValues& v = loaded_;
  v.Warning = kx::ReadIniString(snoop, "Warning", "");
  mode_.loaded = static_cast<uint32_t>(kx::ReadIniInteger(snoop, "SnoopMode", 0x101000));
  const uint32_t w = mode_.loaded;
  edSnoopWarning->setText(QString::fromStdString(v.Warning));
  cbSNOOP_OutOn->setChecked((w & kOutOn) && cbSNOOP_OutOn->isEnabled());
  cbSNOOP_InOn->setChecked((w & kInOn) && cbSNOOP_InOn->isEnabled());
  cbSNOOP_Warning->setChecked(w & kWarning);
  cbSNOOP_OutRecord->setChecked(w & kOutRecord);
  cbSNOOP_InRecord->setChecked(w & kInRecord);
  cbSNOOP_InAONOn->setChecked(w & kInAon);
  v.CutNumber = kx::ReadIniBool(snoop, "CutNumber", true);
  v.AonTime1 = kx::ReadIniInteger(snoop, "AonTime1", 60);
  v.AonTime2 = kx::ReadIniInteger(snoop, "AonTime2", 100);
  v.AonRetries = kx::ReadIniInteger(snoop, "AonRetries", 4);
  v.RecTime = kx::ReadIniInteger(snoop, "RecTime", 3600);
  v.OutPause = kx::ReadIniInteger(snoop, "OutPause", 7);
  cbSNOOP_CutNumber->setChecked(v.CutNumber);
  seSnoopAonTime1->setValue(v.AonTime1);
  seSnoopAonTime2->setValue(v.AonTime2);
  seSnoopAonRetries->setValue(v.AonRetries);
  seSnoopRecTime->setValue(v.RecTime / 60);
  seSnoopOutPause->setValue(v.OutPause);
  loading_ = false;
  UpdateRules();
}

TSnoopPage::TValues TSnoopPage::Current() const {
  TValues v;
  v.CutNumber = cbSNOOP_CutNumber->isChecked();
  v.AonTime1 = seSnoopAonTime1->value();
  v.AonTime2 = seSnoopAonTime2->value();
  v.AonRetries = seSnoopAonRetries->value();
  v.Warning = edSnoopWarning->text().toStdString();
  // Whole minutes: 150 s stored shows 2 minutes and is stored back as 120.
  v.RecTime = seSnoopRecTime->value() * 60;
  v.OutPause = seSnoopOutPause->value();
  return v;
}

bool TSnoopPage::SavePage(TSettingsBatch& batch) {
  const std::string snoop = WT_SnoopSection();
  const TValues v = Current();
  batch.Bool(snoop, "CutNumber", loaded_.CutNumber, v.CutNumber);
  batch.Int(snoop, "SnoopMode", static_cast<int32_t>(mode_.loaded), static_cast<int32_t>(mode_.Current()));
  batch.Int(snoop, "AonTime1", loaded_.AonTime1, v.AonTime1);
  batch.Int(snoop, "AonTime2", loaded_.AonTime2, v.AonTime2);
  batch.Int(snoop, "AonRetries", loaded_.AonRetries, v.AonRetries);
  batch.Text(snoop, "Warning", loaded_.Warning, v.Warning);
  batch.Int(snoop, "RecTime", loaded_.RecTime, v.RecTime);
  batch.Int(snoop, "OutPause", loaded_.OutPause, v.OutPause);
  return true;
}

void TSnoopPage::PageSaved() {
  loaded_ = Current();
  mode_.loaded = mode_.Current();
}

void TSnoopPage::UpdateRules() {
  cbSNOOP_OutOnClick();
  cbSNOOP_InOnClick();
  edSnoopWarning->setEnabled(cbSNOOP_Warning->isChecked());
}

void TSnoopPage::cbSNOOP_OutOnClick() {
  cbSNOOP_OutRecord->setEnabled(cbSNOOP_OutOn->isEnabled() && cbSNOOP_OutOn->isChecked());
}

void TSnoopPage::cbSNOOP_InOnClick() {
  cbSNOOP_InRecord->setEnabled(cbSNOOP_InOn->isEnabled() && cbSNOOP_InOn->isChecked());
  cbSNOOP_InAONOn->setEnabled(cbSNOOP_InRecord->isEnabled());
  cbSNOOP_InAONOnClick();
}

void TSnoopPage::cbSNOOP_InAONOnClick() {
  const bool on = cbSNOOP_InAONOn->isEnabled() && cbSNOOP_InAONOn->isChecked();
  for (const char* name : {"seSnoopAonTime1", "lb_seSnoopAonTime1", "seSnoopAonTime2", "lb_seSnoopAonTime2",
                           "seSnoopAonRetries", "lb_seSnoopAonRetries"})
    findChild<QWidget*>(name)->setEnabled(on);
}

}  // namespace movrafax
