/*
 * Edits one phonebook record in a dialog, and asks for, sets or removes a book's password in
 * another. Execute takes the record through the first: Load fills the widgets, a button ends exec
 * with a code, ResultOf turns code and mode into an action, and Store copies the widgets back
 * unless it was cancelled. Record texts are Windows-1251 and widgets hold Unicode, so they pass
 * through FromRecord and ToRecord. FillGraphBox selects the graph kept in graph_ each time it
 * reads the list. The password dialog has two constructors with common input rows, and OKBtnClick
 * decides when a confirmation is needed.
 */
#include "client/kxabon/abon_dlg.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

#include "client/common/ini_file.h"
#include "client/common/lang_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "client/common/short_string.h"
#include "client/common/text_utils.h"
#include "client/kxabon/book_files.h"
#include "platform/codepage/codepage.h"

namespace kx {

namespace {

constexpr int kMaxTitlesRead = 14;
// Bit 30 of an area number marks a code written with a leading zero, which the number alone cannot
// hold; btnRegClick turns it back into text.
constexpr int kAreaLeadingZero = 1 << 30;
constexpr int kNameLength = 255;

QString Q(const std::string& text) { return QString::fromStdString(text); }
// A record text (Windows-1251) for the screen, and back.
QString FromRecord(const std::string& bytes) { return Q(platform::Cp1251ToUtf8(bytes)); }
std::string ToRecord(const QString& text) { return platform::Utf8ToCp1251(text.toStdString()); }

QString Text(const TLangFile& lang, std::string_view def, std::string_view key, std::string_view header) {
  return Q(lang.GetLangStringBySection(def, key, header));
}

QLineEdit* Edit(QWidget* owner, const char* name, int limit) {
  auto* edit = new QLineEdit(owner);
  edit->setObjectName(name);
  edit->setMaxLength(limit);
  return edit;
}

QPushButton* Button(QWidget* owner, const char* name, const QString& text) {
  auto* button = new QPushButton(text, owner);
  button->setObjectName(name);
  return button;
}

// Empty text, text that is no number and a value outside int all give 0, which btnRegClick uses
// for "no code". A leading zero is lost: "0495" gives 495.
int IntOrZero(const QString& text) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  return ok ? value : 0;
}

}  // namespace

// Builds the widgets once; Load fills them for each record. The language file and settings that
// place points to are used again after construction, so both must outlive the dialog.
TAbonDlg::TAbonDlg(TAbonDlgPlace place, QWidget* owner) : QDialog(owner), place_(std::move(place)) {
  setObjectName("TAbonDlg");
  const TLangFile& lang = *place_.lang;
  setWindowTitle(" " + Text(lang, "Данные абонента", "cAbonCapt", "[phonebook]") + " ");

  Fild_im = Edit(this, "Fild_im", 24);
  Fild_oth = Edit(this, "Fild_oth", 24);
  Fild_fam = Edit(this, "Fild_fam", 24);
  Fild_tit = new QComboBox(this);
  Fild_tit->setObjectName("Fild_tit");
  // Has to come before the next line: a combo box has a line edit only while it is editable.
  Fild_tit->setEditable(true);
  Fild_tit->lineEdit()->setMaxLength(63);
  Fild_firm = Edit(this, "Fild_firm", 63);
  fild_count = Edit(this, "fild_count", 5);
  Fild_reg = Edit(this, "Fild_reg", 10);
  btnReg = Button(this, "btnReg", "...");
  Fild_fax = Edit(this, "Fild_fax", 63);
  Fild_tel = Edit(this, "Fild_tel", 63);
  fild_type = new QComboBox(this);
  fild_type->setObjectName("fild_type");
  // The order of the rows is the stored value: Load and Store use the row index 0 to 3 as
  // PhoneKind.
  fild_type->addItems({Text(lang, "Нет признака", "cAbFType0", "[phonebook]"),
                       Text(lang, "Служебный", "cAbFType1", "[phonebook]"),
                       Text(lang, "Домашний", "cAbFType2", "[phonebook]"),
                       Text(lang, "Мобильный", "cAbFType3", "[phonebook]")});
  GraphBox = new QComboBox(this);
  GraphBox->setObjectName("GraphBox");
  btnGraph = Button(this, "btnGraph", Text(lang, "Настроить", "cSetupC", "[common]"));
  Bus_prior = new QSpinBox(this);
  Bus_prior->setObjectName("Bus_prior");
  Bus_prior->setRange(1, 16);
  fild_Abfile = Edit(this, "fild_Abfile", kNameLength);
  btnOpenFile = Button(this, "btnOpenFile", "...");
  Fild_dop = new QPlainTextEdit(this);
  Fild_dop->setObjectName("Fild_dop");
  Fild_dop->setFixedHeight(60);
  OKBtn = Button(this, "OKBtn", Text(lang, "OK", "cOk", "[common]"));
  OKBtn->setDefault(true);
  CancelBtn = Button(this, "CancelBtn", Text(lang, "Отмена", "cCancel", "[common]"));
  btnV_new = Button(this, "btnV_new", Text(lang, "Дублировать", "cAbonbV_nCapt", "[phonebook]"));

  const auto withButton = [this](QWidget* field, QPushButton* button) {
    auto* row = new QHBoxLayout;
    row->addWidget(field, 1);
    row->addWidget(button);
    // A button captioned "..." is held to 30 pixels, one with words to 120.
    button->setMaximumWidth(button->text() == "..." ? 30 : 120);
    return row;
  };
  auto* form = new QFormLayout;
  form->addRow(Text(lang, "Фамилия", "cLastName", "[common]"), Fild_fam);
  form->addRow(Text(lang, "Имя", "cFirstName", "[common]"), Fild_im);
  form->addRow(Text(lang, "Отчество", "cSecondName", "[common]"), Fild_oth);
  form->addRow(Text(lang, "Титул", "cTit", "[phonebook]"), Fild_tit);
  form->addRow(Text(lang, "Организация", "cCompany", "[common]"), Fild_firm);
  form->addRow(Text(lang, "Код страны", "cCountryCode", "[common]"), fild_count);
  form->addRow(Text(lang, "Код города", "cCityCode", "[common]"), withButton(Fild_reg, btnReg));
  form->addRow(Text(lang, "Факс", "cFax", "[common]"), Fild_fax);
  form->addRow(Text(lang, "Телефон", "cPhone", "[common]"), Fild_tel);
  form->addRow(Text(lang, "Тип телефона", "cTypePhone", "[phonebook]"), fild_type);
  form->addRow(Text(lang, "График по умолчанию", "cGraph_sched", "[phonebook]"), withButton(GraphBox, btnGraph));
  form->addRow(Text(lang, "Приоритет", "csdPrior", "[movrafax]"), Bus_prior);
  form->addRow(Text(lang, "Ассоциированный файл", "cAbonAssfile", "[phonebook]"), withButton(fild_Abfile, btnOpenFile));
  form->addRow(Text(lang, "Примечание", "cComment", "[common]"), Fild_dop);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnV_new);
  buttons->addStretch(1);
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);
  setMinimumWidth(420);

  // These codes are read by ResultOf. Esc and the window's close button end the dialog with 0,
  // which it treats like the 2 of Cancel, so kAbonDuplicate must stay different from 0, 1 and 2.
  connect(OKBtn, &QPushButton::clicked, this, [this] { done(1); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { done(2); });
  connect(btnV_new, &QPushButton::clicked, this, [this] { done(kAbonDuplicate); });
  connect(Fild_fax, &QLineEdit::textChanged, this, &TAbonDlg::UpdateOkButton);
  connect(Fild_tel, &QLineEdit::textChanged, this, &TAbonDlg::UpdateOkButton);
  connect(btnReg, &QPushButton::clicked, this, &TAbonDlg::btnRegClick);
  connect(btnOpenFile, &QPushButton::clicked, this, &TAbonDlg::btnOpenFileClick);
  connect(btnGraph, &QPushButton::clicked, this, &TAbonDlg::btnGraphClick);
}

// Reads cTitle1, cTitle2 and so on up to the first empty one: with cTitle3 empty the list has two
// rows, and a cTitle4 is not reached.
void TAbonDlg::FillTitles() {
  Fild_tit->clear();
  for (int n = 1; n <= kMaxTitlesRead; ++n) {
    const std::string title = place_.settings->ReadString("History", "cTitle" + std::to_string(n), "");
    if (title.empty() && n > 1) break;
    Fild_tit->addItem(Q(title));
    if (title.empty()) break;
  }
}

// Overwrites every field, so one dialog can serve several records in turn. The duplicate button
// works only in kAbonEdit mode.
void TAbonDlg::Load(const TAbonRecord& record, int mode) {
  mode_ = mode;
  btnV_new->setEnabled(mode == kAbonEdit);
  // Done before the record's title is set below: a combo box selects the first row added to it,
  // which would replace the title.
  FillTitles();
  // A kind above 3 has no row and is shown as row 0.
  fild_type->setCurrentIndex(record.PhoneKind < 4 ? record.PhoneKind : 0);
  // A stored 0 shows as 8; other values are held to the box's range, so 5 stays 5 and 20 becomes
  // 16.
  Bus_prior->setValue(record.Priority == 0 ? 8 : std::clamp<int>(record.Priority, 1, 16));
  Fild_firm->setText(FromRecord(ShortStringText(record.Company)));
  Fild_fam->setText(FromRecord(ShortStringText(record.LastName)));
  Fild_im->setText(FromRecord(ShortStringText(record.FirstName)));
  Fild_oth->setText(FromRecord(ShortStringText(record.MiddleName)));
  Fild_fax->setText(FromRecord(ShortStringText(record.Fax)));
  Fild_tel->setText(FromRecord(ShortStringText(record.Phone)));
  fild_Abfile->setText(FromRecord(ShortStringText(record.FilePath)));
  const std::string notes = FieldText(record.Notes);
  // Only the text before the first line break is shown: "call\r\nafter six" appears as "call".
  // Without a break find_first_of gives npos and substr keeps the whole text.
  Fild_dop->setPlainText(FromRecord(notes.substr(0, notes.find_first_of("\r\n"))));
  Fild_reg->setText(FromRecord(ShortStringText(record.AreaCode)));
  fild_count->setText(FromRecord(ShortStringText(record.CountryCode)));
  Fild_tit->setCurrentText(FromRecord(ShortStringText(record.Title)));
  // Set before FillGraphBox, which looks for this graph in the list.
  graph_ = record.TimeTableGraph;
  FillGraphBox();
  // Called directly because setText sends no textChanged when the text stays the same: with both
  // numbers empty before and after, the button would keep its old state.
  UpdateOkButton();
  Fild_im->setFocus();
}

// OK overwrites the record in the two edit modes and appends in any other. Duplicate appends
// whatever the mode, so the record it was made from stays as it is.
int TAbonDlg::ResultOf(int modalResult) const {
  if (modalResult == 1) return mode_ == kAbonEdit || mode_ == kAbonEditOnly ? kAbonWriteAt : kAbonAppend;
  if (modalResult == kAbonDuplicate) return kAbonAppend;
  return kAbonCancelled;
}

// Reads the widgets, which keep their contents after exec has returned. Besides filling the record
// it may add the title to the stored list.
void TAbonDlg::Store(TAbonRecord& record) {
  SetShortString(record.FirstName, ToRecord(Fild_im->text()));
  SetShortString(record.MiddleName, ToRecord(Fild_oth->text()));
  SetShortString(record.LastName, ToRecord(Fild_fam->text()));
  SetShortString(record.Title, ToRecord(Fild_tit->currentText()));
  SetShortString(record.Company, ToRecord(Fild_firm->text()));
  SetShortString(record.CountryCode, ToRecord(fild_count->text()));
  SetShortString(record.AreaCode, ToRecord(Fild_reg->text()));
  SetShortString(record.Fax, ToRecord(Fild_fax->text()));
  SetShortString(record.Phone, ToRecord(Fild_tel->text()));
  SetShortString(record.FilePath, ToRecord(fild_Abfile->text()));
  // Cut after the conversion, so the 257 counts Windows-1251 bytes, one for each character, and
  // not UTF-8 bytes.
  SetFieldText(record.Notes, ToRecord(Fild_dop->toPlainText()).substr(0, 257));
  record.Reserved512[0] = 0;
  // With no row selected the index is -1; max makes it 0 before the cast, which would otherwise
  // give 255.
  record.PhoneKind = static_cast<uint8_t>(std::max(0, fild_type->currentIndex()));
  record.Priority = static_cast<uint8_t>(Bus_prior->value());
  // The number comes from the row's data, not from its place or text. With no row selected, as
  // when the box shows the text for a deleted graph, the QVariant is invalid and 0 is stored; a
  // negative number also gives 0.
  const QVariant graph = GraphBox->currentIndex() >= 0 ? GraphBox->currentData() : QVariant();
  record.TimeTableGraph = graph.isValid() && graph.toInt() >= 0 ? static_cast<int16_t>(graph.toInt()) : 0;

  const QString title = Fild_tit->currentText();
  // MatchFixedString ignores case, so "профессор" is not added when "Профессор" is already in the
  // list.
  if (!title.isEmpty() && Fild_tit->findText(title, Qt::MatchFixedString) < 0) {
    Fild_tit->addItem(title);
    for (int i = 0; i < Fild_tit->count(); ++i)
      place_.settings->WriteString("History", "cTitle" + std::to_string(i + 1), Fild_tit->itemText(i).toStdString());
  }
}

int TAbonDlg::Execute(TAbonRecord& record, int mode) {
  Load(record, mode);
  const int result = ResultOf(exec());
  // A cancelled dialog leaves the caller's record untouched.
  if (result != kAbonCancelled) Store(record);
  return result;
}

// OK needs a fax or a phone number; one character in either field is enough.
void TAbonDlg::UpdateOkButton() {
  OKBtn->setEnabled(!Fild_tel->text().isEmpty() || !Fild_fax->text().isEmpty());
}

// Graph 5 with the Russian text gives "Удален(5)".
std::string TAbonDlg::DeletedGraphText(int graph) const {
  return place_.lang->GetLangStringBySection("Удален", "cGrdel", "[phonebook]") + "(" + std::to_string(graph) + ")";
}

// Fills the box from one of two sources and then selects graph_. A network client gets entries
// with their own ids; otherwise a graph's number is its index in the list. Either number becomes
// the row's data, which is what Store saves. An export that is not there counts as an empty list.
void TAbonDlg::FillGraphBox() {
  const TGraphExports& graphs = place_.graphs;
  GraphBox->clear();
  // Undoes the editable state that an earlier call may have left after showing a deleted graph.
  GraphBox->setEditable(false);
  int count = 0;
  if (place_.networkClient) count = graphs.Get_size_spis_net ? graphs.Get_size_spis_net(2) : 0;
  else count = graphs.Get_size_spis ? graphs.Get_size_spis() : 0;
  bool found = false;
  if (count > 0 && place_.networkClient && graphs.get_spis_Clgraph) {
    // One entry is a 4-byte id followed by a short string of 256 bytes, its length byte included;
    // three graphs need 780 bytes.
    constexpr size_t kEntry = 4 + 256;
    std::vector<uint8_t> entries(size_t(count) * kEntry, 0);
    // Presets each id to -1 while the name stays empty, so an entry the call does not fill is
    // recognised by its empty name and skipped.
    for (int i = 0; i < count; ++i) std::memset(entries.data() + size_t(i) * kEntry, 0xFF, 4);
    // The returned count is held between 0 and the room allocated, so a failure code or too large
    // a number cannot lead the loop outside the buffer.
    const int filled = std::clamp(graphs.get_spis_Clgraph(entries.data()), 0, count);
    for (int i = 0; i < filled; ++i) {
      const uint8_t* entry = entries.data() + size_t(i) * kEntry;
      int32_t id = 0;
      std::memcpy(&id, entry, 4);
      const std::string name = ShortStringText(entry + 4, 256);
      if (name.empty()) continue;
      GraphBox->addItem(FromRecord(name), id);
      if (id == graph_) found = true;
    }
  } else if (count > 0 && graphs.get_spis_graph) {
    // Each name gets a buffer of its own, and the export receives an array of pointers to them.
    // The buffers must not be resized once their addresses are in names.
    std::vector<std::vector<uint8_t>> buffers(size_t(count), std::vector<uint8_t>(256, 0));
    std::vector<uint8_t*> names;
    for (auto& buffer : buffers) names.push_back(buffer.data());
    const int filled = std::clamp(graphs.get_spis_graph(names.data()), 0, count);
    for (int i = 0; i < filled; ++i) {
      const std::string name = ShortStringText(buffers[size_t(i)].data(), 256);
      if (name.empty()) continue;
      // The data is the index in the export's list, which differs from the row once an empty name
      // was skipped: "A", "", "C" become rows 0 and 1 with data 0 and 2. That is why the selection
      // below goes through findData.
      GraphBox->addItem(FromRecord(name), i);
      if (i == graph_ && graph_ < count) found = true;
    }
  }
  if (found) {
    GraphBox->setCurrentIndex(GraphBox->findData(int(graph_)));
  } else {
    // Adding the first row selected it by itself; without this the box would show a graph the
    // record does not name, and Store would save it.
    GraphBox->setCurrentIndex(-1);
    if (graph_ != 0) {
      // The graph the record names is gone: said in the box, and 0 is saved unless one is chosen.
      GraphBox->setEditable(true);
      GraphBox->setCurrentIndex(-1);
      GraphBox->setEditText(Q(DeletedGraphText(graph_)));
    }
  }
}

void TAbonDlg::btnGraphClick() {
  if (!place_.graphs.Set_time_tabl) return;
  const QPoint centre = frameGeometry().center();
  place_.graphs.Set_time_tabl(place_.settings->ReadInteger("History", "FormColor", 2), centre.x(), centre.y(), graph_);
  // The list is read again because the graphs may have been changed in the window just closed.
  FillGraphBox();
}

// Passes the two codes in as numbers and gets the choice back in the same variables. A code that
// comes back as 0 leaves its field as it was, and a false result changes neither.
void TAbonDlg::btnRegClick() {
  if (!place_.getAreaCodes) return;
  int32_t country = IntOrZero(fild_count->text());
  int32_t area = IntOrZero(Fild_reg->text());
  const QPoint centre = frameGeometry().center();
  if (!place_.getAreaCodes(centre.x(), centre.y(), country, area)) return;
  if (country != 0) fild_count->setText(QString::number(country));
  if (area != 0) {
    // The low 30 bits are the code itself. 1073742319 is bit 30 plus 495 and is written as "0495";
    // a plain 495 stays "495".
    const int number = area & ~kAreaLeadingZero & 0x3FFFFFFF;
    Fild_reg->setText((area & kAreaLeadingZero ? "0" : "") + QString::number(number));
  }
}

void TAbonDlg::btnOpenFileClick() {
  if (!place_.chooseFile) return;
  // The present path goes in as the starting value, and the field changes only when a file was
  // chosen.
  std::string file = fild_Abfile->text().left(kNameLength).toStdString();
  if (place_.chooseFile(file)) fild_Abfile->setText(Q(file));
}

// The form for opening a protected book. It creates no radio buttons, and OKBtnClick and Removing
// take their absence to mean that a password is only being asked for. Only a pointer to lang is
// kept, so it must outlive the dialog.
Tpass_spr::Tpass_spr(const std::string& bookName, const TLangFile& lang, QWidget* owner) : QDialog(owner), lang_(&lang) {
  setObjectName("Tpass_spr");
  setWindowTitle(Q(ReplacePercentS(lang.GetLangStringBySection("Справочник %s защищен паролем", "cf1pascapt", "[phonebook]"),
                                   {ExtractFileName(bookName)})));
  auto* layout = new QVBoxLayout(this);
  auto* Inpass = new QLabel(Text(lang, "Введите пароль", "cPasprInpassCapt", "[phonebook]"), this);
  Inpass->setObjectName("Inpass");
  Inpass->setStyleSheet("color: red; font-weight: bold");
  Inpass->setAlignment(Qt::AlignCenter);
  layout->addWidget(Inpass);
  AddPasswordRows(layout, lang);
}

// The form for changing a book's protection. The one choice that is possible is already checked,
// so the user has only to type the password.
Tpass_spr::Tpass_spr(bool protectedBook, const TLangFile& lang, QWidget* owner) : QDialog(owner), lang_(&lang) {
  setObjectName("Tpass_spr");
  setWindowTitle(Text(lang, "Пароль", "cPasprL1Capt", "[phonebook]"));
  auto* layout = new QVBoxLayout(this);
  auto* RadioGroup1 = new QGroupBox(this);
  RadioGroup1->setObjectName("RadioGroup1");
  auto* columns = new QHBoxLayout(RadioGroup1);
  Setpass = new QRadioButton(Text(lang, "Установить", "cPasprSetpasCapt", "[phonebook]"), RadioGroup1);
  Setpass->setObjectName("Setpass");
  Delpass = new QRadioButton(Text(lang, "Снять", "cPasprDelpasCapt", "[phonebook]"), RadioGroup1);
  Delpass->setObjectName("Delpass");
  columns->addWidget(Setpass);
  columns->addWidget(Delpass);
  // A protected book can only lose its password, an unprotected one only get one.
  Setpass->setEnabled(!protectedBook);
  Delpass->setEnabled(protectedBook);
  (protectedBook ? Delpass : Setpass)->setChecked(true);
  layout->addWidget(RadioGroup1);
  AddPasswordRows(layout, lang);
}

// Adds the rows both constructors need below what they have already placed. The confirmation label
// and field start hidden, and OKBtnClick shows them when a new password has to be repeated.
void Tpass_spr::AddPasswordRows(QVBoxLayout* layout, const TLangFile& lang) {
  auto field = [this](const char* name) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setMaxLength(32);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
  };
  Ed_pass = field("Ed_pass");
  layout->addWidget(Ed_pass);
  Label2 = new QLabel(Text(lang, "Подтвердите пароль", "cPasprL2Capt", "[phonebook]"), this);
  Label2->setObjectName("Label2");
  Label2->hide();
  layout->addWidget(Label2);
  Ed1_pass = field("Ed1_pass");
  Ed1_pass->hide();
  layout->addWidget(Ed1_pass);
  // The book's scrambling hides records from a casual look only; the user must not take it for more.
  auto* lbNotEncrypted = new QLabel(
      Text(lang, "Пароль скрывает записи справочника от случайного просмотра, но не шифрует их.", "cPassNotCipher",
           "[phonebook]"),
      this);
  lbNotEncrypted->setObjectName("lbNotEncrypted");
  lbNotEncrypted->setWordWrap(true);
  layout->addWidget(lbNotEncrypted);
  auto* OKBtn = Button(this, "OKBtn", Text(lang, "Ввод", "cPasprOk", "[phonebook]"));
  OKBtn->setDefault(true);
  auto* CancelBtn = Button(this, "CancelBtn", Text(lang, "Отмена", "cCancel", "[common]"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  layout->addLayout(buttons);
  setMinimumWidth(320);
  connect(OKBtn, &QPushButton::clicked, this, &Tpass_spr::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// A new password is typed once, then confirmed; one wrong confirmation cancels the whole action.
void Tpass_spr::OKBtnClick() {
  // Accepts at once when a password is only asked for or removed, when it is empty, or when both
  // fields agree. Setting "abc" takes two presses: on the first the hidden field is empty and
  // differs, so it is shown; on the second "abc" is accepted, while "abd" counts as a mismatch and
  // cancels. An empty password is accepted here, so the caller has to deal with it.
  if (!Setpass || !Setpass->isEnabled() || !Setpass->isChecked() || Ed_pass->text().isEmpty() ||
      Ed1_pass->text() == Ed_pass->text()) {
    accept();
    return;
  }
  if (firstAttempt_) {
    Label2->show();
    Ed1_pass->show();
  } else {
    ++mismatches_;
  }
  // Emptied so that the confirmation is typed afresh.
  Ed1_pass->clear();
  if (Ed1_pass->isVisible()) Ed1_pass->setFocus();
  firstAttempt_ = false;
  // Cannot be true on the first press, which only shows the confirmation row and counts nothing.
  if (mismatches_ > 0) {
    ShowWarningMsg(lang_->GetLangStringBySection("Подтверждение не верно! Пароль не будет установлен", "cPasprL3Capt",
                                                 "[phonebook]"));
    reject();
  }
}

// Characters outside Windows-1251 are replaced by '?', so two passwords that differ only in such
// characters come out the same. A caller that passes lost learns of this; null is allowed.
std::string Tpass_spr::Password(bool* lost) const {
  size_t missing = 0;
  std::string text = platform::Utf8ToCp1251(Ed_pass->text().toStdString(), '?', &missing);
  if (lost) *lost = missing != 0;
  return text.substr(0, 63);
}

// False as well for the form that only asks, which has no Delpass.
bool Tpass_spr::Removing() const { return Delpass && Delpass->isChecked(); }

// Gives one try per call. Cancelling returns false without a message, while an empty or wrong
// password is reported first; a caller that allows more tries has to call again.
bool AskBookPassword(const std::string& bookName, const std::string& checkString, const TLangFile& lang) {
  Tpass_spr dialog(bookName, lang);
  if (dialog.exec() != QDialog::Accepted) return false;
  const std::string password = dialog.Password();
  if (password.empty()) {
    ShowWarningMsg(lang.GetLangStringBySection("Пароль не введен", "cf1Mess1", "[phonebook]"));
    return false;
  }
  if (!VerifyPassword(password, checkString)) {
    ShowWarningMsg(lang.GetLangStringBySection("Пароль не верен", "cf1Mess2", "[phonebook]"));
    return false;
  }
  return true;
}

}  // namespace kx
