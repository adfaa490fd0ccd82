// The helper's uninstall: what the prefix's install log records, taken away.
#pragma once

#include <string>
#include <vector>

namespace kxelevation {

// Removes the menu and file type registrations, settles the registry stand-in's Path, deletes
// the logged files below the prefix and the suite's own files in the system's folders (CUPS's
// links, the autostart entry, the polkit action), reports any other entry and leaves it, and
// removes the logged folders that are empty (and, with `all`, every empty folder of the prefix
// and the prefix itself). The log goes last, once every entry is done, so that an uninstall that
// broke off can run again. A helper exit.
int Uninstall(const std::string& prefix, bool all);

// The files outside the prefix that an install into it writes or registers: the printer's links,
// the autostart entry, the polkit action, and the menu entries and the file types under their
// names in each of the system's data folders.
std::vector<std::string> SystemFilesOf(const std::string& prefix);

// True when no installed package owns one of SystemFilesOf(prefix); else each owned file is said
// ("packaged") with its package, and nothing may be written.
bool NoPackageOwnsItsFiles(const std::string& prefix);

}  // namespace kxelevation
