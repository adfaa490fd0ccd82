// "Определение номера звонящего — Общие" (shAON0): which kind of caller identification the line
// uses (the exchange's АОН or the European Caller ID), who finds the number (the program or the
// modem), and how a number is formed: the local number's length, the area code template and the
// caller's category. The digit groupings that follow these choices are on the display page.
#pragma once

#include <functional>

#include "movrafax/settings/pages/line_page.h"

class QGroupBox;
class QLineEdit;
class QRadioButton;

namespace movrafax {

class TAonDisplayPage;

class TAonGeneralPage : public TLinePage {
 public:
  TAonGeneralPage(const TPageContext& context, TAonDisplayPage& groups, QWidget* parent);

  void LoadPage() override;
  bool SavePage(TSettingsBatch& batch) override;
  void PageSaved() override;
  void UpdateRules() override;
  // Who finds the number follows the modem's features; so does the use of the modem's settings.
  void ChipChanged() override;

  // The kind chosen now: the European Caller ID.
  bool CallerIdKind() const;
  // The number is found by the modem.
  bool ByModem() const;
  bool ByProgram() const;
  bool UseModemSetting() const;
  // The request page's choice of modem commands for the request signal (bit 1 of AONType); a
  // choice it has not made keeps the stored bit.
  std::function<int32_t(int32_t loadedBit)> requestBit;

  // Handlers named as the controls' events.
  void rgAonTypeClick();
  void seAONNumberLengthChange();
  void rbModemFormatClick();
  void SetDefaultDigitGroups();
  // At save, for the АОН kind: a local grouping that does not add up to the local number's length
  // is reset to the defaults.
  void CheckDigitGroups();
  void UpdateAreaTemplate();

 protected:
  std::span<const TControlText> Texts() const override;

 private:
  struct TValues {
    bool CallerId = false;
    int32_t Type = 0;
    bool UseModemSetting = false, ModemFormat = false;
    int32_t NumberLength = 7;
    std::string Mask;
    bool Category = false;
  };
  TValues Current() const;
  void LimitTemplate();

  TAonDisplayPage& groups_;
  TValues loaded_;
  QGroupBox* rgAonType = nullptr;
  QRadioButton* rbAon = nullptr;
  QRadioButton* rbCallerId = nullptr;
  QGroupBox* gbAonMode = nullptr;
  QRadioButton* rbAonMode0 = nullptr;
  QRadioButton* rbAonMode1 = nullptr;
  QCheckBox* cbUseAonModemSetting = nullptr;
  QGroupBox* gbPhoneFormat = nullptr;
  QRadioButton* rbModemFormat = nullptr;
  QRadioButton* rbProgFormat = nullptr;
  QSpinBox* seAONNumberLength = nullptr;
  QCheckBox* cbShowCategory = nullptr;
  QLineEdit* edTemplate = nullptr;
};

}  // namespace movrafax
