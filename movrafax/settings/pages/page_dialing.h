// "Набор номера" (shTr1): whether numbers are translated by a dialling location, which location
// the line dials from, and the editor of the locations themselves.
#pragma once

#include <stdint.h>

#include "movrafax/settings/pages/settings_page.h"

class QCheckBox;
class QComboBox;
class QPushButton;

namespace movrafax {

class TPageDialing : public TSettingsPage {
  Q_OBJECT

 public:
  explicit TPageDialing(QWidget* parent);
  void DefNames() override;
  void LoadPage() override;
  bool SavePage(TSettingsBatch& batch) override;
  void PageSaved() override;

  // -1 for the first item (the current location) or none.
  int32_t ChosenLocation() const;
  // "Настроить": the locations edited; after OK the telephony tables are read again, the list
  // refilled and the calling card in use stored.
  void btnSelLocClick();

 private:
  void FillLocations(int32_t chosen);

  bool loadedTranslate_ = true;
  int32_t loadedLocation_ = -1;
  QCheckBox* cbNotUseLocation = nullptr;
  QComboBox* cbSelLocation = nullptr;
  QPushButton* btnSelLoc = nullptr;
};

}  // namespace movrafax
