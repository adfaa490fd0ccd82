// The per-user runtime folder: where lock files, window addresses and other per-session objects
// of the suite live.
#pragma once

#include <string>

namespace platform {

// $XDG_RUNTIME_DIR/movrafax; where XDG_RUNTIME_DIR is unset (services, CI), /run/user/<uid>/movrafax
// when that folder exists, else /tmp/movrafax-<uid>. The folder is created 0700 on first use and
// must belong to this user with no access for others; otherwise the result is empty (another user
// could have planted it) and `error`, when given, says why.
std::string RuntimeFolder(std::string* error = nullptr);

}  // namespace platform
