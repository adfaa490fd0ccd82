// "Определение номера звонящего — Сигналы (АОН)" (shAON1): how the request for the caller's
// number is made (in voice mode or by modem commands, as a square wave), the request signal's
// delay, length and level, the recording of the exchange's answer, its voice format, and the
// emulation of the European Caller ID.
#pragma once

#include "movrafax/settings/pages/line_page.h"
#include "movrafax/settings/pages/voice_format_box.h"

class QComboBox;
class QGroupBox;
class QRadioButton;

namespace movrafax {

class TAonGeneralPage;

class TAonRequestPage : public TLinePage {
 public:
  TAonRequestPage(const TPageContext& context, const TAonGeneralPage& general, QWidget* parent);

  void LoadPage() override;
  bool SavePage(TSettingsBatch& batch) override;
  void PageSaved() override;
  void UpdateRules() override;
  void UpdateLabels();
  // A modem that finds the number itself and has no voice takes the request by its commands.
  void ChipChanged() override;

  // Bit 1 of AONType: the request made by modem commands; a choice not made keeps `loadedBit`.
  int32_t RequestBit(int32_t loadedBit) const;

 protected:
  std::span<const TControlText> Texts() const override;

 private:
  struct TValues {
    int32_t Time1 = 165, Time2 = 200, Time3 = 800, Gain = 192, Level = 50;
    bool Meandr = false;
    int32_t Quality = -1;
    bool Emul = false;
    int32_t EmulTime = 300;
  };
  TValues Current() const;

  const TAonGeneralPage& general_;
  TValues loaded_;
  QGroupBox* gbParAon1 = nullptr;
  QRadioButton* rbAonType0 = nullptr;
  QRadioButton* rbAonType1 = nullptr;
  QCheckBox* cbMeandr = nullptr;
  QGroupBox* gbAon1 = nullptr;
  QSlider* tbAONTime1 = nullptr;
  QSlider* tbAONTime2 = nullptr;
  QSlider* tbAONLevel = nullptr;
  QGroupBox* gbParAon2 = nullptr;
  QSlider* tbAONTime3 = nullptr;
  QSlider* tbAonGain = nullptr;
  QComboBox* cbAONQuality = nullptr;
  TVoiceFormatBox quality_;
  QCheckBox* cbEmulCID = nullptr;
  QSpinBox* seEmulCIDTime = nullptr;
};

}  // namespace movrafax
