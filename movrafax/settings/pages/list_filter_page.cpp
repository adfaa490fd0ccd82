/*
 * Offers three exclusive choices as radio buttons whose index is the stored FilterMode number.
 * Loading checks the button for the stored number, and saving hands the batch that number along
 * with the index of the button now checked.
 */
#include "movrafax/settings/pages/list_filter_page.h"

#include <QRadioButton>
#include <QVBoxLayout>

#include "client/common/lang_sections.h"
#include "client/common/main_ini.h"

namespace movrafax {

namespace {

using enum kx::LanguageSection;

const TControlText kTexts[] = {
    {"rbFilterMode0", "Не фильтровать", "cpdFM0", lsMovraFax},
    {"rbFilterMode1", "Не отвечать на звонки из черного списка", "cpdFM1", lsMovraFax},
    {"rbFilterMode2", "Отвечать только на звонки из белого списка", "cpdFM2", lsMovraFax},
};

}  // namespace

TListFilterPage::TListFilterPage(const TPageContext& context, QWidget* parent) : TLinePage("shAON3", context, parent) {
  for (int i = 0; i < 3; ++i) {
    modes_[i] = new QRadioButton(this);
    modes_[i]->setObjectName(QString("rbFilterMode%1").arg(i));
    pageLayout()->addWidget(modes_[i]);
    // Speaking the number "except barred numbers" needs a list.
    connect(modes_[i], &QRadioButton::toggled, this, [this] {
      // Switching the choice toggles two buttons, one off and one on, so the callback runs twice
      // for one click.
      if (context_.rulesChanged) context_.rulesChanged();
    });
  }
  pageLayout()->addStretch(1);
}

std::span<const TControlText> TListFilterPage::Texts() const { return kTexts; }

void TListFilterPage::LoadPage() {
  loaded_ = kx::ReadIniInteger("Voice", "FilterMode", 0);
  // A number outside 0 to 2 shows as button 0, but loaded_ keeps it: a stored 7 is later saved as
  // a change from 7 to 0.
  modes_[loaded_ >= 0 && loaded_ <= 2 ? loaded_ : 0]->setChecked(true);
}

int32_t TListFilterPage::FilterMode() const {
  for (int i = 0; i < 3; ++i)
    if (modes_[i]->isChecked()) return i;
  return 0;
}

bool TListFilterPage::SavePage(TSettingsBatch& batch) {
  batch.Int("Voice", "FilterMode", loaded_, FilterMode());
  return true;
}

void TListFilterPage::PageSaved() { loaded_ = FilterMode(); }

}  // namespace movrafax
