/*
 * Builds a tabbed modal settings window and moves data between its controls and two public working
 * copies, View and Settings. The caller fills both before Execute, which loads the controls from
 * them and runs the dialog. Column check marks, font and colour go into View as soon as the user
 * changes them, and the sort choice goes into Settings in the same way. Row orders, name-part
 * check marks and the remaining controls are read only by Store, on OK or Apply. Store writes
 * Settings to the ini file, while View stays in memory for the caller.
 */
#include "phonedesk/settings_dialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include "client/common/lang_qt.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "phonedesk/dialog_placement.h"
#include "phonedesk/field_captions.h"

namespace phonedesk {

using kx::lsCommon;
using kx::lsLogBook;
using kx::lsPhoneBook;

namespace {

// Each list row carries its own identity under this role: a column number in Fild_box, a part
// letter in OrdBox. Row numbers change when rows are moved, so code must go by this value and not
// by the position.
constexpr int kIdentityRole = Qt::UserRole;

QString Text(const char* def, const char* key, int section) { return kx::LangText(def, key, section); }
QString Colon(const char* def, const char* key, int section) { return Text(def, key, section) + ":"; }

// A stored size outside 1 to 199 falls back to 8 points, so a missing or damaged setting still
// gives a readable font.
QFont QFontOf(const kx::TFontSpec& stored) {
  QFont font(QString::fromStdString(stored.name));
  font.setPointSize(stored.size > 0 && stored.size < 200 ? stored.size : 8);
  font.setBold(stored.bold);
  font.setItalic(stored.italic);
  font.setUnderline(stored.underline);
  font.setStrikeOut(stored.strikeout);
  return font;
}

void TakeQFont(const QFont& font, kx::TFontSpec& stored) {
  stored.name = font.family().toStdString();
  // Qt returns -1 as the point size of a font that was set in pixels; the stored size is kept
  // then.
  stored.size = font.pointSize() > 0 ? font.pointSize() : stored.size;
  stored.bold = font.bold();
  stored.italic = font.italic();
  stored.underline = font.underline();
  stored.strikeout = font.strikeOut();
}

// A list colour (COLORREF); the system colours show as white, as the lists show them.
QColor QColorOf(uint32_t color) {
  // A non-zero top byte marks a colour that is not plain RGB, so its low bytes are not read as
  // red, green and blue.
  if ((color & 0xFF000000u) != 0) return Qt::white;
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF), static_cast<int>((color >> 16) & 0xFF));
}

// Red goes into the lowest byte and blue into the third, the reverse of the usual RRGGBB: red 255,
// green 128, blue 0 gives 0x0080FF. The top byte stays zero, so QColorOf reads the result back as
// the same colour.
uint32_t ColorRefOf(const QColor& color) {
  return static_cast<uint32_t>(color.red()) | static_cast<uint32_t>(color.green()) << 8 |
         static_cast<uint32_t>(color.blue()) << 16;
}

QPushButton* Button(QWidget* parent, const char* name) {
  auto* button = new QPushButton(parent);
  button->setObjectName(name);
  return button;
}

QCheckBox* CheckBox(QWidget* parent, const char* name) {
  auto* box = new QCheckBox(parent);
  box->setObjectName(name);
  return box;
}

QGroupBox* Group(QWidget* parent, const char* name) {
  auto* box = new QGroupBox(parent);
  box->setObjectName(name);
  return box;
}

// The list itself has no check boxes; CheckItem gives them to each row. Single selection matters
// because the move buttons act on the current row alone.
QListWidget* CheckList(QWidget* parent, const char* name) {
  auto* list = new QListWidget(parent);
  list->setObjectName(name);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  return list;
}

// Passing the list to the item's constructor appends the row and makes the list its owner. The
// setters after it therefore already emit itemChanged, which a caller with a handler on that
// signal has to block.
QListWidgetItem* CheckItem(QListWidget* list, const QString& text, int data, bool checked) {
  auto* item = new QListWidgetItem(text, list);
  item->setData(kIdentityRole, data);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
  item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  return item;
}

// Exchanges the selected item with its neighbour `step` away and keeps it selected; false at an end.
bool MoveSelected(QListWidget* list, int step) {
  // currentRow is -1 when nothing is selected, and that is refused together with a step past
  // either end.
  const int row = list->currentRow();
  const int target = row + step;
  if (row < 0 || target < 0 || target >= list->count()) return false;
  // takeItem hands the row over with its data and check mark, and insertItem gives it back to the
  // list. The target index holds in both directions: in A B C, moving A down leaves B C and
  // inserts at 1, giving B A C. Taking the row out shifts the selection, so it is set again
  // afterwards.
  QListWidgetItem* item = list->takeItem(row);
  list->insertItem(target, item);
  list->setCurrentRow(target);
  return true;
}

}  // namespace

// All three pages must exist before SetTexts, which writes to their controls without a null check.
// The order of the Create calls is also the tab order that SetTexts relies on; the numbers in the
// TabSheet names do not follow it.
TparDlg::TparDlg(const std::vector<std::string>& captions, uint16_t winVersion, QWidget* owner)
    : QDialog(owner), captions_(captions), winVersion_(winVersion) {
  setObjectName("TparDlg");
  auto* layout = new QVBoxLayout(this);
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName("PageControl1");
  layout->addWidget(PageControl1);
  CreateViewPage();
  CreateCommonPage();
  CreateSortPage();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  btnOk = Button(this, "btnOk");
  btnOk->setDefault(true);
  btnCancel = Button(this, "btnCancel");
  btnPr = Button(this, "btnPr");
  for (QPushButton* button : {btnOk, btnCancel, btnPr}) buttons->addWidget(button);
  layout->addLayout(buttons);
  // Only this button and btnPr call Store. Cancel just closes the dialog, and what the handlers
  // have already put into View or Settings stays there, so a caller must not take the copies as
  // unchanged after Execute returns false.
  connect(btnOk, &QPushButton::clicked, this, [this] {
    Store();
    accept();
  });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnPr, &QPushButton::clicked, this, &TparDlg::btnPrClick);
  SetTexts();
}

void TparDlg::CreateViewPage() {
  TabSheet2 = new QWidget(PageControl1);
  TabSheet2->setObjectName("TabSheet2");
  auto* page = new QHBoxLayout(TabSheet2);
  gr_fild = Group(TabSheet2, "gr_fild");
  auto* fields = new QGridLayout(gr_fild);
  Fild_box = CheckList(gr_fild, "Fild_box");
  btnUp = Button(gr_fild, "btnUp");
  btnUp->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
  btnDown = Button(gr_fild, "btnDown");
  btnDown->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
  btnResfild = Button(gr_fild, "btnResfild");
  fields->addWidget(Fild_box, 0, 0, 3, 1);
  fields->addWidget(btnUp, 0, 1);
  fields->addWidget(btnDown, 1, 1);
  fields->addWidget(btnResfild, 3, 0, 1, 2, Qt::AlignLeft);
  page->addWidget(gr_fild, 1);

  auto* right = new QVBoxLayout;
  fontbox = Group(TabSheet2, "fontbox");
  auto* font = new QGridLayout(fontbox);
  RxLabel1 = new QLabel(fontbox);
  RxLabel1->setObjectName("RxLabel1");
  f_name = new QLabel(fontbox);
  f_name->setObjectName("f_name");
  RxLabel2 = new QLabel(fontbox);
  RxLabel2->setObjectName("RxLabel2");
  f_size = new QLabel(fontbox);
  f_size->setObjectName("f_size");
  btnChen = Button(fontbox, "btnChen");
  btnRes = Button(fontbox, "btnRes");
  font->addWidget(RxLabel1, 0, 0);
  font->addWidget(f_name, 0, 1, 1, 2);
  font->addWidget(RxLabel2, 1, 0);
  font->addWidget(f_size, 1, 1, 1, 2);
  font->addWidget(btnChen, 2, 1);
  font->addWidget(btnRes, 2, 2);
  font->setColumnStretch(1, 1);
  right->addWidget(fontbox);
  GroupBox1 = Group(TabSheet2, "GroupBox1");
  auto* color = new QGridLayout(GroupBox1);
  Psp1 = new QLabel(GroupBox1);
  Psp1->setObjectName("Psp1");
  Psp1->setFrameShape(QFrame::Box);
  Psp1->setAutoFillBackground(true);
  Psp1->setMinimumSize(48, 22);
  btnChen1 = Button(GroupBox1, "btnChen1");
  btnRes1 = Button(GroupBox1, "btnRes1");
  color->addWidget(Psp1, 0, 0);
  color->addWidget(btnChen1, 0, 1);
  color->addWidget(btnRes1, 0, 2);
  right->addWidget(GroupBox1);
  right->addStretch();
  page->addLayout(right, 1);
  PageControl1->addTab(TabSheet2, {});

  // UpdateMoveButtons looks at OrdBox too, which is created later by CreateSortPage. Nothing may
  // select a row here before all the pages are built.
  connect(Fild_box, &QListWidget::currentRowChanged, this, &TparDlg::UpdateMoveButtons);
  connect(Fild_box, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    const int identity = item->data(kIdentityRole).toInt();
    // Each column owns the mask bit of its identity, so identities must lie within 0 to 15.
    // Checking column 3 in mask 0x0013 sets bit 0x0008 and gives 0x001B; unchecking it gives
    // 0x0013 again.
    const uint16_t bit = static_cast<uint16_t>(1u << identity);
    View.mask = static_cast<uint16_t>(item->checkState() == Qt::Checked ? View.mask | bit : View.mask & ~bit);
  });
  connect(btnUp, &QPushButton::clicked, this, &TparDlg::btnUpClick);
  connect(btnDown, &QPushButton::clicked, this, &TparDlg::btnDownClick);
  connect(btnResfild, &QPushButton::clicked, this, &TparDlg::btnResfildClick);
  connect(btnChen, &QPushButton::clicked, this, &TparDlg::btnChenClick);
  connect(btnRes, &QPushButton::clicked, this, &TparDlg::btnResClick);
  connect(btnChen1, &QPushButton::clicked, this, &TparDlg::btnChen1Click);
  connect(btnRes1, &QPushButton::clicked, this, &TparDlg::btnRes1Click);
}

void TparDlg::CreateCommonPage() {
  TabSheet1 = new QWidget(PageControl1);
  TabSheet1->setObjectName("TabSheet1");
  auto* page = new QVBoxLayout(TabSheet1);
  GroupBox2 = Group(TabSheet1, "GroupBox2");
  auto* exportBox = new QGridLayout(GroupBox2);
  Lrasd = new QLabel(GroupBox2);
  Lrasd->setObjectName("Lrasd");
  f_rasd = new QComboBox(GroupBox2);
  f_rasd->setObjectName("f_rasd");
  // The box is editable, so the three entries are only suggestions. Store keeps the text as it
  // stands, which means the tab choice is saved as the word and not as the character.
  f_rasd->setEditable(true);
  f_rasd->addItems({";", ",", "Tab"});
  Lquot = new QLabel(GroupBox2);
  Lquot->setObjectName("Lquot");
  f_quot = new QLineEdit(GroupBox2);
  f_quot->setObjectName("f_quot");
  f_quot->setMaxLength(1);
  f_quot->setFixedWidth(f_quot->fontMetrics().horizontalAdvance("WW") + 12);
  f_firstline = CheckBox(GroupBox2, "f_firstline");
  f_redakt = CheckBox(GroupBox2, "f_redakt");
  exportBox->addWidget(Lrasd, 0, 0);
  exportBox->addWidget(f_rasd, 0, 1, Qt::AlignLeft);
  exportBox->addWidget(Lquot, 1, 0);
  exportBox->addWidget(f_quot, 1, 1, Qt::AlignLeft);
  exportBox->addWidget(f_firstline, 2, 0, 1, 2);
  exportBox->addWidget(f_redakt, 3, 0, 1, 2);
  exportBox->setColumnStretch(1, 1);
  page->addWidget(GroupBox2);
  TwoPhone = CheckBox(TabSheet1, "TwoPhone");
  ClosePhone = CheckBox(TabSheet1, "ClosePhone");
  page->addWidget(TwoPhone);
  page->addWidget(ClosePhone);
  page->addStretch();
  PageControl1->addTab(TabSheet1, {});
}

void TparDlg::CreateSortPage() {
  TabSheet3 = new QWidget(PageControl1);
  TabSheet3->setObjectName("TabSheet3");
  auto* page = new QVBoxLayout(TabSheet3);
  delim = CheckBox(TabSheet3, "delim");
  sort_reg = CheckBox(TabSheet3, "sort_reg");
  // The box is hidden but still loaded by Execute and read by Store, so the setting passes through
  // the dialog unchanged.
  sort_reg->setVisible(false);
  page->addWidget(delim);
  page->addWidget(sort_reg);
  auto* row = new QHBoxLayout;
  Ord_fild = Group(TabSheet3, "Ord_fild");
  auto* parts = new QGridLayout(Ord_fild);
  OrdBox = CheckList(Ord_fild, "OrdBox");
  OrdBox->setMaximumHeight(OrdBox->fontMetrics().height() * 4 + 12);
  btnOrd_up = Button(Ord_fild, "btnOrd_up");
  btnOrd_up->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
  btnOrd_down = Button(Ord_fild, "btnOrd_down");
  btnOrd_down->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
  parts->addWidget(OrdBox, 0, 0, 3, 1);
  parts->addWidget(btnOrd_up, 0, 1);
  parts->addWidget(btnOrd_down, 1, 1);
  row->addWidget(Ord_fild, 1);
  F_sortfi = Group(TabSheet3, "F_sortfi");
  auto* sortBy = new QVBoxLayout(F_sortfi);
  for (int i = 0; i < 2; ++i) {
    F_sortfiItems[i] = new QRadioButton(F_sortfi);
    F_sortfiItems[i]->setObjectName(QStringLiteral("F_sortfi%1").arg(i));
    sortBy->addWidget(F_sortfiItems[i]);
    // The clicked signal comes from the user's action and not from setChecked, so Execute and
    // MoveNamePart can set the buttons without coming back here. Settings.sortfi is kept current
    // because MoveNamePart starts from it.
    connect(F_sortfiItems[i], &QRadioButton::clicked, this, [this, i] { Settings.sortfi = i; });
  }
  sortBy->addStretch();
  row->addWidget(F_sortfi);
  page->addLayout(row);
  page->addStretch();
  PageControl1->addTab(TabSheet3, {});

  connect(OrdBox, &QListWidget::currentRowChanged, this, &TparDlg::UpdateMoveButtons);
  connect(btnOrd_up, &QPushButton::clicked, this, &TparDlg::btnOrd_upClick);
  connect(btnOrd_down, &QPushButton::clicked, this, &TparDlg::btnOrd_downClick);
}

// Tabs are addressed by index, so the numbers here must match the order in which the constructor
// creates the pages. The first argument of each call is the default text, the second its key.
void TparDlg::SetTexts() {
  setWindowTitle(Text("Настройка параметров", "cParamDialog", lsCommon));
  PageControl1->setTabText(0, Text("Вид", "cView", lsCommon));
  PageControl1->setTabText(1, Text("Общие", "cCommon", lsCommon));
  PageControl1->setTabText(2, Text("Сортировка", "cSort", lsPhoneBook));
  GroupBox2->setTitle(Text("Экспорт", "cExport", lsLogBook));
  for (QPushButton* reset : {btnResfild, btnRes, btnRes1}) reset->setText(Text("Сброс", "creset", lsCommon));
  gr_fild->setTitle(Text("Настройка полей", "cFieldsSetup", lsLogBook));
  fontbox->setTitle(Text("Шрифт", "capgbFont", lsLogBook));
  GroupBox1->setTitle(Text("Цвет фона", "cBkColor", lsCommon));
  RxLabel1->setText(Colon("Название", "capJName", lsLogBook));
  RxLabel2->setText(Colon("Размер", "capFontSize", lsCommon));
  for (QPushButton* change : {btnChen, btnChen1}) change->setText(Text("Изменить", "cbbEdit", lsCommon));
  Lrasd->setText(Text("Символ-разделитель", "capSepSign", lsLogBook));
  Lquot->setText(Text("Символ квотинга", "capQuoteSign", lsLogBook));
  f_firstline->setText(Text("Ввести названия полей в первую строку", "capcbFirstLine", lsCommon));
  f_redakt->setText(Text("Автоматически открыть ассоциированное приложение", "capcbRunExcel", lsLogBook));
  btnPr->setText(Text("Применить", "cApply", lsCommon));
  sort_reg->setText(Text("Учитывать регистр", "ccbCase", lsLogBook));
  delim->setText(Text("С учетом начальных символов, не являющихся алфавитно-цифровыми", "cS_Delim", lsPhoneBook));
  Ord_fild->setTitle(Text("Вид поля \"Имя\"", "cOordfild", lsPhoneBook));
  F_sortfi->setTitle(Text("Сортировать по:", "cFsortfild", lsPhoneBook));
  F_sortfiItems[0]->setText(Text("фамилии", "cLastnames", lsPhoneBook));
  F_sortfiItems[1]->setText(Text("имени", "cFirstnames", lsPhoneBook));
  btnOk->setText("OK");
  btnCancel->setText(Text("Отмена", "cCancel", lsCommon));
  TwoPhone->setText(Text("Hе откpывать несколько копий Спpавочника одновpеменно", "cTwo", lsPhoneBook));
  ClosePhone->setText(Text("Закрывать справочник после выбора получателя сообщения", "cClosePh", lsPhoneBook));
}

// Every control is loaded anew from View and Settings, so the dialog can be run again after the
// caller changes them.
bool TparDlg::Execute() {
  FillColumns();
  ShowFont();
  OrdBox->clear();
  for (const TNamePart& part : NamePartsOf(Settings.order, Settings.florder)) {
    // Letter f is the last name and i the first name; any other letter is taken as the middle
    // name. The letter is also the row's identity, from which Store rebuilds the order.
    const TRecordField field = part.letter == 'f' ? rfLastName : part.letter == 'i' ? rfFirstName : rfMiddleName;
    CheckItem(OrdBox, QString::fromStdString(FieldCaption(field)), part.letter, part.shown);
  }
  // Any stored value other than 1 counts as sorting by last names.
  F_sortfiItems[Settings.sortfi == 1 ? 1 : 0]->setChecked(true);
  f_rasd->setCurrentText(QString::fromStdString(Settings.delimiter));
  f_quot->setText(QString::fromStdString(Settings.quote));
  f_firstline->setChecked(Settings.nameLine);
  TwoPhone->setChecked(Settings.singleInstance);
  ClosePhone->setChecked(Settings.closeAfterPick);
  f_redakt->setChecked(Settings.openAfterExport);
  sort_reg->setChecked(Settings.caseSort);
  delim->setChecked(Settings.keepLeading);
  ShowColor();
  UpdateMoveButtons();
  PageControl1->setCurrentWidget(TabSheet2);
  CenterFormOverMain(this, parentWidget());
  return exec() == QDialog::Accepted;
}

void TparDlg::FillColumns() {
  // Adding rows emits itemChanged, whose handler would write half-built check states into
  // View.mask. The blocker silences only the list widget's own signals, including
  // currentRowChanged, so callers run UpdateMoveButtons themselves.
  const QSignalBlocker quiet(Fild_box);
  Fild_box->clear();
  for (const TColumnItem& column : ColumnItemsOf(View, captions_)) {
    // The identity is an index into captions_, so the constructor's captions must cover every
    // column of the view.
    std::string caption = captions_[static_cast<size_t>(column.identity)];
    // Leading spaces are dropped for display. A caption of spaces alone becomes empty, since erase
    // then runs to the end of the string.
    caption.erase(0, caption.find_first_not_of(' '));
    CheckItem(Fild_box, QString::fromStdString(caption), column.identity, column.shown);
  }
}

void TparDlg::ShowFont() {
  f_name->setText(QString::fromStdString(View.font.name));
  // The name label is drawn in the chosen font and so doubles as its sample.
  f_name->setFont(QFontOf(View.font));
  f_size->setText(QString::number(View.font.size));
}

void TparDlg::ShowColor() {
  // Psp1 fills its background from the Window role, so changing that one colour in a copy of the
  // palette is enough to show the swatch.
  QPalette palette = Psp1->palette();
  palette.setColor(QPalette::Window, QColorOf(View.color));
  Psp1->setPalette(palette);
}

// The buttons depend only on whether a row is selected. They stay enabled on the first and last
// rows, where MoveSelected refuses the step.
void TparDlg::UpdateMoveButtons() {
  const bool column = Fild_box->currentRow() >= 0;
  btnUp->setEnabled(column);
  btnDown->setEnabled(column);
  const bool part = OrdBox->currentRow() >= 0;
  btnOrd_up->setEnabled(part);
  btnOrd_down->setEnabled(part);
}

// Only the rows move here; the new order reaches View when Store reads them.
void TparDlg::MoveColumn(int step) { MoveSelected(Fild_box, step); }

void TparDlg::btnUpClick() { MoveColumn(-1); }
void TparDlg::btnDownClick() { MoveColumn(1); }

void TparDlg::btnResfildClick() {
  // The rows are rebuilt from the reset view, which discards moves not yet stored. The selection
  // goes with the old rows, so the move buttons are updated by hand.
  ResetColumns(View);
  FillColumns();
  UpdateMoveButtons();
}

void TparDlg::btnChenClick() {
  bool chosen = false;
  const QFont font = QFontDialog::getFont(&chosen, QFontOf(View.font), this, {}, QFontDialog::DontUseNativeDialog);
  // The returned font counts only if the user accepted; on cancel View.font stays untouched.
  if (!chosen) return;
  TakeQFont(font, View.font);
  ShowFont();
}

void TparDlg::btnResClick() {
  // The default name depends on the Windows version given to the constructor. Bold, italic,
  // underline and strikeout keep their values.
  View.font.name = kx::GetUIFontName(winVersion_);
  View.font.size = 8;
  ShowFont();
}

void TparDlg::btnChen1Click() {
  const QColor color = QColorDialog::getColor(QColorOf(View.color), this, {}, QColorDialog::DontUseNativeDialog);
  // A cancelled colour dialog returns an invalid colour, and the stored one is kept. Accepting
  // always stores a plain RGB value, even where a system colour was stored before.
  if (!color.isValid()) return;
  View.color = ColorRefOf(color);
  ShowColor();
}

void TparDlg::btnRes1Click() {
  View.color = 0xFFFFFF;
  ShowColor();
}

// A refused move leaves the sort choice alone. After a successful one, the letter now in the first
// row, the direction and the present choice decide the new sort field.
void TparDlg::MoveNamePart(int step) {
  if (!MoveSelected(OrdBox, step)) return;
  const char first = static_cast<char>(OrdBox->item(0)->data(kIdentityRole).toInt());
  Settings.sortfi = SortChoiceAfterMove(first, step < 0, Settings.sortfi);
  // Checking one button clears the other, as radio buttons with the same parent exclude each
  // other.
  F_sortfiItems[Settings.sortfi == 1 ? 1 : 0]->setChecked(true);
}

void TparDlg::btnOrd_upClick() { MoveNamePart(-1); }
void TparDlg::btnOrd_downClick() { MoveNamePart(1); }

void TparDlg::btnPrClick() {
  // Store has to come first, so that OnApply finds View and Settings up to date. The callback may
  // be left empty, and the dialog stays open either way.
  Store();
  if (OnApply) OnApply();
}

// Rows are read from top to bottom, so their position on screen becomes the stored order of
// columns and name parts.
void TparDlg::Store() {
  std::vector<TColumnItem> columns;
  for (int i = 0; i < Fild_box->count(); ++i)
    columns.push_back({Fild_box->item(i)->data(kIdentityRole).toInt(), Fild_box->item(i)->checkState() == Qt::Checked});
  // Sets the columns in View from the rows, both their order and which are shown; until here only
  // the mask followed the user.
  SetColumns(View, columns);
  std::vector<TNamePart> parts;
  for (int i = 0; i < OrdBox->count(); ++i)
    parts.push_back({static_cast<char>(OrdBox->item(i)->data(kIdentityRole).toInt()), OrdBox->item(i)->checkState() == Qt::Checked});
  SetNameParts(parts, Settings.order, Settings.florder);
  Settings.delimiter = f_rasd->currentText().toStdString();
  Settings.quote = f_quot->text().toStdString();
  Settings.nameLine = f_firstline->isChecked();
  Settings.openAfterExport = f_redakt->isChecked();
  Settings.caseSort = sort_reg->isChecked();
  Settings.keepLeading = delim->isChecked();
  Settings.singleInstance = TwoPhone->isChecked();
  Settings.closeAfterPick = ClosePhone->isChecked();
  // The radio buttons have the last word, which leaves sortfi at exactly 0 or 1.
  Settings.sortfi = F_sortfiItems[1]->isChecked() ? 1 : 0;
  const std::string file = kx::MainIni->FileName();
  // Only Settings goes to the file; View is left to the caller. A failed write is reported with
  // the file's name, and the working copies keep the new values.
  if (!WriteChangedSettings(file, Settings, kx::IsRussian))
    kx::ShowErrorMsg(kx::GetLangConst("Ошибка записи", "ErWrite", kx::lsMovraFax) + " " + file);
}

}  // namespace phonedesk
