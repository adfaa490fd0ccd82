// Short system commands whose output we read (loginctl, systemctl, xdg-email): started from an
// argument vector, never through a shell, with standard input empty and a time limit. Tests put
// a runner of their own in place of the real commands, so nothing of the real system is touched.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

struct CommandOutput {
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs argv[0] (looked up in PATH when it has no "/") and waits at most `timeoutMs` for it.
// The exit code (128 + the signal when a signal ended it), or a negative errno: the program could
// not be started (-ENOENT, -EACCES, ...) or ran past the limit (-ETIMEDOUT; it has been ended).
int RunCommand(const std::vector<std::string>& argv, CommandOutput* output = nullptr, int timeoutMs = 30000);

// While set, RunCommand calls the runner instead; an empty function restores the real one.
using CommandRunner = std::function<int(const std::vector<std::string>& argv, CommandOutput* output)>;
void SetCommandRunner(CommandRunner runner);

}  // namespace platform
