// TElevatedHelper: the wizards' way to the privileged helper, run through pkexec (which asks for
// an administrator's password, once for a few minutes) with one action of the helper's table
// and its arguments. Only the actions of that table are ever asked for.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "install/common/helper_protocol.h"

namespace kxinstall {

class TElevatedHelper {
public:
    // The helper program of a program folder (or of a setup folder).
    explicit TElevatedHelper(std::string folder);
    const std::string& path() const { return path_; }

    using LineHandler = std::function<void(const THelperLine&)>;
    // pkexec <helper> <action> <arguments>: every line of its report to `onLine` as it comes,
    // while the windows are repainted. The helper's exit (THelperExit); kHelperUsage, without
    // running anything, for an action outside the table; -1 when pkexec cannot run.
    int Run(std::string_view action, const std::vector<std::string>& arguments, const LineHandler& onLine = {}) const;

private:
    std::string path_;
};

// A run that pkexec could not start (-1) or that the user was not allowed or did not confirm:
// said in an error box; true then.
bool SayIfRefused(int exit);
// The same run's text ("" for a run that pkexec started and the user confirmed).
std::string RefusalText(int exit);

// Whether the wizards may ask for the action.
bool IsHelperAction(std::string_view action);

}  // namespace kxinstall
