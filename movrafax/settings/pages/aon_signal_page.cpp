/*
 * Edits the frequency, length and pause of a signal and two ring counts, all plain numbers of the
 * line's driver section. LoadPage fills loaded_ and the controls, SavePage gives the batch the old
 * and new values, and PageSaved renews the baseline. Unlike a mere greying, the rule for absent
 * voice functions changes values: it sets both counts to zero.
 */
#include "movrafax/settings/pages/aon_signal_page.h"

#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include "client/common/lang_sections.h"
#include "client/common/main_ini.h"
#include "movrafax/line_settings.h"

namespace movrafax {

namespace {

using enum kx::LanguageSection;

const TControlText kTexts[] = {
    {"lb_tbFreq", "Частота", "cpdAonFreq", lsMovraFax},
    {"lb_tbLength", "Длительность", "cpdAonLength", lsMovraFax},
    {"lb_tbSigPause", "Пауза", "cpdSigPause", lsMovraFax},
    {"lb_seHoldTime", "Число гудков в линию после поднятия трубки", "cpdHoldTime", lsMovraFax},
    {"lb_seHoldTime2", "Число гудков перед запросом", "cpdHoldTime2", lsMovraFax},
};

}  // namespace

// Hundredths are cut off, not rounded: 1239 gives 1 and 239 / 10 = 23, so "1.23". The %02d keeps
// the zero in 1050, "1.05".
std::string SecondsText(int32_t ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%d.%02d", ms / 1000, (ms % 1000) / 10);
  return text;
}

TAonSignalPage::TAonSignalPage(const TPageContext& context, QWidget* parent) : TLinePage("shAON2", context, parent) {
  tbFreq = AddLevelRow("tbFreq", 300, 550);
  tbLength = AddLevelRow("tbLength", 600, 3000);
  tbSigPause = AddLevelRow("tbSigPause", 1000, 4000);
  seHoldTime = AddSpinRow("seHoldTime", 0, 100);
  seHoldTime2 = AddSpinRow("seHoldTime2", 0, 100);
  pageLayout()->addStretch(1);
  for (QSlider* bar : {tbFreq, tbLength, tbSigPause}) connect(bar, &QSlider::valueChanged, this, [this] { UpdateLabels(); });
}

std::span<const TControlText> TAonSignalPage::Texts() const { return kTexts; }

// The keys do not follow the controls' names: tbLength is AONTime4, seHoldTime is AONCalls and
// seHoldTime2 is IntroductoryHooters. SavePage must use the same pairs.
void TAonSignalPage::LoadPage() {
  const std::string drv = WT_MovraDrvSection();
  TValues& v = loaded_;
  v.Freq = kx::ReadIniInteger(drv, "AONFreq", 425);
  v.Length = kx::ReadIniInteger(drv, "AONTime4", 1000);
  v.Pause = kx::ReadIniInteger(drv, "AONPause", 3000);
  v.Calls = kx::ReadIniInteger(drv, "AONCalls", 6);
  v.Hooters = kx::ReadIniInteger(drv, "IntroductoryHooters", 0);
  SetLevel(tbFreq, v.Freq);
  SetLevel(tbLength, v.Length);
  SetLevel(tbSigPause, v.Pause);
  seHoldTime->setValue(v.Calls);
  seHoldTime2->setValue(v.Hooters);
  UpdateLabels();
}

// The values are matched to TValues by position, and all have the same type, so a changed order of
// fields would mix them up without a compile error.
TAonSignalPage::TValues TAonSignalPage::Current() const {
  return {Level(tbFreq), Level(tbLength), Level(tbSigPause), seHoldTime->value(), seHoldTime2->value()};
}

bool TAonSignalPage::SavePage(TSettingsBatch& batch) {
  const std::string drv = WT_MovraDrvSection();
  const TValues v = Current();
  batch.Int(drv, "AONFreq", loaded_.Freq, v.Freq);
  batch.Int(drv, "AONTime4", loaded_.Length, v.Length);
  batch.Int(drv, "AONPause", loaded_.Pause, v.Pause);
  batch.Int(drv, "AONCalls", loaded_.Calls, v.Calls);
  batch.Int(drv, "IntroductoryHooters", loaded_.Hooters, v.Hooters);
  return true;
}

void TAonSignalPage::PageSaved() {
  loaded_ = Current();
  // The main window stores the frequency too.
  AonFrequency = loaded_.Freq;
}

// Reads the spin boxes, not loaded_, so unsaved edits count; the defaults 6 and 0 give 0.
int32_t TAonSignalPage::FewestRings() const { return std::min(seHoldTime->value(), seHoldTime2->value()); }

void TAonSignalPage::UpdateLabels() {
  const QString seconds = " " + PageText("с", "cSec", lsCommon);
  findChild<QLabel*>("lbtbFreqVal")->setText(QString::number(Level(tbFreq)) + " " + PageText("Гц", "cHz", lsCommon));
  findChild<QLabel*>("lbtbLengthVal")->setText(QString::fromStdString(SecondsText(Level(tbLength))) + seconds);
  findChild<QLabel*>("lbtbSigPauseVal")->setText(QString::fromStdString(SecondsText(Level(tbSigPause))) + seconds);
}

void TAonSignalPage::UpdateRules() {
  const bool voice = Holds(context_.voiceOn);
  setEnabled(voice);
  // The zeros replace the counts in the controls and are what a save then stores; the former
  // counts do not return when voice does, only with a new load.
  if (!voice) {
    seHoldTime->setValue(0);
    seHoldTime2->setValue(0);
  }
}

}  // namespace movrafax
