/*
 * Fills the line's caller identification page from the settings, keeps its choices consistent
 * while they change, and hands the changed values over for saving. LoadPage keeps the values read
 * in loaded_; Current() builds the same set from the controls, SavePage gives the batch both, and
 * PageSaved makes the new set the baseline. Changes of the kind or of the number's length go
 * further than this page: they replace the digit groupings on the display page, reached through
 * groups_. While loading_ is set the controls' signals do nothing, so LoadPage runs the rules
 * itself once the controls are filled.
 */
#include "movrafax/settings/pages/aon_general_page.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include "client/common/lang_sections.h"
#include "client/common/main_ini.h"
#include "movrafax/line_settings.h"
#include "movrafax/modem_list.h"
#include "movrafax/state_records.h"
#include "movrafax/settings/pages/aon_display_page.h"
#include "movrafax/settings/pages/digit_groups.h"

namespace movrafax {

namespace {

using enum kx::LanguageSection;

// The first field of a row repeats an object name given to a control or its label, so a name
// changed in the constructor has to change here as well.
const TControlText kTexts[] = {
    {"rgAonType", "Тип определителя", "cpdAonType", lsMovraFax},
    {"rgAonType0", "АОН", "cAon", lsCommon},
    {"rgAonType1", "Евро АОН (Caller ID)", "cpdAonT1", lsMovraFax},
    {"gbAonMode", "Определение номера", "cpdAonMode", lsMovraFax},
    {"rbAonMode0", "средствами MovraFax", "cpdAonMode0", lsMovraFax},
    {"rbAonMode1", "средствами модема", "cpdAonMode1", lsMovraFax},
    {"cbUseAonModemSetting", "Использовать настройки АОН, установленные в модеме", "cpdUseModemSet", lsMovraFax},
    {"gbPhoneFormat", "Формат номера", "cpdPhoneFormat", lsMovraFax},
    {"rbModemFormat", "определяется настройками модема", "cpdModemFormat", lsMovraFax},
    {"rbProgFormat", "определяется программой", "cpdProgFormat", lsMovraFax},
    {"lb_seAONNumberLength", "Число цифр местного номера", "cAONNumberLength", lsMovraFax},
    {"cbShowCategory", "Показывать категорию звонящего", "cpdShowCat", lsMovraFax},
    {"lb_edTemplate", "Шаблон кода города", "cpdTemplate", lsMovraFax},
};

// Two separate bits of the AONType value: 0 is the program with a voice request, 2 the modem, and
// 3 the modem with the request made by commands.
constexpr int32_t kFoundByModem = 0x02;
constexpr int32_t kRequestByCommands = 0x01;
// Limits the local number and also, for the АОН kind, the local number and the area code template
// together: a local number of 5 digits leaves 2 for the template.
constexpr int kLongestLocalNumber = 7;

// The group must already have its layout, since the button is added through it. Radio buttons with
// the same parent exclude each other, so each group box holds one independent choice.
QRadioButton* AddRadio(QGroupBox* group, const char* name) {
  auto* button = new QRadioButton(group);
  button->setObjectName(name);
  group->layout()->addWidget(button);
  return button;
}

}  // namespace

// The display page is kept by reference and must outlive this page. Signals are connected last,
// when every control the handlers touch exists.
TAonGeneralPage::TAonGeneralPage(const TPageContext& context, TAonDisplayPage& groups, QWidget* parent)
    : TLinePage("shAON0", context, parent), groups_(groups) {
  rgAonType = new QGroupBox(this);
  rgAonType->setObjectName("rgAonType");
  new QHBoxLayout(rgAonType);
  rbAon = AddRadio(rgAonType, "rgAonType0");
  rbCallerId = AddRadio(rgAonType, "rgAonType1");
  pageLayout()->addWidget(rgAonType);

  gbAonMode = new QGroupBox(this);
  gbAonMode->setObjectName("gbAonMode");
  auto* modeLayout = new QVBoxLayout(gbAonMode);
  rbAonMode0 = AddRadio(gbAonMode, "rbAonMode0");
  rbAonMode1 = AddRadio(gbAonMode, "rbAonMode1");
  cbUseAonModemSetting = AddCheck("cbUseAonModemSetting", modeLayout);
  pageLayout()->addWidget(gbAonMode);

  gbPhoneFormat = new QGroupBox(this);
  gbPhoneFormat->setObjectName("gbPhoneFormat");
  auto* formatLayout = new QVBoxLayout(gbPhoneFormat);
  rbModemFormat = AddRadio(gbPhoneFormat, "rbModemFormat");
  rbProgFormat = AddRadio(gbPhoneFormat, "rbProgFormat");
  seAONNumberLength = AddSpinRow("seAONNumberLength", 1, kLongestLocalNumber, 1, formatLayout);
  cbShowCategory = AddCheck("cbShowCategory", formatLayout);
  pageLayout()->addWidget(gbPhoneFormat);

  // Outside the format group: the European Caller ID takes a template too.
  auto* row = new QHBoxLayout;
  auto* label = new QLabel(this);
  label->setObjectName("lb_edTemplate");
  edTemplate = new QLineEdit(this);
  edTemplate->setObjectName("edTemplate");
  // The engine keeps seven characters of the template.
  edTemplate->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,7}"), edTemplate));
  edTemplate->setMaximumWidth(120);
  label->setBuddy(edTemplate);
  row->addWidget(label);
  row->addWidget(edTemplate);
  row->addStretch(1);
  pageLayout()->addLayout(row);
  pageLayout()->addStretch(1);

  // Goes through the context and not straight to UpdateRules, because other pages' rules read this
  // page's choices too. An empty callback is allowed.
  auto rules = [this] {
    if (!loading_ && context_.rulesChanged) context_.rulesChanged();
  };
  // One button of the pair is enough: choosing either of them toggles both, and listening to both
  // would reset the groupings twice.
  connect(rbCallerId, &QRadioButton::toggled, this, [this] {
    if (!loading_) rgAonTypeClick();
  });
  connect(rbAonMode1, &QRadioButton::toggled, this, rules);
  connect(cbUseAonModemSetting, &QCheckBox::toggled, this, rules);
  connect(rbProgFormat, &QRadioButton::toggled, this, [this] {
    if (!loading_) rbModemFormatClick();
  });
  connect(seAONNumberLength, &QSpinBox::valueChanged, this, [this] {
    if (!loading_) seAONNumberLengthChange();
  });
}

std::span<const TControlText> TAonGeneralPage::Texts() const { return kTexts; }

bool TAonGeneralPage::CallerIdKind() const { return rbCallerId->isChecked(); }
bool TAonGeneralPage::ByModem() const { return rbAonMode1->isChecked(); }
bool TAonGeneralPage::ByProgram() const { return rbAonMode0->isChecked(); }
bool TAonGeneralPage::UseModemSetting() const { return cbUseAonModemSetting->isChecked(); }

// The handlers must stay silent here: rgAonTypeClick or seAONNumberLengthChange would replace the
// stored template and the groupings with defaults.
void TAonGeneralPage::LoadPage() {
  loading_ = true;
  const std::string drv = WT_MovraDrvSection();
  TValues& v = loaded_;
  v.CallerId = kx::ReadIniBool(drv, "PCID", false);
  v.Type = kx::ReadIniInteger(drv, "AONType", 0);
  // The modem's feature decides only when the key is absent; a stored choice wins over it.
  v.UseModemSetting = kx::ReadIniBool(drv, "AonUseModemSetting", WT_ModemHasFeature(kModemOwnCallerId));
  v.ModemFormat = kx::ReadIniBool(drv, "AonModemFormat", false);
  // A stored 0 becomes 1 and a stored 9 becomes 7. The limited value is also the baseline, so it
  // matches what the spin box can hold.
  v.NumberLength = std::clamp(kx::ReadIniInteger(drv, "AONNumberLength", kLongestLocalNumber), 1, kLongestLocalNumber);
  v.Mask = kx::ReadIniString(drv, "AonMask", "");
  v.Category = kx::ReadIniBool("History", "CategoryOn", false);
  // The mode radios first: a modem without the exchange's caller ID offers no choice by the
  // program, and a choice not made keeps the stored bit.
  ClearChoices({rbAonMode0, rbAonMode1, rbModemFormat, rbProgFormat});
  if (v.Type & kFoundByModem) rbAonMode1->setChecked(true);
  else if (WT_ModemHasFeature(kModemExchangeCallerId)) rbAonMode0->setChecked(true);
  cbUseAonModemSetting->setChecked(v.UseModemSetting);
  (v.CallerId ? rbCallerId : rbAon)->setChecked(true);
  seAONNumberLength->setValue(v.NumberLength);
  edTemplate->setText(QString::fromStdString(v.Mask));
  cbShowCategory->setChecked(v.Category);
  // The program's format is the starting point. The first run of the rules sets whether
  // cbUseAonModemSetting is enabled, which the condition below reads; the second run follows the
  // final choice and takes the modem's format back if the rules do not allow it.
  rbProgFormat->setChecked(true);
  UpdateRules();
  if (v.ModemFormat && cbUseAonModemSetting->isChecked() && cbUseAonModemSetting->isEnabledTo(gbAonMode))
    rbModemFormat->setChecked(true);
  UpdateRules();
  // Only for the АОН kind, and only when the display page holds no local grouping at this moment;
  // an existing one is left alone even if its length differs, until the page is saved.
  if (!v.CallerId && groups_.LocalGroups().empty()) SetDefaultDigitGroups();
  loading_ = false;
}

// Reads the controls, falling back on loaded_ where no choice is made. With a stored AONType of 1,
// rbAonMode1 checked and no requestBit callback, mode is 2, request is 1 and the result is 3.
TAonGeneralPage::TValues TAonGeneralPage::Current() const {
  TValues v;
  v.CallerId = rbCallerId->isChecked();
  const int32_t mode = rbAonMode1->isChecked() ? kFoundByModem : rbAonMode0->isChecked() ? 0 : loaded_.Type & kFoundByModem;
  const int32_t request = requestBit ? requestBit(loaded_.Type & kRequestByCommands) : loaded_.Type & kRequestByCommands;
  v.Type = mode | request;
  v.UseModemSetting = cbUseAonModemSetting->isChecked();
  v.ModemFormat = rbModemFormat->isChecked();
  v.NumberLength = seAONNumberLength->value();
  v.Mask = edTemplate->text().toStdString();
  v.Category = cbShowCategory->isChecked();
  return v;
}

// CheckDigitGroups may change the groupings held by the display page; they are not put into the
// batch here. loaded_ stays as it was until PageSaved, so it still describes the stored values if
// saving goes no further.
bool TAonGeneralPage::SavePage(TSettingsBatch& batch) {
  CheckDigitGroups();
  const std::string drv = WT_MovraDrvSection();
  const TValues v = Current();
  batch.Bool(drv, "PCID", loaded_.CallerId, v.CallerId);
  batch.Int(drv, "AONType", loaded_.Type, v.Type);
  batch.Bool(drv, "AonUseModemSetting", loaded_.UseModemSetting, v.UseModemSetting);
  batch.Bool(drv, "AonModemFormat", loaded_.ModemFormat, v.ModemFormat);
  batch.Int(drv, "AONNumberLength", loaded_.NumberLength, v.NumberLength);
  batch.Text(drv, "AonMask", loaded_.Mask, v.Mask);
  batch.Bool("History", "CategoryOn", loaded_.Category, v.Category);
  return true;
}

void TAonGeneralPage::PageSaved() {
  loaded_ = Current();
  // The main window's copy: the kind follows the choice once it is stored.
  PcCallerId = loaded_.CallerId;
}

// The program is chosen only for a modem with the exchange's caller ID and without its own. Both
// features, or neither, give the modem with its settings in use. Until the modem list is loaded
// the choices stay untouched.
void TAonGeneralPage::ChipChanged() {
  if (!ModemListLoaded) return;
  const bool own = WT_ModemHasFeature(kModemOwnCallerId);
  const bool exchange = WT_ModemHasFeature(kModemExchangeCallerId);
  (!own && exchange ? rbAonMode0 : rbAonMode1)->setChecked(true);
  cbUseAonModemSetting->setChecked(own || !exchange);
}

// Changing the kind replaces both groupings, including ones typed by the user, before the other
// rules are run.
void TAonGeneralPage::rgAonTypeClick() {
  SetDefaultDigitGroups();
  LimitTemplate();
  if (context_.rulesChanged) context_.rulesChanged();
}

// The European kind only gets the limit of 7 and keeps its text. For АОН the text is replaced by
// the city code's tail: a length of 5 gives a limit of 2, while a length of 7 gives 0, with the
// edit's own maximum held at 1.
void TAonGeneralPage::LimitTemplate() {
  if (CallerIdKind()) {
    edTemplate->setMaxLength(kLongestLocalNumber);
    return;
  }
  const int limit = kLongestLocalNumber - seAONNumberLength->value();
  edTemplate->setMaxLength(std::max(limit, 1));
  edTemplate->setText(QString::fromStdString(CityCodeTail(CurrentCityCode(), limit)));
}

// UpdateAreaTemplate comes first because the next check reads the enabled state it sets.
void TAonGeneralPage::seAONNumberLengthChange() {
  UpdateAreaTemplate();
  if (!edTemplate->isEnabled()) edTemplate->clear();
  LimitTemplate();
  if (!CallerIdKind()) SetDefaultDigitGroups();
}

// Serves both format choices, whichever button was clicked: the length and the category can be
// edited only when the program forms the number.
void TAonGeneralPage::rbModemFormatClick() {
  // The controls' own states: a group the kind disables leaves them as they are.
  const bool program = rbProgFormat->isChecked() && rbProgFormat->isEnabledTo(gbPhoneFormat);
  for (QWidget* w : std::initializer_list<QWidget*>{cbShowCategory, seAONNumberLength,
                                                    findChild<QLabel*>("lb_seAONNumberLength")})
    w->setEnabled(program);
  UpdateAreaTemplate();
}

// The European kind uses one grouping for both numbers. For АОН the local one follows the length,
// and when there is no default for that length the present one stays; the long-distance one is
// reset either way.
void TAonGeneralPage::SetDefaultDigitGroups() {
  if (CallerIdKind()) {
    groups_.SetGroups(kCallerIdGroups, kCallerIdGroups);
    return;
  }
  const std::string local = DefaultLocalGroups(seAONNumberLength->value());
  groups_.SetGroups(local.empty() ? groups_.LocalGroups() : local, kDefaultLongDistanceGroups);
}

void TAonGeneralPage::CheckDigitGroups() {
  if (CallerIdKind()) return;
  if (GroupedDigits(groups_.LocalGroups()) != seAONNumberLength->value()) SetDefaultDigitGroups();
}

// For АОН a template makes sense only while the local number leaves room for it: a length of 6
// enables it, 7 does not.
void TAonGeneralPage::UpdateAreaTemplate() {
  const bool enabled =
      CallerIdKind() || (rbProgFormat->isChecked() && seAONNumberLength->value() < kLongestLocalNumber);
  edTemplate->setEnabled(enabled);
  findChild<QLabel*>("lb_edTemplate")->setEnabled(enabled);
}

// Order matters: the state of cbUseAonModemSetting is set before modemFormat reads it, and the
// format radios are settled before rbModemFormatClick, which depends on them. isEnabledTo looks at
// the check box's own state, leaving aside whether the whole group is disabled.
void TAonGeneralPage::UpdateRules() {
  const bool aon = rbAon->isChecked();
  // The mode group and its choices.
  gbAonMode->setEnabled(aon && rgAonType->isEnabled() && WT_ModemHasFeature(kModemExchangeCallerId));
  cbUseAonModemSetting->setEnabled(rbAonMode1->isChecked());
  gbPhoneFormat->setEnabled(aon && rgAonType->isEnabled());
  // The modem's own number format: only with its settings in use, and with the voice functions of
  // a modem that does not find the number itself switched off.
  const bool modemFormat = cbUseAonModemSetting->isEnabledTo(gbAonMode) && cbUseAonModemSetting->isChecked() &&
                           (WT_ModemHasFeature(kModemOwnCallerId) || Holds(context_.noVoiceModem) ||
                            Holds(context_.voiceSwitchedOff));
  rbModemFormat->setEnabled(modemFormat);
  // A choice that is no longer allowed must not stay checked, or it would be saved as
  // AonModemFormat.
  if (!modemFormat && rbModemFormat->isChecked()) rbProgFormat->setChecked(true);
  rbModemFormatClick();
}

}  // namespace movrafax
