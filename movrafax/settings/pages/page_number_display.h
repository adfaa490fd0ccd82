// "Отображение номера" (shTr1a): the number shown while dialling, in full or simplified.
#pragma once

#include "movrafax/settings/pages/settings_page.h"

class QRadioButton;

namespace movrafax {

class TPageNumberDisplay : public TSettingsPage {
  Q_OBJECT

 public:
  explicit TPageNumberDisplay(QWidget* parent);
  void DefNames() override;
  void LoadPage() override;
  bool SavePage(TSettingsBatch& batch) override;
  void PageSaved() override;

 private:
  bool loaded_ = true;
  QRadioButton* rbFullNumber = nullptr;
  QRadioButton* rbSimpleNumber = nullptr;
};

}  // namespace movrafax
