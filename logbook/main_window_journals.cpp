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

#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/text_utils.h"
#include "client/common/window_helpers.h"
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

constexpr int kNumberRole = Qt::UserRole + 1;

}  // namespace

QTreeWidgetItem* TMainWindowLB::NodeItem(int journal) const {
  for (QTreeWidgetItemIterator it(TreeView1); *it; ++it)
    if ((*it)->data(0, kNumberRole).toInt() == journal) return *it;
  return nullptr;
}

bool TMainWindowLB::TreeEditing() const {
  const QWidget* focus = QApplication::focusWidget();
  return focus && focus != TreeView1 && TreeView1->isAncestorOf(focus);
}

int TMainWindowLB::NodeNumber(const QTreeWidgetItem* item) const {
  return item ? item->data(0, kNumberRole).toInt() : -1;
}

void TMainWindowLB::BuildTree() {
  QSignalBlocker block(TreeView1);
  TreeView1->clear();
  NLogBooks->clear();
  Nodes = BuildJournalNodes(Mode);
  std::vector<QTreeWidgetItem*> items;
  for (size_t i = 0; i < Nodes.size(); ++i) {
    const TJournalNode& node = Nodes[i];
    auto* item = node.parent < 0 ? new QTreeWidgetItem(TreeView1) : new QTreeWidgetItem(items[node.parent]);
    item->setText(0, QString::fromStdString(node.text));
    item->setData(0, Qt::UserRole, node.value);
    item->setData(0, kNumberRole, static_cast<int>(i));
    item->setIcon(0, TreeImage(node.image));
    if (node.value == kNodeUserJournal) item->setFlags(item->flags() | Qt::ItemIsEditable);
    items.push_back(item);
  }
  // The menu: the general journal, the built-in reports, the user journals.
  const int base = Mode.UserJournalBase();
  for (size_t i = 0; i < Nodes.size(); ++i) {
    const TJournalNode& node = Nodes[i];
    if (node.value == kNodeFolder || node.value == kNodeCreateNew) continue;
    if (i == kJournalIncoming || static_cast<int>(i) == base + 1) NLogBooks->addSeparator();
    QAction* action = NLogBooks->addAction(QString::fromStdString(node.text));
    action->setData(static_cast<int>(i));
    action->setCheckable(true);
    if (node.shortcut) action->setShortcut(QKeySequence(Qt::ALT | static_cast<Qt::Key>(node.shortcut)));
    connect(action, &QAction::triggered, this, [this, i] { SelectJournal(static_cast<int>(i)); });
  }
  kx::SaveRestoreTreeState(TreeView1, false, kx::kLogBookTreeSection);
  UpdateFolderImages();
  if (CurrentJournal < 0 || CurrentJournal >= static_cast<int>(Nodes.size())) CurrentJournal = kJournalGeneral;
  TreeView1->setCurrentItem(NodeItem(CurrentJournal));
  CheckJournalMenu();
  SetCaption();
}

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

void TMainWindowLB::SelectJournal(int journal) {
  QTreeWidgetItem* item = NodeItem(journal);
  if (!item) return;
  {
    QSignalBlocker block(TreeView1);
    TreeView1->setCurrentItem(item);
  }
  TreeView1Click();
}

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
  SaveColumnLayout();
  const int previous = CurrentJournal;
  CurrentJournal = number;
  const int value = Nodes[number].value;
  if (value == kNodeFolder) {
    SetCaption();
    return;
  }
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
  Columns = logbook::LoadColumnSettings(CurrentJournal, Mode);
  Built = BuildColumns(Columns);
}

void TMainWindowLB::ApplyColumns() {
  Built = BuildColumns(Columns);
  ResetModels();
  model1_->SetReady(ListReady);
  model2_->Reset(&Rows2, &Built, Settings.fullErrorDescription);
  for (QTableView* view : {vgListView1, vgListView2}) {
    QHeaderView* header = view->horizontalHeader();
    for (int logical = 0; logical < header->count(); ++logical) header->moveSection(header->visualIndex(logical), logical);
    view->setColumnWidth(0, kLeadingColumnWidth);
    for (size_t i = 0; i < Built.shownIds.size(); ++i) view->setColumnWidth(static_cast<int>(i) + 1, Built.widths[i]);
  }
}

void TMainWindowLB::SaveColumnLayout() {
  const int journal = CurrentJournal;
  if (journal < 0 || journal >= static_cast<int>(Nodes.size()) ||
      (Nodes[journal].value != kNodeBuiltIn && Nodes[journal].value != kNodeUserJournal))
    return;
  QHeaderView* header = vgListView1->horizontalHeader();
  if (header->count() != static_cast<int>(Built.shownIds.size()) + 1) return;
  std::vector<std::pair<int, int>> widths;
  for (int logical = 1; logical < header->count(); ++logical)
    widths.emplace_back(Built.shownIds[logical - 1], header->sectionSize(logical));
  if (header->visualIndex(0) != 0) header->moveSection(header->visualIndex(0), 0);
  std::vector<int> displayed;
  bool identity = true;
  for (int visual = 1; visual < header->count(); ++visual) {
    const int logical = header->logicalIndex(visual);
    identity = identity && logical == visual;
    displayed.push_back(logical >= 1 ? Built.shownIds[logical - 1] : -1);
  }
  if (!identity) Columns.order = RebuildSlots(Columns.order, Columns.fieldFlags, displayed);
  for (const auto& [id, width] : widths) Columns.widths[id] = width;
  logbook::SaveColumnLayout(journal, widths, Columns.order, Columns.fieldFlags);
}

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
  if (event->key() == Qt::Key_Down && (number == kJournalGeneral || number == base - 1)) target = number + 2;
  if (event->key() == Qt::Key_Up && (number == kJournalIncoming || number == base + 1)) target = number - 2;
  if (target < 0 || target >= static_cast<int>(Nodes.size())) return;
  QSignalBlocker block(TreeView1);
  TreeView1->setCurrentItem(NodeItem(target));
  handled = true;
}

bool TMainWindowLB::OpenSetupDialog(bool createMode) {
  const int base = Mode.UserJournalBase();
  const int k = CurrentJournal - base;
  std::string name = CurrentJournal >= 0 && CurrentJournal < static_cast<int>(Nodes.size())
                         ? Nodes[CurrentJournal].text
                         : std::string();
  if (createMode) name = NewJournalName(Nodes, k);
  if (!createMode && Nodes[CurrentJournal].value != kNodeUserJournal) name.clear();
  TSetupDialog dialog(this, name, createMode);
  const bool confirmed = dialog.exec() == QDialog::Accepted;
  if (!confirmed) return false;
  const std::string chosen = dialog.JournalName();
  if (k > 0 && !chosen.empty()) {
    const std::string number = std::to_string(k);
    bool written = kx::WriteIniStringIfChanged("Report", "UserJournal" + number, chosen);
    if (createMode) {
      kx::WriteIniIntIfChanged("Report", "UserJournalMask" + number, -1);
      kx::WriteIniIntIfChanged("Report", "UserJournalHours" + number, 24);
      kx::WriteIniIntIfChanged("Report", "cUserJournalPBox" + number, 0);
      if (Mode.multiLine) kx::WriteIniIntIfChanged("Report", "UserJournalLineEx" + number, -1);
    }
    (void)written;
    BuildTree();
  }
  if (createMode) BroadcastTreeChange();
  return true;
}

void TMainWindowLB::ActionSetupExecute() {
  if (CurrentJournal < 0 || CurrentJournal >= static_cast<int>(Nodes.size())) return;
  const int value = Nodes[CurrentJournal].value;
  if (value == kNodeFolder || value == kNodeCreateNew) return;
  if (!OpenSetupDialog(false)) return;
  ApplyColumns();
  Load(true, true);
  SetCaption();
}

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
  if (number <= Mode.UserJournalBase() || Nodes[number].value != kNodeUserJournal) return;
  renamedText_ = Nodes[number].text;
  TreeView1->editItem(item, 0);
}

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
  CurrentJournal = kJournalGeneral;
  BuildTree();
  LoadColumnSettings();
  ApplyColumns();
  Load(true, true);
  BroadcastTreeChange();
}

void TMainWindowLB::BroadcastTreeChange() {
  if (registered_[rmChangeSelectionsInTree])
    platform::BroadcastMessage(registered_[rmChangeSelectionsInTree], 0, 0, kBroadcastTimeoutMs);
}

}  // namespace logbook
