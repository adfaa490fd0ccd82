/*
 * Builds the hidden design area of the send dialog, moves its choices between the controls and the
 * line settings, and collects the texts a cover page is filled with. CreateDesignArea has to run
 * first, because the naming, loading and storing methods find its tabs and labels by index or
 * object name. LoadDesignElements and StoreDesignElements are a pair around CurrentLineBlock and
 * the "Send" ini section. FillCoverFields takes the same texts from CoverTexts twice, once for the
 * shared block and once for the page renderer.
 */
#include "movrafax/send_wizard/cover_page_sheet.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

#include "client/common/file_kinds.h"
#include "client/common/lang_qt.h"
#include "client/common/main_ini.h"
#include "client/common/paths.h"
#include "kxcore32/imaging/header_params.h"
#include "movrafax/library_binding.h"
#include "movrafax/program_settings.h"
#include "movrafax/send_wizard/send_dialog.h"
#include "movrafax/send_wizard/sheet_widgets.h"
#include "movrafax/state_records.h"

namespace movrafax {

using kx::LangText;
using kx::lsCommon;
using kx::lsMovraFax;

void TSendDialog::CreateDesignArea() {
  // The design area stays hidden for the whole run; its boxes that act are placed elsewhere.
  PageControl2 = new QTabWidget(this);
  PageControl2->setObjectName("PageControl2");
  // The order of the tabs matters: index 0 receives the cover page list, index 3 the logo,
  // signature and blank rows, and DefDesignNames sets the captions by these same numbers.
  for (const char* name : {"TabSheet1", "TabHeader", "TabStamps", "TabSheet2"}) {
    auto* tab = new QWidget(PageControl2);
    tab->setObjectName(name);
    PageControl2->addTab(tab, name);
  }
  cbCoverPage = new QComboBox(PageControl2->widget(0));
  cbCoverPage->setObjectName("cbCoverPage");
  QWidget* other = PageControl2->widget(3);
  auto* rows = new QFormLayout(other);
  auto combo = [&](const char* name) {
    auto* box = new QComboBox(other);
    box->setObjectName(name);
    return box;
  };
  // Builds a group of two radio buttons named after the group, such as rgLogoMode0 and
  // rgLogoMode1. ModeIndex, SelectMode and DefDesignNames take them by creation order, so button 0
  // has to be created first.
  auto modes = [&](const char* name) {
    auto* group = new QGroupBox(other);
    group->setObjectName(name);
    auto* column = new QVBoxLayout(group);
    for (int k = 0; k < 2; ++k) {
      auto* item = new QRadioButton(group);
      item->setObjectName(QString(name) + QString::number(k));
      column->addWidget(item);
    }
    return group;
  };
  cmbLogo = combo("cmbLogo");
  cmbSignature = combo("cmbSignature");
  cmbBlank = combo("cmbBlank");
  btnOpenLogo = ToolButton(other, "btnOpenLogo", "...");
  btnOpenBlank = ToolButton(other, "btnOpenBlank", "...");
  rgLogoMode = modes("rgLogoMode");
  rgSignMode = modes("rgSignMode");
  // The signal activated comes from a user's choice and not from setCurrentIndex, so
  // LoadDesignElements can fill the lists without starting a refresh of the document. The clicked
  // signal of the radio buttons below behaves the same way towards setChecked.
  for (QComboBox* box : {cmbLogo, cmbSignature, cmbBlank})
    connect(box, qOverload<int>(&QComboBox::activated), this, [this] { CreateFaxWithBlankLogoGign(); });
  for (QGroupBox* group : {rgLogoMode, rgSignMode})
    for (QRadioButton* item : group->findChildren<QRadioButton*>())
      connect(item, &QRadioButton::clicked, this, [this] { CreateFaxWithBlankLogoGign(); });
  auto withButton = [](QComboBox* box, QToolButton* button) {
    auto* row = new QHBoxLayout;
    row->addWidget(box, 1);
    if (button) row->addWidget(button);
    return row;
  };
  rows->addRow(Label(other, "lbLogo"), withButton(cmbLogo, btnOpenLogo));
  rows->addRow(rgLogoMode);
  rows->addRow(Label(other, "lbSignature"), withButton(cmbSignature, nullptr));
  rows->addRow(rgSignMode);
  rows->addRow(Label(other, "lbBlank"), withButton(cmbBlank, btnOpenBlank));
  PageControl2->hide();
}

namespace {

// Whatever is not a checked second button counts as mode 0, including a group in which neither
// button is checked.
int ModeIndex(const QGroupBox* group) {
  const auto items = group->findChildren<QRadioButton*>();
  return items.size() > 1 && items[1]->isChecked() ? 1 : 0;
}

// Modes other than 0 all select the second button, so a stored 5 is shown as 1 and written back as
// 1 by StoreDesignElements.
void SelectMode(QGroupBox* group, int mode) {
  const auto items = group->findChildren<QRadioButton*>();
  if (items.size() > 1) items[mode != 0 ? 1 : 0]->setChecked(true);
}

}  // namespace

// Sets the captions in the current language and can be repeated after a language change. The
// labels are looked up by object name and used without a null test, so the names here must match
// those given in CreateDesignArea.
void TSendDialog::DefDesignNames() {
  PageControl2->setTabText(0, LangText("Титульный лист", "csdCoverPage", lsMovraFax));
  PageControl2->setTabText(1, LangText("Заголовок", "cpdHeader", lsMovraFax));
  PageControl2->setTabText(2, LangText("Печати", "csdStamps", lsMovraFax));
  PageControl2->setTabText(3, LangText("Другие элементы оформления", "csdOther", lsMovraFax));
  QWidget* other = PageControl2->widget(3);
  other->findChild<QLabel*>("lbLogo")->setText(LangText("Логотип", "cpdLogo", lsMovraFax));
  other->findChild<QLabel*>("lbSignature")->setText(LangText("Подпись", "cpdSignature", lsMovraFax));
  other->findChild<QLabel*>("lbBlank")->setText(LangText("Бланк", "cpdBlank", lsMovraFax));
  rgLogoMode->setTitle(LangText("Логотип", "csdLogoMode", lsMovraFax));
  rgSignMode->setTitle(LangText("Подпись", "csdSignMode", lsMovraFax));
  const QString everyPage = LangText("на каждой странице", "csdLogoMode1", lsMovraFax);
  const auto logo = rgLogoMode->findChildren<QRadioButton*>();
  const auto sign = rgSignMode->findChildren<QRadioButton*>();
  logo[0]->setText(LangText("на первой странице", "csdLogoMode0", lsMovraFax));
  logo[1]->setText(everyPage);
  sign[0]->setText(LangText("на последней странице", "csdSignMode0", lsMovraFax));
  sign[1]->setText(everyPage);
}

// Entry 0 of each list means "none", and entry 1 exists when the line settings name a file. The
// loop selects the last entry, that is the stored file if there is one.
void TSendDialog::LoadDesignElements() {
  const QString none = LangText("Нет", "cNone", lsCommon);
  const std::string* files[] = {&CurrentLineBlock.LogoFile, &CurrentLineBlock.SignatureFile, &CurrentLineBlock.BlankFile};
  QComboBox* boxes[] = {cmbLogo, cmbSignature, cmbBlank};
  for (size_t k = 0; k < 3; ++k) {
    boxes[k]->clear();
    boxes[k]->addItem(none);
    if (!files[k]->empty()) boxes[k]->addItem(Q(*files[k]));
    boxes[k]->setCurrentIndex(boxes[k]->count() - 1);
  }
  // Logo and blank return to "none" and are disabled below, so a stored signature is the one
  // element that stays selected. Storing right after loading then gives CoverPage 4 or 0.
  cmbLogo->setCurrentIndex(0);
  cmbBlank->setCurrentIndex(0);
  SelectMode(rgLogoMode, kx::ReadIniInteger("Send", "LogoMode", 0));
  SelectMode(rgSignMode, kx::ReadIniInteger("Send", "SignMode", 0));
  for (QWidget* w : std::initializer_list<QWidget*>{cmbBlank, cmbLogo, btnOpenLogo, btnOpenBlank}) w->setEnabled(false);
  for (const char* name : {"lbLogo", "lbBlank"}) PageControl2->widget(3)->findChild<QLabel*>(name)->setEnabled(false);
}

// The settings are cleared before the lists are read, so an element left at "none", or all of them
// when the design elements are hidden, ends with an empty path and no bit.
void TSendDialog::StoreDesignElements() {
  CurrentLineBlock.CoverPage = 0;
  CurrentLineBlock.BlankFile.clear();
  CurrentLineBlock.LogoFile.clear();
  CurrentLineBlock.SignatureFile.clear();
  if (!Settings.HideOtherDesignElements) {
    struct TElement {
      QComboBox* box;
      std::string* file;
      uint8_t bit;
    };
    // Each element owns one bit of CoverPage: blank 1, logo 2, signature 4. A blank together with
    // a signature gives 5.
    for (const TElement& e : {TElement{cmbBlank, &CurrentLineBlock.BlankFile, 1}, TElement{cmbLogo, &CurrentLineBlock.LogoFile, 2},
                              TElement{cmbSignature, &CurrentLineBlock.SignatureFile, 4}})
      if (e.box->currentIndex() > 0) {
        *e.file = CutText(S(e.box->currentText()), kPathChars);
        CurrentLineBlock.CoverPage |= e.bit;
      }
  }
  kx::WriteIniIntIfChanged("Send", "LogoMode", ModeIndex(rgLogoMode));
  kx::WriteIniIntIfChanged("Send", "SignMode", ModeIndex(rgSignMode));
}

// The braces fill TCoverFieldTexts by position: addressee, destination, sender, own number. All
// four are strings, so reordering the struct's members would swap the values without a compiler
// error.
TCoverFieldTexts TSendDialog::CoverTexts() const {
  return {ComboText(rec_->title), ComboText(rec_->company), S(edOwnCompany->text()), S(edOwnPhone->text())};
}

// The values are reset before the block is tested, so without an open block the caller gets empty
// fields rather than those of an earlier page.
void TSendDialog::FillCoverFields(TCoverFieldValues& values) {
  values = TCoverFieldValues{};
  TCoverPageMapping* block = cover_.view();
  if (!block) return;
  cover_.FillTexts(CoverTexts());
  // The renderer takes UTF-8; the block keeps the system's code page.
  static thread_local std::array<std::string, 4> texts;
  const TCoverFieldTexts t = CoverTexts();
  texts = {t.addressee, t.destination, t.sender, t.ownFaxNumber};
  // The renderer's structure receives bare pointers into `texts`. The static storage keeps them
  // valid after the return, but the next call on the same thread replaces the strings, so the
  // values must be used before that.
  values.addressee = texts[0].c_str();
  values.destination = texts[1].c_str();
  values.sender = texts[2].c_str();
  values.ownFaxId = texts[3].c_str();
  values.pages = PageCount;
  values.time = CoverPageTimeNow();
}

// The tests run from cheap to costly, and the library entry may be unbound, which counts as no
// fields. The tag count is the low 16 bits of the result.
bool HasCoverFields(const std::string& file) {
  if (!Core.GetCoverTags || !FileExists(file) || !kx::IsFaxDocumentFile(file)) return false;
  return (Core.GetCoverTags(file.c_str(), 1, nullptr) & 0xFFFF) > 0;
}

// "A.fax" becomes DataPath + "CoverPages/A.fax", while a text with a slash anywhere is returned
// unchanged. DataPath is joined without a separator and so has to end with a slash.
std::string GetCoverPageFile(const std::string& text) {
  if (text.find('/') == std::string::npos) return kx::DataPath + "CoverPages/" + text;
  return text;
}

}  // namespace movrafax
