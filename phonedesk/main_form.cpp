// Tfm1's creation and life: its controls, the settings it reads at start and writes at close,
// the start-up timer that loads the books, the window messages and the keys the window previews.
#include "phonedesk/main_form.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QHeaderView>
#include <QStyle>
#include <QTimer>
#include <QScrollBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "client/common/gen_tips_box.h"
#include "client/common/lang_qt.h"
#include "client/common/library_calls.h"
#include "client/common/main_ini.h"
#include "client/common/tool_pictures.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "client/common/program_launch.h"
#include "client/common/text_utils.h"
#include "client/kxabon/book_files.h"
#include "phonedesk/pictures.h"
#include "phonedesk/record_list_model.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini.h"
#include "platform/msg/msg.h"
#include "platform/process/command_line.h"

namespace phonedesk {

using kx::lsCommon;
using kx::lsMovraFax;
using kx::lsPhoneBook;

namespace {

// Short delay between FormShow and the loading of the books in Timer2Timer, which runs from the
// event loop.
constexpr int kStartTimerMs = 55;
constexpr int kHelpTopic = 50;
constexpr int kHelpContents = 47;
constexpr int kAboutPhonebook = 2;
// Used twice, and both uses have to agree: as the minimum height of the lower panel and as the
// limit below which ShowListLayout rejects a stored splitter position.
constexpr int kMinimumLowerList = 64;

}  // namespace

Tfm1::Tfm1() {
  setObjectName("Tfm1");
  Lists[0].index = 0;
  Lists[1].index = 1;
  // The order matters: CreateControls puts the actions on the tool bar and on btnInf, and
  // CreateMenus needs both the actions and btnNumb. The toggled handlers made in CreateActions use
  // controls that do not exist yet, so no action may change its checked state before
  // CreateControls has run.
  CreateActions();
  CreateControls();
  CreateMenus();
  Timer2 = new QTimer(this);
  Timer2->setObjectName("Timer2");
  Timer2->setSingleShot(true);
  Timer2->setInterval(kStartTimerMs);
  connect(Timer2, &QTimer::timeout, this, &Tfm1::Timer2Timer);
}

Tfm1::~Tfm1() {
  // An editor still open on a tree node closes while the window's members go.
  tree_spr->itemDelegate()->disconnect(this);
  // The lists' models read this window's members: views and models go while those still exist.
  delete takeCentralWidget();
  for (TRecordListModel*& model : Models) {
    delete model;
    model = nullptr;
  }
  // The window procedure given to CreateWindow captures `this`, so the message window has to go
  // before the object does.
  if (window_) platform::DestroyWindow(window_);
  // The global pointer is cleared only while it still names this window, so that another form
  // registered meanwhile keeps its place.
  if (kx::MainForm == this) kx::MainForm = nullptr;
}

// A second start looks for the running window by exactly this text, together with kWindowClass.
// Both starts have to build it the same way from the same settings and language, which is why it
// is static and reads the title afresh rather than from title_.
std::string Tfm1::Caption() {
  return kx::ReadIniString("History", "Title", "MovraFax") + ": " +
         kx::GetLangConst("Телефонный справочник", "cApplication2", lsCommon);
}

// InitLanguage has to come first, because the defaults of the name order and sort choice depend on
// kx::IsRussian. It serves both the start and a later language change, so the name rules are
// refreshed from the settings file each time.
void Tfm1::ReadLanguage() {
  kx::InitLanguage(*kx::MainIni, kx::DataPath);
  const TPhonedeskSettings settings = ReadPhonedeskSettings(kx::IsRussian);
  Rules.order = settings.order;
  Rules.sortfi = settings.sortfi;
  Rules.florder = settings.florder;
  alphabet_ = kx::IsRussian ? 0 : 1;
}

// Sets up the window in steps that build on each other: language, message numbers, libraries,
// settings, folders and books, then mode and texts, and the message window near the end. A false
// result means that the message window could not be made, and the program then ends with code 1.
bool Tfm1::FormCreate(const TStartArguments& start) {
  start_ = start;
  kx::InitSuitePaths();
  kx::MainIni = std::make_unique<kx::TIniFile>(kx::DataPath + "movrafax.ini");
  ReadLanguage();
  title_ = kx::ReadIniString("History", "Title", "MovraFax");
  twoPhonebook_ = ReadPhonedeskSettings(kx::IsRussian).singleInstance;
  setWindowTitle(QString::fromStdString(Caption()));
  QApplication::setApplicationDisplayName(kx::LangText("Телефонный справочник", "cApplication2", lsCommon));
  // These numbers are obtained at run time, so WindowProc compares them with `if` rather than in
  // its switch.
  closeAllMessage_ = platform::RegisterWindowMessage("KXCloseAllApplMes");
  changePhoneBooksMessage_ = platform::RegisterWindowMessage("KXChangePhoneBooks");
  changeSelectionsMessage_ = platform::RegisterWindowMessage("KXChangeSelectionsInTree");
  kx::MainForm = this;

  libraries_.Bind(kx::ProgramPath);
  winVersion_ = libraries_.WinVersion();
  kx::WinVersion = winVersion_;
  setFont(QFont(QString::fromStdString(kx::GetUIFontName(winVersion_))));
  // Has to precede everything below that asks for the network role, the two-list mode or the phone
  // number rules, as those members are filled here.
  ReadSettings();
  if (networkClient_) StartMainProgramForClient();

  Folders = BookFoldersOf(kx::DataPath);
  const bool networkMode = networkClient_ || networkServer_;
  MakeBookFolders(Folders, networkClient_, networkMode);
  RemoveTransientBooks(Folders, true);
  bool made = false;
  std::string error;
  DefaultBook = ChooseDefaultBook(Folders, kx::GetLangConst("Справочник", "cPbooks", lsMovraFax), winVersion_, &made, &error);
  if (!error.empty()) kx::ShowErrorMsg(error);
  PrepareServiceLists(Folders, Rules.region, Rules.country, winVersion_, networkClient_, networkMode);
  // Other programs' trees are told to reload only when the default book was created just now; an
  // existing one changes nothing for them.
  if (made) NotifyMainProgram(ncReloadTree);
  for (TListState& list : Lists) InitBookHeader(list.header, winVersion_);

  StartCode = start.code;
  // Pick mode overrides the stored two-list setting, and so does a book file on the command line
  // further down: in both cases the window starts with the upper list alone.
  if (IsPickCode(StartCode)) {
    PickMode = true;
    TwoLists = false;
  }
  if (!start.bookFile.empty()) TwoLists = false;
  if (PickMode) {
    PreparePickMode();
    // These two codes let the user pick a single record, so the extended selection given in
    // CreateControls is narrowed for both views.
    if (StartCode == 9 || StartCode == 99)
      for (QTableView* view : Views) view->setSelectionMode(QAbstractItemView::SingleSelection);
  } else {
    Sh_add->setVisible(false);
    Sh_ins->setVisible(false);
  }
  SetWindowTexts();
  // A separate platform window receives the messages that other programs and a second start post;
  // it carries the class and caption by which main finds it. The Qt window has no part in that
  // exchange, so the two captions are set separately.
  window_ = platform::CreateWindow(kWindowClass, Caption(),
                                   [this](platform::WindowId, uint32_t message, uint64_t wParam, int64_t lParam) {
                                     return WindowProc(message, wParam, lParam);
                                   });
  FormShow();
  return window_ != 0;
}

// A network client's phone book needs the main program, which keeps the link to the server: it is
// started with the command line the settings give for that, unless it runs.
void Tfm1::StartMainProgramForClient() {
  // title_ has to be read before this runs, since the main program's window is looked up by it.
  // When it is found nothing is started, so opening the phone book again does not give a second
  // main program.
  if (kx::FindAppWindow("TKXForm1", title_)) return;
  std::vector<std::string> argv{kx::ProgramPath + "movrafax"};
  // The settings hold one command line, which is split so that each argument becomes its own entry
  // of argv after the program path.
  for (std::string& argument : platform::SplitCommandLine(kx::ReadIniString("Server", "RunPar", "")))
    argv.push_back(std::move(argument));
  kx::RunProgram(argv, kx::kShowNormal);
}

void Tfm1::ReadSettings() {
  // The settings file holds UTF-8 while the rules take code page 1251, so both codes are converted
  // here. A missing key gives country 7 and region 812.
  Rules.country = platform::Utf8ToCp1251(kx::ReadIniString("User", "country", "7"));
  Rules.region = platform::Utf8ToCp1251(kx::ReadIniString("User", "region", "812"));
  const TPhonedeskSettings settings = ReadPhonedeskSettings(kx::IsRussian);
  Rules.sreg = settings.caseSort;
  Rules.sdelim = settings.keepLeading;
  // Only the value 1 turns the second list on. This is the stored wish; FormCreate may still
  // switch it off for pick mode or a book file.
  TwoLists = kx::ReadIniInteger("Spr", "Modspr", 0) == 1;
  Lists[0].sortKey = kx::ReadIniInteger("Spr", "sp_sort", 0);
  Lists[1].sortKey = kx::ReadIniInteger("Spr", "sp_sort1", 0);
  networkClient_ = kx::ReadIniBool("User", "Client", false);
  networkServer_ = kx::ReadIniBool("Server", "Server", false);
  useRedList_ = kx::ReadIniBool("History", "UseRedList", false);
  closeAfterHandOver_ = settings.closeAfterPick;
  formColor_ = static_cast<uint32_t>(kx::ReadIniInteger("History", "FormColor", 2));
  grid_ = kx::ReadIniBool("Spr", "S_grid", true);
  dopHidden_ = kx::ReadIniBool("Spr", "S_dop", false);
  // setChecked emits toggled when the state changes, and the handlers reach for the views, the
  // tree panel, the tool bar and the status bar. This is why the settings are read after the
  // constructor has made the controls.
  N6->setChecked(grid_);
  tree->setChecked(kx::ReadIniInteger("Spr", "STree", 1) != 0);
  N36->setChecked(kx::ReadIniInteger("Spr", "SPanBtn", 1) != 0);
  N37->setChecked(kx::ReadIniInteger("Spr", "SStrSost", 1) != 0);
}

// Runs once, from closeEvent, while the splitters, the lists and the actions still hold their last
// state. All keys go through one Update call instead of a write for each key.
void Tfm1::WriteSettings() {
  // The start moves the window's frame to the stored place and sizes its inside: the frame's corner
  // and the inside's size are stored, so that the window stays where it was.
  const QRect frame(pos(), normalGeometry().size());
  const int upperHeight = Splitter1->sizes().value(0);
  const int treeWidth = Splitter2->sizes().value(0);
  platform::IniFile(kx::MainIni->FileName()).Update([&](platform::IniEditor& e) {
    auto number = [&](const char* key, int value) { e.WriteString("Spr", key, std::to_string(value)); };
    // A maximized window stores only its state. The position and size keys keep their former
    // values, so the next normal window can still use them.
    if (isMaximized()) {
      e.WriteString("Spr", "S_WinState", "wsMaximized");
    } else {
      number("S_Top", frame.top());
      number("S_Left", frame.left());
      number("S_Height", frame.height());
      number("S_Width", frame.width());
      e.WriteString("Spr", "S_WinState", "wsNormal");
    }
    // With one list the splitter says nothing useful about the division, so the height stored by
    // the last two-list session is kept.
    if (TwoLists) number("PanSpis", upperHeight);
    number("Tools", treeWidth);
    number("sp_sort", Lists[0].sortKey);
    number("sp_sort1", Lists[1].sortKey);
    // Pick mode forces a single list and stores 0; the second list does not come back by itself at
    // the next ordinary start.
    number("Modspr", PickMode ? 0 : TwoLists ? 1 : 0);
    number("Tab_const", alphabet_);
    number("S_grid", grid_ ? 1 : 0);
    number("STree", tree->isChecked() ? 1 : 0);
    number("SPanBtn", N36->isChecked() ? 1 : 0);
    number("SStrSost", N37->isChecked() ? 1 : 0);
    for (int list = 0; list < 2; ++list) {
      // The keys of the lower list are irregular: the book is Name1Spr beside NameSpr, while the
      // flags take a 1 at the end, as in cwab and cwab1. RememberedBook reads the same names, so
      // the two have to change together.
      const std::string suffix = list == 0 ? "" : "1";
      // A send list or temporary book is not remembered, nor is an empty list; the key then keeps
      // the path written earlier and the next start opens that book.
      if (!Lists[list].bookPath.empty() && !Lists[list].sendList && !Lists[list].tempBook)
        e.WriteString("Spr", list == 0 ? "NameSpr" : "Name1Spr", Lists[list].bookPath);
      // Cleared so that RememberedBook at the next start goes on to the stored path instead of
      // stopping at one of the outside address books.
      for (const char* flag : {"cwab", "cMso", "cAct"}) e.WriteString("Spr", flag + suffix, "0");
    }
    number("S_dop", dopHidden_ ? 1 : 0);
    e.WriteString("Spr", "order", Rules.order);
    number("florder", Rules.florder);
    number("cLoadMSO", 0);
  });
}

// Applies the stored geometry and layout, then leaves the loading of the books to Timer2. The
// timer needs the event loop, which starts after main has shown the window, so a slow book does
// not hold back the window's appearance.
void Tfm1::FormShow() {
  // Without a primary screen a nominal 1024 by 768 area stands in, so the centring below still has
  // numbers to work with. With no stored place, a window 780 wide starts at (1024 - 780) / 2 = 122
  // from the left.
  const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                         : QRect(0, 0, 1024, 768);
  const int height = kx::ReadIniInteger("Spr", "S_Height", 580);
  const int width = kx::ReadIniInteger("Spr", "S_Width", 780) + (PickMode ? 10 : 0);
  resize(width, height);
  move(kx::ReadIniInteger("Spr", "S_Left", screen.left() + (screen.width() - width) / 2),
       kx::ReadIniInteger("Spr", "S_Top", screen.top() + (screen.height() - height) / 2));
  if (kx::ReadIniString("Spr", "S_WinState", "wsNormal") == "wsMaximized") setWindowState(Qt::WindowMaximized);
  const int tools = kx::ReadIniInteger("Spr", "Tools", 200);
  Splitter2->setSizes({tools, std::max(width - tools, 200)});
  BuildBookTree();
  // Has to be set before Inf is checked below, because the toggled handler of Inf calls
  // Spis_sprClick with the active list.
  ActiveList = 0;
  // A widget placed on a tool bar is shown or hidden through the action that addWidget returned;
  // hiding the button itself would not be lasting.
  btnNumbAction_->setVisible(!networkClient_ && !PickMode);
  ShowListLayout();
  Inf->setChecked(!dopHidden_);
  // Needed beside setChecked: Inf starts unchecked, so when the notes are to be hidden its state
  // does not change, toggled is not emitted and the handler does not hide Memo1.
  Memo1->setVisible(!dopHidden_);
  Timer2->start();
  StartNetworkTimer();
}

// Widens the tree panel to its longest name and takes the space from the lists; it does not make
// the panel narrower.
void Tfm1::FitTreeToNames() {
  // The column is as wide as its longest name with its indentation; the panel adds the tree's
  // frame and its own margins.
  tree_spr->resizeColumnToContents(0);
  const int names = tree_spr->columnWidth(0) + 2 * tree_spr->frameWidth() + 4 +
                    (tree_spr->verticalScrollBar()->isVisible() ? tree_spr->verticalScrollBar()->width() : 0);
  QList<int> sizes = Splitter2->sizes();
  // A tree width of 0 means the panel is hidden or collapsed and is left so. Otherwise, with sizes
  // 200 and 580 and names needing 260, the lists give up 60 and the result is 260 and 520. The
  // lists are not asked to go below 200.
  if (sizes.size() < 2 || sizes[0] == 0 || sizes[0] >= names) return;
  sizes[1] = std::max(sizes[1] - (names - sizes[0]), 200);
  sizes[0] = names;
  Splitter2->setSizes(sizes);
}

// Brings the lower panel, the V_vid tick and the button's caption into line with TwoLists. The
// caption names the layout that a click leads to, not the one shown.
void Tfm1::ShowListLayout() {
  ListPanels[1]->setVisible(TwoLists);
  V_vid->setChecked(TwoLists);
  btnTwo->setVisible(!PickMode);
  btnTwo->setText(TwoLists ? kx::LangText("Один справочник", "cOnespr", lsPhoneBook)
                           : kx::LangText("Два справочника", "cTwospr", lsPhoneBook));
  if (!TwoLists) return;
  // The splitter may not have its real height yet at start, so at least 200 is assumed.
  const int area = std::max(Splitter1->height(), 200);
  int upper = kx::ReadIniInteger("Spr", "PanSpis", area / 2);
  // A stored height that leaves either list too small is replaced by an even split. With an area
  // of 400 and a stored 350 the lower list would get 50, less than 64, so both get 200.
  if (upper < 48 || area - upper < kMinimumLowerList) upper = area / 2;
  Splitter1->setSizes({upper, area - upper});
}

// The book a list remembers: a book file, or the pseudo book of an outside address book the
// settings ask for. The Windows Address Book, Outlook and ACT! are not on this system: a list
// remembering one shows the default book, after Outlook's warning (given once).
std::string Tfm1::RememberedBook(int list) {
  const std::string suffix = list == 0 ? "" : "1";
  const char* pseudo = nullptr;
  // An outside address book counts only when its general switch in History and this list's own
  // flag are both set. The first match wins, in the order of these tests.
  if (kx::ReadIniBool("History", "UseWab", false) && kx::ReadIniBool("Spr", "cwab" + suffix, false)) pseudo = "RunWab";
  else if (kx::ReadIniBool("History", "UseMSOutlookAB", false) && kx::ReadIniBool("Spr", "cMso" + suffix, false))
    pseudo = "RunMSO";
  else if (kx::ReadIniBool("History", "UseACT", false) && kx::ReadIniBool("Spr", "cAct" + suffix, false))
    pseudo = "RunACT";
  if (pseudo) {
    if (std::string(pseudo) == "RunMSO" && !outlookWarned_) {
      // Timer2Timer asks for the books of both lists in a row; the flag keeps the second call from
      // repeating the warning.
      outlookWarned_ = true;
      kx::ShowWarningMsg(kx::GetLangConst("Нет доступа к Адресной книге MS Outlook", "cErrMSoutlook", lsPhoneBook));
    }
    return DefaultBook;
  }
  const std::string book = kx::ReadIniString("Spr", list == 0 ? "NameSpr" : "Name1Spr", DefaultBook);
  // A book that was deleted or moved since the last close gives the default book instead of an
  // empty list.
  return kx::FileExists(book) ? book : DefaultBook;
}

// The first loading of the books, run once after the window is up. Both remembered books are
// determined before anything is opened; a book file from the command line then replaces the upper
// one.
void Tfm1::Timer2Timer() {
  std::string upper = RememberedBook(0);
  const std::string lower = RememberedBook(1);
  if (!start_.bookFile.empty()) upper = start_.bookFile;
  if (TwoLists) OpenBookInList(lower, 1, 0);
  OpenBookInList(upper, 0, 0);
  Spis_sprEnter(0);
  // Second try for the upper list: when its book did not open, the default book takes its place.
  // If the default book was the one that failed, it is not tried again.
  if (Lists[0].bookPath.empty() && upper != DefaultBook) OpenBookInList(DefaultBook, 0, 0);
  // Without a stored width the tree gets room for its longest name, counts included.
  if (!kx::MainIni->ValueExists("Spr", "Tools")) FitTreeToNames();
}

// Closing is not refused. The search is told to stop on each call, while the saving below runs
// just once, since a close can arrive again through a message or the menu.
void Tfm1::closeEvent(QCloseEvent* event) {
  stopSearch_ = true;
  if (!Closing) {
    Closing = true;
    // Comes before the views are saved and the settings written, so that those steps work with the
    // lower list as RestoreLowerList leaves it and not with a temporary content.
    RestoreLowerList();
    SaveListView(0);
    if (TwoLists) SaveListView(1);
    WriteSettings();
    // Follows WriteSettings, which still looks at the lists' paths and kinds to decide what to
    // remember.
    RemoveTransientBooks(Folders, false);
    if (Timer1) Timer1->stop();
    clientStatus_.Unmap();
  }
  event->accept();
}

// Entry point for messages from other programs and from the program's own dialogs. A handled
// message returns 0; the rest goes to the platform's default procedure.
int64_t Tfm1::WindowProc(uint32_t message, uint64_t wParam, int64_t lParam) {
  // The test against 0 matters because a failed registration would leave the number at 0, and a
  // message 0 would then close the window.
  if (message != 0 && message == closeAllMessage_) {
    close();
    return 0;
  }
  if (message != 0 && message == changePhoneBooksMessage_) {
    BooksChangedElsewhere(true);
    return 0;
  }
  switch (message) {
    case WM_RELOAD_BOOKS:
      ReloadList(0);
      if (TwoLists) ReloadList(1);
      return 0;
    // The message carries no path: the second start writes it to the settings file under
    // ToPhonedesk before posting, since a pointer would mean nothing in another process.
    case WM_OPEN_BOOK_REQUEST:
      WMOpenBookRequest();
      return 0;
    case WM_PICK_REQUEST:
      WMPickRequest();
      return 0;
    case WM_SET_BACKGROUND_COLOR:
      WMSetBackgroundColor(static_cast<uint32_t>(lParam));
      return 0;
    case WM_LANGUAGE_CHANGED:
      WMLanguageChanged();
      return 0;
    // Sent by a second start without a book file. A minimized window has to be restored first, as
    // show and raise alone would leave it minimized.
    case WM_RESTORE_INSTANCE:
    case platform::WM_ACTIVATE:
      if (isMinimized()) showNormal();
      show();
      raise();
      activateWindow();
      return 0;
    // The view to apply travels in settingsView_, not in the message, so that member has to be
    // filled before the message is sent.
    case WM_APPLY_LIST_SETTINGS:
      ApplyListSettings(settingsView_);
      return 0;
    case WM_PHONEBOOKS_CHANGED:
      // wParam tells the two cases apart: 0 for changed books, 1 for restarting the server watch.
      // Other values are accepted and ignored.
      if (wParam == 0) BooksChangedElsewhere(false);
      else if (wParam == 1) serverWatch_.Restart();
      return 0;
    case platform::WM_CLOSE:
      close();
      return 0;
    default:
      return platform::DefWindowProc(window_, message, wParam, lParam);
  }
}

// The language has to be read before any text is set. Both captions change together, because a
// second start started in the new language searches for the new caption and would otherwise not
// find this window.
void Tfm1::WMLanguageChanged() {
  ReadLanguage();
  setWindowTitle(QString::fromStdString(Caption()));
  platform::SetWindowText(window_, Caption());
  SetWindowTexts();
  BuildBookTree();
  // Column captions depend on the language too, so both lists get their layout applied again, even
  // when the lower one is hidden.
  for (int list = 0; list < 2; ++list) {
    ApplyListView(list);
    set_newspis(list);
  }
  // The tree was rebuilt above, so the node of the active list's book is selected again.
  SelectBookNode(Lists[ActiveList].bookPath);
}

void Tfm1::WMSetBackgroundColor(uint32_t color) {
  formColor_ = color;
  ApplyFormColor();
}

// Keys that reach the window itself take the same path as those previewed from its controls; what
// the filter does not handle goes on to Qt.
void Tfm1::keyPressEvent(QKeyEvent* event) {
  if (eventFilter(this, event)) return;
  QMainWindow::keyPressEvent(event);
}

// The window previews the keys of its controls, as the design's form does.
bool Tfm1::eventFilter(QObject* watched, QEvent* event) {
  // Keyboard focus entering a view makes that list the entered one. The result is false, so the
  // view still handles the event itself.
  if (event->type() == QEvent::FocusIn) {
    for (int list = 0; list < 2; ++list)
      if (watched == Views[list]) Spis_sprEnter(list);
    return false;
  }
  if (event->type() != QEvent::KeyPress) return QMainWindow::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  // Keys of the numeric pad carry an extra modifier. It is removed here, so that Ctrl with the
  // pad's Insert compares equal to plain Ctrl, and kept apart in `keypad` for the tests that need
  // it.
  const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
  const bool keypad = (key->modifiers() & Qt::KeypadModifier) != 0;
  const bool treeFocused = tree_spr->hasFocus();
  // While a tree node is being renamed the keys belong to its editor; otherwise Delete or Enter
  // would act on the book instead of the text.
  if (editingNode_) return false;
  // The asterisk, plus and minus count only from the numeric pad, so the same characters on the
  // main keys stay free for the controls.
  if ((keypad && key->key() == Qt::Key_Asterisk) || (key->key() == Qt::Key_A && modifiers == Qt::ControlModifier)) {
    E_vinvertExecute();
    return true;
  }
  if (keypad && key->key() == Qt::Key_Plus) {
    E_vallExecute();
    return true;
  }
  if (keypad && key->key() == Qt::Key_Minus) {
    E_vdelExecute();
    return true;
  }
  // The focus decides what Delete means: a book in the tree, records elsewhere. The key is
  // consumed even when E_del is disabled, so it does not reach the control.
  if (key->key() == Qt::Key_Delete && modifiers == Qt::NoModifier) {
    if (treeFocused) F_delExecute();
    else if (E_del->isEnabled()) E_delExecute();
    return true;
  }
  // The older clipboard keys are caught here because each action has one shortcut, and those of
  // E_copy and E_ins are already Ctrl+C and Ctrl+V.
  if (key->key() == Qt::Key_Insert && modifiers == Qt::ControlModifier) {
    E_copyExecute();
    return true;
  }
  if (key->key() == Qt::Key_Insert && modifiers == Qt::ShiftModifier) {
    E_insExecute();
    return true;
  }
  // Escape is taken only while the picture panel is open; otherwise it passes on to the control.
  if (key->key() == Qt::Key_Escape && Panel4->isVisible()) {
    Panel4->hide();
    return true;
  }
  // Both the main Enter key and the one on the numeric pad open the node, but only when the key
  // came from the tree.
  if (watched == tree_spr && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
    tree_sprClick();
    return true;
  }
  return false;
}

void Tfm1::CreateActions() {
  // Creates the action in its member and returns it, so that the connect can stand on the same
  // line. Adding it to the window makes the shortcut work even where no menu or tool bar shows the
  // action.
  auto action = [this](QAction*& slot, const char* name, QKeySequence key = {}) {
    slot = new QAction(this);
    slot->setObjectName(name);
    if (!key.isEmpty()) slot->setShortcut(key);
    addAction(slot);
    return slot;
  };
  connect(action(F_new, "F_new"), &QAction::triggered, this, &Tfm1::F_newExecute);
  connect(action(F_open, "F_open", QKeySequence(Qt::CTRL | Qt::Key_O)), &QAction::triggered, this, &Tfm1::F_openExecute);
  connect(action(F_saveAs, "F_saveAs"), &QAction::triggered, this, &Tfm1::F_saveAsExecute);
  connect(action(F_del, "F_del", QKeySequence(Qt::SHIFT | Qt::Key_Delete)), &QAction::triggered, this, &Tfm1::F_delExecute);
  connect(action(F_pass, "F_pass"), &QAction::triggered, this, &Tfm1::F_passExecute);
  connect(action(F_imp, "F_imp", QKeySequence(Qt::SHIFT | Qt::Key_S)), &QAction::triggered, this, &Tfm1::F_impExecute);
  // Import and export start disabled, as there is no book in the lists until the start timer has
  // run.
  F_imp->setEnabled(false);
  connect(action(F_exp, "F_exp", QKeySequence(Qt::CTRL | Qt::Key_S)), &QAction::triggered, this, &Tfm1::F_expExecute);
  F_exp->setEnabled(false);
  connect(action(F_setpar, "F_setpar", QKeySequence(Qt::Key_F2)), &QAction::triggered, this, &Tfm1::parsetExecute);
  action(F_ImpMSo, "F_ImpMSo")->setEnabled(false);
  connect(action(F_close, "F_close"), &QAction::triggered, this, &QWidget::close);
  connect(action(E_new, "E_new"), &QAction::triggered, this, &Tfm1::E_newExecute);
  connect(action(E_edit, "E_edit"), &QAction::triggered, this, &Tfm1::E_editExecute);
  connect(action(E_del, "E_del"), &QAction::triggered, this, &Tfm1::E_delExecute);
  connect(action(E_cut, "E_cut", QKeySequence(Qt::CTRL | Qt::Key_X)), &QAction::triggered, this, &Tfm1::E_cutExecute);
  connect(action(E_copy, "E_copy", QKeySequence(Qt::CTRL | Qt::Key_C)), &QAction::triggered, this, &Tfm1::E_copyExecute);
  connect(action(E_ins, "E_ins", QKeySequence(Qt::CTRL | Qt::Key_V)), &QAction::triggered, this, &Tfm1::E_insExecute);
  connect(action(E_vall, "E_vall"), &QAction::triggered, this, &Tfm1::E_vallExecute);
  connect(action(E_vdel, "E_vdel"), &QAction::triggered, this, &Tfm1::E_vdelExecute);
  connect(action(E_vinvert, "E_vinvert"), &QAction::triggered, this, &Tfm1::E_vinvertExecute);
  action(E_numb, "E_numb");
  connect(action(getfax, "getfax", QKeySequence(Qt::ALT | Qt::Key_F)), &QAction::triggered, this, &Tfm1::getfaxExecute);
  connect(action(gettel, "gettel", QKeySequence(Qt::ALT | Qt::Key_T)), &QAction::triggered, this, &Tfm1::gettelExecute);
  connect(action(Sh_ins, "Sh_ins"), &QAction::triggered, this, &Tfm1::Sh_insExecute);
  connect(action(Sh_add, "Sh_add"), &QAction::triggered, this, &Tfm1::Sh_addExecute);
  connect(action(s_find, "s_find", QKeySequence(Qt::CTRL | Qt::Key_F)), &QAction::triggered, this, &Tfm1::s_findExecute);
  s_find->setEnabled(false);
  connect(action(sr_find, "sr_find", QKeySequence(Qt::Key_F3)), &QAction::triggered, this, &Tfm1::sr_findExecute);
  sr_find->setEnabled(false);
  // dopHidden_ is the opposite of the tick and is what WriteSettings stores. The active list's
  // click handler runs afterwards, when the visibility of Memo1 has already changed.
  connect(action(Inf, "Inf"), &QAction::toggled, this, [this](bool on) {
    dopHidden_ = !on;
    Memo1->setVisible(on);
    Spis_sprClick(ActiveList);
  });
  Inf->setCheckable(true);
  connect(action(tree, "tree", QKeySequence(Qt::CTRL | Qt::Key_T)), &QAction::toggled, this,
          [this](bool on) { Panel3->setVisible(on); });
  tree->setCheckable(true);
  connect(action(V_vid, "V_vid"), &QAction::triggered, this, &Tfm1::V_vidExecute);
  V_vid->setCheckable(true);
  connect(action(A_help, "A_help", QKeySequence(Qt::Key_F1)), &QAction::triggered, this,
          [] { kx::TGenTipsBox::HelpOpener()(kHelpTopic); });
  connect(action(A_contens, "A_contens"), &QAction::triggered, this, [] { kx::TGenTipsBox::HelpOpener()(kHelpContents); });
  // The about box gets the centre of the window's frame as its position.
  connect(action(A_about, "A_about"), &QAction::triggered, this, [this] {
    const QRect g = frameGeometry();
    kx::CallAboutC(kAboutPhonebook, g.left() + g.width() / 2, g.top() + g.height() / 2);
  });
  connect(action(N6, "N6"), &QAction::toggled, this, [this](bool on) {
    grid_ = on;
    for (QTableView* view : Views) view->setShowGrid(on);
  });
  N6->setCheckable(true);
  connect(action(N36, "N36"), &QAction::toggled, this, [this](bool on) { ToolBar1->setVisible(on); });
  N36->setCheckable(true);
  connect(action(N37, "N37"), &QAction::toggled, this, [this](bool on) { statusBar()->setVisible(on); });
  N37->setCheckable(true);
  // Value 3 hands over the telephone and 2 the fax, matching the fields tested when PopupMenu5
  // opens. The pair ending in b serves PopupMenu2, so the enabled state set on N11 and N12 for
  // PopupMenu5 does not affect it.
  connect(action(N11, "N11"), &QAction::triggered, this, [this] { HandOverNumber(3); });
  connect(action(N12, "N12"), &QAction::triggered, this, [this] { HandOverNumber(2); });
  connect(action(N11b, "N11b"), &QAction::triggered, this, [this] { HandOverNumber(3); });
  connect(action(N12b, "N12b"), &QAction::triggered, this, [this] { HandOverNumber(2); });
  action(N22, "N22");
  action(N23, "N23");
  action(N24, "N24");
}

void Tfm1::CreateControls() {
  ToolBar1 = addToolBar(QString());
  ToolBar1->setObjectName("ToolBar1");
  ToolBar1->setMovable(false);
  ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // The record commands are pictures with their caption as tool tip, so that the hand-over
  // commands' words fit beside them in longer languages.
  const std::pair<QAction*, QIcon> pictured[] = {
      {F_open, style()->standardIcon(QStyle::SP_DialogOpenButton)},
      {E_new, kx::ToolPicture(kx::TToolPicture::NewRecord, palette())},
      {E_edit, kx::ToolPicture(kx::TToolPicture::Edit, palette())},
      {E_del, style()->standardIcon(QStyle::SP_TrashIcon)},
      {E_cut, kx::ToolPicture(kx::TToolPicture::Cut, palette())},
      {E_copy, kx::ToolPicture(kx::TToolPicture::Copy, palette())},
      {E_ins, kx::ToolPicture(kx::TToolPicture::Paste, palette())},
      {s_find, kx::ToolPicture(kx::TToolPicture::Find, palette())}};
  ToolBar1->setIconSize(QSize(24, 24));
  for (const auto& [a, icon] : pictured) {
    a->setIcon(icon);
    a->setIconVisibleInMenu(false);
    ToolBar1->addAction(a);
    // The bar as a whole shows text only, so each pictured button is switched to its icon
    // separately. This needs the widget that addAction has just made, hence the order.
    if (auto* b = qobject_cast<QToolButton*>(ToolBar1->widgetForAction(a))) b->setToolButtonStyle(Qt::ToolButtonIconOnly);
  }
  ToolBar1->addSeparator();
  ToolBar1->addAction(getfax);
  ToolBar1->addAction(gettel);
  btnNumb = new QToolButton(ToolBar1);
  btnNumb->setObjectName("btnNumb");
  btnNumbAction_ = ToolBar1->addWidget(btnNumb);
  ToolBar1->addAction(Sh_add);
  ToolBar1->addAction(Sh_ins);

  Splitter2 = new QSplitter(Qt::Horizontal, this);
  Splitter2->setObjectName("Splitter2");
  setCentralWidget(Splitter2);

  Panel3 = new QWidget(Splitter2);
  Panel3->setObjectName("Panel3");
  auto* treeLayout = new QVBoxLayout(Panel3);
  treeLayout->setContentsMargins(2, 2, 2, 2);
  treeLayout->setSpacing(2);
  auto* treeTop = new QHBoxLayout;
  treeTop->addStretch();
  btnTree_no = new QToolButton(Panel3);
  btnTree_no->setObjectName("btnTree_no");
  btnTree_no->setText(QStringLiteral("×"));
  btnTree_no->setAutoRaise(true);
  // Clearing the tick hides the panel through the toggled handler, which keeps the menu entry and
  // the panel in step.
  connect(btnTree_no, &QToolButton::clicked, this, [this] { tree->setChecked(false); });
  treeTop->addWidget(btnTree_no);
  treeLayout->addLayout(treeTop);
  auto* Splitter3 = new QSplitter(Qt::Vertical, Panel3);
  Splitter3->setObjectName("Splitter3");
  tree_spr = new QTreeWidget(Splitter3);
  tree_spr->setObjectName("tree_spr");
  tree_spr->setHeaderHidden(true);
  // Names show whole, scrolled sideways in a narrow panel, rather than cut.
  tree_spr->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // A stretched last section would make the single column as wide as the panel, and FitTreeToNames
  // could no longer measure the names by it.
  tree_spr->header()->setStretchLastSection(false);
  tree_spr->setTextElideMode(Qt::ElideNone);
  // Editing starts from code alone, not by a click or key in the tree.
  tree_spr->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree_spr->setContextMenuPolicy(Qt::CustomContextMenu);
  tree_spr->installEventFilter(this);
  connect(tree_spr, &QTreeWidget::itemClicked, this, [this] { tree_sprClick(); });
  connect(tree_spr, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    // Each node keeps its index in TreeNodes as item data, so the tree and that vector have to be
    // rebuilt together. An item without an index leaves the selected path as it was.
    if (item && item->data(0, Qt::UserRole).isValid())
      selectedPath_ = TreeNodes[static_cast<size_t>(item->data(0, Qt::UserRole).toInt())].data.Path;
  });
  // The delegate puts the text into the item before it closes the editor, so the item already has
  // the new name here. editingNode_ keeps out closings that do not belong to a rename; the
  // destructor cuts this connection.
  connect(tree_spr->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
    if (QTreeWidgetItem* item = tree_spr->currentItem(); item && editingNode_) tree_sprEdited(item->text(0).toStdString());
  });
  connect(tree_spr, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // Selecting the node under the pointer runs the handler above, so selectedPath_ is up to date
    // when the tests below read it. A click on empty space keeps the current node.
    if (QTreeWidgetItem* item = tree_spr->itemAt(at)) tree_spr->setCurrentItem(item);
    // Saving and deleting are offered for real book files: not for an empty path, the "new" entry
    // or a fixed service list, and for a book in the global folder only when global books may be
    // written.
    const bool book = !selectedPath_.empty() && selectedPath_ != "new" && !IsFixedServiceList(Folders, selectedPath_) &&
                      (!kx::IsGlobalBookPath(kx::ExtractFilePath(selectedPath_)) || GlobalBooksWritable());
    F_saveAs->setEnabled(book && !PickMode);
    F_del->setEnabled(book && !PickMode && TreeNodes.size() > 3);
    PopupMenu1->popup(tree_spr->viewport()->mapToGlobal(at));
  });
  Panel4 = new QWidget(Splitter3);
  Panel4->setObjectName("Panel4");
  auto* pictureLayout = new QVBoxLayout(Panel4);
  pictureLayout->setContentsMargins(2, 2, 2, 2);
  btnex = new QToolButton(Panel4);
  btnex->setObjectName("btnex");
  btnex->setText(QStringLiteral("×"));
  btnex->setFixedSize(15, 15);
  connect(btnex, &QToolButton::clicked, Panel4, &QWidget::hide);
  pictureLayout->addWidget(btnex, 0, Qt::AlignRight);
  Img1 = new QLabel(Panel4);
  Img1->setObjectName("Img1");
  Img1->setAlignment(Qt::AlignCenter);
  pictureLayout->addWidget(Img1, 1);
  Panel4->hide();
  treeLayout->addWidget(Splitter3, 1);

  auto* listArea = new QWidget(Splitter2);
  listArea->setObjectName("Panel5");
  auto* areaLayout = new QVBoxLayout(listArea);
  areaLayout->setContentsMargins(0, 0, 0, 0);
  areaLayout->setSpacing(0);
  Splitter1 = new QSplitter(Qt::Vertical, listArea);
  Splitter1->setObjectName("Splitter1");
  // The user cannot drag a list down to nothing; the minimum heights set below hold, and they
  // match the limits ShowListLayout checks.
  Splitter1->setChildrenCollapsible(false);
  for (int list = 0; list < 2; ++list) {
    ListPanels[list] = new QWidget(Splitter1);
    ListPanels[list]->setObjectName(list == 0 ? "PanelUpper" : "PanelLower");
    ListPanels[list]->setMinimumHeight(list == 1 ? kMinimumLowerList : 48);
    auto* layout = new QVBoxLayout(ListPanels[list]);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* titleBar = new QWidget(ListPanels[list]);
    titleBar->setObjectName(list == 0 ? "TitleBar1" : "TitleBar2");
    titleBar->setAutoFillBackground(true);
    auto* titleLayout = new QHBoxLayout(titleBar);
    titleLayout->setContentsMargins(2, 1, 2, 1);
    TitlePanels[list] = new QLabel(titleBar);
    TitlePanels[list]->setObjectName(list == 0 ? "Panel1" : "Panel2");
    BookMarks[list] = new QLabel(titleBar);
    BookMarks[list]->setObjectName(list == 0 ? "im_book" : "im_book1");
    BookMarks[list]->hide();
    titleLayout->addWidget(TitlePanels[list]);
    titleLayout->addWidget(BookMarks[list]);
    titleLayout->addStretch();
    if (list == 1) {
      btnGoTo = new QToolButton(titleBar);
      btnGoTo->setObjectName("btnGoTo");
      btnGoTo->setAutoRaise(true);
      btnGoTo->hide();
      connect(btnGoTo, &QToolButton::clicked, this, &Tfm1::btnGotoClick);
      // Index 2 is the place of the stretch after the title and the book mark, so the button lands
      // beside them. btnStop is added after the stretch and sits at the right edge.
      titleLayout->insertWidget(2, btnGoTo);
      btnStop = new QToolButton(titleBar);
      btnStop->setObjectName("btnStop");
      btnStop->hide();
      // The search shows the hourglass; the button that ends it shows the arrow.
      btnStop->setCursor(Qt::ArrowCursor);
      connect(btnStop, &QToolButton::clicked, this, &Tfm1::btnStopClick);
      titleLayout->addWidget(btnStop);
    }
    if (list == 0) {
      btnTwo = new QToolButton(titleBar);
      btnTwo->setObjectName("btnTwo");
      btnTwo->setAutoRaise(true);
      connect(btnTwo, &QToolButton::clicked, this, &Tfm1::V_vidExecute);
      titleLayout->addWidget(btnTwo);
    }
    titleBar->installEventFilter(this);
    layout->addWidget(titleBar);
    Views[list] = new QTableView(ListPanels[list]);
    QTableView* view = Views[list];
    view->setObjectName(list == 0 ? "Spis_spr" : "spis_spr1");
    Models[list] = new TRecordListModel(Lists[list], Rules, ColumnCaptions, this);
    view->setModel(Models[list]);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    // Rows follow the font: a font 16 pixels high gives rows of 20.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
    view->horizontalHeader()->setHighlightSections(false);
    view->horizontalHeader()->setSectionsClickable(true);
    view->setWordWrap(false);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    view->setDragEnabled(true);
    view->setAcceptDrops(true);
    view->setDragDropMode(QAbstractItemView::DragDrop);
    view->setDefaultDropAction(Qt::CopyAction);
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
    // `list` is captured by value in these handlers, as they outlive the loop and each has to keep
    // its own list number.
    connect(view->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this, list](int column) { Spis_sprColumnClick(list, column); });
    connect(view, &QTableView::doubleClicked, this,
            [this, list](const QModelIndex& index) { Spis_sprDblClick(list, index.row(), index.column()); });
    // The selection model comes with setModel, so this connection has to follow it; giving the
    // view another model later would lose it.
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this, list] { Spis_sprClick(list); });
    connect(view, &QTableView::customContextMenuRequested, this, [this, list](const QPoint& at) {
      // Both lists share PopupMenu2, so the list under the pointer is entered and its selection
      // handled before the menu opens.
      Spis_sprEnter(list);
      Spis_sprClick(list);
      PopupMenu2->popup(Views[list]->viewport()->mapToGlobal(at));
    });
    layout->addWidget(view, 1);
  }
  areaLayout->addWidget(Splitter1, 1);

  Panel6 = new QWidget(listArea);
  Panel6->setObjectName("Panel6");
  auto* tabLayout = new QHBoxLayout(Panel6);
  tabLayout->setContentsMargins(0, 0, 0, 0);
  tabLayout->setSpacing(2);
  TabSet1 = new QTabBar(Panel6);
  TabSet1->setObjectName("TabSet1");
  TabSet1->setShape(QTabBar::RoundedSouth);
  TabSet1->setExpanding(false);
  TabSet1->setUsesScrollButtons(true);
  TabSet1->setDrawBase(false);
  // tabBarClicked also comes for the tab that is already current, which currentChanged would not
  // report, so a letter can be clicked again.
  connect(TabSet1, &QTabBar::tabBarClicked, this, &Tfm1::TabSet1Click);
  tabLayout->addWidget(TabSet1, 1);
  tabLayout->addStretch();  // keeps the buttons right while the tabs are hidden
  btnER = new QToolButton(Panel6);
  btnER->setObjectName("btnER");
  btnER->setCheckable(true);
  connect(btnER, &QToolButton::clicked, this, &Tfm1::btnERClick);
  tabLayout->addWidget(btnER);
  btnInf = new QToolButton(Panel6);
  btnInf->setObjectName("btnInf");
  // The button takes its caption and pressed state from Inf, so it and the menu entry cannot
  // disagree.
  btnInf->setDefaultAction(Inf);
  tabLayout->addWidget(btnInf);
  areaLayout->addWidget(Panel6);
  Memo1 = new QPlainTextEdit(listArea);
  Memo1->setObjectName("Memo1");
  Memo1->setReadOnly(true);
  Memo1->setFixedHeight(48);
  areaLayout->addWidget(Memo1);
  // Extra width goes to the lists when the window grows; the tree panel keeps its width.
  Splitter2->setStretchFactor(1, 1);

  for (int panel = 0; panel < 2; ++panel) {
    StatusPanels[panel] = new QLabel(this);
    StatusPanels[panel]->setObjectName(panel == 0 ? "StatusPanel0" : "StatusPanel1");
    statusBar()->addWidget(StatusPanels[panel], panel == 0 ? 2 : 1);
  }
  statusBar()->setObjectName("StatusBar1");
}

// Fills the menus with the same action objects the tool bar uses, so enabling or ticking an action
// shows in every place at once. The menu titles are left empty here.
void Tfm1::CreateMenus() {
  menuFile = menuBar()->addMenu(QString());
  menuFile->setObjectName("N1");
  for (QAction* a : {F_new, F_open, F_saveAs, F_del}) menuFile->addAction(a);
  menuFile->addSeparator();
  for (QAction* a : {F_pass, F_imp, F_exp}) menuFile->addAction(a);
  menuFile->addSeparator();
  menuFile->addAction(F_close);
  menuEdit = menuBar()->addMenu(QString());
  menuEdit->setObjectName("N2");
  for (QAction* a : {E_new, E_edit, E_del}) menuEdit->addAction(a);
  menuEdit->addSeparator();
  for (QAction* a : {E_cut, E_copy, E_ins}) menuEdit->addAction(a);
  menuEdit->addSeparator();
  for (QAction* a : {E_vall, E_vdel, E_vinvert}) menuEdit->addAction(a);
  menuEdit->addSeparator();
  for (QAction* a : {getfax, gettel, Sh_add, Sh_ins, s_find, sr_find}) menuEdit->addAction(a);
  menuView = menuBar()->addMenu(QString());
  menuView->setObjectName("N3");
  for (QAction* a : {tree, V_vid, Inf, N6, N36, N37}) menuView->addAction(a);
  menuView->addSeparator();
  menuView->addAction(F_setpar);
  menuHelp = menuBar()->addMenu(QString());
  menuHelp->setObjectName("N4");
  for (QAction* a : {A_help, A_contens, A_about}) menuHelp->addAction(a);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  for (QAction* a : {F_new, F_saveAs, F_del, F_ImpMSo}) PopupMenu1->addAction(a);
  PopupMenu2 = new QMenu(this);
  PopupMenu2->setObjectName("PopupMenu2");
  for (QAction* a : {getfax, gettel}) PopupMenu2->addAction(a);
  PopupMenu2->addAction(N12b);
  PopupMenu2->addAction(N11b);
  PopupMenu2->addSeparator();
  for (QAction* a : {E_new, E_edit, E_del, E_cut, E_copy, E_ins}) PopupMenu2->addAction(a);
  PopupMenu3 = new QMenu(this);
  PopupMenu3->setObjectName("PopupMenu3");
  for (QAction* a : {N22, N23, N24}) PopupMenu3->addAction(a);
  PopupMenu5 = new QMenu(this);
  PopupMenu5->setObjectName("PopupMenu5");
  PopupMenu5->addAction(N12);
  PopupMenu5->addAction(N11);
  // A plain button that opens the dial menu under itself: a button owning the menu would draw
  // its arrow beside the caption.
  connect(btnNumb, &QToolButton::clicked, this,
          [this] { PopupMenu5->popup(btnNumb->mapToGlobal(QPoint(0, btnNumb->height()))); });
  // The dial menu reads the full record each time it opens, so its state fits the current row.
  // Without a current row nothing is read and both entries are off; a record with a fax but no
  // telephone enables N12 alone.
  connect(PopupMenu5, &QMenu::aboutToShow, this, [this] {
    TAbonRecord record;
    const int row = CurrentRow(ActiveList);
    const bool read = row >= 0 && ReadFullRecord(ActiveList, row, record);
    N12->setEnabled(read && record.Fax[0] != 0);
    N11->setEnabled(read && record.Phone[0] != 0);
  });
}

}  // namespace phonedesk
