// `--help` on a desktop program's command line: its usage text on standard output, before any
// window opens or a running instance is handed the line. The program's manual page lists the same
// switches.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

// "--help" anywhere, or "-h" or "/?" as the first argument (the forms users of either platform try).
inline bool PrintHelpWhenAsked(const std::vector<std::string>& arguments, std::string_view usage) {
    bool asked = !arguments.empty() && (arguments.front() == "-h" || arguments.front() == "/?");
    for (const std::string& argument : arguments) asked = asked || argument == "--help";
    if (asked) std::fwrite(usage.data(), 1, usage.size(), stdout);
    return asked;
}

}  // namespace kx
