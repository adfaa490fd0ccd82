// "Голос — Запись разговора" (shVoice4): the longest conversation recording the "Запись" button
// starts, and recording started by itself once a dialled call connects.
#pragma once

#include "movrafax/settings/pages/line_page.h"

namespace movrafax {

class TVoiceRecordPage : public TLinePage {
 public:
  TVoiceRecordPage(const TPageContext& context, QWidget* parent);

  void LoadPage() override;
  bool SavePage(TSettingsBatch& batch) override;
  void PageSaved() override;

 protected:
  std::span<const TControlText> Texts() const override;

 private:
  int32_t loadedHours_ = 0, loadedMinutes_ = 30;
  bool loadedAfterDial_ = false;
  QSpinBox* seHour = nullptr;
  QSpinBox* seMinutes = nullptr;
  QCheckBox* cbRecordAfterDial = nullptr;
};

}  // namespace movrafax
