#include "movrafax/settings/pages/page_program_view.h"

#include <QCheckBox>
#include <QSpinBox>
#include <QVBoxLayout>

#include "client/common/lang_sections.h"
#include "client/common/main_ini.h"
#include "movrafax/program_settings.h"

namespace movrafax {

namespace {

using enum kx::LanguageSection;

const TControlText kTexts[] = {
    {"cbHint", "Включать подсказки", "cpdHintPause", lsMovraFax},
    {"lb_seHintPauseTime", "Задержка появления подсказки, мс", "cpdHintPause1", lsMovraFax},
    {"cbSortUserFolders", "Сортировать папки пользователя по имени", "cpdSortUserFol", lsMovraFax},
    {"cbUseGradient", "Градиентный фон главного окна", "cpdUseGrad", lsMovraFax},
};

}  // namespace

TPageProgramView::TPageProgramView(QWidget* parent) : TSettingsPage("shMisc0", parent) {
  auto* outer = new QVBoxLayout(this);
  cbHint = Add<QCheckBox>(outer, "cbHint");
  seHintPauseTime = AddSpin(outer, "seHintPauseTime", 0, 30000, 100);
  cbSortUserFolders = Add<QCheckBox>(outer, "cbSortUserFolders");
  cbUseGradient = Add<QCheckBox>(outer, "cbUseGradient");
  outer->addStretch(1);
}

void TPageProgramView::DefNames() { ApplyTexts(kTexts); }

void TPageProgramView::LoadPage() {
  loaded_.HintPauseTime = Settings.HintPauseTime;
  loaded_.OldHintPauseTime = kx::ReadIniInteger("History", "OldHintPauseTime", 600);
  loaded_.SortUserFolders = Settings.SortUserFolders;
  loaded_.UseGradient = Settings.UseGradient;
  const bool on = loaded_.HintPauseTime != kHintsOff;
  cbHint->setChecked(on);
  seHintPauseTime->setValue(on ? loaded_.HintPauseTime : loaded_.OldHintPauseTime);
  cbSortUserFolders->setChecked(loaded_.SortUserFolders);
  cbUseGradient->setChecked(loaded_.UseGradient);
}

TProgramView TPageProgramView::ControlValues() const {
  TProgramView v = loaded_;
  if (cbHint->isChecked()) {
    v.HintPauseTime = seHintPauseTime->value();
  } else {
    v.OldHintPauseTime = seHintPauseTime->value();
    v.HintPauseTime = kHintsOff;
  }
  v.SortUserFolders = cbSortUserFolders->isChecked();
  v.UseGradient = cbUseGradient->isChecked();
  return v;
}

bool TPageProgramView::SavePage(TSettingsBatch& batch) {
  const TProgramView v = ControlValues();
  batch.Int("History", "OldHintPauseTime", loaded_.OldHintPauseTime, v.OldHintPauseTime);
  batch.Int("History", "HintPauseTime", loaded_.HintPauseTime, v.HintPauseTime);
  batch.Bool("History", "SortUserFolders", loaded_.SortUserFolders, v.SortUserFolders);
  batch.Bool("History", "UseGradient", loaded_.UseGradient, v.UseGradient);
  return true;
}

void TPageProgramView::PageSaved() {
  loaded_ = ControlValues();
  // The main program writes these from its model.
  Settings.HintPauseTime = loaded_.HintPauseTime;
  Settings.SortUserFolders = loaded_.SortUserFolders;
  Settings.UseGradient = loaded_.UseGradient;
}

}  // namespace movrafax
