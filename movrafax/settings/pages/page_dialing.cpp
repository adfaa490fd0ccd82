/*
 * Shows the dialling location of the line with its city code, dial mode and prefixes, and keeps
 * two settings of the send section: whether numbers are translated and which location is used.
 * LoadPage reads them, FillLocations builds the list, and SetTAPIParam then fills the fields from
 * TapiCapsRecord for the entry selected there, so the list has to be filled first. SavePage puts
 * the changes in the batch, and PageSaved makes the saved values the new basis of comparison. The
 * city code and country go separately, through WriteCloseKeys.
 */
#include "movrafax/settings/pages/page_dialing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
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

// The first column repeats the object names given to the widgets in the constructor, so a widget
// and its row are renamed together.
const TControlText kTexts[] = {
    {"cbNotUseLocation", "Не преобразовывать номер по правилам набора", "cpdNotUseLocation", lsMovraFax},
    {"lb_cbSelLocation", "Место набора", "cpdLocation", lsMovraFax},
    {"btnSelLoc", "Настроить", "cSetupC", lsCommon},
    {"lb_edCity", "Код города", "cCityCode", lsCommon},
    {"lbDialMode", "Способ набора:", "cpdDialMode", lsMovraFax},
    {"lb_edCountry", "Страна", "cpdCountry", lsMovraFax},
    {"gbPrefix", "Префиксы", "cpdPrefix", lsMovraFax},
    {"lb_edPrefix1", "Выход на городскую линию", "cpdPrefix1", lsMovraFax},
    {"lb_edPrefix2", "Выход на междугородную линию", "cpdPrefix2", lsMovraFax},
    {"lb_edLongPrefix", "Междугородный префикс", "cpdLongPrefix", lsMovraFax},
    {"lb_edInterPrefix", "Международный префикс", "cpdInterPrefix", lsMovraFax},
    {"lb_edPhoneCard", "Телефонная карта", "cpdPhoneCard", lsMovraFax},
};

// A dialling rule of the country without the letters that stand for the number's parts.
QString StripDialRuleLetters(const char* rule) {
  // The length is bounded because a table field filled to its 40 bytes need not end in a zero.
  QString text = QString::fromUtf8(rule, static_cast<int>(strnlen(rule, 40)));
  // Only the letters go: "00EFG" becomes "00", while digits and other dialling characters stay.
  text.remove(QRegularExpression("[EFGefg]"));
  return text;
}

// Texts of the telephony tables are 40 characters at most.
QString FieldText(const char* text) { return QString::fromUtf8(text, static_cast<int>(strnlen(text, 40))); }

}  // namespace

TPageDialing::TPageDialing(QWidget* parent) : TSettingsPage("shTr1", parent) {
  auto* outer = new QVBoxLayout(this);
  cbNotUseLocation = Add<QCheckBox>(outer, "cbNotUseLocation");
  cbSelLocation = AddCombo(outer, "cbSelLocation");
  // The button joins the row that is last in the outer layout at this moment, so nothing may be
  // added to that layout between AddCombo and here.
  btnSelLoc = new QPushButton(this);
  btnSelLoc->setObjectName("btnSelLoc");
  // Beside the list, in the row the list was put in.
  static_cast<QBoxLayout*>(outer->itemAt(outer->count() - 1)->layout())->addWidget(btnSelLoc);
  auto* city = new QHBoxLayout;
  auto* cityCaption = new QLabel(this);
  cityCaption->setObjectName("lb_edCity");
  edCity = new QLineEdit(this);
  edCity->setObjectName("edCity");
  edCity->setMaxLength(40);
  cityCaption->setBuddy(edCity);
  city->addWidget(cityCaption);
  city->addWidget(edCity, 1);
  outer->addLayout(city);
  auto* mode = new QHBoxLayout;
  auto* modeCaption = new QLabel(this);
  modeCaption->setObjectName("lbDialMode");
  lbDialMode1 = new QLabel(this);
  lbDialMode1->setObjectName("lbDialMode1");
  mode->addWidget(modeCaption);
  mode->addWidget(lbDialMode1, 1);
  outer->addLayout(mode);
  // What the location dials before a number: shown as the telephony settings hold it, changed
  // with "Настроить".
  auto* prefixes = new QGroupBox(this);
  prefixes->setObjectName("gbPrefix");
  auto* grid = new QGridLayout(prefixes);
  // The caption's object name is "lb_" plus the field's name, so "edPrefix1" gets its text from
  // the row "lb_edPrefix1" of kTexts.
  const std::pair<QLineEdit**, const char*> shown[] = {{&edCountry, "edCountry"},         {&edPrefix1, "edPrefix1"},
                                                       {&edPrefix2, "edPrefix2"},         {&edLongPrefix, "edLongPrefix"},
                                                       {&edInterPrefix, "edInterPrefix"}, {&edPhoneCard, "edPhoneCard"}};
  int row = 0;
  for (const auto& [edit, name] : shown) {
    auto* caption = new QLabel(prefixes);
    caption->setObjectName(QString("lb_") + name);
    *edit = new QLineEdit(prefixes);
    (*edit)->setObjectName(name);
    (*edit)->setReadOnly(true);
    caption->setBuddy(*edit);
    grid->addWidget(caption, row, 0);
    grid->addWidget(*edit, row++, 1);
  }
  outer->addWidget(prefixes);
  outer->addStretch(1);
  // The slot ignores the new index, since SetTAPIParam asks the list itself through
  // ChosenLocation.
  connect(cbSelLocation, &QComboBox::currentIndexChanged, this, [this] { SetTAPIParam(); });
  connect(cbNotUseLocation, &QCheckBox::toggled, this, [this](bool off) {
    cbSelLocation->setEnabled(!off);
    btnSelLoc->setEnabled(!off);
  });
  connect(btnSelLoc, &QPushButton::clicked, this, &TPageDialing::btnSelLocClick);
}

void TPageDialing::btnSelLocClick() {
  TLocationEditor editor(this);
  if (editor.exec() != QDialog::Accepted) return;
  // The record is loaded before the fields are refilled, as SetTAPIParam reads its values from
  // there. FillLocations gets the selection by value before it clears the list, so a location that
  // still exists stays selected.
  WT_LoadTapiInfo();
  FillLocations(ChosenLocation());
  SetTAPIParam();
  if (TapiCapsRecord) {
    CardId = TapiCapsRecord->preferredCardId;
    // Written directly and not through a batch, so the card stays stored even if the settings are
    // not saved afterwards.
    kx::WriteIniIntIfChanged("User", "CardID", static_cast<int32_t>(CardId));
  }
}

// The lists are refilled as well, because the first entry and the dial mode are translated texts.
void TPageDialing::DefNames() {
  ApplyTexts(kTexts);
  FillLocations(ChosenLocation());
  SetTAPIParam();
}

void TPageDialing::SetTAPIParam() {
  // Without a record or locations the fields keep what they show and tapiShown_ is not set.
  if (!TapiCapsRecord || TapiCapsRecord->locationCount == 0) return;
  tapiShown_ = true;
  const TapiLocationEntry* locations = TapiCapsLocations(TapiCapsRecord);
  const int32_t chosen = ChosenLocation();
  // The current location is the fallback, used when the first entry is selected (-1) or when the
  // selected id is not in the record.
  int index = WT_CurrentLocationIndex();
  for (uint32_t k = 0; k < TapiCapsRecord->locationCount; ++k)
    if (chosen >= 0 && locations[k].permanentLocationId == static_cast<uint32_t>(chosen)) index = static_cast<int>(k);
  const TapiLocationEntry& location = locations[index];
  edCity->setText(FieldText(location.cityCode));
  lbDialMode1->setText((location.options & 1) ? kx::LangText("импульсный", "cpdDialMode0", lsMovraFax)
                                              : kx::LangText("тоновый", "cpdDialMode1", lsMovraFax));
  // This is the dialling code, not the country id, and it is what WriteCloseKeys stores under
  // "Country".
  country_ = location.countryCode;
  edPrefix1->setText(FieldText(location.localAccessCode));
  edPrefix2->setText(FieldText(location.longDistanceAccessCode));
  // Cleared first, so that a location whose country is not found does not show the previous one's
  // name and prefixes.
  for (QLineEdit* edit : {edCountry, edLongPrefix, edInterPrefix}) edit->clear();
  const TapiCountryEntry* countries = TapiCapsCountries(TapiCapsRecord);
  for (uint32_t k = 0; k < TapiCapsRecord->countryCount; ++k)
    if (countries[k].countryId == location.countryId || (location.countryId == 0 && countries[k].countryCode == location.countryCode)) {
      edCountry->setText(FieldText(countries[k].name));
      edLongPrefix->setText(StripDialRuleLetters(countries[k].longDistanceRule));
      edInterPrefix->setText(StripDialRuleLetters(countries[k].internationalRule));
      break;
    }
  // The card comes from the record as a whole, so it is the same whichever location is selected.
  edPhoneCard->setText(QString::fromStdString(WT_CardName(TapiCapsRecord->preferredCardId)).left(40));
}

void TPageDialing::WriteCloseKeys(TSettingsBatch& batch) {
  // In the default-job mode the page never loaded: the location is the current one.
  if (!tapiShown_) SetTAPIParam();
  // With nothing shown the stored region and country are left alone instead of being replaced by
  // an empty text and a meaningless code.
  if (!tapiShown_) return;
  batch.Always("User", "Region", edCity->text().toStdString());
  batch.Always("User", "Country", std::to_string(country_));
}

void TPageDialing::FillLocations(int32_t chosen) {
  // Clearing and adding change the current index, which would run SetTAPIParam on a half-filled
  // list. The callers therefore call it themselves afterwards.
  QSignalBlocker block(cbSelLocation);
  cbSelLocation->clear();
  const platform::TelephonySettings telephony = platform::LoadTelephonySettings();
  // The first entry follows whichever location is current, and says which one that is now.
  QString current = kx::LangText("Текущее", "cpdCurLoc", lsMovraFax);
  for (const platform::DialingLocation& location : telephony.locations)
    if (location.id == telephony.currentLocation) current += " [" + QString::fromStdString(location.name) + "]";
  cbSelLocation->addItem(current, -1);
  for (const platform::DialingLocation& location : telephony.locations)
    cbSelLocation->addItem(QString::fromStdString(location.name), static_cast<int>(location.id));
  const int index = cbSelLocation->findData(chosen);
  // An id that is gone from the telephony settings falls back to the first entry, the current
  // location.
  cbSelLocation->setCurrentIndex(index >= 0 ? index : 0);
}

int32_t TPageDialing::ChosenLocation() const {
  // Both the first entry and an empty list give -1, which means "follow the current location".
  return cbSelLocation->currentIndex() > 0 ? cbSelLocation->currentData().toInt() : -1;
}

void TPageDialing::LoadPage() {
  loadedTranslate_ = kx::ReadIniBool(WT_SendSection(), "TranslateNumber", true);
  loadedLocation_ = kx::ReadIniInteger(WT_SendSection(), "LineLocationID", -1);
  cbNotUseLocation->setChecked(!loadedTranslate_);
  FillLocations(loadedLocation_);
  SetTAPIParam();
  // Set here too, because toggled is not emitted when the loaded value equals the state the box
  // already had.
  cbSelLocation->setEnabled(loadedTranslate_);
  btnSelLoc->setEnabled(loadedTranslate_);
}

bool TPageDialing::SavePage(TSettingsBatch& batch) {
  batch.Bool(WT_SendSection(), "TranslateNumber", loadedTranslate_, !cbNotUseLocation->isChecked());
  // A location the list no longer shows stays as stored.
  const bool listed = cbSelLocation->findData(loadedLocation_) >= 0;
  // The first entry carries -1 as its data, so a stored -1 counts as listed: with -1 loaded and
  // location 3 selected, 3 is stored.
  batch.Int(WT_SendSection(), "LineLocationID", loadedLocation_, listed ? ChosenLocation() : loadedLocation_);
  return true;
}

void TPageDialing::PageSaved() {
  loadedTranslate_ = !cbNotUseLocation->isChecked();
  // The same condition as in SavePage, so that loadedLocation_ matches what was stored.
  if (cbSelLocation->findData(loadedLocation_) >= 0) loadedLocation_ = ChosenLocation();
  // The box and this flag are the negative of the stored "TranslateNumber"; the flag changes only
  // after a save.
  NoNumberTranslation = !loadedTranslate_;
}

}  // namespace movrafax
