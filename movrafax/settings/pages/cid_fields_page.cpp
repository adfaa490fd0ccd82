#include "movrafax/settings/pages/cid_fields_page.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

#include "client/common/lang_sections.h"
#include "client/common/main_ini.h"
#include "movrafax/line_settings.h"

namespace movrafax {

namespace {

using enum kx::LanguageSection;

const TControlText kTexts[] = {
    {"gbIgnoreCIDFields", "Игнорировать поля сообщения Caller ID", "cpdIgnoreFields", lsMovraFax},
    {"cbDDN_NMBR", "DDN_NMBR", "cpdCidDdnNmbr", lsMovraFax},
    {"cbNMBR", "NMBR", "cpdCidNmbr", lsMovraFax},
    {"cbDDN", "DDN", "cpdCidDdn", lsMovraFax},
    {"cbMESG", "MESG", "cpdCidMesg", lsMovraFax},
};

constexpr const char* kFieldNames[] = {"cbDDN_NMBR", "cbNMBR", "cbDDN", "cbMESG"};

}  // namespace

TCidFieldsPage::TCidFieldsPage(const TPageContext& context, QWidget* parent) : TLinePage("shAON6", context, parent) {
  gbIgnoreCIDFields = new QGroupBox(this);
  gbIgnoreCIDFields->setObjectName("gbIgnoreCIDFields");
  auto* layout = new QVBoxLayout(gbIgnoreCIDFields);
  for (size_t i = 0; i < fields_.size(); ++i) fields_[i] = AddCheck(kFieldNames[i], layout);
  pageLayout()->addWidget(gbIgnoreCIDFields);
  pageLayout()->addStretch(1);
}

std::span<const TControlText> TCidFieldsPage::Texts() const { return kTexts; }

void TCidFieldsPage::LoadPage() {
  loaded_ = kx::ReadIniInteger(WT_MovraDrvSection(), "IgnoreCIDMessages", 1);
  for (size_t i = 0; i < fields_.size(); ++i) fields_[i]->setChecked((loaded_ >> i) & 1);
  UpdateRules();
}

int32_t TCidFieldsPage::Current() const {
  int32_t value = 0;
  for (size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i]->isChecked()) value |= 1 << i;
  return value;
}

bool TCidFieldsPage::SavePage(TSettingsBatch& batch) {
  batch.Int(WT_MovraDrvSection(), "IgnoreCIDMessages", loaded_, Current());
  return true;
}

void TCidFieldsPage::PageSaved() { loaded_ = Current(); }

void TCidFieldsPage::UpdateRules() {
  const bool port = context_.throughTapi && !context_.throughTapi();
  gbIgnoreCIDFields->setEnabled(Holds(context_.callerIdKind) && (port || Holds(context_.answersFirstRing)));
}

}  // namespace movrafax
