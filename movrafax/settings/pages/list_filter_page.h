// "Определение номера звонящего — Фильтрация по спискам" (shAON3): whether callers are filtered
// by the black list (their calls are not answered) or the white list (only theirs are).
#pragma once

#include <array>

#include "movrafax/settings/pages/line_page.h"

class QRadioButton;

namespace movrafax {

class TListFilterPage : public TLinePage {
 public:
  TListFilterPage(const TPageContext& context, QWidget* parent);

  void LoadPage() override;
  bool SavePage(TSettingsBatch& batch) override;
  void PageSaved() override;
  int32_t FilterMode() const;

 protected:
  std::span<const TControlText> Texts() const override;

 private:
  int32_t loaded_ = 0;
  std::array<QRadioButton*, 3> modes_{};
};

}  // namespace movrafax
