#include "movrafax/settings/pages/voice_signals_page.h"

#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include "client/common/lang_sections.h"
#include "client/common/main_ini.h"
#include "movrafax/line_settings.h"

namespace movrafax {

namespace {

using enum kx::LanguageSection;

const TControlText kTexts[] = {
    {"lb_seRecTone", "Сигнал перед записью сообщения, частота", "clbRecTone", lsMovraFax},
    {"lb_seRecTone_unit", "Гц", "cHz", lsCommon},
    {"lb_seRecToneDur", "длительность", "cpdToneDur", lsMovraFax},
    {"lb_seRecToneDur_unit", "мс", "cMs", lsCommon},
    {"lb_seDistContFreq", "Сигнал перед воспроизведением сообщений, частота", "clbDistContFreq", lsMovraFax},
    {"lb_seDistContFreq_unit", "Гц", "cHz", lsCommon},
    {"lb_seDistContDur", "длительность", "cpdToneDur", lsMovraFax},
    {"lb_seDistContDur_unit", "мс", "cMs", lsCommon},
    {"rbToneType0", "Тональные сигналы формируются в голосовом режиме", "cpdToneType0", lsMovraFax},
    {"rbToneType1", "Тональные сигналы формируются командами модема", "cpdToneType1", lsMovraFax},
    {"rbFromS11", "Длительность тонального сигнала из регистра S11", "cpdFromS11", lsMovraFax},
    {"rbSetToneLenMan", "Длительность тонального сигнала", "cpdSetToneLen", lsMovraFax},
    {"lb_seToneDigitLen_unit", "мс", "cMs", lsCommon},
    {"lb_seHookFlashLen", "Длительность сигнала Flash", "cpdFlashLen", lsMovraFax},
    {"lb_seHookFlashLen_unit", "мс", "cMs", lsCommon},
    {"lb_tbSigLevel", "Уровень сигналов", "cpdSigLevel", lsMovraFax},
};

// The spin box shows this while the modem's register gives the length.
constexpr int32_t kS11Shown = 100;

}  // namespace

TVoiceSignalsPage::TVoiceSignalsPage(const TPageContext& context, QWidget* parent) : TLinePage("shVoice1", context, parent) {
  seRecTone = AddSpinRow("seRecTone", 300, 3400, 5);
  seRecToneDur = AddSpinRow("seRecToneDur", 0, 3000, 50);
  seDistContFreq = AddSpinRow("seDistContFreq", 300, 3400, 5);
  seDistContDur = AddSpinRow("seDistContDur", 0, 3000, 50);
  // Two groups of choices: each pair in a widget of its own.
  auto* toneTypes = new QWidget(this);
  auto* tl = new QVBoxLayout(toneTypes);
  tl->setContentsMargins(0, 0, 0, 0);
  pageLayout()->addWidget(toneTypes);
  rbToneType0 = new QRadioButton(toneTypes);
  rbToneType0->setObjectName("rbToneType0");
  tl->addWidget(rbToneType0);
  rbToneType1 = new QRadioButton(toneTypes);
  rbToneType1->setObjectName("rbToneType1");
  tl->addWidget(rbToneType1);
  auto* lengths = new QWidget(this);
  auto* ll = new QVBoxLayout(lengths);
  ll->setContentsMargins(0, 0, 0, 0);
  pageLayout()->addWidget(lengths);
  rbFromS11 = new QRadioButton(lengths);
  rbFromS11->setObjectName("rbFromS11");
  ll->addWidget(rbFromS11);
  rbSetToneLenMan = new QRadioButton(lengths);
  rbSetToneLenMan->setObjectName("rbSetToneLenMan");
  ll->addWidget(rbSetToneLenMan);
  seToneDigitLen = AddSpinRow("seToneDigitLen", 30, 1500, 5, ll);
  seHookFlashLen = AddSpinRow("seHookFlashLen", 30, 1500, 5);
  tbSigLevel = AddLevelRow("tbSigLevel", 0, 100);
  pageLayout()->addStretch(1);
  connect(rbSetToneLenMan, &QRadioButton::toggled, this, [this] { UpdateRules(); });
  connect(rbToneType0, &QRadioButton::toggled, this, [this] { UpdateRules(); });
  connect(tbSigLevel, &QSlider::valueChanged, this, [this] { UpdateLabels(); });
}

std::span<const TControlText> TVoiceSignalsPage::Texts() const { return kTexts; }

void TVoiceSignalsPage::LoadPage() {
  const std::string drv = WT_MovraDrvSection();
  TValues& v = loaded_;
  v.RecTone = kx::ReadIniInteger("Voice", "RecTone", 950);
  v.RecToneLen = kx::ReadIniInteger("Voice", "RecToneLen", 200);
  v.SpeakTone = kx::ReadIniInteger("Voice", "SpeakTone", 1900);
  v.SpeakToneLen = kx::ReadIniInteger("Voice", "SpeakToneLen", 200);
  v.ToneType = kx::ReadIniInteger(drv, "ToneType", 1);
  v.ToneDigitLen = kx::ReadIniInteger(drv, "ToneDigitLen", 0);
  v.HookFlashLen = kx::ReadIniInteger(drv, "HookFlashLen", 100);
  v.SigLevel = kx::ReadIniInteger(drv, "AONLevel2", 50);
  seRecTone->setValue(v.RecTone);
  seRecToneDur->setValue(v.RecToneLen);
  seDistContFreq->setValue(v.SpeakTone);
  seDistContDur->setValue(v.SpeakToneLen);
  (v.ToneType ? rbToneType1 : rbToneType0)->setChecked(true);
  (v.ToneDigitLen == 0 ? rbFromS11 : rbSetToneLenMan)->setChecked(true);
  seToneDigitLen->setValue(v.ToneDigitLen == 0 ? kS11Shown : v.ToneDigitLen);
  seHookFlashLen->setValue(v.HookFlashLen);
  SetLevel(tbSigLevel, v.SigLevel);
  UpdateLabels();
  UpdateRules();
}

TVoiceSignalsPage::TValues TVoiceSignalsPage::Current() const {
  TValues v;
  v.RecTone = seRecTone->value();
  v.RecToneLen = seRecToneDur->value();
  v.SpeakTone = seDistContFreq->value();
  v.SpeakToneLen = seDistContDur->value();
  // A stored type other than 0 and 1 stays while the choice is not changed.
  v.ToneType = rbToneType1->isChecked() ? (loaded_.ToneType != 0 ? loaded_.ToneType : 1) : 0;
  v.ToneDigitLen = rbFromS11->isChecked() ? 0 : seToneDigitLen->value();
  v.HookFlashLen = seHookFlashLen->value();
  v.SigLevel = Level(tbSigLevel);
  return v;
}

bool TVoiceSignalsPage::SavePage(TSettingsBatch& batch) {
  const std::string drv = WT_MovraDrvSection();
  const TValues v = Current();
  batch.Int("Voice", "RecTone", loaded_.RecTone, v.RecTone);
  batch.Int("Voice", "RecToneLen", loaded_.RecToneLen, v.RecToneLen);
  batch.Int("Voice", "SpeakTone", loaded_.SpeakTone, v.SpeakTone);
  batch.Int("Voice", "SpeakToneLen", loaded_.SpeakToneLen, v.SpeakToneLen);
  batch.Int(drv, "ToneType", loaded_.ToneType, v.ToneType);
  batch.Int(drv, "ToneDigitLen", loaded_.ToneDigitLen, v.ToneDigitLen);
  batch.Int(drv, "HookFlashLen", loaded_.HookFlashLen, v.HookFlashLen);
  batch.Int(drv, "AONLevel2", loaded_.SigLevel, v.SigLevel);
  return true;
}

void TVoiceSignalsPage::PageSaved() { loaded_ = Current(); }

void TVoiceSignalsPage::UpdateRules() {
  const bool voice = !context_.voiceOn || context_.voiceOn();
  setEnabled(voice);
  seToneDigitLen->setEnabled(rbSetToneLenMan->isChecked());
  // rbToneType0Click: the level is that of the tones the program makes in voice mode; the
  // modem's own commands make theirs at the modem's level.
  const bool ownTones = rbToneType0->isChecked() && !Holds(context_.voiceSwitchedOff);
  for (QWidget* control : {static_cast<QWidget*>(findChild<QLabel*>("lb_tbSigLevel")), static_cast<QWidget*>(tbSigLevel),
                           static_cast<QWidget*>(findChild<QLabel*>("lbtbSigLevelVal"))})
    control->setEnabled(ownTones);
}

void TVoiceSignalsPage::UpdateLabels() {
  findChild<QLabel*>("lbtbSigLevelVal")->setText(QString::number(Level(tbSigLevel)) + " %");
}

}  // namespace movrafax
