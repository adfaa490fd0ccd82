/*
 * Edits the layout of the printed receipt: two columns of fields, the caption lines and the
 * first-page copy. A field is a signed number, its size choosing the caption and its sign telling
 * whether it is printed; FillList turns such numbers into checkable items and JoinFields turns the
 * items back into text. ReadTicketParam fills the controls and the baseline, SavePage queues
 * differences from that baseline, and PageSaved renews it. The reset and the test print don't wait
 * for the batch: both write the settings directly, the reset reading the page back afterwards and
 * the test print going on to PrintCard.
 */
#include "movrafax/settings/pages/page_receipt.h"

#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <ctime>
#include <filesystem>
#include <cstdlib>
#include <cstring>

#include "client/common/lang_qt.h"
#include "client/common/lang_sections.h"
#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/text_utils.h"
#include "client/common/message_files.h"
#include "client/common/short_string.h"
#include "shared_records/logbook_record.h"
#include "movrafax/library_binding.h"
#include "movrafax/state_records.h"
#include "platform/codepage/codepage.h"
#include "movrafax/settings/settings_batch.h"
#include "platform/ini/ini.h"

namespace movrafax {

namespace {

using enum kx::LanguageSection;

// Equal to the number of entries in kFieldCaptions, so one column can hold all the fields once. A
// new field needs both to grow.
constexpr size_t kMaxColumnFields = 15;
// As the common library's card reads them when the keys are absent.
constexpr const char* kFieldsLeft = "1,6,5,3,-8,-9,-7,-12";
// Together the two defaults name each code from 1 to 15 once. A minus marks a field that is listed
// but not printed, so -13 appears unticked.
constexpr const char* kFieldsRight = "2,11,4,15,-13,-10,-14";
constexpr const char* kDefaultUrl = "https://movrafax.example";

struct TFieldCaption {
  const char* def;
  const char* key;
  int section;
};

// The position is the code: entry 0 is code 1, and "Куда", the fourth, is code 4. The codes are
// stored in the settings, so reordering or inserting in the middle would relabel saved layouts;
// new fields go at the end.
const TFieldCaption kFieldCaptions[] = {
    {"Дата", "cDate", lsCommon},
    {"Время", "cTime", lsCommon},
    {"Номер получателя", "cCardPNumber", lsDll},
    {"Куда", "cTo", lsCommon},
    {"Кому", "cAttn", lsCommon},
    {"Число страниц", "capcbPage", lsLogBook},
    {"Идентификатор факса получателя", "cFaxIDRec", lsDll},
    {"Имя файла", "cFileName", lsCommon},
    {"Описание файла", "cFileDescr", lsCommon},
    {"Разрешение", "cQuality", lsMovraFax},
    {"Длительность сеанса связи", "capcbTime", lsLogBook},
    {"Скорость", "capcbSpeed", lsLogBook},
    {"Коррекция ошибок:", "caplbECM", lsMovraFax},
    {"Номер записи:", "capEntryID", lsLogBook},
    {"Тип сообщения", "cMesType", lsManager},
};

const TControlText kTexts[] = {
    {"lb_clbPrintFields", "Поля квитанции", "cTTFields", lsMovraFax},
    {"lb_MemoTTCap", "Заголовок квитанции", "cTTCaption", lsMovraFax},
    {"cbPrinfFaxImage", "Печатать уменьшенную копию первой страницы", "cTTFaxImage", lsMovraFax},
    {"cbPrintCard", "Печатать квитанцию об успешной передаче", "cTTPrintCard", lsMovraFax},
    {"btnResetTT", "Сбросить", "cTTReset", lsMovraFax},
    {"btnTestPtintTT", "Пробная печать", "cTTTestPrint", lsMovraFax},
};

// Lines count from 1, as in the TicketCaption keys. Lines after the second have no default text.
std::string DefaultCaption(int line) {
  if (line == 1) return "Movra Fax & Voice (" + kx::ReadIniString("History", "URL", kDefaultUrl) + ")";
  if (line == 2) return kx::LangText("Квитанция сеанса передачи", "cCardLine1", lsDll).toStdString();
  return "";
}

// Walks the rows from top to bottom, so the order on screen is the stored order. Codes 1 and 6
// ticked and 8 unticked give "1,6,-8"; an empty list gives an empty string.
std::string JoinFields(const QListWidget* list) {
  std::string out;
  for (int i = 0; i < list->count(); ++i) {
    const QListWidgetItem* item = list->item(i);
    const int32_t code = item->data(Qt::UserRole).toInt();
    if (!out.empty()) out += ",";
    out += std::to_string(item->checkState() == Qt::Checked ? code : -code);
  }
  return out;
}

}  // namespace

std::vector<int32_t> ParseTicketFields(std::string_view list) {
  return kx::ParseNumberList(list, kMaxColumnFields);
}

std::string TicketFieldCaption(int32_t code) {
  // Expects the code without its sign: -8, 0 and 16 all yield an empty caption. The check also
  // keeps the index below within the table.
  if (code < 1 || code > static_cast<int32_t>(std::size(kFieldCaptions))) return "";
  const TFieldCaption& c = kFieldCaptions[code - 1];
  QString text = kx::LangText(c.def, c.key, c.section);
  // Some captions are shared with form labels that end in a colon; "Номер записи:" is listed as
  // "Номер записи".
  text.remove(':');
  return text.toStdString();
}

TPageReceipt::TPageReceipt(QWidget* parent) : TSettingsPage("shPrintTT", parent) {
  auto* outer = new QVBoxLayout(this);
  auto* label = Add<QLabel>(outer, "lb_clbPrintFields");
  auto* columns = new QGridLayout();
  outer->addLayout(columns);
  auto list = [this](const char* name) {
    auto* l = new QListWidget(this);
    l->setObjectName(name);
    // Dragging reorders a list within itself. A field changes column through the left and right
    // arrows, by way of MoveBetween.
    l->setDragDropMode(QAbstractItemView::InternalMove);
    l->setDefaultDropAction(Qt::MoveAction);
    return l;
  };
  auto button = [this](const char* name, Qt::ArrowType arrow) {
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setArrowType(arrow);
    // Disabled until something is selected; UpdateButtons takes over from there.
    b->setEnabled(false);
    return b;
  };
  clbPrintFields = list("clbPrintFields");
  clbPrintFieldsR = list("clbPrintFieldsR");
  label->setBuddy(clbPrintFields);
  sbTTRight = button("sbTTRight", Qt::RightArrow);
  sbTTLeft = button("sbTTLeft", Qt::LeftArrow);
  sbTTUp = button("sbTTUp", Qt::UpArrow);
  sbTTDown = button("sbTTDown", Qt::DownArrow);
  auto* between = new QVBoxLayout();
  between->addStretch(1);
  between->addWidget(sbTTRight);
  between->addWidget(sbTTLeft);
  between->addStretch(1);
  auto* within = new QVBoxLayout();
  within->addStretch(1);
  within->addWidget(sbTTUp);
  within->addWidget(sbTTDown);
  within->addStretch(1);
  columns->addWidget(clbPrintFields, 0, 0);
  columns->addLayout(between, 0, 1);
  columns->addWidget(clbPrintFieldsR, 0, 2);
  columns->addLayout(within, 0, 3);
  auto* memoLabel = Add<QLabel>(outer, "lb_MemoTTCap");
  MemoTTCap = Add<QPlainTextEdit>(outer, "MemoTTCap");
  MemoTTCap->setMaximumHeight(90);
  memoLabel->setBuddy(MemoTTCap);
  cbPrinfFaxImage = Add<QCheckBox>(outer, "cbPrinfFaxImage");
  // Never stored here: the printing page writes [Print] PrintCard off at every save.
  auto* printCard = Add<QCheckBox>(outer, "cbPrintCard");
  printCard->setEnabled(false);
  auto* buttons = new QHBoxLayout();
  outer->addLayout(buttons);
  auto* reset = Add<QPushButton>(buttons, "btnResetTT");
  btnTestPtintTT = Add<QPushButton>(buttons, "btnTestPtintTT");
  buttons->addStretch(1);
  outer->addStretch(1);

  for (QListWidget* l : {clbPrintFields, clbPrintFieldsR}) {
    connect(l, &QListWidget::itemSelectionChanged, this, [this, l] {
      // One list holds the selection the arrows act on.
      QListWidget* other = l == clbPrintFields ? clbPrintFieldsR : clbPrintFields;
      // Clearing the other list fires that list's own signal. Its handler finds its selection
      // already empty and clears nothing, so the two handlers don't chase each other.
      if (!l->selectedItems().isEmpty() && !other->selectedItems().isEmpty()) other->clearSelection();
      UpdateButtons();
    });
  }
  connect(sbTTRight, &QToolButton::clicked, this, [this] { MoveBetween(clbPrintFields, clbPrintFieldsR); });
  connect(sbTTLeft, &QToolButton::clicked, this, [this] { MoveBetween(clbPrintFieldsR, clbPrintFields); });
  connect(sbTTUp, &QToolButton::clicked, this, [this] { MoveWithin(-1); });
  connect(sbTTDown, &QToolButton::clicked, this, [this] { MoveWithin(1); });
  connect(reset, &QPushButton::clicked, this, &TPageReceipt::btnResetTTClick);
  connect(btnTestPtintTT, &QPushButton::clicked, this, &TPageReceipt::btnTestPtintTTClick);
}

void TPageReceipt::DefNames() { ApplyTexts(kTexts); }

// The inverse of JoinFields. A code without a caption still gets a row, with empty text, so its
// number is written back unchanged on the next save.
void TPageReceipt::FillList(QListWidget* list, const std::string& fields) {
  list->clear();
  for (int32_t number : ParseTicketFields(fields)) {
    // Passing the list to the constructor appends the item and gives the list ownership of it.
    auto* item = new QListWidgetItem(QString::fromStdString(TicketFieldCaption(std::abs(number))), list);
    item->setData(Qt::UserRole, std::abs(number));
    // Items refuse drops on themselves, so a dragged row lands between rows and can't overwrite
    // another one.
    item->setFlags((item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled) & ~Qt::ItemIsDropEnabled);
    item->setCheckState(number > 0 ? Qt::Checked : Qt::Unchecked);
  }
}

void TPageReceipt::ReadTicketParam() {
  TReceiptLayout& v = loaded_;
  v.fieldsLeft = kx::ReadIniString("TransTicket", "TicketFieldsL", kFieldsLeft);
  v.fieldsRight = kx::ReadIniString("TransTicket", "TicketFieldsR", kFieldsRight);
  // Kept apart from captions.size() because the two can differ: a stored count of -1 reads no
  // captions, yet -1 remains the old value that SavePage compares with.
  loadedCapLines_ = kx::ReadIniInteger("TransTicket", "NCapLines", 2);
  v.captions.clear();
  for (int i = 1; i <= loadedCapLines_; ++i)
    v.captions.push_back(kx::ReadIniString("TransTicket", "TicketCaption" + std::to_string(i), DefaultCaption(i)));
  v.printFaxImage = kx::ReadIniBool("Print", "PrintFaxImage", true);
  FillList(clbPrintFields, v.fieldsLeft);
  FillList(clbPrintFieldsR, v.fieldsRight);
  QStringList lines;
  for (const std::string& line : v.captions) lines << QString::fromStdString(line);
  MemoTTCap->setPlainText(lines.join('\n'));
  cbPrinfFaxImage->setChecked(v.printFaxImage);
  // The refill drops any selection, so the arrows have to be brought up to date.
  UpdateButtons();
}

void TPageReceipt::LoadPage() { ReadTicketParam(); }

TReceiptLayout TPageReceipt::ControlValues() const {
  TReceiptLayout v;
  v.fieldsLeft = JoinFields(clbPrintFields);
  v.fieldsRight = JoinFields(clbPrintFieldsR);
  const QString text = MemoTTCap->toPlainText();
  // Splitting an empty text would give one empty line and so a count of 1; skipping it gives no
  // captions at all.
  if (!text.isEmpty()) {
    QStringList lines = text.split('\n');
    // "A\nB\n" splits into A, B and an empty string, and the last is dropped, leaving two
    // captions. A lone line break leaves one empty caption.
    if (lines.size() > 1 && lines.back().isEmpty()) lines.removeLast();  // a final line break
    for (const QString& line : lines) v.captions.push_back(line.toStdString());
  }
  v.printFaxImage = cbPrinfFaxImage->isChecked();
  return v;
}

bool TPageReceipt::SavePage(TSettingsBatch& batch) {
  const TReceiptLayout v = ControlValues();
  batch.Text("TransTicket", "TicketFieldsL", loaded_.fieldsLeft, v.fieldsLeft);
  batch.Text("TransTicket", "TicketFieldsR", loaded_.fieldsRight, v.fieldsRight);
  batch.Int("TransTicket", "NCapLines", loadedCapLines_, static_cast<int32_t>(v.captions.size()));
  // Caption keys past the new count stay in the file.
  for (size_t i = 0; i < v.captions.size(); ++i) {
    // A line added since loading has no earlier text, so an empty string stands in as its old
    // value.
    const std::string old = i < loaded_.captions.size() ? loaded_.captions[i] : "";
    batch.Text("TransTicket", "TicketCaption" + std::to_string(i + 1), old, v.captions[i]);
  }
  batch.Bool("Print", "PrintFaxImage", loaded_.printFaxImage, v.printFaxImage);
  return true;
}

// Without the new baseline a second save from the same page would compare with values that are no
// longer stored.
void TPageReceipt::PageSaved() {
  loaded_ = ControlValues();
  loadedCapLines_ = static_cast<int32_t>(loaded_.captions.size());
}

void TPageReceipt::MoveBetween(QListWidget* from, QListWidget* to) {
  const int row = from->currentRow();
  // A list can have a current row with nothing selected, for instance after the other list took
  // the selection, so both are checked.
  if (row < 0 || from->selectedItems().isEmpty()) return;
  // takeItem releases the item and addItem hands it to the other list, so its code and tick travel
  // with it. It arrives at the bottom.
  to->addItem(from->takeItem(row));
  if (from->count() > 0) {
    // Selects the row that moved up into the gap, so repeated clicks move successive fields.
    // Taking row 4 of five leaves four rows, and min(4, 3) selects the new last one.
    from->setCurrentRow(std::min(row, from->count() - 1));
  } else {
    from->clearSelection();
  }
  UpdateButtons();
}

// Step is -1 for up and 1 for down. The selection handler keeps at most one list selected, which
// decides the list to work on.
void TPageReceipt::MoveWithin(int step) {
  QListWidget* list = !clbPrintFields->selectedItems().isEmpty()    ? clbPrintFields
                      : !clbPrintFieldsR->selectedItems().isEmpty() ? clbPrintFieldsR
                                                                    : nullptr;
  if (list == nullptr) return;
  const int row = list->currentRow();
  const int target = row + step;
  if (row < 0 || target < 0 || target >= list->count()) return;
  // The item is taken out before the insertion, so the target counts in the shortened list. Moving
  // A down in A, B, C leaves B, C and inserts at 1, giving B, A, C.
  list->insertItem(target, list->takeItem(row));
  // Keeps the moved field selected, so the same arrow can be pressed again.
  list->setCurrentRow(target);
}

void TPageReceipt::UpdateButtons() {
  const bool left = !clbPrintFields->selectedItems().isEmpty();
  const bool right = !clbPrintFieldsR->selectedItems().isEmpty();
  sbTTRight->setEnabled(left && clbPrintFields->count() > 0);
  sbTTLeft->setEnabled(right && clbPrintFieldsR->count() > 0);
  // Up and down stay enabled on the first and last rows too; MoveWithin ignores a step past either
  // end.
  sbTTUp->setEnabled(left || right);
  sbTTDown->setEnabled(left || right);
}

// The default layout written at once, then read back into the page.
void TPageReceipt::btnResetTTClick() {
  // Both captions are ready before the update starts, so its callback does nothing but write.
  const std::string first = DefaultCaption(1);
  const std::string second = DefaultCaption(2);
  int error = 0;
  // The five keys go in through one Update call, outside the dialog's batch, and this page has no
  // cancel step that would bring the former layout back.
  const bool written = platform::IniFile(SettingsFileName()).Update([&](platform::IniEditor& e) {
    e.WriteString("TransTicket", "TicketFieldsL", kFieldsLeft);
    e.WriteString("TransTicket", "TicketFieldsR", kFieldsRight);
    e.WriteString("TransTicket", "NCapLines", "2");
    e.WriteString("TransTicket", "TicketCaption1", first);
    e.WriteString("TransTicket", "TicketCaption2", second);
  }, &error);
  if (!written) ShowPageError("btnResetTTClick", std::strerror(error));
  // Runs after a failed write as well, so the page shows what the settings hold. The first-page
  // tick isn't part of the reset and returns to its stored value.
  ReadTicketParam();
}

// The layout as it stands, written before a test print.
void TPageReceipt::WriteTicketParam() {
  const TReceiptLayout v = ControlValues();
  kx::WriteIniStringIfChanged("TransTicket", "TicketFieldsL", v.fieldsLeft);
  kx::WriteIniStringIfChanged("TransTicket", "TicketFieldsR", v.fieldsRight);
  kx::WriteIniIntIfChanged("TransTicket", "NCapLines", static_cast<int32_t>(v.captions.size()));
  for (size_t i = 0; i < v.captions.size(); ++i)
    kx::WriteIniStringIfChanged("TransTicket", "TicketCaption" + std::to_string(i + 1), v.captions[i]);
  kx::WriteIniBoolIfChanged("Print", "PrintFaxImage", v.printFaxImage);
}

// A receipt of a made-up send on the chosen printer.
void TPageReceipt::btnTestPtintTTClick() {
  // With no print function available the button does nothing, and the layout isn't written either.
  if (!Client.PrintCard) return;
  // PrintCard takes the layout from the settings, not from this page, so the edits must be stored
  // before it is called.
  WriteTicketParam();
  TLogRecord record{};
  kx::SetFieldText(record.Phone, "123-45-67");
  kx::SetFieldText(record.Destination, "Test");
  kx::SetFieldText(record.Addressee, "Test");
  const std::string file = CurrentLineBlock.SendPath + "demo.tif";
  // The record holds its text in code page 1251, while the path is UTF-8 until converted here.
  kx::SetFieldText(record.FileName, platform::Utf8ToCp1251(file));
  std::error_code error;
  // If the demo file is absent the description stays empty from the record's zero initialisation.
  if (std::filesystem::exists(file, error))
    kx::SetFieldText(record.Description, platform::Utf8ToCp1251(kx::GetFileDescription(file)));
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  // tm_year counts from 1900 and tm_mon from 0, hence the two corrections: 124 and 0 mean January
  // 2024.
  record.Start = {static_cast<uint16_t>(t.tm_year + 1900), static_cast<uint16_t>(t.tm_mon + 1),
                  static_cast<uint16_t>(t.tm_mday),        static_cast<uint16_t>(t.tm_hour),
                  static_cast<uint16_t>(t.tm_min),         static_cast<uint16_t>(t.tm_sec)};
  record.Speed = 14400;
  record.Resolution = 1;
  record.DurationMin = 0;
  record.DurationSec = 30;
  record.Pages = 1;
  record.Protocol = 0xFFFFFFFFu;  // the signed field at byte 548, -1
  std::string printer = kx::ReadIniString("Print", "PrintTo", "");
  if (printer.empty()) {
    // The printer the printing page shows, when its list has one.
    auto* shown = window()->findChild<QComboBox*>("cbPrinter");
    if (shown != nullptr && shown->count() > 0 && !shown->currentText().isEmpty()) {
      printer = shown->currentText().toStdString();
      // The call to PrintCard passes no printer, so the choice is put in the settings under
      // PrintTo.
      kx::WriteIniStringIfChanged("Print", "PrintTo", printer);
    }
  }
  if (printer.empty()) {
    const std::string page = kx::GetLangConst("Печать", "cPagePrint", kx::lsMovraFax) + " — " +
                             kx::GetLangConst("Общие", "cCommon", kx::lsCommon);
    kx::ShowWarningMsg(kx::ReplacePercentS(
        kx::GetLangConst("Выберите принтер на вкладке \"%s\"", "msgNoPrinter", kx::lsLogBook), {page}));
    return;
  }
  // PrintCard is called directly from the click handler, so the button and the wait cursor cover
  // the whole call. Each override cursor needs its matching restore.
  btnTestPtintTT->setEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Client.PrintCard(record);
  QApplication::restoreOverrideCursor();
  btnTestPtintTT->setEnabled(true);
}

}  // namespace movrafax
