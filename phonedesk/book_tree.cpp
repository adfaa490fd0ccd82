/*
 * Builds the phone book tree as a flat list of nodes from top to bottom, and answers questions
 * about that list. BuildBookTreeNodes takes the list from the files on disk, and the other
 * functions work only on the lists handed to them. TreeIndexList turns the nodes into one string
 * each in the same order, so a position found by FindTreeIndex also fits the node list that
 * NeighbourBook reads. ProposeNewBookName searches the same strings for a free name.
 */
#include "phonedesk/book_tree.h"

#include "client/common/paths.h"
#include "client/common/text_utils.h"
#include "client/kxabon/book_files.h"

namespace phonedesk {

namespace {

// A book whose header record cannot be read counts as unprotected, since the flag is tested only
// after a successful read.
bool IsProtected(const std::string& path) {
  TBookHeader header;
  return kx::ReadBookRecord(path, 0, &header) && kx::IsProtectedBook(header);
}

// Record 0 is the header and is not counted: a file of five whole records gives 4. The division
// drops an incomplete last record, and an empty file gives -1, which becomes 0.
int64_t RecordCount(const std::string& path) {
  const int64_t records = kx::GetFileSizeByName(path) / static_cast<int64_t>(kBookRecordSize) - 1;
  return records < 0 ? 0 : records;
}

TTreeNode GroupNode(const std::string& text) {
  TTreeNode group;
  group.text = text;
  group.level = 1;
  group.picture = tpGroup;
  group.selectedPicture = tpGroupOpen;
  return group;
}

// IsGlobal stays 0 here; the caller marks the global books afterwards.
TTreeNode BookNode(const std::string& path, int64_t records, int level) {
  TTreeNode node;
  node.text = BookNodeText(path, records);
  node.level = level;
  node.picture = tpBook;
  node.selectedPicture = tpBookSelected;
  node.locked = IsProtected(path);
  node.hasData = true;
  node.data = {path, records, 0};
  return node;
}

}  // namespace

std::string BookNodeText(const std::string& path, int64_t records) {
  return kx::ExtractFileNameNoExt(path) + " (" + std::to_string(records) + ")";
}

std::vector<TTreeNode> BuildBookTreeNodes(const TTreeInputs& in) {
  std::vector<TTreeNode> nodes;
  TTreeNode root;
  root.text = in.texts.root;
  root.picture = root.selectedPicture = tpRoot;
  nodes.push_back(root);
  if (!in.networkClient) {
    nodes.push_back(GroupNode(in.texts.special));
    // A list without a file gets no node. The record count goes into the node's data even when the
    // text does not show it.
    auto list = [&](const std::string& path, const std::string& text, bool counted, int picture, int selected) {
      if (!kx::FileExists(path)) return;
      TTreeNode node;
      const int64_t records = RecordCount(path);
      node.text = counted ? text + " (" + std::to_string(records) + ")" : text;
      node.level = 2;
      node.picture = picture;
      node.selectedPicture = selected;
      node.hasData = true;
      node.data = {path, records, 0};
      nodes.push_back(node);
    };
    if (!in.networkMode) list(in.folders.oneTouch, in.texts.oneTouch, false, tpOneTouch, tpOneTouchSelected);
    list(in.folders.blackList, in.texts.blackList, true, tpBlackList, tpBlackListSelected);
    list(in.folders.whiteList, in.texts.whiteList, true, tpWhiteList, tpWhiteListSelected);
    if (in.useRedList) list(in.folders.redList, in.texts.redList, true, tpRedList, tpRedListSelected);
  }
  // Local books hang directly under the root at level 1, unless the global group is shown; then
  // both kinds sit at level 2 under their groups.
  int bookLevel = 1;
  if (in.globalGroup) {
    nodes.push_back(GroupNode(in.texts.global));
    for (const TBookFileEntry& book : ListBookFiles(in.folders, 1)) {
      nodes.push_back(BookNode(book.path, book.number, 2));
      nodes.back().data.IsGlobal = 1;
    }
    nodes.push_back(GroupNode(in.texts.local));
    bookLevel = 2;
  }
  for (const TBookFileEntry& book : ListBookFiles(in.folders, 0)) nodes.push_back(BookNode(book.path, book.number, bookLevel));
  TTreeNode create;
  create.text = in.texts.create;
  create.level = 1;
  create.picture = tpCreate;
  create.selectedPicture = tpBookSelected;
  create.hasData = true;
  // This marker makes the node selectable although no file stands behind it. NeighbourBook
  // compares against it to pass the node over.
  create.data.Path = "new";
  nodes.push_back(create);
  return nodes;
}

std::vector<std::string> TreeIndexList(const std::vector<TTreeNode>& nodes) {
  std::vector<std::string> index;
  index.reserve(nodes.size());
  // Group nodes add their text instead of being skipped, which keeps positions equal to those in
  // the node list.
  for (const TTreeNode& node : nodes) index.push_back(node.hasData ? node.data.Path : node.text);
  return index;
}

// The file name may differ in case but the folder must match exactly. Entries without a folder,
// such as group texts and "new", match only as whole strings.
int FindTreeIndex(const std::vector<std::string>& index, const std::string& path) {
  for (size_t i = 0; i < index.size(); ++i)
    if (index[i] == path ||
        (kx::SameText(kx::ExtractFileName(index[i]), kx::ExtractFileName(path)) &&
         kx::ExtractFilePath(index[i]) == kx::ExtractFilePath(path) && !kx::ExtractFilePath(path).empty()))
      return static_cast<int>(i);
  return -1;
}

std::string ProposeNewBookName(const std::vector<std::string>& index, const TBookFolders& folders,
                               const std::string& base) {
  // With "Book 1" among the local paths and "Book 2" among the global ones, the result is "Book
  // 3". The folder strings must end with a separator, as the name is appended directly.
  for (int k = 1;; ++k) {
    const std::string name = base + " " + std::to_string(k);
    if (FindTreeIndex(index, folders.books + name + ".bkx") < 0 &&
        FindTreeIndex(index, folders.globalBooks + name + ".bkx") < 0)
      return name;
  }
}

std::string NeighbourBook(const std::vector<TTreeNode>& nodes, int removed, const TBookFolders& folders) {
  // Comparing level and folder keeps groups, special lists and books of the other kind from
  // passing as neighbours. `removed` must be a valid position in `nodes`.
  auto isBook = [&](int i) {
    if (i < 0 || i >= static_cast<int>(nodes.size())) return false;
    const TTreeNode& node = nodes[static_cast<size_t>(i)];
    return node.hasData && node.data.Path != "new" && node.level == nodes[static_cast<size_t>(removed)].level &&
           kx::ExtractFilePath(node.data.Path) == kx::ExtractFilePath(nodes[static_cast<size_t>(removed)].data.Path);
  };
  if (isBook(removed - 1)) return nodes[static_cast<size_t>(removed - 1)].data.Path;
  if (isBook(removed + 1)) return nodes[static_cast<size_t>(removed + 1)].data.Path;
  // The last global book gives way to the first local one.
  if (nodes[static_cast<size_t>(removed)].data.IsGlobal)
    for (size_t i = static_cast<size_t>(removed) + 1; i < nodes.size(); ++i)
      if (nodes[i].hasData && !nodes[i].data.IsGlobal && nodes[i].data.Path != "new") return nodes[i].data.Path;
  return folders.oneTouch;
}

}  // namespace phonedesk
