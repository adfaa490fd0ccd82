// "Регистрация звонков — Распознавание сигналов" (shSnoop1): silence and ring timing on a watched
// line, and how the number dialled on the parallel telephone is heard (pulse or tone).
#pragma once

#include "movrafax/settings/pages/line_page.h"

class QGroupBox;

namespace movrafax {

class TSnoopSignalsPage : public TLinePage {
 public:
  // `hiddenConnection`: the hidden connection of the modem page is on.
  TSnoopSignalsPage(const TPageContext& context, std::function<bool()> hiddenConnection, QWidget* parent);

  void LoadPage() override;
  bool SavePage(TSettingsBatch& batch) override;
  void PageSaved() override;
  void UpdateRules() override;

  void cbSNOOP_OnHookClick();
  void cbPulseDialClick();

 protected:
  std::span<const TControlText> Texts() const override;

 private:
  struct TValues {
    int32_t SilenceLen = 9, SilenceVol = 150, MaxRingPause = 11, MaxSilenceVar = 0, DialSoftDetect = 0, PulseVol = 1500;
  };
  TValues Current() const;

  std::function<bool()> hiddenConnection_;
  TValues loaded_;
  QSpinBox* seSnoopSilenceLen = nullptr;
  QSpinBox* seSnoopSilenceVol = nullptr;
  QSpinBox* seMaxRingPause = nullptr;
  QSpinBox* seMaxSilenceVar = nullptr;
  QGroupBox* GroupBox2 = nullptr;
  QCheckBox* cbPulseDial = nullptr;
  QCheckBox* cbToneDial = nullptr;
  QSpinBox* sePulseAmpl = nullptr;
};

}  // namespace movrafax
