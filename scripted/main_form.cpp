/*
 * Builds the script editor's main window and ties its parts together. The constructor creates
 * actions, panels, bars and menus in an order in which later steps use widgets of earlier ones,
 * then reads the stored settings, sets the captions and lets StartUp() choose the first script.
 * From then on actions call the window's commands, text changes go to MemoChange(), Timer2 keeps
 * the clipboard actions current, and platform messages reach WindowProc(). Menus and tool buttons
 * share the same QAction objects, so a state set on an action shows in both. closeEvent() writes
 * the settings back once unsaved text is dealt with.
 */
#include "scripted/main_form.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "client/common/library_calls.h"
#include "client/common/tool_pictures.h"
#include "client/common/main_ini.h"
#include "client/common/paths.h"
#include "client/common/product_names.h"
#include "scripted/editor_boxes.h"
#include "scripted/editor_dialogs.h"
#include "scripted/find_dialogs.h"
#include "scripted/my_gauge.h"
#include "scripted/options_form.h"
#include "scripted/rich_edit.h"
#include "scripted/text_classes.h"

namespace scripted {

namespace {

constexpr const char* kSection = "ScriptEd";

}  // namespace

// A small picture of a few letters for the tool bars.
QIcon GlyphIcon(const QString& glyph, QColor colour, int size) {
  QPixmap picture(size, size);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(colour.darker(140));
  painter.setBrush(colour.lighter(170));
  painter.drawRoundedRect(QRectF(1, 1, size - 2, size - 2), 4, 4);
  QFont font = painter.font();
  font.setBold(true);
  // Three letters need smaller type to fit: at size 24, [S] is drawn with 9 pixel type and =C with
  // 12.
  font.setPixelSize(glyph.size() > 2 ? size * 9 / 24 : size / 2);
  painter.setFont(font);
  painter.setPen(colour.darker(200));
  painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, glyph);
  return QIcon(picture);
}

namespace {

// Tool-tip and status text of a hint "short|long".
void SetHint(QAction* action, const std::string& hint) {
  const QString text = QString::fromStdString(hint);
  // A hint without a bar serves as both texts. Open|Opens a script gives the tool tip Open and the
  // status text Opens a script.
  const qsizetype bar = text.indexOf('|');
  action->setToolTip(bar < 0 ? text : text.left(bar));
  action->setStatusTip(bar < 0 ? text : text.mid(bar + 1));
}

// Indexed by the group of an operation, so the colours must stay in the order of the groups; a
// group added without a colour here would get an invalid one.
const QColor kGroupColours[kOperationGroups] = {QColor(40, 110, 200), QColor(40, 150, 70), QColor(170, 110, 20),
                                                QColor(120, 70, 170), QColor(170, 50, 50), QColor(60, 120, 120)};

}  // namespace

// An existing file goes to file; a name that is not found goes to missingFile, for StartUp() to
// report; a directory or an empty name gives a start with neither. The second argument counts just
// after an existing file and as one to eight digits, so std::stoi cannot overflow: 42 is taken,
// while 12a, -3 and 123456789 are ignored.
TEditorStart ParseEditorArguments(const std::vector<std::string>& arguments) {
  TEditorStart start;
  if (arguments.empty()) return start;
  if (!kx::FileExists(arguments[0]) || kx::IsDirectory(arguments[0])) {
    if (!kx::IsDirectory(arguments[0]) && !arguments[0].empty()) start.missingFile = arguments[0];
    return start;
  }
  start.file = arguments[0];
  if (arguments.size() > 1) {
    const std::string& line = arguments[1];
    if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos && line.size() < 9)
      start.line = std::stoi(line);
  }
  return start;
}

// The order of the calls matters. CreateBars() places actions; CreateMenus() needs the tool bars,
// the tree and the text control; ReadWindowSettings() sets menu items and loads the line count and
// the recent files that FillLineChooser() and RebuildRecentFilesMenu() use. StartUp() may colour a
// first text and so needs the text classes to be loaded.
TScriptEdMainForm::TScriptEdMainForm(const TEditorStart& start) {
  setObjectName(kEditorWindowClass);
  setFont(QFont(WindowFontName(), font().pointSize()));
  closeAllMessage_ = platform::RegisterWindowMessage("KXCloseAllApplMes");
  changeSelectionsMessage_ = platform::RegisterWindowMessage("KXChangeSelectionsInTree");
  CreateActions();
  CreatePanels();
  CreateBars();
  CreateMenus();
  CreateDtmfBar();
  // If the class file cannot be loaded the default set is used, so TextClasses() is filled either
  // way.
  if (!LoadTextClasses(kx::DataPath + "scripted7.cfg", TextClasses()))
    SetDefaultTextClasses(TextClasses());
  ReadWindowSettings();
  ApplyMenuCaptions();
  ApplyActionCaptions();
  FillLineChooser();
  RebuildRecentFilesMenu();
  Dialogs = std::make_unique<TEditorDialogs>(this);
  OptionsForm = new TOptionsForm(this);
  OptionsForm->OnRecolour = [this] {
    // New colours need a pass over the whole text, but the text itself is unchanged, so its saved
    // state must stay as it was.
    Reparse = true;
    ReparseKeepsSaved = true;
    MemoChange();
  };
  FindDialog = new TFindDialog(this, false);
  FindDialog->OnFind = [this] { FindNext(FindDialog); };
  ReplaceDialog = new TFindDialog(this, true);
  ReplaceDialog->OnFind = [this] { FindNext(ReplaceDialog); };
  ReplaceDialog->OnReplace = [this](bool all) { Replace(all); };
  connect(&Timer, &QTimer::timeout, this, [this] { TimerTimer(); });
  connect(&Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });
  Timer.setInterval(100);
  Timer2.setInterval(52);
  StartUp(start);
  // Created last, so that a message finds a finished editor. SetCaption() has already run in
  // StartUp(), before there was a handle to give the caption to, which is why the title is passed
  // here.
  window_ = platform::CreateWindow(kEditorWindowClass, windowTitle().toStdString(),
                                   [this](platform::WindowId, uint32_t message, uint64_t wParam, int64_t lParam) {
                                     return WindowProc(message, wParam, lParam);
                                   });
}

TScriptEdMainForm::~TScriptEdMainForm() {
  // The platform window must go with the form, since its callback holds this; the timers are
  // stopped first.
  Timer.stop();
  Timer2.stop();
  if (window_) platform::DestroyWindow(window_);
}

// --- Actions and menus -------------------------------------------------------------------------

void TScriptEdMainForm::CreateActions() {
  // Each action is added to the window itself, so its shortcut does not depend on its being in a
  // menu. The hover handler reads StatusPanels[3] when it runs, which is why the actions can be
  // created before the panels.
  auto act = [this](const char* name, QKeySequence shortcut = {}) {
    auto* action = new QAction(this);
    action->setObjectName(name);
    if (!shortcut.isEmpty()) action->setShortcut(shortcut);
    addAction(action);
    connect(action, &QAction::hovered, this, [this, action] { StatusPanels[3]->setText(action->statusTip()); });
    return action;
  };
  const QStyle* s = style();
  AcNew = act("AcNew", QKeySequence("Ctrl+N"));
  AcNew->setIcon(s->standardIcon(QStyle::SP_FileIcon));
  AcOpen = act("AcOpen", QKeySequence("Ctrl+O"));
  AcOpen->setIcon(s->standardIcon(QStyle::SP_DialogOpenButton));
  AcSave = act("AcSave", QKeySequence("Ctrl+S"));
  AcSave->setIcon(s->standardIcon(QStyle::SP_DialogSaveButton));
  // There is nothing to save yet; RefreshSectionTree() and TextKeyUp() enable it later.
  AcSave->setEnabled(false);
  AcSaveAs = act("AcSaveAs");
  AcExit = act("AcExit");
  AcUndo = act("AcUndo", QKeySequence("Ctrl+Z"));
  AcRedo = act("AcRedo", QKeySequence("F4"));
  AcCut = act("AcCut", QKeySequence("Ctrl+X"));
  AcCut->setIcon(kx::ToolPicture(kx::TToolPicture::Cut, palette()));
  AcCopy = act("AcCopy", QKeySequence("Ctrl+C"));
  AcCopy->setIcon(kx::ToolPicture(kx::TToolPicture::Copy, palette()));
  AcPaste = act("AcPaste", QKeySequence("Ctrl+V"));
  AcPaste->setIcon(kx::ToolPicture(kx::TToolPicture::Paste, palette()));
  AcFind = act("AcFind", QKeySequence("Ctrl+F"));
  AcFind->setIcon(kx::ToolPicture(kx::TToolPicture::Find, palette()));
  AcReplace = act("AcReplace", QKeySequence("Ctrl+R"));
  AcReplace->setIcon(kx::ToolPicture(kx::TToolPicture::Replace, palette()));
  AcHideTree = act("AcHideTree", QKeySequence("Ctrl+T"));
  AcHideTree->setCheckable(true);
  AcHideTree->setChecked(true);
  AcAddSection = act("AcAddSection");
  AcAddSection->setIcon(GlyphIcon("[S]", QColor(200, 90, 60), 24));
  AcAddCommand = act("AcAddCommand");
  AcAddCommand->setIcon(GlyphIcon("=C", QColor(120, 120, 120), 24));
  AcDeleteTreeItem = act("AcDeleteTreeItem");
  AcSyntaxCheck = act("AcSyntaxCheck", QKeySequence("Ctrl+F9"));
  AcSyntaxCheck->setIcon(kx::ToolPicture(kx::TToolPicture::Check, palette()));
  AcRunTest = act("AcRunTest", QKeySequence("F9"));
  AcRunTest->setCheckable(true);
  // The test run plays the script on a line; the answer emulation takes the call, as a handset.
  AcRunTest->setIcon(OperationIcon(TOperation::SendVoice, QColor(200, 60, 40), 24));
  AcEmulation = act("AcEmulation", QKeySequence("F8"));
  AcEmulation->setIcon(OperationIcon(TOperation::HandOff, QColor(200, 60, 40), 24));
  AcEmulation->setEnabled(false);
  AcChangeScript = act("AcChangeScript");
  AcChangeScript->setIcon(GlyphIcon("WS", QColor(200, 60, 40), 24));
  AcTools = act("AcTools", QKeySequence("F2"));
  AcTools->setIcon(OperationIcon(TOperation::Exec, QColor(90, 90, 90), 24));
  AcHelp = act("AcHelp", QKeySequence("F1"));
  ActionHelpContext = act("ActionHelpContext");
  AcAbout = act("AcAbout", QKeySequence("Ctrl+A"));
  for (const TOperationInfo& info : Operations()) {
    QAction* action = act(info.action);
    // The actions are stored by the numeric value of the operation, whatever the order of the
    // table. The handler takes its own copy of the operation, since info ends with the loop.
    const int i = static_cast<int>(info.operation);
    action->setIcon(OperationIcon(info.operation, kGroupColours[info.group], 24));
    OperationActions[i] = action;
    connect(action, &QAction::triggered, this, [this, op = info.operation] { AddOperation(op); });
  }

  connect(AcNew, &QAction::triggered, this, [this] { AcNewExecute(); });
  connect(AcOpen, &QAction::triggered, this, [this] { AcOpenExecute(); });
  connect(AcSave, &QAction::triggered, this, [this] { AcSaveExecute(); });
  connect(AcSaveAs, &QAction::triggered, this, [this] { AcSaveAsExecute(); });
  connect(AcExit, &QAction::triggered, this, [this] { close(); });
  connect(AcUndo, &QAction::triggered, this, [this] { AcUndoExecute(); });
  connect(AcRedo, &QAction::triggered, this, [this] { AcRedoExecute(); });
  connect(AcCut, &QAction::triggered, this, [this] { RichEdit->cut(); });
  connect(AcCopy, &QAction::triggered, this, [this] { RichEdit->copy(); });
  connect(AcPaste, &QAction::triggered, this, [this] { RichEdit->paste(); });
  connect(AcFind, &QAction::triggered, this, [this] {
    FindDialog->move(x() + 20, y() + 5);
    FindDialog->show();
    FindDialog->raise();
  });
  connect(AcReplace, &QAction::triggered, this, [this] {
    ReplaceDialog->show();
    ReplaceDialog->raise();
  });
  // triggered comes from the user and not from setChecked(), so ShowTree() can set the check marks
  // without being called again. The bar items made in CreateMenus() rely on the same.
  connect(AcHideTree, &QAction::triggered, this, [this](bool on) { ShowTree(on); });
  connect(AcAddSection, &QAction::triggered, this, [this] { AcAddSectionExecute(); });
  connect(AcAddCommand, &QAction::triggered, this, [this] { AcAddCommandExecute(); });
  connect(AcDeleteTreeItem, &QAction::triggered, this, [this] { AcDeleteTreeItemExecute(); });
  connect(AcSyntaxCheck, &QAction::triggered, this, [this] { AcSyntaxCheckExecute(); });
  connect(AcRunTest, &QAction::triggered, this, [this] { AcRunTestExecute(); });
  connect(AcEmulation, &QAction::triggered, this, [this] { AcEmulationExecute(); });
  connect(AcChangeScript, &QAction::triggered, this, [this] { AcChangeScriptExecute(); });
  connect(AcTools, &QAction::triggered, this, [this] {
    // Centres the form over the editor: with the editor's centre at 500,400 and a form of 300 by
    // 200, whose own centre is 149,99, it moves to 351,301.
    OptionsForm->move(geometry().center() - OptionsForm->rect().center());
    OptionsForm->exec();
  });
  connect(AcHelp, &QAction::triggered, this, [] { OpenHelpTopic("168"); });
  connect(ActionHelpContext, &QAction::triggered, this, [] { OpenHelpTopic("47"); });
  connect(AcAbout, &QAction::triggered, this, [this] { AcAboutExecute(); });
}

void TScriptEdMainForm::CreateMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName("MainMenu");
  MIFile = bar->addMenu(QString());
  MIFile->setObjectName("MIFile");
  MIFile->addActions({AcNew, AcOpen, AcSave, AcSaveAs});
  MIFile->addSeparator();
  // Recent files are inserted in front of this separator, between it and the one above.
  // RebuildRecentFilesMenu() hides it when the list is empty, so no second line stands above Exit.
  RecentSeparator = MIFile->addSeparator();
  ExitSeparator = RecentSeparator;
  MIFile->addAction(AcExit);

  MIEdit = bar->addMenu(QString());
  MIEdit->setObjectName("MIEdit");
  MIEdit->addActions({AcUndo, AcRedo});
  AcUndo->setVisible(false);
  AcRedo->setVisible(false);
  MIEdit->addSeparator()->setVisible(false);
  MIEdit->addActions({AcCut, AcCopy, AcPaste});
  MIEdit->addSeparator();
  MIEdit->addActions({AcFind, AcReplace});

  // Called for the main menu and again for the text's popup menu: both get their own submenus but
  // the same action objects. The submenus are kept in groups because ApplyActionCaptions() gives
  // them their titles later.
  auto addOperations = [this](QMenu* into, std::array<QMenu*, kOperationGroups>& groups) {
    for (int g = 0; g < kOperationGroups; ++g) groups[g] = into->addMenu(QString());
    for (const TOperationInfo& info : Operations()) groups[info.group]->addAction(OperationAction(info.operation));
  };
  mmiCommands = bar->addMenu(QString());
  mmiCommands->setObjectName("mmiCommands");
  mmiCommands->addActions({AcAddSection, AcAddCommand});
  miAddOperation = mmiCommands->addMenu(QString());
  miAddOperation->setObjectName("miAddOperation");
  addOperations(miAddOperation, GroupMenus);
  mmiCommands->addSeparator();
  mmiCommands->addActions({AcSyntaxCheck, AcRunTest, AcEmulation, AcChangeScript});

  // The items start checked because the bars start visible; ReadWindowSettings() then hides what
  // the settings turn off.
  auto toggle = [this](QMenu* menu, const char* name) {
    QAction* action = menu->addAction(QString());
    action->setObjectName(name);
    action->setCheckable(true);
    action->setChecked(true);
    return action;
  };
  mmiView = bar->addMenu(QString());
  mmiView->setObjectName("mmiView");
  mmiView->addAction(AcHideTree);
  mmiBtnBar = toggle(mmiView, "mmiBtnBar");
  mmiCommandBar = toggle(mmiView, "mmiCommandBar");
  mmiStatusBar = toggle(mmiView, "mmiStatusBar");
  mmiView->addSeparator();
  mmiView->addAction(AcTools);

  mmiHelp = bar->addMenu(QString());
  mmiHelp->setObjectName("mmiHelp");
  mmiHelp->addActions({AcHelp, ActionHelpContext});
  mmiHelp->addSeparator();
  mmiHelp->addAction(AcAbout);

  ComBarMenu = new QMenu(this);
  ComBarMenu->setObjectName("ComBarMenu");
  pmiTree = toggle(ComBarMenu, "pmiTree");
  pmiBtnBar = toggle(ComBarMenu, "pmiBtnBar");
  pmiCommandBar = toggle(ComBarMenu, "pmiCommandBar");
  pmiStatusBar = toggle(ComBarMenu, "pmiStatusBar");
  for (QToolBar* toolBar : {ToolBar, CommandBar}) {
    toolBar->setContextMenuPolicy(Qt::CustomContextMenu);
    // The point is relative to the bar that was clicked, so each handler keeps its own toolBar to
    // turn it into a screen position.
    connect(toolBar, &QWidget::customContextMenuRequested, this,
            [this, toolBar](QPoint at) { ComBarMenu->popup(toolBar->mapToGlobal(at)); });
  }
  connect(mmiBtnBar, &QAction::triggered, this, [this](bool on) { ShowToolBar(on); });
  connect(pmiBtnBar, &QAction::triggered, this, [this](bool on) { ShowToolBar(on); });
  connect(mmiCommandBar, &QAction::triggered, this, [this](bool on) { ShowCommandBar(on); });
  connect(pmiCommandBar, &QAction::triggered, this, [this](bool on) { ShowCommandBar(on); });
  connect(mmiStatusBar, &QAction::triggered, this, [this](bool on) { ShowStatusBar(on); });
  connect(pmiStatusBar, &QAction::triggered, this, [this](bool on) { ShowStatusBar(on); });
  connect(pmiTree, &QAction::triggered, this, [this](bool on) { ShowTree(on); });

  RichEditMenu = new QMenu(this);
  RichEditMenu->setObjectName("RichEditMenu");
  RichEditMenu->addActions({AcCut, AcCopy, AcPaste});
  RichEditMenu->addSeparator();
  RichEditMenu->addActions({AcAddSection, AcAddCommand});
  miAddOperation1 = RichEditMenu->addMenu(QString());
  miAddOperation1->setObjectName("miAddOperation1");
  addOperations(miAddOperation1, GroupMenus1);
  RichEdit->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(RichEdit, &QWidget::customContextMenuRequested, this, [this](QPoint at) {
    // The clipboard items follow the same rule as the timer's.
    Timer2Timer();
    RichEditMenu->popup(RichEdit->mapToGlobal(at));
  });

  TreePopupMenu = new QMenu(this);
  TreePopupMenu->setObjectName("TreePopupMenu");
  TreePopupMenu->addActions({AcAddSection, AcAddCommand, AcDeleteTreeItem});
  MenuTree->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(MenuTree, &QWidget::customContextMenuRequested, this, [this](QPoint at) {
    // Decided as the menu opens: deleting needs a selected node and is barred while a test run is
    // on.
    AcDeleteTreeItem->setEnabled(MenuTree->currentItem() != nullptr && !TestRunOn());
    // A scroll area reports the point relative to its viewport, so the viewport does the
    // conversion.
    TreePopupMenu->popup(MenuTree->viewport()->mapToGlobal(at));
  });

  pmHelp = new QMenu(this);
  pmHelp->setObjectName("pmHelp");
  pmHelp->addActions({AcHelp, ActionHelpContext});
  pmHelp->addSeparator();
  pmHelp->addAction(AcAbout);
  connect(HelpAndAboutBtn, &QToolButton::clicked, this, [this] {
    pmHelp->popup(mapToGlobal(QPoint(HelpAndAboutBtn->mapTo(this, QPoint(0, 0)).x(), ToolBar->height() + 46)));
  });
}

void TScriptEdMainForm::CreateBars() {
  ToolBar = addToolBar(QString());
  ToolBar->setObjectName("ToolBar");
  ToolBar->setMovable(false);
  ToolBar->setIconSize(QSize(24, 24));
  auto button = [this](QAction* action) {
    ToolBar->addAction(action);
    if (QWidget* w = ToolBar->widgetForAction(action)) w->setFixedSize(40, 39);
  };
  for (QAction* a : {AcNew, AcOpen, AcSave}) button(a);
  ToolBar->addSeparator();
  for (QAction* a : {AcCut, AcCopy, AcPaste}) button(a);
  ToolBar->addSeparator();
  for (QAction* a : {AcFind, AcReplace}) button(a);
  ToolBar->addSeparator();
  for (QAction* a : {AcSyntaxCheck, AcRunTest, AcEmulation, AcChangeScript}) button(a);
  LinesPanel = new QWidget(ToolBar);
  LinesPanel->setObjectName("LinesPanel");
  auto* linesLayout = new QHBoxLayout(LinesPanel);
  linesLayout->setContentsMargins(4, 0, 4, 0);
  LinesCbx = new QComboBox(LinesPanel);
  LinesCbx->setObjectName("LinesCbx");
  LinesCbx->setMinimumWidth(110);
  linesLayout->addWidget(LinesCbx);
  // addWidget() returns an action that stands for the panel; FillLineChooser() needs it to take
  // the chooser off the bar when there is no choice of lines.
  LinesButton = ToolBar->addWidget(LinesPanel);
  ToolBar->addSeparator();
  button(AcTools);
  HelpAndAboutBtn = new QToolButton(ToolBar);
  HelpAndAboutBtn->setObjectName("HelpAndAboutBtn");
  HelpAndAboutBtn->setIcon(GlyphIcon("?", QColor(40, 110, 200), 24));
  HelpAndAboutBtn->setIconSize(QSize(24, 24));
  HelpAndAboutBtn->setFixedSize(40, 39);
  HelpAndAboutBtn->setAutoRaise(true);
  ToolBar->addWidget(HelpAndAboutBtn);

  addToolBarBreak();
  CommandBar = addToolBar(QString());
  CommandBar->setObjectName("CommandBar");
  CommandBar->setMovable(false);
  // The command bar's buttons wrap into two rows.
  auto* rows = new QWidget(CommandBar);
  auto* rowsLayout = new QVBoxLayout(rows);
  rowsLayout->setContentsMargins(0, 0, 0, 0);
  rowsLayout->setSpacing(0);
  QHBoxLayout* row[2] = {new QHBoxLayout, new QHBoxLayout};
  for (QHBoxLayout* r : row) {
    r->setSpacing(0);
    rowsLayout->addLayout(r);
  }
  // Going group by group puts the buttons of one group next to each other whatever the order of
  // the table.
  std::vector<QAction*> commands = {AcAddSection, AcAddCommand};
  for (int g = 0; g < kOperationGroups; ++g)
    for (const TOperationInfo& info : Operations())
      if (info.group == g) commands.push_back(OperationAction(info.operation));
  // The first row gets the odd one: 29 commands would split into 15 and 14.
  const size_t firstRow = (commands.size() + 1) / 2;
  for (size_t i = 0; i < commands.size(); ++i) {
    auto* b = new QToolButton(rows);
    b->setDefaultAction(commands[i]);
    b->setAutoRaise(true);
    b->setIconSize(QSize(22, 22));
    b->setFixedSize(28, 28);
    row[i < firstRow ? 0 : 1]->addWidget(b);
  }
  for (QHBoxLayout* r : row) r->addStretch();
  CommandBar->addWidget(rows);
}

// Lays out the tree on the left and, on the right, the text above the error list. OnChange is left
// unset here; StartUp() sets it at its end, so the starter text it fills in does not count as an
// edit.
void TScriptEdMainForm::CreatePanels() {
  Splitter = new QSplitter(Qt::Horizontal, this);
  Splitter->setObjectName("Splitter");
  Panel1 = new QWidget(Splitter);
  Panel1->setObjectName("Panel1");
  auto* left = new QVBoxLayout(Panel1);
  left->setContentsMargins(0, 0, 0, 0);
  left->setSpacing(0);
  Panel2 = new QWidget(Panel1);
  Panel2->setObjectName("Panel2");
  Panel2->setFixedHeight(20);
  auto* strip = new QHBoxLayout(Panel2);
  strip->setContentsMargins(4, 0, 2, 0);
  strip->addStretch();
  HideTreeBtn = new QToolButton(Panel2);
  HideTreeBtn->setObjectName("HideTreeBtn");
  HideTreeBtn->setAutoRaise(true);
  HideTreeBtn->setText("x");
  HideTreeBtn->setFixedSize(17, 17);
  strip->addWidget(HideTreeBtn);
  connect(HideTreeBtn, &QToolButton::clicked, this, [this] { ShowTree(false); });
  left->addWidget(Panel2);
  MenuTree = new QTreeWidget(Panel1);
  MenuTree->setObjectName("MenuTree");
  MenuTree->setHeaderHidden(true);
  MenuTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  left->addWidget(MenuTree);
  Panel1->resize(185, Panel1->height());

  Panel3 = new QWidget(Splitter);
  Panel3->setObjectName("Panel3");
  auto* right = new QVBoxLayout(Panel3);
  right->setContentsMargins(0, 0, 0, 0);
  right->setSpacing(0);
  Splitter1 = new QSplitter(Qt::Vertical, Panel3);
  Splitter1->setObjectName("Splitter1");
  RichEdit = new TMyRichEdit(Splitter1);
  RichEdit->setObjectName("RichEdit");
  RichEdit->setUndoRedoEnabled(true);
  ErrorPanel = new QWidget(Splitter1);
  ErrorPanel->setObjectName("ErrorPanel");
  auto* errors = new QHBoxLayout(ErrorPanel);
  errors->setContentsMargins(0, 0, 0, 0);
  ErrorListBox = new QListWidget(ErrorPanel);
  ErrorListBox->setObjectName("ErrorListBox");
  errors->addWidget(ErrorListBox);
  CloseErrorBtn = new QToolButton(ErrorPanel);
  CloseErrorBtn->setObjectName("CloseErrorBtn");
  CloseErrorBtn->setText("x");
  CloseErrorBtn->setAutoRaise(true);
  errors->addWidget(CloseErrorBtn, 0, Qt::AlignTop);
  ErrorPanel->hide();
  Splitter1->setStretchFactor(0, 4);
  Splitter1->setStretchFactor(1, 1);
  right->addWidget(Splitter1);
  Splitter->addWidget(Panel1);
  Splitter->addWidget(Panel3);
  Splitter->setStretchFactor(1, 1);
  Splitter->setSizes({185, 600});
  setCentralWidget(Splitter);

  connect(CloseErrorBtn, &QToolButton::clicked, this, [this] { ErrorPanel->hide(); });
  connect(ErrorListBox, &QListWidget::itemDoubleClicked, this, [this] { JumpToError(); });
  connect(MenuTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    // item is null when the tree is emptied, and during SyncTreeView() the change is not the
    // user's; in both cases the caret stays where it is.
    if (!item || syncingTree_) return;
    SelectTreeNode(item->data(0, Qt::UserRole).toInt());
  });

  RichEdit->OnKeyDown = [this](QKeyEvent* event) { return TextKeyDown(event); };
  RichEdit->OnKeyUp = [this](QKeyEvent* event) { TextKeyUp(event); };
  RichEdit->OnSelectionChange = [this] { ShowCaretPosition(); };

  QStatusBar* bar = statusBar();
  bar->setObjectName("StatusBar");
  // Panel 0 shows the caret position, 1 the insert or overwrite mode, 2 the modified mark and 3
  // the hint of the action under the mouse, which takes the remaining width.
  for (int i = 0; i < 4; ++i) {
    StatusPanels[i] = new QLabel(bar);
    StatusPanels[i]->setObjectName(QString("StatusPanel%1").arg(i));
    if (i < 3) {
      StatusPanels[i]->setFixedWidth(60);
      StatusPanels[i]->setAlignment(Qt::AlignCenter);
    } else {
      StatusPanels[i]->setMinimumWidth(50);
    }
    bar->addWidget(StatusPanels[i], i == 3 ? 1 : 0);
  }
  StatusPanels[0]->setText("1:1");
}

// --- Window settings, captions -------------------------------------------------------------------

void TScriptEdMainForm::ReadWindowSettings() {
  // The screen is needed for the default position, which centres a window of the default size: on
  // 1920 by 1080, left is 570 and top 250. Without a screen, 1024 by 768 is assumed.
  const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                        : QRect(0, 0, 1024, 768);
  const int height = kx::ReadIniInteger(kSection, "Height", 580);
  const int width = kx::ReadIniInteger(kSection, "Width", 780);
  const int left = kx::ReadIniInteger(kSection, "Left", (screen.width() - 780) / 2);
  const int top = kx::ReadIniInteger(kSection, "Top", (screen.height() - 580) / 2);
  // A very small stored size is raised to 300 by 200, so the window stays usable.
  setGeometry(left, top, std::max(width, 300), std::max(height, 200));
  // Has to be read before the next line, which looks at autoSaveFormSize.
  Options() = ReadEditorOptions();
  if (kx::ReadIniBool(kSection, "Maximized", false) && Options().autoSaveFormSize) setWindowState(Qt::WindowMaximized);
  Splitter->setSizes({kx::ReadIniInteger(kSection, "TreeWidth", 185), std::max(width - 185, 100)});
  // Everything starts visible, so just the settings that say no need a call; the Show methods also
  // move the check marks.
  if (!kx::ReadIniBool(kSection, "StatusBar", true)) ShowStatusBar(false);
  if (!kx::ReadIniBool(kSection, "ToolBar", true)) ShowToolBar(false);
  if (!kx::ReadIniBool(kSection, "CommandBar", true)) ShowCommandBar(false);
  if (!kx::ReadIniBool(kSection, "MenuTree", true)) ShowTree(false);
  const uint32_t colour = LightenColor(static_cast<uint32_t>(kx::ReadIniInteger("History", "FormColor", 3951412)));
  QPalette palette = MenuTree->palette();
  // The low byte is red, then come green and blue: 0x3C4B34 gives 0x34, 0x4B and 0x3C.
  palette.setColor(QPalette::Base, QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
  MenuTree->setPalette(palette);
  RecentFiles.Read();
  NLines = kx::ReadIniInteger("User", "NLines", 1);
  LinesMask = kx::ReadIniInteger("MovraDrv", "LinesMask", -1);
  ILine = kx::ReadIniInteger(kSection, "ILine", 1);
}

// Position and size are not written for a maximized window, so the last normal ones stay for the
// next start. With autoSaveFormSize off, a maximized window counts as a normal one here, and
// normalGeometry() supplies the size it has when not maximized.
void TScriptEdMainForm::WriteWindowSettings() {
  const bool maximized = isMaximized() && Options().autoSaveFormSize;
  kx::WriteIniBoolIfChanged(kSection, "Maximized", maximized);
  if (!maximized) {
    const QRect frame = normalGeometry().isValid() ? normalGeometry() : geometry();
    kx::WriteIniIntIfChanged(kSection, "Height", frame.height());
    kx::WriteIniIntIfChanged(kSection, "Width", frame.width());
    kx::WriteIniIntIfChanged(kSection, "Left", frame.x());
    kx::WriteIniIntIfChanged(kSection, "Top", frame.y());
  }
  kx::WriteIniIntIfChanged(kSection, "ActivePageIndex", Options().activePageIndex);
  kx::WriteIniIntIfChanged(kSection, "TreeWidth", Splitter->sizes().value(0, 185));
  kx::WriteIniIntIfChanged(kSection, "iLine", ILine);
  kx::WriteIniBoolIfChanged(kSection, "StatusBar", mmiStatusBar->isChecked());
  kx::WriteIniBoolIfChanged(kSection, "ToolBar", mmiBtnBar->isChecked());
  // During a test run the remembered value is stored instead of the bar's present state.
  kx::WriteIniBoolIfChanged(kSection, "CommandBar", TestRunOn() ? RememberedCommandBar : mmiCommandBar->isChecked());
  kx::WriteIniBoolIfChanged(kSection, "MenuTree", AcHideTree->isChecked());
  WriteEditorOptions(Options());
  RecentFiles.Write();
}

// The caption goes to the Qt window and, once it exists, to the platform window. main() of a
// second start looks for that window by its class and kProductTitle, so the product title must
// stay part of the caption.
void TScriptEdMainForm::SetCaption() {
  const std::string caption = std::string(kx::kProductTitle) + ": " +
                              Text("Редактор сценариев", "cApplication5", "[common]") + CaptionSuffix + " - [" +
                              kx::ExtractFileName(CurrentFile) + "]";
  setWindowTitle(QString::fromStdString(caption));
  if (window_) platform::SetWindowText(window_, caption);
}

// The menus are created without text. This fills them in, and LanguageChanged() calls it again
// after loading other texts. Items that exist both in the View menu and in the bars' popup menu
// get the same string.
void TScriptEdMainForm::ApplyMenuCaptions() {
  MIFile->setTitle(Tx("Файл", "cFile", "[common]"));
  MIEdit->setTitle(Tx("Правка", "cEdit", "[common]"));
  mmiCommands->setTitle(Tx("Действия", "mCommand", "[scripted]"));
  mmiView->setTitle(Tx("Вид", "cView", "[common]"));
  mmiHelp->setTitle(Tx("?", "mHelp", "[scripted]"));
  const QString toolBar = Tx("Панель инструментов", "cShowToolBar", "[common]");
  const QString commandBar = Tx("Панель действий", "mCommandBar", "[scripted]");
  const QString status = Tx("Строка состояния", "cShowStatusBar", "[common]");
  mmiBtnBar->setText(toolBar);
  pmiBtnBar->setText(toolBar);
  mmiCommandBar->setText(commandBar);
  pmiCommandBar->setText(commandBar);
  mmiStatusBar->setText(status);
  pmiStatusBar->setText(status);
  pmiTree->setText(Tx("Дерево", "cTree", "[common]"));
}

void TScriptEdMainForm::ApplyActionCaptions() {
  struct Caption {
    QAction* action;
    TTextRef caption;
    TTextRef hint;
    bool dots;
  };
  const Caption captions[] = {
      {AcNew, {"Создать", "cCreate", "[common]"}, {"Создать новый сценарий", "AcNewHint", "[scripted]"}, false},
      {AcOpen, {"Открыть", "cOpen", "[common]"}, {"Открыть сценарий", "AcOpenHint", "[scripted]"}, true},
      {AcSave, {"Сохранить", "cSave", "[common]"}, {"Сохранить сценарий", "AcSaveHint", "[scripted]"}, false},
      {AcSaveAs, {"Сохранить как", "cSaveAs", "[common]"},
       {"Сохранить сценарий под другим именем", "AcSaveAsHint", "[scripted]"}, false},
      {AcExit, {"Выход", "cExit", "[common]"}, {"Выход из программы", "cExitHint", "[common]"}, false},
      {AcUndo, {"Отменить", "AcUndoCaption", "[scripted]"}, {"Отменить последнее изменение", "AcUndoHint", "[scripted]"},
       false},
      {AcRedo, {"Вернуть", "AcRedoCaption", "[scripted]"}, {"Вернуть отменённое изменение", "AcRedoHint", "[scripted]"},
       false},
      {AcCut, {"Вырезать", "AcCutCaption", "[scripted]"},
       {"Вырезать выделенный текст в буфер обмена", "AcCutHint", "[scripted]"}, false},
      {AcCopy, {"Копировать", "cCopy", "[common]"},
       {"Копировать выделенный текст в буфер обмена", "AcCopyHint", "[scripted]"}, false},
      {AcPaste, {"Вставить", "AcPasteCaption", "[scripted]"},
       {"Вставить текст из буфера обмена", "AcPasteHint", "[scripted]"}, false},
      {AcFind, {"Поиск", "cSearch", "[common]"}, {"Найти текст", "AcFindHint", "[scripted]"}, true},
      {AcReplace, {"Заменить", "cReplace", "[movrafax]"}, {"Заменить текст", "AcReplaceHint", "[scripted]"}, true},
      {AcAddSection, {"Добавить секцию", "AcAddSectionCaption", "[scripted]"},
       {"Добавить секцию в сценарий", "AcAddSectionHint", "[scripted]"}, true},
      {AcAddCommand, {"Добавить команду", "AcAddCommandCaption", "[scripted]"},
       {"Добавить команду в секцию", "AcAddCommandHint", "[scripted]"}, true},
      {AcDeleteTreeItem, {"Удалить", "cDelete", "[common]"},
       {"Удалить секцию или команду", "AcDeleteTreeItemHint", "[scripted]"}, false},
      {AcSyntaxCheck, {"Проверить синтаксис", "AcSyntaxCheckCaption", "[scripted]"},
       {"Проверить синтаксис сценария", "AcSyntaxCheckHint", "[scripted]"}, false},
      {AcRunTest, {"Отлаживать", "AcRunTestCaption", "[scripted]"},
       {"Включить или выключить отладку сценария на линии", "AcRunTestHint", "[scripted]"}, false},
      {AcEmulation, {"Эмулировать ответ", "AcEmulationCaption", "[scripted]"},
       {"Ответить на вызов сейчас", "AcEmulationHint", "[scripted]"}, false},
      {AcChangeScript, {"Использовать загруженный сценарий как рабочий", "AcChangeScriptCaption", "[scripted]"},
       {"Сделать загруженный сценарий рабочим сценарием линии", "AcChangeScriptHint", "[scripted]"}, false},
      {AcTools, {"Настройка", "cSetup", "[common]"}, {"Настройка|Настройка параметров программы", "hintSetup", "[movrafax]"},
       true},
      {AcHelp, {"Справка", "cHelp", "[common]"}, {"Справка по программе", "cHelpHint", "[common]"}, false},
      {ActionHelpContext, {"Содержание", "cContext", "[common]"}, {"Содержание", "cContext", "[common]"}, false},
      {AcAbout, {"О программе", "cAbout", "[common]"}, {"Справка. О программе", "cAboutHint", "[common]"}, false},
  };
  // The dots are added here and not kept in the texts, some of which also serve without them:
  // cSearch and cReplace are window titles in TFindDialog as well.
  for (const Caption& c : captions) {
    c.action->setText(QString::fromStdString(Text(c.caption) + (c.dots ? "..." : "")));
    SetHint(c.action, Text(c.hint));
  }
  const std::string tree = Text("Дерево", "cTree", "[common]");
  AcHideTree->setText(QString::fromStdString(tree));
  // Joined with a bar so that SetHint() shows the short name as the tool tip and the longer text
  // in the status line.
  SetHint(AcHideTree, tree + "|" + Text("Включить/выключить дерево секций", "AcHideTreeHint", "[scripted]"));
  for (const TOperationInfo& info : Operations()) {
    QAction* action = OperationAction(info.operation);
    action->setText(QString::fromStdString(ActionCaption(info)));
    SetHint(action, Text(info.hint));
  }
  const QString addOperation = Tx("Добавить операцию", "miAddOperationCaption", "[scripted]");
  miAddOperation->setTitle(addOperation);
  miAddOperation1->setTitle(addOperation);
  for (int g = 0; g < kOperationGroups; ++g) {
    GroupMenus[g]->setTitle(QString::fromStdString(Text(GroupCaption(g))));
    GroupMenus1[g]->setTitle(GroupMenus[g]->title());
  }
  HelpAndAboutBtn->setToolTip(Tx("Справка. О программе", "cAboutHint", "[common]"));
}

void TScriptEdMainForm::LanguageChanged() {
  // Must be worked out before LoadSuiteLanguage(): the label still holds the old language's word,
  // and compared with a different new one it would not match, so insert mode would be shown as
  // overwrite.
  const bool inserting = StatusPanels[1]->text() == Tx("Вставка", "cInsert", "[scripted]");
  LoadSuiteLanguage();
  ApplyMenuCaptions();
  ApplyActionCaptions();
  StatusPanels[1]->setText(inserting ? Tx("Вставка", "cInsert", "[scripted]") : Tx("Замена", "cOverwrite", "[scripted]"));
  StatusPanels[2]->setText(RichEdit->Modified() ? Tx("Изменён", "cModified", "[scripted]") : QString());
  SetCaption();
}

// --- Bars ---------------------------------------------------------------------------------------

void TScriptEdMainForm::ShowToolBar(bool shown) {
  // Both menu items are set, since the change may come from either of them or from the stored
  // settings.
  mmiBtnBar->setChecked(shown);
  pmiBtnBar->setChecked(shown);
  ToolBar->setVisible(shown);
}

void TScriptEdMainForm::ShowCommandBar(bool shown) {
  mmiCommandBar->setChecked(shown);
  pmiCommandBar->setChecked(shown);
  CommandBar->setVisible(shown);
}

void TScriptEdMainForm::ShowStatusBar(bool shown) {
  mmiStatusBar->setChecked(shown);
  pmiStatusBar->setChecked(shown);
  statusBar()->setVisible(shown);
}

// A checked AcHideTree means that the tree is shown, in spite of the name.
void TScriptEdMainForm::ShowTree(bool shown) {
  AcHideTree->setChecked(shown);
  pmiTree->setChecked(shown);
  Panel1->setVisible(shown);
}

// --- Start, timer, messages, close -------------------------------------------------------------

void TScriptEdMainForm::FillLineChooser() {
  // With one line there is nothing to choose: the panel leaves the bar and ILine keeps the value
  // read from the settings. Otherwise ChooseLines() gives the entries and the selected one, and
  // ILine is set to the line of that entry, so the box and the member agree.
  if (NLines <= 1) {
    ToolBar->removeAction(LinesButton);
    LinesPanel->hide();
    return;
  }
  const TLineChoice choice = ChooseLines(NLines, LinesMask, ILine, [](int line) {
    return kx::ReadIniString("LineName", std::to_string(line),
                             Text("Линия", "cLines", "[movrafax]") + " " + std::to_string(line));
  });
  for (const TLineItem& item : choice.items) LinesCbx->addItem(QString::fromStdString(item.name), item.line);
  // An index of -1 leaves the box without a selection and ILine unchanged.
  LinesCbx->setCurrentIndex(choice.selected);
  if (choice.selected >= 0) ILine = choice.items[choice.selected].line;
  // activated is raised by the user's choice and not by the setCurrentIndex() above.
  connect(LinesCbx, &QComboBox::activated, this, [this](int index) { ILine = LinesCbx->itemData(index).toInt(); });
}

// Picks the first script: the file from the command line, else a new script if that file was
// missing, else the first recent file, else a new script with the samples put in the menu. A file
// is not loaded here; pendingStartLoad_ leaves that to the first tick of Timer2, when the event
// loop is running. A recent file that has gone leads to the default name and the starter text.
void TScriptEdMainForm::StartUp(const TEditorStart& start) {
  if (!start.file.empty()) {
    CurrentFile = start.file;
    if (start.line > 0) ILine = start.line;
    pendingStartLoad_ = true;
  } else if (!start.missingFile.empty()) {
    // Said on the first tick; the editor starts with a new script rather than another file.
    missingStartFile_ = start.missingFile;
  } else if (!RecentFiles.Empty()) {
    CurrentFile = RecentFiles.Files().front();
    pendingStartLoad_ = kx::FileExists(CurrentFile);
  } else {
    // A first start offers the shipped sample scripts in the File menu.
    for (const std::string& sample : InstallSampleScripts(kx::ProgramPath, kx::DataPath, EditorLanguageIsBuiltIn()))
      RecentFiles.Add(sample);
    RebuildRecentFilesMenu();
  }
  if (!pendingStartLoad_) {
    if (CurrentFile.empty() || !kx::FileExists(CurrentFile)) CurrentFile = DefaultScriptName(kx::DataPath);
    // Events are off and the undo history is emptied, so the starter text is neither an edit nor
    // something to undo.
    RichEdit->SetEventsAttached(false);
    RichEdit->SetLinesText("; --------------------------------------\r\n[Start]\r\n=mode #\r\n");
    RichEdit->document()->clearUndoRedoStacks();
    RichEdit->SetModified(false);
    Reparse = true;
    RefreshSectionTree();
    RichEdit->SetEventsAttached(true);
    if (!Tree.Empty()) SelectTreeNode(0);
  }
  SetCaption();
  StatusPanels[1]->setText(Tx("Вставка", "cInsert", "[scripted]"));
  Reparse = true;
  Saved = true;
  AcSave->setEnabled(false);
  RememberedCommandBar = mmiCommandBar->isChecked();
  RichEdit->OnChange = [this] { MemoChange(); };
  Timer2.start();
}

// The state of Cut, Copy and Paste is polled from the text and the clipboard, so no change in
// either has to report itself. Read-only text still allows Copy.
void TScriptEdMainForm::Timer2Timer() {
  const bool selection = RichEdit->textCursor().hasSelection();
  const bool editable = !RichEdit->isReadOnly();
  AcCut->setEnabled(selection && editable);
  AcCopy->setEnabled(selection);
  const QClipboard* clipboard = QGuiApplication::clipboard();
  AcPaste->setEnabled(editable && clipboard && !clipboard->text().isEmpty());
  if (pendingStartLoad_) {
    // Cleared before the load, so a tick that comes in while loading cannot start it again.
    pendingStartLoad_ = false;
    LoadScriptFile(CurrentFile, -1, -1, -1);
  }
  if (!missingStartFile_.empty()) {
    // std::exchange empties the member before the message appears, so further ticks during the
    // message do not repeat it.
    ShowFileNotFound(std::exchange(missingStartFile_, std::string()));
  }
}

void TScriptEdMainForm::ShowCaretPosition() {
  const int position = RichEdit->SelStart();
  const int line = RichEdit->LineFromChar(position);
  StatusPanels[0]->setText(QString("%1:%2").arg(line + 1).arg(position - RichEdit->LineIndex(line) + 1));
}

bool TScriptEdMainForm::TextKeyDown(QKeyEvent* event) {
  // Taken before the key changes anything: it marks where the recolouring in RefreshSectionTree()
  // starts, which after the key the caret alone would no longer tell.
  CaretMark = RichEdit->SelStart();
  if (event->matches(QKeySequence::Undo)) {
    // The control's own undo would run without the flags that AcUndoExecute() sets, so the key is
    // taken over here; returning true marks it as handled.
    AcUndoExecute();
    return true;
  }
  if (event->matches(QKeySequence::Redo)) return true;  // redo is F4's
  if (event->key() == Qt::Key_Insert && event->modifiers() == Qt::NoModifier) {
    const QString insert = Tx("Вставка", "cInsert", "[scripted]");
    // The label itself is the switch: it is changed first and then read again for the overwrite
    // mode. From Вставка it becomes Замена, and overwriting goes on.
    StatusPanels[1]->setText(StatusPanels[1]->text() != insert ? insert : Tx("Замена", "cOverwrite", "[scripted]"));
    RichEdit->setOverwriteMode(StatusPanels[1]->text() != insert);
    return true;
  }
  return false;
}

void TScriptEdMainForm::TextKeyUp(QKeyEvent*) {
  if (RichEdit->isReadOnly()) return;
  StatusPanels[2]->setText(RichEdit->Modified() ? Tx("Изменён", "cModified", "[scripted]") : QString());
  // Save follows the document's modified flag but stays off during a test run.
  AcSave->setEnabled(RichEdit->Modified() && !TestRunOn());
}

void TScriptEdMainForm::AcAboutExecute() {
  const QRect frame = geometry();
  kx::CallAboutC(5, frame.left() + frame.width() / 2, frame.top() + frame.height() / 2);
}

int64_t TScriptEdMainForm::WindowProc(uint32_t message, uint64_t wParam, int64_t lParam) {
  // The message number is registered at run time and so cannot be a case label. The test against 0
  // keeps a failed registration from turning message 0 into a close.
  if (message == closeAllMessage_ && closeAllMessage_ != 0) {
    close();
    return 0;
  }
  switch (message) {
    case platform::WM_CLOSE:
    case WM_EDITOR_CLOSE:
      // close() goes through closeEvent(), so a request from outside still brings up the question
      // about unsaved text.
      close();
      return 0;
    case WM_REOPEN_SCRIPT:
      ReopenScript();
      return 0;
    case WM_LANGUAGE_CHANGED:
      LanguageChanged();
      return 0;
    case platform::WM_ACTIVATE:
      showNormal();
      raise();
      activateWindow();
      return 0;
    default:
      return platform::DefWindowProc(window_, message, wParam, lParam);
  }
}

void TScriptEdMainForm::closeEvent(QCloseEvent* event) {
  if (closing_) {
    event->accept();
    return;
  }
  closing_ = true;
  // During a test run the text shown is the line's working script, not an edited file.
  if (!TestRunOn() && !Saved && !CheckUnsaved(true)) {
    // Reset so that the next attempt to close asks again.
    closing_ = false;
    event->ignore();
    return;
  }
  // Settings are written once the close is settled. A failure to save the text classes is shown
  // but does not stop it.
  WriteWindowSettings();
  std::string error;
  if (!SaveTextClasses(kx::DataPath + "scripted7.cfg", TextClasses(), &error))
    ShowError(error);
  // The form lives on until main() destroys it after the event loop ends, so the timers must not
  // tick in between.
  Timer.stop();
  Timer2.stop();
  event->accept();
}

}  // namespace scripted
