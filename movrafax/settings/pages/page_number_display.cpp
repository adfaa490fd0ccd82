/*
 * Offers full or simplified display of a number as two radio buttons that stand for one ini flag,
 * with loaded_ holding its last loaded or saved value.
 */
#include "movrafax/settings/pages/page_number_display.h"

#include <QRadioButton>
#include <QVBoxLayout>

#include "client/common/lang_sections.h"
#include "client/common/main_ini.h"

namespace movrafax {

namespace {

using enum kx::LanguageSection;

const TControlText kTexts[] = {
    {"rbFullNumber", "Полный номер (с кодами страны и города)", "cFullNumber", lsMovraFax},
    {"rbSimpleNumber", "Упрощенный номер", "cSimpleNumber", lsMovraFax},
};

}  // namespace

TPageNumberDisplay::TPageNumberDisplay(QWidget* parent) : TSettingsPage("shTr1a", parent) {
  auto* outer = new QVBoxLayout(this);
  rbFullNumber = Add<QRadioButton>(outer, "rbFullNumber");
  rbSimpleNumber = Add<QRadioButton>(outer, "rbSimpleNumber");
  outer->addStretch(1);
}

void TPageNumberDisplay::DefNames() { ApplyTexts(kTexts); }

void TPageNumberDisplay::LoadPage() {
  // A missing entry counts as the full number.
  loaded_ = kx::ReadIniBool("Send", "ShowFullNumber", true);
  (loaded_ ? rbFullNumber : rbSimpleNumber)->setChecked(true);
}

bool TPageNumberDisplay::SavePage(TSettingsBatch& batch) {
  // Only the full number button is read, which relies on the two buttons excluding each other.
  batch.Bool("Send", "ShowFullNumber", loaded_, rbFullNumber->isChecked());
  return true;
}

// Keeps the old value right for a second save without a reload.
void TPageNumberDisplay::PageSaved() { loaded_ = rbFullNumber->isChecked(); }

}  // namespace movrafax
