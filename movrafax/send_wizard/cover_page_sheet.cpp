#include "movrafax/send_wizard/cover_page_sheet.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

#include <array>

#include "client/common/file_kinds.h"
#include "client/common/paths.h"
#include "kxcore32/imaging/header_params.h"
#include "movrafax/library_binding.h"
#include "movrafax/send_wizard/send_dialog.h"
#include "movrafax/send_wizard/sheet_widgets.h"

namespace movrafax {

void TSendDialog::CreateDesignArea() {
  // The design area stays hidden for the whole run; its boxes that act are placed elsewhere.
  PageControl2 = new QTabWidget(this);
  PageControl2->setObjectName("PageControl2");
  for (const char* name : {"TabSheet1", "TabHeader", "TabStamps", "TabSheet2"}) {
    auto* tab = new QWidget(PageControl2);
    tab->setObjectName(name);
    PageControl2->addTab(tab, name);
  }
  cbCoverPage = new QComboBox(PageControl2->widget(0));
  cbCoverPage->setObjectName("cbCoverPage");
  PageControl2->hide();
}

TCoverFieldTexts TSendDialog::CoverTexts() const {
  return {ComboText(rec_->title), ComboText(rec_->company), S(edOwnCompany->text()), S(edOwnPhone->text())};
}

void TSendDialog::FillCoverFields(TCoverFieldValues& values) {
  values = TCoverFieldValues{};
  TCoverPageMapping* block = cover_.view();
  if (!block) return;
  cover_.FillTexts(CoverTexts());
  // The renderer takes UTF-8; the block keeps the system's code page.
  static thread_local std::array<std::string, 4> texts;
  const TCoverFieldTexts t = CoverTexts();
  texts = {t.addressee, t.destination, t.sender, t.ownFaxNumber};
  values.addressee = texts[0].c_str();
  values.destination = texts[1].c_str();
  values.sender = texts[2].c_str();
  values.ownFaxId = texts[3].c_str();
  values.pages = PageCount;
  values.time = CoverPageTimeNow();
}

bool HasCoverFields(const std::string& file) {
  if (!Core.GetCoverTags || !FileExists(file) || !kx::IsFaxDocumentFile(file)) return false;
  return (Core.GetCoverTags(file.c_str(), 1, nullptr) & 0xFFFF) > 0;
}

std::string GetCoverPageFile(const std::string& text) {
  if (text.find('/') == std::string::npos) return kx::DataPath + "CoverPages/" + text;
  return text;
}

}  // namespace movrafax
