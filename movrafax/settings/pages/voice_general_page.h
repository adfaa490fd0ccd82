// "Голос — Общие" (shVoice0): the recording, playback and input levels of the modem's voice mode
// the modem's own voice data format (from the chip's list) and the wave format recordings are kept
// in.
#pragma once

#include "movrafax/settings/pages/line_page.h"
#include "movrafax/settings/pages/voice_format_box.h"

class QComboBox;

namespace movrafax {

class TVoiceGeneralPage : public TLinePage {
 public:
  TVoiceGeneralPage(const TPageContext& context, QWidget* parent);

  void DefNames() override;
  void LoadPage() override;
  bool SavePage(TSettingsBatch& batch) override;
  void PageSaved() override;
  void UpdateRules() override;

 protected:
  std::span<const TControlText> Texts() const override;

 private:
  struct TValues {
    int32_t WLevel = 51, RLevel = 51, WavFormat = 2, InputLevel = -1, Quality = -1;
  };
  TValues Current() const;

  TValues loaded_;
  QSlider* tbLevelW = nullptr;
  QSlider* tbLevelP = nullptr;
  QCheckBox* cbInputLevel = nullptr;
  QSlider* tbInputLevel = nullptr;
  QComboBox* cmbWavFormat = nullptr;
  QComboBox* cbQuality = nullptr;
  TVoiceFormatBox quality_{nullptr};
};

}  // namespace movrafax
