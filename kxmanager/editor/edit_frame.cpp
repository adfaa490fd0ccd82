/*
 * Runs the page editor inside the manager's window: it builds the actions, tool panel and page
 * view and ties them to TPageEditor, which holds page, selection and undo. Mouse events reach the
 * editor first and then, through hooks, the frame, which handles keys, cover page fields, the text
 * label and status readouts. EnterWith turns edit mode on for a loaded or new page;
 * ActionEndEditExecute turns it off after asking to save. Saving goes through WriteTo, which
 * leaves the viewer's document record to its callers. UpdateActions must follow changes of mode,
 * selection or undo.
 */
#include "kxmanager/editor/edit_frame.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <vector>

#include "client/common/lang_qt.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "kxmanager/action_texts.h"
#include "kxmanager/editor/editor_readouts.h"
#include "kxmanager/editor/font_form.h"
#include "kxmanager/editor/new_fax_form.h"
#include "kxmanager/editor/rotate_flip_form.h"
#include "kxmanager/editor/stamp_loader.h"
#include "kxmanager/editor/stretch_form.h"
#include "client/common/paths.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/data_folders.h"
#include "kxmanager/manager_libraries.h"
#include "kxmanager/page_viewer.h"
#include "kxmanager/page_writer.h"
#include "platform/gdi/bitmap.h"

namespace kxmanager {

using kx::LangText;

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The tool buttons: object name, caption and hint keys and their defaults.
struct TToolButton {
  // Doubles as the button's id in tools_, so a click delivers the tool itself and
  // tools_->button(tool) finds the button.
  int tool;
  const char* name;
  const char* def;
  const char* key;
  int section;
  const char* hintDef;
  const char* hintKey;
  int hintSection;
};
// The order here is the order of the rows in the tool panel. SetLanguageTexts walks the same
// table, so a new tool needs one entry for both its button and its texts.
constexpr TToolButton kToolButtons[] = {
    {dtPen, "sbPen", "Карандаш", "cPen", kx::lsManager, "Рисование от руки", "cPenHint", kx::lsManager},
    {dtLine, "sbLine", "Линия", "cLine", kx::lsManager, "Прямая линия", "cLineHint", kx::lsManager},
    {dtRect, "sbRect", "Прямоугольник", "cRect", kx::lsManager, "Прямоугольник", "cRectHint", kx::lsManager},
    {dtRound, "sbRound", "Эллипс", "cEllipse", kx::lsManager, "Эллипс", "cEllipseHint", kx::lsManager},
    {dtRoundRect, "sbRoundRect", "Скругленный прямоугольник", "cRoundRect", kx::lsManager, "Прямоугольник со скругленными углами", "cRoundRectHint", kx::lsManager},
    {dtFill, "sbFill", "Заливка", "cFill", kx::lsManager, "Заливка замкнутой области", "cFillHint", kx::lsManager},
    {dtEraser, "sbEraser", "Ластик", "cEraser", kx::lsManager, "Стирание части изображения", "cEraserHint", kx::lsManager},
    {dtText, "sbText", "Надпись", "cLabel", kx::lsManager, "Текстовая надпись", "cLabelHint", kx::lsManager},
    {dtSelection, "sbSelection", "Выделение", "cSelect", kx::lsManager, "Выделение части изображения", "cSelectHint", kx::lsManager},
    {dtInsert, "sbInsert", "Рисунок", "cPicture", kx::lsManager, "Вставить рисунок из файла", "cPictureHint", kx::lsManager},
    {dtStamp, "sbStamp", "Печать", "cStamp", kx::lsManager, "Поставить печать или подпись", "cStampHint", kx::lsManager},
};

// The zoom items of ecbScale2.
constexpr const char* kZoomItems[kEditZoomSteps] = {"100%", "50%", "25%", "12%", "6%"};

// The colours of the colour page's grid: the system's 16.
constexpr QRgb kGridColors[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080,
                                  0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// A square of colour that takes the left button as pen and the right as brush.
class TColorSquare : public QFrame {
 public:
  TColorSquare(QRgb color, std::function<void(QRgb, bool pen)> chosen, QWidget* parent)
      : QFrame(parent), color_(color), chosen_(std::move(chosen)) {
    setFrameShape(QFrame::Box);
    setFixedSize(18, 18);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor::fromRgb(color));
    setPalette(p);
  }

 protected:
  // Anything but the right button counts as the pen, the middle button included.
  void mousePressEvent(QMouseEvent* event) override { chosen_(color_, event->button() != Qt::RightButton); }

 private:
  QRgb color_;
  std::function<void(QRgb, bool)> chosen_;
};

// Works on a copy of the palette, since the widget hands its own out read-only. The colour shows
// only on a frame with autoFillBackground set, as CreateControls does for both shapes.
void ShowColor(QFrame* shape, QRgb color) {
  QPalette p = shape->palette();
  p.setColor(QPalette::Window, QColor::fromRgb(color));
  shape->setPalette(p);
}

}  // namespace

// ---- the page widget ------------------------------------------------------------------------------

TEditImage::TEditImage(TPageEditor& editor, QWidget* parent) : QWidget(parent), editor_(editor) {
  // Mouse tracking brings moves without a pressed button, which the status readout and the field
  // cursor need. The opaque attribute stops Qt from clearing the background first, so paintEvent
  // has to cover the widget itself; it can because SyncSize keeps the widget as large as the
  // display picture.
  setObjectName("EditImage");
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// A widget cannot follow an empty picture, so 1 x 1 stands for no page. The size is fixed so that
// the scroll area shows scroll bars instead of stretching the page.
void TEditImage::SyncSize() {
  const QSize size = editor_.Display.isNull() ? QSize(1, 1) : editor_.Display.size();
  if (this->size() != size) setFixedSize(size);
  update();
}

// The order is the stacking: the page lowest, the editor's overlay above it, and what PaintMore
// draws, the cover page fields, on top.
void TEditImage::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!editor_.Display.isNull()) painter.drawImage(0, 0, editor_.Display);
  editor_.PaintOverlay(painter);
  if (PaintMore) PaintMore(painter);
}

// The editor handles the press before the hook does, so Pressed sees the editor's state after the
// press. Focus is taken for any button, as the arrow keys work on the page only while it has
// focus.
void TEditImage::mousePressEvent(QMouseEvent* event) {
  setFocus();
  if (event->button() != Qt::LeftButton) return;
  editor_.MouseDown(event->position().toPoint(), event->modifiers() & Qt::ShiftModifier,
                    event->modifiers() & Qt::ControlModifier);
  if (Pressed) Pressed(event->position().toPoint());
}

void TEditImage::mouseMoveEvent(QMouseEvent* event) {
  editor_.MouseMove(event->position().toPoint(), event->modifiers() & Qt::ShiftModifier,
                    event->modifiers() & Qt::ControlModifier);
  if (PointerMoved) PointerMoved(event->position().toPoint());
}

void TEditImage::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  editor_.MouseUp(event->position().toPoint(), event->modifiers() & Qt::ShiftModifier,
                  event->modifiers() & Qt::ControlModifier);
  if (Released) Released(event->position().toPoint());
}

// Key events arrive accepted, so a handler that does not want a key must call ignore(), as
// EditKeyDown does; only then does the base class get it.
void TEditImage::keyPressEvent(QKeyEvent* event) {
  if (KeyPressed) KeyPressed(event);
  if (!event->isAccepted()) QWidget::keyPressEvent(event);
}

// QWidget::event would use Tab to move the focus to another widget. While fields are edited Tab
// has to step through them, so it is taken out before that happens; with the picture tools the
// usual behaviour stays.
bool TEditImage::event(QEvent* event) {
  if (event->type() == QEvent::KeyPress && !editor_.PictureTools) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      keyPressEvent(key);
      return true;
    }
  }
  return QWidget::event(event);
}

void TEditImage::keyReleaseEvent(QKeyEvent* event) {
  if (KeyReleased) KeyReleased(event);
  QWidget::keyReleaseEvent(event);
}

// ---- the frame ------------------------------------------------------------------------------------

TEditFrame::TEditFrame(TPageViewer& viewer, QWidget* window, QWidget* parent) : QWidget(parent), viewer_(viewer) {
  // The order matters: the tool bar in CreateControls adds the actions made by CreateActions, and
  // SetLanguageTexts needs the buttons of both.
  setObjectName("EditFrame");
  CreateActions(window);
  CreateControls();
  // The check covers changes reported before CreateControls has made the page widget. The widget
  // is resized before the actions are updated, so the page is shown at its new size whatever the
  // change was.
  Editor.Changed = [this] {
    if (!EditImage) return;
    EditImage->SyncSize();
    UpdateActions();
  };
  // The dialogs are held as replaceable functions. The contract is the same for each: false means
  // cancelled and leaves the argument as it was, true means the argument or form holds the user's
  // choice.
  AskSaveAsName = [this](std::string& path) {
    const QString filter = IsCoverPage ? LangText("Шаблон титульного листа", "cNewCoverPage", kx::lsManager) + " (*.kxc)"
                                       : LangText("Формат TIFF (LZW)", "cTiffLZW", kx::lsManager) + " (*.tif)";
    const QString chosen = QFileDialog::getSaveFileName(this, LangText("Сохранить как", "cSaveAs", kx::lsCommon),
                                                        Q(path), filter, nullptr, QFileDialog::DontUseNativeDialog);
    if (chosen.isEmpty()) return false;
    path = chosen.toStdString();
    return true;
  };
  RunNewFaxForm = [](TNewFaxForm& form) { return form.exec() == QDialog::Accepted; };
  RunFontForm = [](TFontForm& form) { return form.exec() == QDialog::Accepted; };
  RunColorDialog = [this](QColor& colour) {
    const QColor chosen = QColorDialog::getColor(colour, this);
    if (!chosen.isValid()) return false;
    colour = chosen;
    return true;
  };
  // The clipboard can be filled by another program at any time, and Paste is enabled only while it
  // holds a picture.
  connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] { UpdateActions(); });
  SetLanguageTexts();
  UpdateActions();
}

// The destructor's body runs before members and child widgets go, so the loader is stopped while
// everything in the frame still exists.
TEditFrame::~TEditFrame() { StopStampLoader(); }

// The actions belong to the window and are added to it, not to the frame, so that their shortcuts
// work while the frame is hidden; F4 has to start the editor from the viewer. The object names are
// a contract as well: SetEditMenus looks actions up by them, and one it does not find is silently
// passed over.
void TEditFrame::CreateActions(QWidget* window) {
  auto action = [&](const char* name, QKeySequence key = {}) {
    auto* a = new QAction(window);
    a->setObjectName(name);
    if (!key.isEmpty()) a->setShortcut(key);
    window->addAction(a);
    return a;
  };
  ActionSwitchToEdit = action("ActionSwitchToEdit", QKeySequence(Qt::Key_F4));
  ActionEndEdit = action("ActionEndEdit", QKeySequence(Qt::Key_F3));
  ActionNewFax = action("ActionNewFax", QKeySequence(Qt::CTRL | Qt::Key_N));
  ActionNewCoverPage = action("mmNewCoverPage");
  // The New button drops down the two kinds of new document.
  ActionNewDoc = action("ActionNewDoc");
  pmNewDoc = new QMenu(window);
  pmNewDoc->setObjectName("pmNewDoc");
  pmNewDoc->addAction(ActionNewFax);
  pmNewDoc->addAction(ActionNewCoverPage);
  ActionNewDoc->setMenu(pmNewDoc);
  ActionNewDoc->setIcon(window->style()->standardIcon(QStyle::SP_FileIcon));
  ActionNewDoc->setIconVisibleInMenu(false);
  ActionFaxOptions = action("ActionFaxOptions");
  ActionUndo = action("ActionUndo", QKeySequence(Qt::CTRL | Qt::Key_Z));
  ActionRedo = action("ActionRedo", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
  // The edit-mode shortcuts come with the mode (the view mode gives Ctrl+S and Del to others).
  ActionSaveFax = action("ActionSaveFax");
  ActionSaveAs = action("ActionSaveAs");
  ActionImageCut = action("ActionImageCut");
  ActionImageCopy = action("ActionImageCopy");
  ActionImagePast = action("ActionImagePast");
  ActionRotate = action("ActionRotate");
  ActionStretch = action("ActionStretch");
  ActionCorrect = action("ActionCorrect");
  connect(ActionSwitchToEdit, &QAction::triggered, this, [this] { ActionSwitchToEditExecute(); });
  connect(ActionEndEdit, &QAction::triggered, this, [this] { ActionEndEditExecute(); });
  connect(ActionNewFax, &QAction::triggered, this, [this] { ActionNewFaxExecute(); });
  connect(ActionNewCoverPage, &QAction::triggered, this, [this] { ActionNewCoverPageExecute(); });
  connect(ActionFaxOptions, &QAction::triggered, this, &TEditFrame::ActionFaxOptionsExecute);
  connect(ActionUndo, &QAction::triggered, this, [this] {
    // The undo state is read again after each step, because one step can use up the last undo and
    // make a redo possible.
    Editor.ActionUndo();
    UpdateActions();
  });
  connect(ActionRedo, &QAction::triggered, this, [this] {
    Editor.ActionRedo();
    UpdateActions();
  });
  connect(ActionSaveFax, &QAction::triggered, this, [this] { ActionSaveFaxExecute(); });
  connect(ActionSaveAs, &QAction::triggered, this, [this] { ActionSaveAsExecute(); });
  connect(ActionImageCut, &QAction::triggered, this, &TEditFrame::ActionImageCutExecute);
  connect(ActionImageCopy, &QAction::triggered, this, &TEditFrame::ActionImageCopyExecute);
  connect(ActionImagePast, &QAction::triggered, this, &TEditFrame::ActionImagePastExecute);
  connect(ActionRotate, &QAction::triggered, this, &TEditFrame::ActionRotateExecute);
  connect(ActionStretch, &QAction::triggered, this, &TEditFrame::ActionStretchExecute);
  connect(ActionCorrect, &QAction::triggered, this, &TEditFrame::ActionCorrectExecute);
}

// Builds the frame from top to bottom: tool bar, the hidden row of stamps, then the tool panel
// beside the scrolled page. Captions stay empty or hold signs only; SetLanguageTexts fills them,
// finding many of the widgets by object name. The hooks of the page widget are set near the end.
void TEditFrame::CreateControls() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  EditToolBar = new QToolBar(this);
  EditToolBar->setObjectName("EditToolBar");
  auto* Panel8 = new QWidget(EditToolBar);
  Panel8->setObjectName("Panel8");
  auto* zoom = new QHBoxLayout(Panel8);
  zoom->setContentsMargins(10, 0, 5, 0);
  auto* lbCScale2 = new QLabel(Panel8);
  lbCScale2->setObjectName("lbCScale2");
  zoom->addWidget(lbCScale2);
  ecbScale2 = new QComboBox(Panel8);
  ecbScale2->setObjectName("ecbScale2");
  // The position in the list is the editor's zoom index, so the items must stay in the order of
  // the zoom steps.
  for (const char* item : kZoomItems) ecbScale2->addItem(item);
  zoom->addWidget(ecbScale2);
  zoom->addSpacing(10);
  auto* lbMetric = new QLabel(Panel8);
  lbMetric->setObjectName("lbMetric");
  zoom->addWidget(lbMetric);
  Metric2CBx = new QComboBox(Panel8);
  Metric2CBx->setObjectName("Metric2CBx");
  // Three empty items, since setItemText can fill only items that exist. SetLanguageTexts names
  // them by the ruPixels, ruInches and ruMillimetres indexes, which therefore have to lie within
  // 0..2.
  for (int i = 0; i < 3; ++i) Metric2CBx->addItem(QString());
  // The stretch form keeps percent (3) in the same key: the tool bar shows it as millimetres.
  const int metric = kx::ReadIniInteger("View", "Metric2", ruMillimetres);
  Metric2CBx->setCurrentIndex(metric >= 0 && metric <= 2 ? metric : ruMillimetres);
  zoom->addWidget(Metric2CBx);
  connect(Metric2CBx, &QComboBox::activated, this, [this] {
    // Only a unit the user picked here is written back on leaving. Otherwise a stored percent,
    // shown here as millimetres, would be overwritten just by opening and closing the editor.
    metricChosen_ = true;
    ShowImageSize();
    EditImage->setFocus();
  });
  EditToolBar->addWidget(Panel8);
  for (QAction* a : {ActionNewDoc, ActionFaxOptions, ActionSaveFax, ActionUndo, ActionRedo, ActionImageCut, ActionImageCopy, ActionImagePast,
                     ActionRotate, ActionStretch, ActionCorrect, ActionEndEdit})
    EditToolBar->addAction(a);
  ShowNewDocMenu(EditToolBar, "tbNewDoc");
  connect(ecbScale2, &QComboBox::activated, this, [this](int index) { SetZoomIndex(index); });
  column->addWidget(EditToolBar);
  auto* stamps = new QScrollArea(this);
  stamps->setObjectName("StampsScroller");
  stamps->setWidgetResizable(true);
  stamps->setFixedHeight(92);
  StampBar = new QWidget(stamps);
  StampBar->setObjectName("StampBar");
  auto* stampRow = new QHBoxLayout(StampBar);
  stampRow->setContentsMargins(2, 2, 2, 2);
  stampRow->addStretch(1);
  stamps->setWidget(StampBar);
  StampsScroller = stamps;
  StampsScroller->hide();
  column->addWidget(StampsScroller);

  auto* row = new QHBoxLayout;
  row->setSpacing(0);
  column->addLayout(row, 1);
  EditPanel = new QWidget(this);
  EditPanel->setObjectName("EditPanel");
  EditPanel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  auto* panel = new QVBoxLayout(EditPanel);
  panel->setContentsMargins(4, 4, 4, 4);
  SwitchPanel = new QWidget(EditPanel);
  SwitchPanel->setObjectName("SwitchPanel");
  auto* switches = new QHBoxLayout(SwitchPanel);
  switches->setContentsMargins(0, 0, 0, 4);
  auto* switchGroup = new QButtonGroup(this);
  for (const char* name : {"sbImage", "sbFields"}) {
    auto* b = new QToolButton(SwitchPanel);
    b->setObjectName(name);
    b->setCheckable(true);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The third letter tells the two names apart: "sbImage" gives id 1 and starts checked,
    // "sbFields" gives id 0. The id is what sbImageClick receives, so 1 means the picture tools.
    switchGroup->addButton(b, name[2] == 'I');
    switches->addWidget(b);
  }
  connect(switchGroup, &QButtonGroup::idClicked, this, [this](int pictures) { sbImageClick(pictures); });
  SwitchPanel->hide();
  panel->addWidget(SwitchPanel);
  FiledsPanel = new QWidget(EditPanel);
  FiledsPanel->setObjectName("FiledsPanel");
  auto* fieldColumn = new QVBoxLayout(FiledsPanel);
  fieldColumn->setContentsMargins(0, 0, 0, 0);
  fieldColumn->setSpacing(2);
  struct TFieldButton {
    const char* name;
    uint32_t kind;
  };
  const TFieldButton fieldButtons[] = {{"sbToName", kx::cfkAddressee},  {"sbToComp", kx::cfkDestination},
                                       {"sbFrom", kx::cfkSender},       {"sbFromFax", kx::cfkOwnFaxId},
                                       {"sbAddTel", kx::cfkFaxNumber},  {"sbDate", kx::cfkDate},
                                       {"sbTime", kx::cfkTime},         {"sbPageNum", kx::cfkPageCount},
                                       {"sbPageCur", kx::cfkPageNumber}, {"sbComment", kx::cfkMemo}};
  for (const TFieldButton& f : fieldButtons) {
    auto* b = new QToolButton(FiledsPanel);
    b->setObjectName(f.name);
    // SetLanguageTexts reads this property to find the caption, and it also marks the button as a
    // field button among the others in the panel.
    b->setProperty("fieldKind", f.kind);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The kind is copied into the handler because the loop's reference is gone by the time of a
    // click.
    connect(b, &QToolButton::clicked, this, [this, kind = f.kind] { AddFieldClick(kind); });
    fieldColumn->addWidget(b);
  }
  auto* sbFont = new QToolButton(EditPanel);
  sbFont->setObjectName("sbFont");
  sbFont->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(sbFont, &QToolButton::clicked, this, &TEditFrame::sbFontClick);
  FieldText = new QPlainTextEdit(FiledsPanel);
  FieldText->setObjectName("FieldText");
  FieldText->setFixedHeight(90);
  connect(FieldText, &QPlainTextEdit::textChanged, this, [this] {
    // Only text typed by the user counts. When code fills the box for another field, the box has
    // no focus, and neither that field nor the saved state is touched. A selection of -1 means
    // there is no field to write to.
    if (Layout.Selected < 0 || !FieldText->hasFocus()) return;
    Layout.Fields[static_cast<size_t>(Layout.Selected)].text = FieldText->toPlainText().toStdString();
    Editor.EditSaved = false;
    EditImage->update();
  });
  // The selected field's background: transparent or filled with its back colour.
  auto* transparency = new QHBoxLayout;
  transparency->setSpacing(1);
  auto* fieldTransp = new QButtonGroup(this);
  sbFieldTransp = new QToolButton(FiledsPanel);
  sbFieldTransp->setObjectName("sbFieldTransp");
  sbFieldTransp->setText("▣");
  sbFieldNotTransp = new QToolButton(FiledsPanel);
  sbFieldNotTransp->setObjectName("sbFieldNotTransp");
  sbFieldNotTransp->setText("■");
  for (QToolButton* b : {sbFieldTransp, sbFieldNotTransp}) {
    b->setCheckable(true);
    fieldTransp->addButton(b);
    transparency->addWidget(b);
  }
  sbFieldTransp->setChecked(true);
  transparency->addStretch(1);
  connect(fieldTransp, &QButtonGroup::buttonClicked, this,
          [this](QAbstractButton* b) { sbFieldTranspClick(b == sbFieldTransp); });
  fieldColumn->addLayout(transparency);
  fieldColumn->addWidget(FieldText);
  FiledsPanel->hide();
  panel->addWidget(FiledsPanel);
  panel->addWidget(sbFont);
  auto* ToolsPanel = new QWidget(EditPanel);
  ToolsPanel->setObjectName("ToolsPanel");
  auto* grid = new QGridLayout(ToolsPanel);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(2);
  tools_ = new QButtonGroup(this);
  int i = 0;
  for (const TToolButton& t : kToolButtons) {
    auto* b = new QToolButton(ToolsPanel);
    b->setObjectName(t.name);
    b->setCheckable(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    tools_->addButton(b, t.tool);
    grid->addWidget(b, i, 0);
    ++i;
  }
  connect(tools_, &QButtonGroup::idClicked, this, [this](int tool) { sbToolsClick(tool); });
  panel->addWidget(ToolsPanel);

  // Makes an empty row in the panel, stores it in the caller's member through the reference and
  // returns its layout. The rows appear in the order of the calls, and ArrangeToolOptions later
  // shows or hides each one as a whole.
  auto styleRow = [&](const char* name, QWidget*& holder) {
    holder = new QWidget(EditPanel);
    holder->setObjectName(name);
    auto* l = new QHBoxLayout(holder);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(1);
    panel->addWidget(holder);
    return l;
  };
  // A row of check buttons, one of them down: id, object name and mark of each.
  struct TRowButton {
    int id;
    QString name, mark;
  };
  // Returns the group, so the caller can connect its clicks at once with the ids given in the
  // list. Checking the button `down` sends no idClicked, so the editor is not told; `down` has to
  // agree with the value the editor starts with.
  auto buttonRow = [&](const char* name, QWidget*& holder, const std::vector<TRowButton>& buttons, int down) {
    auto* layout = styleRow(name, holder);
    auto* group = new QButtonGroup(this);
    for (const TRowButton& r : buttons) {
      auto* b = new QToolButton(holder);
      b->setObjectName(r.name);
      b->setText(r.mark);
      b->setCheckable(true);
      b->setChecked(r.id == down);
      group->addButton(b, r.id);
      layout->addWidget(b);
    }
    return group;
  };
  connect(buttonRow("LinePanel", LinePanel,
                    {{psSolid, "sbSolidLine", "—"}, {psDash, "sbDashLine", "- -"}, {psDot, "sbDotLine", "···"},
                     {psDashDot, "sbDashDotLine", "-·"}, {psDashDotDot, "sbDashDotDotLine", "-··"},
                     {psClear, "sbClearLine", "∅"}},
                    psSolid),
          &QButtonGroup::idClicked, this, [this](int s) { Editor.Style.penStyle = s; });
  connect(buttonRow("BrushPanel", BrushPanel, {{bsClear, "sbClearFill", "□"}, {bsSolid, "sbSolidFill", "■"}}, bsClear),
          &QButtonGroup::idClicked, this, [this](int s) { Editor.Style.brushStyle = s; });
  auto* width = styleRow("WidthPanel", WidthPanel);
  UpDownHeightLine = new QSpinBox(WidthPanel);
  UpDownHeightLine->setObjectName("EditHeightLine");
  // The range is set before the signal is connected: it lifts the box from 0 to 1, and that change
  // must not reach the editor as a choice of the user.
  UpDownHeightLine->setRange(1, 99);
  width->addWidget(UpDownHeightLine);
  connect(UpDownHeightLine, &QSpinBox::valueChanged, this, [this](int v) {
    Editor.LineWidth = v;
    UpDownHeightLineChanging(v);
  });
  connect(buttonRow("EraserPanel", EraserPanel,
                    {{3, "sbEraser3", "3"}, {5, "sbEraser5", "5"}, {9, "sbEraser9", "9"}, {15, "sbEraser15", "15"}}, 3),
          &QButtonGroup::idClicked, this, [this](int size) { sbEraserClick(size); });
  connect(buttonRow("TranspPanel", TranspPanel, {{1, "sbTransp", "▣"}, {0, "sbNotTransp", "■"}}, 1),
          &QButtonGroup::idClicked, this, [this](int on) { Editor.Transparent = on; });

  PalletePanel = new QWidget(EditPanel);
  PalletePanel->setObjectName("PalletePanel");
  auto* pallete = new QVBoxLayout(PalletePanel);
  pallete->setContentsMargins(0, 4, 0, 0);
  // Label1 lies over the two colour shapes: on a colour page a click opens the colour dialog.
  auto* Label1 = new QWidget(PalletePanel);
  Label1->setObjectName("Label1");
  // Label1 is a plain widget without handlers, and the frames on it ignore mouse events, so a
  // release over either shape is passed up to Label1 and caught in eventFilter.
  Label1->installEventFilter(this);
  auto* shapes = new QHBoxLayout(Label1);
  shapes->setContentsMargins(0, 0, 0, 0);
  PenShape = new QFrame(Label1);
  PenShape->setObjectName("PenShape");
  BrushShape = new QFrame(Label1);
  BrushShape->setObjectName("BrushShape");
  for (QFrame* f : {PenShape, BrushShape}) {
    f->setFrameShape(QFrame::Box);
    f->setFixedSize(26, 26);
    f->setAutoFillBackground(true);
    shapes->addWidget(f);
  }
  shapes->addStretch();
  pallete->addWidget(Label1);
  // One handler serves all squares: it changes the colour of the given role and passes the other
  // one on as it stands.
  const auto chosen = [this](QRgb color, bool pen) {
    SetColors(pen ? color : Editor.Style.penColor, pen ? Editor.Style.brushColor : color);
  };
  MonohromePanel = new QWidget(PalletePanel);
  MonohromePanel->setObjectName("MonohromePanel");
  auto* mono = new QHBoxLayout(MonohromePanel);
  mono->setContentsMargins(0, 0, 0, 0);
  auto* BlackPanel = new TColorSquare(qRgb(0, 0, 0), chosen, MonohromePanel);
  BlackPanel->setObjectName("BlackPanel");
  auto* WhitePanel = new TColorSquare(qRgb(255, 255, 255), chosen, MonohromePanel);
  WhitePanel->setObjectName("WhitePanel");
  mono->addWidget(BlackPanel);
  mono->addWidget(WhitePanel);
  mono->addStretch();
  pallete->addWidget(MonohromePanel);
  ColorGrid = new QWidget(PalletePanel);
  ColorGrid->setObjectName("ColorGrid");
  auto* colors = new QGridLayout(ColorGrid);
  colors->setContentsMargins(0, 0, 0, 0);
  colors->setSpacing(1);
  // Two rows of eight: colour 9 goes to row 1, column 1. The table holds no alpha, so full opacity
  // is added here; without it the value would differ from the opaque colours of qRgb.
  for (int c = 0; c < 16; ++c) colors->addWidget(new TColorSquare(kGridColors[c] | 0xFF000000u, chosen, ColorGrid), c / 8, c % 8);
  pallete->addWidget(ColorGrid);
  panel->addWidget(PalletePanel);
  panel->addStretch(1);
  row->addWidget(EditPanel);

  EditScrollBox = new QScrollArea(this);
  EditScrollBox->setObjectName("EditScrollBox");
  EditScrollBox->setBackgroundRole(QPalette::Dark);
  EditImage = new TEditImage(Editor, EditScrollBox);
  EditScrollBox->setWidget(EditImage);
  EditImage->KeyPressed = [this](QKeyEvent* e) { EditKeyDown(e); };
  EditImage->KeyReleased = [this](QKeyEvent* e) { EditKeyUp(e); };
  // A move means one of three things: it drags a field, resizes one, or, with no button action
  // under way, only changes the cursor over a field's frame. The pointer readout follows in all
  // three cases.
  EditImage->PointerMoved = [this](QPoint p) {
    if (fieldDragging_) {
      // Both points are turned into page pixels before the subtraction, and the anchor then moves
      // on to p, so each event adds only the step since the last one.
      Layout.Move(Editor.ToPage(p) - Editor.ToPage(fieldAnchor_), Editor.PageSizePx());
      fieldAnchor_ = p;
      Editor.EditSaved = false;
      EditImage->update();
    } else if (fieldResize_ != rkNone) {
      ResizeField(p);
    } else if (!Editor.PictureTools) {
      ShowFrameCursor(p);
    }
    ShowPointer(p);
  };
  EditImage->Pressed = [this](QPoint p) {
    // A press while a label is already open must not open another over it, as OpenTextLabel clears
    // the text.
    if (Editor.PictureTools && Editor.DrawingTool == dtText && !TextLabel->isVisible()) OpenTextLabel(p);
    if (!Editor.PictureTools) {
      // FieldAt gives a negative index when no field is hit. The selection then stays as it was,
      // and neither dragging nor resizing begins.
      const int at = Layout.FieldAt(Editor.ToPage(p));
      fieldResize_ = rkNone;
      fieldAnchor_ = p;
      if (at >= 0) {
        Layout.Selected = at;
        // A press on the frame pulls that edge or corner; inside it the field moves.
        const QRect shown = Editor.ToDisplay(Layout.Rect(at));
        fieldResize_ = FrameZone(p - shown.topLeft(), shown.size());
        // For a resize the anchor is kept relative to the field's corner, unlike the drag anchor,
        // which is a widget position. With the field shown at (100, 50), a press at (103, 52)
        // gives (3, 2).
        if (fieldResize_ != rkNone) fieldAnchor_ = p - shown.topLeft();
      }
      // Dragging and resizing exclude each other, and the move handler tests them in that order.
      // Both are reset in the Released hook.
      fieldDragging_ = at >= 0 && fieldResize_ == rkNone;
      ShowSelectedField();
    }
  };
  TextLabel = new QPlainTextEdit(EditImage);
  TextLabel->setObjectName("TextLabel");
  TextLabel->setFrameShape(QFrame::Box);
  TextLabel->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  TextLabel->hide();
  TextLabel->installEventFilter(this);
  // Lets the editor have an open label's text put on the page. With no label visible
  // CommitTextLabel returns at once, so the call does no harm then.
  Editor.PendingText = [this] { CommitTextLabel(); };
  EditImage->PaintMore = [this](QPainter& p) { PaintFields(p); };
  EditImage->Released = [this](QPoint) {
    fieldDragging_ = false;
    fieldResize_ = rkNone;
  };
  row->addWidget(EditScrollBox, 1);
  // Comes last because it paints the two colour shapes, which must exist by now. It also gives the
  // editor its starting colours, black pen and white brush.
  SetColors(qRgb(0, 0, 0), qRgb(255, 255, 255));
}

// The tool bar makes the button for an action itself, so it has to be asked for after the action
// was added; for a bar without that action nothing happens. InstantPopup opens the menu on a plain
// click, which suits an action that has no handler of its own.
void TEditFrame::ShowNewDocMenu(QToolBar* bar, const char* name) {
  if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(ActionNewDoc))) {
    button->setObjectName(name);
    button->setPopupMode(QToolButton::InstantPopup);
  }
}

void TEditFrame::SetLanguageTexts() {
  using namespace kx;
  // Entries without a hint key show their caption in the status bar, and a true at the end puts
  // "..." after the caption but not into the tool tip.
  const TActionText actions[] = {
      {ActionSwitchToEdit, "Редактировать", "cEditCaption", lsManager, "Редактировать текущую страницу", "cEditHint",
       lsManager, false},
      {ActionNewFax, "Новый факс", "cNewFax", lsManager, "Создать новый факсимильный документ", "cCreateNewFax",
       lsManager, true},
      {ActionNewCoverPage, "Шаблон титульного листа", "cNewCoverPage", lsManager,
       "Создать новый шаблон титульного листа", "cNewCoverPageHint", lsManager, true},
      {ActionNewDoc, "Создать", "cCreate", lsCommon, nullptr, nullptr, 0, false},
      {ActionFaxOptions, "Свойства", "cFaxOptions", lsManager, "Свойства редактируемой страницы", "cFaxOptionsHint",
       lsManager, true},
      {ActionEndEdit, "Закончить редактирование", "cEndEditFax", lsManager, "Вернуться к просмотру сообщений",
       "cEndEditFaxHint", lsManager, false},
      {ActionSaveFax, "Сохранить", "cSave", lsCommon, "Сохранить страницу в документе", "AcSaveHint", lsManager, false},
      {ActionSaveAs, "Сохранить как", "cSaveAs", lsCommon, "Сохранить документ под другим именем", "csdSaveAs",
       lsMovraFax, true},
      {ActionUndo, "Отменить", "AcUndoCaption", lsScriptEd, "Отменить последнее изменение", "AcUndoHint", lsScriptEd,
       false},
      {ActionRedo, "Вернуть", "AcRedoCaption", lsScriptEd, "Вернуть отмененное изменение", "AcRedoHint", lsScriptEd,
       false},
      {ActionImageCut, "Вырезать", "AcCutCaption", lsScriptEd, "Вырезать выделенное в буфер обмена", "AcCutHint",
       lsManager, false},
      {ActionImageCopy, "Копировать", "cCopy", lsCommon, "Копировать выделенное в буфер обмена", "AcCopyHint",
       lsManager, false},
      {ActionImagePast, "Вставить", "AcPasteCaption", lsScriptEd, "Вставить рисунок из буфера обмена", "AcPasteHint",
       lsManager, false},
      {ActionRotate, "Повернуть/отразить", "cRotateFlip", lsManager, "Повернуть или отразить выделенное",
       "cRotateFlipHint", lsManager, true},
      {ActionStretch, "Масштабирование", "cStretch", lsManager, "Изменить размер выделенного", "cStretchHint",
       lsManager, true},
  };
  ApplyActionTexts(actions);
  // The correction's hint is its whole text.
  const QString correct = LangText("Скорректировать разрешение по вертикали", "cCorrect", lsManager);
  ActionCorrect->setText(correct);
  ActionCorrect->setToolTip(correct);
  ActionCorrect->setStatusTip(correct);
  for (const TToolButton& t : kToolButtons) {
    QAbstractButton* b = tools_->button(t.tool);
    b->setText(LangText(t.def, t.key, t.section));
    b->setToolTip(LangText(t.hintDef, t.hintKey, t.hintSection));
  }
  if (auto* b = findChild<QToolButton*>("sbFont")) b->setText(LangText("Шрифт", "cFont", lsManager) + "...");
  sbFieldTransp->setToolTip(LangText("Прозрачное поле", "cFieldTransp", lsManager));
  sbFieldNotTransp->setToolTip(LangText("Непрозрачное поле", "cFieldNotTransp", lsManager));
  if (auto* b = findChild<QToolButton*>("sbImage")) {
    b->setText(LangText("Рисунок", "cPicture", lsManager));
    b->setToolTip(LangText("Инструменты рисования", "cEditImage", lsManager));
  }
  if (auto* b = findChild<QToolButton*>("sbFields")) {
    b->setText(LangText("Поля", "cFieldsSetup", lsMovraFax));
    b->setToolTip(LangText("Поля титульного листа", "cEditField", lsManager));
  }
  const QString fieldHint = LangText("Поле <%s>", "cField", lsManager);
  const QString addHint = LangText("Добавить поле <%s>", "cAddField", lsManager);
  for (QToolButton* b : FiledsPanel->findChildren<QToolButton*>()) {
    // The panel also holds the two transparency buttons, which have no field kind and got their
    // hints above.
    if (!b->property("fieldKind").isValid()) continue;
    const uint32_t kind = b->property("fieldKind").toUInt();
    const QString name = FieldName(kind);
    // The current page's field serves the fax header only, which its hint says.
    const QString only =
        kind == kx::cfkPageNumber ? " " + LangText("(только для заголовка факса)", "cCurPageHint2", lsManager) : QString();
    b->setText(FieldButtonCaption(kind));
    // The placeholder is replaced as text, not by a format call, so a translation that lacks "%s"
    // simply shows no field name.
    b->setToolTip(QString(fieldHint).replace("%s", name) + only);
    b->setStatusTip(QString(addHint).replace("%s", name) + only);
  }
  if (auto* l = findChild<QLabel*>("lbCScale2")) l->setText(LangText("Масштаб", "cCScale", lsManager));
  if (auto* l = findChild<QLabel*>("lbMetric")) l->setText(LangText("Единицы измерения", "cMetric", lsManager));
  Metric2CBx->setItemText(ruPixels, LangText("точки", "cPixel", lsManager));
  Metric2CBx->setItemText(ruInches, LangText("дюймы", "cDuim", lsManager));
  Metric2CBx->setItemText(ruMillimetres, LangText("мм", "cMM", lsManager));
}

// ---- entering and leaving -------------------------------------------------------------------------

bool TEditFrame::ActionSwitchToEditExecute() {
  // Already being in the mode counts as success, and the page in the editor is not loaded again
  // over its edits.
  if (EditMode) return true;
  TKXDocInfo& d = viewer_.DocInfo;
  std::error_code ec;
  if (d.CurrentFile.empty() || !std::filesystem::exists(d.CurrentFile, ec) || !d.FaxMode || !Exports.HBitmapFaxPageLoad)
    return false;
  // A viewer without a current page gives 0 or less, which is taken as page 1.
  const int32_t page = std::max(d.CurrentPage, 1);
  HBITMAP bitmap = 0;
  const int64_t loaded = Exports.HBitmapFaxPageLoad(d.CurrentFile.c_str(), &bitmap, page, 0);
  // The result packs two values. The low 16 bits are a signed status, where less than 1 means
  // failure; the high 32 bits are the page's attributes. For 0x0000000200000001 the status is 1
  // and the attributes are 2. A bitmap that came with a failure is deleted here, since no one else
  // takes it.
  if (static_cast<int16_t>(loaded & 0xFFFF) < 1 || !bitmap) {
    if (bitmap) platform::DeleteBitmap(bitmap);
    kx::ShowErrorMsg(kx::GetLangConst("Ошибка загрузки стр.:", "cErrorLoadPage", kx::lsCommon) + " " +
                     std::to_string(page));
    return false;
  }
  EditStartFile = d.CurrentFile;
  SavedDuringEdit = false;
  Untitled = false;
  IsCoverPage = false;
  // Kept until saving, when WriteTo hands them to the page writer together with the edited bitmap.
  pageAttributes_ = static_cast<uint32_t>(static_cast<uint64_t>(loaded) >> 32);
  // The fields have to be loaded before EnterWith, which decides from HasFields whether to show
  // the switch between pictures and fields.
  LoadFields();
  EnterWith(bitmap);
  return true;
}

// The common way into edit mode for a loaded and a new page. The caller must have set IsCoverPage,
// HasFields, Untitled and the document record first, as the panels and readouts are arranged from
// them. The bitmap becomes the editor's page.
void TEditFrame::EnterWith(HBITMAP bitmap) {
  Editor.SetPage(bitmap);
  Editor.SetZoom(kx::ReadIniInteger("View", "EditScale", 0));
  ecbScale2->setCurrentIndex(Editor.ZoomIndex);
  // A black-and-white page offers only the two squares, a colour page the grid of 16.
  MonohromePanel->setVisible(!Editor.ColorPage);
  ColorGrid->setVisible(Editor.ColorPage);
  EditMode = true;
  // These four keys have other owners in view mode, so they are attached here and taken off again
  // in ActionEndEditExecute; two actions with the same active shortcut would make it ambiguous.
  ActionSaveFax->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  ActionImageCut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
  ActionImagePast->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
  ActionImageCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
  if (ModeChanged) ModeChanged(true);
  SwitchPanel->setVisible(HasFields || IsCoverPage);
  // Documents with fields open on the fields panel, all others on the picture tools.
  sbImageClick(!(HasFields || IsCoverPage));
  int tool = kx::ReadIniInteger("View", "DrawingTool", dtPen);
  // A stored number that belongs to no button falls back to the pen.
  if (!tools_->button(tool)) tool = dtPen;
  sbToolsClick(tool);
  // Set after the panels and the tool, so that nothing done while entering counts as an edit.
  // NewDocument sets it back to false afterwards.
  Editor.EditSaved = true;
  EditScrollBox->horizontalScrollBar()->setValue(0);
  EditScrollBox->verticalScrollBar()->setValue(0);
  EditImage->setFocus();
  StartStampLoader();
  ShowImageSize();
  if (ShowStatus) ShowStatus(1, QString()), ShowStatus(2, QString());
  UpdateActions();
}

bool TEditFrame::ActionNewFaxExecute() { return NewDocument(false); }

bool TEditFrame::ActionNewCoverPageExecute() { return NewDocument(true); }

// Makes a blank page and enters the editor with it under a name that no file needs to have yet.
// The form is asked before the question about unsaved edits, so cancelling the form leaves the
// current edits alone. The document record is changed only after the page bitmap exists.
bool TEditFrame::NewDocument(bool coverPage) {
  TNewFaxForm form(this);
  if (!RunNewFaxForm || !RunNewFaxForm(form)) return false;
  if (EditMode && !AskToSave()) return true;
  const int height = std::clamp(form.NewPageHeight, 1, 32767);
  // Entry 0 is black and entry 1 white, so a set bit is a white dot.
  const RGBQUAD mono[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  void* bits = nullptr;
  const bool colour = form.Colour();
  const HBITMAP page = platform::CreateDibSection(1728, height, colour ? 24 : 1, colour ? nullptr : mono, colour ? 0 : 2, &bits);
  if (!page) return false;
  // Filling with 0xFF gives white in both depths: at 1 bit each dot becomes entry 1, at 24 bits
  // each colour byte is 255. A row of 1728 dots takes 216 bytes or 5184 bytes.
  std::memset(bits, 0xFF, static_cast<size_t>(platform::DibRowBytes(1728, colour ? 24 : 1)) * height);
  platform::SetBitmapDimension(page, 2040, 1960, nullptr);
  TKXDocInfo& d = viewer_.DocInfo;
  // A new document started from within the editor keeps the first file as the one to return to,
  // and keeps the note that something was saved.
  if (!EditMode) {
    EditStartFile = d.CurrentFile;
    SavedDuringEdit = false;
  }
  const std::filesystem::path previous(d.CurrentFile.empty() ? EditStartFile : d.CurrentFile);
  d.CurrentFileName = coverPage ? "untitled.kxc" : "untitled.tif";
  pageAttributes_ = 0;
  IsCoverPage = coverPage;
  HasFields = false;
  Layout = TFieldLayout();
  // The new document is placed in the folder of the one shown before: after /docs/a.tif it is
  // /docs/untitled.tif. Without a folder it is the bare name.
  d.CurrentFile = (previous.has_parent_path() ? previous.parent_path() / d.CurrentFileName
                                              : std::filesystem::path(d.CurrentFileName)).string();
  d.PageCount = 1;
  d.CurrentPage = 1;
  d.FaxMode = true;
  NewDescription = form.Description();
  Untitled = true;
  EnterWith(page);
  // Must follow EnterWith, which marks the page as saved. A blank page thus counts as unsaved, and
  // leaving asks about it.
  Editor.EditSaved = false;
  UpdateActions();
  return true;
}

// Leaves edit mode, or returns false with the mode unchanged when the user cancels or the save
// fails. Pending edits are settled and the question is asked before anything is torn down, and the
// viewer is told last.
bool TEditFrame::ActionEndEditExecute() {
  if (!EditMode) return true;
  StopStampLoader();
  // A floating selection or an open label becomes part of the page first, so AskToSave counts it
  // as an edit.
  Editor.CommitPending();
  if (!AskToSave()) return false;
  std::error_code ec;
  if (Untitled && !std::filesystem::exists(viewer_.DocInfo.CurrentFile, ec)) {
    // A new document never written: back to the one shown before.
    viewer_.DocInfo.CurrentFile = EditStartFile;
    viewer_.DocInfo.CurrentFileName = std::filesystem::path(EditStartFile).filename().string();
    Untitled = false;
    // Nothing need have been saved here. The flag is raised so that DocumentWritten runs below and
    // the viewer shows the earlier document again; with no earlier document there is nothing to
    // show.
    SavedDuringEdit = !EditStartFile.empty();
  }
  Editor.Undo.Reset();
  kx::WriteIniIntIfChanged("View", "EditScale", Editor.ZoomIndex);
  if (metricChosen_) kx::WriteIniIntIfChanged("View", "Metric2", Metric2CBx->currentIndex());
  // The insert tool is stored as the pen, because EnterWith selects the stored tool through
  // sbToolsClick, and that would open the file dialog each time the editor starts.
  kx::WriteIniIntIfChanged("View", "DrawingTool", Editor.DrawingTool == dtInsert ? dtPen : Editor.DrawingTool);
  EditMode = false;
  // Gives the keys back to the viewer's commands.
  for (QAction* a : {ActionSaveFax, ActionImageCut, ActionImagePast, ActionImageCopy}) a->setShortcut(QKeySequence());
  Editor.DropSelection();
  TextLabel->hide();
  StampsScroller->hide();
  if (ModeChanged) ModeChanged(false);
  if (SavedDuringEdit && DocumentWritten) {
    // A copy: showing the document empties the viewer's record first.
    const std::string path = viewer_.DocInfo.CurrentFile;
    DocumentWritten(path, viewer_.DocInfo.CurrentPage);
  }
  UpdateActions();
  return true;
}

// True means the caller may go on: nothing was unsaved, the answer was No, or the save succeeded.
// Cancel returns false, and so does Yes when the save did not succeed.
bool TEditFrame::AskToSave() {
  if (Editor.EditSaved) return true;
  kx::TMessageBoxRequest ask;
  ask.text = kx::GetLangConst("Редактируемый файл не сохранен. Сохранить?", "cmSave", kx::lsScriptEd);
  ask.kind = kx::mdConfirmation;
  ask.buttons = {{kx::mrYes, kx::GetLangConst("Да", "cYes", kx::lsCommon)},
                 {kx::mrNo, kx::GetLangConst("Нет", "cNo", kx::lsCommon)},
                 {kx::mrCancel, kx::GetLangConst("Отмена", "cCancel", kx::lsCommon)}};
  const int answer = kx::ShowMessageBoxEx(ask);
  if (answer == kx::mrCancel) return false;
  // A save that failed or whose name was not given keeps the user in the editor with the edits.
  return answer != kx::mrYes || ActionSaveFaxExecute();
}

// Turns what the user typed into a full path with the right extension, or into an empty string
// when the name is refused; both callers report that as a write error. Beside /docs/b.tif, the
// name "a" gives /docs/a.tif, and "a.bmp" gives /docs/a.tif too.
std::string TEditFrame::SaveName(const std::string& typed) const {
  std::filesystem::path path(typed);
  const std::string name = path.filename().string();
  // Two dots anywhere in the file name are refused, so "a..b" is as well. The folders of an
  // absolute path are not looked at here.
  if (name.empty() || name.find("..") != std::string::npos) return {};
  if (path.is_relative()) {
    // A bare name goes beside the document; a name with a folder in it is refused.
    if (typed.find('/') != std::string::npos) return {};
    path = std::filesystem::path(viewer_.DocInfo.CurrentFile).parent_path() / name;
  }
  std::string extension = path.extension().string();
  // The cast to unsigned char is needed: tolower is undefined for negative values, which bytes of
  // non-ASCII names have where char is signed.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // A template keeps its kind whatever was typed; a fax takes ".tif" for any other extension, a
  // PDF document stays PDF.
  std::string current = std::filesystem::path(viewer_.DocInfo.CurrentFile).extension().string();
  for (char& c : current) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string own = IsCoverPage ? ".kxc" : current == ".pdf" ? ".pdf" : ".tif";
  // The comparison uses the lower-case copy, so "A.TIF" passes and keeps its spelling.
  if (extension != own) path.replace_extension(own);
  return path.string();
}

// Writes the whole document to the target with the edited page replaced. It reads the viewer's
// record but does not change it, so callers set the new name after success. On failure the message
// is shown here and the edits stay marked as unsaved.
bool TEditFrame::WriteTo(const std::string& target) {
  Editor.CommitPending();
  const TKXDocInfo& d = viewer_.DocInfo;
  const int32_t edited = std::max(d.CurrentPage, 1);
  // Only the edited page is coded anew; the others pass through as they are.
  std::vector<TPageSource> pages = AllPages(Untitled ? 1 : std::max(d.PageCount, edited));
  // The list was made at least as long as the edited page's number, so this index is in range even
  // when the record's page count is too small.
  TPageSource& page = pages[static_cast<size_t>(edited - 1)];
  page.bitmap = Editor.PageBitmap;
  page.attributes = pageAttributes_;
  // The fields edited are those of page 1; another page edited leaves page 1's records alone.
  std::vector<CoverTagRecord> fields;
  if (edited == 1 && (HasFields || IsCoverPage)) {
    fields = Layout.Records();
    // The page holds only a pointer, so `fields` is declared outside this block and lives until
    // WritePages has returned.
    page.coverTags = &fields;
  }
  // A document that was never written has no file to take other pages from; its list has one page,
  // which comes from the bitmap.
  const std::string source = Untitled ? std::string() : d.CurrentFile;
  // A new document uses its description even when it is empty. For an existing one an empty
  // NewDescription means unchanged, and the text is read from the file again.
  const std::string description = Untitled || !NewDescription.empty() ? NewDescription : DocumentDescription(source);
  // The two calls enclose the write, and the second comes before the result is tested, so watching
  // goes on again after a failed write too.
  if (PauseWatching) PauseWatching(true);
  const TWriteResult result = WritePages(source, pages, target, description, false);
  if (PauseWatching) PauseWatching(false);
  if (!result.ok) {
    kx::ShowErrorMsg(result.error + " (" + target + ")");
    return false;
  }
  // Saved only once the page writer has succeeded.
  Editor.EditSaved = true;
  Editor.Undo.ChangeCount = 0;
  SavedDuringEdit = true;
  UpdateActions();
  return true;
}

// Saves under the document's own name, or asks for one while the document is untitled. Returns
// false when no file was written, which AskToSave relies on to keep the editor open.
bool TEditFrame::ActionSaveFaxExecute() {
  if (!EditMode) return false;
  if (!Untitled) return WriteTo(viewer_.DocInfo.CurrentFile);
  // The name is offered without its extension, such as "untitled"; SaveName adds the one that fits
  // the document.
  std::string typed = std::filesystem::path(viewer_.DocInfo.CurrentFile).replace_extension().string();
  if (!AskSaveAsName || !AskSaveAsName(typed)) return false;
  const std::string target = SaveName(typed);
  if (target.empty()) {
    kx::ShowErrorMsg(kx::GetLangConst("Ошибка записи файла", "ErWrite", kx::lsMovraFax) + ": " + typed);
    return false;
  }
  // Untitled is cleared only after the write, as WriteTo uses it to tell that there is no source
  // file.
  if (!WriteTo(target)) return false;
  TKXDocInfo& d = viewer_.DocInfo;
  d.CurrentFile = target;
  d.CurrentFileName = std::filesystem::path(target).filename().string();
  Untitled = false;
  return true;
}

bool TEditFrame::ActionSaveAsExecute() {
  if (!EditMode) return false;
  std::string typed = viewer_.DocInfo.CurrentFile;
  if (!AskSaveAsName || !AskSaveAsName(typed)) return false;
  const std::string target = SaveName(typed);
  if (target.empty()) {
    kx::ShowErrorMsg(kx::GetLangConst("Ошибка записи файла", "ErWrite", kx::lsMovraFax) + ": " + typed);
    return false;
  }
  // The record must still name the old file here: WriteTo takes the unedited pages from it. Only
  // afterwards does the document become the new file.
  if (!WriteTo(target)) return false;
  Untitled = false;
  TKXDocInfo& d = viewer_.DocInfo;
  d.CurrentFile = target;
  d.CurrentFileName = std::filesystem::path(target).filename().string();
  return true;
}

// ---- tools ----------------------------------------------------------------------------------------

void TEditFrame::sbToolsClick(int tool) {
  // EnterWith calls this without a click, so the button has to be checked here; after a real click
  // it is checked already.
  if (QAbstractButton* b = tools_->button(tool)) b->setChecked(true);
  Editor.SelectTool(tool);
  ArrangeToolOptions();
  if (tool == dtInsert) {
    const QString file = QFileDialog::getOpenFileName(this, QString(), QDir::homePath(), "Bitmaps (*.bmp)", nullptr,
                                                      QFileDialog::DontUseNativeDialog);
    if (!file.isEmpty()) {
      const QImage picture(file);
      // The picture is put at the top left corner of the part now visible, not of the page, so the
      // user sees it on a scrolled page. A file that cannot be read gives a null picture and is
      // passed over.
      if (!picture.isNull()) Editor.FloatPicture(picture, Editor.ToPage(QPoint(EditScrollBox->horizontalScrollBar()->value(),
                                                                               EditScrollBox->verticalScrollBar()->value())));
    }
  }
}

// Shows just the option rows that the current tool uses, and sets the cursor. With the fields
// panel active all rows but the colours are hidden. It relies on the order of the dt constants,
// since tools are tested as ranges, so a new tool's place among them matters.
void TEditFrame::ArrangeToolOptions() {
  if (!Editor.PictureTools) {
    for (QWidget* w : {LinePanel, BrushPanel, WidthPanel, EraserPanel, TranspPanel, StampsScroller}) w->hide();
    PalletePanel->show();
    EditImage->setCursor(Qt::ArrowCursor);
    return;
  }
  const int tool = Editor.DrawingTool;
  // True for the tools from dtRect to dtRoundRect; these have both an outline and a filling and so
  // get the line, brush and width rows.
  const bool shape = tool >= dtRect && tool <= dtRoundRect;
  LinePanel->setVisible(tool == dtLine || shape);
  BrushPanel->setVisible(shape);
  WidthPanel->setVisible(tool == dtPen || tool == dtLine || shape);
  EraserPanel->setVisible(tool == dtEraser);
  TranspPanel->setVisible(tool == dtSelection || tool == dtInsert || tool == dtText);
  // Choosing another tool puts the text of an open label on the page instead of losing it.
  if (tool != dtText) CommitTextLabel();
  StampsScroller->setVisible(tool == dtStamp);
  // The loader may not exist, hence the test; when it does, the flag follows whether the stamp
  // tool is in use.
  if (stampLoader_) stampLoader_->Hurry = tool == dtStamp;
  PalletePanel->setVisible(tool <= dtFill);
  Qt::CursorShape cursor = Qt::ArrowCursor;
  if (tool == dtPen || (tool >= dtLine && tool <= dtRoundRect)) cursor = Qt::CrossCursor;
  else if (tool == dtFill || tool == dtEraser) cursor = Qt::PointingHandCursor;
  EditImage->setCursor(cursor);
}

void TEditFrame::sbEraserClick(int size) { Editor.EraserSize = size; }

void TEditFrame::SetColors(QRgb pen, QRgb brush) {
  Editor.Style.penColor = pen;
  Editor.Style.brushColor = brush;
  ShowColor(PenShape, pen);
  ShowColor(BrushShape, brush);
}

// The editor's own index is read back, since it decides which zoom really applies. The combo box
// reports only choices of the user through `activated`, so setting it here does not call this
// method again.
void TEditFrame::SetZoomIndex(int index) {
  Editor.SetZoom(index);
  if (ecbScale2->currentIndex() != Editor.ZoomIndex) ecbScale2->setCurrentIndex(Editor.ZoomIndex);
}

// Works out the state of the actions afresh from the mode, the editor and the clipboard, keeping
// no state of its own. It may be called at any time, and code that changes one of these without
// going through the Changed hook has to call it.
void TEditFrame::UpdateActions() {
  const bool selection = EditMode && Editor.Selection.Visible;
  ActionSwitchToEdit->setEnabled(!EditMode);
  ActionEndEdit->setEnabled(EditMode);
  ActionSaveFax->setEnabled(EditMode);
  ActionSaveAs->setEnabled(EditMode);
  // The File menu holds the viewer's "Save as" too: only the one of the mode in use shows.
  ActionSaveAs->setVisible(EditMode);
  ActionUndo->setEnabled(EditMode && Editor.CanUndo());
  ActionRedo->setEnabled(EditMode && Editor.CanRedo());
  ActionImageCut->setEnabled(selection);
  ActionImageCopy->setEnabled(selection);
  ActionRotate->setEnabled(selection);
  ActionStretch->setEnabled(selection);
  // The vertical correction is offered for black-and-white pages only.
  ActionCorrect->setEnabled(EditMode && !Editor.ColorPage);
  ActionFaxOptions->setEnabled(EditMode);
  // The page can change between black-and-white and colour during editing, so the palette is
  // chosen again here. Outside edit mode it is left alone.
  if (EditMode) {
    MonohromePanel->setVisible(!Editor.ColorPage);
    ColorGrid->setVisible(Editor.ColorPage);
  }
  const QMimeData* data = QApplication::clipboard()->mimeData();
  // The clipboard may have no data object at all, so the pointer is tested before it is asked for
  // a picture.
  ActionImagePast->setEnabled(EditMode && data && data->hasImage());
}

void TEditFrame::OpenTextLabel(QPoint at) {
  // The size is in points. For size 12 the line below gives 12 * 196 / 72 = 32.7 page pixels,
  // which at a ScaleY of 2 is 16 on the display; 4 is the least, so that the text stays visible at
  // small zooms.
  const int size = FieldDefaults.fontSize;
  QFont font(QString::fromStdString(FieldDefaults.fontName));
  // The label shows the text about as large as it will be on the page.
  font.setPixelSize(std::max(4, static_cast<int>(size * 196.0 / 72 / Editor.ScaleY)));
  TextLabel->setFont(font);
  QPalette p = TextLabel->palette();
  p.setColor(QPalette::Text, QColor::fromRgb(Editor.Style.penColor));
  TextLabel->setPalette(p);
  // The box covers 600 x 120 page pixels but is at least 40 x 20 on the display. At a scale of 2
  // it is 300 x 60; at 16 it would be 37 x 7, and the lower limits apply.
  TextLabel->setGeometry(QRect(at, QSize(std::max(40, static_cast<int>(600 / Editor.ScaleX)),
                                         std::max(20, static_cast<int>(120 / Editor.ScaleY)))));
  TextLabel->clear();
  ApplyTextLabelFormat();
  TextLabel->show();
  TextLabel->setFocus();
}

// Draws the label's text into the page and closes the label. The position and text are read first,
// then the label is hidden before drawing, so a nested call through PendingText finds it hidden
// and returns. An empty text leaves the page as it was.
void TEditFrame::CommitTextLabel() {
  if (!TextLabel || !TextLabel->isVisible()) return;
  const std::string text = TextLabel->toPlainText().toStdString();
  const QRect shown = TextLabel->geometry();
  TextLabel->hide();
  TextLabel->clear();
  if (text.empty()) return;
  // A QRect's bottom right point lies inside it, so 1 is added before the conversion and taken off
  // after it. At a scale of 2, display columns 10..29 become 20..59, 40 wide; converting 29
  // directly would give 58 and lose a column.
  const QRect area(Editor.ToPage(shown.topLeft()), Editor.ToPage(shown.bottomRight() + QPoint(1, 1)) - QPoint(1, 1));
  // The condition yields a temporary string in both cases, and binding it to the reference keeps
  // it alive to the end of the method.
  const std::string& name = FieldDefaults.fontName.empty() ? std::string("Arial") : FieldDefaults.fontName;
  Editor.RenderTextLabel(area, text, name, FieldDefaults.fontSize, FieldDefaults.fontStyle, TextLabelFormat());
  EditImage->setFocus();
  UpdateActions();
}

// The left button chooses the pen colour and the right one the brush colour; other buttons do
// nothing. The dialog starts from the colour in use, and cancelling it leaves both as they are.
void TEditFrame::Label1MouseUp(Qt::MouseButton button) {
  if (!EditMode || !Editor.ColorPage || !RunColorDialog) return;
  const bool pen = button == Qt::LeftButton;
  if (!pen && button != Qt::RightButton) return;
  QColor colour = QColor::fromRgb(pen ? Editor.Style.penColor : Editor.Style.brushColor);
  if (!RunColorDialog(colour) || !colour.isValid()) return;
  SetColors(pen ? colour.rgb() : Editor.Style.penColor, pen ? Editor.Style.brushColor : colour.rgb());
}

// Watches two widgets that have no class of their own here: Label1 for clicks and the text label
// for its closing keys. Returning true keeps the event from the widget; everything else goes on as
// usual.
bool TEditFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched->objectName() == "Label1" && event->type() == QEvent::MouseButtonRelease) {
    Label1MouseUp(static_cast<QMouseEvent*>(event)->button());
    return true;
  }
  if (watched == TextLabel && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Enter alone stays with the text box and starts a new line, so finishing the text needs Ctrl.
    // Both Enter keys are accepted.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & Qt::ControlModifier)) {
      CommitTextLabel();
      return true;
    }
    // Escape throws the text away: the label is hidden and emptied without CommitTextLabel, and
    // the page stays unchanged.
    if (key->key() == Qt::Key_Escape) {
      TextLabel->hide();
      TextLabel->clear();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Fills the first part of the status bar. It has to be called again when the unit or the page's
// size changes, as it is not part of UpdateActions.
void TEditFrame::ShowImageSize() {
  if (!ShowStatus) return;
  const QSize size = Editor.PageSizePx();
  ShowStatus(0, QString::fromStdString(ImageSizeText(size.width(), size.height(), Metric2CBx->currentIndex())));
}

void TEditFrame::ShowPointer(QPoint point) {
  if (!ShowStatus || !EditMode) return;
  const int unit = Metric2CBx->currentIndex();
  const TPageEditor& e = Editor;
  // Without a selection the rectangle is empty and contains no point, so the test below fails and
  // the pointer's own position is shown.
  const QRect selection = e.Selection.Visible ? e.SelectionDisplayRect() : QRect();
  if (selection.contains(point)) {
    // Over a selection the readout gives the selection's corner and size, so these stand still
    // while the pointer moves inside it.
    ShowStatus(1, QString::fromStdString(PointerPositionText(selection.left(), selection.top(), e.ScaleX, e.ScaleY, unit)));
    ShowStatus(2, QString::fromStdString(SelectionSizeText(selection.width(), selection.height(), e.ScaleX, e.ScaleY, unit)));
    return;
  }
  ShowStatus(1, QString::fromStdString(PointerPositionText(point.x(), point.y(), e.ScaleX, e.ScaleY, unit)));
  // The distance from the start of the stroke to the pointer, shown only while something is being
  // drawn; otherwise the third part is emptied.
  const QPoint size = e.CurrentPoint - e.StartPoint;
  ShowStatus(2, e.Drawing ? QString::fromStdString(SelectionSizeText(size.x(), size.y(), e.ScaleX, e.ScaleY, unit))
                          : QString());
}

void TEditFrame::UpDownHeightLineChanging(int width) {
  // Wide pens draw solid lines only.
  for (const char* name : {"sbDashLine", "sbDotLine", "sbDashDotLine", "sbDashDotDotLine"})
    if (auto* b = findChild<QToolButton*>(name)) b->setEnabled(width < 2);
  // Checking a button from code sends no idClicked, so the editor's pen style has to be set by
  // hand as well. Going from width 1 to 2 thus turns a dashed pen into a solid one; going back
  // only enables the buttons again.
  if (width >= 2) {
    if (auto* b = findChild<QToolButton*>("sbSolidLine")) b->setChecked(true);
    Editor.Style.penStyle = psSolid;
  }
}

// ---- clipboard and selection ----------------------------------------------------------------------

void TEditFrame::ActionImageCopyExecute() {
  if (!Editor.Selection.Visible) return;
  QApplication::clipboard()->setImage(Editor.Selection.Content);
}

void TEditFrame::ActionImageCutExecute() {
  if (!Editor.Selection.Visible) return;
  // The cut picture is taken before the clipboard is filled, because filling it sends dataChanged,
  // and UpdateActions then sees the selection as it is after the cut.
  const QImage cut = Editor.CutSelection();
  QApplication::clipboard()->setImage(cut);
}

void TEditFrame::ActionImagePastExecute() {
  const QImage picture = QApplication::clipboard()->image();
  // The shortcut and the clipboard can disagree for a moment, so the picture is tested again even
  // though the action is disabled without one.
  if (picture.isNull() || !EditMode) return;
  Editor.FloatPicture(picture, Editor.ToPage(QPoint(EditScrollBox->horizontalScrollBar()->value(),
                                                    EditScrollBox->verticalScrollBar()->value())));
  // The insert tool is set directly and not through sbToolsClick, which would open the file dialog
  // for it. ArrangeToolOptions then shows the rows the tool needs.
  if (QAbstractButton* b = tools_->button(dtInsert)) b->setChecked(true);
  Editor.DrawingTool = dtInsert;
  ArrangeToolOptions();
}

void TEditFrame::ActionRotateExecute() {
  if (!Editor.Selection.Visible) return;
  TRotateFlipFrom form(this);
  if (form.exec() != QDialog::Accepted) return;
  Editor.RotateSelection(form.Mode());
}

void TEditFrame::ActionFaxOptionsExecute() {
  if (!EditMode) return;
  // The form starts with the current page's height and colours, so accepting it unchanged asks for
  // the same page again.
  TNewFaxForm form(this, Editor.PageSizePx().height());
  form.ColorRB->setChecked(Editor.ColorPage);
  form.MonohromeRB->setChecked(!Editor.ColorPage);
  // A .kxf document holds black-and-white pages only.
  std::string extension = std::filesystem::path(viewer_.DocInfo.CurrentFile).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  form.ColorRB->setEnabled(extension != ".kxf");
  form.DocNameEdit->setText(QString::fromStdString(Untitled ? NewDescription : viewer_.DocInfo.Description));
  if (!RunNewFaxForm || !RunNewFaxForm(form)) return;
  TextLabel->hide();
  Editor.SetPageOptions(std::clamp(form.NewPageHeight, 1, 32767), form.Colour());
  // Only a changed form sets the description. Left empty, it makes WriteTo keep the description
  // found in the document.
  if (form.OptionsChanged) NewDescription = form.Description();
  MonohromePanel->setVisible(!Editor.ColorPage);
  ColorGrid->setVisible(Editor.ColorPage);
  ShowImageSize();
  UpdateActions();
}

void TEditFrame::ActionStretchExecute() {
  if (!Editor.Selection.Visible) return;
  const QSize size = Editor.Selection.Content.size();
  TStretchForm form(size.width(), size.height(), this);
  if (form.exec() != QDialog::Accepted) return;
  Editor.StretchSelection(form.Model.newWidth, form.Model.newHeight);
}

void TEditFrame::ActionCorrectExecute() {
  // When no correction was made, the editor returns false and the actions need no update.
  if (!EditMode || !Editor.CorrectResolution()) return;
  UpdateActions();
}

// Serves two modes in turn: a selected field while the fields panel is active, otherwise the
// floating selection. Keys that neither uses are ignored, so TEditImage passes them to Qt. Arrow
// presses speed up: the step grows by 2 after each one until a key is released, so three presses
// in a row move 1, 3 and 5 display pixels.
void TEditFrame::EditKeyDown(QKeyEvent* event) {
  if (!Editor.PictureTools && Layout.Selected >= 0) {
    QPoint delta;
    switch (event->key()) {
      case Qt::Key_Left: delta = {-keyStep_, 0}; break;
      case Qt::Key_Right: delta = {keyStep_, 0}; break;
      case Qt::Key_Up: delta = {0, -keyStep_}; break;
      case Qt::Key_Down: delta = {0, keyStep_}; break;
      case Qt::Key_Delete:
        Layout.Remove();
        Editor.EditSaved = false;
        ShowSelectedField();
        return;
      case Qt::Key_Tab:
      case Qt::Key_Backtab: {
        // A field is selected here, so the count is at least 1 and the remainder below is defined.
        const int count = static_cast<int>(Layout.Fields.size());
        const bool back = event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
        // Stepping back adds count - 1 instead of taking 1 off, which avoids a negative index:
        // with three fields, going back from 0 gives (0 + 2) % 3 = 2.
        Layout.Selected = (Layout.Selected + (back ? count - 1 : 1)) % count;
        ShowSelectedField();
        const QRect shown = Editor.ToDisplay(Layout.Rect(Layout.Selected));
        // The pointer has not moved, so the readout is filled here with the position and size of
        // the field just reached.
        if (ShowStatus) {
          const int unit = Metric2CBx->currentIndex();
          ShowStatus(1, QString::fromStdString(PointerPositionText(shown.left(), shown.top(), Editor.ScaleX, Editor.ScaleY, unit)));
          ShowStatus(2, QString::fromStdString(SelectionSizeText(shown.width(), shown.height(), Editor.ScaleX, Editor.ScaleY, unit)));
        }
        return;
      }
      default:
        event->ignore();
        return;
    }
    // The step counts in display pixels; Shift sizes the field instead of moving it.
    const QPoint page(static_cast<int>(delta.x() * Editor.ScaleX), static_cast<int>(delta.y() * Editor.ScaleY));
    // The page step is cut to whole pixels, and moving gets the page's size as well, which
    // resizing does not.
    if (event->modifiers() & Qt::ShiftModifier) Layout.Resize(page);
    else Layout.Move(page, Editor.PageSizePx());
    keyStep_ += 2;
    Editor.EditSaved = false;
    EditImage->update();
    return;
  }
  // From here on the keys concern a floating selection; without a visible one they are all left to
  // the base class.
  TSelectedRect& s = Editor.Selection;
  if (!s.Visible) {
    event->ignore();
    return;
  }
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  QPoint delta;
  switch (event->key()) {
    case Qt::Key_Left: delta = {-keyStep_, 0}; break;
    case Qt::Key_Right: delta = {keyStep_, 0}; break;
    case Qt::Key_Up: delta = {0, -keyStep_}; break;
    case Qt::Key_Down: delta = {0, keyStep_}; break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      Editor.CommitPending();
      return;
    case Qt::Key_Escape:
      Editor.DropSelection();
      return;
    case Qt::Key_Delete:
      // Only an area selected on the page has something below it to clear, and only while it still
      // lies over its source. An inserted picture or a stamp is just dropped, without an undo
      // step, since the page did not change.
      if (Editor.DrawingTool == dtSelection) {
        const bool overSource = s.OverSource;
        Editor.PushUndo();
        if (overSource) Editor.ClearUnderSelection();
        Editor.EditSaved = false;
      }
      Editor.DropSelection();
      return;
    case Qt::Key_Control:
      // Ctrl alone leaves a copy on the page and keeps the selection floating (stamping).
      if (s.CtrlReleased && s.Moved) {
        // Needs an arrow key and Ctrl to have been released since the last copy. A held Ctrl
        // repeats its press, and clearing CtrlReleased keeps those repeats from adding more copies
        // and undo steps.
        Editor.PushUndo();
        Editor.PasteSelection();
        s.CtrlReleased = false;
        if (Editor.DrawingTool == dtStamp) {
          // The next stamp comes where this one was put.
          const QRect shown = Editor.SelectionDisplayRect();
          // The position is stored relative to the visible part, with the scroll offsets beside
          // it: a stamp shown at 500 on a page scrolled by 300 gives StampX 200 and StampScrollX
          // 300.
          const int scrollX = EditScrollBox->horizontalScrollBar()->value();
          const int scrollY = EditScrollBox->verticalScrollBar()->value();
          kx::WriteIniIntIfChanged("View", "StampX", shown.left() - scrollX);
          kx::WriteIniIntIfChanged("View", "StampY", shown.top() - scrollY);
          kx::WriteIniIntIfChanged("View", "StampScrollX", scrollX);
          kx::WriteIniIntIfChanged("View", "StampScrollY", scrollY);
        }
        UpdateActions();
      }
      return;
    default:
      event->ignore();
      return;
  }
  // Whether Ctrl is held goes along with the move, and the editor decides what it means for the
  // area left behind.
  Editor.MoveSelection(delta, ctrl);
  keyStep_ += 2;
}

// Records what EditKeyDown needs for leaving copies with Ctrl, and sets the arrow step back to 1
// on the release of any key.
void TEditFrame::EditKeyUp(QKeyEvent* event) {
  if (event->key() == Qt::Key_Control) Editor.Selection.CtrlReleased = true;
  // Qt numbers the four arrow keys one after another, from Key_Left to Key_Down, so the range
  // covers exactly these.
  if (event->key() >= Qt::Key_Left && event->key() <= Qt::Key_Down) Editor.Selection.Moved = true;
  keyStep_ = 1;
}

}  // namespace kxmanager
