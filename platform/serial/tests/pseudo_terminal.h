// A pseudo-terminal for the port tests: the port opens its terminal end, the test plays the far
// end on the master.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace platform::testing {

// The master (non-blocking) and the terminal's name; the terminal is held open as a modem
// simulator holds it, so that it outlives the port's closes. False when the system gives none.
inline bool OpenPseudoTerminal(int* master, int* held, std::string* device) {
    *master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    char name[128];
    if (*master < 0 || grantpt(*master) != 0 || unlockpt(*master) != 0 || ptsname_r(*master, name, sizeof name) != 0)
        return false;
    *device = name;
    *held = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    return *held >= 0;
}

}  // namespace platform::testing
