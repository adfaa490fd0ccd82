/*
 * Builds a three-page setup dialog for one journal from a private copy of its settings and gives
 * the edited values back through getters. The constructor copies column order, flags, colours and
 * font into members and then creates the pages, which read them. Check boxes that stand for filter
 * bits are entered in bits_ with their bit, so Mask() can gather them in one loop; the other
 * getters read their controls. ReloadNeeded is raised when the ticked lines or the form of the
 * result text change. OK closes the dialog after a name check, while Apply calls Applied and
 * leaves it open.
 */
#include "logbook/setup_dialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "client/common/lang_qt.h"
#include "client/common/main_ini.h"
#include "client/common/text_utils.h"
#include "logbook/journals.h"
#include "logbook/message_boxes.h"

namespace logbook {

using kx::lsCommon;
using kx::lsDll;
using kx::lsLogBook;
using kx::lsMovraFax;

using kx::GetLangConst;
using kx::LangText;

namespace {

// The three arguments of LangText for a column's long name: built-in text, language key and the
// section of that key.
struct TLongName {
  const char* def;
  const char* key;
  int section;
};
// Indexed by column id, so an entry's place is part of its meaning: id 0 is the session date and
// id 2 the duration. A new id needs its entry at the matching place, because an array initialised
// with too few entries ends in null texts.
constexpr TLongName kLongNames[kColumnCount] = {
    {"Дата сеанса", "capcbDate", lsLogBook},          {"Время начала сеанса", "capcbTimeBegin", lsLogBook},
    {"Длительность сеанса связи", "capcbTime", lsLogBook}, {"Имя файла", "cFileName", lsCommon},
    {"Номер телефона", "cPhoneNumber", lsCommon},    {"Куда/Откуда", "cToFrom", lsLogBook},
    {"Результат", "capcbResult", lsLogBook},         {"Число страниц", "capcbPage", lsLogBook},
    {"Скорость", "capcbSpeed", lsLogBook},           {"Разрешение", "cQuality", lsMovraFax},
    {"Атрибуты сессии", "capcbAttr", lsLogBook},     {"Идентификатор факса", "cpdFaxID", lsMovraFax},
    {"Описание файла", "cFileDescr", lsCommon},      {"Кому/От кого", "cAttnFrom", lsLogBook},
    {"Примечание", "cComment", lsCommon},            {"Отправитель", "csdSender", lsMovraFax},
    {"Пользователь", "ctUser", lsCommon}};

// Turns a COLORREF, red in the low byte, into a style sheet colour, red first: 0x00C0A0FF gives
// #ffa0c0. The width of 2 with a zero as fill keeps a small part such as 5 as "05"; without it the
// colour would have too few digits.
QString ColorStyle(uint32_t color) {
  return QString("background: #%1%2%3; border: 1px solid gray;")
      .arg(color & 0xFF, 2, 16, QChar('0'))
      .arg((color >> 8) & 0xFF, 2, 16, QChar('0'))
      .arg((color >> 16) & 0xFF, 2, 16, QChar('0'));
}
// The dialog keeps its colours as COLORREF and converts just for QColorDialog. Alpha is lost on
// the way, and FromColorRef gives an opaque colour back.
uint32_t ToColorRef(const QColor& c) { return static_cast<uint32_t>(c.red() | (c.green() << 8) | (c.blue() << 16)); }
QColor FromColorRef(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

}  // namespace

TSetupDialog::TSetupDialog(QWidget* parent, const TSetupInput& input) : QDialog(parent), input_(input) {
  setObjectName("TSetupDialog");
  // These members have to be set before the pages are made: ViewPage fills the column list, the
  // swatches and the font labels from them.
  font_ = input.listFont;
  order_ = input.columns.order;
  fieldFlags_ = input.columns.fieldFlags;
  // A journal being created starts white with a second shade derived from it, whatever colours
  // input.columns carries.
  color1_ = input.createMode ? 0xFFFFFFu : input.columns.color;
  color2_ = input.createMode ? kx::DarkenColor(color1_) : input.columns.color2;
  recordsAtOpening_ = input.general.records;
  recordsOnEntry_ = input.general.records;
  setWindowTitle(input.journal == kJournalGeneral
                     ? LangText("Настройка журнала", "capSetupDlg1", lsLogBook)
                     : LangText("Настройка отчета", "capSetupDlg2", lsLogBook) + ": " + QString::fromStdString(input.nodeText));
  auto* layout = new QVBoxLayout(this);
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName("PageControl1");
  PageControl1->addTab(ContentPage(), LangText("Содержание", "cSetup0", lsLogBook));
  PageControl1->addTab(ViewPage(), LangText("Вид", "cSetup1", lsLogBook));
  PageControl1->addTab(GeneralPage(), LangText("Общие", "cCommon", lsCommon));
  // A page number out of range still opens a page: -1 gives the first and 7 the last.
  PageControl1->setCurrentIndex(std::clamp(input.activePage, 0, 2));
  layout->addWidget(PageControl1);
  auto* buttons = new QDialogButtonBox(this);
  OKBtn = buttons->addButton(LangText("OK", "cOK", lsCommon), QDialogButtonBox::AcceptRole);
  OKBtn->setObjectName("OKBtn");
  CancelBtn = buttons->addButton(LangText("Отмена", "cCancel", lsCommon), QDialogButtonBox::RejectRole);
  CancelBtn->setObjectName("CancelBtn");
  ApplyBtn = buttons->addButton(LangText("Применить", "cApply", lsCommon), QDialogButtonBox::ApplyRole);
  ApplyBtn->setObjectName("ApplyBtn");
  connect(OKBtn, &QPushButton::clicked, this, &TSetupDialog::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(ApplyBtn, &QPushButton::clicked, this, &TSetupDialog::ApplyBtnClick);
  layout->addWidget(buttons);
  // Comes after the pages because it reads and sets controls that ContentPage creates.
  UpdateEnabling();
  if (input.createMode) edJournalName->setFocus();
}

// Makes a check box for one filter bit and enters it in bits_, which is what makes Mask() count
// it; a box created without that entry would be shown but never saved. The tick comes from
// input_.mask, before a handler is connected, so loading does not set off the rules that tie boxes
// together.
QCheckBox* TSetupDialog::Box(QWidget* parent, const char* name, const char* def, const char* key, int section, int32_t bit) {
  auto* box = new QCheckBox(LangText(def, key, section), parent);
  box->setObjectName(name);
  bits_[box] = bit;
  box->setChecked((input_.mask & bit) != 0);
  return box;
}

QWidget* TSetupDialog::ContentPage() {
  auto* page = new QWidget(this);
  auto* grid = new QGridLayout(page);
  auto* name = new QHBoxLayout();
  auto* lbJournalName = new QLabel(LangText("Название", "capJName", lsLogBook), page);
  lbJournalName->setObjectName("lbJournalName");
  edJournalName = new QLineEdit(QString::fromStdString(input_.journalName), page);
  edJournalName->setObjectName("edJournalName");
  name->addWidget(lbJournalName);
  name->addWidget(edJournalName, 1);
  grid->addLayout(name, 0, 0, 1, 2);

  // Stores the new group box in the member passed by reference and returns its layout. It has to
  // run before the Box calls of that group, which use the member as their parent.
  auto group = [&](QGroupBox*& box, const char* objectName, const QString& caption) {
    box = new QGroupBox(caption, page);
    box->setObjectName(objectName);
    return new QVBoxLayout(box);
  };
  using namespace mask;
  QVBoxLayout* session = group(gbSession, "gbSession", LangText("Сессия", "cSession", lsDll));
  session->addWidget(cbSessionIn = Box(gbSession, "cbSessionIn", "входящая", "capcbSessionIn", lsLogBook, kIncoming));
  session->addWidget(cbSessionOut = Box(gbSession, "cbSessionOut", "исходящая", "capcbSessionOut", lsLogBook, kOutgoing));
  QVBoxLayout* messages = group(gbMessages, "gbMessages", LangText("Сообщения", "cMessages", lsLogBook));
  messages->addWidget(cbFileIn = Box(gbMessages, "cbFileIn", "принятые", "capcbFileIn", lsLogBook, kReceivedFile));
  messages->addWidget(cbFileOut = Box(gbMessages, "cbFileOut", "переданные", "capcbFileOut", lsLogBook, kSentFile));
  messages->addWidget(cbFileNew = Box(gbMessages, "cbFileNew", "новые", "capcbFileNew", lsLogBook, kNew));
  messages->addWidget(cbFileOld = Box(gbMessages, "cbFileOld", "не новые", "capcbFileOld", lsLogBook, kNotNew));
  // The order matters further down, where the new messages journal picks entries 2 and 3, the
  // empty and the deleted files, by index.
  fileKinds_ = {Box(gbMessages, "cbFileFax", "факсы", "capcbFileFax", lsLogBook, kFaxFile),
                Box(gbMessages, "cbFileWav", "голосовые", "capcbFileWav", lsLogBook, kVoiceFile),
                Box(gbMessages, "cbFileNone", "пустые", "capcbFileNone", lsLogBook, kNoFile),
                Box(gbMessages, "cbFileErased", "удаленные", "capcbFileErased", lsLogBook, kMissingFile),
                Box(gbMessages, "cbService", "служебные", "capcbService", lsLogBook, kService),
                Box(gbMessages, "cbRemoteControl", "дистанционное управление", "capcbRemote", lsLogBook, kRemoteControl)};
  for (QCheckBox* box : fileKinds_) messages->addWidget(box);
  QVBoxLayout* result = group(gbResult, "gbResult", LangText("Результат", "capcbResult", lsLogBook));
  results_ = {Box(gbResult, "cbResultOK", "нормальное завершение", "capcbResultOK", lsLogBook, mask::kResultOk),
              Box(gbResult, "cbResultStop", "прервано пользователем", "capcbResultStop", lsLogBook, mask::kResultStop),
              Box(gbResult, "cbResultBusy", "номер абонента занят", "capcbResultBusy", lsLogBook, mask::kResultBusy),
              Box(gbResult, "cbResultNoAnswer", "номер абонента не отвечает", "capcbResultNoAnswer", lsLogBook, mask::kResultNoAnswer),
              Box(gbResult, "cbResultDisconnectEr", "ошибка разъединения", "capcbResultDisconnectEr", lsLogBook, mask::kResultDisconnect),
              Box(gbResult, "cbResultOtherEr", "прочие ошибки", "capcbResultOtherEr", lsLogBook, kResultOther)};
  for (QCheckBox* box : results_) result->addWidget(box);
  QVBoxLayout* snoop = group(gbSnoop, "gbSnoop", LangText("Регистрация звонков", "cPageSnoop", lsMovraFax));
  snoop->addWidget(cbSnoopOn = Box(gbSnoop, "cbSnoopOn", "включена", "cSnoopOn", lsLogBook, kCallRegistration));
  snoop->addWidget(cbSnoopOff = Box(gbSnoop, "cbSnoopOff", "выключена", "cSnoopOff", lsLogBook, kNotCallRegistration));
  QVBoxLayout* lines = group(gbLines, "gbLines", LangText("Линии", "cLines2", lsMovraFax));
  clbLines = new QListWidget(gbLines);
  clbLines->setObjectName("clbLines");
  for (int n = 1; n <= input_.lines; ++n) {
    auto* item = new QListWidgetItem(QString::fromStdString(kx::ReadIniString(
                                         "LineName", std::to_string(n), GetLangConst("Линия", "cLines", lsMovraFax) + " " + std::to_string(n))),
                                     clbLines);
    item->setCheckState((static_cast<uint32_t>(input_.lineMask) >> (n - 1)) & 1 ? Qt::Checked : Qt::Unchecked);
  }
  // Connected after the loop, so ticking the items while they are loaded does not raise
  // ReloadNeeded.
  connect(clbLines, &QListWidget::itemChanged, this, [this] { ReloadNeeded = true; });
  lines->addWidget(clbLines);
  // With a single line the group is hidden but its list stays filled, so LineMask() still gives
  // the ticks as they were loaded.
  gbLines->setVisible(input_.multiLine);

  auto* left = new QVBoxLayout();
  left->addWidget(gbSession);
  left->addWidget(gbMessages);
  left->addWidget(gbSnoop);
  auto* right = new QVBoxLayout();
  right->addWidget(gbResult);
  right->addWidget(gbLines);
  auto* hours = new QHBoxLayout();
  hours->addWidget(cbLastHours = Box(page, "cbLastHours", "Только за последние", "capcbLastHours", lsLogBook, kLastHours));
  edLastHours = new QSpinBox(page);
  edLastHours->setObjectName("edLastHours");
  // The range also limits the stored value: 0 hours would be shown, and returned by Hours(), as 1.
  edLastHours->setRange(1, 99999);
  edLastHours->setValue(input_.hours);
  hours->addWidget(edLastHours);
  hours->addWidget(lbLastHours = new QLabel(LangText("часов", "cpdHours", lsMovraFax), page));
  right->addLayout(hours);
  right->addWidget(cbFirstRecord = Box(page, "cbFirstRecord", "Показывать только начало каждой сессии", "capcbFirstRecord",
                                       lsLogBook, kFirstRecordOnly));
  auto* box = new QHBoxLayout();
  box->addWidget(cbPBox = Box(page, "cbPBox", "Только сообщения в почтовом ящике", "capcbPBox", lsLogBook, kMailbox));
  edPBox = new QSpinBox(page);
  edPBox->setObjectName("edPBox");
  edPBox->setRange(0, 9999);
  edPBox->setValue(input_.mailbox);
  box->addWidget(edPBox);
  right->addLayout(box);
  right->addWidget(lbPBox = new QLabel(LangText("номер почтового ящика", "caplbPBox", lsLogBook), page));
  right->addWidget(cbDRType = Box(page, "cbDRType", "Только для сессий с типом звонка", "caplbDRType", lsLogBook, kRingTypeFilter));
  auto* rings = new QHBoxLayout();
  // Ring types take consecutive bits from 23 on: undetermined is bit 23 and types 1 to 4 are bits
  // 24 to 27.
  ringModes_.push_back(Box(page, "cbRingMode1_0", "Не определен", "cpdRingMode0", lsMovraFax, 1 << 23));
  for (int type = 1; type <= 4; ++type) {
    const std::string objectName = "cbRingMode1_" + std::to_string(type);
    const std::string key = "cpdRingMode" + std::to_string(type);
    // The letter follows the number: type 3 reads "Тип 3 (C)" and uses bit 26.
    const std::string caption = std::string("Тип ") + std::to_string(type) + " (" + static_cast<char>('A' + type - 1) + ")";
    auto* ring = new QCheckBox(LangText(caption, key, lsMovraFax), page);
    ring->setObjectName(QString::fromStdString(objectName));
    // Entered by hand since this box does not go through Box, whose arguments are fixed strings;
    // without the entry Mask() would miss it.
    bits_[ring] = 1 << (23 + type);
    ring->setChecked((input_.mask & bits_[ring]) != 0);
    ringModes_.push_back(ring);
  }
  for (QCheckBox* ring : ringModes_) rings->addWidget(ring);
  right->addLayout(rings);
  right->addStretch(1);
  grid->addLayout(left, 1, 0);
  grid->addLayout(right, 1, 1);

  // clicked is sent for the user's clicks and not for setChecked, so the tick KeepOneTicked puts
  // back does not call it again, and the clearing at the end of this method is not undone by it.
  for (auto [a, b] : {std::pair{cbSessionIn, cbSessionOut}, std::pair{cbFileIn, cbFileOut}, std::pair{cbFileNew, cbFileOld},
                      std::pair{cbSnoopOn, cbSnoopOff}}) {
    connect(a, &QCheckBox::clicked, this, [this, a, b] { KeepOneTicked(a, {a, b}); });
    connect(b, &QCheckBox::clicked, this, [this, a, b] { KeepOneTicked(b, {a, b}); });
  }
  for (QCheckBox* kind : fileKinds_) connect(kind, &QCheckBox::clicked, this, [this, kind] { KeepOneTicked(kind, fileKinds_); });
  for (QCheckBox* r : results_) connect(r, &QCheckBox::clicked, this, [this, r] { KeepOneTicked(r, results_); });
  // toggled, unlike clicked, also reports changes made in code, so the dependent controls follow
  // these two boxes however they change.
  for (QCheckBox* toggle : {cbDRType, cbPBox}) connect(toggle, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });

  // Built-in journals show their filter, cleared where it contradicts them.
  if (input_.journal == kJournalIncoming) cbSessionOut->setChecked(false);
  // Mask() then lacks the outgoing or incoming bit for these journals even if input_.mask had it.
  if (input_.journal == kJournalOutgoing) cbSessionIn->setChecked(false);
  // fileKinds_[2] and [3] are the empty and the deleted files; together with sent and not new
  // messages they cannot belong to a journal of new ones.
  if (input_.journal == kJournalNew)
    for (QCheckBox* contradicting : {cbFileOut, fileKinds_[2], fileKinds_[3], cbFileOld}) contradicting->setChecked(false);
  return page;
}

QWidget* TSetupDialog::ViewPage() {
  auto* page = new QWidget(this);
  auto* column = new QVBoxLayout(page);
  auto* GroupBox1 = new QGroupBox(LangText("Настройка полей", "cFieldsSetup", lsLogBook), page);
  GroupBox1->setObjectName("GroupBox1");
  auto* fields = new QGridLayout(GroupBox1);
  CheckListBox1 = new QListWidget(GroupBox1);
  CheckListBox1->setObjectName("CheckListBox1");
  fields->addWidget(CheckListBox1, 0, 0, 4, 1);
  bbUpR = new QPushButton("▲", GroupBox1);
  bbUpR->setObjectName("bbUpR");
  bbDownR = new QPushButton("▼", GroupBox1);
  bbDownR->setObjectName("bbDownR");
  bbResetR = new QPushButton(LangText("Сброс", "cReset", lsCommon), GroupBox1);
  bbResetR->setObjectName("bbResetR");
  bbResetR->setToolTip(LangText("Восстановить настройки журнала по умолчанию", "capbbResetHint", lsLogBook));
  fields->addWidget(bbUpR, 0, 1);
  fields->addWidget(bbDownR, 1, 1);
  fields->addWidget(bbResetR, 2, 1);
  // Moving needs a current row, so both buttons wait for a click on an item; bbResetRClick
  // disables them again.
  bbUpR->setEnabled(false);
  bbDownR->setEnabled(false);
  auto* rgFullErrorDescr = new QGroupBox(QString::fromStdString(kx::ReplacePercentS(
                                             GetLangConst("Графа \"%s\"", "caprgFullErrorDescr", lsLogBook),
                                             {GetLangConst("Результат", "capcbResult", lsLogBook)})),
                                         GroupBox1);
  rgFullErrorDescr->setObjectName("rgFullErrorDescr");
  auto* form = new QVBoxLayout(rgFullErrorDescr);
  form->addWidget(rbFull = new QRadioButton(LangText("Полностью", "caprgFull", lsLogBook), rgFullErrorDescr));
  form->addWidget(rbShort = new QRadioButton(LangText("Кратко", "caprgShort", lsLogBook), rgFullErrorDescr));
  (input_.general.fullErrorDescription ? rbFull : rbShort)->setChecked(true);
  // rbFull reports both directions, so choosing the short form arrives here as false. The flag is
  // raised when the choice differs from the one loaded and is not lowered when the user goes back
  // to it.
  connect(rbFull, &QRadioButton::toggled, this, [this](bool full) {
    if (full != input_.general.fullErrorDescription) ReloadNeeded = true;
  });
  fields->addWidget(rgFullErrorDescr, 3, 1);
  column->addWidget(GroupBox1, 1);
  // Filled before the signals are connected, from order_ and fieldFlags_.
  FillColumnList();
  connect(CheckListBox1, &QListWidget::itemClicked, this, [this] {
    bbUpR->setEnabled(true);
    bbDownR->setEnabled(true);
  });
  connect(bbUpR, &QPushButton::clicked, this, &TSetupDialog::bbUpRClick);
  connect(bbDownR, &QPushButton::clicked, this, &TSetupDialog::bbDownRClick);
  connect(bbResetR, &QPushButton::clicked, this, &TSetupDialog::bbResetRClick);

  auto* row = new QHBoxLayout();
  auto* GroupBox2 = new QGroupBox(LangText("Цвет фона", "cBkColor", lsCommon), page);
  GroupBox2->setObjectName("GroupBox2");
  auto* colours = new QGridLayout(GroupBox2);
  PaintBox1 = new QLabel(GroupBox2);
  PaintBox1->setObjectName("PaintBox1");
  PaintBox2 = new QLabel(GroupBox2);
  PaintBox2->setObjectName("PaintBox2");
  for (QLabel* swatch : {PaintBox1, PaintBox2}) swatch->setFixedSize(60, 20);
  colours->addWidget(new QLabel(LangText("Цвет 1", "cpdBkColor1", lsLogBook), GroupBox2), 0, 0);
  colours->addWidget(PaintBox1, 1, 0);
  colours->addWidget(new QLabel(LangText("Цвет 2", "cpdBkColor2", lsLogBook), GroupBox2), 0, 1);
  colours->addWidget(PaintBox2, 1, 1);
  // Creates a named button at the given grid place and returns it, so that each call can be
  // connected where it stands.
  auto button = [&](const char* objectName, const QString& text, int r, int c) {
    auto* b = new QPushButton(text, GroupBox2);
    b->setObjectName(objectName);
    colours->addWidget(b, r, c);
    return b;
  };
  const QString reset = LangText("Сброс", "cReset", lsCommon), edit = LangText("Изменить", "cbbEdit", lsCommon);
  connect(button("bbReset", reset, 2, 0), &QPushButton::clicked, this, [this] {
    color1_ = 0xFFFFFF;
    color2_ = kx::DarkenColor(color1_);
    PaintSwatches();
  });
  // A new first colour replaces the second as well, with its darkened shade, so a second colour
  // chosen by hand is lost; whoever wants both must pick the first one first.
  connect(button("bbColorEdit", edit, 3, 0), &QPushButton::clicked, this, [this] {
    const QColor chosen = QColorDialog::getColor(FromColorRef(color1_), this);
    // A cancelled colour dialog returns an invalid colour, and both colours stay as they were.
    if (!chosen.isValid()) return;
    color1_ = ToColorRef(chosen);
    color2_ = kx::DarkenColor(color1_);
    PaintSwatches();
  });
  // Resets to the shade derived from the present first colour, not to a fixed one.
  connect(button("bbReset2", reset, 2, 1), &QPushButton::clicked, this, [this] {
    color2_ = kx::DarkenColor(color1_);
    PaintSwatches();
  });
  connect(button("bbColorEdit2", edit, 3, 1), &QPushButton::clicked, this, [this] {
    const QColor chosen = QColorDialog::getColor(FromColorRef(color2_), this);
    if (!chosen.isValid()) return;
    color2_ = ToColorRef(chosen);
    PaintSwatches();
  });
  PaintSwatches();
  row->addWidget(GroupBox2);

  auto* GroupBox3 = new QGroupBox(LangText("Шрифт", "capgbFont", lsLogBook), page);
  GroupBox3->setObjectName("GroupBox3");
  auto* fontGrid = new QGridLayout(GroupBox3);
  fontGrid->addWidget(new QLabel(LangText("Название:", "capFontName", lsLogBook), GroupBox3), 0, 0);
  fontGrid->addWidget(lbFontName = new QLabel(GroupBox3), 0, 1);
  lbFontName->setObjectName("lbFontName");
  fontGrid->addWidget(new QLabel(LangText("Размер", "capFontSize", lsCommon) + ":", GroupBox3), 1, 0);
  fontGrid->addWidget(lbFontSize = new QLabel(GroupBox3), 1, 1);
  lbFontSize->setObjectName("lbFontSize");
  // The handlers below capture this lambda by value, because they run long after ViewPage has
  // returned and a reference to it would dangle. The name label is also drawn in the font it
  // names.
  auto showFont = [this] {
    lbFontName->setText(QString::fromStdString(font_.name));
    lbFontName->setFont(QFont(QString::fromStdString(font_.name)));
    lbFontSize->setText(QString::number(font_.size));
  };
  showFont();
  auto* bbEdit = new QPushButton(edit, GroupBox3);
  bbEdit->setObjectName("bbEdit");
  auto* bbResetFont = new QPushButton(reset, GroupBox3);
  bbResetFont->setObjectName("bbResetFont");
  fontGrid->addWidget(bbResetFont, 2, 0);
  fontGrid->addWidget(bbEdit, 2, 1);
  connect(bbEdit, &QPushButton::clicked, this, [this, showFont] {
    bool ok = false;
    QFont start(QString::fromStdString(font_.name), font_.size);
    const QFont chosen = QFontDialog::getFont(&ok, start, this);
    // After Cancel getFont still returns a font, so ok and not the result decides whether font_
    // changes.
    if (!ok) return;
    font_.name = chosen.family().toStdString();
    font_.size = chosen.pointSize();
    font_.bold = chosen.bold();
    font_.italic = chosen.italic();
    showFont();
  });
  connect(bbResetFont, &QPushButton::clicked, this, [this, showFont] {
    // The family is filled in after the defaults, taken from the dialog's own font.
    font_ = TFontSpec {};
    font_.name = font().family().toStdString();
    showFont();
  });
  row->addWidget(GroupBox3);
  column->addLayout(row);
  return page;
}

QWidget* TSetupDialog::GeneralPage() {
  auto* page = new QWidget(this);
  auto* column = new QVBoxLayout(page);
  auto* records = new QHBoxLayout();
  lbNRec = new QLabel(LangText("Максимальный размер журнала, строк", "cNRec", lsLogBook), page);
  lbNRec->setObjectName("lbNRec");
  sedRecords = new QSpinBox(page);
  sedRecords->setObjectName("sedRecords");
  // Set before the value, since a spin box limits setValue to its current range, which starts as 0
  // to 99. A stored count outside the limits is brought to the nearest one, and General() returns
  // that.
  sedRecords->setRange(kMinRecords, kMaxRecords);
  sedRecords->setSingleStep(100);
  sedRecords->setValue(input_.general.records);
  connect(sedRecords, &QSpinBox::editingFinished, this, &TSetupDialog::sedRecordsExit);
  records->addWidget(lbNRec);
  records->addWidget(sedRecords);
  column->addLayout(records);
  // A client or an archive does not show the record limit; the hidden box still holds the value
  // that General() reads.
  const bool limitShown = !input_.client && !input_.archive;
  lbNRec->setVisible(limitShown);
  sedRecords->setVisible(limitShown);
  // Adds the box to the column at once, so the order of calls is the order on the page. These
  // boxes are plain settings and stay out of bits_; General() reads them one by one.
  auto box = [&](const char* name, const QString& text, bool value) {
    auto* b = new QCheckBox(text, page);
    b->setObjectName(name);
    b->setChecked(value);
    column->addWidget(b);
    return b;
  };
  const TGeneralSettings& g = input_.general;
  cbRunOneTime = box("cbRunOneTime", LangText("Не открывать несколько копий Журнала одновременно", "capcbRunOneTime", lsLogBook), g.runOneTime);
  cbMesToManager = box("cbMesToManager", LangText("Синхронизировать с Менеджером сообщений", "capcbMesToManager", lsLogBook), g.sendMesToManager);
  auto* clear = new QHBoxLayout();
  cbClearNewAttr = new QCheckBox(LangText("Сбрасывать признак \"Новый\" при просмотре факса более", "capcbClearNewAttr", lsLogBook), page);
  cbClearNewAttr->setObjectName("cbClearNewAttr");
  cbClearNewAttr->setChecked(g.clearNewAttr);
  seClearNewAttr = new QSpinBox(page);
  seClearNewAttr->setObjectName("seClearNewAttr");
  seClearNewAttr->setRange(0, 9999);
  seClearNewAttr->setValue(g.clearNewAttrTime);
  // Set by hand because the connection below reports later changes and not the present state.
  seClearNewAttr->setEnabled(g.clearNewAttr);
  connect(cbClearNewAttr, &QCheckBox::toggled, seClearNewAttr, &QWidget::setEnabled);
  clear->addWidget(cbClearNewAttr);
  clear->addWidget(seClearNewAttr);
  clear->addWidget(new QLabel(LangText("с", "cSec", lsCommon), page));
  clear->addStretch(1);
  column->addLayout(clear);
  auto* GroupBox4 = new QGroupBox(LangText("Параметры экспорта", "capgbExport", lsLogBook), page);
  GroupBox4->setObjectName("GroupBox4");
  auto* exportForm = new QFormLayout(GroupBox4);
  Edit1 = new QLineEdit(QString::fromStdString(g.sepSign), GroupBox4);
  Edit1->setObjectName("Edit1");
  Edit2 = new QLineEdit(QString::fromStdString(g.quoteSign), GroupBox4);
  Edit2->setObjectName("Edit2");
  for (QLineEdit* sign : {Edit1, Edit2}) {
    // One character at most; a longer stored sign is cut to its first character here.
    sign->setMaxLength(1);
    sign->setFixedWidth(40);
  }
  exportForm->addRow(LangText("Символ-разделитель", "capSepSign", lsLogBook), Edit1);
  exportForm->addRow(LangText("Символ квотинга", "capQuoteSign", lsLogBook), Edit2);
  column->addWidget(GroupBox4);
  cbFirstLine = box("cbFirstLine", LangText("Вывести названия полей в первую строку", "capcbFirstLine", lsCommon), g.firstLine);
  cbRunExcel = box("cbRunExcel", LangText("Автоматически открыть ассоциированное приложение", "capcbRunExcel", lsLogBook), g.runExcel);
  column->addStretch(1);
  return page;
}

// Rebuilds the list from order_ and fieldFlags_. Each item carries its column id as user data,
// because rows move and a row number then says nothing about the column. The tick is the bit of
// that id: flags of 5 tick ids 0 and 2.
void TSetupDialog::FillColumnList() {
  // Keeps the rebuilding from being reported as changes to whoever listens to the list.
  QSignalBlocker block(CheckListBox1);
  CheckListBox1->clear();
  for (int id : order_) {
    // Unknown ids would read past kLongNames. The user column is offered in a network alone;
    // Columns() keeps the slot and the tick of a column skipped here.
    if (id < 0 || id >= kColumnCount || (id == colUser && !input_.network)) continue;
    const TLongName& name = kLongNames[id];
    auto* item = new QListWidgetItem(LangText(name.def, name.key, name.section), CheckListBox1);
    item->setData(Qt::UserRole, id);
    item->setCheckState(fieldFlags_ & (1 << id) ? Qt::Checked : Qt::Unchecked);
  }
}

// Moves the item and not its contents, so its id and tick go with it. order_ is left alone, since
// Columns() reads the new order from the list. The first row, or no current row (-1), does
// nothing.
void TSetupDialog::bbUpRClick() {
  const int row = CheckListBox1->currentRow();
  if (row <= 0) return;
  QListWidgetItem* item = CheckListBox1->takeItem(row);
  CheckListBox1->insertItem(row - 1, item);
  // The moved item becomes current again, so repeated presses carry the same column on: row 3 goes
  // to 2, then to 1.
  CheckListBox1->setCurrentRow(row - 1);
}

void TSetupDialog::bbDownRClick() {
  const int row = CheckListBox1->currentRow();
  // The last row cannot go down; with no current row the index is -1 and nothing moves either.
  if (row < 0 || row >= CheckListBox1->count() - 1) return;
  // takeItem hands the item over without deleting it, and insertItem gives it back to the list.
  // The target row counts in the list without the item, so row + 1 puts it just after its former
  // neighbour.
  QListWidgetItem* item = CheckListBox1->takeItem(row);
  CheckListBox1->insertItem(row + 1, item);
  CheckListBox1->setCurrentRow(row + 1);
}

// Restores the default columns and the short result text, in the dialog alone until the values are
// taken. The members are replaced before FillColumnList, which reads them; colours and font are
// not touched.
void TSetupDialog::bbResetRClick() {
  const TColumnState defaults = DefaultColumns(input_.network);
  order_ = defaults.order;
  fieldFlags_ = defaults.fieldFlags;
  FillColumnList();
  // Clearing the list lost the current row, so there is nothing to move until the next click.
  bbUpR->setEnabled(false);
  bbDownR->setEnabled(false);
  rbShort->setChecked(true);
}

// A field left empty gets back the count the dialog was opened with.
void TSetupDialog::sedRecordsExit() {
  if (sedRecords->text().trimmed().isEmpty()) sedRecords->setValue(recordsOnEntry_);
}

// Keeps a group from becoming empty, since a filter with no choice in it would leave nothing to
// match. In a pair, unticking the last box ticks its partner: with just outgoing ticked, a click
// on it switches to incoming. In a larger group the clicked box is ticked again, so the last of
// the six results cannot be removed. While another box is still ticked nothing happens.
void TSetupDialog::KeepOneTicked(QCheckBox* clicked, const std::vector<QCheckBox*>& group) {
  if (std::none_of(group.begin(), group.end(), [](QCheckBox* b) { return b->isChecked(); })) {
    if (group.size() == 2) (clicked == group[0] ? group[1] : group[0])->setChecked(true);
    else clicked->setChecked(true);
  }
}

// Filters and name can be edited for user journals alone; for built-in ones they are shown but
// disabled. A disabled box keeps its tick and still counts in Mask(). Called once after the pages
// are built and again whenever the mailbox or ring type filter is switched.
void TSetupDialog::UpdateEnabling() {
  const bool editable = input_.userJournal;
  for (QGroupBox* group : {gbSession, gbMessages, gbResult, gbSnoop, gbLines}) group->setEnabled(editable);
  for (QWidget* w : std::initializer_list<QWidget*>{edJournalName, cbLastHours, lbLastHours, edLastHours, cbFirstRecord,
                                                    cbPBox, cbDRType})
    w->setEnabled(editable);
  edPBox->setEnabled(editable && cbPBox->isChecked());
  lbPBox->setEnabled(editable && cbPBox->isChecked());
  // Relies on cbDRType having been enabled or disabled by the loop above, so this line has to stay
  // after it.
  for (QCheckBox* ring : ringModes_) ring->setEnabled(cbDRType->isChecked() && cbDRType->isEnabled());
}

void TSetupDialog::PaintSwatches() {
  PaintBox1->setStyleSheet(ColorStyle(color1_));
  PaintBox2->setStyleSheet(ColorStyle(color2_));
}

// The journal's own name passes first, because it may itself be among nodeTexts and an unchanged
// name must not count as taken. Other names are compared exactly, with case, after JournalName()
// has trimmed them.
bool TSetupDialog::NameAccepted() const {
  const std::string name = JournalName();
  if (name == input_.journalName) return true;
  return std::find(input_.nodeTexts.begin(), input_.nodeTexts.end(), name) == input_.nodeTexts.end();
}

void TSetupDialog::OKBtnClick() {
  if (!NameAccepted()) {
    // The dialog stays open after the warning, with the edits kept, so the user can correct the
    // name.
    LogBookWarning(GetLangConst("Отчет с таким именем уже существует", "msgSameMame", lsLogBook));
    return;
  }
  accept();
}

void TSetupDialog::ApplyBtnClick() {
  if (!NameAccepted() && !ReloadNeeded) {
    LogBookWarning(GetLangConst("Отчет с таким именем уже существует", "msgSameMame", lsLogBook));
    return;
  }
  // From here the applied name counts as the journal's own, so a later Apply or OK with it passes
  // NameAccepted without a look at nodeTexts.
  input_.journalName = JournalName();
  // Runs with the dialog still open and after the name is updated; with no callback set, Apply
  // does no more than that.
  if (Applied) Applied();
}

std::string TSetupDialog::JournalName() const { return edJournalName->text().trimmed().toStdString(); }

// Built from zero out of the ticked boxes, so a bit of input_.mask that has no box is not carried
// over. Ring types 0 and 2 ticked add bits 23 and 25, together 0x02800000.
int32_t TSetupDialog::Mask() const {
  int32_t mask = 0;
  for (const auto& [box, bit] : bits_)
    if (box->isChecked()) mask |= bit;
  // The line filter has no box of its own: it is on whenever there are several lines, and
  // LineMask() says which of them pass.
  if (input_.multiLine) mask |= mask::kLineFilter;
  return mask;
}

int32_t TSetupDialog::LineMask() const {
  int32_t lines = 0;
  for (int i = 0; i < clbLines->count(); ++i)
    if (clbLines->item(i)->checkState() == Qt::Checked) lines |= 1 << i;
  return lines;
}

int32_t TSetupDialog::Hours() const { return edLastHours->value(); }
int32_t TSetupDialog::Mailbox() const { return edPBox->value(); }
int TSetupDialog::ActivePage() const { return PageControl1->currentIndex(); }

// Starts from the loaded state, so members of TColumnState that the dialog does not edit come back
// unchanged, and then puts in the order, ticks and colours as they stand now.
TColumnState TSetupDialog::Columns() const {
  TColumnState state = input_.columns;
  std::vector<int> listed;
  // Outside a network the user column is not in the list, so its bit is carried over from
  // fieldFlags_. In a network it is listed and its tick decides, so the carried bit is dropped;
  // otherwise the column could not be switched off.
  int32_t flags = fieldFlags_ & (1 << colUser);
  if (input_.network) flags = 0;
  for (int i = 0; i < CheckListBox1->count(); ++i) {
    const int id = CheckListBox1->item(i)->data(Qt::UserRole).toInt();
    listed.push_back(id);
    if (CheckListBox1->item(i)->checkState() == Qt::Checked) flags |= 1 << id;
  }
  // The slots of the listed ids take them in list order; an id not listed keeps its slot.
  size_t next = 0;
  // If order_ begins 3, U, 5 with U not listed, and the user has moved 5 above 3, the result
  // begins 5, U, 3. FillColumnList took the listed ids from order_ and moving just reorders them,
  // so next does not run past the end of listed.
  for (int slot = 0; slot < kColumnCount; ++slot) {
    const int id = order_[slot];
    if (std::find(listed.begin(), listed.end(), id) != listed.end()) state.order[slot] = listed[next++];
    else state.order[slot] = id;
  }
  state.fieldFlags = flags;
  state.color = color1_;
  state.color2 = color2_;
  return state;
}

// Begins with a copy of the loaded settings, so those without a control here pass through
// unchanged.
TGeneralSettings TSetupDialog::General() const {
  TGeneralSettings g = input_.general;
  // One character can be several bytes once it is UTF-8: "«" gives a string of length 2. An empty
  // field gives an empty string.
  g.sepSign = Edit1->text().left(1).toStdString();
  g.quoteSign = Edit2->text().left(1).toStdString();
  g.firstLine = cbFirstLine->isChecked();
  g.runExcel = cbRunExcel->isChecked();
  g.fullErrorDescription = rbFull->isChecked();
  g.sendMesToManager = cbMesToManager->isChecked();
  g.clearNewAttr = cbClearNewAttr->isChecked();
  g.clearNewAttrTime = seClearNewAttr->value();
  g.records = sedRecords->value();
  g.runOneTime = cbRunOneTime->isChecked();
  return g;
}

}  // namespace logbook
