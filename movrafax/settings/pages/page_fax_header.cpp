/*
 * Loads, edits and stores the header line settings and previews the chosen template. LoadPage
 * fills loaded_ and the controls; ControlValues turns the controls back into a TFaxHeader,
 * starting from loaded_. SavePage only hands the old and new values to the batch; PageSaved then
 * makes the new ones the base and copies some of them to the program's live settings, where
 * LoadFaxHeader looks for them next time. The template list is the working copy of the slot files:
 * each item carries its path as data, which the preview, the message manager and the save read.
 */
#include "movrafax/settings/pages/page_fax_header.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <filesystem>

#include "client/common/lang_qt.h"
#include "client/common/lang_sections.h"
#include "client/common/main_ini.h"
#include "client/common/page_image.h"
#include "client/common/paths.h"
#include "client/common/program_launch.h"
#include "movrafax/file_choice.h"
#include "movrafax/header_lists.h"
#include "movrafax/library_binding.h"
#include "movrafax/line_settings.h"
#include "movrafax/program_settings.h"
#include "movrafax/state_records.h"
#include "platform/gdi/bitmap.h"
#include "platform/paths/data_folders.h"

namespace movrafax {

namespace {

using enum kx::LanguageSection;

// The position is the slot number that HeaderSlot computes and the template list shows: the first
// four go with HeaderLanguage off, the last four with it on. Moving an entry would tie stored
// slots to other files.
constexpr const char* kSlotKeys[kHeaderSlots] = {"CoverHeaderFile",  "CoverHeaderFile1",  "CoverHeaderFile2",
                                                 "CoverHeaderFile3", "CoverHeaderFileE",  "CoverHeaderFile1E",
                                                 "CoverHeaderFile2E", "CoverHeaderFile3E"};
// Each limit serves twice: for what the field accepts, and for telling in ControlValues whether a
// shortened text was edited. Both uses must keep the same number.
constexpr int kCompanyChars = 79, kPhoneChars = 20;
constexpr int kHeaderFileKind = 10;

// The first column must equal an object name set in the constructor; the fallback text, the
// language key and its section follow.
const TControlText kTexts[] = {
    {"cbHeader2", "Заголовок", "cpdHeader", lsMovraFax},
    {"rbAttach1", "присоединять к странице", "cpdHeader2", lsMovraFax},
    {"rbOverlay1", "накладывать на страницу", "cpdHeader3", lsMovraFax},
    {"cbTransparentBg1", "прозрачный фон", "cpdHeader4", lsMovraFax},
    {"lbHeaders", "Шаблон заголовка", "cpdHeaderTemplate", lsMovraFax},
    {"btnEditHeader", "Редактировать", "cEdit1", lsCommon},
    {"btnOpenHeader2", "Обзор...", "cpdOpenHeader", lsMovraFax},
    {"cbHideOtherDesEl", "Скрывать прочие элементы оформления (логотип, подпись, бланк)", "cpdHideOtherDesEl", lsMovraFax},
    {"cbAdventure2", "Идентификатор программы в заголовке", "cpdcbAdventure", lsMovraFax},
    {"cbFullPage2", "Формировать полноразмерную страницу", "cpdFullPage", lsMovraFax},
    {"lbCompany2", "Название организации", "cpdCompany", lsMovraFax},
    {"lbPhone2", "Идентификатор факса", "cpdFaxID", lsMovraFax},
};

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

const char* HeaderSlotKey(int slot) { return slot >= 0 && slot < kHeaderSlots ? kSlotKeys[slot] : ""; }

// The low two bits pick one of four and the language adds 4: HeaderLanguage on with ShortHeader
// 0x12 gives 4 + 2 = 6, the key CoverHeaderFile2E.
int HeaderSlot(const TFaxHeader& header) { return (header.HeaderLanguage ? 4 : 0) + (header.ShortHeader & kHeaderSlotMask); }

// The inverse of HeaderSlot. The mode word is rebuilt from nothing, so no older bit survives: slot
// 6, laid over and transparent, turns the language on and gives 2 | 0x10 | 0x04 | 0x08 = 0x1E.
void ChooseHeaderSlot(TFaxHeader& header, int slot, bool overlay, bool transparent) {
  header.HeaderLanguage = slot > 3;
  header.ShortHeader = (slot & kHeaderSlotMask) | kHeaderAlways;
  // Transparency counts only for an overlay; an attached header drops the bit even while the box
  // is still ticked.
  if (overlay) header.ShortHeader |= kHeaderOverlay | (transparent ? kHeaderTransparent : 0);
}

TFaxHeader LoadFaxHeader() {
  TFaxHeader v;
  v.HeaderOff = kx::ReadIniBool("User", "HeaderOff", false);
  v.HeaderLanguage = kx::ReadIniBool("User", "HeaderLanguage", false);
  // A missing key reads as 0 and becomes 0x10, which is slot 0 of its language, attached.
  v.ShortHeader = kx::ReadIniInteger("User", "ShortHeader", 0) | kHeaderAlways;
  for (int i = 0; i < kHeaderSlots; ++i) v.files[i] = kx::ReadIniString("User", kSlotKeys[i], "");
  v.FirstLine = kx::ReadIniBool(WT_MovraDrvSection(), "FirstLine", true);
  // These four come from the program's live settings, not from the ini file, so PageSaved has to
  // keep those settings current.
  v.FullPage = CurrentLineBlock.FullPage;
  v.Company = CurrentLineBlock.Company;
  v.Phone = CurrentLineBlock.Phone;
  v.HideOtherDesEl = Settings.HideOtherDesignElements;
  return v;
}

void SaveFaxHeader(const TFaxHeader& loaded, const TFaxHeader& current, TSettingsBatch& batch) {
  for (int i = 0; i < kHeaderSlots; ++i)
    if (!current.files[i].empty()) batch.Text("User", kSlotKeys[i], loaded.files[i], current.files[i]);
  batch.Bool("User", "HeaderOff", loaded.HeaderOff, current.HeaderOff);
  batch.Bool("User", "HeaderLanguage", loaded.HeaderLanguage, current.HeaderLanguage);
  batch.Int("User", "ShortHeader", loaded.ShortHeader, current.ShortHeader);
  batch.Bool(WT_MovraDrvSection(), "FirstLine", loaded.FirstLine, current.FirstLine);
  // The model holds these; the batch stores them with the page's other values.
  batch.Bool("Send", "FullPage", loaded.FullPage, current.FullPage);
  batch.Text("User", "Company", loaded.Company, current.Company);
  batch.Text(WT_UserSection(), "Phone", loaded.Phone, current.Phone);
  batch.Bool("History", "HideOtherDesEl", loaded.HideOtherDesEl, current.HideOtherDesEl);
}

// ---- The page ----

TPageFaxHeader::TPageFaxHeader(QWidget* parent) : TSettingsPage("shHeader2", parent) {
  auto* outer = new QVBoxLayout(this);
  cbHeader2 = Add<QCheckBox>(outer, "cbHeader2");
  auto* place = new QHBoxLayout;
  rbAttach1 = new QRadioButton(this);
  rbAttach1->setObjectName("rbAttach1");
  rbOverlay1 = new QRadioButton(this);
  rbOverlay1->setObjectName("rbOverlay1");
  cbTransparentBg1 = new QCheckBox(this);
  cbTransparentBg1->setObjectName("cbTransparentBg1");
  place->addWidget(rbAttach1);
  place->addWidget(rbOverlay1);
  place->addWidget(cbTransparentBg1);
  place->addStretch(1);
  outer->addLayout(place);
  auto* templates = new QHBoxLayout;
  auto* lbHeaders = new QLabel(this);
  lbHeaders->setObjectName("lbHeaders");
  cbHeaders = new QComboBox(this);
  cbHeaders->setObjectName("cbHeaders");
  btnEditHeader = new QPushButton(this);
  btnEditHeader->setObjectName("btnEditHeader");
  templates->addWidget(lbHeaders);
  btnOpenHeader2 = new QPushButton(this);
  btnOpenHeader2->setObjectName("btnOpenHeader2");
  templates->addWidget(cbHeaders, 1);
  templates->addWidget(btnOpenHeader2);
  templates->addWidget(btnEditHeader);
  outer->addLayout(templates);
  pbHeader2 = new QLabel(this);
  pbHeader2->setObjectName("pbHeader2");
  pbHeader2->setFrameShape(QFrame::Panel);
  pbHeader2->setFrameShadow(QFrame::Sunken);
  pbHeader2->setMinimumHeight(90);
  pbHeader2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  pbHeader2->setStyleSheet("background: white");
  pbHeader2->setCursor(Qt::PointingHandCursor);
  // QLabel has no click signal, so eventFilter picks the click out of the label's mouse events.
  pbHeader2->installEventFilter(this);
  outer->addWidget(pbHeader2);
  auto* form = new QFormLayout;
  edCompany2 = new QLineEdit(this);
  edCompany2->setObjectName("edCompany2");
  edCompany2->setMaxLength(kCompanyChars);
  edPhone2 = new QLineEdit(this);
  edPhone2->setObjectName("edPhone2");
  edPhone2->setMaxLength(kPhoneChars);
  auto* lbCompany2 = new QLabel(this);
  lbCompany2->setObjectName("lbCompany2");
  auto* lbPhone2 = new QLabel(this);
  lbPhone2->setObjectName("lbPhone2");
  form->addRow(lbCompany2, edCompany2);
  form->addRow(lbPhone2, edPhone2);
  outer->addLayout(form);
  cbAdventure2 = Add<QCheckBox>(outer, "cbAdventure2");
  cbFullPage2 = Add<QCheckBox>(outer, "cbFullPage2");
  cbHideOtherDesEl = Add<QCheckBox>(outer, "cbHideOtherDesEl");
  outer->addStretch(1);

  // Connected last, because the handlers use controls made at several points above.
  connect(cbHeader2, &QCheckBox::toggled, this, &TPageFaxHeader::UpdateHeaderControls);
  connect(rbAttach1, &QRadioButton::toggled, this, &TPageFaxHeader::rbAttach1Click);
  connect(cbHeaders, &QComboBox::currentIndexChanged, this, &TPageFaxHeader::cbHeadersClick);
  connect(btnEditHeader, &QPushButton::clicked, this, &TPageFaxHeader::btnEditHeaderClick);
  connect(btnOpenHeader2, &QPushButton::clicked, this, &TPageFaxHeader::btnOpenHeader2Click);
}

bool TPageFaxHeader::eventFilter(QObject* watched, QEvent* event) {
  if (watched == pbHeader2 && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && pbHeader2->isEnabled())
    pbHeader2Click();
  // The event goes on to the base class even after a click was handled; the filter only listens.
  return TSettingsPage::eventFilter(watched, event);
}

void TPageFaxHeader::DefNames() { ApplyTexts(kTexts); }

void TPageFaxHeader::LoadPage() {
  loaded_ = LoadFaxHeader();
  const TFaxHeader& v = loaded_;
  // The key says off and the box says on, so the value is turned round here and again in
  // ControlValues.
  cbHeader2->setChecked(!v.HeaderOff);
  (v.ShortHeader & kHeaderOverlay ? rbOverlay1 : rbAttach1)->setChecked(true);
  // A word with the transparent bit but no overlay bit, such as 0x18, shows the box unticked.
  cbTransparentBg1->setChecked((v.ShortHeader & kHeaderOverlay) && (v.ShortHeader & kHeaderTransparent));
  {
    // Without the blocker, clearing the list and adding its first item would each change the index
    // and draw a preview; the one at the end of LoadPage is enough.
    QSignalBlocker block(cbHeaders);
    cbHeaders->clear();
    for (int i = 0; i < kHeaderSlots; ++i) {
      // The slot's file, or its default when that file is gone.
      const std::string file = kx::MainIni ? kx::GetCoverHeaderFile(*kx::MainIni, kx::MessagePath, i + 1) : v.files[i];
      // The item's data is the path that is previewed, opened and saved; the caption is only for
      // the eye.
      cbHeaders->addItem(Q(WT_HeaderCaption(file)), Q(file));
    }
    cbHeaders->setCurrentIndex(HeaderSlot(v));
  }
  cbAdventure2->setChecked(v.FirstLine);
  cbFullPage2->setChecked(v.FullPage);
  cbHideOtherDesEl->setChecked(v.HideOtherDesEl);
  edCompany2->setText(Q(v.Company).left(kCompanyChars));
  edPhone2->setText(Q(v.Phone).left(kPhoneChars));
  // Called by hand because setChecked emits no signal when the state stays the same, which would
  // leave the enabled states stale.
  UpdateHeaderControls();
  DrawPreview();
}

TFaxHeader TPageFaxHeader::ControlValues() const {
  TFaxHeader v = loaded_;
  v.HeaderOff = !cbHeader2->isChecked();
  for (int i = 0; i < kHeaderSlots && i < cbHeaders->count(); ++i) {
    const std::string file = cbHeaders->itemData(i).toString().toStdString();
    // The list wins over the loaded name, so a default that LoadPage put in place of a lost file
    // counts as the slot's current value. An empty item keeps the loaded name.
    if (!file.empty()) v.files[i] = file;
  }
  if (cbHeaders->currentIndex() >= 0)
    ChooseHeaderSlot(v, cbHeaders->currentIndex(), rbOverlay1->isChecked(), cbTransparentBg1->isChecked());
  v.FirstLine = cbAdventure2->isChecked();
  v.FullPage = cbFullPage2->isChecked();
  v.HideOtherDesEl = cbHideOtherDesEl->isChecked();
  // A company name the page shortened stays whole unless it was edited.
  const auto kept = [](const QLineEdit* edit, const std::string& old, int chars) {
    return edit->text() == Q(old).left(chars) ? old : edit->text().toStdString();
  };
  // A stored name of 90 characters shows its first 79; if the field still holds exactly those, all
  // 90 are returned. Any other text replaces the whole name.
  v.Company = kept(edCompany2, loaded_.Company, kCompanyChars);
  v.Phone = kept(edPhone2, loaded_.Phone, kPhoneChars);
  return v;
}

bool TPageFaxHeader::SavePage(TSettingsBatch& batch) {
  // loaded_ stays untouched here, so until PageSaved runs a repeated save still compares with the
  // same old values.
  SaveFaxHeader(loaded_, ControlValues(), batch);
  return true;
}

void TPageFaxHeader::PageSaved() {
  // Read before loaded_ changes, since ControlValues builds on loaded_ and compares the shortened
  // texts with it.
  const TFaxHeader v = ControlValues();
  loaded_ = v;
  ShortHeader = v.ShortHeader;
  // LoadFaxHeader takes these values from here, so without the copies the next LoadPage would show
  // the old ones.
  CurrentLineBlock.FullPage = v.FullPage;
  CurrentLineBlock.Company = v.Company;
  CurrentLineBlock.Phone = v.Phone;
  Settings.HideOtherDesignElements = v.HideOtherDesEl;
}

void TPageFaxHeader::UpdateHeaderControls() {
  const bool on = cbHeader2->isChecked();
  // cbTransparentBg1 is left out because it also depends on the placement; rbAttach1Click settles
  // it below.
  for (QWidget* w : std::initializer_list<QWidget*>{rbAttach1, rbOverlay1, cbHeaders, btnOpenHeader2, btnEditHeader,
                                                    pbHeader2, edCompany2, edPhone2})
    w->setEnabled(on);
  // These labels have no fields and are found by object name; a name that does not match is
  // skipped silently.
  for (const char* name : {"lbHeaders", "lbCompany2", "lbPhone2"})
    if (auto* label = findChild<QLabel*>(name)) label->setEnabled(on);
  rbAttach1Click();
}

// Only the enabled state changes; the tick is kept for a return to the overlay. Listening to
// rbAttach1 alone is enough, as the two radio buttons exclude each other and a switch toggles
// both.
void TPageFaxHeader::rbAttach1Click() { cbTransparentBg1->setEnabled(cbHeader2->isChecked() && rbOverlay1->isChecked()); }

void TPageFaxHeader::cbHeadersClick() { DrawPreview(); }

bool TPageFaxHeader::DrawPreview() {
  // Cleared first, so that each failure below leaves an empty field and not the previous
  // template's picture.
  pbHeader2->clear();
  const std::string file = cbHeaders->currentData().toString().toStdString();
  std::error_code ec;
  if (file.empty() || !std::filesystem::exists(file, ec) || !CoverPreviewAvailable) return false;
  HBITMAP rendered = Client.CoverPageToHBITMAPExEx(file.c_str(), 1, nullptr, 0);
  if (!rendered) return false;
  const QImage image = kx::PageBitmapImage(rendered);
  // The handle belongs to this method and is released before the image is tested, so the early
  // return does not leak it. The image must not depend on the bitmap from here on.
  platform::DeleteBitmap(rendered);
  if (image.isNull()) return false;
  // At least 400 pixels, even when the label is narrower. The height follows the width: a 1600 by
  // 200 image becomes 400 by 50.
  const int width = std::max(pbHeader2->contentsRect().width(), 400);
  pbHeader2->setPixmap(QPixmap::fromImage(image.scaledToWidth(width, Qt::SmoothTransformation)));
  return true;
}

void TPageFaxHeader::OpenHeaderInManager(const char* option) {
  const std::string file = cbHeaders->currentData().toString().toStdString();
  std::error_code ec;
  if (file.empty() || !std::filesystem::exists(file, ec)) return;
  // One argument each: the file name never becomes a switch.
  kx::ExecuteProgram(kx::ProgramPath + "kxmanager", {file, option}, true, nullptr);
}

void TPageFaxHeader::btnEditHeaderClick() { OpenHeaderInManager("/e"); }

void TPageFaxHeader::pbHeader2Click() { OpenHeaderInManager("/v"); }

void TPageFaxHeader::btnOpenHeader2Click() {
  const int slot = cbHeaders->currentIndex();
  if (slot < 0) return;
  // The variable goes in as the Headers folder where the dialog starts and comes back as the
  // chosen file.
  std::string file = platform::SubfolderPath(kx::MessagePath, platform::kHeadersFolderName);
  if (!WT_SelectFile(kHeaderFileKind, file, static_cast<uint32_t>(window()->winId()))) return;
  std::error_code ec;
  // A name typed for a file that is not there leaves the slot as it was.
  if (!std::filesystem::is_regular_file(file, ec)) return;
  // Only the list item changes; the key is written when the page is saved. The index stays the
  // same, so no signal comes and the preview is redrawn by hand.
  cbHeaders->setItemData(slot, Q(file));
  cbHeaders->setItemText(slot, Q(WT_HeaderCaption(file)));
  DrawPreview();
}

}  // namespace movrafax
