// The uninstall and the repair as the wizard runs them, with the progress window in front. What
// lies outside the user's home is the installed helper's, through pkexec; the user's part (the
// data folder's files, the desktop copy, the default programs, the settings) is done here.
#pragma once

#include <string>
#include <vector>

#include "install/kxuninst/uninst_state.h"

namespace kxinstall {
class TCopyFilesForm;
}

namespace kxuninst {

enum class TRunEnd {
    kFinished,
    kEndProgram,  // the user chose to end
    kFailed,      // the last page says which step failed and why
};

// The entries of the install logs outside the places the uninstaller knows, left as they were.
TRunEnd RunUninstall(TUninstState& state, kxinstall::TCopyFilesForm& form, std::vector<std::string>* left);
TRunEnd RunRepair(TUninstState& state, kxinstall::TCopyFilesForm& form);

}  // namespace kxuninst
