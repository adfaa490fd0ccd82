/*
 * Builds a three-page dialog for searching, finding duplicates and replacing numbers, and turns a
 * TSearchState into widget contents and back. The constructor creates the widgets, sets their
 * texts and only then calls Load, because Load and the slots it sets off use widgets from all over
 * the dialog. Execute runs it and tells how it ended; State then reads the widgets. Stored text is
 * CP1251 and is converted on the way in by Shown and on the way out by Stored. Box_Enab and
 * UpdateButtons work out what is enabled from the widgets' present state, so repeating them does
 * no harm.
 */
#include "phonedesk/search_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include "client/common/lang_qt.h"
#include "phonedesk/field_captions.h"
#include "platform/codepage/codepage.h"

namespace phonedesk {

using kx::lsCommon;
using kx::lsLogBook;
using kx::lsPhoneBook;

namespace {

// The field choices in the order of TSearchField.
struct TText {
  const char* def;
  const char* key;
  int section;
};
// State stores the position of the checked button as query.field, so reordering this array alone
// would put captions on the wrong fields.
constexpr TRecordField kSearchFields[kSearchFieldCount] = {rfCompany, rfLastName, rfFirstName, rfAreaCode,
                                                            rfFax,     rfPhone,    rfTitle,     rfNotes};
// The position is the replaceMode value that Load and State switch on.
constexpr TText kModeTexts[kReplaceModeCount] = {
    {"Замена первых цифр номера", "cChenFirstNum", lsPhoneBook},
    {"Замена цифр кода города", "cChenReg", lsPhoneBook},
    {"Замена кода страны", "cChenCountry", lsPhoneBook},
    {"Слияние кода города с номером телефона", "Unit_telreg", lsPhoneBook},
};
// The labels of the replace page's inputs, in the order of TsearDlg::labels_.
constexpr TText kLabelTexts[10] = {
    {"Искать", "cFind", lsPhoneBook},        {"Заменить на", "cReplace1", lsPhoneBook},
    {"с кодом города", "cCityCode1", lsPhoneBook}, {"с кодом страны", "cCountryCode1", lsPhoneBook},
    {"Искать", "cFind", lsPhoneBook},        {"Заменить на", "cReplace1", lsPhoneBook},
    {"с кодом страны", "cCountryCode1", lsPhoneBook}, {"Искать", "cFind", lsPhoneBook},
    {"Заменить на", "cReplace1", lsPhoneBook}, {"для кода страны", "cFindCountry", lsPhoneBook},
};
// Position ties a name to its text and its input; the numbers in the names do not follow that
// order.
constexpr const char* kLabelNames[10] = {"Label1",  "Label13", "Label14", "Label15", "Label12",
                                         "Label18", "Label17", "Label16", "Label20", "Label2"};

QString Text(const TText& t) { return kx::LangText(t.def, t.key, t.section); }
QString Shown(const std::string& cp1251) { return QString::fromStdString(platform::Cp1251ToUtf8(cp1251)); }
std::string Stored(const QLineEdit* edit) { return platform::Utf8ToCp1251(edit->text().toStdString()); }

QLineEdit* NumberEdit(QWidget* parent, const char* name, int maxLength) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setMaxLength(maxLength);
  // The width follows the font: a limit of 5 gives room for seven digits plus 8 pixels.
  edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('0')) * (maxLength + 2) + 8);
  return edit;
}

}  // namespace

TsearDlg::TsearDlg(const TSearchState& state, bool pickMode, QWidget* owner) : QDialog(owner), pickMode_(pickMode) {
  setObjectName("TsearDlg");
  auto* layout = new QVBoxLayout(this);
  pagecontrol = new QTabWidget(this);
  pagecontrol->setObjectName("pagecontrol");
  layout->addWidget(pagecontrol);
  // The order of these calls fixes the tab numbers 0, 1 and 2 that SetTexts, Load and State rely
  // on.
  CreateFindPage();
  CreateDuplicatesPage();
  CreateReplacePage();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  OKBtn = new QPushButton(this);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setDefault(true);
  btnVid = new QPushButton(this);
  btnVid->setObjectName("btnVid");
  CancelBtn = new QPushButton(this);
  CancelBtn->setObjectName("CancelBtn");
  for (QPushButton* button : {OKBtn, btnVid, CancelBtn}) buttons->addWidget(button);
  layout->addLayout(buttons);
  // Each button ends exec() with its own code, so the caller can tell finding from selecting.
  connect(OKBtn, &QPushButton::clicked, this, [this] { done(kFind); });
  connect(btnVid, &QPushButton::clicked, this, [this] { done(kSelect); });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  // Connected after the pages are built: adding the first tab already emits currentChanged, and
  // the slot goes on to use the buttons, which are created later than the pages.
  connect(pagecontrol, &QTabWidget::currentChanged, this, &TsearDlg::pagecontrolChange);
  // OKBtn gets no caption here, as it depends on the page; ShowPage sets it at the end of Load.
  SetTexts();
  Load(state);
}

void TsearDlg::CreateFindPage() {
  TabSheet1 = new QWidget(pagecontrol);
  TabSheet1->setObjectName("TabSheet1");
  auto* layout = new QVBoxLayout(TabSheet1);
  model = new QLineEdit(TabSheet1);
  model->setObjectName("model");
  connect(model, &QLineEdit::textChanged, this, &TsearDlg::modelChange);
  layout->addWidget(model);
  auto* row = new QHBoxLayout;
  Fpath = new QGroupBox(TabSheet1);
  Fpath->setObjectName("Fpath");
  auto* where = new QVBoxLayout(Fpath);
  for (size_t i = 0; i < FpathItems.size(); ++i) {
    // Radio buttons with the same parent exclude one another, so the group box as parent is what
    // keeps this choice apart from the field choice.
    FpathItems[i] = new QRadioButton(Fpath);
    FpathItems[i]->setObjectName(QStringLiteral("Fpath%1").arg(i));
    // One change emits toggled twice, for the button switched on and the one switched off. The
    // slot reads the current state, so the second call just settles the result.
    connect(FpathItems[i], &QRadioButton::toggled, this, &TsearDlg::FpathClick);
    where->addWidget(FpathItems[i]);
  }
  where->addStretch();
  row->addWidget(Fpath);
  GroupBox1 = new QGroupBox(TabSheet1);
  GroupBox1->setObjectName("GroupBox1");
  auto* options = new QVBoxLayout(GroupBox1);
  freg = new QCheckBox(GroupBox1);
  freg->setObjectName("freg");
  fword = new QCheckBox(GroupBox1);
  fword->setObjectName("fword");
  options->addWidget(freg);
  options->addWidget(fword);
  options->addStretch();
  row->addWidget(GroupBox1);
  layout->addLayout(row);
  ffild = new QGroupBox(TabSheet1);
  ffild->setObjectName("ffild");
  auto* fields = new QGridLayout(ffild);
  for (int i = 0; i < kSearchFieldCount; ++i) {
    ffildItems[static_cast<size_t>(i)] = new QRadioButton(ffild);
    ffildItems[static_cast<size_t>(i)]->setObjectName(QStringLiteral("ffild%1").arg(i));
    // Fills downwards, four to a column: field 5 lands in row 1 of column 1.
    fields->addWidget(ffildItems[static_cast<size_t>(i)], i % 4, i / 4);
  }
  layout->addWidget(ffild);
  layout->addStretch();
  pagecontrol->addTab(TabSheet1, QString());
}

void TsearDlg::CreateDuplicatesPage() {
  TabSheet2 = new QWidget(pagecontrol);
  TabSheet2->setObjectName("TabSheet2");
  auto* layout = new QVBoxLayout(TabSheet2);
  fDupl = new QGroupBox(TabSheet2);
  fDupl->setObjectName("fDupl");
  auto* kinds = new QVBoxLayout(fDupl);
  for (size_t i = 0; i < fDuplItems.size(); ++i) {
    // The position is the duplicatesKind that Load and State use. No signal is connected, since
    // the dialog buttons do not depend on this choice.
    fDuplItems[i] = new QRadioButton(fDupl);
    fDuplItems[i]->setObjectName(QStringLiteral("fDupl%1").arg(i));
    kinds->addWidget(fDuplItems[i]);
  }
  layout->addWidget(fDupl);
  layout->addStretch();
  pagecontrol->addTab(TabSheet2, QString());
}

void TsearDlg::CreateReplacePage() {
  TabSheet3 = new QWidget(pagecontrol);
  TabSheet3->setObjectName("TabSheet3");
  auto* grid = new QGridLayout(TabSheet3);
  const char* modeNames[kReplaceModeCount] = {"Rbnum", "RbReg", "RbCountry", "pbUnit_telreg"};
  // The labels must exist before the layout loop below, which hands them out in order.
  for (size_t i = 0; i < labels_.size(); ++i) {
    labels_[i] = new QLabel(TabSheet3);
    labels_[i]->setObjectName(kLabelNames[i]);
  }
  fsnum = NumberEdit(TabSheet3, "fsnum", 16);
  fznum = NumberEdit(TabSheet3, "fznum", 16);
  fsReg1 = NumberEdit(TabSheet3, "fsReg1", 7);
  fscoun1 = NumberEdit(TabSheet3, "fscoun1", 5);
  fsReg2 = NumberEdit(TabSheet3, "fsReg2", 7);
  fzreg2 = NumberEdit(TabSheet3, "fzreg2", 7);
  fscoun2 = NumberEdit(TabSheet3, "fscoun2", 5);
  fscoun3 = NumberEdit(TabSheet3, "fscoun3", 5);
  fzcoun3 = NumberEdit(TabSheet3, "fzcoun3", 5);
  fscoun4 = NumberEdit(TabSheet3, "fscoun4", 5);
  // Each mode: its radio button, then its inputs behind their labels, two pairs a row.
  const std::vector<std::vector<QLineEdit*>> inputs = {
      {fsnum, fznum, fsReg1, fscoun1}, {fsReg2, fzreg2, fscoun2}, {fscoun3, fzcoun3}, {fscoun4}};
  int row = 0;
  // Runs on through all modes without restarting, so the inputs, 4 + 3 + 2 + 1, must match the ten
  // labels in number and order.
  size_t label = 0;
  for (size_t mode = 0; mode < modes_.size(); ++mode) {
    modes_[mode] = new QRadioButton(TabSheet3);
    modes_[mode]->setObjectName(modeNames[mode]);
    connect(modes_[mode], &QRadioButton::toggled, this, &TsearDlg::RbnumClick);
    // The button spans the whole grid width; row then already points at the line for its first
    // inputs.
    grid->addWidget(modes_[mode], row++, 0, 1, 4);
    for (size_t i = 0; i < inputs[mode].size(); ++i) {
      // A label takes this column and its edit the next. For the third input, i = 2, the column is
      // 0 again and the row moves down; i = 3 stays in that row at column 2.
      const int column = static_cast<int>(i % 2) * 2;
      if (i > 0 && i % 2 == 0) ++row;
      grid->addWidget(labels_[label], row, column, Qt::AlignRight);
      // The buddy link lets a shortcut letter in the label's text move the focus to its edit.
      labels_[label++]->setBuddy(inputs[mode][i]);
      grid->addWidget(inputs[mode][i], row, column + 1, Qt::AlignLeft);
    }
    ++row;
  }
  // Spare width goes to the last column and spare height to the unused row below the last input,
  // so the inputs stay together at the top.
  grid->setColumnStretch(3, 1);
  grid->setRowStretch(row, 1);
  pagecontrol->addTab(TabSheet3, QString());
}

void TsearDlg::SetTexts() {
  setWindowTitle(kx::LangText("Поиск", "capSearDlg", lsLogBook));
  pagecontrol->setTabText(0, kx::LangText("Поиск записей", "cSear", lsPhoneBook));
  pagecontrol->setTabText(1, kx::LangText("Поиск дубликатов", "cFindDupl", lsPhoneBook));
  pagecontrol->setTabText(2, kx::LangText("Замена номеров", "cChen_num", lsPhoneBook));
  CancelBtn->setText(kx::LangText("Отмена", "cCancel", lsCommon));
  btnVid->setText(kx::LangText("Выделить", "capSelectBtn", lsLogBook));
  Fpath->setTitle(kx::LangText("Где искать", "cTofind", lsPhoneBook));
  FpathItems[0]->setText(kx::LangText("В текущем справочнике", "cTek_spr", lsPhoneBook));
  FpathItems[1]->setText(kx::LangText("Во всех имеющихся", "cAllSpr", lsPhoneBook));
  ffild->setTitle(kx::LangText("Поле поиска", "cFildfind", lsPhoneBook));
  // FieldCaption's result is read as UTF-8, without the CP1251 conversion that Shown does.
  for (int i = 0; i < kSearchFieldCount; ++i) ffildItems[static_cast<size_t>(i)]->setText(QString::fromStdString(FieldCaption(kSearchFields[i])));
  GroupBox1->setTitle(kx::LangText("Дополнительно", "cgbOptions", lsLogBook));
  freg->setText(kx::LangText("Учитывать регистр", "ccbCase", lsLogBook));
  fword->setText(kx::LangText("Только слово целиком", "ccbWhole", lsLogBook));
  fDupl->setTitle(QString());
  fDuplItems[0]->setText(kx::LangText("Дубликаты с одинаковыми номерами факсов", "cItDupl0", lsPhoneBook));
  fDuplItems[1]->setText(kx::LangText("Дубликаты с одинаковыми номерами телефонов", "cItDupl1", lsPhoneBook));
  for (int i = 0; i < kReplaceModeCount; ++i) modes_[static_cast<size_t>(i)]->setText(Text(kModeTexts[i]));
  for (size_t i = 0; i < labels_.size(); ++i) labels_[i]->setText(Text(kLabelTexts[i]));
}

void TsearDlg::Load(const TSearchState& state) {
  // Kept whole as the starting point for State, so a member without a widget comes back unchanged.
  loaded_ = state;
  model->setText(Shown(state.query.text));
  // Any value other than 1 means the first choice, so an odd stored value still leaves one button
  // checked.
  FpathItems[state.where == 1 ? 1 : 0]->setChecked(true);
  // Clamped because it is used as an index: a negative value picks the first field, one past the
  // end the last.
  ffildItems[static_cast<size_t>(std::clamp(state.query.field, 0, kSearchFieldCount - 1))]->setChecked(true);
  freg->setChecked(state.query.caseSensitive);
  fword->setChecked(state.query.wholeField);
  fDuplItems[state.duplicatesKind == 1 ? 1 : 0]->setChecked(true);
  const int mode = std::clamp(state.replaceMode, 0, kReplaceModeCount - 1);
  modes_[static_cast<size_t>(mode)]->setChecked(true);
  const TReplaceInputs& in = state.replace;
  auto fill = [](QLineEdit* edit, const std::string& text) { edit->setText(Shown(text)); };
  // Only the chosen mode's edits are filled. The same member lands in a different edit for each
  // mode: filterCountry goes to fscoun1, fscoun2, fscoun3 or fscoun4.
  switch (mode) {
    case 0:
      fill(fsnum, in.searchDigits);
      fill(fznum, in.replacementDigits);
      fill(fsReg1, in.filterArea);
      fill(fscoun1, in.filterCountry);
      break;
    case 1:
      fill(fsReg2, in.filterArea);
      fill(fzreg2, in.newArea);
      fill(fscoun2, in.filterCountry);
      break;
    case 2:
      fill(fscoun3, in.filterCountry);
      fill(fzcoun3, in.newCountry);
      break;
    default: fill(fscoun4, in.filterCountry); break;
  }
  // Called directly because setChecked emits nothing when the button is already checked.
  Box_Enab();
  const int page = std::clamp(state.page, 0, 2);
  {
    // With signals blocked, pagecontrolChange does not run. It would clear fword on a move to the
    // find page and so lose the wholeField value just loaded.
    const QSignalBlocker blocker(pagecontrol);
    pagecontrol->setCurrentIndex(page);
  }
  // The replace page starts with this off whatever was stored; the find page keeps the loaded
  // choice.
  if (page == spReplace) fword->setChecked(false);
  // Stands in for the blocked slot; without it the OK caption and the button states would not
  // match the page.
  ShowPage(page);
}

int TsearDlg::Execute() {
  const int result = exec();
  // Closing the window or pressing Esc ends exec() with another code, which becomes kCancelled.
  return result == kFind || result == kSelect ? result : kCancelled;
}

TSearchState TsearDlg::State() const {
  TSearchState s = loaded_;
  s.page = pagecontrol->currentIndex();
  s.query.text = Stored(model);
  // If no button is checked, the loaded field stays as it was.
  for (int i = 0; i < kSearchFieldCount; ++i)
    if (ffildItems[static_cast<size_t>(i)]->isChecked()) s.query.field = i;
  // Must follow the reading of the field above, because only the fax and phone fields reduce the
  // text to its digits: 12-34 goes out as 1234.
  if (s.query.field == sfFax || s.query.field == sfPhone) s.query.text = DigitsOnly(s.query.text);
  s.where = FpathItems[1]->isChecked() ? 1 : 0;
  s.query.caseSensitive = freg->isChecked();
  s.query.wholeField = fword->isChecked();
  s.duplicatesKind = fDuplItems[1]->isChecked() ? 1 : 0;
  for (int i = 0; i < kReplaceModeCount; ++i)
    if (modes_[static_cast<size_t>(i)]->isChecked()) s.replaceMode = i;
  // Starts empty instead of from loaded_, so values typed under another mode are dropped: in mode
  // 2 only filterCountry and newCountry can hold text.
  TReplaceInputs in;
  switch (s.replaceMode) {
    case 0:
      in.searchDigits = Stored(fsnum);
      in.replacementDigits = Stored(fznum);
      in.filterArea = Stored(fsReg1);
      in.filterCountry = Stored(fscoun1);
      break;
    case 1:
      in.filterArea = Stored(fsReg2);
      in.newArea = Stored(fzreg2);
      in.filterCountry = Stored(fscoun2);
      break;
    case 2:
      in.filterCountry = Stored(fscoun3);
      in.newCountry = Stored(fzcoun3);
      break;
    default: in.filterCountry = Stored(fscoun4); break;
  }
  s.replace = in;
  return s;
}

// The inputs of the chosen mode are open; the others are shut.
void TsearDlg::Box_Enab() {
  // The outer position is the mode. Labels are listed beside their edits so that both turn grey
  // together, and their ranges 0 to 3, 4 to 6, 7 to 8 and 9 repeat the order used in
  // CreateReplacePage; a new input has to be added in both places.
  const std::vector<std::vector<QWidget*>> inputs = {{fsnum, fznum, fsReg1, fscoun1, labels_[0], labels_[1], labels_[2], labels_[3]},
                                                     {fsReg2, fzreg2, fscoun2, labels_[4], labels_[5], labels_[6]},
                                                     {fscoun3, fzcoun3, labels_[7], labels_[8]},
                                                     {fscoun4, labels_[9]}};
  // Goes through all modes, not just the checked one, so the inputs of the mode just left are shut
  // as well.
  for (size_t mode = 0; mode < inputs.size(); ++mode)
    for (QWidget* input : inputs[mode]) input->setEnabled(modes_[mode]->isChecked());
}

void TsearDlg::RbnumClick() { Box_Enab(); }

void TsearDlg::FpathClick() { UpdateButtons(); }

void TsearDlg::modelChange() { UpdateButtons(); }

void TsearDlg::pagecontrolChange(int page) {
  // Arriving on either page by a tab change clears the whole-field choice, so one made earlier
  // does not carry over; the case choice in freg stays.
  if (page == spFind || page == spReplace) fword->setChecked(false);
  ShowPage(page);
}

void TsearDlg::ShowPage(int page) {
  OKBtn->setText(page == spReplace ? kx::LangText("Найти и заменить", "cSear_Chen", lsPhoneBook)
                                   : kx::LangText("Найти", "cSearch", lsCommon));
  // The new caption may need a different width; activating the layout places the buttons now
  // instead of at a later event.
  if (layout()) layout()->activate();
  UpdateButtons();
  // Lets the user type the search text at once; the other pages leave the focus where Qt puts it.
  if (page == spFind) model->setFocus();
}

void TsearDlg::UpdateButtons() {
  // The choice itself is made in SearchButtonStates; this only gathers its inputs. The raw text is
  // tested, so a single space counts as not empty.
  const TSearchButtons buttons = SearchButtonStates(pagecontrol->currentIndex(), model->text().isEmpty(),
                                                    FpathItems[1]->isChecked() ? 1 : 0, pickMode_);
  OKBtn->setEnabled(buttons.ok);
  btnVid->setEnabled(buttons.select);
}

}  // namespace phonedesk
