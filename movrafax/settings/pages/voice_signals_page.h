// "Голос — Формирование сигналов" (shVoice1): the tones played before a message is recorded and
// before messages are played under remote control, how tone digits and hook flashes are made,
// and the level of the signals the modem generates.
#pragma once

#include "movrafax/settings/pages/line_page.h"

class QRadioButton;

namespace movrafax {

class TVoiceSignalsPage : public TLinePage {
 public:
  TVoiceSignalsPage(const TPageContext& context, QWidget* parent);

  void LoadPage() override;
  bool SavePage(TSettingsBatch& batch) override;
  void PageSaved() override;
  void UpdateRules() override;
  void UpdateLabels();

 protected:
  std::span<const TControlText> Texts() const override;

 private:
  struct TValues {
    int32_t RecTone = 950, RecToneLen = 200, SpeakTone = 1900, SpeakToneLen = 200;
    int32_t ToneType = 1, ToneDigitLen = 0, HookFlashLen = 100, SigLevel = 50;
  };
  TValues Current() const;

  TValues loaded_;
  QSpinBox* seRecTone = nullptr;
  QSpinBox* seRecToneDur = nullptr;
  QSpinBox* seDistContFreq = nullptr;
  QSpinBox* seDistContDur = nullptr;
  QRadioButton* rbToneType0 = nullptr;
  QRadioButton* rbToneType1 = nullptr;
  QRadioButton* rbFromS11 = nullptr;
  QRadioButton* rbSetToneLenMan = nullptr;
  QSpinBox* seToneDigitLen = nullptr;
  QSpinBox* seHookFlashLen = nullptr;
  QSlider* tbSigLevel = nullptr;
};

}  // namespace movrafax
