/*
 * Edits how names are built for outgoing files, received files and batches, with a live sample of
 * the dates and batch names. LoadFileNaming reads the keys and repairs combinations that would
 * leave a name without parts; LoadPage spreads the format bits over check boxes, and ControlValues
 * gathers them again for SavePage. The click handlers keep the same rule while the user works:
 * unticking the last part of a name ticks another one. DefNames has to fill the batch date lists
 * before LoadPage can select a mode in them.
 */
#include "movrafax/settings/pages/page_file_naming.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "client/common/date_time.h"
#include "client/common/lang_qt.h"
#include "client/common/lang_sections.h"
#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "platform/clock/clock.h"

namespace movrafax {

namespace {

using enum kx::LanguageSection;

// The first column names the control to caption, the tab sheets included; the fallback text, the
// language key and its section follow.
const TControlText kTexts[] = {
    {"TabSheet1", "Исходящие сообщения", "cpdSendFName", lsMovraFax},
    {"TabSheet2", "Входящие сообщения", "cpdRecFName", lsMovraFax},
    {"TabSheet3", "Пакеты", "cpdBatchName", lsMovraFax},
    {"cbUseOldID", "Уникальный номер", "cpdOldID", lsMovraFax},
    {"cbUseDate", "Дата", "cpdFDate", lsMovraFax},
    {"cbUseDocName", "Имя печатаемого документа", "cpdDocName", lsMovraFax},
    {"cbExtractFileName", "Выделять имя исходного файла", "cpdEFN", lsMovraFax},
    {"cbDelFileExt", "Удалять расширение исходного файла", "cpdDelExt", lsMovraFax},
    {"lbDelText", "Удалять из имени текст", "cpdDelText", lsMovraFax},
    {"lb_cbDateOut", "Формат даты", "cpdDateFormat", lsMovraFax},
    {"lb_cbDateIn", "Формат даты", "cpdDateFormat", lsMovraFax},
    {"cbRecDate", "Дата", "cDate", lsCommon},
    {"cbRecPhone", "Номер звонящего", "cpdRecPhone", lsMovraFax},
    {"cbRecCSI", "Идентификатор факса", "cpdRecCSI", lsMovraFax},
    {"cbRecNum", "Порядковый номер", "cpdRecNum", lsMovraFax},
    {"cbRecNumSep", "Раздельная нумерация факсов и голосовых сообщений", "cpdRecNumSep", lsMovraFax},
    {"gbFaxBatch", "Пакеты факсов", "cgbFBN", lsMovraFax},
    {"gbVoiceBatch", "Голосовые пакеты", "cgbVBN", lsMovraFax},
    {"cbUseFaxBatchName", "Наименование", "ccbUseFBN", lsMovraFax},
    {"cbUseVoiceBatchName", "Наименование", "ccbUseFBN", lsMovraFax},
    {"cbUseFaxBatchDate", "Дата", "cDate", lsCommon},
    {"cbUseVoiceBatchDate", "Дата", "cDate", lsCommon},
};

// Compared as QString so that case is ignored for letters beyond ASCII too. For date pictures this
// makes the default yyyy-mm-dd equal to the listed yyyy-MM-dd.
bool SameText(std::string_view a, std::string_view b) {
  return QString::fromUtf8(a.data(), a.size()).compare(QString::fromUtf8(b.data(), b.size()), Qt::CaseInsensitive) == 0;
}

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Refills the list in the current language and keeps the choice. An empty list has index -1, which
// becomes 0, the short form.
void FillBatchModes(QComboBox* box) {
  const int index = box->currentIndex();
  box->clear();
  box->addItem(kx::LangText("краткая", "ccbUseFBDate0", lsMovraFax));
  box->addItem(kx::LangText("полная", "ccbUseFBDate1", lsMovraFax));
  box->setCurrentIndex(std::max(index, 0));
}

// Must equal the number of items FillBatchModes adds, since the loaded modes are clamped with it.
constexpr int kBatchModes = 2;

}  // namespace

TFileNaming LoadFileNaming() {
  TFileNaming v;
  v.PrintFileNameFormat = kx::ReadIniInteger("Send", "PrintFileNameFormat", 115);
  // These two bits only refine the document name; without it they are dropped, just as
  // ControlValues leaves them out.
  if (!(v.PrintFileNameFormat & kOutDocName)) v.PrintFileNameFormat &= ~(kOutExtractName | kOutDeleteExt);
  v.PrintFileNameSubstrs = kx::ReadIniString("Send", "PrintFileNameSubstrs", "");
  v.SendDateFormat = kx::ReadIniString("Send", "DateFormat", "yyyy-mm-dd");
  v.InpFileNameFormat = kx::ReadIniInteger("Receive", "InpFileNameFormat", 192);
  // A format without a single name part becomes the number alone. The whole value is replaced, so
  // a lone kInNumberSeparate goes as well.
  if (!(v.InpFileNameFormat & (kInDate | kInPhone | kInCsi | kInLine | kInNumber))) v.InpFileNameFormat = kInNumber;
  v.RecDateFormat = kx::ReadIniString("Receive", "DateFormat", "yyyy-mm-dd");
  v.FaxBatchName = kx::ReadIniString("History", "FaxBatchName", kx::GetLangConst("Пакет", "cBatch", lsMovraFax));
  v.UseFaxBatchName = kx::ReadIniBool("History", "UseFaxBatchName", true);
  // With the name switched off the date is forced on, so a batch name has at least one of the two.
  v.UseFaxBatchDate = kx::ReadIniBool("History", "UseFaxBatchDate", false) || !v.UseFaxBatchName;
  // Kept within the two items of the list: a stored 5 becomes 1 and a stored -1 becomes 0.
  v.FaxBatchDateMode = std::clamp(kx::ReadIniInteger("History", "FaxBatchDateMode", 0), 0, kBatchModes - 1);
  v.VoiceBatchName =
      kx::ReadIniString("History", "VoiceBatchName", kx::GetLangConst("Голосовой пакет", "cVoiceBatch", lsMovraFax));
  v.UseVoiceBatchName = kx::ReadIniBool("History", "UseVoiceBatchName", true);
  v.UseVoiceBatchDate = kx::ReadIniBool("History", "UseVoiceBatchDate", false) || !v.UseVoiceBatchName;
  v.VoiceBatchDateMode = std::clamp(kx::ReadIniInteger("History", "VoiceBatchDateMode", 0), 0, kBatchModes - 1);
  // Not limited here, because the number of tabs is known only to the page; LoadPage clamps it.
  v.FNTabIndex = kx::ReadIniInteger("History", "FNTabIndex", 0);
  return v;
}

// Quotes mark where a text with a space at either end begins and stops: a space followed by copy
// is stored with quotes around both. Empty text and text without such spaces pass unchanged.
std::string QuotedIfBlankEdged(std::string_view text) {
  if (text.empty() || (text.front() != ' ' && text.back() != ' ')) return std::string(text);
  return "\"" + std::string(text) + "\"";
}

void SaveFileNaming(const TFileNaming& loaded, const TFileNaming& current, TSettingsBatch& batch) {
  // The keys whose load rules change what the file holds compare with the file itself, so that
  // the rule's value reaches it.
  const auto stored = [](const char* section, const char* key, int32_t def) { return kx::ReadIniInteger(section, key, def); };
  batch.Int("Send", "PrintFileNameFormat", stored("Send", "PrintFileNameFormat", 115), current.PrintFileNameFormat);
  // Both sides get the same quoting, so an unedited text with blank edges still compares as
  // unchanged.
  batch.Text("Send", "PrintFileNameSubstrs", QuotedIfBlankEdged(loaded.PrintFileNameSubstrs),
             QuotedIfBlankEdged(current.PrintFileNameSubstrs));
  batch.Text("Send", "DateFormat", loaded.SendDateFormat, current.SendDateFormat);
  batch.Int("Receive", "InpFileNameFormat", stored("Receive", "InpFileNameFormat", 192), current.InpFileNameFormat);
  batch.Text("Receive", "DateFormat", loaded.RecDateFormat, current.RecDateFormat);
  batch.Text("History", "FaxBatchName", loaded.FaxBatchName, current.FaxBatchName);
  batch.Bool("History", "UseFaxBatchName", loaded.UseFaxBatchName, current.UseFaxBatchName);
  batch.Bool("History", "UseFaxBatchDate", loaded.UseFaxBatchDate, current.UseFaxBatchDate);
  // With 5 in the file, loading gives 1. Comparing 5 with 1 shows a change and the file is
  // corrected; comparing the loaded 1 with 1 would not.
  batch.Int("History", "FaxBatchDateMode", stored("History", "FaxBatchDateMode", 0), current.FaxBatchDateMode);
  batch.Text("History", "VoiceBatchName", loaded.VoiceBatchName, current.VoiceBatchName);
  batch.Bool("History", "UseVoiceBatchName", loaded.UseVoiceBatchName, current.UseVoiceBatchName);
  batch.Bool("History", "UseVoiceBatchDate", loaded.UseVoiceBatchDate, current.UseVoiceBatchDate);
  batch.Int("History", "VoiceBatchDateMode", stored("History", "VoiceBatchDateMode", 0), current.VoiceBatchDateMode);
  batch.Int("History", "FNTabIndex", loaded.FNTabIndex, current.FNTabIndex);
}

std::vector<std::string> AvailableDateFormats(std::string_view localeShortDate) {
  std::vector<std::string> items;
  auto add = [&items](std::string picture) {
    // Slashes separate folders and cannot stand in a file name, so the pictures use dashes.
    std::replace(picture.begin(), picture.end(), '/', '-');
    std::replace(picture.begin(), picture.end(), '\\', '-');
    if (picture.empty()) return;
    for (const std::string& item : items)
      if (SameText(item, picture)) return;
    items.push_back(std::move(picture));
  };
  add(std::string(localeShortDate));
  for (const char* fixed : {"yyyy-MM-dd", "dd-MM-yyyy", "MM-dd-yyyy"}) add(fixed);
  return items;
}

// Looks for the wanted format first and for the locale's second, both with slashes turned to
// dashes as in the list. With dd.MM.yyyy as the locale's picture, yyyy-mm-dd finds item 1, and an
// unlisted format falls back to item 0. Only an empty list gives -1, which selects nothing in a
// combo box.
int DateFormatIndex(const std::vector<std::string>& items, std::string_view format, std::string_view localeShortDate) {
  for (std::string_view wanted : {format.empty() ? localeShortDate : format, localeShortDate}) {
    std::string picture(wanted);
    std::replace(picture.begin(), picture.end(), '/', '-');
    std::replace(picture.begin(), picture.end(), '\\', '-');
    for (size_t i = 0; i < items.size(); ++i)
      if (SameText(items[i], picture)) return static_cast<int>(i);
  }
  return items.empty() ? -1 : 0;
}

std::string LocaleShortDatePicture() { return QLocale().dateFormat(QLocale::ShortFormat).toStdString(); }

// The sample uses the present local time, so it is right for the moment it is drawn and does not
// tick on.
std::string DateSample(std::string_view picture) { return platform::FormatDatePicture(picture, platform::LocalTimeNow()); }

std::string BatchNameSample(std::string_view name, bool useName, bool useDate, int dateMode, std::string_view extension) {
  // AddDateToName takes 0 for no date, so the list's modes 0 and 1 are passed as 1 and 2. A name
  // that is switched off goes in as empty text.
  return kx::AddDateToName(useName ? name : std::string_view(), useDate ? dateMode + 1 : 0) + std::string(extension);
}

// ---- The page ----

TPageFileNaming::TPageFileNaming(QWidget* parent) : TSettingsPage("shFol3", parent) {
  auto* outer = new QVBoxLayout(this);
  PageControl2 = new QTabWidget(this);
  PageControl2->setObjectName("PageControl2");
  outer->addWidget(PageControl2, 1);
  // The tab carries its object name as a title until DefNames sets the caption. The returned
  // layout sits on the new sheet, which the helpers below reach through parentWidget.
  auto sheet = [this](const char* name) {
    auto* page = new QWidget;
    page->setObjectName(name);
    PageControl2->addTab(page, name);
    return new QVBoxLayout(page);
  };
  auto check = [](QVBoxLayout* l, const char* name) {
    auto* box = new QCheckBox(l->parentWidget());
    box->setObjectName(name);
    l->addWidget(box);
    return box;
  };
  auto label = [](QVBoxLayout* l, const char* name) {
    auto* text = new QLabel(l->parentWidget());
    text->setObjectName(name);
    l->addWidget(text);
    return text;
  };
  {
    QVBoxLayout* l = sheet("TabSheet1");
    cbUseOldID = check(l, "cbUseOldID");
    cbUseDate = check(l, "cbUseDate");
    cbUseDocName = check(l, "cbUseDocName");
    cbExtractFileName = check(l, "cbExtractFileName");
    cbDelFileExt = check(l, "cbDelFileExt");
    lbDelText = label(l, "lbDelText");
    edDelText = new QLineEdit(l->parentWidget());
    edDelText->setObjectName("edDelText");
    edDelText->setMaxLength(255);
    l->addWidget(edDelText);
    cbDateOut = AddCombo(l, "cbDateOut");
    lbDateOutEx = label(l, "lbDateOutEx");
    l->addStretch(1);
  }
  {
    QVBoxLayout* l = sheet("TabSheet2");
    cbRecPhone = check(l, "cbRecPhone");
    cbRecDate = check(l, "cbRecDate");
    cbRecCSI = check(l, "cbRecCSI");
    cbRecNum = check(l, "cbRecNum");
    cbRecNumSep = check(l, "cbRecNumSep");
    cbDateIn = AddCombo(l, "cbDateIn");
    lbDateInEx = label(l, "lbDateInEx");
    l->addStretch(1);
  }
  {
    QVBoxLayout* l = sheet("TabSheet3");
    // The name parts refuse what a file name cannot hold.
    const QRegularExpression allowed(QStringLiteral("[^\"'*,/;<>?\\\\|]*"));
    // The fields come in by reference, so one body builds both groups and fills the members that
    // belong to each.
    auto group = [&](const char* name, QCheckBox*& useName, QLineEdit*& edit, QCheckBox*& useDate, QComboBox*& mode,
                     QLabel*& sample, const char* n1, const char* n2, const char* n3, const char* n4, const char* n5) {
      auto* box = new QGroupBox(l->parentWidget());
      box->setObjectName(name);
      auto* g = new QVBoxLayout(box);
      useName = check(g, n1);
      edit = new QLineEdit(box);
      edit->setObjectName(n2);
      edit->setValidator(new QRegularExpressionValidator(allowed, edit));
      g->addWidget(edit);
      useDate = check(g, n3);
      mode = new QComboBox(box);
      mode->setObjectName(n4);
      g->addWidget(mode);
      sample = label(g, n5);
      l->addWidget(box);
    };
    group("gbFaxBatch", cbUseFaxBatchName, edFaxBatchName, cbUseFaxBatchDate, cbFaxBatchDateMode, lbFBNSample,
          "cbUseFaxBatchName", "edFaxBatchName", "cbUseFaxBatchDate", "cbFaxBatchDateMode", "lbFBNSample");
    group("gbVoiceBatch", cbUseVoiceBatchName, edVoiceBatchName, cbUseVoiceBatchDate, cbVoiceBatchDateMode, lbVBNSample,
          "cbUseVoiceBatchName", "edVoiceBatchName", "cbUseVoiceBatchDate", "cbVoiceBatchDateMode", "lbVBNSample");
    l->addStretch(1);
  }
  // The boxes use clicked, which setChecked does not emit. A handler can therefore tick another
  // box without starting that box's handler, and LoadPage can set the boxes in any order; in
  // return LoadPage has to apply the rules itself.
  connect(cbUseDocName, &QCheckBox::clicked, this, &TPageFileNaming::cbUseDocNameClick);
  connect(cbUseOldID, &QCheckBox::clicked, this, &TPageFileNaming::cbUseOldIDClick);
  connect(cbUseDate, &QCheckBox::clicked, this, &TPageFileNaming::cbUseDateClick);
  // One handler serves the three boxes and needs to know which one was clicked to choose the
  // replacement.
  for (QCheckBox* box : {cbRecPhone, cbRecDate, cbRecCSI})
    connect(box, &QCheckBox::clicked, this, [this, box] { cbRecDateClick(box); });
  connect(cbRecNum, &QCheckBox::clicked, this, &TPageFileNaming::cbRecNumClick);
  connect(cbDateOut, &QComboBox::currentIndexChanged, this, &TPageFileNaming::cbDateOutClick);
  connect(cbDateIn, &QComboBox::currentIndexChanged, this, &TPageFileNaming::cbDateInClick);
  for (QCheckBox* box : {cbUseFaxBatchName, cbUseFaxBatchDate, cbUseVoiceBatchName, cbUseVoiceBatchDate})
    connect(box, &QCheckBox::clicked, this, [this, box] { BatchBoxClick(box); });
  // Unlike clicked, textChanged and currentIndexChanged also fire on changes made by code, so the
  // samples are redrawn during loading and language changes too.
  for (QLineEdit* edit : {edFaxBatchName, edVoiceBatchName})
    connect(edit, &QLineEdit::textChanged, this, &TPageFileNaming::EnableBatchNameControls);
  for (QComboBox* box : {cbFaxBatchDateMode, cbVoiceBatchDateMode})
    connect(box, &QComboBox::currentIndexChanged, this, &TPageFileNaming::EnableBatchNameControls);
}

void TPageFileNaming::DefNames() {
  ApplyTexts(kTexts);
  // The mode lists are not plain captions, so they are filled again whenever the texts are
  // applied.
  FillBatchModes(cbFaxBatchDateMode);
  FillBatchModes(cbVoiceBatchDateMode);
}

void TPageFileNaming::FillAvaileDateFormat(QComboBox* list, const std::string& format) {
  const std::string locale = LocaleShortDatePicture();
  const std::vector<std::string> items = AvailableDateFormats(locale);
  // Filling the list would otherwise redraw the sample for passing states; LoadPage draws it once
  // afterwards.
  list->blockSignals(true);
  list->clear();
  for (const std::string& item : items) list->addItem(Q(item));
  list->setCurrentIndex(DateFormatIndex(items, format, locale));
  list->blockSignals(false);
}

void TPageFileNaming::LoadPage() {
  loaded_ = LoadFileNaming();
  const TFileNaming& v = loaded_;
  // This bit is negative: it is set when the number is left out, while the other bits add a part.
  cbUseOldID->setChecked(!(v.PrintFileNameFormat & kOutNoUniqueId));
  cbUseDate->setChecked(v.PrintFileNameFormat & kOutDate);
  cbUseDocName->setChecked(v.PrintFileNameFormat & kOutDocName);
  cbExtractFileName->setChecked(v.PrintFileNameFormat & kOutExtractName);
  cbDelFileExt->setChecked(v.PrintFileNameFormat & kOutDeleteExt);
  edDelText->setText(Q(v.PrintFileNameSubstrs));
  FillAvaileDateFormat(cbDateOut, v.SendDateFormat);
  cbRecDate->setChecked(v.InpFileNameFormat & kInDate);
  cbRecPhone->setChecked(v.InpFileNameFormat & kInPhone);
  cbRecCSI->setChecked(v.InpFileNameFormat & kInCsi);
  cbRecNum->setChecked(v.InpFileNameFormat & kInNumber);
  cbRecNumSep->setChecked(v.InpFileNameFormat & kInNumberSeparate);
  // Set directly, since ticking cbRecNum from code does not run cbRecNumClick.
  cbRecNumSep->setEnabled(cbRecNum->isChecked());
  FillAvaileDateFormat(cbDateIn, v.RecDateFormat);
  edFaxBatchName->setText(Q(v.FaxBatchName));
  cbUseFaxBatchName->setChecked(v.UseFaxBatchName);
  cbUseFaxBatchDate->setChecked(v.UseFaxBatchDate);
  cbFaxBatchDateMode->setCurrentIndex(v.FaxBatchDateMode);
  edVoiceBatchName->setText(Q(v.VoiceBatchName));
  cbUseVoiceBatchName->setChecked(v.UseVoiceBatchName);
  cbUseVoiceBatchDate->setChecked(v.UseVoiceBatchDate);
  cbVoiceBatchDateMode->setCurrentIndex(v.VoiceBatchDateMode);
  // A stored index beyond the tabs opens the last one: 7 becomes 2 with three tabs.
  PageControl2->setCurrentIndex(std::clamp(v.FNTabIndex, 0, PageControl2->count() - 1));
  // Has to follow the boxes above. It greys the options of the document name and, when the stored
  // format has no part at all, ticks the unique number.
  cbUseDocNameClick();
  cbDateOutClick();
  cbDateInClick();
  // The text and list signals already ran this while later controls still held old values; the
  // last call settles the states and samples.
  EnableBatchNameControls();
}

TFileNaming TPageFileNaming::ControlValues() const {
  TFileNaming v = loaded_;
  int32_t out = cbUseOldID->isChecked() ? 0 : kOutNoUniqueId;
  if (cbUseDate->isChecked()) out |= kOutDate;
  // The two refining bits are added only under the document name, which matches the rule in
  // LoadFileNaming.
  if (cbUseDocName->isChecked()) {
    out |= kOutDocName;
    if (cbExtractFileName->isChecked()) out |= kOutExtractName;
    if (cbDelFileExt->isChecked()) out |= kOutDeleteExt;
  }
  v.PrintFileNameFormat = out;
  v.PrintFileNameSubstrs = edDelText->text().toStdString();
  // The picture the file held stays when the list shows it in another case.
  auto picture = [](const QComboBox* list, const std::string& old) {
    // With yyyy-mm-dd in the file the list shows yyyy-MM-dd, and the old spelling is returned, so
    // looking at the page changes nothing. A stored dd/MM/yyyy differs from the listed dd-MM-yyyy
    // by more than case, so the listed picture replaces it.
    const std::string chosen = list->currentText().toStdString();
    return list->currentIndex() < 0 || SameText(chosen, old) ? old : chosen;
  };
  v.SendDateFormat = picture(cbDateOut, loaded_.SendDateFormat);
  int32_t in = 0;
  if (cbRecDate->isChecked()) in |= kInDate;
  if (cbRecPhone->isChecked()) in |= kInPhone;
  if (cbRecCSI->isChecked()) in |= kInCsi;
  if (cbRecNum->isChecked()) in |= kInNumber;
  // Separate numbering means nothing without a number, so both boxes must be ticked.
  if (cbRecNum->isChecked() && cbRecNumSep->isChecked()) in |= kInNumberSeparate;
  v.InpFileNameFormat = in;
  v.RecDateFormat = picture(cbDateIn, loaded_.RecDateFormat);
  v.FaxBatchName = edFaxBatchName->text().toStdString();
  v.UseFaxBatchName = cbUseFaxBatchName->isChecked();
  v.UseFaxBatchDate = cbUseFaxBatchDate->isChecked();
  // A list with nothing selected gives -1, which is stored as the short form.
  v.FaxBatchDateMode = std::max(cbFaxBatchDateMode->currentIndex(), 0);
  v.VoiceBatchName = edVoiceBatchName->text().toStdString();
  v.UseVoiceBatchName = cbUseVoiceBatchName->isChecked();
  v.UseVoiceBatchDate = cbUseVoiceBatchDate->isChecked();
  v.VoiceBatchDateMode = std::max(cbVoiceBatchDateMode->currentIndex(), 0);
  // The open tab is a stored value too, so the page comes back on the sheet where it was saved.
  v.FNTabIndex = PageControl2->currentIndex();
  return v;
}

bool TPageFileNaming::SavePage(TSettingsBatch& batch) {
  SaveFileNaming(loaded_, ControlValues(), batch);
  return true;
}

// Extracting the name and removing the extension do not count, as they only shape the document
// name.
bool TPageFileNaming::NoOutNamePart() const {
  return !cbUseOldID->isChecked() && !cbUseDate->isChecked() && !cbUseDocName->isChecked();
}

// cbRecNumSep is not asked, because it adds no text of its own to the name.
bool TPageFileNaming::NoInNamePart() const {
  return !cbRecPhone->isChecked() && !cbRecDate->isChecked() && !cbRecCSI->isChecked() && !cbRecNum->isChecked();
}

void TPageFileNaming::cbUseDocNameClick() {
  const bool on = cbUseDocName->isChecked();
  for (QWidget* control : std::initializer_list<QWidget*>{cbExtractFileName, cbDelFileExt, edDelText, lbDelText})
    control->setEnabled(on);
  if (!on) {
    // Unticked as well as greyed, so ticking the document name again starts with both options off.
    cbExtractFileName->setChecked(false);
    cbDelFileExt->setChecked(false);
  }
  if (NoOutNamePart()) cbUseOldID->setChecked(true);
}

// When the number was the last part, the date takes its place. Ticking the number again would make
// the box impossible to clear.
void TPageFileNaming::cbUseOldIDClick() {
  if (NoOutNamePart()) cbUseDate->setChecked(true);
}

void TPageFileNaming::cbUseDateClick() {
  if (NoOutNamePart()) cbUseOldID->setChecked(true);
}

// The date stands in for a cleared phone or CSI box, and the number stands in for the date, so the
// replacement is never the box just clicked.
void TPageFileNaming::cbRecDateClick(QCheckBox* clicked) {
  if (NoInNamePart()) (clicked == cbRecDate ? cbRecNum : cbRecDate)->setChecked(true);
  // Repeated here because the line above may have ticked cbRecNum from code, which does not run
  // its own handler.
  cbRecNumSep->setEnabled(cbRecNum->isChecked());
}

// Clearing the number as the last part ticks the date, and the option for separate numbering is
// cleared and greyed with it.
void TPageFileNaming::cbRecNumClick() {
  if (NoInNamePart()) cbRecDate->setChecked(true);
  cbRecNumSep->setEnabled(cbRecNum->isChecked());
  if (!cbRecNum->isChecked()) cbRecNumSep->setChecked(false);
}

void TPageFileNaming::cbDateOutClick() { lbDateOutEx->setText(Q(DateSample(cbDateOut->currentText().toStdString()))); }
void TPageFileNaming::cbDateInClick() { lbDateInEx->setText(Q(DateSample(cbDateIn->currentText().toStdString()))); }

// Each name and date box are partners: clearing one while the other is already clear ticks the
// other. Only the pair that holds the clicked box is touched, so the fax and voice choices stay
// independent.
void TPageFileNaming::BatchBoxClick(QCheckBox* clicked) {
  const std::pair<QCheckBox*, QCheckBox*> pairs[] = {{cbUseFaxBatchName, cbUseFaxBatchDate},
                                                      {cbUseVoiceBatchName, cbUseVoiceBatchDate}};
  for (const auto& [name, date] : pairs)
    if ((clicked == name || clicked == date) && !name->isChecked() && !date->isChecked())
      (clicked == name ? date : name)->setChecked(true);
  // Needed after the swap, since the partner was ticked from code and its field or list must be
  // enabled.
  EnableBatchNameControls();
}

// Brings the fields, lists and samples in line with the boxes without changing a box, so it can
// run on each keystroke and at any stage of loading.
void TPageFileNaming::EnableBatchNameControls() {
  edFaxBatchName->setEnabled(cbUseFaxBatchName->isChecked());
  cbFaxBatchDateMode->setEnabled(cbUseFaxBatchDate->isChecked());
  edVoiceBatchName->setEnabled(cbUseVoiceBatchName->isChecked());
  cbVoiceBatchDateMode->setEnabled(cbUseVoiceBatchDate->isChecked());
  // While FillBatchModes clears a list the index is -1; BatchNameSample turns that into 0 and
  // shows the name without a date until the items are back.
  lbFBNSample->setText(Q(BatchNameSample(edFaxBatchName->text().toStdString(), cbUseFaxBatchName->isChecked(),
                                         cbUseFaxBatchDate->isChecked(), cbFaxBatchDateMode->currentIndex(), ".tif")));
  lbVBNSample->setText(Q(BatchNameSample(edVoiceBatchName->text().toStdString(), cbUseVoiceBatchName->isChecked(),
                                         cbUseVoiceBatchDate->isChecked(), cbVoiceBatchDateMode->currentIndex(), ".mix")));
}

}  // namespace movrafax
