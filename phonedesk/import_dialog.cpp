/*
 * A two-page dialog that collects the settings for importing a delimited text file. The first page
 * takes the file, its encoding, delimiter and quote sign; Next makes set_filds read the first
 * record and fill the second page, where each phone book field is paired with a file field. Choice
 * gathers the controls of both pages, and serves set_filds as well as the final result in Execute.
 * emptyEntry_, the number of fields in the first record, is also the list index that means "no
 * field", so set_filds and Choice must agree on it.
 */
#include "phonedesk/import_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "client/common/lang_qt.h"
#include "phonedesk/field_captions.h"
#include "client/common/paths.h"
#include "client/common/record_file.h"
#include "platform/codepage/codepage.h"

namespace phonedesk {

using kx::lsCommon;
using kx::lsLogBook;
using kx::lsPhoneBook;

namespace {

// By mapping field: title, last name, first name, middle name, company, country code, area code,
// fax, telephone, notes (the order of TRecordField).
constexpr const char* kFieldControls[kImportFields] = {
    "fild_tit", "fild_fam", "fild_im", "fild_oth", "fild_firm", "fild_stat", "fild_reg", "fild_fax", "fild_tel", "fild_dop",
};
// The order the second page shows them in.
constexpr int kShownOrder[kImportFields] = {4, 1, 2, 3, 7, 8, 9, 6, 0, 5};

// Settings and file contents are Windows-1251 while the controls hold Unicode; Shown and Stored
// convert in the two directions.
QString Shown(const std::string& cp1251) { return QString::fromStdString(platform::Cp1251ToUtf8(cp1251)); }
std::string Stored(const QString& text) { return platform::Utf8ToCp1251(text.toStdString()); }

}  // namespace

// Set 0 holds the captions in the language in use and set 1 the built-in Russian ones, so a name
// line in either is recognised. They are converted to Windows-1251 to be comparable with the
// file's fields.
std::vector<TFieldCaptions> FieldNameCaptions() {
  std::vector<TFieldCaptions> sets(2);
  for (int field = 0; field < kImportFields; ++field)
    for (size_t set = 0; set < sets.size(); ++set)
      sets[set][static_cast<size_t>(field)] =
          platform::Utf8ToCp1251(FieldCaption(static_cast<TRecordField>(field), set == 1));
  return sets;
}

TFild_impDlg::TFild_impDlg(const TImportChoice& choice, const std::string& storedMapping, bool english, QWidget* owner)
    : QDialog(owner), storedMapping_(storedMapping), choice_(choice) {
  setObjectName("TFild_impDlg");
  setWindowTitle(kx::LangText("Импорт", "cIm_fldCapt", lsPhoneBook));
  // Kept apart from the edit boxes, so that EmptyClick can bring these codes back after it has
  // blanked them.
  home_country_ = choice.defaults.country;
  home_area_ = choice.defaults.area;
  auto* layout = new QVBoxLayout(this);

  Panel3 = new QWidget(this);
  Panel3->setObjectName("Panel3");
  auto* page1 = new QVBoxLayout(Panel3);
  page1->setContentsMargins(0, 0, 0, 0);
  GroupBox1 = new QGroupBox(kx::LangText("Параметры импортируемого файла", "cImpGrCapt", lsPhoneBook), Panel3);
  GroupBox1->setObjectName("GroupBox1");
  auto* grid = new QGridLayout(GroupBox1);
  auto* Label15 = new QLabel(kx::LangText("Имя файла", "cFilename", lsCommon), GroupBox1);
  Label15->setObjectName("Label15");
  file_text = new QLineEdit(QString::fromStdString(choice.file), GroupBox1);
  file_text->setObjectName("file_text");
  file_text->setReadOnly(true);
  file_text->setMinimumWidth(320);
  btnOpen = new QPushButton("...", GroupBox1);
  btnOpen->setObjectName("btnOpen");
  grid->addWidget(Label15, 0, 0);
  grid->addWidget(file_text, 0, 1, 1, 2);
  grid->addWidget(btnOpen, 0, 3);
  f_form = new QGroupBox(kx::LangText("Формат файла", "cImp_mod", lsPhoneBook), GroupBox1);
  f_form->setObjectName("f_form");
  auto* forms = new QHBoxLayout(f_form);
  formDos = new QRadioButton("DOS", f_form);
  formDos->setObjectName("f_form0");
  formWindows = new QRadioButton("WINDOWS", f_form);
  formWindows->setObjectName("f_form1");
  forms->addWidget(formDos);
  forms->addWidget(formWindows);
  (choice.dos ? formDos : formWindows)->setChecked(true);
  // An English interface knows no DOS Cyrillic files.
  f_form->setVisible(!english);
  grid->addWidget(f_form, 1, 0, 1, 4);
  auto* Lrasd = new QLabel(kx::LangText("Символ-разделитель", "capSepSign", lsLogBook), GroupBox1);
  Lrasd->setObjectName("Lrasd");
  f_rasd = new QComboBox(GroupBox1);
  f_rasd->setObjectName("f_rasd");
  // Other signs than the three offered can be typed; Choice keeps only the first character, except
  // for the word Tab.
  f_rasd->setEditable(true);
  f_rasd->addItems({";", ",", "Tab"});
  f_rasd->setEditText(Shown(choice.delimiterSetting));
  auto* Label14 = new QLabel(kx::LangText("Символ квотинга", "capQuoteSign", lsLogBook), GroupBox1);
  Label14->setObjectName("Label14");
  f_quot = new QLineEdit(Shown(choice.quoteSetting), GroupBox1);
  f_quot->setObjectName("f_quot");
  f_quot->setMaxLength(1);
  f_quot->setFixedWidth(40);
  grid->addWidget(Lrasd, 2, 0);
  grid->addWidget(f_rasd, 2, 1);
  grid->addWidget(Label14, 3, 0);
  grid->addWidget(f_quot, 3, 1, Qt::AlignLeft);
  grid->setColumnStretch(2, 1);
  page1->addWidget(GroupBox1);
  layout->addWidget(Panel3);

  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  auto* page2 = new QGridLayout(Panel1);
  page2->setContentsMargins(0, 0, 0, 0);
  Label1 = new QLabel(
      kx::LangText("Укажите для каждого поля справочника значение поля импортируемого файла", "cImp_fL1Capt", lsPhoneBook),
      Panel1);
  Label1->setObjectName("Label1");
  Label1->setWordWrap(true);
  page2->addWidget(Label1, 0, 0, 1, 4);
  // Runs in display order but stores each box under its field number, so the layout can change
  // without affecting the mapping. The fifth box shown, for example, is field 7, the fax, and
  // lands in row 3, columns 0 and 1.
  for (int shown = 0; shown < kImportFields; ++shown) {
    const int field = kShownOrder[shown];
    auto* label = new QLabel(QString::fromStdString(FieldCaption(static_cast<TRecordField>(field))), Panel1);
    auto* box = new QComboBox(Panel1);
    box->setObjectName(kFieldControls[field]);
    box->setMinimumWidth(160);
    label->setBuddy(box);
    fields_[static_cast<size_t>(field)] = box;
    page2->addWidget(label, 1 + shown / 2, (shown % 2) * 2);
    page2->addWidget(box, 1 + shown / 2, (shown % 2) * 2 + 1);
  }
  Empty = new QCheckBox(kx::LangText("Если не указано использовать", "cEmpty_city", lsPhoneBook), Panel1);
  Empty->setObjectName("Empty");
  Empty->setChecked(true);
  f_all_stat = new QLineEdit(Shown(home_country_), Panel1);
  f_all_stat->setObjectName("f_all_stat");
  f_all_stat->setMaxLength(5);
  f_all_reg = new QLineEdit(Shown(home_area_), Panel1);
  f_all_reg->setObjectName("f_all_reg");
  f_all_reg->setMaxLength(10);
  auto* codes = new QHBoxLayout;
  codes->addWidget(Empty);
  codes->addWidget(new QLabel(kx::LangText("Код страны", "cCountryCode", lsCommon), Panel1));
  codes->addWidget(f_all_stat);
  codes->addWidget(new QLabel(kx::LangText("Код города", "cCityCode", lsCommon), Panel1));
  codes->addWidget(f_all_reg);
  codes->addStretch();
  // The ten fields, two to a row, take rows 1 to 5, so this row lies below them.
  page2->addLayout(codes, 7, 0, 1, 4);
  Panel1->hide();
  layout->addWidget(Panel1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  btnRetry = new QPushButton(kx::LangText("< Назад", "cBack", lsCommon), this);
  btnRetry->setObjectName("btnRetry");
  btnRetry->hide();
  OkBtn = new QPushButton(kx::LangText("Далее >", "cNext", lsCommon), this);
  OkBtn->setObjectName("OkBtn");
  OkBtn->setDefault(true);
  CancelBtn = new QPushButton(kx::LangText("Отмена", "cCancel", lsCommon), this);
  CancelBtn->setObjectName("CancelBtn");
  for (QPushButton* button : {btnRetry, OkBtn, CancelBtn}) buttons->addWidget(button);
  layout->addLayout(buttons);
  connect(OkBtn, &QPushButton::clicked, this, &TFild_impDlg::OkBtnClick);
  connect(btnRetry, &QPushButton::clicked, this, &TFild_impDlg::btnRetryClick);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  // Connected after the box was checked above, so EmptyClick runs only for later changes.
  connect(Empty, &QCheckBox::toggled, this, &TFild_impDlg::EmptyClick);
  connect(btnOpen, &QPushButton::clicked, this, [this] {
    std::string file = file_text->text().toStdString();
    bool chosen = false;
    // When ChooseFile is set it replaces the Qt file dialog, and its result tells whether a file
    // was taken.
    if (ChooseFile) {
      chosen = ChooseFile(file);
    } else {
      // The language text separates description and pattern with a bar, whereas Qt separates
      // filters with two semicolons, hence the replacement.
      file = QFileDialog::getOpenFileName(this, kx::LangText("Файлы", "cFiles", lsPhoneBook),
                                          QString::fromStdString(kx::ExtractFilePath(file)),
                                          kx::LangText("Текстовые файлы (*.txt;*.csv)|*.txt;*.csv", "cFilt1", lsPhoneBook)
                                              .replace('|', ";;"),
                                          nullptr, QFileDialog::DontUseNativeDialog)
                 .toStdString();
      // A cancelled dialog returns an empty name, and the path already shown is then kept.
      chosen = !file.empty();
    }
    if (chosen) file_text->setText(QString::fromStdString(file));
  });
}

// On cancel the caller's `choice` is left untouched.
bool TFild_impDlg::Execute(TImportChoice& choice) {
  if (exec() != QDialog::Accepted) return false;
  choice = Choice();
  return true;
}

TImportChoice TFild_impDlg::Choice() const {
  // Starting from the choice given to the constructor preserves whatever has no control here.
  TImportChoice c = choice_;
  c.file = file_text->text().toStdString();
  // isHidden is true only if the group itself was hidden, as for an English interface. isVisible
  // would also be false while the second page covers the first, and the DOS setting would be lost
  // just when set_filds needs it.
  c.dos = !f_form->isHidden() && formDos->isChecked();
  const QString delimiter = f_rasd->currentText();
  // Tab is stored as a word in whatever case it was typed; otherwise one character is kept, so ";
  // " becomes ";".
  c.delimiterSetting = delimiter.compare("Tab", Qt::CaseInsensitive) == 0 ? "Tab" : Stored(delimiter.left(1));
  c.quoteSetting = Stored(f_quot->text().left(1));
  for (size_t field = 0; field < fields_.size(); ++field) {
    const int index = fields_[field]->currentIndex();
    // A list that has not been filled yet has index -1, which is taken as the empty entry.
    c.mapping[field] = index < 0 ? emptyEntry_ : index;
  }
  // With the box unchecked both codes are passed as empty, whatever the edit boxes hold.
  c.defaults.country = Empty->isChecked() ? Stored(f_all_stat->text()) : std::string();
  c.defaults.area = Empty->isChecked() ? Stored(f_all_reg->text()) : std::string();
  c.defaults.emptyText = platform::Utf8ToCp1251(kx::GetLangConst("Пустое поле", "cEmpty", lsPhoneBook));
  return c;
}

// Returns the whole file; set_filds takes the first record from it. DOS text is converted so that
// later steps deal with Windows-1251 alone.
std::string TFild_impDlg::ReadFirstRecordText() const {
  std::string bytes;
  kx::ReadWholeFile(file_text->text().toStdString(), bytes);
  return Choice().dos ? platform::Cp866ToCp1251(bytes) : bytes;
}

// The same button means Next on the first page and Ready on the second, and page_ tells which.
void TFild_impDlg::OkBtnClick() {
  if (page_ == 2) {
    accept();
    return;
  }
  page_ = 2;
  Panel3->hide();
  // Runs on every move to the second page, so a file or delimiter changed after Back takes effect.
  // Pairings picked by hand before that are replaced.
  set_filds();
  Panel1->show();
  btnRetry->show();
  OkBtn->setText(kx::LangText("Готово", "cReady", lsCommon));
  adjustSize();
}

void TFild_impDlg::btnRetryClick() {
  page_ = 1;
  Panel1->hide();
  Panel3->show();
  btnRetry->hide();
  OkBtn->setText(kx::LangText("Далее >", "cNext", lsCommon));
  adjustSize();
}

// Checking the box again restores the codes the dialog was opened with, not those typed in since.
void TFild_impDlg::EmptyClick() {
  const bool on = Empty->isChecked();
  f_all_stat->setText(on ? Shown(home_country_) : QString());
  f_all_reg->setText(on ? Shown(home_area_) : QString());
  f_all_stat->setEnabled(on);
  f_all_reg->setEnabled(on);
}

// Every list offers the fields of the file's first record, then the empty entry.
void TFild_impDlg::set_filds() {
  // Only the delimiter and quote settings are used from this, because the mapping in it still
  // belongs to the lists as they were before refilling.
  const TImportChoice c = Choice();
  std::vector<std::string> first;
  TTextRecords(ReadFirstRecordText(), TextFormatOf(c.delimiterSetting, c.quoteSetting)).Next(first);
  TFieldMapping stored {};
  // With five fields read, entries 0 to 4 are the file's fields and 5 is the empty one. If no
  // field was read, this is 0 and each list holds just the empty entry.
  emptyEntry_ = static_cast<int>(first.size());
  // A line of field names maps the fields it names, whatever was stored.
  const bool haveStored = MatchFieldNameLine(first, FieldNameCaptions(), emptyEntry_, stored) ||
                          (!storedMapping_.empty() && ParseFieldMapping(storedMapping_, stored));
  for (size_t field = 0; field < fields_.size(); ++field) {
    QComboBox* box = fields_[field];
    box->clear();
    for (const std::string& value : first) box->addItem(Shown(value));
    box->addItem(kx::LangText("Пустое поле", "cEmpty", lsPhoneBook));
    // Without a recognised name line or a usable stored mapping, every field starts as empty.
    const int wanted = haveStored ? stored[field] : emptyEntry_;
    // A stored mapping may come from a file with more fields: with five fields here, a stored 7 or
    // -1 selects entry 5, the empty one.
    box->setCurrentIndex(wanted >= 0 && wanted < emptyEntry_ ? wanted : emptyEntry_);
  }
}

}  // namespace phonedesk
