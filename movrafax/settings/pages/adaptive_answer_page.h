// "Адаптивный ответ" (shRec1a): calls in data mode handed to the programs that wait for them, or
// the modem's own adaptive answer; only a line that works through the telephony layer offers it.
#pragma once

#include "movrafax/settings/pages/line_page.h"

class QRadioButton;

namespace movrafax {

class TAdaptiveAnswerPage : public TLinePage {
 public:
  TAdaptiveAnswerPage(const TPageContext& context, QWidget* parent);

  void LoadPage() override;
  bool SavePage(TSettingsBatch& batch) override;
  void PageSaved() override;
  void UpdateRules() override;

  void cbAdAnswerClick();

  // 0 off, 3 data, 17 and 33 the modem's adaptive answer of type 1 and 2.
  int32_t HandoffValue() const;

 protected:
  std::span<const TControlText> Texts() const override;

 private:
  int32_t loaded_ = 0;
  QCheckBox* cbAdAnswer = nullptr;
  QRadioButton* rbAData = nullptr;
  QRadioButton* rbAModem1 = nullptr;
  QRadioButton* rbAModem2 = nullptr;
};

}  // namespace movrafax
