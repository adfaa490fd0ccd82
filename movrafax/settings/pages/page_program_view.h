// "Интерфейс — Вид" (shMisc0): hints and their delay, the sorting of the user's folders, the
// gradient background of the main window, its background colour, the skin and the language of the
// programs. The language is offered only when the data folder held a language file at start-up.
#pragma once

#include <stdint.h>

#include <string>

#include "movrafax/settings/pages/settings_page.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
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
  void PageCancelled() override;
  TProgramView ControlValues() const;
  // The languages of the data folder with the one in use chosen ("Russian" when it is not there).
  void FillLangBox();
  // Alt+L of the dialog: English from Russian, Russian from any other; false when the box does
  // not offer it.
  bool ChooseOtherLanguage();

  // "Изменить" or a click on the colour box: the colour dialog on the window's colour; the chosen
  // one is the program's at once.
  void bbColorEditClick();
  // "Сброс": the skin's background colour.
  void bbResetClick();
  // The folders of Skins/ in the data folder, the current skin's chosen.
  void GetSkinsList();
  // The skin folder chosen ("<data>Skins/<name>/"), empty when none is.
  std::string ChosenSkinFolder() const;

 private:
  void SetFormColor(int32_t color);
  void PaintColorBox();

  // The language chosen differs from the one in use.
  bool LanguageChosen() const;

  TProgramView loaded_;
  QCheckBox* cbHint = nullptr;
  QSpinBox* seHintPauseTime = nullptr;
  QCheckBox* cbSortUserFolders = nullptr;
  QCheckBox* cbUseGradient = nullptr;
  QLabel* lbLang = nullptr;
  QComboBox* cbLang = nullptr;
  QFrame* PaintBox3 = nullptr;
  QPushButton* bbColorEdit = nullptr;
  QPushButton* bbReset = nullptr;
  QComboBox* cbSkinPath = nullptr;
  std::string loadedSkinFolder_;
  int32_t loadedColor_ = 0;
};

}  // namespace movrafax
