/*
 * Keeps the user's own folders in the settings and builds the node list behind the folder tree.
 * The folders are numbered pairs of keys, User<n> and Folder<n>, counted from 1 without gaps,
 * because reading stops at the first empty name. Adding, deleting and reordering keep that
 * numbering whole, each in a single Update of the settings file. BuildFolderTree joins the fixed
 * folders with these entries into a flat vector linked by parent indexes, which FindFolderNode
 * searches.
 */
#include "kxmanager/folder_tree.h"

#include <algorithm>
#include <filesystem>

#include <QString>

#include "client/common/lang_unit.h"
#include "client/common/paths.h"
#include "client/common/text_utils.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini.h"

namespace kxmanager {

using kx::GetLangConst;
using kx::lsCommon;
using kx::lsManager;
using kx::lsMovraFax;

// An entry with a name but no folder is skipped without ending the list: if Folder2 is missing,
// entries 1 and 3 are returned. Number keeps the key's own number, so an entry can be renamed or
// deleted after sorting too.
std::vector<TUserFolder> LoadUserFolders(const kx::TIniFile& settings, bool sorted) {
  std::vector<TUserFolder> folders;
  for (int n = 1;; ++n) {
    const std::string name = settings.ReadString("Folders", "User" + std::to_string(n), "");
    if (name.empty()) break;
    const std::string folder = settings.ReadString("Folders", "Folder" + std::to_string(n), "");
    if (folder.empty()) continue;
    folders.push_back({name, kx::IncludeTrailingBackslash(folder), n});
  }
  if (sorted)
    std::stable_sort(folders.begin(), folders.end(), [](const TUserFolder& a, const TUserFolder& b) {
      return QString::fromStdString(a.Name).toLower().localeAwareCompare(QString::fromStdString(b.Name).toLower()) < 0;
    });
  return folders;
}

// The first number without a name: 4 after User1 to User3. One less is thus the last number in
// use.
int32_t NextUserFolderNumber(const kx::TIniFile& settings) {
  int32_t n = 1;
  while (!settings.ReadString("Folders", "User" + std::to_string(n), "").empty()) ++n;
  return n;
}

TUserFolder AddUserFolder(kx::TIniFile& settings, const std::string& folder) {
  TUserFolder entry;
  entry.Folder = kx::IncludeTrailingBackslash(folder);
  entry.Number = NextUserFolderNumber(settings);
  entry.Name = kx::ExtractFileName(kx::ExcludeTrailingBackslash(entry.Folder));
  // A path with no last part to take a name from, such as a root, is shown by the path itself. An
  // empty name would end the list at this entry.
  if (entry.Name.empty()) entry.Name = entry.Folder;
  platform::IniFile(settings.FileName()).Update([&](platform::IniEditor& e) {
    e.WriteString("Folders", "User" + std::to_string(entry.Number), entry.Name);
    e.WriteString("Folders", "Folder" + std::to_string(entry.Number), entry.Folder);
  });
  return entry;
}

namespace {

// User<n> and Folder<n> of the entries from index `from` on, n counted from 1.
void WriteUserFolderKeys(platform::IniEditor& e, const std::vector<TUserFolder>& entries, size_t from) {
  for (size_t i = from; i < entries.size(); ++i) {
    e.WriteString("Folders", "User" + std::to_string(i + 1), entries[i].Name);
    e.WriteString("Folders", "Folder" + std::to_string(i + 1), entries[i].Folder);
  }
}

}  // namespace

// Later entries move down by one so that no gap is left. Deleting 2 of 4 writes the old 3 and 4 as
// 2 and 3, then removes the keys of 4. Deleting the last one writes nothing and only removes its
// keys. Numbers loaded earlier are out of date afterwards.
bool DeleteUserFolder(kx::TIniFile& settings, int32_t number) {
  const int32_t last = NextUserFolderNumber(settings) - 1;
  if (number < 1 || number > last) return false;
  std::vector<TUserFolder> entries;
  for (int32_t n = 1; n <= last; ++n)
    if (n != number)
      entries.push_back({settings.ReadString("Folders", "User" + std::to_string(n), ""),
                         settings.ReadString("Folders", "Folder" + std::to_string(n), ""), n});
  return platform::IniFile(settings.FileName()).Update([&](platform::IniEditor& e) {
    WriteUserFolderKeys(e, entries, static_cast<size_t>(number - 1));
    e.DeleteKey("Folders", "User" + std::to_string(last));
    e.DeleteKey("Folders", "Folder" + std::to_string(last));
  });
}

bool RenameUserFolder(kx::TIniFile& settings, int32_t number, const std::string& name) {
  // An empty name is refused, since it would hide this folder and all after it.
  if (number < 1 || name.empty()) return false;
  return settings.WriteString("Folders", "User" + std::to_string(number), name);
}

// Numbers follow the positions in the given order. It should hold every folder, as keys beyond its
// length are left as they are.
bool RenumberUserFolders(kx::TIniFile& settings, const std::vector<TUserFolder>& order) {
  return platform::IniFile(settings.FileName()).Update([&](platform::IniEditor& e) { WriteUserFolderKeys(e, order, 0); });
}

std::vector<TFolderNode> BuildFolderTree(const kx::TIniFile& settings, const TTreeSettings& tree) {
  std::vector<TFolderNode> nodes;
  // Returns the index of the new node, which its children take as Parent, so a parent is always
  // added before its children.
  auto add = [&](std::string text, int32_t parent, int32_t kind, std::string folder, int32_t number = 0) {
    TFolderNode node;
    node.Text = std::move(text);
    node.Parent = parent;
    node.Image = kind == NodeAdd ? 2 : 1;
    node.Info.Kind = kind;
    node.Info.Folder = std::move(folder);
    node.Info.FolderNumber = number;
    nodes.push_back(std::move(node));
    return static_cast<int32_t>(nodes.size() - 1);
  };
  const std::string& data = tree.DataFolder;
  const int32_t root = add(GetLangConst("Папки", "cAllFolders", lsManager), -1, NodeContainer, "");

  // One incoming node when the lines are collapsed, and at least one even if LineCount is 0. The
  // line's name is added to the text only from two nodes up.
  const int32_t inNodes = settings.ReadBool("View", "CollapseIn", false) ? 1 : std::max(tree.LineCount, 1);
  const std::string inText = GetLangConst("Входящие", "cIn", lsMovraFax);
  for (int32_t n = 1; n <= inNodes; ++n) {
    std::string text = inText;
    if (inNodes >= 2) {
      const std::string lineName = settings.ReadString(
          "LineName", std::to_string(n), GetLangConst("Линия", "cLines", lsMovraFax) + " " + std::to_string(n));
      text += " (" + lineName + ")";
    }
    const std::string folder = settings.ReadString("Receive" + std::to_string(n), "RecPath", data + "In/");
    add(text, root, NodeFolder, kx::IncludeTrailingBackslash(folder));
  }
  add(GetLangConst("Исходящие", "cOut", lsMovraFax), root, NodeFolder,
      kx::IncludeTrailingBackslash(settings.ReadString("Send", "SendPath", data + "Out/")));
  add(GetLangConst("Служебные", "cServ", lsMovraFax), root, NodeFolder, data + "Service/");
  add(GetLangConst("Шаблоны титульных листов", "cOpenDialogFilter10", lsMovraFax), root, NodeFolder,
      data + "CoverPages/");
  if (kx::FolderExists(data + "Stamps/"))
    add(GetLangConst("Печати", "csdStamps", lsMovraFax), root, NodeStamps, data + "Stamps/");
  if (kx::FolderExists(data + "Orphaned/"))
    add(GetLangConst("Незадействованные", "cOrphaned", lsCommon), root, NodeFolder, data + "Orphaned/");
  const int32_t users = add(GetLangConst("Пользовательские", "cUsers", lsMovraFax), root, NodeContainer, "");
  for (const TUserFolder& folder : LoadUserFolders(settings, tree.SortUserFolders))
    add(folder.Name, users, NodeUserFolder, folder.Folder, folder.Number);
  // Added after the user folders, so it stays last whether they are sorted or not.
  add(GetLangConst("Добавить", "cpdAdd", lsMovraFax), users, NodeAdd, "");
  return nodes;
}

// A drag changes what may be chosen: a group can be selected only as the target of a drag, while
// the adding node, which holds no folder, is refused during one. Containers are never selectable.
bool AllowChangeSelection(const TTreeNodeInfo& info, bool serverMode, bool dragInProgress) {
  switch (info.Kind) {
    case NodeAdd: return !dragInProgress;
    case NodeContainer: return false;
    case NodeGroup: return dragInProgress;
    case NodeServerUser: return serverMode || dragInProgress;
    default: return info.Kind > 0;
  }
}

// Returns the first match or -1. Nodes without a folder are passed over, and the trailing
// separator is added to the argument because the folders in the tree are kept with one.
int FindFolderNode(const std::vector<TFolderNode>& nodes, const std::string& folder) {
  if (folder.empty()) return -1;
  for (size_t i = 0; i < nodes.size(); ++i)
    if (!nodes[i].Info.Folder.empty() && kx::SameText(nodes[i].Info.Folder, kx::IncludeTrailingBackslash(folder)))
      return static_cast<int>(i);
  return -1;
}

}  // namespace kxmanager
