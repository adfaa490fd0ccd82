/*
 * Builds the modal options dialog and edits two shared stores in place, the editor options and the
 * table of text classes. Qt signals drive it: a general box writes its option as it toggles, while
 * the colouring page writes into the selected class, or into all classes for the font, and then
 * colours the sample. Showing the dialog loads the controls and then copies the class table, and
 * Cancel puts that copy back. The recolour_ flag collects changes until OK or Apply passes them to
 * the owner through OnRecolour.
 */
#include "scripted/options_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

#include "scripted/editor_boxes.h"
#include "scripted/editor_settings.h"
#include "scripted/rich_edit.h"
#include "scripted/script_colouring.h"

namespace scripted {

namespace {

// Side of a grid cell in pixels. Painting and hit testing both use it, so the drawn cells and the
// clickable ones stay aligned.
constexpr int kCell = 25;

// Red sits in the low byte and blue in the third, the reverse of Qt's usual order: 0x0000FF gives
// pure red.
QColor ColourOf(uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

const char* const kSampleText =
    "; Comments\r\n[START]\r\n=mode 4 \"newmenu.wav\"\r\n=1231\r\ngoto \"SECTION 1\" 25\r\n;\r\n[SECTION 1]\r\n"
    "=mode 1 \"newmenu.wav\"\r\n;\r\n=0\r\nsend_voice \"NewVoi.wav\"\r\nwait_cmd 25\r\n";

// The box gets no text here and is only moved, so its size has to be set once a caption is there;
// SetCaptions does that with adjustSize.
QCheckBox* Box(QWidget* owner, const char* name, int x, int y) {
  auto* box = new QCheckBox(owner);
  box->setObjectName(name);
  box->move(x, y);
  return box;
}

}  // namespace

// --- TColorGrid --------------------------------------------------------------------------------

TColorGrid::TColorGrid(QWidget* owner) : QWidget(owner) {
  setObjectName("ColorGrid");
  setFixedSize(4 * kCell, 4 * kCell);
}

void TColorGrid::SetIndexes(int fore, int back) {
  fore_ = fore;
  back_ = back;
  update();
}

int TColorGrid::CellAt(QPoint point) const {
  // Tested before the division, because integer division rounds toward zero: x = -5 would
  // otherwise land in column 0.
  if (!rect().contains(point)) return -1;
  // Cells are numbered row by row. Point (60, 30) is in row 30 / 25 = 1 and column 60 / 25 = 2, so
  // cell 1 * 4 + 2 = 6.
  return point.y() / kCell * 4 + point.x() / kCell;
}

void TColorGrid::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  for (int i = 0; i < 16; ++i) {
    const QRect cell((i % 4) * kCell, (i / 4) * kCell, kCell, kCell);
    const QColor colour = ColourOf(GridColor(i));
    painter.fillRect(cell, colour);
    painter.setPen(Qt::gray);
    // A rectangle outline is drawn one pixel beyond its width and height, so it is shrunk by one
    // to stay inside the cell.
    painter.drawRect(cell.adjusted(0, 0, -1, -1));
    // "FG" and "BG" mark the chosen cells, in the colour that stands out on the cell.
    QString mark;
    if (i == fore_) mark += "FG";
    // One cell can hold both choices; the marks then stand on two lines instead of covering each
    // other.
    if (i == back_) mark += mark.isEmpty() ? "BG" : "\nBG";
    if (mark.isEmpty()) continue;
    painter.setPen(colour.lightness() > 128 ? Qt::black : Qt::white);
    QFont small = font();
    small.setPointSize(6);
    painter.setFont(small);
    painter.drawText(cell, Qt::AlignCenter, mark);
  }
}

void TColorGrid::mousePressEvent(QMouseEvent* event) {
  const int cell = CellAt(event->position().toPoint());
  if (cell < 0) return;
  // Other buttons leave through the return below, without a repaint or a notice. A click on the
  // cell already chosen still gives the notice.
  if (event->button() == Qt::LeftButton) fore_ = cell;
  else if (event->button() == Qt::RightButton) back_ = cell;
  else return;
  update();
  if (OnChange) OnChange();
}

// --- TOptionsForm ------------------------------------------------------------------------------

TOptionsForm::TOptionsForm(QWidget* owner) : QDialog(owner) {
  setObjectName("TOptionsForm");
  setModal(true);
  setFont(QFont(WindowFontName(), font().pointSize()));
  setFixedSize(420, 346);
  PageControl = new QTabWidget(this);
  PageControl->setObjectName("PageControl");
  PageControl->setGeometry(0, 0, 420, 313);
  TabSheet2 = new QWidget;
  TabSheet2->setObjectName("TabSheet2");
  TabSheet1 = new QWidget;
  TabSheet1->setObjectName("TabSheet1");
  PageControl->addTab(TabSheet2, QString());
  PageControl->addTab(TabSheet1, QString());
  BuildGeneralPage();
  BuildColouringPage();
  auto button = [this](const char* name, int x) {
    auto* b = new QPushButton(this);
    b->setObjectName(name);
    b->setGeometry(x, 320, 75, 22);
    // Qt makes dialog buttons auto-default, so a focused Cancel or Apply would take the Enter key.
    // With this off, Enter in the dialog stays with OkBtn, the default button.
    b->setAutoDefault(false);
    return b;
  };
  OkBtn = button("OkBtn", 181);
  CancelBtn = button("CancelBtn", 263);
  ApplyBtn = button("ApplyBtn", 344);
  OkBtn->setDefault(true);
  connect(OkBtn, &QPushButton::clicked, this, [this] {
    OkBtnClick();
    accept();
  });
  connect(ApplyBtn, &QPushButton::clicked, this, [this] { OkBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
  // Needs both pages built, since it writes to their controls and to the rows already in ListBox.
  // ColourSample below likewise needs Sample, and leaves recolour_ set until the first show clears
  // it.
  SetCaptions();
  ColourSample();
  // The stored index is clamped because the dialog has just two pages.
  PageControl->setCurrentIndex(std::clamp(Options().activePageIndex, 0, 1));
}

void TOptionsForm::BuildGeneralPage() {
  JustOneCBx = Box(TabSheet2, "JustOneCBx", 8, 8);
  GroupBox1 = new QGroupBox(TabSheet2);
  GroupBox1->setObjectName("GroupBox1");
  GroupBox1->setGeometry(8, 32, 398, 89);
  SaveSizeCBx = Box(GroupBox1, "SaveSizeCBx", 8, 24);
  AutoSaveFileCBx = Box(GroupBox1, "AutoSaveFileCBx", 8, 56);
  GroupBox2 = new QGroupBox(TabSheet2);
  GroupBox2->setObjectName("GroupBox2");
  GroupBox2->setGeometry(8, 128, 398, 145);
  SyntaxHLCBx = Box(GroupBox2, "SyntaxHLCBx", 8, 24);
  AddCommentCBx = Box(GroupBox2, "AddCommentCBx", 8, 56);
  AddPlayCbx = Box(GroupBox2, "AddPlayCbx", 8, 88);
  // Leaves room for the check mark alone. The caption is the separate Label4, which can wrap and
  // starts where the box ends, at 8 + 17 = 25.
  AddPlayCbx->setFixedSize(17, 25);
  Label4 = new QLabel(GroupBox2);
  Label4->setObjectName("Label4");
  Label4->setGeometry(25, 88, 366, 49);
  Label4->setWordWrap(true);
  Label4->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // A click on the caption toggles its box.
  Label4->installEventFilter(this);
  for (QCheckBox* box : {JustOneCBx, SaveSizeCBx, AutoSaveFileCBx, SyntaxHLCBx, AddCommentCBx, AddPlayCbx})
    box->adjustSize();
  AddPlayCbx->setFixedSize(17, 25);
  connect(JustOneCBx, &QCheckBox::toggled, this, [](bool on) { Options().justOne = on; });
  connect(SaveSizeCBx, &QCheckBox::toggled, this, [](bool on) { Options().autoSaveFormSize = on; });
  connect(AutoSaveFileCBx, &QCheckBox::toggled, this, [](bool on) { Options().autoSaveFile = on; });
  connect(AddCommentCBx, &QCheckBox::toggled, this, [](bool on) { Options().addComment = on; });
  connect(AddPlayCbx, &QCheckBox::toggled, this, [](bool on) { Options().addPlayCommand = on; });
  // Unlike the other general options, this one changes how the script looks, so it also requests a
  // recolouring at OK or Apply.
  connect(SyntaxHLCBx, &QCheckBox::toggled, this, [this](bool on) {
    Options().syntaxHighLight = on;
    recolour_ = true;
  });
}

void TOptionsForm::BuildColouringPage() {
  ListBox = new QListWidget(TabSheet1);
  ListBox->setObjectName("ListBox");
  ListBox->setGeometry(8, 10, 150, 97);
  ListBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Blank rows, one for each text class. They must exist before SetCaptions runs, because it
  // fetches row i and sets its text without checking for null. The row number is also the index
  // into TextClasses().
  for (int i = 0; i < kTextClassCount; ++i) ListBox->addItem(QString());
  BoldChBx = Box(TabSheet1, "BoldChBx", 166, 13);
  ItalicChBx = Box(TabSheet1, "ItalicChBx", 166, 37);
  UnderLineChBx = Box(TabSheet1, "UnderLineChBx", 166, 61);
  StrikeOutChBx = Box(TabSheet1, "StrikeOutChBx", 166, 85);
  ColorGrid = new TColorGrid(TabSheet1);
  ColorGrid->move(300, 10);
  Label1 = new QLabel(TabSheet1);
  Label1->setObjectName("Label1");
  Label1->move(12, 132);
  FontsNameCmb = new QComboBox(TabSheet1);
  FontsNameCmb->setObjectName("FontsNameCmb");
  FontsNameCmb->setGeometry(60, 128, 200, 22);
  Label2 = new QLabel(TabSheet1);
  Label2->setObjectName("Label2");
  Label2->move(272, 131);
  FontSizeCmb = new QComboBox(TabSheet1);
  FontSizeCmb->setObjectName("FontSizeCmb");
  FontSizeCmb->setGeometry(330, 128, 70, 22);
  FontSizeCmb->setEditable(true);
  FontSizeCmb->setInsertPolicy(QComboBox::NoInsert);
  // Points are stored times 20, so the upper limit of 1638 becomes a height of 32760.
  FontSizeCmb->lineEdit()->setValidator(new QIntValidator(1, 1638, FontSizeCmb));
  for (int size : {7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36}) FontSizeCmb->addItem(QString::number(size));
  Label3 = new QLabel(TabSheet1);
  Label3->setObjectName("Label3");
  Label3->setGeometry(8, 160, 398, 16);
  Label3->setAlignment(Qt::AlignHCenter);
  Sample = new TMyRichEdit(TabSheet1);
  Sample->setObjectName("Sample");
  Sample->setGeometry(8, 184, 394, 89);
  Sample->setReadOnly(true);
  Sample->setUndoRedoEnabled(false);
  Sample->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Sample->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Sample->SetLinesText(kSampleText);

  // The installed families, each once, sorted.
  QStringList families;
  for (const QString& family : QFontDatabase::families()) {
    // Names are cut before they are compared, so two families that share their first 31 characters
    // become one entry. The comparison looks only at the last name kept and so relies on equal
    // names being neighbours.
    const QString name = family.left(31);
    if (families.isEmpty() || families.last().compare(name, Qt::CaseInsensitive) != 0) families << name;
  }
  families.sort();
  FontsNameCmb->addItems(families);

  // Both signals lead to the same loader: currentRowChanged also covers the keyboard and
  // setCurrentRow, itemClicked a click on the row already current. A click on a new row loads it
  // twice, the second time with the same values.
  connect(ListBox, &QListWidget::itemClicked, this, [this] { ListBoxClick(); });
  connect(ListBox, &QListWidget::currentRowChanged, this, [this] { ListBoxClick(); });
  const std::pair<QCheckBox*, uint32_t> styles[] = {
      {BoldChBx, kMaskBold}, {ItalicChBx, kMaskItalic}, {UnderLineChBx, kMaskUnderline}, {StrikeOutChBx, kMaskStrikeOut}};
  for (const auto& [box, bit] : styles)
    connect(box, &QCheckBox::toggled, this, [this, bit](bool on) { StyleChanged(bit, on); });
  // A class holds the palette index and the colour made from it, and both must be written
  // together: the grid shows the index, CharFormatOf uses the colour. Either mouse button rewrites
  // both pairs.
  ColorGrid->OnChange = [this] {
    TextClassFormat& c = Selected();
    c.foreIndex = static_cast<uint8_t>(ColorGrid->ForegroundIndex());
    c.crTextColor = GridColor(c.foreIndex);
    c.backIndex = static_cast<uint8_t>(ColorGrid->BackgroundIndex());
    c.crBackColor = GridColor(c.backIndex);
    ColourSample();
  };
  // The face goes to all classes, not just the selected one. The activated signal comes only from
  // a user's choice, so selecting a face from code does not start this.
  connect(FontsNameCmb, &QComboBox::activated, this, [this] {
    for (TextClassFormat& c : TextClasses()) SetFaceName(c, FontsNameCmb->currentText().toStdString());
    ColourSample();
  });
  // Connected after the list is filled: the first item added to an empty combo box becomes current
  // and changes the edit text, which would have set every class to 7 points.
  connect(FontSizeCmb, &QComboBox::editTextChanged, this, [this] { FontSizeChanged(); });
}

// Runs in the constructor and again at each show, so the captions are requested anew whenever the
// dialog appears.
void TOptionsForm::SetCaptions() {
  setWindowTitle(Tx("Настройка", "cSetup", "[common]"));
  PageControl->setTabText(0, Tx("Общие", "cCommon", "[common]"));
  PageControl->setTabText(1, Tx("Вид", "TabSheet1Caption", "[scripted]"));
  JustOneCBx->setText(Tx("Запускать только одну копию программы", "JustOneCBxCaption", "[scripted]"));
  GroupBox1->setTitle(Tx("Автосохранение", "GroupBox1Caption", "[scripted]"));
  SaveSizeCBx->setText(Tx("Положение и размер окна", "SaveSizeCBxCaption", "[scripted]"));
  AutoSaveFileCBx->setText(Tx("Редактируемый файл", "AutoSaveFileCBxCaption", "[scripted]"));
  GroupBox2->setTitle(Tx("Редактор", "GroupBox2Caption", "[scripted]"));
  SyntaxHLCBx->setText(Tx("Подсветка синтаксиса", "SyntaxHLCBxCaption", "[scripted]"));
  AddCommentCBx->setText(Tx("Автоматически добавлять комментарии", "AddCommentCBxCaption", "[scripted]"));
  Label4->setText(Tx("Автоматически добавлять операцию воспроизведения соответствующего голосового сообщения при добавлении операций", "cAddReplic", "[scripted]"));
  BoldChBx->setText(Tx("Жирный", "BoldChBxCaption", "[scripted]"));
  ItalicChBx->setText(Tx("Курсив", "ItalicChBxCaption", "[scripted]"));
  UnderLineChBx->setText(Tx("Подчеркнутый", "UnderLineChBxCaption", "[scripted]"));
  StrikeOutChBx->setText(Tx("Зачеркнутый", "StrikeOutChBxCaption", "[scripted]"));
  Label1->setText(Tx("Шрифт", "capgbFont", "[logbook]"));
  Label2->setText(Tx("Размер", "capFontSize", "[common]"));
  Label3->setText(Tx("Пример", "clbFBNCap", "[movrafax]"));
  OkBtn->setText(Tx("OK", "cOK", "[common]"));
  CancelBtn->setText(Tx("Отмена", "cCancel", "[common]"));
  ApplyBtn->setText(Tx("Применить", "cApply", "[common]"));
  for (int i = 0; i < kTextClassCount; ++i) ListBox->item(i)->setText(QString::fromStdString(Text(TextClassCaption(i))));
  // These controls were placed with move() alone, so they must be fitted to their new text.
  // AddPlayCbx is left out because its size is fixed.
  for (QWidget* w : std::initializer_list<QWidget*>{JustOneCBx, SaveSizeCBx, AutoSaveFileCBx, SyntaxHLCBx, AddCommentCBx,
                                                     BoldChBx, ItalicChBx, UnderLineChBx, StrikeOutChBx, Label1, Label2})
    w->adjustSize();
}

// Returns a reference into the shared table, so writing through it changes the live class. With no
// current row, currentRow() is -1 and the clamp yields class 0.
TextClassFormat& TOptionsForm::Selected() {
  return TextClasses()[std::clamp(ListBox->currentRow(), 0, kTextClassCount - 1)];
}

void TOptionsForm::showEvent(QShowEvent* event) {
  // The signal is sent only when the row really changes. Going to 1 first makes sure that the move
  // to 0 loads the controls, even if row 0 was current already.
  ListBox->setCurrentRow(1);
  ListBox->setCurrentRow(0);
  {
    // Without the blockers, a box changed by setChecked would run its toggled handler and write to
    // the options while they are being read. They end with this scope, so later clicks work
    // normally.
    const QSignalBlocker blockers[] = {QSignalBlocker(JustOneCBx), QSignalBlocker(SaveSizeCBx),
                                       QSignalBlocker(AutoSaveFileCBx), QSignalBlocker(SyntaxHLCBx),
                                       QSignalBlocker(AddCommentCBx), QSignalBlocker(AddPlayCbx)};
    const TEditorOptions& o = Options();
    AddCommentCBx->setChecked(o.addComment);
    SaveSizeCBx->setChecked(o.autoSaveFormSize);
    JustOneCBx->setChecked(o.justOne);
    SyntaxHLCBx->setChecked(o.syntaxHighLight);
    AutoSaveFileCBx->setChecked(o.autoSaveFile);
    AddPlayCbx->setChecked(o.addPlayCommand);
  }
  // Must follow the row changes above, because ListBoxClick sets the flag; otherwise OK would
  // recolour the script with nothing changed.
  recolour_ = false;
  // A full copy, taken after the controls are loaded, since loading may add style bits to a
  // class's mask. Apply does not renew it, so Cancel still returns to the classes as they were at
  // show.
  restorePoint_ = TextClasses();
  SetCaptions();
  QDialog::showEvent(event);
}

void TOptionsForm::hideEvent(QHideEvent* event) {
  // Remembered on every hide, whichever button closed the dialog; the constructor opens the next
  // dialog on this page.
  Options().activePageIndex = PageControl->currentIndex();
  QDialog::hideEvent(event);
}

void TOptionsForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    // QDialog's own Escape handling would only reject, leaving the edited classes in place; this
    // route restores them first.
    CancelBtnClick();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool TOptionsForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Label4 && event->type() == QEvent::MouseButtonRelease) {
    // toggle() sends the box's signal, so the option is written just as if the box itself had been
    // clicked.
    AddPlayCbx->toggle();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TOptionsForm::ListBoxClick() {
  // Taken as a copy because the setChecked calls below can run StyleChanged, which writes to this
  // same class while it is being shown.
  const TextClassFormat c = Selected();
  ColorGrid->SetIndexes(c.foreIndex, c.backIndex);
  // A style box that changes here rewrites its bit as a click would, adding it to the mask.
  BoldChBx->setChecked(c.dwEffects & kMaskBold);
  ItalicChBx->setChecked(c.dwEffects & kMaskItalic);
  UnderLineChBx->setChecked(c.dwEffects & kMaskUnderline);
  StrikeOutChBx->setChecked(c.dwEffects & kMaskStrikeOut);
  {
    // Without these, showing a size would run FontSizeChanged and give the selected class's size
    // to every class.
    const QSignalBlocker blockNames(FontsNameCmb);
    const QSignalBlocker blockSizes(FontSizeCmb);
    // A face the system does not have is still the class's: it is listed so that it shows.
    const QString face = QString::fromStdString(FaceName(c));
    if (!face.isEmpty() && FontsNameCmb->findText(face, Qt::MatchFixedString) < 0) FontsNameCmb->insertItem(0, face);
    FontsNameCmb->setCurrentIndex(FontsNameCmb->findText(face, Qt::MatchFixedString));
    // Heights are in twentieths of a point: 200 selects "10". A height of 210 is no whole size,
    // and 260 gives 13, which is not listed, so both leave the field blank.
    const int size = FontSizeCmb->findText(QString::number(c.yHeight / 20));
    FontSizeCmb->setCurrentIndex(c.yHeight % 20 == 0 ? size : -1);
    if (FontSizeCmb->currentIndex() < 0) FontSizeCmb->setEditText(QString());
  }
  recolour_ = true;
}

void TOptionsForm::StyleChanged(uint32_t bit, bool on) {
  TextClassFormat& c = Selected();
  c.dwEffects = on ? (c.dwEffects | bit) : (c.dwEffects & ~bit);
  // The mask bit is set when a style is switched off too. CharFormatOf skips unmasked attributes,
  // so without it text already bold would stay bold.
  c.dwMask |= bit;
  ColourSample();
}

void TOptionsForm::FontSizeChanged() {
  const QString text = FontSizeCmb->currentText();
  // An empty field, as when the user clears it to type anew, keeps the last size. Typing "12"
  // applies each step: height 20 after the "1", then 240.
  if (text.isEmpty()) return;
  bool number = false;
  const int points = text.toInt(&number);
  if (!number) return;
  for (TextClassFormat& c : TextClasses()) c.yHeight = points * 20;
  ColourSample();
}

void TOptionsForm::ColourSample() {
  // One repaint for the whole change.
  Sample->SetRedraw(false);
  ColourScript(*Sample, nullptr, 0, Sample->TextLength(), TextClasses(), TColouring{});
  // Must follow the colouring on every path, or the sample would stay frozen. Only the sample is
  // repainted here; the flag below leaves the script itself for OK or Apply.
  Sample->SetRedraw(true);
  recolour_ = true;
}

void TOptionsForm::OkBtnClick() {
  // The owner may have set no callback, and calling an empty std::function throws. The flag is not
  // cleared here, only at the next show.
  if (recolour_ && OnRecolour) OnRecolour();
}

void TOptionsForm::CancelBtnClick() {
  TextClasses() = restorePoint_;
  reject();
}

}  // namespace scripted
