// The journal tree of the log book window: building it and the "Открыть" menu from the journal
// nodes, switching journals, each journal's column layout, and creating, renaming and deleting
// user journals.
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QTableView>
#include <QTreeWidget>

#include "client/common/date_time.h"
#include "client/common/paths.h"
#include "logbook/log_rewrite.h"
#include "logbook/setup_settings.h"
#include "platform/msg/msg.h"
#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/text_utils.h"
#include "client/common/window_helpers.h"
#include "logbook/journals.h"
#include "logbook/main_window_lb.h"
#include "logbook/message_boxes.h"
#include "logbook/row_icons.h"
#include "logbook/row_list_model.h"
#include "logbook/setup_dialog.h"
#include "platform/msg/msg.h"

namespace logbook {

using kx::lsLogBook;

using kx::GetLangConst;

namespace {

// Second data slot of a tree item: the node's index in Nodes, while Qt::UserRole holds the node's
// kind. CurrentJournal and the data of the menu actions use the same index, so all of them go
// stale together when Nodes is rebuilt.
constexpr int kNumberRole = Qt::UserRole + 1;

}  // namespace

QTreeWidgetItem* TMainWindowLB::NodeItem(int journal) const {
  for (QTreeWidgetItemIterator it(TreeView1); *it; ++it)
    if ((*it)->data(0, kNumberRole).toInt() == journal) return *it;
  return nullptr;
}

// True while an inline editor inside the tree has the focus. The key handlers ask this so that
// Enter and Delete reach the editor instead of opening or deleting a journal.
bool TMainWindowLB::TreeEditing() const {
  const QWidget* focus = QApplication::focusWidget();
  return focus && focus != TreeView1 && TreeView1->isAncestorOf(focus);
}

// Gives -1 for a null item; rule that out before using the result as an index into Nodes.
int TMainWindowLB::NodeNumber(const QTreeWidgetItem* item) const {
  return item ? item->data(0, kNumberRole).toInt() : -1;
}

// Rebuilds the tree and the menu together, because both refer to journals by their index in Nodes.
// Signals stay blocked throughout: clearing and filling the tree would otherwise run the edit and
// selection handlers while the items and Nodes do not match. No records are loaded here; callers
// that need them call Load themselves.
void TMainWindowLB::BuildTree() {
  QSignalBlocker block(TreeView1);
  TreeView1->clear();
  NLogBooks->clear();
  Nodes = BuildJournalNodes(Mode);
  std::vector<QTreeWidgetItem*> items;
  for (size_t i = 0; i < Nodes.size(); ++i) {
    const TJournalNode& node = Nodes[i];
    // items runs parallel to Nodes, so a parent has to come before its children in Nodes. With
    // three items made so far, parent may be 0, 1 or 2, or negative for a top-level node.
    auto* item = node.parent < 0 ? new QTreeWidgetItem(TreeView1) : new QTreeWidgetItem(items[node.parent]);
    item->setText(0, QString::fromStdString(node.text));
    item->setData(0, Qt::UserRole, node.value);
    item->setData(0, kNumberRole, static_cast<int>(i));
    item->setIcon(0, TreeImage(node.image));
    // The tree has no edit triggers, so this flag alone starts nothing; it lets N6Click open the
    // editor on a user journal.
    if (node.value == kNodeUserJournal) item->setFlags(item->flags() | Qt::ItemIsEditable);
    items.push_back(item);
  }
  // The menu: the general journal, the built-in reports, the user journals.
  const int base = Mode.UserJournalBase();
  for (size_t i = 0; i < Nodes.size(); ++i) {
    const TJournalNode& node = Nodes[i];
    if (node.value == kNodeFolder || node.value == kNodeCreateNew) continue;
    // User journal k sits at index base + k, so base + 1 is the first one. The skip above runs
    // first, so a folder or create node at either index brings no separator with it.
    if (i == kJournalIncoming || static_cast<int>(i) == base + 1) NLogBooks->addSeparator();
    QAction* action = NLogBooks->addAction(QString::fromStdString(node.text));
    action->setData(static_cast<int>(i));
    action->setCheckable(true);
    if (node.shortcut) action->setShortcut(QKeySequence(Qt::ALT | static_cast<Qt::Key>(node.shortcut)));
    connect(action, &QAction::triggered, this, [this, i] { SelectJournal(static_cast<int>(i)); });
  }
  // false restores the saved state, true saves it, as on closing. The expand signals are blocked
  // here, so the folder pictures have to be refreshed by hand afterwards.
  kx::SaveRestoreTreeState(TreeView1, false, kx::kLogBookTreeSection);
  UpdateFolderImages();
  // The rebuilt list can be shorter than the index remembered from before or from the settings;
  // such an index falls back to the general journal.
  if (CurrentJournal < 0 || CurrentJournal >= static_cast<int>(Nodes.size())) CurrentJournal = kJournalGeneral;
  TreeView1->setCurrentItem(NodeItem(CurrentJournal));
  CheckJournalMenu();
  SetCaption();
}

// Gives expanded folders picture 2 and collapsed ones picture 3; node 0 keeps the picture from its
// node. Setting an icon also raises itemChanged, which TreeView1Edited ignores for folders.
void TMainWindowLB::UpdateFolderImages() {
  for (QTreeWidgetItemIterator it(TreeView1); *it; ++it) {
    const int number = NodeNumber(*it);
    if (number <= 0 || Nodes[number].value != kNodeFolder) continue;
    (*it)->setIcon(0, TreeImage((*it)->isExpanded() ? 2 : 3));
  }
}

void TMainWindowLB::CheckJournalMenu() {
  for (QAction* action : NLogBooks->actions())
    if (!action->isSeparator()) action->setChecked(action->data().toInt() == CurrentJournal);
}

// Does by index what a click in the tree does. An index without a tree item is ignored, so callers
// may pass a number read from the settings.
void TMainWindowLB::SelectJournal(int journal) {
  QTreeWidgetItem* item = NodeItem(journal);
  if (!item) return;
  {
    QSignalBlocker block(TreeView1);
    TreeView1->setCurrentItem(item);
  }
  TreeView1Click();
}

// Switches the window to the tree's current item. Choosing the open journal again does nothing
// unless a search is showing. A folder becomes current and changes the caption, but the list keeps
// its rows.
void TMainWindowLB::TreeView1Click() {
  QTreeWidgetItem* item = TreeView1->currentItem();
  if (!item) {
    item = NodeItem(kJournalGeneral);
    QSignalBlocker block(TreeView1);
    TreeView1->setCurrentItem(item);
  }
  const int number = NodeNumber(item);
  if (number == CurrentJournal && !SearchMode) return;
  if (SearchMode || PanelLV2->isVisible()) ShowSearchPanel(false);
  // Must run before CurrentJournal changes, since the layout is stored under that index; later,
  // the old journal's widths would land in the new one's settings.
  SaveColumnLayout();
  const int previous = CurrentJournal;
  CurrentJournal = number;
  const int value = Nodes[number].value;
  if (value == kNodeFolder) {
    SetCaption();
    return;
  }
  // The create node's own index numbers the new journal: at base + 3 the dialog writes
  // UserJournal3 and its companions. After acceptance CurrentJournal keeps that index and the code
  // below loads it as a journal. On cancel the previous index and selection come back.
  if (value == kNodeCreateNew) {
    if (!OpenSetupDialog(true)) {
      CurrentJournal = previous;
      QSignalBlocker block(TreeView1);
      TreeView1->setCurrentItem(NodeItem(previous));
      SetCaption();
      return;
    }
  }
  LoadColumnSettings();
  ApplyColumns();
  Load(true, true);
  if (!Rows1.empty()) vgListView1->setFocus();
  SetCaption();
}

void TMainWindowLB::LoadColumnSettings() {
  // The qualified name is needed because the member function hides the free function of the same
  // name.
  Columns = logbook::LoadColumnSettings(CurrentJournal, Mode);
  Built = BuildColumns(Columns);
}

// Puts the columns on both lists. Column 0 is the leading one, so field i of Built is column i +
// 1.
void TMainWindowLB::ApplyColumns() {
  Built = BuildColumns(Columns);
  ResetModels();
  model1_->SetReady(ListReady);
  model2_->Reset(&Rows2, &Built, Settings.fullErrorDescription);
  for (QTableView* view : {vgListView1, vgListView2}) {
    QHeaderView* header = view->horizontalHeader();
    // Undoes header drags, because Built already holds the wanted order and an old drag would
    // shuffle it a second time. Going left to right, each move leaves the positions before it
    // settled.
    for (int logical = 0; logical < header->count(); ++logical) header->moveSection(header->visualIndex(logical), logical);
    view->setColumnWidth(0, kLeadingColumnWidth);
    for (size_t i = 0; i < Built.shownIds.size(); ++i) view->setColumnWidth(static_cast<int>(i) + 1, Built.widths[i]);
  }
}

// Reads widths and order back from the main list's header into Columns, without storing them in
// the settings. The result is false, with nothing changed, for folders, the create node, an index
// out of range, or a header that does not match Built.
bool TMainWindowLB::TakeDisplayedLayout(std::vector<std::pair<int, int>>& widths) {
  const int journal = CurrentJournal;
  if (journal < 0 || journal >= static_cast<int>(Nodes.size()) ||
      (Nodes[journal].value != kNodeBuiltIn && Nodes[journal].value != kNodeUserJournal))
    return false;
  QHeaderView* header = vgListView1->horizontalHeader();
  if (header->count() != static_cast<int>(Built.shownIds.size()) + 1) return false;
  for (int logical = 1; logical < header->count(); ++logical)
    widths.emplace_back(Built.shownIds[logical - 1], header->sectionSize(logical));
  // The leading column may have been dragged away; once it is first again, the loop below meets
  // field columns alone.
  if (header->visualIndex(0) != 0) header->moveSection(header->visualIndex(0), 0);
  std::vector<int> displayed;
  bool identity = true;
  for (int visual = 1; visual < header->count(); ++visual) {
    const int logical = header->logicalIndex(visual);
    identity = identity && logical == visual;
    displayed.push_back(logical >= 1 ? Built.shownIds[logical - 1] : -1);
  }
  // With shownIds 5, 2, 7 and the last field dragged to the front, the logical columns read 3, 1,
  // 2 and displayed becomes 7, 5, 2. An undragged header leaves the stored order untouched.
  if (!identity) Columns.order = RebuildSlots(Columns.order, Columns.fieldFlags, displayed);
  for (const auto& [id, width] : widths) Columns.widths[id] = width;
  return true;
}

void TMainWindowLB::SaveColumnLayout() {
  std::vector<std::pair<int, int>> widths;
  if (TakeDisplayedLayout(widths)) logbook::SaveColumnLayout(CurrentJournal, widths, Columns.order, Columns.fieldFlags);
}

// Called from the event filter; leaving handled false passes the key on to the tree.
void TMainWindowLB::TreeView1KeyDown(QKeyEvent* event, bool& handled) {
  const int number = NodeNumber(TreeView1->currentItem());
  const int base = Mode.UserJournalBase();
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    if (!TreeEditing()) {
      TreeView1Click();
      handled = true;
    }
    return;
  }
  if (event->key() == Qt::Key_Delete && !TreeEditing()) {
    NDeleteJournalClick();
    handled = true;
    return;
  }
  int target = -1;
  // Steps over the one node between two groups: Down on base - 1 lands on base + 1, and Up goes
  // back. A folder there would send the selection back, and the arrow key would get stuck. This
  // moves the selection; the journal opens on Enter or a click.
  if (event->key() == Qt::Key_Down && (number == kJournalGeneral || number == base - 1)) target = number + 2;
  if (event->key() == Qt::Key_Up && (number == kJournalIncoming || number == base + 1)) target = number - 2;
  if (target < 0 || target >= static_cast<int>(Nodes.size())) return;
  QSignalBlocker block(TreeView1);
  TreeView1->setCurrentItem(NodeItem(target));
  handled = true;
}

// Fills the dialog from the current journal and writes its results on Apply and on OK. Outside
// create mode CurrentJournal must be a valid index, because Nodes is read with it. False means the
// dialog was not accepted.
bool TMainWindowLB::OpenSetupDialog(bool createMode) {
  const int base = Mode.UserJournalBase();
  const int k = CurrentJournal - base;
  std::string name = CurrentJournal >= 0 && CurrentJournal < static_cast<int>(Nodes.size())
                         ? Nodes[CurrentJournal].text
                         : std::string();
  if (createMode) name = NewJournalName(Nodes, k);
  const bool userJournal = createMode || Nodes[CurrentJournal].value == kNodeUserJournal;
  if (!userJournal) name.clear();
  // The order the user dragged the headers into is the order the dialog lists.
  std::vector<std::pair<int, int>> shownWidths;
  // In create mode this changes nothing, as the current node is no journal, so the dialog starts
  // from the columns of the journal shown before.
  TakeDisplayedLayout(shownWidths);
  TSetupInput input;
  input.journal = CurrentJournal;
  input.userJournal = userJournal && k > 0;
  input.createMode = createMode;
  input.journalName = name;
  input.nodeText = CurrentJournal >= 0 && CurrentJournal < static_cast<int>(Nodes.size()) ? Nodes[CurrentJournal].text : name;
  for (const TJournalNode& node : Nodes) input.nodeTexts.push_back(node.text);
  const TJournalFilter filter = ReadJournalFilter(CurrentJournal, Mode, kx::Now());
  // An existing user journal brings its stored mask, a new one starts at -1, which is all bits
  // set, and a built-in one has a mask fixed by its index.
  input.mask = k > 0 && !createMode ? filter.mask : (createMode ? -1 : BuiltInJournalMask(CurrentJournal));
  input.lineMask = filter.lineMask;
  input.hours = k > 0 ? kx::ReadIniInteger("Report", "UserJournalHours" + std::to_string(k), 24) : 24;
  input.mailbox = filter.mailbox;
  input.columns = Columns;
  input.network = Mode.Network();
  input.multiLine = Mode.multiLine;
  input.client = Mode.client;
  input.archive = kx::ReadIniBool("Report", "Archive", false);
  input.lines = kx::ReadIniInteger("User", "NLines", 1);
  input.general.sepSign = Settings.sepSign;
  input.general.quoteSign = Settings.quoteSign;
  input.general.firstLine = Settings.firstLine;
  input.general.runExcel = Settings.runExcel;
  input.general.fullErrorDescription = Settings.fullErrorDescription;
  input.general.sendMesToManager = Settings.sendMesToManager;
  input.general.clearNewAttr = Settings.clearNewAttr;
  input.general.clearNewAttrTime = Settings.clearNewAttrTime;
  input.general.records = kx::ReadIniInteger("Report", "Records", 10000);
  input.general.runOneTime = kx::ReadIniBool("Report", "RunOneTime", true);
  input.listFont = ListFont;
  input.activePage = kx::ReadIniInteger("Report", "SetupActivePage", 1);
  TSetupDialog dialog(this, input);
  // Shared by Apply and OK. An empty name leaves the journal's own keys alone, but columns, font
  // and general settings are still saved.
  auto applyJournal = [&] {
    const std::string chosen = dialog.JournalName();
    if (input.userJournal && !chosen.empty()) {
      const std::string number = std::to_string(k);
      kx::WriteIniStringIfChanged("Report", "UserJournal" + number, chosen);
      kx::WriteIniIntIfChanged("Report", "UserJournalMask" + number, dialog.Mask());
      kx::WriteIniIntIfChanged("Report", "UserJournalHours" + number, dialog.Hours());
      kx::WriteIniIntIfChanged("Report", "cUserJournalPBox" + number, dialog.Mailbox());
      if (Mode.multiLine) kx::WriteIniIntIfChanged("Report", "UserJournalLineEx" + number, dialog.LineMask());
      BuildTree();
    }
    Columns = dialog.Columns();
    SaveJournalLayout(CurrentJournal, Columns);
    ListFont = dialog.ListFont();
    ApplyListFont();
    SaveGeneralSettings(dialog);
  };
  // Apply leaves the dialog open, so the list is refreshed here; after OK the caller reloads it.
  dialog.Applied = [&] {
    applyJournal();
    ApplyColumns();
    Load(true, true);
  };
  const bool confirmed = dialog.exec() == QDialog::Accepted;
  if (!confirmed) return false;
  kx::WriteIniIntIfChanged("Report", "SetupActivePage", dialog.ActivePage());
  applyJournal();
  if (createMode) BroadcastTreeChange();
  return true;
}

void TMainWindowLB::SaveGeneralSettings(TSetupDialog& dialog) {
  TGeneralSettings general = dialog.General();
  Settings.sepSign = general.sepSign;
  Settings.quoteSign = general.quoteSign;
  Settings.firstLine = general.firstLine;
  Settings.runExcel = general.runExcel;
  Settings.sendMesToManager = general.sendMesToManager;
  Settings.clearNewAttr = general.clearNewAttr;
  Settings.clearNewAttrTime = general.clearNewAttrTime;
  // Descriptions already cached were made in the old form, so they are dropped when the setting
  // changes.
  if (Settings.fullErrorDescription != general.fullErrorDescription) {
    Settings.fullErrorDescription = general.fullErrorDescription;
    Results.FullErrorDescription = general.fullErrorDescription;
    Results.ClearCache();
  }
  // Read before anything is written: this is the value to return to if the log is not shortened.
  const int32_t oldLimit = kx::ReadIniInteger("Report", "Records", 10000);
  const bool archive = kx::ReadIniBool("Report", "Archive", false);
  bool writeRecords = !Mode.client && !archive;
  int64_t count = 0;
  // The records are counted just when the limit is to be written and has changed; otherwise count
  // stays 0.
  if (writeRecords && general.records != oldLimit) count = Access.CountLogRecords(true);
  bool truncate = false;
  switch (TruncationFor(oldLimit, general.records, archive, Mode.client, count)) {
    case TTruncation::kNone: break;
    case TTruncation::kRewrite: truncate = true; break;
    case TTruncation::kAsk:
      truncate = LogBookAsk(GetLangConst("Установленный максимальный размер журнала меньше, чем его фактический размер. Удалить лишние записи?", "msgTruncLog", lsLogBook));
      // On refusal the old limit is kept. Going from 10000 to 5000 and answering no writes 10000
      // again.
      if (!truncate) general.records = oldLimit;
      break;
  }
  if (truncate) {
    TRewriteRequest request;
    request.truncate = true;
    request.newLimit = general.records;
    request.dataPath = kx::DataPath;
    request.ringLimit = general.records;
    request.drainQueue = kx::SameText(Access.LogPath, MainLogBookPath(kx::DataPath));
    // Stops the tick, which reads the file's age and may reload rows, while the log is being
    // replaced. The number must match the timer id in the window's main source.
    platform::KillTimer(window_, 1);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TRewriteResult result = RewriteLogBook(Access, Mode, request);
    QApplication::restoreOverrideCursor();
    platform::SetTimer(window_, 1, kTimer1Ms);
    // Any other outcome means the log was not replaced, so the old limit goes back into the
    // settings to match it.
    if (result.outcome != TRewriteOutcome::kReplaced) general.records = oldLimit;
    dialog.ReloadNeeded = true;
  }
  std::string error;
  // Written last, because the steps above may have put the old limit back into general.
  if (!WriteGeneralSettings(kx::MainIni->FileName(), general, writeRecords, &error))
    LogBookError("Error in SaveLBParam: " + error);
}

void TMainWindowLB::ActionSetupExecute() {
  if (CurrentJournal < 0 || CurrentJournal >= static_cast<int>(Nodes.size())) return;
  const int value = Nodes[CurrentJournal].value;
  if (value == kNodeFolder || value == kNodeCreateNew) return;
  if (!OpenSetupDialog(false)) return;
  LoadColumnSettings();
  ApplyColumns();
  Load(true, true);
  SetCaption();
}

// Selects the create node and takes the same path as a click on it, including the return to the
// previous journal on cancel.
void TMainWindowLB::NCreateJournalClick() {
  QTreeWidgetItem* create = nullptr;
  for (size_t i = 0; i < Nodes.size(); ++i)
    if (Nodes[i].value == kNodeCreateNew) create = NodeItem(static_cast<int>(i));
  if (!create) return;
  {
    QSignalBlocker block(TreeView1);
    TreeView1->setCurrentItem(create);
  }
  TreeView1Click();
}

void TMainWindowLB::N6Click() {
  QTreeWidgetItem* item = TreeView1->currentItem();
  const int number = NodeNumber(item);
  // This test also catches -1 for no item, so Nodes is not read with a negative index.
  if (number <= Mode.UserJournalBase() || Nodes[number].value != kNodeUserJournal) return;
  renamedText_ = Nodes[number].text;
  TreeView1->editItem(item, 0);
}

// Runs for every item change, icons included, so anything but a new text on a user journal returns
// early.
void TMainWindowLB::TreeView1Edited(QTreeWidgetItem* item) {
  const int number = NodeNumber(item);
  if (number < 0 || number >= static_cast<int>(Nodes.size()) || Nodes[number].value != kNodeUserJournal) return;
  const std::string text = item->text(0).trimmed().toStdString();
  if (text == Nodes[number].text) return;
  if (text.empty()) {
    QSignalBlocker block(TreeView1);
    item->setText(0, QString::fromStdString(Nodes[number].text));
    return;
  }
  RenameUserJournal(number - Mode.UserJournalBase(), text);
  Nodes[number].text = text;
  // Just the one menu entry is changed. BuildTree would delete the very item whose signal is being
  // handled.
  for (QAction* action : NLogBooks->actions())
    if (!action->isSeparator() && action->data().toInt() == number) action->setText(QString::fromStdString(text));
  BroadcastTreeChange();
  SetCaption();
}

void TMainWindowLB::NDeleteJournalClick() {
  QTreeWidgetItem* item = TreeView1->currentItem();
  const int number = NodeNumber(item);
  if (number < 0 || Nodes[number].value != kNodeUserJournal) return;
  const std::string question =
      kx::ReplacePercentS(GetLangConst("Удалить отчет \"%s\"?", "msgEraseJournal", lsLogBook), {Nodes[number].text});
  if (!LogBookAsk(question)) return;
  int count = 0;
  for (const TJournalNode& node : Nodes) count += node.value == kNodeUserJournal;
  const int base = Mode.UserJournalBase();
  DeleteUserJournal(number - base, count, base);
  // Deleting can shift the indexes behind the journal, so the window goes to the general journal
  // before the tree is rebuilt.
  CurrentJournal = kJournalGeneral;
  BuildTree();
  LoadColumnSettings();
  ApplyColumns();
  Load(true, true);
  BroadcastTreeChange();
}

void TMainWindowLB::BroadcastTreeChange() {
  // An id of 0 means the message was not registered, and nothing is sent.
  if (registered_[rmChangeSelectionsInTree])
    platform::BroadcastMessage(registered_[rmChangeSelectionsInTree], 0, 0, kBroadcastTimeoutMs);
}

}  // namespace logbook
