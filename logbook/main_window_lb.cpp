/*
 * Builds the log book's main window, brings it to life from the settings and takes it down again.
 * The constructor makes the actions and widgets without texts or data; FormCreate must follow to
 * read the modes, bind the libraries, fill columns and tree, and open the platform window.
 * Messages to that window arrive in WindowProc, and its timer compares the log's age with
 * LogFileAge to decide on a reload. Much of the work asked for by messages is just flagged and
 * done on the next tick. FormDestroy saves the view and releases what is held, with closing_
 * guarding against a second run.
 */
#include "logbook/main_window_lb.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "client/common/cover_page_mapping.h"
#include "client/common/gen_tips_box.h"
#include "client/common/lang_qt.h"
#include "client/common/lang_unit.h"
#include "client/common/library_calls.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "client/common/program_launch.h"
#include "client/common/text_utils.h"
#include "client/common/window_helpers.h"
#include "logbook/library_binding.h"
#include "logbook/message_boxes.h"
#include "logbook/notices.h"
#include "logbook/quick_view.h"
#include "logbook/row_list_model.h"
#include "logbook/search_dialog.h"
#include "platform/msg/msg.h"

namespace logbook {

using kx::lsCommon;
using kx::lsLogBook;
using kx::lsManager;
using kx::lsPhoneBook;

using kx::GetLangConst;
using kx::LangText;

namespace {

// The journal code stops and restarts this timer with a literal 1, so both must stay equal.
constexpr uint32_t kTimer1Id = 1;
constexpr int kAboutLogBook = 3;
constexpr int kHelpTopic = 59;
constexpr int kHelpContents = 47;

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The action starts without a text; ApplyLanguage supplies it, so that a language change can
// replace it later.
QAction* MakeAction(QObject* parent, const char* name) {
  auto* action = new QAction(parent);
  action->setObjectName(name);
  return action;
}

// The suite's language lookup, so that the texts of the bound libraries (the status bar's result
// descriptions) come in the window's language.
void OpenLanguage() { kx::InitLanguage(*kx::MainIni, kx::DataPath); }

}  // namespace

// The order matters: the list models take the filler, and the menus and tool bar take the actions,
// so each must exist before CreateControls.
TMainWindowLB::TMainWindowLB() {
  setObjectName("TMainWindowLB");
  Filler = std::make_unique<TListItemFiller>(Access, Mode, Results);
  // After a write by this window the remembered age is renewed, so the next tick does not take the
  // window's own change for a foreign one and reload.
  Filler->OwnWrite = [this] { LogFileAge = Access.FileAge(); };
  CreateActions();
  CreateControls();
  CreateCommandActions();
}

// Covers a window destroyed without having been closed. closeEvent zeroes window_, so the platform
// window is not destroyed twice.
TMainWindowLB::~TMainWindowLB() {
  if (!closing_) FormDestroy();
  if (window_) platform::DestroyWindow(window_);
  if (kx::MainForm == this) kx::MainForm = nullptr;
}

void TMainWindowLB::CreateActions() {
  ActionDeleteString = MakeAction(this, "ActionDeleteString");
  ActionSearch = MakeAction(this, "ActionSearch");
  ActionSearch->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  ActionSetup = MakeAction(this, "ActionSetup");
  ActionSetup->setShortcut(QKeySequence(Qt::Key_F2));
  ActionType = MakeAction(this, "ActionType");
  ActionType->setCheckable(true);
  ActionType->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
  ActionReverse = MakeAction(this, "ActionReverse");
  ActionReverse->setCheckable(true);
  ActionFullScreen = MakeAction(this, "ActionFullScreen");
  ActionFullScreen->setCheckable(true);
  ActionSetAuto = MakeAction(this, "ActionSetAuto");
  ActionSetEqu = MakeAction(this, "ActionSetEqu");
  ActionAbout = MakeAction(this, "ActionAbout");
  ActionExit = MakeAction(this, "ActionExit");
  NMainHelp = MakeAction(this, "NMainHelp");
  NMainHelp->setShortcut(QKeySequence(Qt::Key_F1));
  // A shortcut works once its action belongs to a widget. Adding it to the window itself keeps it
  // independent of the menu and tool bar.
  addAction(NMainHelp);
  N12 = MakeAction(this, "N12");
  ActionHelpContext = MakeAction(this, "ActionHelpContext");
  ActionAboutHelp = MakeAction(this, "ActionAboutHelp");
  ActionUpdate = MakeAction(this, "tbUpdate");
  NGrid = MakeAction(this, "NGrid");
  NGrid->setCheckable(true);
  NToolBar = MakeAction(this, "NToolBar");
  NToolBar->setCheckable(true);
  NStatusBar = MakeAction(this, "NStatusBar");
  NStatusBar->setCheckable(true);
  NCreateJournal = MakeAction(this, "NCreateJournal");
  NSetupJournal = MakeAction(this, "NSetupJournal");
  NDeleteJournal = MakeAction(this, "NDeleteJournal");
  N6 = MakeAction(this, "N6");
  for (QAction* action : {ActionDeleteString, ActionSearch, ActionSetup, ActionType, ActionReverse, ActionFullScreen})
    addAction(action);

  connect(ActionDeleteString, &QAction::triggered, this, [this] { ActionDeleteStringExecute(); });
  connect(ActionSearch, &QAction::triggered, this, [this] { ActionSearchExecute(); });
  connect(ActionSetup, &QAction::triggered, this, [this] { ActionSetupExecute(); });
  connect(NSetupJournal, &QAction::triggered, this, [this] { ActionSetupExecute(); });
  // toggled also fires when code changes the check mark, so the panel follows ApplyDisplayFlags as
  // well as the user. ActionReverse below uses triggered instead, so that setting its mark at
  // startup does not run the command.
  connect(ActionType, &QAction::toggled, this, [this](bool on) {
    PanelControl->setVisible(on);
    if (vgListView1) vgListView1->setFocus();
  });
  connect(ActionReverse, &QAction::triggered, this, [this] { ActionReverseExecute(); });
  connect(ActionFullScreen, &QAction::triggered, this, [this] { ActionFullScreenExecute(); });
  connect(ActionSetAuto, &QAction::triggered, this, [this] { ActionSetAutoExecute(); });
  connect(ActionSetEqu, &QAction::triggered, this, [this] { ActionSetEquExecute(); });
  connect(ActionAbout, &QAction::triggered, this, [this] {
    const QRect frame = frameGeometry();
    kx::CallAboutC(kAboutLogBook, frame.center().x(), frame.center().y());
  });
  connect(ActionExit, &QAction::triggered, this, &QWidget::close);
  for (QAction* help : {NMainHelp, N12})
    connect(help, &QAction::triggered, this, [] { kx::TGenTipsBox::HelpOpener()(kHelpTopic); });
  connect(ActionHelpContext, &QAction::triggered, this, [] { kx::TGenTipsBox::HelpOpener()(kHelpContents); });
  connect(ActionAboutHelp, &QAction::triggered, this, [this] {
    QWidget* button = ToolBar1->widgetForAction(ActionAboutHelp);
    // Opens the menu under the button, 8 pixels in from its left edge, or near the window's top
    // left corner if the action has no button.
    const QPoint at = button ? button->mapToGlobal(QPoint(8, button->height())) : mapToGlobal(QPoint(8, 40));
    pmHelp->popup(at);
  });
  connect(NGrid, &QAction::toggled, this, [this](bool on) {
    vgListView1->setShowGrid(on);
    vgListView2->setShowGrid(on);
  });
  connect(NToolBar, &QAction::toggled, this, [this](bool on) { ToolBar1->setVisible(on); });
  connect(NStatusBar, &QAction::toggled, this, [this](bool on) { statusBar()->setVisible(on); });
  connect(NCreateJournal, &QAction::triggered, this, [this] { NCreateJournalClick(); });
  connect(NDeleteJournal, &QAction::triggered, this, [this] { NDeleteJournalClick(); });
  connect(N6, &QAction::triggered, this, [this] { N6Click(); });
}

// Lays out menus, tool bar, tree, lists and status bar, and connects their signals. Titles stay
// empty until ApplyLanguage. CreateActions must have run.
void TMainWindowLB::CreateControls() {
  mFile = menuBar()->addMenu(QString());
  mFile->setObjectName("mFile");
  NLogBooks = mFile->addMenu(QString());
  NLogBooks->setObjectName("NLogBooks");
  mFile->addSeparator();
  mFile->addAction(ActionExit);
  mEdit = menuBar()->addMenu(QString());
  mEdit->setObjectName("mEdit");
  mEdit->addAction(ActionDeleteString);
  mEdit->addAction(ActionSearch);
  mEdit->addSeparator();
  mEdit->addAction(ActionSetup);
  mView = menuBar()->addMenu(QString());
  mView->setObjectName("mView");
  for (QAction* action : {NToolBar, NStatusBar, NGrid, ActionType, ActionReverse, ActionFullScreen}) mView->addAction(action);
  mView->addSeparator();
  mView->addAction(ActionSetAuto);
  mView->addAction(ActionSetEqu);
  mHelp = menuBar()->addMenu(QString());
  mHelp->setObjectName("mHelp");
  mHelp->addAction(NMainHelp);
  mHelp->addAction(ActionHelpContext);
  mHelp->addSeparator();
  mHelp->addAction(ActionAbout);
  pmHelp = new QMenu(this);
  pmHelp->setObjectName("pmHelp");
  pmHelp->addAction(N12);
  pmHelp->addAction(ActionHelpContext);
  pmHelp->addSeparator();
  pmHelp->addAction(ActionAbout);

  ToolBar1 = addToolBar(QString());
  ToolBar1->setObjectName("ToolBar1");
  ToolBar1->setMovable(false);
  ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
  for (QAction* action : {ActionType, ActionSearch, ActionSetup, ActionUpdate, ActionAboutHelp, ActionExit})
    ToolBar1->addAction(action);
  if (QWidget* tbAbout = ToolBar1->widgetForAction(ActionAboutHelp)) tbAbout->setObjectName("tbAbout");

  Splitter2 = new QSplitter(Qt::Horizontal, this);
  Splitter2->setObjectName("Splitter2");
  PanelControl = new QWidget(Splitter2);
  PanelControl->setObjectName("PanelControl");
  auto* controlLayout = new QVBoxLayout(PanelControl);
  controlLayout->setContentsMargins(0, 0, 0, 0);
  Splitter3 = new QSplitter(Qt::Vertical, PanelControl);
  Splitter3->setObjectName("Splitter3");
  TreeView1 = new QTreeWidget(Splitter3);
  TreeView1->setObjectName("TreeView1");
  TreeView1->setHeaderHidden(true);
  TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
  // Keeps clicks and keys from opening an editor; renaming starts through editItem alone.
  TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The filter lets this window see the tree's keys before the tree does.
  TreeView1->installEventFilter(this);
  tvUsers = new QTreeWidget(Splitter3);
  tvUsers->setObjectName("tvUsers");
  tvUsers->setHeaderHidden(true);
  tvUsers->hide();
  controlLayout->addWidget(Splitter3);

  PanelClient = new QSplitter(Qt::Vertical, Splitter2);
  PanelClient->setObjectName("PanelClient");
  // Two names for one splitter, so whatever is done through one shows through the other.
  Splitter1 = PanelClient;
  model1_ = new TRowListModel(*Filler, this);
  model2_ = new TRowListModel(*Filler, this);
  // Both lists get the same behaviour from here. The model is set inside, which matters for the
  // selection signals connected further down.
  auto makeList = [this](const char* name, TRowListModel* model, QWidget* parent, int tag) {
    auto* view = new QTableView(parent);
    view->setObjectName(name);
    view->setProperty("Tag", tag);
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setWordWrap(false);
    view->setIconSize(QSize(34, 16));
    view->verticalHeader()->hide();
    // A starting height; ApplyListFont replaces it with one that fits the font.
    view->verticalHeader()->setDefaultSectionSize(18);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->horizontalHeader()->setSectionsMovable(true);
    view->horizontalHeader()->setHighlightSections(false);
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    view->installEventFilter(this);
    return view;
  };
  vgListView1 = makeList("vgListView1", model1_, PanelClient, 0);
  PanelLV2 = new QWidget(PanelClient);
  PanelLV2->setObjectName("PanelLV2");
  auto* resultLayout = new QVBoxLayout(PanelLV2);
  resultLayout->setContentsMargins(0, 0, 0, 0);
  auto* resultBar = new QHBoxLayout();
  lbSearchResult = new QLabel(PanelLV2);
  lbSearchResult->setObjectName("lbSearchResult");
  sbGoTo = new QToolButton(PanelLV2);
  sbGoTo->setObjectName("sbGoTo");
  sbClose3 = new QToolButton(PanelLV2);
  sbClose3->setObjectName("sbClose3");
  sbClose3->setText("×");
  resultBar->addWidget(lbSearchResult, 1);
  resultBar->addWidget(sbGoTo);
  resultBar->addWidget(sbClose3);
  resultLayout->addLayout(resultBar);
  vgListView2 = makeList("vgListView2", model2_, PanelLV2, 1);
  resultLayout->addWidget(vgListView2);
  PanelLV2->hide();
  connect(sbClose3, &QToolButton::clicked, this, [this] { ShowSearchPanel(false); });
  connect(sbGoTo, &QToolButton::clicked, this, [this] { GoToSearchRow(); });
  setCentralWidget(Splitter2);
  Splitter2->setStretchFactor(1, 1);

  statusPanels_[0] = new QLabel(this);
  statusPanels_[0]->setObjectName("StatusPanel0");
  statusPanels_[1] = new QLabel(this);
  statusPanels_[1]->setObjectName("StatusPanel1");
  statusBar()->addWidget(statusPanels_[0], 1);
  statusBar()->addPermanentWidget(statusPanels_[1]);

  pmTree = new QMenu(TreeView1);
  pmTree->setObjectName("pmTree");
  for (QAction* action : {NCreateJournal, NSetupJournal, N6, NDeleteJournal}) pmTree->addAction(action);
  connect(TreeView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QTreeWidgetItem* item = TreeView1->itemAt(at);
    // The commands for renaming and deleting read the tree's current item, so the right click has
    // to move it first. The enabling below still goes by the item under the mouse.
    if (item) TreeView1->setCurrentItem(item);
    const int number = NodeNumber(item);
    // A click on empty space gives -1, which matches no kind, so just creating a journal stays
    // enabled.
    const int value = item ? Nodes[number].value : -1;
    NCreateJournal->setEnabled(true);
    NSetupJournal->setEnabled(item && value != kNodeFolder && value != kNodeCreateNew);
    NDeleteJournal->setEnabled(value == kNodeUserJournal);
    N6->setEnabled(value == kNodeUserJournal);
    pmTree->popup(TreeView1->viewport()->mapToGlobal(at));
  });
  connect(TreeView1, &QTreeWidget::itemClicked, this, [this] { TreeView1Click(); });
  connect(TreeView1, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) { TreeView1Edited(item); });
  connect(TreeView1, &QTreeWidget::itemExpanded, this, [this] { UpdateFolderImages(); });
  connect(TreeView1, &QTreeWidget::itemCollapsed, this, [this] { UpdateFolderImages(); });
  connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* now, QTreeWidgetItem* before) {
    // Folders are not chosen: the selection stays where it was.
    if (now && Nodes[NodeNumber(now)].value == kNodeFolder && before) {
      // Keeps the move back from entering this handler again. With no earlier item there is
      // nothing to go back to, and the folder stays current.
      QSignalBlocker block(TreeView1);
      TreeView1->setCurrentItem(before);
    }
  });
  connect(tvUsers, &QTreeWidget::itemClicked, this, [this] { ReloadKeepingView(); });
  for (QTableView* view : {vgListView1, vgListView2}) {
    connect(view, &QTableView::clicked, this, [this] { RefreshCurrentRecord(); });
    // The selection model belongs to the model set in makeList. A later setModel would bring a new
    // one, and this connection would have to be made again.
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { EnableCommands(); });
  }
}

// Takes the built window from settings to running. Many steps use what earlier ones set, above all
// the ini file, the modes, the language and the libraries, so move them with care. False means
// that the platform window could not be created.
bool TMainWindowLB::FormCreate(const std::vector<std::string>& arguments) {
  for (int i = 0; i < kRegisteredMessageCount; ++i) registered_[i] = platform::RegisterWindowMessage(kRegisteredMessageNames[i]);
  kx::InitSuitePaths();
  // Without a data folder the program's own folder serves, and the ini file and the log are then
  // looked for there.
  if (!kx::IsDirectory(kx::DataPath)) kx::DataPath = kx::ProgramPath;
  kx::MainIni = std::make_unique<kx::TIniFile>(kx::DataPath + "movrafax.ini");
  kx::MainForm = this;
  ReadModes();
  programTitle_ = ReadProgramTitle();
  Columns = DefaultColumns(Mode.Network());
  // A client needs the main program, so it is started here when its window is not found.
  if (Mode.client && !kx::FindAppWindow(kMainProgramWindowClass, programTitle_)) {
    std::vector<std::string> parameters;
    const std::string runPar = kx::ReadIniString("Server", "RunPar", "");
    if (!runPar.empty()) parameters.push_back(runPar);
    kx::RunProgramEx(kx::ProgramPath + "movrafax", parameters, true, kx::IsRussian, kx::LangIni.get(), nullptr);
  }
  Settings = ReadWindowSettings();
  CurrentJournal = Settings.latestViewJournal;
  // With /s the general journal replaces the remembered one, and the start with a search is noted.
  if (!arguments.empty() && kx::SameText(arguments[0], "/s")) {
    CurrentJournal = kJournalGeneral;
    startedWithSearch_ = true;
  }
  // These two nodes hold no records, so a remembered index of either kind opens the general
  // journal.
  if (CurrentJournal == kJournalRoot || CurrentJournal == kJournalBuiltInFolder) CurrentJournal = kJournalGeneral;
  if (Mode.client) ClientStatus.TryOpen(Mode.global);
  Mode.clientStatus = ClientStatus.Record();
  // Remembers that a client has no status record yet.
  statusColumnsPending_ = Mode.client && !Mode.clientStatus;

  // Comes before the libraries are bound, so that the load warnings and the texts below are in the
  // chosen language.
  OpenLanguage();
  Results.FullErrorDescription = Settings.fullErrorDescription;
  if (Mode.client) ReadServerSettings(ServerBlock);
  LibraryReports = BindLogBookLibraries(kx::ProgramPath, Mode.client, Mode.server);
  for (const std::string& library : LibraryReports)
    LogBookWarning(kx::ReplacePercentS(GetLangConst("Ошибка при загрузке %s", "msgLoadError", lsCommon), {library}));
  ActionUpdate->setVisible(Mode.client);
  Results.DefineErrorMessageEx = Exports.DefineErrorMessageEx;
  // The export may be missing after a failed load; the fixed value then stands in for the version.
  kx::WinVersion = static_cast<uint16_t>(Exports.GetVerEx ? Exports.GetVerEx() : kx::kWinVersionUnbound);
  Access.Global = Mode.global = kx::IsServiceMode(kx::WinVersion, kx::MainIni.get());
  setFont(QFont(Q(kx::GetUIFontName())));
  // The mapping is opened just when both drawing functions are bound. The size is checked before
  // the memset, which would otherwise run past the end of a smaller block.
  if (Exports.CoverPageToHBITMAPExEx && Exports.StretchBitmap &&
      coverMapping_.OpenOrCreate(kx::kCoverPageMappingName, sizeof(TCoverPageMapping)) &&
      coverMapping_.size() >= sizeof(TCoverPageMapping))
    std::memset(coverMapping_.data(), 0, sizeof(TCoverPageMapping));

  // The interface font is the default, and the text saved in the settings is read over it.
  ListFont.name = kx::GetUIFontName();
  if (!Settings.font.empty()) TextToFont(Settings.font, ListFont);
  ApplyListFont();

  Access.LogPath = MainLogBookPath(kx::DataPath);
  // A client does not create a missing log; any other mode starts with an empty one.
  if (!Mode.client && !kx::FileExists(Access.LogPath)) CreateEmptyLogBook(Access.LogPath);
  if (!Mode.Network()) ClearEngineBlink();

  LoadColumnSettings();
  ApplyColumns();
  ApplyColorScheme(Settings.formColor);
  ApplyLanguage();
  ApplyDisplayFlags();
  // The right part gets at least 200 pixels: with a width of 640 and a left panel of 500, 140
  // would remain, and 200 is passed instead.
  Splitter2->setSizes({Settings.leftPanelWidth, std::max(width() - Settings.leftPanelWidth, 200)});
  BuildTree();

  int left = 0, top = 0, w = 0, h = 0;
  const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                        : QRect(0, 0, 1920, 1080);
  PlaceWindow(Settings, screen.width(), screen.height(), left, top, w, h);
  setGeometry(left, top, w, h);
  setMinimumSize(638, 478);

  // Messages can arrive from here on, which is why widgets, columns and tree are ready by now.
  window_ = platform::CreateWindow(kLogBookWindowClass, Caption(),
                                   [this](platform::WindowId, uint32_t message, uint64_t wParam, int64_t lParam) {
                                     return WindowProc(message, wParam, lParam);
                                   });
  if (!window_) return false;
  // The earlier call from BuildTree found no platform window; this one gives the title to both
  // windows.
  SetCaption();
  PurgeLogBook();
  if (!Mode.client) BuildArchiveList();
  ActionPreview->setChecked(Settings.panelPreview);
  ApplyPreviewLayout();
  // A client notes the file's age without loading, and a window outside network mode loads at
  // once. In the remaining case this method loads nothing.
  if (Mode.client) LogFileAge = Access.FileAge();
  else if (!Mode.Network()) Load(true, true);
  // Started last, so that the first tick finds everything set up.
  platform::SetTimer(window_, kTimer1Id, kTimer1Ms);
  return true;
}

// Client wins over server: with both switched on, Mode.server stays false. A server also needs the
// Server section in the ini file. More than one line in NLines turns on multi-line mode, so 1
// means off and 2 means on. MainIni must be open.
void TMainWindowLB::ReadModes() {
  Mode.client = kx::ReadIniBool("User", "Client", false);
  Mode.server = !Mode.client && kx::MainIni->SectionExists("Server") && kx::ReadIniBool("Server", "Server", false);
  Mode.multiLine = kx::ReadIniInteger("User", "NLines", 1) > 1;
  usersFileExists_ = kx::FileExists(kx::DataPath + "users.kxu");
  usersReload_ = usersFileExists_;
  Filler->OwnUserName = kx::ReadIniString("Server", "UserName", "");
}

// Sets each check mark and its widget separately. A new action is unchecked, so setChecked(false)
// raises no toggled signal, and a tool bar to be hidden would stay visible without the direct
// call.
void TMainWindowLB::ApplyDisplayFlags() {
  ActionType->setChecked(Settings.showSelect);
  PanelControl->setVisible(Settings.showSelect);
  ActionReverse->setChecked(Settings.reverseLogBook);
  NGrid->setChecked(Settings.showGrid);
  vgListView1->setShowGrid(Settings.showGrid);
  vgListView2->setShowGrid(Settings.showGrid);
  NToolBar->setChecked(Settings.showToolBar);
  ToolBar1->setVisible(Settings.showToolBar);
  NStatusBar->setChecked(Settings.showStatusBar);
  statusBar()->setVisible(Settings.showStatusBar);
}

// Gives the font to the models and the colour to the views' palettes. A size of 0 or less becomes
// 8.
void TMainWindowLB::ApplyListFont() {
  QFont font(Q(ListFont.name));
  font.setPointSize(ListFont.size > 0 ? ListFont.size : 8);
  font.setBold(ListFont.bold);
  font.setItalic(ListFont.italic);
  font.setUnderline(ListFont.underline);
  font.setStrikeOut(ListFont.strikeout);
  font.setFixedPitch(ListFont.pitch == 1);
  for (TRowListModel* model : {model1_, model2_}) model->SetFont(font);
  for (QTableView* view : {vgListView1, vgListView2}) {
    QPalette palette = view->palette();
    palette.setColor(QPalette::Text, ColorOf(ListFont.color));
    view->setPalette(palette);
    // Rows have a fixed height, so it must follow the font: a font 13 pixels high gives rows of
    // 17.
    view->verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 4);
  }
}

// Keeps the colour as received in Settings, which FormDestroy writes out, and paints the two trees
// with a lighter shade of it.
void TMainWindowLB::ApplyColorScheme(uint32_t color) {
  Settings.formColor = color;
  const QColor light = ColorOf(kx::LightenColor(color));
  for (QWidget* widget : {static_cast<QWidget*>(TreeView1), static_cast<QWidget*>(tvUsers)}) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, light);
    widget->setPalette(palette);
  }
}

// Sets every text anew, so it serves both at startup and after a language change. OpenLanguage has
// to run first, or the old language is read again.
void TMainWindowLB::ApplyLanguage() {
  mFile->setTitle(LangText("Файл", "cFile", lsCommon));
  NLogBooks->setTitle(LangText("Открыть", "cOpen", lsCommon));
  mEdit->setTitle(LangText("Правка", "cEdit", lsCommon));
  mView->setTitle(LangText("Вид", "cView", lsCommon));
  mHelp->setTitle(LangText("Справка", "cHelp", lsCommon));
  ActionDeleteString->setText(LangText("Удалить записи", "capDeleteString", lsLogBook));
  ActionSearch->setText(LangText("Найти", "cSearch", lsCommon) + "...");
  ActionSearch->setStatusTip(LangText("Поиск записей", "hintButtonSearch", lsLogBook));
  ActionSetup->setText(LangText("Настройка", "cSetup", lsCommon));
  ActionSetup->setStatusTip(LangText("Настройка полей журнала", "hintButtonSetup", lsLogBook));
  ActionType->setText(LangText("Дерево", "cTree", lsCommon));
  ActionType->setStatusTip(LangText("Дерево отчетов", "hintButtonType", lsLogBook));
  ActionReverse->setText(LangText("Порядок отображения", "cReverse", lsLogBook));
  ActionReverse->setStatusTip(LangText("Изменить порядок отображения записей в журнале на противоположный",
                                       "cReverseHint", lsLogBook));
  ActionFullScreen->setText(LangText("Во весь экран", "cFullScreen", lsLogBook));
  ActionFullScreen->setStatusTip(LangText("Включение и выключение режима полного экрана", "cFullScreenHint", lsLogBook));
  ActionSetAuto->setText(LangText("Показать все данные", "cSetAuto", lsLogBook));
  ActionSetAuto->setStatusTip(LangText("Раздвинуть колонки по ширине текста", "cSetAutoHint", lsLogBook));
  ActionSetEqu->setText(LangText("Показать все колонки", "cSetEqu", lsLogBook));
  ActionSetEqu->setStatusTip(LangText("Вписать колонки по ширине окна", "cSetEquHint", lsLogBook));
  ActionAbout->setText(LangText("О программе", "cAbout", lsCommon));
  ActionAbout->setStatusTip(LangText("Справка. О программе", "cAboutHint", lsCommon));
  for (QAction* help : {NMainHelp, N12}) help->setText(LangText("Справка", "cHelp", lsCommon));
  ActionHelpContext->setText(LangText("Содержание", "cContext", lsCommon));
  ActionAboutHelp->setText(LangText("Справка", "cHelp", lsCommon));
  ActionAboutHelp->setStatusTip(LangText("Справка. О программе", "cAboutHint", lsCommon));
  ActionExit->setText(LangText("Выход", "cExit", lsCommon));
  ActionExit->setStatusTip(LangText("Выход из программы", "cExitHint", lsCommon));
  ActionUpdate->setText(LangText("Обновить", "cflUpDate", lsManager));
  NGrid->setText(LangText("Сетка", "cGrid", lsCommon));
  NToolBar->setText(LangText("Панель кнопок", "cShowToolBar", lsCommon));
  NStatusBar->setText(LangText("Строка состояния", "cShowStatusBar", lsCommon));
  NCreateJournal->setText(LangText("Создать", "cCreate", lsCommon));
  NSetupJournal->setText(LangText("Настройка", "cSetup", lsCommon));
  NDeleteJournal->setText(LangText("Удалить", "cDelete", lsCommon));
  N6->setText(LangText("Переименовать", "cRename", lsCommon));
  ApplyCommandLanguage();
  lbSearchResult->setText(LangText("Результат поиска", "cSearchResult", lsLogBook));
  sbGoTo->setText(LangText("Перейти к...", "cGoTo", lsPhoneBook));
  UpdateCountLine();
}

// Drops the cached result texts and opens the new language before anything is redrawn. The
// columns, journal tree and rows are then rebuilt, and the users tree too if it is showing.
void TMainWindowLB::WMLanguageChanged() {
  Results.ClearCache();
  OpenLanguage();
  ApplyLanguage();
  ApplyColumns();
  BuildTree();
  Load(true, true);
  if (tvUsers->isVisible()) BuildUsersTree();
}

std::string TMainWindowLB::Caption() const {
  return WindowCaption(programTitle_, JournalTitle(Nodes, CurrentJournal, std::string()));
}

void TMainWindowLB::SetCaption() {
  const std::string caption = Caption();
  setWindowTitle(Q(caption));
  // Before FormCreate has made the platform window, the Qt title alone is set.
  if (window_) platform::SetWindowText(window_, caption);
}

// Receives the messages sent to the platform window and carries them over to the Qt window. Zero
// means handled; what DefaultHandler does not know either goes to the platform's default
// procedure.
int64_t TMainWindowLB::WindowProc(uint32_t message, uint64_t wParam, int64_t lParam) {
  switch (message) {
    case platform::WM_TIMER:
      if (wParam == kTimer1Id) Timer1Timer();
      return 0;
    case platform::WM_CLOSE: close(); return 0;
    case platform::WM_ACTIVATE:
      if (wParam != platform::WA_INACTIVE) {
        // Activating the platform window does not raise the Qt window by itself, so it is
        // restored, raised and activated here.
        if (isMinimized()) showNormal();
        raise();
        activateWindow();
      }
      return 0;
    case WM_LOGBOOK_ACTIVATE: {
      if (isMinimized()) showNormal();
      // The journal comes from the ini file, not from the message, with 1 as the default.
      // SelectJournal ignores an index that has no node.
      const int journal = kx::ReadIniInteger("Report", "LatestViewJournal", 1);
      if (journal != CurrentJournal) SelectJournal(journal);
      // An open setup dialog is closed as if cancelled, so its unsaved entries are dropped.
      if (QDialog* dialog = findChild<QDialog*>("TSetupDialog")) dialog->reject();
      return 0;
    }
    case WM_LOGBOOK_REFRESH: Reload.Refresh(); return 0;
    case WM_LOGBOOK_RELOAD: Load(true, true); return 0;
    case WM_SET_BACKGROUND_COLOR: ApplyColorScheme(static_cast<uint32_t>(lParam)); return 0;
    case WM_LOGBOOK_SHOW_SEARCH:
      if (CurrentJournal != kJournalGeneral) SelectJournal(kJournalGeneral);
      // The tick opens the search, so the sender of this message does not wait for a dialog to
      // end.
      StartSearch = true;
      return 0;
    case WM_APPLY_JOURNAL_SETTINGS: ApplyColumns(); return 0;
    case WM_LANGUAGE_CHANGED: WMLanguageChanged(); return 0;
    default:
      // Registered messages get their ids at run time, so they cannot be case labels and are
      // compared one by one.
      if (DefaultHandler(message, wParam, lParam)) return 0;
      return platform::DefWindowProc(window_, message, wParam, lParam);
  }
}

bool TMainWindowLB::DefaultHandler(uint32_t message, uint64_t wParam, int64_t lParam) {
  // A message that could not be registered has id 0 in registered_, so message 0 would match it.
  if (message == 0) return false;
  if (message == registered_[rmChangeNewAttrBegin]) {
    // While LogBusy is set the tick does not allow polling. The matching end message clears it.
    if (lParam != 0) Access.LogBusy = true;
    return true;
  }
  if (message == registered_[rmChangeNewAttrEnd]) {
    Access.LogBusy = false;
    const int32_t serial = static_cast<int32_t>(lParam);
    if (serial != 0) {
      for (size_t i = 0; i < Rows1.size(); ++i) {
        RowCacheEntry& row = Rows1[i];
        if (row.Serial != serial) continue;
        // Bit 0 of wParam is the new state: 1 sets the flag, 0 clears it, and the other flags
        // stay. Serial 0 names no row, and a serial not in the list changes nothing.
        row.Flags = static_cast<uint16_t>((wParam & 1) ? (row.Flags | kLogFlagNew) : (row.Flags & ~kLogFlagNew));
        row.MarkPending = 0;
        model1_->RowChanged(static_cast<int>(i));
        break;
      }
    }
    // The change has just been applied to the row, so the new file age is taken over and the tick
    // does not reload the list for it.
    LogFileAge = Access.FileAge();
    // Reads were refused while the change ran: the current record's commands are read again.
    RefreshCurrentRecord();
    return true;
  }
  if (message == registered_[rmCheckFileExist]) {
    CheckFilesPending = true;
    return true;
  }
  if (message == registered_[rmCloseAll]) {
    close();
    return true;
  }
  if (message == registered_[rmChangeOnlineUser]) {
    if (Mode.Network()) BuildUsersTree();
    return true;
  }
  if (message == registered_[rmChangeUserList]) {
    // Just a flag: the message handler itself does not read the list of users.
    usersReload_ = true;
    return true;
  }
  return false;
}

void TMainWindowLB::Timer1Timer() {
  // A tick can open a dialog, whose event loop delivers further ticks; inTick_ turns those away.
  // closing_ stops work on a window whose state has been released.
  if (inTick_ || closing_) return;
  inTick_ = true;
  if (Mode.Network()) UpdateClientStatus();
  const bool usersFilter = Mode.server || (Mode.client && (Mode.Rights() & kRightsUserLists));
  // Where a users tree filters the rows, polling waits until that tree has entries.
  const bool mayPoll = !Access.LogBusy && (!usersFilter || tvUsers->topLevelItemCount() > 0);
  switch (Reload.Tick(Access.FileAge(), LogFileAge, mayPoll)) {
    case TReload::kKeepScroll: ReloadKeepingView(); break;
    case TReload::kKeepFirstRow: ReloadKeepingView(); break;
    case TReload::kNone: break;
  }
  if (StartSearch) {
    // Cleared before the call, so a request that arrives while the search runs is kept for a later
    // tick.
    StartSearch = false;
    ActionSearchExecute(true);
  }
  if (CheckFilesPending) CheckFileExist();
  CheckFilesPending = false;
  QuickViewTick();
  inTick_ = false;
}

void TMainWindowLB::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // State 2 is what FormDestroy stores for a maximized or full-screen window.
  if (Settings.windowState == 2 && !isMaximized()) setWindowState(windowState() | Qt::WindowMaximized);
}

void TMainWindowLB::closeEvent(QCloseEvent* event) {
  // The state is saved first, while the widgets are still visible, since several values are stored
  // for visible widgets alone. Then the timer goes, then the window it belongs to, and zeroing
  // window_ tells the destructor that nothing is left.
  if (!closing_) FormDestroy();
  event->accept();
  if (window_) {
    platform::KillTimer(window_, kTimer1Id);
    platform::DestroyWindow(window_);
    window_ = 0;
  }
}

void TMainWindowLB::FormDestroy() {
  // Set before anything else, so that no tick starts work during the teardown.
  closing_ = true;
  kx::SaveRestoreTreeState(TreeView1, true, kx::kLogBookTreeSection);
  // Needs the header and Built as they are, so it has to come before the models are emptied below.
  SaveColumnLayout();
  if (tvUsers->isVisible()) {
    kx::SaveRestoreTreeState(tvUsers, true, "LBUsersTree");
    kx::WriteIniIntIfChanged("Report", "vgUsersHeight", tvUsers->height());
  }
  if (searchDialog_) searchDialog_->reject();
  // Stored as 2 for maximized or full screen, 1 for minimized and 0 for normal. Position and size
  // are taken just for 0, so a window closed maximized keeps the earlier normal placement in its
  // settings.
  Settings.windowState = isMaximized() || fullScreen_ ? 2 : (isMinimized() ? 1 : 0);
  if (Settings.windowState == 0) {
    const QRect place = geometry();
    Settings.top = place.top();
    Settings.left = place.left();
    Settings.width = place.width();
    Settings.height = place.height();
  }
  Settings.showExtData = false;
  Settings.panelPreview = ActionPreview->isChecked();
  // The width counts when the preview is the third part of this splitter; in another layout the
  // stored value stays.
  if (Splitter2->count() == 3 && PaintBoxQView->parent() == Splitter2) Settings.panelPreviewWidth = PaintBoxQView->width();
  Settings.showSelect = ActionType->isChecked();
  Settings.reverseLogBook = ActionReverse->isChecked();
  Settings.showGrid = NGrid->isChecked();
  Settings.showToolBar = NToolBar->isChecked();
  Settings.showStatusBar = NStatusBar->isChecked();
  Settings.latestViewJournal = CurrentJournal;
  Settings.font = FontToText(ListFont);
  // A hidden panel has no useful width, so the last stored one is kept.
  if (PanelControl->isVisible()) Settings.leftPanelWidth = PanelControl->width();
  WriteWindowSettings(Settings);
  if (tvUsers->isVisible() && tvUsers->currentItem()) {
    QTreeWidgetItem* item = tvUsers->currentItem();
    kx::WriteIniIntIfChanged("Report", "SelUserIndex", item->data(0, Qt::UserRole).toInt());
    // A top-level item has no parent, and 0 is written as its group.
    kx::WriteIniIntIfChanged("Report", "SelGroupIndex", item->parent() ? item->parent()->data(0, Qt::UserRole).toInt() : 0);
  }
  Rows1.clear();
  Rows2.clear();
  // The models point at the row lists and Built, so they are detached right after the rows are
  // cleared, before any repaint can ask for a row.
  model1_->Reset(nullptr, nullptr, true);
  model2_->Reset(nullptr, nullptr, true);
  ClientStatus.Close();
  // The pointer came from ClientStatus and must not outlive its closing.
  Mode.clientStatus = nullptr;
  coverMapping_.Unmap();
  // Comes last: Exports and Results hold functions from these libraries, and none of them may be
  // called afterwards.
  FreeLogBookLibraries();
}

// Handles the window's own keys, including those that eventFilter passes on from the lists. The
// keypad modifier separates the keypad's plus, minus and asterisk from the same signs in the main
// block.
void TMainWindowLB::keyPressEvent(QKeyEvent* event) {
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  const bool keypad = event->modifiers() & Qt::KeypadModifier;
  if (event->key() == Qt::Key_Delete && !TreeEditing()) {
    // Delete means a journal in the tree and records in the main list, there just while the
    // command is enabled. It ends here in either case, unless a name is being edited.
    if (TreeView1->hasFocus()) NDeleteJournalClick();
    else if (vgListView1->hasFocus() && ActionDeleteString->isEnabled()) ActionDeleteStringExecute();
    return;
  }
  if ((ctrl && event->key() == Qt::Key_A) || (keypad && event->key() == Qt::Key_Plus)) {
    SelectAll();
    return;
  }
  if (keypad && event->key() == Qt::Key_Minus) {
    vgListView1->clearSelection();
    return;
  }
  if (keypad && event->key() == Qt::Key_Asterisk) {
    InvertSelection();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

// Sees keys and focus changes of the tree and both lists before those widgets do. Returning true
// keeps an event from the widget.
bool TMainWindowLB::eventFilter(QObject* watched, QEvent* event) {
  if (watched == TreeView1 && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    bool handled = false;
    TreeView1KeyDown(key, handled);
    if (handled) return true;
  }
  if ((watched == vgListView1 || watched == vgListView2) && event->type() == QEvent::FocusIn)
    ListViewEnter(static_cast<QTableView*>(watched));
  if ((watched == vgListView1 || watched == vgListView2) && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
      ActionViewExecute(true);
      return true;
    }
    // Space would otherwise be used by the list for its selection; here it switches full screen.
    if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
      ActionFullScreenExecute();
      return true;
    }
    if (key->key() == Qt::Key_Delete || (key->key() == Qt::Key_A && (key->modifiers() & Qt::ControlModifier)) ||
        (key->modifiers() & Qt::KeypadModifier && (key->key() == Qt::Key_Plus || key->key() == Qt::Key_Minus ||
                                                     key->key() == Qt::Key_Asterisk))) {
      // The list would handle some of these keys itself, so they are sent straight to the window's
      // handler and end there.
      keyPressEvent(key);
      return true;
    }
  }
  // Waits for the release because this filter runs ahead of the list: on the press, the current
  // row would still be the old one.
  if ((watched == vgListView1 || watched == vgListView2) && event->type() == QEvent::KeyRelease) {
    switch (static_cast<QKeyEvent*>(event)->key()) {
      case Qt::Key_PageUp:
      case Qt::Key_PageDown:
      case Qt::Key_End:
      case Qt::Key_Home:
      case Qt::Key_Up:
      case Qt::Key_Down: RefreshCurrentRecord(); break;
      default: break;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace logbook
