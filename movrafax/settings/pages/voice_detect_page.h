// "Голос — Распознавание сигналов" (shVoice2): who recognises the line's state on outgoing and
// incoming calls (the modem, the program), when an answer counts as a voice, the busy tones,
// silence, and the recognition of a local handset lifted.
#pragma once

#include "movrafax/settings/pages/line_page.h"

class QGroupBox;
class QRadioButton;

namespace movrafax {

class TVoiceDetectPage : public TLinePage {
 public:
  TVoiceDetectPage(const TPageContext& context, QWidget* parent);

  void LoadPage() override;
  bool SavePage(TSettingsBatch& batch) override;
  void PageSaved() override;
  void UpdateRules() override;

  // The user switched the voice functions on or off: the recognition boxes follow (cbDisableVoiceClick).
  void VoiceSwitched();
  // A click on one box of a pair: one of the pair stays ticked while the program's box can be.
  void cbInSoftDetectClick(QCheckBox* clicked);
  void cbOutSoftDetectClick(QCheckBox* clicked);
  // Recognition by the program on outgoing calls (a greeting before a fax needs it).
  bool OutBySoftware() const;

 protected:
  std::span<const TControlText> Texts() const override;

 private:
  struct TValues {
    int32_t AnswerMode = 0x7815, VoiceSend = 0x5804, AnswerDetect = 3;
    int32_t TimeMen = 50, NhBell = 6;
    bool Improved = true, SpPhone = true, RecLine = false;
    int32_t DleDelay = 0, SilenceLen = 7, SilenceVol = 200;
  };
  TValues Current() const;
  void KeepOneOfPair(QCheckBox* clicked, QCheckBox* soft, QCheckBox* modem);

  TValues loaded_;
  QGroupBox* gbOutDetect = nullptr;
  QCheckBox* cbOutModemDetect = nullptr;
  QCheckBox* cbOutSoftDetect = nullptr;
  QGroupBox* gbInDetect = nullptr;
  QCheckBox* cbInModemDetect = nullptr;
  QCheckBox* cbInSoftDetect = nullptr;
  QGroupBox* gbVoiceAnswer = nullptr;
  QCheckBox* cbTime_men = nullptr;
  QSpinBox* seTime_men = nullptr;
  QCheckBox* cbImpVoiceDetect = nullptr;
  QSpinBox* seNHBELL = nullptr;
  QCheckBox* cbSpPhoneDetect = nullptr;
  QCheckBox* cbRecLineAnalis = nullptr;
  QGroupBox* gbUseDelayDLE = nullptr;
  QRadioButton* rbUseDelayDLEOn = nullptr;
  QRadioButton* rbUseDelayDLE = nullptr;
  QRadioButton* rbUseDelayDLEOff = nullptr;
  QSpinBox* seSilenceLen = nullptr;
  QSpinBox* seSilenceVol = nullptr;
};

}  // namespace movrafax
