// "Определение номера звонящего — Дополнительные" (shAON6): the fields of a European Caller ID
// message the line ignores.
#pragma once

#include <array>

#include "movrafax/settings/pages/line_page.h"

class QGroupBox;

namespace movrafax {

class TCidFieldsPage : public TLinePage {
 public:
  TCidFieldsPage(const TPageContext& context, QWidget* parent);

  void LoadPage() override;
  bool SavePage(TSettingsBatch& batch) override;
  void PageSaved() override;
  // UpdateIgnoreCidFields: the fields reach the program only through a port, or through the
  // telephony layer when it answers on the first ring or tells rings apart.
  void UpdateRules() override;

 protected:
  std::span<const TControlText> Texts() const override;

 private:
  int32_t Current() const;

  int32_t loaded_ = 1;
  QGroupBox* gbIgnoreCIDFields = nullptr;
  // cbDDN_NMBR, cbNMBR, cbDDN, cbMESG: bits 0x01, 0x02, 0x04, 0x08.
  std::array<QCheckBox*, 4> fields_{};
};

}  // namespace movrafax
