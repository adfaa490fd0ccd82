#include "movrafax/settings/pages/page_program_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include "client/common/lang_sections.h"
#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/paths.h"
#include "client/common/text_utils.h"
#include "movrafax/language_switch.h"
#include "movrafax/program_settings.h"

namespace movrafax {

namespace {

using enum kx::LanguageSection;

const TControlText kTexts[] = {
    {"cbHint", "Включать подсказки", "cpdHintPause", lsMovraFax},
    {"lb_seHintPauseTime", "Задержка появления подсказки, мс", "cpdHintPause1", lsMovraFax},
    {"cbSortUserFolders", "Сортировать папки пользователя по имени", "cpdSortUserFol", lsMovraFax},
    {"cbUseGradient", "Градиентный фон главного окна", "cpdUseGrad", lsMovraFax},
    {"lbLang", "Язык интерфейса", "cpdLanguage", lsMovraFax},
};

}  // namespace

TPageProgramView::TPageProgramView(QWidget* parent) : TSettingsPage("shMisc0", parent) {
  auto* outer = new QVBoxLayout(this);
  cbHint = Add<QCheckBox>(outer, "cbHint");
  seHintPauseTime = AddSpin(outer, "seHintPauseTime", 0, 30000, 100);
  cbSortUserFolders = Add<QCheckBox>(outer, "cbSortUserFolders");
  cbUseGradient = Add<QCheckBox>(outer, "cbUseGradient");
  auto* language = new QHBoxLayout;
  lbLang = new QLabel(this);
  lbLang->setObjectName("lbLang");
  cbLang = new QComboBox(this);
  cbLang->setObjectName("cbLang");
  lbLang->setBuddy(cbLang);
  language->addWidget(lbLang);
  language->addWidget(cbLang);
  language->addStretch(1);
  outer->addLayout(language);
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
  const bool offered = LanguageFilesAtStart();
  lbLang->setVisible(offered);
  cbLang->setVisible(offered);
  if (offered) FillLangBox();
}

void TPageProgramView::FillLangBox() {
  try {
    cbLang->clear();
    for (const std::string& name : LanguageChoices(kx::DataPath)) cbLang->addItem(QString::fromStdString(name));
    const int index = cbLang->findText(QString::fromStdString(kx::LanguageName), Qt::MatchFixedString);
    cbLang->setCurrentIndex(std::max(index, 0));
  } catch (const std::exception& error) {
    ShowPageError("FillLangBox", error.what());
  }
}

bool TPageProgramView::ChooseOtherLanguage() {
  if (cbLang->isHidden()) return false;
  const QString target = kx::SameText(cbLang->currentText().toStdString(), "Russian") ? "english" : "Russian";
  const int index = cbLang->findText(target, Qt::MatchFixedString);
  if (index < 0) return false;
  cbLang->setCurrentIndex(index);
  return true;
}

bool TPageProgramView::LanguageChosen() const {
  return !cbLang->isHidden() && cbLang->currentIndex() >= 0 &&
         !kx::SameText(cbLang->currentText().toStdString(), kx::LanguageName);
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
  if (LanguageChosen()) batch.Text("User", "Language", kx::LanguageName, cbLang->currentText().toStdString());
  return true;
}

void TPageProgramView::PageSaved() {
  loaded_ = ControlValues();
  // The main program writes these from its model.
  Settings.HintPauseTime = loaded_.HintPauseTime;
  Settings.SortUserFolders = loaded_.SortUserFolders;
  Settings.UseGradient = loaded_.UseGradient;
  if (LanguageChosen()) {
    kx::LanguageName = cbLang->currentText().toStdString();
    LanguageSwitched = true;
  }
}

}  // namespace movrafax
