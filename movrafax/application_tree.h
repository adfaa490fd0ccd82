// The application tree: the left panel of the main window and the "Applications" menu list the
// other programs of the suite with their documents (phone books and service lists, the log book's
// reports, the message manager's folders, the answering scripts); choosing an entry starts or
// activates that program on it. The nodes and what a choice starts are plain data that tests read
// without a window; TApplicationTree shows them.
#pragma once

#include <QObject>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "client/common/ini_file.h"

class QFrame;
class QMenu;
class QMenuBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace movrafax {

enum class TTreeEntryKind {
  Group,        // a heading: never chosen
  ServiceList,  // number: 0 speed dial, 1 black list, 2 white list
  PhoneBook,    // document: the .bkx file
  LogBook,      // number: the journal the log book opens ([Report] LatestViewJournal)
  Manager,      // number: 0 receive folder, 1 send folder, 2 the service folder
  UserFolder,   // number: j of [Folders] Userj / Folderj
  Script,       // document: the .kxa file
};

// The submenus of "Applications" a node's item goes to.
enum class TTreeMenu { None, PhoneBook, LogBook, Manager, Script };

struct TTreeNode {
  std::string caption;
  int parent = -1;  // index of the parent node; -1 for the root
  int image = 0, selectedImage = 0;
  int data = 0;  // 6 a group of lists, 1 a phone book file, j a user folder
  TTreeEntryKind kind = TTreeEntryKind::Group;
  int number = 0;
  std::string document;
  TTreeMenu menu = TTreeMenu::None;
  bool separatorBefore = false;  // in its submenu
  bool separatorAfter = false;
};

// The tree in its order, from the settings and the data folder: *.bkx of PhoneBooks/, [Report]
// UserJournal1.., [Folders] User1.. (sorted by name when `sortFolders`), *.kxa of Service/.
std::vector<TTreeNode> BuildTreeNodes(const kx::TIniFile& settings, const std::string& dataPath, bool sortFolders);

// What choosing a node does: settings written first, then either the phone book's hand-over of
// `phoneBookDocument` (code 6) or the program of `argv` started.
struct TTreeLaunch {
  struct TWrite {
    std::string section, key, value;
  };
  std::vector<TWrite> writes;
  std::string phoneBookDocument;
  std::vector<std::string> argv;
  bool Empty() const { return writes.empty() && phoneBookDocument.empty() && argv.empty(); }
};
// `line`: the current line, whose [Receive<line>] RecPath is the receive folder.
TTreeLaunch TreeEntryLaunch(const TTreeNode& node, const kx::TIniFile& settings, const std::string& dataPath,
                            const std::string& programPath, int line);

// The tree panel and the menu, with the click guard of the main window's tick.
class TApplicationTree : public QObject {
 public:
  // `failed` gets the launcher's error text of a start that failed.
  TApplicationTree(QWidget* form, QMenuBar* menuBar, std::function<void(const std::string&)> failed);

  // Builds the tree and the four submenus from scratch.
  void BuildApplicationTree();
  // The action of node `index`.
  void OpenTreeEntry(int index);
  // A click on the machine's counter of new messages opens their report.
  void AttachNewMessagesLabel(QWidget* label);
  // One tick of the main window: the click guard runs out after four.
  void Tick();

  QFrame* Panel() const { return PanelControl; }
  QTreeWidget* Tree() const { return TreeView1; }
  const std::vector<TTreeNode>& Nodes() const { return nodes_; }
  QTreeWidgetItem* Item(int index) const;
  // The node of the report of new messages (the counter label opens it).
  int NewMessagesNode() const;
  // The width the panel takes from the window: 0 while hidden.
  int PartWidth() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void TreeView1MouseDown(QTreeWidgetItem* item);
  void MoveSelection(int step);
  void SaveRestoreTreeState(bool save);
  int IndexOf(const QTreeWidgetItem* item) const;
  void ShowGroupPicture(int index);

  void lbNewMesClick();

  QWidget* form_;
  QWidget* newMessagesLabel_ = nullptr;
  QFrame* PanelControl = nullptr;
  QTreeWidget* TreeView1 = nullptr;
  QMenu* applications_ = nullptr;
  std::array<QMenu*, 4> submenus_{};
  std::function<void(const std::string&)> failed_;
  std::vector<TTreeNode> nodes_;
  std::vector<QTreeWidgetItem*> items_;
  int clickGuardTicks_ = 0;
};

}  // namespace movrafax
