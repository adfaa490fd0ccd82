// "Разное — Общие" (shMisc1): the recycle bin, closing the suite's programs, the tips window,
// which window comes up when a reception begins and the questions before leaving the program.
#pragma once

#include <stdint.h>

#include "movrafax/settings/pages/settings_page.h"

class QCheckBox;
class QGroupBox;

namespace movrafax {

// [History] ActivateMainWindow: at most one of them is set by the page.
inline constexpr int32_t kActivateMainWindow = 0x01;
inline constexpr int32_t kActivateDrvWindow = 0x02;

struct TMiscSettings {
  bool UseRecycleBin = true;
  bool CloseAllAppl = false;
  bool ShowTips1 = true;
  int32_t ActivateMainWindow = 0;
  bool HideTips2 = false;  // no question while automatic answering is on
  bool HideTips3 = false;  // no question while scheduled sending is on
};

class TPageMisc : public TSettingsPage {
  Q_OBJECT

 public:
  explicit TPageMisc(QWidget* parent);
  void DefNames() override;
  void LoadPage() override;
  bool SavePage(TSettingsBatch& batch) override;
  void PageSaved() override;
  TMiscSettings ControlValues() const;

 private:
  // The questions before leaving only matter while the engine leaves with the program.
  void UpdateConfirmGroup();

  TMiscSettings loaded_;
  QCheckBox* stayInMemory_ = nullptr;  // of the engine page
  QCheckBox* cbUseRecycleBin = nullptr;
  QCheckBox* cbCloseAll = nullptr;
  QCheckBox* cbUseTips = nullptr;
  QCheckBox* cbActivateMainWindow = nullptr;
  QCheckBox* cbActivateDrvWindow = nullptr;
  QGroupBox* gbConfirm = nullptr;
  QCheckBox* cbConfirm1 = nullptr;
  QCheckBox* cbConfirm2 = nullptr;
};

}  // namespace movrafax
