// The helper's actions for the setup wizard and the repair: each works on one prefix that has
// passed kxinstall::CheckPrefix, writes root's files only, and logs what it makes in the prefix's
// install log. Each returns a helper exit (kxinstall::THelperExit).
#pragma once

#include <string>

namespace kxelevation {

// The prefix and its program folder; the service's system group, account and data folder.
int Prepare(const std::string& prefix);
// Path of the suite's key in the registry stand-in's system file: the prefix's program folder.
int WriteRegistry(const std::string& prefix);
// The files outside the prefix that name it: CUPS's links to the filter and the backend, the
// engine controller's autostart entry and the helper's polkit action.
int WriteSystemFiles(const std::string& prefix);
// The menu entries for the prefix, registered in the system's menu: in the program group's
// submenu (its levels split at "\"), or, for "-", in the menu's categories.
int InstallMenus(const std::string& prefix, const std::string& group);
// The suite's file types, registered in the system's MIME database.
int InstallTypes(const std::string& prefix);

// A program group's levels: each a name of printable characters without "/"; false for any
// other (or for none at all).
bool CheckGroup(const std::string& group);

}  // namespace kxelevation
