// The folder tree's model: the nodes of the local folders in tree order (root "Папки", the
// receive folder of each line, outgoing, service, cover-page templates, stamps and orphaned when
// they exist, the user folders and the add node), each with its record, and which of them may be
// selected. The network edition's clients subtree is not available here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/common/ini_file.h"

namespace kxmanager {

enum TreeNodeKind : int32_t {
  NodeAdd = -1,
  NodeContainer = 0,
  NodeFolder = 1,
  NodeServerUser = 2,
  NodeUserFolder = 3,
  NodeStamps = 4,
  NodeGroup = 5,
};

struct TTreeNodeInfo {
  int32_t Kind = NodeContainer;
  std::string Name;
  int32_t Id = 0;
  std::string Folder;  // with its trailing delimiter; empty for containers and the add node
  int32_t FolderNumber = 0;
  int32_t Online = 0;
  int32_t GroupDelivery = 0;
  int32_t GroupHasDelivery = 0;
};

struct TFolderNode {
  std::string Text;
  int32_t Parent = -1;  // index of the parent node; -1 for the root
  int32_t Image = 1;
  TTreeNodeInfo Info;
};

// A user folder of [Folders] User<n> / Folder<n>.
struct TUserFolder {
  std::string Name;
  std::string Folder;
  int32_t Number = 0;
};

// The user folders of the settings: n = 1, 2, ... up to the first missing or empty User<n>;
// an entry without its Folder<n> is skipped. Sorted by name (case aside) when `sorted`.
std::vector<TUserFolder> LoadUserFolders(const kx::TIniFile& settings, bool sorted);

// The number a new user folder takes: the first n whose User<n> is missing or empty (where the
// reading stops), so that no kept folder's keys are written over.
int32_t NextUserFolderNumber(const kx::TIniFile& settings);
// Adds the folder (with its trailing delimiter) under the name of its last component; the new
// entry. The keys are written in one batch.
TUserFolder AddUserFolder(kx::TIniFile& settings, const std::string& folder);
// Removes the link of user folder `number` (the folder stays on disk): the entries after it move
// down one number and the last pair of keys goes, in one batch.
bool DeleteUserFolder(kx::TIniFile& settings, int32_t number);
// Names user folder `number` `name` (its folder stays).
bool RenameUserFolder(kx::TIniFile& settings, int32_t number, const std::string& name);
// Writes the user folders numbered 1, 2, ... in the order given, in one batch.
bool RenumberUserFolders(kx::TIniFile& settings, const std::vector<TUserFolder>& order);

struct TTreeSettings {
  std::string DataFolder;  // with its trailing delimiter
  int32_t LineCount = 1;
  bool SortUserFolders = true;
};

// The local tree in absolute order.
std::vector<TFolderNode> BuildFolderTree(const kx::TIniFile& settings, const TTreeSettings& tree);

// Whether a node may become the selected node (no drag can be in progress here).
bool AllowChangeSelection(const TTreeNodeInfo& info, bool serverMode, bool dragInProgress);

// The first node (in absolute order) whose folder equals `folder`, case aside; -1 when none.
int FindFolderNode(const std::vector<TFolderNode>& nodes, const std::string& folder);

}  // namespace kxmanager
