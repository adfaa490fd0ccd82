// Command lines as the system's programs pass them (one text, the program's path first) turned
// into the argument vectors we start programs with, and back. Splitting follows the Windows
// rules programs rely on for quoting: it never expands anything, so no text of a command line
// can become a second command.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The program comes first: up to the next quote when it starts with one, else up to the first
// blank. The arguments follow the Windows C runtime's rules: blanks separate them, quotes group,
// 2n backslashes before a quote give n backslashes, 2n+1 give n and a literal quote, a doubled
// quote inside quotes is one literal quote, other backslashes stay as they are.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// One argument quoted so that SplitCommandLine gives it back unchanged.
std::string QuoteArgument(std::string_view argument);

}  // namespace platform
