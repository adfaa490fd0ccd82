// "Имитация сигнала вызова" (shAON2): the request signal sent to the exchange for the caller's
// number (frequency, length, pause) and the rings let into the line after the modem picks up.
#pragma once

#include "movrafax/settings/pages/line_page.h"

namespace movrafax {

// 1200 -> "1.20", 600 -> "0.60": seconds with two decimals of a millisecond value.
std::string SecondsText(int32_t ms);

class TAonSignalPage : public TLinePage {
 public:
  TAonSignalPage(const TPageContext& context, QWidget* parent);

  void LoadPage() override;
  bool SavePage(TSettingsBatch& batch) override;
  void PageSaved() override;
  void UpdateLabels();
  // Without the voice functions no ring reaches the line from here.
  void UpdateRules() override;

  // The smaller of the two ring counts (the substitution rules' default).
  int32_t FewestRings() const;

 protected:
  std::span<const TControlText> Texts() const override;

 private:
  struct TValues {
    int32_t Freq = 425, Length = 1000, Pause = 3000, Calls = 6, Hooters = 0;
  };
  TValues Current() const;

  TValues loaded_;
  QSlider* tbFreq = nullptr;
  QSlider* tbLength = nullptr;
  QSlider* tbSigPause = nullptr;
  QSpinBox* seHoldTime = nullptr;
  QSpinBox* seHoldTime2 = nullptr;
};

}  // namespace movrafax
