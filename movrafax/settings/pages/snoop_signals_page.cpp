#include "movrafax/settings/pages/snoop_signals_page.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QSpinBox>
#include <QVBoxLayout>

#include "client/common/lang_sections.h"
#include "client/common/main_ini.h"
#include "movrafax/line_settings.h"

namespace movrafax {

namespace {

using enum kx::LanguageSection;

const TControlText kTexts[] = {
    {"lb_seSnoopSilenceLen", "Контрольная длительность тишины", "csnSilence", lsMovraFax},
    {"lb_seSnoopSilenceLen_unit", "с", "cSec", lsCommon},
    {"lb_seSnoopSilenceVol", "Уровень тишины", "csnSilenceVol", lsMovraFax},
    {"lb_seMaxRingPause", "Наибольшая пауза между звонками", "csnMaxRingPause", lsMovraFax},
    {"lb_seMaxRingPause_unit", "с", "cSec", lsCommon},
    {"lb_seMaxSilenceVar", "Отклонение частоты, при котором сигнал считается тишиной", "csnSilenceVar", lsMovraFax},
    {"GroupBox2", "Набор номера на параллельном телефоне", "cpdDialSoftDetect", lsMovraFax},
    {"cbPulseDial", "Импульсный", "csnPulse", lsMovraFax},
    {"cbToneDial", "Тональный", "csnTone", lsMovraFax},
    {"lb_sePulseAmpl", "Амплитуда импульсов", "csnPulseAmp", lsMovraFax},
};

}  // namespace

TSnoopSignalsPage::TSnoopSignalsPage(const TPageContext& context, std::function<bool()> hiddenConnection, QWidget* parent)
    : TLinePage("shSnoop1", context, parent), hiddenConnection_(std::move(hiddenConnection)) {
  seSnoopSilenceLen = AddSpinRow("seSnoopSilenceLen", 0, 999);
  seSnoopSilenceVol = AddSpinRow("seSnoopSilenceVol", 0, 32000);
  seMaxRingPause = AddSpinRow("seMaxRingPause", 0, 100);
  seMaxSilenceVar = AddSpinRow("seMaxSilenceVar", 0, 100, 5);
  GroupBox2 = new QGroupBox(this);
  GroupBox2->setObjectName("GroupBox2");
  auto* dial = new QVBoxLayout(GroupBox2);
  cbPulseDial = AddCheck("cbPulseDial", dial);
  cbToneDial = AddCheck("cbToneDial", dial);
  sePulseAmpl = AddSpinRow("sePulseAmpl", 100, 10000, 10, dial);
  pageLayout()->addWidget(GroupBox2);
  pageLayout()->addStretch(1);
  connect(cbPulseDial, &QCheckBox::toggled, this, [this] { cbPulseDialClick(); });
}

std::span<const TControlText> TSnoopSignalsPage::Texts() const { return kTexts; }

void TSnoopSignalsPage::LoadPage() {
  const std::string snoop = WT_SnoopSection();
  TValues& v = loaded_;
  v.MaxRingPause = kx::ReadIniInteger(snoop, "MaxRingPause", 11);
  v.SilenceLen = kx::ReadIniInteger(snoop, "SilenceLen", 9);
  v.SilenceVol = kx::ReadIniInteger(snoop, "SilenceVol", SilenceVolume);
  v.MaxSilenceVar = kx::ReadIniInteger(snoop, "MaxSilenceVar", 0);
  v.DialSoftDetect = kx::ReadIniInteger(snoop, "DialSoftDetect", 0);
  v.PulseVol = kx::ReadIniInteger(snoop, "PulseVol", 1500);
  seMaxRingPause->setValue(v.MaxRingPause);
  seSnoopSilenceLen->setValue(v.SilenceLen);
  seSnoopSilenceVol->setValue(v.SilenceVol);
  seMaxSilenceVar->setValue(v.MaxSilenceVar);
  // The dialling group is shown only for the modems that hear it; an unshown page is hidden as a
  // whole, so the group's own state counts.
  if (!GroupBox2->isHidden()) {
    cbPulseDial->setChecked(v.DialSoftDetect & 1);
    cbToneDial->setChecked(v.DialSoftDetect & 2);
  }
  sePulseAmpl->setValue(v.PulseVol);
  UpdateRules();
}

TSnoopSignalsPage::TValues TSnoopSignalsPage::Current() const {
  TValues v;
  v.SilenceLen = seSnoopSilenceLen->value();
  v.SilenceVol = seSnoopSilenceVol->value();
  v.MaxRingPause = seMaxRingPause->value();
  v.MaxSilenceVar = seMaxSilenceVar->value();
  v.DialSoftDetect = (cbPulseDial->isChecked() ? 1 : 0) + (cbToneDial->isChecked() ? 2 : 0);
  v.PulseVol = sePulseAmpl->value();
  return v;
}

bool TSnoopSignalsPage::SavePage(TSettingsBatch& batch) {
  const std::string snoop = WT_SnoopSection();
  const TValues v = Current();
  batch.Int(snoop, "SilenceLen", loaded_.SilenceLen, v.SilenceLen);
  batch.Int(snoop, "SilenceVol", loaded_.SilenceVol, v.SilenceVol);
  batch.Int(snoop, "MaxRingPause", loaded_.MaxRingPause, v.MaxRingPause);
  batch.Int(snoop, "MaxSilenceVar", loaded_.MaxSilenceVar, v.MaxSilenceVar);
  batch.Int(snoop, "DialSoftDetect", loaded_.DialSoftDetect, v.DialSoftDetect);
  batch.Int(snoop, "PulseVol", loaded_.PulseVol, v.PulseVol);
  return true;
}

void TSnoopSignalsPage::PageSaved() {
  loaded_ = Current();
  // The main window stores the silence level too: it takes the one stored here.
  SilenceVolume = loaded_.SilenceVol;
}

void TSnoopSignalsPage::UpdateRules() {
  cbSNOOP_OnHookClick();
  cbPulseDialClick();
}

void TSnoopSignalsPage::cbSNOOP_OnHookClick() {
  const bool on = hiddenConnection_ && hiddenConnection_();
  for (const char* name : {"seSnoopSilenceLen", "lb_seSnoopSilenceLen", "seSnoopSilenceVol", "lb_seSnoopSilenceVol",
                           "seMaxSilenceVar", "lb_seMaxSilenceVar"})
    findChild<QWidget*>(name)->setEnabled(on);
}

void TSnoopSignalsPage::cbPulseDialClick() {
  const bool on = cbPulseDial->isEnabled() && cbPulseDial->isChecked();
  sePulseAmpl->setEnabled(on);
  findChild<QWidget*>("lb_sePulseAmpl")->setEnabled(on);
}

}  // namespace movrafax
