#include "movrafax/settings/pages/page_dialing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/common/lang_qt.h"
#include "client/common/lang_sections.h"
#include "client/common/main_ini.h"
#include "movrafax/line_settings.h"
#include "movrafax/phone_numbers.h"
#include "movrafax/settings/pages/location_editor.h"
#include "platform/telephony/telephony.h"

namespace movrafax {

namespace {

using enum kx::LanguageSection;

const TControlText kTexts[] = {
    {"cbNotUseLocation", "Не преобразовывать номер по правилам набора", "cpdNotUseLocation", lsMovraFax},
    {"lb_cbSelLocation", "Место набора", "cpdLocation", lsMovraFax},
    {"btnSelLoc", "Настроить", "cSetupC", lsCommon},
};

}  // namespace

TPageDialing::TPageDialing(QWidget* parent) : TSettingsPage("shTr1", parent) {
  auto* outer = new QVBoxLayout(this);
  cbNotUseLocation = Add<QCheckBox>(outer, "cbNotUseLocation");
  cbSelLocation = AddCombo(outer, "cbSelLocation");
  btnSelLoc = new QPushButton(this);
  btnSelLoc->setObjectName("btnSelLoc");
  // Beside the list, in the row the list was put in.
  static_cast<QBoxLayout*>(outer->itemAt(outer->count() - 1)->layout())->addWidget(btnSelLoc);
  outer->addStretch(1);
  connect(cbNotUseLocation, &QCheckBox::toggled, this, [this](bool off) {
    cbSelLocation->setEnabled(!off);
    btnSelLoc->setEnabled(!off);
  });
  connect(btnSelLoc, &QPushButton::clicked, this, &TPageDialing::btnSelLocClick);
}

void TPageDialing::btnSelLocClick() {
  TLocationEditor editor(this);
  if (editor.exec() != QDialog::Accepted) return;
  WT_LoadTapiInfo();
  FillLocations(ChosenLocation());
  if (TapiCapsRecord) {
    CardId = TapiCapsRecord->preferredCardId;
    kx::WriteIniIntIfChanged("User", "CardID", static_cast<int32_t>(CardId));
  }
}

void TPageDialing::DefNames() {
  ApplyTexts(kTexts);
  FillLocations(ChosenLocation());
}

void TPageDialing::FillLocations(int32_t chosen) {
  QSignalBlocker block(cbSelLocation);
  cbSelLocation->clear();
  cbSelLocation->addItem(kx::LangText("Текущее место набора", "cpdSameLocation", lsMovraFax), -1);
  for (const platform::DialingLocation& location : platform::LoadTelephonySettings().locations)
    cbSelLocation->addItem(QString::fromStdString(location.name), static_cast<int>(location.id));
  const int index = cbSelLocation->findData(chosen);
  cbSelLocation->setCurrentIndex(index >= 0 ? index : 0);
}

int32_t TPageDialing::ChosenLocation() const {
  return cbSelLocation->currentIndex() > 0 ? cbSelLocation->currentData().toInt() : -1;
}

void TPageDialing::LoadPage() {
  loadedTranslate_ = kx::ReadIniBool(WT_SendSection(), "TranslateNumber", true);
  loadedLocation_ = kx::ReadIniInteger(WT_SendSection(), "LineLocationID", -1);
  cbNotUseLocation->setChecked(!loadedTranslate_);
  FillLocations(loadedLocation_);
  cbSelLocation->setEnabled(loadedTranslate_);
  btnSelLoc->setEnabled(loadedTranslate_);
}

bool TPageDialing::SavePage(TSettingsBatch& batch) {
  batch.Bool(WT_SendSection(), "TranslateNumber", loadedTranslate_, !cbNotUseLocation->isChecked());
  // A location the list no longer shows stays as stored.
  const bool listed = cbSelLocation->findData(loadedLocation_) >= 0;
  batch.Int(WT_SendSection(), "LineLocationID", loadedLocation_, listed ? ChosenLocation() : loadedLocation_);
  return true;
}

void TPageDialing::PageSaved() {
  loadedTranslate_ = !cbNotUseLocation->isChecked();
  if (cbSelLocation->findData(loadedLocation_) >= 0) loadedLocation_ = ChosenLocation();
  NoNumberTranslation = !loadedTranslate_;
}

}  // namespace movrafax
