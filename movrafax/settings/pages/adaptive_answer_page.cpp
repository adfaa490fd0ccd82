/*
 * Turns one stored number, handoffparam of the receive section, into a check box with three radio
 * buttons and back. LoadPage keeps the number as read in loaded_, HandoffValue works it out from
 * the controls, and SavePage gives both to the batch. cbAdAnswerClick holds the enabling rules and
 * runs on a toggle and from UpdateRules.
 */
#include "movrafax/settings/pages/adaptive_answer_page.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "client/common/lang_sections.h"
#include "client/common/main_ini.h"
#include "movrafax/line_settings.h"

namespace movrafax {

namespace {

using enum kx::LanguageSection;

const TControlText kTexts[] = {
    {"cbAdAnswer", "Передавать вызовы в режиме данных ожидающим программам", "cAdAnswer", lsMovraFax},
    {"rbAData", "Данные", "cAData", lsMovraFax},
    {"rbAModem1", "Адаптивный ответ модема, тип 1", "cAModem1", lsMovraFax},
    {"rbAModem2", "Адаптивный ответ модема, тип 2", "cAModem2", lsMovraFax},
};

QRadioButton* AddRadio(QWidget* parent, QVBoxLayout* layout, const char* name) {
  auto* radio = new QRadioButton(parent);
  radio->setObjectName(name);
  layout->addWidget(radio);
  return radio;
}

}  // namespace

TAdaptiveAnswerPage::TAdaptiveAnswerPage(const TPageContext& context, QWidget* parent)
    : TLinePage("shRec1a", context, parent) {
  cbAdAnswer = AddCheck("cbAdAnswer");
  rbAData = AddRadio(this, pageLayout(), "rbAData");
  rbAModem1 = AddRadio(this, pageLayout(), "rbAModem1");
  rbAModem2 = AddRadio(this, pageLayout(), "rbAModem2");
  pageLayout()->addStretch(1);
  connect(cbAdAnswer, &QCheckBox::toggled, this, [this] { cbAdAnswerClick(); });
}

std::span<const TControlText> TAdaptiveAnswerPage::Texts() const { return kTexts; }

void TAdaptiveAnswerPage::LoadPage() {
  loaded_ = kx::ReadIniInteger(WT_ReceiveSection(), "handoffparam", 0);
  cbAdAnswer->setChecked(loaded_ != 0);
  // Any other hand-off the engine knows is shown as the data hand-off.
  (loaded_ == 17 ? rbAModem1 : loaded_ == 33 ? rbAModem2 : rbAData)->setChecked(true);
  // setChecked signals only a change, so a stored 0 on a box already clear needs this call to
  // disable the radios.
  UpdateRules();
}

// An unknown stored value is not kept: 5 shows as data and comes back as 3, so the save puts 3
// against 5.
int32_t TAdaptiveAnswerPage::HandoffValue() const {
  if (!cbAdAnswer->isChecked()) return 0;
  return rbAModem1->isChecked() ? 17 : rbAModem2->isChecked() ? 33 : 3;
}

bool TAdaptiveAnswerPage::SavePage(TSettingsBatch& batch) {
  batch.Int(WT_ReceiveSection(), "handoffparam", loaded_, HandoffValue());
  return true;
}

void TAdaptiveAnswerPage::PageSaved() { loaded_ = HandoffValue(); }

void TAdaptiveAnswerPage::UpdateRules() { cbAdAnswerClick(); }

void TAdaptiveAnswerPage::cbAdAnswerClick() {
  // Without a throughTapi callback the line counts as a telephony line.
  const bool tapi = !context_.throughTapi || context_.throughTapi();
  // Clearing the box makes HandoffValue return 0. The toggled signal re-enters this method once
  // and ends there, since the box is then already clear.
  if (!tapi) cbAdAnswer->setChecked(false);
  cbAdAnswer->setEnabled(tapi);
  for (QRadioButton* radio : {rbAData, rbAModem1, rbAModem2}) radio->setEnabled(cbAdAnswer->isChecked());
}

}  // namespace movrafax
