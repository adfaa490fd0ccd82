// The manager's main window: its making, start-up, settings and window layout, the suite's
// window messages, the timer and the window's own events. Each job of the window keeps its
// widgets and handlers in a file of its own: manager_menus (menus and actions), folder_tree_view
// (the folder tree), file_list (the message list), viewer_frame (the viewer's frame), and the
// commands in manager_*_actions and manager_screen_modes.
#include "kxmanager/manager_main_form.h"
#include "kxmanager/edit_menus.h"

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QScreen>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QStyle>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "client/common/file_kinds.h"
#include "client/common/lang_qt.h"
#include "client/common/lang_unit.h"
#include "client/common/library_calls.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "client/common/product_names.h"
#include "client/common/program_launch.h"
#include "client/common/text_utils.h"
#include "client/common/window_helpers.h"
#include "kxmanager/editor/edit_frame.h"
#include "kxmanager/load_all_pages.h"
#include "kxmanager/manager_libraries.h"
#include "kxmanager/manager_messages.h"
#include "kxmanager/page_screen.h"
#include "kxmanager/properties_form.h"
#include "kxmanager/voice_panel.h"
#include "platform/msg/msg.h"

namespace kxmanager {

using kx::GetLangConst;
using kx::lsCommon;

namespace {

namespace fs = std::filesystem;

// Builds the window in the constructor and brings it to life in FormCreate, which reads the
// settings, binds the libraries, opens the start file and last of all makes the platform window
// for messages from other programs. showEvent starts the timer, whose ticks do the deferred work:
// the first folder listing, delayed opening of a selection, renames and changes seen by the folder
// watcher. Viewer.DocInfo is the state shared by nearly all of it, and its FaxMode chooses between
// the fax and the voice layout. closeEvent saves the settings while the widgets still exist; the
// destructor then stops the helpers and frees the libraries.
constexpr int kTickMs = 55;
// A selection must rest this long before the timer opens it, so that running through the list with
// the arrow keys does not load each file passed.
constexpr int kDelayedOpenMs = 300;
constexpr int kDefaultWidth = 780;
constexpr int kDefaultHeight = 580;

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Red is in the lowest byte, then green, then blue: the default form colour 3951412 gives red 52,
// green 75, blue 60.
QColor FromColorRef(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

}  // namespace

// Turns a left press followed by movement into one drag start and returns the item pressed, or -1
// while there is none. A press at (10, 10) moved to (13, 14) still gives -1; at (15, 10) the 5
// pixels are reached and the item is returned.
int TDragStart::Follow(const QMouseEvent& event, const std::function<int(QPoint)>& itemAt) {
  const QPoint at = event.position().toPoint();
  if (event.type() == QEvent::MouseButtonPress) {
    item_ = event.button() == Qt::LeftButton ? itemAt(at) : -1;
    start_ = at;
    return -1;
  }
  if (event.type() == QEvent::MouseButtonRelease) item_ = -1;
  if (event.type() != QEvent::MouseMove || item_ < 0 || !(event.buttons() & Qt::LeftButton)) return -1;
  const QPoint moved = at - start_;
  if (std::abs(moved.x()) < 5 && std::abs(moved.y()) < 5) return -1;
  const int item = item_;
  // Forgotten before it is returned, so further movement under the same press starts no second
  // drag.
  item_ = -1;
  return item;
}

TManagerMainForm::TManagerMainForm() {
  setObjectName("ManagerMainForm");
  resize(898, 693);
  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(kTickMs);
  connect(Timer1, &QTimer::timeout, this, &TManagerMainForm::Timer1Timer);
  // The actions come first, because CreateControls connects buttons to them.
  CreateActions();
  CreateControls();
}

TManagerMainForm::~TManagerMainForm() {
  // Hidden while the list's items still exist: hiding lays the list out again.
  hide();
  // The tick, the thumbnail loading and the watching thread are stopped before the document they
  // work beside is closed.
  Timer1->stop();
  StopThumbnailLoad();
  NotificationThread.Terminate();
  if (window_) platform::DestroyWindow(window_);
  Viewer.CloseDocument();
  if (kx::MainForm == this) kx::MainForm = nullptr;
  // Empties Exports, so whatever still calls a library has to be finished by now.
  FreeManagerLibraries();
}

// Stacks the bars, the viewing splitter and the editor in one column. The splitter and the editor
// share the same place, and ModeChanged shows one of them at a time. The sizes set here are only a
// start, as LoadWindowLayout replaces them.
void TManagerMainForm::CreateControls() {
  auto* central = new QWidget(this);
  central->setObjectName("MainPanel");
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  CreateToolBar();
  column->addWidget(CreateControlBar(central));
  column->addWidget(CreateDescriptionBar(central));

  auto* Splitter1 = new QSplitter(Qt::Horizontal, central);
  Splitter1->setObjectName("Splitter1");
  PanelLeft = new QWidget(Splitter1);
  PanelLeft->setObjectName("PanelLeft");
  auto* left = new QVBoxLayout(PanelLeft);
  left->setContentsMargins(0, 0, 0, 0);
  left->setSpacing(0);
  // The panel's title bar: its name and the button that hides it.
  auto* Panel2 = new QWidget(PanelLeft);
  Panel2->setObjectName("Panel2");
  auto* title = new QHBoxLayout(Panel2);
  title->setContentsMargins(4, 0, 0, 0);
  lbFiler = new QLabel(Panel2);
  lbFiler->setObjectName("lbFiler");
  title->addWidget(lbFiler, 1);
  auto* sbClose2 = new QToolButton(Panel2);
  sbClose2->setObjectName("sbClose2");
  sbClose2->setAutoRaise(true);
  sbClose2->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
  sbClose2->setIconSize(QSize(12, 12));
  // Goes through the action rather than hiding the panel directly, so the menu's check mark and
  // the stored setting follow.
  connect(sbClose2, &QToolButton::clicked, ActionShowFiler, &QAction::trigger);
  title->addWidget(sbClose2);
  left->addWidget(Panel2);
  auto* Splitter2 = new QSplitter(Qt::Vertical, PanelLeft);
  Splitter2->setObjectName("Splitter2");
  CreateFolderTree(Splitter2);
  CreateFileList(Splitter2);
  left->addWidget(Splitter2, 1);
  left->addWidget(CreateFilterBar(PanelLeft));
  CreateViewerPanels(Splitter1);
  Splitter1->setStretchFactor(1, 1);
  Splitter1->setSizes({221, 560, kFilmCellWidth + 8});
  Splitter2->setSizes({142, 300});
  column->addWidget(Splitter1, 1);
  EditFrame = new TEditFrame(Viewer, this, central);
  EditFrame->hide();
  column->addWidget(EditFrame, 1);
  // Entering and leaving must alternate: entering saves the five status texts, and leaving writes
  // back what was saved.
  EditFrame->ModeChanged = [this, Splitter1](bool edit) {
    SetEditMenus(*this, edit);
    ActionSaveAs->setVisible(!edit);
    // The view's status texts come back when the editor is left.
    for (int i = 0; i < 5; ++i) {
      if (edit) viewStatusTexts_[i] = statusPanels_[i]->text();
      else statusPanels_[i]->setText(viewStatusTexts_[i]);
    }
    Splitter1->setVisible(!edit);
    if (edit) EditFrame->ActionNewDoc->setVisible(true);
    // A bar returns only when its own switch is on. The switches are not touched while editing, so
    // they still hold the user's choice afterwards.
    ToolBar->setVisible(!edit && ActionShowToolBar->isChecked());
    PanelTool2->setVisible(!edit && ActionShowTool2->isChecked() && Viewer.DocInfo.FaxMode);
    DescriptionBar->setVisible(!edit && ActionShowDescription->isChecked());
    EditFrame->setVisible(edit);
    if (auto* m = findChild<QMenu*>("MMImage")) m->menuAction()->setVisible(edit);
    if (auto* m = findChild<QMenu*>("MMView")) m->menuAction()->setVisible(!edit);
    if (auto* m = findChild<QMenu*>("MMEdit")) m->menuAction()->setVisible(!edit);
    // These would open, send or erase a document under the editor, so they rest until it is left.
    for (QAction* a : {ActionErase, ActionOpen, ActionPrev, ActionNext, ActionSend, ActionSendPage, ActionMulti})
      a->setEnabled(!edit);
  };
  EditFrame->DocumentWritten = [this](const std::string& path, int32_t page) { ShowDocument(path, page); };
  EditFrame->ShowStatus = [this](int panel, const QString& text) { statusPanels_[panel]->setText(text); };
  // The earlier pause state is kept inside the lambda between the two calls, so watching that was
  // already paused stays paused after a write. The calls must come in pairs: a second true in a
  // row would record the editor's own pause as the earlier state.
  EditFrame->PauseWatching = [this, before = false](bool writing) mutable {
    if (writing) before = NotificationThread.WatchPaused.exchange(true);
    else NotificationThread.WatchPaused = before;
  };
  setCentralWidget(central);

  QStatusBar* bar = statusBar();
  bar->setObjectName("StatusBar");
  for (int i = 0; i < 5; ++i) {
    statusPanels_[i] = new QLabel(bar);
    statusPanels_[i]->setObjectName(QString("StatusPanel%1").arg(i));
    // Four panels keep a least width and the fifth takes the rest of the bar.
    if (i < 4) {
      statusPanels_[i]->setMinimumWidth(85);
      statusPanels_[i]->setAlignment(Qt::AlignCenter);
      bar->addWidget(statusPanels_[i]);
    } else {
      bar->addWidget(statusPanels_[i], 1);
    }
  }
  CreateMenus();
}

// Returns false when the program has to end: a required library failed, a stamp start could not
// enter the editor, or the platform window could not be made. The order matters, since the paths
// lead to the ini file, that to the language, and the language to the texts of the load errors.
bool TManagerMainForm::FormCreate(const std::vector<std::string>& arguments) {
  for (size_t i = 0; i < std::size(kRegisteredMessageNames); ++i) {
    const uint32_t id = platform::RegisterWindowMessage(kRegisteredMessageNames[i]);
    // The positions 0, 1 and 4 are tied to the order of kRegisteredMessageNames; an entry put in
    // before them would mix the messages up.
    if (i == 0) closeAllMessage_ = id;
    if (i == 1) checkFileExistMessage_ = id;
    if (i == 4) changeSelectionsInTreeMessage_ = id;
  }
  kx::InitSuitePaths();
  std::error_code error;
  for (const char* folder : {"temp", "Service", "CoverPages", "Out", "Stamps"})
    fs::create_directories(kx::ResolvePathNoCase(kx::DataPath, folder), error);
  RemoveOldMailCopies(kx::ResolvePathNoCase(kx::DataPath, "temp"));
  kx::MainIni = std::make_unique<kx::TIniFile>(kx::DataPath + "movrafax.ini");
  kx::InitLanguage(*kx::MainIni, kx::DataPath);
  kx::MainForm = this;

  const TBindResult bound = BindManagerLibraries(kx::ProgramPath);
  for (const std::string& report : bound.reports)
    kx::ShowErrorMsg(kx::ReplacePercentS(GetLangConst("Ошибка при загрузке %s", "msgLoadError", lsCommon), {report}));
  if (!bound.canRun) return false;
  kx::WinVersion = static_cast<uint16_t>(Exports.GetVerEx ? Exports.GetVerEx() : kx::kWinVersionUnbound);
  setFont(QFont(Q(kx::GetUIFontName())));

  ReadSettings();
  SetLanguageTexts();
  {
    const int32_t lines = std::clamp(kx::ReadIniInteger("User", "NLines", 1), 1, 32);
    // A stored line that no longer exists falls back to the first: with NLines at 2, a stored 3
    // becomes 1.
    int32_t line = kx::ReadIniInteger("View", "CurrentLine", 1);
    if (line < 1 || line > lines) line = 1;
    // The default -1 turns into a mask with all 32 bits set, so no line is masked out when the
    // setting is absent.
    VoicePanel->Setup(line, lines, static_cast<uint32_t>(kx::ReadIniInteger("MovraDrv", "LinesMask", -1)));
  }

  Start = ParseCommandLine(arguments, [](const std::string& path) { return kx::FileExists(path); });
  VoicePanel->Player.PlayOnStart = Start.playOnStart;
  VoicePanel->Player.CloseAfterPlay = Start.closeAfterPlay;
  std::string startFile = Start.file;
  int32_t startKind = kx::ReadIniInteger("View", "MaskIndex", 0);
  // Without arguments the last viewed file is opened again, if it still exists, under the stored
  // filter. With arguments, a file that has an extension decides the filter, and otherwise the
  // second number does.
  if (arguments.empty()) {
    startFile = kx::ReadIniString("History", "LastViewFileName", "");
    if (!kx::FileExists(startFile)) startFile.clear();
  } else if (!kx::ExtractFileExt(kx::ExtractFileName(startFile)).empty()) {
    startKind = FilterKindForExtension(startFile);
  } else {
    startKind = Start.secondNumber;
  }
  // Has to follow ReadSettings, which sets ClearIndex from the ini file.
  if (Start.viewOnlyStart) Viewer.DocInfo.ClearIndex = 0;
  // Set before the filter box is filled, as the box is filled anew whenever PictureMode changes.
  Viewer.PictureMode = kx::HasExtension(startFile, ".bmp");
  FillFilterBox();
  SelectFilterKind(startKind);
  FileMask = FilterMask(CurrentFilterKind());
  startedWithFile_ = !startFile.empty();

  UpdateCaption();
  // A folder given as the start file is listed itself; for a file its folder is. If the result
  // does not exist, the first tick turns to ReceiveFolder.
  CurrentFolder = kx::FolderExists(startFile) ? kx::IncludeTrailingBackslash(startFile) : kx::ExtractFilePath(startFile);
  BuildFolderTreeView();
  if (kx::FileExists(startFile)) {
    // A page beyond the document shows its first page.
    ShowDocument(startFile, 1);
    if (Start.page > 1 && Start.page <= Viewer.DocInfo.PageCount) ShowDocument(startFile, Start.page);
  } else if (!arguments.empty() && !startFile.empty() && !kx::FolderExists(startFile)) {
    // A named document that is not there says so rather than leaving the window blank.
    ShowDocument(startFile, 1);
  } else {
    Viewer.DocInfo.FaxMode = startKind != fkVoice;
    UpdateViewerControls();
  }
  // Waits until the document is open, because FaxMode decides whether the "Fax" or the "Wav" keys
  // are read. The kind is remembered in layoutFaxMode_, so that closing saves to the same set even
  // if another kind is open by then.
  LoadWindowLayout();
  layoutFaxMode_ = Viewer.DocInfo.FaxMode != 0;
  windowLayoutApplied_ = true;
  if (Start.editStart || Start.stampStart) {
    // Started to edit (or to stamp) a page: no listing, no folder watching.
    FirstTick = false;
    // Without an existing file the editor begins a new fax. Only a stamp start gives up when the
    // editor is not entered; an edit start goes on with the plain window.
    const bool entered = kx::FileExists(startFile) ? EditFrame->ActionSwitchToEditExecute() : EditFrame->ActionNewFaxExecute();
    if (Start.stampStart && !entered) return false;
    if (Start.stampStart) {
      EditFrame->StampToSelect = Start.stampFile;
      EditFrame->SelectTool(dtStamp);
    }
  }
  // Made last, so messages from other programs arrive only when the settings, the libraries and
  // the document are ready for them.
  window_ = platform::CreateWindow(kManagerWindowClass, windowTitle().toStdString(),
                                   [this](platform::WindowId, uint32_t message, uint64_t wParam, int64_t lParam) {
                                     return WindowProc(message, wParam, lParam);
                                   });
  return window_ != 0;
}

void TManagerMainForm::ReadSettings() {
  TKXDocInfo& d = Viewer.DocInfo;
  // The remainder brings a large stored index back into the list and the clamp catches negative
  // ones: 10 becomes 2 and -3 becomes 0.
  d.ScaleIndex = std::clamp(kx::ReadIniInteger("View", "IndexScale", 2) % 8, 0, 7);
  d.ThumbScaleIndex = std::clamp(kx::ReadIniInteger("View", "IndexMScale", 3) % 7, 0, 6);
  // The viewer's own key wins, then the reception's AutoCorrection, then 2.
  d.CorrectionIndex = std::clamp(
      kx::ReadIniInteger("View", "IndexCorr", kx::ReadIniInteger("Receive1", "AutoCorrection", 2)), 0, 2);
  d.ClearIndex = std::clamp(kx::ReadIniInteger("View", "IndexClear", 0), 0, 3);
  // Indexes 0 to 5 pick a fixed scale; 6 stands for a typed one, kept as text under MScale.
  d.ThumbScale = d.ThumbScaleIndex < 6 ? kThumbnailScales[d.ThumbScaleIndex]
                                       : TPageViewer::ParseTypedScale(kx::ReadIniString("View", "MScale", "10"));
  const std::string scale = kx::ReadIniString("View", "Scale", "");
  d.TypedScale = scale.empty() ? 100 : TPageViewer::ParseTypedScale(scale);
  ReceiveFolder = kx::IncludeTrailingBackslash(kx::ReadIniString("Receive1", "RecPath", kx::DataPath + "In/"));
  formColor_ = static_cast<uint32_t>(kx::ReadIniInteger("History", "FormColor", 3951412));
  SortType = kx::ReadIniInteger("View", "SortType", 0);
  // Only the sign counts: -5 gives -1, while 0 and above give 1.
  SortDirection = kx::ReadIniInteger("View", "SortDirection", 1) < 0 ? -1 : 1;
  ActionShowToolBar->setChecked(kx::ReadIniBool("View", "ShowToolBar", true));
  ActionShowStatus->setChecked(kx::ReadIniBool("View", "ShowStatusBar", true));
  ActionShowTool2->setChecked(kx::ReadIniBool("View", "ShowControlBar", true));
  ActionShowFiler->setChecked(kx::ReadIniBool("View", "ShowFiler", true));
  ActionShowDescription->setChecked(kx::ReadIniBool("View", "ShowDescrBar", true));
  VoicePanel->AutoPlayCBx->setChecked(kx::ReadIniBool("View", "AutoPlay", false));
  sedPrintScale->setValue(kx::ReadIniInteger("Print", "PrintScale", 100));
  EditFrame->ReadFieldDefaults();
  LoadColumnsState();
  // Without a stored style the list shows its details, the view this window was laid out for.
  SetViewStyle(kx::ReadIniInteger("View", "ViewStyle", 3));
  ApplyColors(formColor_);
}

void TManagerMainForm::WriteSettings() {
  const TKXDocInfo& d = Viewer.DocInfo;
  kx::WriteIniIntIfChanged("View", "IndexScale", d.ScaleIndex);
  kx::WriteIniIntIfChanged("View", "IndexMScale", d.ThumbScaleIndex);
  kx::WriteIniIntIfChanged("View", "IndexClear", d.ClearIndex);
  kx::WriteIniIntIfChanged("View", "IndexCorr", d.CorrectionIndex);
  // In the typed position the typed scale is saved, otherwise the one in use. The sign is cut off
  // so that the stored text is a bare number, as ReadSettings hands it to ParseTypedScale.
  std::string scale = ScaleText(d.ScaleIndex == kTypedScaleIndex ? d.TypedScale : d.ViewScale);
  if (!scale.empty()) scale.pop_back();  // the "%"
  kx::WriteIniStringIfChanged("View", "Scale", scale);
  std::string thumbScale = ScaleText(d.ThumbScale);
  if (!thumbScale.empty()) thumbScale.pop_back();
  kx::WriteIniStringIfChanged("View", "MScale", thumbScale);
  SaveColumnsState();
  kx::WriteIniIntIfChanged("View", "CurrentLine", VoicePanel->CurrentLine);
  kx::WriteIniIntIfChanged("Print", "PrintScale", sedPrintScale->value());
  kx::WriteIniIntIfChanged("View", "ViewStyle", viewStyle_);
  kx::WriteIniIntIfChanged("View", "SortType", SortType);
  kx::WriteIniIntIfChanged("View", "SortDirection", SortDirection);
  kx::WriteIniBoolIfChanged("View", "ShowToolBar", ActionShowToolBar->isChecked());
  kx::WriteIniBoolIfChanged("View", "ShowStatusBar", ActionShowStatus->isChecked());
  kx::WriteIniBoolIfChanged("View", "ShowDescrBar", ActionShowDescription->isChecked());
  kx::WriteIniBoolIfChanged("View", "ShowFiler", ActionShowFiler->isChecked());
  EditFrame->WriteFieldDefaults();
  kx::WriteIniBoolIfChanged("View", "AutoPlay", VoicePanel->AutoPlayCBx->isChecked());
  if (const QTreeWidgetItem* users = UserFoldersItem())
    kx::WriteIniBoolIfChanged("View", "ExpandUsersFolders", users->isExpanded());
  // FormCreate takes this as the first filter when the program starts without arguments.
  kx::WriteIniIntIfChanged("View", "MaskIndex", CurrentFilterKind());
  // Written for a fax only, so closing with a voice message leaves the fax setting as it was.
  if (d.FaxMode) kx::WriteIniBoolIfChanged("View", "ShowControlBar", ActionShowTool2->isChecked());
  // A document that is gone is stored as an empty name, and the next start then opens none.
  const std::string last = kx::FileExists(d.CurrentFile) ? d.CurrentFile : std::string();
  kx::WriteIniStringIfChanged("History", "LastViewFileName", last);
  kx::WriteIniStringIfChanged("History", "LastFileName", last);
  // Uses the kind whose layout was loaded, not the kind of the document open now.
  SaveWindowLayout(layoutFaxMode_);
}

void TManagerMainForm::LoadWindowLayout() {
  const bool fax = Viewer.DocInfo.FaxMode;
  const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                        : QRect(0, 0, 1024, 768);
  const std::string kind = fax ? "Fax" : "Wav";
  // Only the fax layout can come back maximized. Its stored place is then not read, and the
  // default size is centred: on a 1024 by 768 screen, left is 122 and top is 94.
  const bool maximized = fax && kx::ReadIniString("View", "ViewerWindowState", "wsNormal") == "wsMaximized";
  int top = (screen.height() - kDefaultHeight) / 2, left = (screen.width() - kDefaultWidth) / 2;
  int width = kDefaultWidth, height = kDefaultHeight;
  if (!maximized) {
    top = kx::ReadIniInteger("View", "ViewerWindow" + kind + "Top", top);
    left = kx::ReadIniInteger("View", "ViewerWindow" + kind + "Left", left);
    width = kx::ReadIniInteger("View", "ViewerWindow" + kind + "Width", width);
    height = kx::ReadIniInteger("View", "ViewerWindow" + kind + "Height", height);
  }
  width = std::min(width, screen.width() - 1);
  height = std::min(height, screen.height() - 1);
  // The size was cut to the screen first. A negative place, perhaps from a screen no longer there,
  // moves to the edge.
  setGeometry(std::max(left, 0), std::max(top, 0), width, height);
  if (auto* splitter = findChild<QSplitter*>("Splitter1")) {
    const int panel = std::max(kx::ReadIniInteger("View", kind + "PanelLeftW", fax ? 221 : 210), 50);
    // The viewer gets what the folder panel and the page strip leave, but at least 100 pixels.
    splitter->setSizes({panel, std::max(width - panel - kFilmCellWidth, 100), kFilmCellWidth + 8});
    // Without a stored width the folder tree gets room for its longest name, measured once the
    // window's font is in force.
    if (!kx::MainIni->ValueExists("View", kind + "PanelLeftW")) QTimer::singleShot(0, this, [this] { FitLeftPanelToTree(); });
  }
  if (auto* splitter = findChild<QSplitter*>("Splitter2")) {
    const int tree = kx::ReadIniInteger("View", kind + "PanelTreeH", fax ? 142 : 118);
    splitter->setSizes({tree, std::max(height - tree, 50)});
  }
  // Done after setGeometry, so that leaving the maximized state has a normal size to return to.
  if (maximized) setWindowState(Qt::WindowMaximized);
}

// Only ever widens the panel. For each tree item the indentation of its depth, counted from 1 at
// the top level, is added to the width of its text, and the largest sum is what the panel needs.
void TManagerMainForm::FitLeftPanelToTree() {
  auto* splitter = findChild<QSplitter*>("Splitter1");
  if (!splitter) return;
  int names = 0;
  for (QTreeWidgetItemIterator it(TreeView); *it; ++it) {
    int depth = 1;
    for (const QTreeWidgetItem* up = (*it)->parent(); up; up = up->parent()) ++depth;
    names = std::max(names, depth * TreeView->indentation() + TreeView->fontMetrics().horizontalAdvance((*it)->text(0)));
  }
  // Room for both frame edges, a vertical scroll bar and 8 pixels to spare.
  names += 8 + 2 * TreeView->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  QList<int> sizes = splitter->sizes();
  // A panel of width 0 is hidden and stays so; one already wide enough is left alone.
  if (sizes.size() < 2 || sizes[0] == 0 || sizes[0] >= names) return;
  // The viewer gives up what the panel gains, down to 100: with {221, 560} and 260 needed, the
  // sizes become {260, 521}.
  sizes[1] = std::max(sizes[1] - (names - sizes[0]), 100);
  sizes[0] = names;
  splitter->setSizes(sizes);
}

void TManagerMainForm::SaveWindowLayout(bool fax) {
  const std::string kind = fax ? "Fax" : "Wav";
  const bool maximized = isMaximized();
  // A maximized window would store the screen's size, so the last normal place stays in the ini
  // file.
  if (!maximized) {
    const QRect g = geometry();
    kx::WriteIniIntIfChanged("View", "ViewerWindow" + kind + "Top", g.top());
    kx::WriteIniIntIfChanged("View", "ViewerWindow" + kind + "Left", g.left());
    kx::WriteIniIntIfChanged("View", "ViewerWindow" + kind + "Width", g.width());
    kx::WriteIniIntIfChanged("View", "ViewerWindow" + kind + "Height", g.height());
  }
  // A zero width is not stored; the next start then uses the last usable one.
  if (PanelLeft->width() > 0) kx::WriteIniIntIfChanged("View", kind + "PanelLeftW", PanelLeft->width());
  kx::WriteIniIntIfChanged("View", kind + "PanelTreeH", TreeView->height());
  if (fax) kx::WriteIniStringIfChanged("View", "ViewerWindowState", maximized ? "wsMaximized" : "wsNormal");
}

void TManagerMainForm::SetLanguageTexts() {
  SetMenuTexts();
  SetFragmentTexts();
  SetViewerTexts();
  SetFileListTexts();
  EditFrame->SetLanguageTexts();
}

void TManagerMainForm::ApplyColors(uint32_t color) {
  const QColor back = FromColorRef(color);
  QPalette p = palette();
  p.setColor(QPalette::Window, back);
  setPalette(p);
  const QColor light = FromColorRef(kx::LightenColor(color));
  for (QWidget* w : std::initializer_list<QWidget*>{TreeView, lvFileList, lvFileIcons, FilterCmb}) {
    QPalette wp = w->palette();
    wp.setColor(QPalette::Base, light);
    w->setPalette(wp);
  }
  pbScreen->SetBackground(back);
  pbFilm->SetBackground(back);
}

// The first call comes before window_ exists and sets only the Qt title, which FormCreate passes
// on when it makes that window. Later calls must change both, so that a search by title finds the
// present caption.
void TManagerMainForm::UpdateCaption() {
  const std::string title = kx::ReadIniString("History", "Title", std::string(kx::kProductTitle));
  BaseCaption = title + ": " + GetLangConst("Менеджер сообщений", "cApplication3", lsCommon);
  std::string caption = BaseCaption;
  if (!Viewer.DocInfo.CurrentFileName.empty()) caption += " - [" + Viewer.DocInfo.CurrentFileName + "]";
  setWindowTitle(Q(caption));
  if (window_) platform::SetWindowText(window_, caption);
}

// --- Commands ----------------------------------------------------------------------------------

void TManagerMainForm::ActionOpenExecute() {
  if (!Exports.ExecuteOpenDlg) return;
  kx::WriteIniIntIfChanged("History", "KXCommonIndex11", Viewer.DocInfo.FaxMode ? 1 : 2);
  char buffer[261] = {};
  // At most 260 characters go into 261 zeroed bytes, so the text always ends in a zero. The dialog
  // starts from this path and returns its choice in the same buffer.
  std::strncpy(buffer, Viewer.DocInfo.CurrentFile.c_str(), 260);
  if (!Exports.ExecuteOpenDlg(window_, buffer, 260, 11)) return;
  OpenMessageFile(buffer);
}

// The order is fixed: the picture mode decides the filter box's entries, the chosen kind gives
// FileMask, and LoadFolder lists by that mask. Only then is the file in the list to be selected.
void TManagerMainForm::OpenMessageFile(const std::string& file) {
  const bool picture = kx::HasExtension(file, ".bmp");
  if (picture != Viewer.PictureMode) {
    Viewer.PictureMode = picture;
    FillFilterBox();
  }
  SelectFilterKind(picture ? fkStamps : FilterKindForExtension(file));
  FileMask = FilterMask(CurrentFilterKind());
  LoadFolder(kx::ExtractFilePath(file), true);
  SelectFileByName(kx::ExtractFileName(file));
  ShowDocument(file, 1);
}

void TManagerMainForm::SendToMainProgram(int32_t page) {
  const std::string& file = Viewer.DocInfo.CurrentFile;
  // Must be written before the message or the launch, since both carry only a page number and the
  // file's name travels through the ini file.
  kx::WriteIniStringIfChanged("History", "LastFileName", file);
  const std::string title = kx::ReadIniString("History", "Title", std::string(kx::kProductTitle));
  if (const platform::WindowId main = kx::FindAppWindow(kMainProgramWindowClass, title)) {
    platform::SetForegroundWindow(main);
    // Page 0 stands for the whole document. The message is posted, so the manager does not wait
    // for the main program to handle it.
    platform::PostMessage(main, WM_SEND_REQUEST, 1, page);
    return;
  }
  // With no main program running, a new one is started; the page is added only when a single page
  // is meant.
  std::vector<std::string> parameters = {"/>"};
  if (page != 0) parameters.push_back(std::to_string(page));
  std::string error;
  if (kx::ExecuteProgram(kx::ProgramPath + "movrafax", parameters, true, &error) != 0) kx::ShowErrorMsg(error);
}

void TManagerMainForm::ActionSendExecute() { SendToMainProgram(0); }
void TManagerMainForm::ActionSendPageExecute() { SendToMainProgram(Viewer.DocInfo.CurrentPage); }

void TManagerMainForm::ActionShowPropertiesExecute() {
  const TKXDocInfo& d = Viewer.DocInfo;
  if (!d.FaxMode || !d.DocLoaded) return;
  TPropertiesForm form(this);
  form.Show(PropertyValues(d, PageCodingClass(d.CurrentFile, d.CurrentPage), TimeText(d.FileAge) + " " + DateText(d.FileAge)));
  form.exec();
}

void TManagerMainForm::WMOpenViewFile() {
  // Ignored while the editor is open, or while an earlier request is still being handled.
  if (!OpenViewReady || EditFrame->EditMode) return;
  // Loading can let further messages in, and a second request would then change the folder and
  // document under the first. The flag is raised again at the end, even when the file did not
  // exist.
  OpenViewReady = false;
  const std::string file = kx::ReadIniString("View", "OpenFile", "");
  if (kx::FileExists(file)) {
    const bool fax = MaskMatches(kFaxFileMask, file);
    if (Viewer.PictureMode) {
      Viewer.PictureMode = false;
      FillFilterBox();
    }
    SelectFilterKind(fax ? fkFax : fkVoice);
    FileMask = FilterMask(CurrentFilterKind());
    LoadFolder(kx::ExtractFilePath(file), true);
    // Played once below, whatever the auto-play box says.
    QCheckBox* autoPlay = VoicePanel->AutoPlayCBx;
    const bool autoPlaying = autoPlay->isChecked();
    // The box is switched off around ShowDocument and then put back, or a voice message could be
    // started twice.
    autoPlay->setChecked(false);
    ShowDocument(file, 1);
    autoPlay->setChecked(autoPlaying);
    SelectFileByName(Viewer.DocInfo.CurrentFileName);
    if (!Viewer.DocInfo.FaxMode) VoicePanel->StartPlayback();
    showNormal();
    raise();
  }
  OpenViewReady = true;
}

void TManagerMainForm::WMLanguageChanged() {
  // Taken before the boxes are refilled with new texts, because a refill loses the selected
  // position.
  const int filter = FilterCmb->currentIndex(), clear = ecbClear->currentIndex(), corr = ecbCorr->currentIndex();
  kx::InitLanguage(*kx::MainIni, kx::DataPath);
  SetLanguageTexts();
  VoicePanel->SetLanguageTexts();
  BuildFolderTreeView();
  FillFilterBox();
  FilterCmb->setCurrentIndex(filter);
  ecbClear->setCurrentIndex(clear);
  ecbCorr->setCurrentIndex(corr);
  UpdateCaption();
  UpdateDocumentTexts();
  // Longer folder names in the new language widen the panel to show them whole.
  FitLeftPanelToTree();
}

int64_t TManagerMainForm::WindowProc(uint32_t message, uint64_t wParam, int64_t lParam) {
  // Registered identifiers are known only at run time and cannot be case labels. The test against
  // 0 keeps an unset identifier from matching message 0 and closing the window.
  if (message == closeAllMessage_ && closeAllMessage_ != 0) {
    close();
    return 0;
  }
  switch (message) {
    case WM_MANAGER_CLOSE:
    case platform::WM_CLOSE:
      close();
      return 0;
    case WM_OPEN_VIEW_FILE:
      WMOpenViewFile();
      return 0;
    case WM_SET_BACKGROUND_COLOR:
      ApplyColors(static_cast<uint32_t>(lParam));
      return 0;
    case WM_LANGUAGE_CHANGED:
      WMLanguageChanged();
      return 0;
    case WM_VOICE_DEVICE_CHANGED:
      VoicePanel->WMVoiceDeviceChanged();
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

// --- Timer, show, keys, close ------------------------------------------------------------------

void TManagerMainForm::Timer1Timer() {
  // Stopped for the length of the handler, since opening a document can show a dialog whose event
  // loop would let a second tick in. The last line starts it again unless the window is closing.
  Timer1->stop();
  // The list entry goes only once the file has really disappeared from the disk.
  if (!PendingRemoval.empty() && !kx::FileExists(PendingRemoval)) {
    RemoveCurrentListEntry();
    PendingRemoval.clear();
  }
  // Read and cleared in one step, so a change reported while the folder is being listed is not
  // lost but found on the next tick.
  if (NotificationThread.FolderChanged.exchange(false)) {
    // Only a listing that really differs is taken: the user's place in the list stays otherwise.
    std::vector<TShellItem> items = EnumerateFolder(ListedFolder, FileMask);
    // Sorted as the shown list is, or the same files in another order would count as a change.
    SortShellItems(items, SortType, SortDirection);
    if (!SameListing(items, ShellItems)) RefreshFolder();
  }
  if (!selectionOpened_ && selectionTime_.isValid() && selectionTime_.elapsed() > kDelayedOpenMs) {
    selectionOpened_ = true;
    const int index = SelectedListIndex();
    // The document already on show is not loaded again when its own entry is selected.
    if (index >= 0 && !kx::SameText(ListedFolder + ShellItems[index].FileName, Viewer.DocInfo.CurrentFile))
      ShowDocument(ListedFolder + ShellItems[index].FileName, 1);
  }
  // Shares the clock of the list selection: the click is acted on only after the same 300 ms of
  // rest.
  if (treeClickPending_ && selectionTime_.isValid() && selectionTime_.elapsed() > kDelayedOpenMs &&
      TreeView->currentItem()) {
    treeClickPending_ = false;
    TreeViewClick();
  }
  if (pendingRenameNode_ > 0) {
    if (QTreeWidgetItem* item = TreeItemOfNode(pendingRenameNode_)) TreeView->editItem(item, 0);
    // Cleared even when the node has no item, so that the search is not repeated on each tick.
    pendingRenameNode_ = 0;
  }
  // Runs once, after the window is shown. Edit and stamp starts clear FirstTick in FormCreate and
  // so never get here.
  if (FirstTick && !Closing) {
    FirstTick = false;
    if (!kx::FolderExists(CurrentFolder)) CurrentFolder = ReceiveFolder;
    LoadFolder(CurrentFolder, true);
    SelectFileByName(Viewer.DocInfo.CurrentFileName);
    const int selected = SelectedListIndex();
    // Without a start file the selected entry is opened; with one, the document already on show is
    // kept.
    if (selected >= 0 && !startedWithFile_) ShowDocument(ListedFolder + ShellItems[selected].FileName, 1);
    // Watching begins only when there is a listing to compare with.
    NotificationThread.Resume();
  }
  // False means that the voice panel wants the program to end, so the timer is not started again.
  if (!VoicePanel->Tick()) {
    close();
    return;
  }
  if (!Closing) Timer1->start();
}

bool TManagerMainForm::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  const bool dragging = type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop;
  if (watched == TreeView->viewport() && dragging) return TreeDragEvent(event);
  // A true from the tree's handler swallows the event; false lets the tree treat it as an ordinary
  // click.
  if (watched == TreeView->viewport() &&
      (type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease) &&
      TreeMouseEvent(event))
    return true;
  // The tree is watched while the list is still being made.
  if (!lvFileList) return QMainWindow::eventFilter(watched, event);
  if (IsFileListViewport(watched) && dragging) return ListDropEvent(event);
  if ((watched == pbScreen || (lvMultiPages && watched == lvMultiPages->viewport())) && dragging) return ScreenDropEvent(event);
  if (IsFileListViewport(watched) &&
      (type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease) &&
      ListMouseEvent(ShownFileList(), event))
    return true;
  // The key is only observed here and still reaches the tree.
  if (watched == TreeView && event->type() == QEvent::KeyPress) TreeKeyPressed(static_cast<QKeyEvent*>(event)->key());
  return QMainWindow::eventFilter(watched, event);
}

void TManagerMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  ShownFileList()->setFocus();
  VoicePanel->StartupDone = true;
  // The deferred work begins here, so a form that was never shown does no listing.
  Timer1->start();
}

void TManagerMainForm::keyPressEvent(QKeyEvent* event) {
  // Escape leaves the split view first, then the block mode, one for each press. With neither on
  // and no editor open, it brings up the menu.
  if (event->key() == Qt::Key_Escape && (SplitMode() || FragmentMode())) {
    SplitMode() ? SetSplitMode(false) : SetFragmentMode(false);
    return;
  }
  if (event->key() == Qt::Key_Escape && !EditFrame->EditMode) {
    MainPopupMenu->popup(mapToGlobal(QPoint(10, 80)));
    return;
  }
  // Space switches the full screen, except while the description is being typed, where it must
  // stay a character.
  if (event->key() == Qt::Key_Space && Viewer.DocInfo.FaxMode && !EditDescription->hasFocus()) {
    const bool full = !isFullScreen();
    ToolBar->setVisible(!full && ActionShowToolBar->isChecked());
    PanelTool2->setVisible(!full && ActionShowTool2->isChecked());
    DescriptionBar->setVisible(!full && ActionShowDescription->isChecked());
    PanelLeft->setVisible(!full && ActionShowFiler->isChecked());
    statusBar()->setVisible(!full && ActionShowStatus->isChecked());
    // The bars' switches wait until the full screen is left.
    for (QAction* a : {ActionShowToolBar, ActionShowTool2, ActionShowDescription, ActionShowFiler, ActionShowStatus})
      a->setEnabled(!full);
    full ? showFullScreen() : showNormal();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

void TManagerMainForm::closeEvent(QCloseEvent* event) {
  // A second close after an accepted one must not save the settings or stop the helpers again.
  if (Closing) {
    event->accept();
    return;
  }
  // The editor may refuse to end, for which the window stays open. This has to come before Closing
  // is set, or the next close would pass unasked.
  if (EditFrame->EditMode && !EditFrame->ActionEndEditExecute()) {
    event->ignore();
    return;
  }
  Closing = true;
  Timer1->stop();
  // A stamp start leaves the stored settings alone, including the last viewed file and the layout.
  if (!Start.stampStart) {
    WriteSettings();
    VoicePanel->EndStartedEngine();
  }
  WriteTreeTopIndex();
  // The calling window hears of the close only if another document is open than the one it passed.
  // The wait ends after 1000 ms, so a caller that hangs cannot keep the manager from closing.
  if (Start.callerWindow != 0 && Viewer.DocInfo.CurrentFile != Start.file && platform::IsWindow(Start.callerWindow))
    platform::SendMessageTimeout(Start.callerWindow, WM_MANAGER_CLOSED, 0, 0, 1000);
  StopThumbnailLoad();
  VoicePanel->Player.StopCardPlayback();
  NotificationThread.Terminate();
  event->accept();
}

}  // namespace kxmanager
