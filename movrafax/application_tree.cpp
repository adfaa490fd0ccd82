/*
 * Shows the applications and their documents as a tree beside the form and as submenus of the menu
 * bar, and starts the program behind a chosen entry. BuildTreeNodes lays everything out as one
 * flat list, and BuildApplicationTree makes one tree item per node, so an index into nodes_ is
 * also an index into items_. Mouse, keyboard, menu and label all end in OpenTreeEntry, which takes
 * its instructions from TreeEntryLaunch. Programs receive their document through the command line,
 * the main ini or a window message. Which branches are expanded is kept in the ini section
 * MainTree.
 */
#include "movrafax/application_tree.h"

#include <QAction>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

#include "client/common/event_sounds.h"
#include "client/common/lang_qt.h"
#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/paths.h"
#include "client/common/product_names.h"
#include "client/common/text_utils.h"
#include "client/common/program_launch.h"
#include "movrafax/language_switch.h"
#include "movrafax/main_face.h"
#include "movrafax/state_records.h"
#include "movrafax/tree_pictures.h"
#include "platform/msg/message_ids.h"
#include "platform/msg/msg.h"
#include "platform/paths/data_folders.h"

namespace movrafax {

using kx::GetLangConst;
using kx::lsCommon;
using kx::lsLogBook;
using kx::lsMovraFax;

namespace {

// Marks the groups whose picture follows their expanded state. ShowGroupPicture tests for the same
// value as a plain 6, so the two must change together.
constexpr int kGroupData = 6;
constexpr int kClickGuardTicks = 4;
constexpr int kPanelWidth = 220;
constexpr int kStartFailedSound = 3;
// The phone book takes a book handed over this way (WM_USER+6) and comes to the front.
constexpr uint32_t kPhoneBookOpenMessage = platform::WM_USER + 6;
constexpr const char* kPhoneBookWindowClass = "TFm1";
constexpr int kPhoneBookOpenCode = 6;
// The journals of [Report] LatestViewJournal: 1 the general one, 3..7 the built-in reports, the
// custom reports after them.
constexpr int kGeneralJournal = 1;
constexpr int kFirstCustomJournal = 8;
// Indexed by the number of a ServiceList node, so the order must match the list numbers that
// BuildTreeNodes passes to GetServiceListName.
constexpr const char* kServiceListFiles[] = {"onetouch.bkx", "blacklist.bkx", "whitelist.bkx"};

// The files of `folder` with `extension`, as names without it, sorted.
std::vector<std::string> FileNames(const std::string& folder, std::string_view extension) {
  std::vector<std::string> names;
  std::error_code error;
  // With the error code overload a folder that is missing or cannot be opened gives an empty list
  // instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::filesystem::path& path = entry.path();
    if (!entry.is_regular_file(error)) continue;
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    // Only the file's extension has been lowered, so the caller must pass `extension` in lower
    // case and with its dot.
    if (ext == extension) names.push_back(path.stem().string());
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return QString::fromStdString(a).localeAwareCompare(QString::fromStdString(b)) < 0;
  });
  return names;
}

// Returns the new node's index, which later nodes use as their parent. An index stays valid when
// the vector grows, where a reference or pointer would not.
int Add(std::vector<TTreeNode>& nodes, TTreeNode node) {
  nodes.push_back(std::move(node));
  return static_cast<int>(nodes.size()) - 1;
}

TTreeNode Group(std::string caption, int parent, int image, int data = 0) {
  TTreeNode node;
  node.caption = std::move(caption);
  node.parent = parent;
  node.image = node.selectedImage = image;
  node.data = data;
  return node;
}

TTreeNode Entry(std::string caption, int parent, int image, int selected, TTreeEntryKind kind, int number,
                TTreeMenu menu) {
  TTreeNode node = Group(std::move(caption), parent, image);
  node.selectedImage = selected;
  node.kind = kind;
  node.number = number;
  node.menu = menu;
  return node;
}

}  // namespace

// Each parent is added before its children, and each branch is finished before the next begins.
// BuildApplicationTree needs the first rule to find the parent's item already made; MoveSelection
// needs the second, because it walks this list as the order on screen.
std::vector<TTreeNode> BuildTreeNodes(const kx::TIniFile& settings, const std::string& dataPath, bool sortFolders) {
  std::vector<TTreeNode> nodes;
  const int root = Add(nodes, Group(GetLangConst("Приложения", "cApplications", lsMovraFax), -1, 5));

  const int books = Add(nodes, Group(GetLangConst("Справочник", "cPbooks", lsMovraFax), root, 6));
  const int special = Add(nodes, Group(GetLangConst("Специальные", "cSpecialPB", lsMovraFax), books, 3, kGroupData));
  const int serviceImages[][2] = {{20, 21}, {10, 16}, {11, 17}};
  // The list number picks the caption and the two pictures here, and later the file name in
  // TreeEntryLaunch.
  for (int list = 0; list < 3; ++list)
    Add(nodes, Entry(kx::GetServiceListName(list), special, serviceImages[list][0], serviceImages[list][1],
                     TTreeEntryKind::ServiceList, list, TTreeMenu::PhoneBook));
  nodes.back().separatorAfter = true;
  const std::string booksFolder = platform::SubfolderPath(dataPath, platform::kPhoneBooksFolderName);
  for (const std::string& book : FileNames(booksFolder, ".bkx")) {
    TTreeNode node = Entry(book, books, 1, 0, TTreeEntryKind::PhoneBook, 0, TTreeMenu::PhoneBook);
    node.data = 1;
    // The caption has lost the extension, so the full path is kept for the launch. The parts are
    // joined directly, which relies on SubfolderPath ending its result with a separator.
    node.document = booksFolder + book + ".bkx";
    Add(nodes, std::move(node));
  }
  // The Windows, Outlook and ACT! address books do not exist here: their nodes never appear.

  const int logBook = Add(nodes, Group(GetLangConst("Журнал", "cNewJournal", lsLogBook), root, 7));
  Add(nodes, Entry(GetLangConst("Общий", "cJName0", lsLogBook), logBook, 1, 1, TTreeEntryKind::LogBook,
                   kGeneralJournal, TTreeMenu::LogBook));
  nodes.back().separatorAfter = true;
  const int reports = Add(nodes, Group(GetLangConst("Встроенные отчеты", "cReports", lsLogBook), logBook, 3, kGroupData));
  struct TReport {
    const char* text;
    const char* key;
    int image;
    int journal;
  };
  for (const TReport& report : {TReport{"Входящие сессии", "cJName1", 12, 3}, TReport{"Исходящие сессии", "cJName2", 13, 4},
                                TReport{"Новые сообщения", "cJName3", 14, 5}, TReport{"Принятые сообщения", "cJName5", 12, 6},
                                TReport{"Отправленные сообщения", "cJName6", 13, 7}})
    Add(nodes, Entry(GetLangConst(report.text, report.key, lsLogBook), reports, report.image, report.image,
                     TTreeEntryKind::LogBook, report.journal, TTreeMenu::LogBook));
  // The heading is made only when there is a first custom report, so an empty group never shows.
  if (settings.ValueExists("Report", "UserJournal1")) {
    const int custom =
        Add(nodes, Group(GetLangConst("Настраиваемые отчеты", "cJName4", lsLogBook), logBook, 3, kGroupData));
    // The keys must be numbered without gaps: the loop ends at the first missing number, so
    // without UserJournal2 a UserJournal3 is not listed.
    for (int i = 1; settings.ValueExists("Report", "UserJournal" + std::to_string(i)); ++i) {
      Add(nodes, Entry(settings.ReadString("Report", "UserJournal" + std::to_string(i), ""), custom, 1, 1,
                       TTreeEntryKind::LogBook, kFirstCustomJournal + i - 1, TTreeMenu::LogBook));
      if (i == 1) nodes.back().separatorBefore = true;
    }
  }

  const int manager = Add(nodes, Group(GetLangConst("Менеджер сообщений", "cApplication3", lsCommon), root, 19));
  Add(nodes, Entry(GetLangConst("Входящие", "cIn", lsMovraFax), manager, 3, 2, TTreeEntryKind::Manager, 0, TTreeMenu::Manager));
  Add(nodes, Entry(GetLangConst("Исходящие", "cOut", lsMovraFax), manager, 3, 2, TTreeEntryKind::Manager, 1, TTreeMenu::Manager));
  Add(nodes, Entry(GetLangConst("Служебные", "cServ", lsMovraFax), manager, 3, 2, TTreeEntryKind::Manager, 2, TTreeMenu::Manager));
  if (settings.ValueExists("Folders", "User1")) {
    const int users = Add(nodes, Group(GetLangConst("Пользовательские", "cUsers", lsMovraFax), manager, 3));
    std::vector<std::pair<std::string, int>> folders;
    // The number is taken along with the name before sorting, since it is the link to the folder's
    // path. With User1 "Work" and User2 "Archive", sorting puts "Archive" first, but it keeps
    // number 2 and opens the path in Folder2.
    for (int j = 1; settings.ValueExists("Folders", "User" + std::to_string(j)); ++j)
      folders.emplace_back(settings.ReadString("Folders", "User" + std::to_string(j), ""), j);
    if (sortFolders)
      std::stable_sort(folders.begin(), folders.end(), [](const auto& a, const auto& b) {
        return QString::fromStdString(a.first).toLower().localeAwareCompare(QString::fromStdString(b.first).toLower()) < 0;
      });
    for (const auto& [name, j] : folders) {
      TTreeNode node = Entry(name, users, 3, 2, TTreeEntryKind::UserFolder, j, TTreeMenu::Manager);
      node.data = j;
      // The addresses are compared, not the texts, so only the first folder gets the separator
      // even when another has the same name. This works because `name` is a reference into
      // `folders`.
      if (&name == &folders.front().first) node.separatorBefore = true;
      Add(nodes, std::move(node));
    }
  }

  const int scripts = Add(nodes, Group(GetLangConst("Редактор сценариев", "cApplication5", lsCommon), root, 18));
  const std::string serviceFolder = platform::SubfolderPath(dataPath, platform::kServiceFolderName);
  for (const std::string& script : FileNames(serviceFolder, ".kxa")) {
    TTreeNode node = Entry(script, scripts, 1, 1, TTreeEntryKind::Script, 0, TTreeMenu::Script);
    node.document = serviceFolder + script + ".kxa";
    Add(nodes, std::move(node));
  }
  return nodes;
}

// Only decides what a launch needs and carries out none of it: the ini values to write first, and
// either a command line or a phone book document. A heading, or an entry without a folder, leaves
// the result blank, and OpenTreeEntry then does nothing.
TTreeLaunch TreeEntryLaunch(const TTreeNode& node, const kx::TIniFile& settings, const std::string& dataPath,
                            const std::string& programPath, int line) {
  TTreeLaunch launch;
  const std::string programs = kx::IncludeTrailingBackslash(programPath);
  switch (node.kind) {
    case TTreeEntryKind::Group:
      break;
    case TTreeEntryKind::LogBook:
      // The command line holds the program alone, so the choice of journal travels through the
      // ini.
      launch.writes.push_back({"Report", "LatestViewJournal", std::to_string(node.number)});
      launch.argv = {programs + "logbook"};
      break;
    case TTreeEntryKind::ServiceList:
      // The service lists lie in the service folder inside the phone books folder, not in the one
      // directly under the data path.
      launch.phoneBookDocument =
          platform::SubfolderPath(platform::SubfolderPath(dataPath, platform::kPhoneBooksFolderName),
                                  platform::kServiceFolderName) +
          kServiceListFiles[node.number];
      break;
    case TTreeEntryKind::PhoneBook:
      launch.writes.push_back({"Spr", "cwab", "0"});
      launch.phoneBookDocument = node.document;
      break;
    case TTreeEntryKind::Manager:
    case TTreeEntryKind::UserFolder: {
      std::string folder;
      if (node.kind == TTreeEntryKind::UserFolder)
        folder = settings.ReadString("Folders", "Folder" + std::to_string(node.number), "");
      else if (node.number == 0)
        folder = settings.ReadString("Receive" + std::to_string(line), "RecPath", "");
      else if (node.number == 1)
        folder = settings.ReadString("Send", "SendPath", "");
      else
        folder = platform::SubfolderPath(dataPath, platform::kServiceFolderName);
      // Without a configured path there is nothing to show, so the command line stays empty and no
      // program starts.
      if (folder.empty()) break;
      int mask = settings.ReadInteger("View", "MaskIndex", 0);
      // Mask indexes 2 and 3 are both passed on as 4; other values go through unchanged.
      if (mask == 2 || mask == 3) mask = 4;
      launch.argv = {programs + "kxmanager", kx::IncludeTrailingBackslash(folder), std::to_string(mask)};
      break;
    }
    case TTreeEntryKind::Script:
      launch.argv = {programs + "scripted", node.document};
      break;
  }
  return launch;
}

// Creates the empty panel, the tree and the submenus; the entries come with BuildApplicationTree.
// The form owns both the panel and this object through Qt parentage. `menuBar` may be null, in
// which case the submenus stay null and only the tree is filled. `failed` receives the error text
// when a program does not start, and may be empty.
TApplicationTree::TApplicationTree(QWidget* form, QMenuBar* menuBar, std::function<void(const std::string&)> failed)
    : QObject(form), form_(form), failed_(std::move(failed)) {
  PanelControl = new QFrame(form);
  PanelControl->setObjectName("PanelControl");
  PanelControl->setFrameShape(QFrame::NoFrame);
  TreeView1 = new QTreeWidget(PanelControl);
  TreeView1->setObjectName("TreeView1");
  TreeView1->setHeaderHidden(true);
  TreeView1->setColumnCount(1);
  auto* layout = new QVBoxLayout(PanelControl);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(TreeView1);
  PanelControl->resize(kPanelWidth, form->height());
  connect(TreeView1, &QTreeWidget::itemPressed, this, [this](QTreeWidgetItem* item) { TreeView1MouseDown(item); });
  connect(TreeView1, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
    // Each expand or collapse by the user is stored at once, so the state does not depend on an
    // orderly closing.
    SaveRestoreTreeState(true);
    if (const int index = IndexOf(item); index >= 0) ShowGroupPicture(index);
  });
  connect(TreeView1, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
    SaveRestoreTreeState(true);
    if (const int index = IndexOf(item); index >= 0) ShowGroupPicture(index);
  });
  TreeView1->installEventFilter(this);
  // The form is watched for its size and palette, the tree for its keys; eventFilter tells them
  // apart by the watched object.
  form->installEventFilter(this);
  if (menuBar) {
    QMenu* applications = applications_ = menuBar->addMenu(QString());
    applications_->setObjectName("NApplications");
    OnLanguageTexts(applications, [applications] {
      applications->setTitle(kx::LangText("Приложения", "cApplications", lsMovraFax));
    });
    // The three arrays run in parallel, in the order of TTreeMenu after None: BuildApplicationTree
    // finds a submenu by the enum value minus one.
    const char* names[] = {"NPhoneBook", "ActionLogBook1", "ActionView2", "ActionScriptEd1"};
    const std::pair<const char*, const char*> captions[] = {{"Справочник", "cPbooks"},
                                                             {"Журнал", "cNewJournal"},
                                                             {"Менеджер сообщений", "cApplication3"},
                                                             {"Редактор сценариев", "cApplication5"}};
    const int sections[] = {lsMovraFax, lsLogBook, lsCommon, lsCommon};
    for (size_t i = 0; i < submenus_.size(); ++i) {
      QMenu* menu = submenus_[i] = applications_->addMenu(QString());
      submenus_[i]->setObjectName(names[i]);
      // Caption and section are captured by copy, because the local arrays are gone once the
      // constructor returns.
      OnLanguageTexts(menu, [menu, caption = captions[i], section = sections[i]] {
        menu->setTitle(kx::LangText(caption.first, caption.second, section));
      });
    }
  }
}

QTreeWidgetItem* TApplicationTree::Item(int index) const {
  return index >= 0 && static_cast<size_t>(index) < items_.size() ? items_[static_cast<size_t>(index)] : nullptr;
}

// Gives -1 for an item not in the list, including null, so a tree without a current item needs no
// separate check in the callers.
int TApplicationTree::IndexOf(const QTreeWidgetItem* item) const {
  const auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

// Finds the built-in report with journal number 5, the new messages. It gives -1 while the tree is
// not built, which OpenTreeEntry ignores.
int TApplicationTree::NewMessagesNode() const {
  for (size_t i = 0; i < nodes_.size(); ++i)
    if (nodes_[i].kind == TTreeEntryKind::LogBook && nodes_[i].number == 5) return static_cast<int>(i);
  return -1;
}

// Visibility is asked relative to the form, so the panel already counts while the form itself is
// not yet shown. A hidden panel takes no width.
int TApplicationTree::PartWidth() const { return PanelControl->isVisibleTo(form_) ? PanelControl->width() : 0; }

// Can be called again to rebuild after the settings or files change. Submenus, tree, items_ and
// nodes_ are replaced together, since menu actions and tree items refer to entries by index.
void TApplicationTree::BuildApplicationTree() {
  for (QMenu* menu : submenus_)
    if (menu) menu->clear();
  TreeView1->clear();
  // Clearing the tree deleted its items, so the pointers to them must go as well.
  items_.clear();
  nodes_ = BuildTreeNodes(*kx::MainIni, kx::DataPath, kx::ReadIniBool("History", "SortUserFolders", true));
  for (size_t i = 0; i < nodes_.size(); ++i) {
    const TTreeNode& node = nodes_[i];
    // The parent's item exists already, because a parent's index is lower than its child's.
    auto* item = node.parent < 0 ? new QTreeWidgetItem(TreeView1) : new QTreeWidgetItem(items_[static_cast<size_t>(node.parent)]);
    item->setText(0, QString::fromStdString(node.caption));
    item->setIcon(0, TreePicture(node.image, node.selectedImage));
    // Headings cannot be chosen: the selection never rests on them.
    if (node.kind == TTreeEntryKind::Group) item->setFlags(Qt::ItemIsEnabled);
    items_.push_back(item);
    if (node.menu == TTreeMenu::None) continue;
    QMenu* menu = submenus_[static_cast<size_t>(node.menu) - 1];
    if (!menu) continue;
    if (node.separatorBefore) menu->addSeparator();
    QAction* action = menu->addAction(TreePicture(node.image, node.selectedImage), QString::fromStdString(node.caption));
    action->setData(static_cast<int>(i));
    // The action remembers the index only. It stays right until the next rebuild, which clears the
    // menus before the lists change.
    connect(action, &QAction::triggered, this, [this, i] {
      // Moves the selection first, so the tree shows the entry that the menu opens.
      TreeView1->setCurrentItem(items_[i]);
      OpenTreeEntry(static_cast<int>(i));
    });
    if (node.separatorAfter) menu->addSeparator();
  }
  // Restoring waits until the whole tree stands, because it counts the items that have children.
  // The pictures come last: restoring blocks the tree's signals, so the expand handler does not
  // set them.
  SaveRestoreTreeState(false);
  for (size_t i = 0; i < nodes_.size(); ++i) ShowGroupPicture(static_cast<int>(i));
}

// A group of lists shows an open folder while expanded.
void TApplicationTree::ShowGroupPicture(int index) {
  const TTreeNode& node = nodes_[static_cast<size_t>(index)];
  if (node.data != 6) return;
  const int picture = items_[static_cast<size_t>(index)]->isExpanded() ? 2 : 3;
  items_[static_cast<size_t>(index)]->setIcon(0, TreePicture(picture, picture));
}

// Saves or restores the expansion of the items with children, keyed by their position among such
// items. The root is Expand0, the phone books Expand1 and the special lists Expand2. The numbers
// shift with the groups present: the message manager is Expand5 without custom reports and Expand6
// with them.
void TApplicationTree::SaveRestoreTreeState(bool save) {
  int k = 0;
  for (QTreeWidgetItem* item : items_) {
    if (item->childCount() == 0) continue;
    const std::string key = "Expand" + std::to_string(k++);
    if (save)
      kx::WriteIniBoolIfChanged(*kx::MainIni, "MainTree", key, item->isExpanded());
    else {
      // Without the block, expanding an item would run the expand handler, which saves the state
      // of the whole tree and so overwrites keys not yet read.
      const QSignalBlocker block(TreeView1);
      // k has already been raised, so k == 1 means the first item: without stored keys only the
      // root opens.
      item->setExpanded(kx::MainIni->ReadBool("MainTree", key, k == 1));
    }
  }
}

// Carries out the launch of one entry. An index outside the list, such as -1 from a failed search,
// is ignored.
void TApplicationTree::OpenTreeEntry(int index) {
  if (index < 0 || static_cast<size_t>(index) >= nodes_.size()) return;
  const TTreeNode& node = nodes_[static_cast<size_t>(index)];
  const TTreeLaunch launch = TreeEntryLaunch(node, *kx::MainIni, kx::DataPath, kx::ProgramPath,
                                             CurrentLine);
  if (launch.Empty()) return;
  // The values are written before the start, so that the new program finds them when it reads the
  // ini.
  for (const TTreeLaunch::TWrite& write : launch.writes)
    kx::WriteIniStringIfChanged(*kx::MainIni, write.section, write.key, write.value);
  std::vector<std::string> argv = launch.argv;
  if (!launch.phoneBookDocument.empty()) {
    // The running phone book is looked up by window class and full caption, so this text must be
    // put together just as its window title is, in the current language.
    const std::string caption = kx::ReadIniString("History", "Title", kx::kProductTitle) + ": " +
                                GetLangConst("Телефонный справочник", "cApplication2", lsCommon);
    if (const kx::TWindowId running = kx::FindAppWindow(kPhoneBookWindowClass, caption)) {
      // The message carries no data, so the document must be in the ini before it is posted.
      kx::MainIni->WriteString("Spr", "ToPhonedesk", launch.phoneBookDocument);
      platform::PostMessage(running, kPhoneBookOpenMessage, 0, 0);
      platform::SetForegroundWindow(running);
      return;
    }
    // With no phone book running, the document goes under another key and a new instance is
    // started with the open code. For these entries launch.argv was empty and is filled only here.
    kx::MainIni->WriteString("Spr", "NameSpr", launch.phoneBookDocument);
    argv = {kx::IncludeTrailingBackslash(kx::ProgramPath) + "phonedesk", std::to_string(kPhoneBookOpenCode)};
  }
  std::string error;
  // The first element is the program and the rest are its parameters. A result other than 0 means
  // it did not start: the sound plays and the error text goes to the callback.
  if (kx::ExecuteProgram(argv.front(), {argv.begin() + 1, argv.end()}, true, &error) != 0) {
    kx::PlayEventSound(kStartFailedSound);
    if (failed_) failed_(error);
  }
}

// Keeps a plain pointer and takes no ownership, so the label must outlive its use here or be
// replaced by null. A label attached earlier keeps its filter, but its clicks no longer match.
void TApplicationTree::AttachNewMessagesLabel(QWidget* label) {
  newMessagesLabel_ = label;
  if (label) label->installEventFilter(this);
}

void TApplicationTree::lbNewMesClick() { OpenTreeEntry(NewMessagesNode()); }

// Must be called regularly by the owner: it alone runs the guard down, and without it each press
// in the tree after the first would be ignored.
void TApplicationTree::Tick() {
  if (clickGuardTicks_ > 0) --clickGuardTicks_;
}

void TApplicationTree::TreeView1MouseDown(QTreeWidgetItem* item) {
  // A double click, or a second click while the program starts, starts it once.
  if (clickGuardTicks_ > 0) return;
  // Further presses are ignored until Tick has run four times. The guard covers presses in the
  // tree only; the Enter key, the menus and the label open their entry directly.
  clickGuardTicks_ = kClickGuardTicks;
  OpenTreeEntry(IndexOf(item));
}

// Moves to the next entry in the given direction and steps over headings: Down from the general
// journal passes the heading of the built-in reports and lands on the first of them. With no entry
// left that way the selection stays. With nothing current the index is -1, so Down starts at the
// top and Up does nothing.
void TApplicationTree::MoveSelection(int step) {
  int index = IndexOf(TreeView1->currentItem());
  for (index += step; index >= 0 && static_cast<size_t>(index) < nodes_.size(); index += step)
    if (nodes_[static_cast<size_t>(index)].kind != TTreeEntryKind::Group) {
      // The target may lie in a collapsed branch, so its ancestors are opened first. Signals are
      // not blocked here, so the new state is saved and the pictures follow.
      for (QTreeWidgetItem* parent = items_[static_cast<size_t>(index)]->parent(); parent; parent = parent->parent())
        parent->setExpanded(true);
      TreeView1->setCurrentItem(items_[static_cast<size_t>(index)]);
      return;
    }
}

bool TApplicationTree::eventFilter(QObject* watched, QEvent* event) {
  if (watched == form_ && event->type() == QEvent::Resize) {
    const QRect area = MachineArea(form_);
    // The panel keeps its width and follows the top and height of the machine area.
    PanelControl->setGeometry(0, area.top(), PanelControl->width(), area.height());
  }
  if (watched == newMessagesLabel_ && newMessagesLabel_ && event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
    lbNewMesClick();
  if (watched == form_ && event->type() == QEvent::PaletteChange) {
    // The tree takes a lighter shade of the window's colour.
    const QColor window = form_->palette().color(QPalette::Window);
    // The colour is packed with red in the lowest byte and unpacked the same way: red 0x10, green
    // 0x20 and blue 0x30 make 0x302010. Swapping the order on one side would exchange red and
    // blue.
    const uint32_t light = kx::LightenColor(static_cast<uint32_t>(window.red()) | window.green() << 8 | window.blue() << 16);
    QPalette palette = TreeView1->palette();
    palette.setColor(QPalette::Base, QColor(light & 0xFF, (light >> 8) & 0xFF, (light >> 16) & 0xFF));
    // Only the tree's palette changes, so this does not bring the form's palette event back here.
    TreeView1->setPalette(palette);
  }
  if (watched == TreeView1 && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      OpenTreeEntry(IndexOf(TreeView1->currentItem()));
      return true;
    }
    if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
      MoveSelection(key->key() == Qt::Key_Up ? -1 : 1);
      // The event is consumed, otherwise the tree would also move by its own rules. Other keys,
      // such as Left and Right, still reach it.
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace movrafax
