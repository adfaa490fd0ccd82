// What the helper's installer actions share: the lines they report, the folders and files they
// make (root's, closed to writes of others), the tools they run and the prefix's install log.
#pragma once

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

#include "install/common/install_log.h"

namespace kxelevation {

// One line of the helper's report ("copied 812 /opt/movrafax/lib/movrafax/kxdrv32"), at once.
void Say(std::string_view kind, std::string_view path, int64_t bytes = -1);

// Makes `folder` with the folders above it that are missing, each 0755; those at or below
// `loggedFrom` go into [folder] of `log`, top first (LogFolder). False when one cannot be made or
// is no folder.
bool MakeFolders(const std::string& folder, kxinstall::TInstallLog* log, std::string_view loggedFrom);
// [folder] "1" for a folder made, "0" for one that was there; a folder an earlier run made keeps
// its "1", so that the uninstall still knows it for the install's own.
void LogFolder(kxinstall::TInstallLog& log, const std::string& folder, bool made);

// Writes `text` as the file `path` (0644), replacing an older one at once; logged in [file].
bool WriteSystemFile(const std::string& path, std::string_view text, kxinstall::TInstallLog* log);

// Runs a tool of the system (a name found in PATH); its output goes to our standard error. The
// exit code, negative when it cannot run.
int RunTool(const std::vector<std::string>& argv);

// The root manifest of a prefix: install.ini of its program folder.
kxinstall::TInstallLog PrefixLog(const std::string& prefix);

// The menu registrations of the log ([menu]): the submenus' files first, as xdg-desktop-menu
// takes them.
std::vector<std::string> LoggedMenuFiles(const kxinstall::TInstallLog& log);

std::string FolderOf(std::string_view path);

// The system's data folders (XDG_DATA_DIRS, else /usr/local/share and /usr/share).
std::vector<std::string> SystemDataFolders();

// The installed package that owns `path` as dpkg records it (dpkg-query -S), or "" for none.
std::string OwningPackage(const std::string& path);

// xdg-desktop-menu uninstall of the menu files the log names (it takes their file names), and
// the system defaults it set for their types when they had none (defaults.list of the system's
// data folders) taken away again.
int UninstallMenuFiles(const std::vector<std::string>& files);

}  // namespace kxelevation
