// The program groups of the desktop's menu: the submenus installers have made, each named by a
// .directory file of the XDG data folders.
#pragma once

#include <string>
#include <vector>

namespace kxinstall {

// The submenus' names (their files' Name), sorted, each once.
std::vector<std::string> ListProgramGroups();

// The XDG data folders: XDG_DATA_HOME (or ~/.local/share), then XDG_DATA_DIRS (or
// /usr/local/share and /usr/share).
std::vector<std::string> DataFolders();

}  // namespace kxinstall
