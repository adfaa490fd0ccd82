#include "movrafax/settings/pages/dial_rules_page.h"

#include <sys/stat.h>

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "client/common/lang_sections.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "client/common/record_file.h"
#include "movrafax/line_settings.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/data_folders.h"

namespace movrafax {

namespace {

using enum kx::LanguageSection;

const TControlText kTexts[] = {
    {"cbSNOOP_DialRules", "Использовать правила набора при определении номера", "csnDialRules", lsMovraFax},
};

constexpr uint32_t kDialRules = 0x400000;

}  // namespace

std::string DialRulesFileName() { return kx::DataPath + std::string(platform::kServiceFolderName) + "/DialRules.ini"; }

TDialRulesPage::TDialRulesPage(const TPageContext& context, TSnoopMode& mode, QWidget* parent)
    : TLinePage("shSnoop2", context, parent), mode_(mode) {
  cbSNOOP_DialRules = AddCheck("cbSNOOP_DialRules");
  MemoSNOOP_DialRules = new QPlainTextEdit(this);
  MemoSNOOP_DialRules->setObjectName("MemoSNOOP_DialRules");
  MemoSNOOP_DialRules->setLineWrapMode(QPlainTextEdit::NoWrap);
  pageLayout()->addWidget(MemoSNOOP_DialRules, 1);
  connect(MemoSNOOP_DialRules, &QPlainTextEdit::textChanged, this, [this] {
    if (!loading_) changed_ = true;
  });
  mode_.AddPart([this] { return cbSNOOP_DialRules->isChecked() ? kDialRules : 0u; });
}

std::span<const TControlText> TDialRulesPage::Texts() const { return kTexts; }

void TDialRulesPage::LoadPage() {
  cbSNOOP_DialRules->setChecked(static_cast<uint32_t>(kx::ReadIniInteger(WT_SnoopSection(), "SnoopMode", 0x101000)) &
                                kDialRules);
  // A new opening reads the file again when the page is shown.
  loadedRules_ = false;
  changed_ = false;
  if (isVisible()) shSnoop2Show();
}

void TDialRulesPage::showEvent(QShowEvent* event) {
  TLinePage::showEvent(event);
  shSnoop2Show();
}

void TDialRulesPage::shSnoop2Show() {
  if (loadedRules_) return;
  loading_ = true;
  MemoSNOOP_DialRules->clear();
  std::string bytes;
  if (kx::ReadWholeFile(DialRulesFileName(), bytes)) {
    std::string text;
    for (char c : bytes)
      if (c != '\r') text += c;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    MemoSNOOP_DialRules->setPlainText(QString::fromStdString(platform::Cp1251ToUtf8(text)));
  }
  loading_ = false;
  loadedRules_ = true;
  changed_ = false;
}

bool TDialRulesPage::SavePage(TSettingsBatch&) {
  if (!changed_) return true;
  std::string bytes;
  for (const QString& line : MemoSNOOP_DialRules->toPlainText().split('\n'))
    bytes += platform::Utf8ToCp1251(line.toStdString()) + "\r\n";
  std::string error;
  if (!kx::ReplaceFileAtomically(DialRulesFileName(), bytes, &error, S_IRUSR | S_IWUSR)) {
    // Shown; the other pages' values are still stored, and the text stays edited, so the next
    // save writes it again.
    kx::ShowErrorMsg("Error in \"WriteSnoopParam\": " + error);
    return true;
  }
  changed_ = false;
  return true;
}

}  // namespace movrafax
