// "Различение звонков" (shRec1b): whether the line tells calls apart by their ring, and which ring
// types it answers; each type has its own answer (TDistRingParDlg) and the cadences are set up in
// TDrOnOffDlg once the line has reported one. Telling calls apart through the telephony layer
// needs a system this suite does not run on: that choice stays off and its key 0.
#pragma once

#include <array>

#include "movrafax/settings/pages/line_page.h"

class QPushButton;
class QRadioButton;

namespace movrafax {

class TRingModePage : public TLinePage {
 public:
  TRingModePage(const TPageContext& context, QWidget* parent);

  void DefNames() override;
  void LoadPage() override;
  bool SavePage(TSettingsBatch& batch) override;
  void PageSaved() override;
  void UpdateRules() override;

  void UpdateRingModeControls();
  void cbRingModeClick();
  // Opens the answer of ring type `tag` (0-3 = A-D).
  void btnAdvParAClick(int tag);
  void btnSetupDrOnOffClick();
  // Another modem for the line: the cadences heard from the one before no longer count, so the
  // cadence setup waits for a ring of the new one.
  void ResetDrOnOff();

  int32_t DirectAcceptRingMode() const;
  // Tests answer the dialogs in place of a user.
  static inline std::function<void(QDialog&)> DialogDouble;

 protected:
  std::span<const TControlText> Texts() const override;

 private:
  int32_t loadedAccept_ = 0;
  int32_t loadedDirect_ = 0;
  QCheckBox* cbRingMode = nullptr;
  QRadioButton* rbDistByTAPI = nullptr;
  QRadioButton* rbDistByProg = nullptr;
  std::array<QCheckBox*, 4> tapiKinds_{};
  std::array<QCheckBox*, 5> types_{};  // cbRingMode1_0 .. cbRingMode1_4
  std::array<QPushButton*, 4> advanced_{};
  QPushButton* btnSetupDrOnOff = nullptr;
};

}  // namespace movrafax
