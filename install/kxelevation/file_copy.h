// The helper's install-files action.
#pragma once

#include <string>

namespace kxelevation {

// A setup folder: an absolute plain path holding a setup.ini whose [file list] lists files.
bool CheckSetupFolder(const std::string& setupFolder, std::string* why);

// Copies the files of the setup folder's script ([file list], then [if not exist], then
// [backup]) to their targets below the prefix's program folder, logging each in the prefix's
// install log and reporting it. Targets in the data folder are left to the wizard. A helper exit.
int InstallFiles(const std::string& setupFolder, const std::string& prefix);

}  // namespace kxelevation
