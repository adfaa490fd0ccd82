// The book tree of the main window as data: its nodes top to bottom with their texts, pictures,
// lock marks and the book each stands for, the name a new book gets, and which book a list shows
// when the one it showed is deleted. The window puts the nodes into its tree view.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "phonedesk/book_store.h"

namespace phonedesk {

// The data of a node that stands for something a list can show.
struct Tfns {
  std::string Path;  // the book file, or "new" for the create node
  int64_t RecordCount = 0;
  int IsGlobal = 0;
};

// Pictures of the tree's image list (normal / selected).
enum TTreePicture {
  tpWhiteList = 0, tpLock = 1, tpRedList = 2, tpBook = 3, tpOneTouch = 4, tpBlackList = 5, tpGroup = 6,
  tpAddressBookSelected = 7, tpAddressBook = 8, tpWhiteListSelected = 9, tpRedListSelected = 10,
  tpBookSelected = 11, tpOneTouchSelected = 12, tpBlackListSelected = 13, tpGroupOpen = 14, tpCreate = 15,
  tpRoot = 16, tpRootCollapsed = 28,
};

struct TTreeNode {
  std::string text;       // UTF-8
  int level = 0;          // 0 the root
  int picture = tpBook, selectedPicture = tpBookSelected;
  bool locked = false;    // the book has a password (the lock picture)
  bool hasData = false;   // group nodes carry none and cannot be selected
  Tfns data;
};

// The texts of the fixed nodes, in the language in use.
struct TTreeTexts {
  std::string root = "Справочники", special = "Специальные", oneTouch = "Быстрый набор";
  std::string blackList = "Черный список", whiteList = "Белый список", redList = "Красный список";
  std::string create = "Создать новый";
  std::string global = "Общие", local = "Персональные";
};

struct TTreeInputs {
  TBookFolders folders;
  TTreeTexts texts;
  bool networkClient = false;
  bool networkMode = false;
  bool useRedList = false;
  // The global books shown (the network server, a connected client with read or full access):
  // they go under a group of their own before the group of the local books.
  bool globalGroup = false;
};

// The nodes in display order: the root, the special lists that exist, the global books when
// shown, the local books (name and record count, a lock for a protected book), the create node.
std::vector<TTreeNode> BuildBookTreeNodes(const TTreeInputs& inputs);
// The node text of a book: its name and record count.
std::string BookNodeText(const std::string& path, int64_t records);
// The tree index list: a node's book path, or its text for a node without data.
std::vector<std::string> TreeIndexList(const std::vector<TTreeNode>& nodes);
// The position of a path in the index list (file names without regard to case), or -1.
int FindTreeIndex(const std::vector<std::string>& index, const std::string& path);

// "<base> k" for the first k = 1, 2, ... for which neither the books folder nor the global one
// holds a book of that name among the tree's paths.
std::string ProposeNewBookName(const std::vector<std::string>& index, const TBookFolders& folders,
                               const std::string& base);

// The book a list shows after the book at index position `removed` is deleted: the book before
// it, else the book after it, else (for the last global book) the first local book, else the
// one-touch list.
std::string NeighbourBook(const std::vector<TTreeNode>& nodes, int removed, const TBookFolders& folders);

}  // namespace phonedesk
