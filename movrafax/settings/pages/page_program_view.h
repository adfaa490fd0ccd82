// "Интерфейс — Вид" (shMisc0): hints and their delay, the sorting of the user's folders and the
// gradient background of the main window.
#pragma once

#include <stdint.h>

#include "movrafax/settings/pages/settings_page.h"

class QCheckBox;
class QSpinBox;

namespace movrafax {

// A hint pause that never shows a hint.
inline constexpr int32_t kHintsOff = 2147483647;

struct TProgramView {
  int32_t HintPauseTime = 600;
  int32_t OldHintPauseTime = 600;
  bool SortUserFolders = true;
  bool UseGradient = true;
};

class TPageProgramView : public TSettingsPage {
  Q_OBJECT

 public:
  explicit TPageProgramView(QWidget* parent);
  void DefNames() override;
  void LoadPage() override;
  bool SavePage(TSettingsBatch& batch) override;
  void PageSaved() override;
  TProgramView ControlValues() const;

 private:
  TProgramView loaded_;
  QCheckBox* cbHint = nullptr;
  QSpinBox* seHintPauseTime = nullptr;
  QCheckBox* cbSortUserFolders = nullptr;
  QCheckBox* cbUseGradient = nullptr;
};

}  // namespace movrafax
