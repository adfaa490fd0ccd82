// The install: what the setup wizard does when the summary page's install button is pressed, in
// one go, with the progress window in front. What lies outside the user's home is done by the
// privileged helper through pkexec, in two runs: the setup folder's helper installs from the
// setup folder, the installed one adds the fax printer and writes the engine's service again.
#pragma once

#include "install/setup/setup_state.h"

namespace kxinstall {
class TCopyFilesForm;
}

namespace kxsetup {

enum class TRunEnd {
    kFinished,    // the finish page follows
    kEndProgram,  // the installer ends now (the user chose to)
    kFailed,      // the finish page says which step failed and why
};

TRunEnd RunInstall(TSetupState& state, kxinstall::TCopyFilesForm& form);

}  // namespace kxsetup
