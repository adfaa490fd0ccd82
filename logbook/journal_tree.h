// The journal tree as data: its nodes in tree order (a journal's number is its node's place), the
// user journals of [Report] UserJournal<k>, the window caption a journal gives, and the settings
// changes of renaming and deleting a user journal. The window builds TreeView1 and the "Открыть"
// menu from the nodes.
#pragma once

#include <string>
#include <vector>

#include "logbook/viewer_mode.h"

namespace logbook {

// What a node stands for (its value).
inline constexpr int kNodeBuiltIn = 0;
inline constexpr int kNodeFolder = 10;
inline constexpr int kNodeCreateNew = 20;
inline constexpr int kNodeUserJournal = 30;

struct TJournalNode {
  int parent = -1;        // the number of the parent node; -1 for the root
  std::string text;
  int value = kNodeBuiltIn;
  int image = 0;
  char shortcut = 0;      // Alt + this letter in the menu
};

// The user journals' names, k = 1, 2, ... up to the first missing or empty one.
std::vector<std::string> ReadUserJournalNames();
std::vector<TJournalNode> BuildJournalNodes(const TViewerMode& mode);

// "Журнал [" + the archive's name and " - " when one is shown + "Отчет: " for journals from 3 on
// + the node's text + "]".
std::string JournalTitle(const std::vector<TJournalNode>& nodes, int journal, const std::string& archiveName);
// The product title, ": " and the journal's title.
std::string WindowCaption(const std::string& productTitle, const std::string& journalTitle);
// [History] Title, default "MovraFax".
std::string ReadProgramTitle();

// "Отчет n" for the first n, counting up from `start`, that no user journal is named.
std::string NewJournalName(const std::vector<TJournalNode>& nodes, int start);

// Renames user journal k; an empty name keeps the old one. False when nothing was written.
bool RenameUserJournal(int k, const std::string& name);
// Deletes user journal k of `count`: the journals after it move down one number with every key
// of theirs, by user journal number and by journal number (`base` + k); the last number's keys
// are removed.
void DeleteUserJournal(int k, int count, int base);

}  // namespace logbook
