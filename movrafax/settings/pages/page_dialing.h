// "Набор номера" (shTr1): whether numbers are translated by a dialling location, which location
// the line dials from, its area code, dialling mode, country and prefixes, and the editor of the
// locations themselves.
// The area code and the location's country go to [User] Region and Country whenever the dialog
// closes: the engine and the phonebook's search take the user's own area from there.
#pragma once

#include <stdint.h>

#include "movrafax/settings/pages/settings_page.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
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
  void WriteCloseKeys(TSettingsBatch& batch) override;

  // -1 for the first item (the current location) or none.
  int32_t ChosenLocation() const;
  // "Настроить": the locations edited; after OK the telephony tables are read again, the list
  // refilled and the calling card in use stored.
  void btnSelLocClick();
  // The area code, dialling mode and country of the chosen location (the current one when none
  // is chosen or the chosen one is gone) from the telephony tables the main program read.
  void SetTAPIParam();

 private:
  void FillLocations(int32_t chosen);

  bool loadedTranslate_ = true;
  int32_t loadedLocation_ = -1;
  uint32_t country_ = 0;
  bool tapiShown_ = false;
  QCheckBox* cbNotUseLocation = nullptr;
  QComboBox* cbSelLocation = nullptr;
  QPushButton* btnSelLoc = nullptr;
  QLineEdit* edCity = nullptr;
  QLabel* lbDialMode1 = nullptr;
  QLineEdit* edCountry = nullptr;
  QLineEdit* edPrefix1 = nullptr;
  QLineEdit* edPrefix2 = nullptr;
  QLineEdit* edLongPrefix = nullptr;
  QLineEdit* edInterPrefix = nullptr;
  QLineEdit* edPhoneCard = nullptr;
};

}  // namespace movrafax
