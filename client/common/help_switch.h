// `--help` on a desktop program's command line: its usage text on standard output, before any
// window opens or a running instance is handed the line. The program's manual page lists the same
// switches.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

inline bool PrintHelpWhenAsked(const std::vector<std::string>& arguments, std::string_view usage) {
    for (const std::string& argument : arguments) {
        if (argument != "--help") continue;
        std::fwrite(usage.data(), 1, usage.size(), stdout);
        return true;
    }
    return false;
}

}  // namespace kx
