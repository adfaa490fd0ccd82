// `movrafax --help`: the start forms and switches, printed on standard output before anything else
// starts (no window, no engine, no hand-over to a running instance).
#pragma once

#include <string>
#include <vector>

namespace movrafax {

// True for "--help", "-h" and "/?" as the only or first argument.
bool IsHelpRequest(const std::vector<std::string>& arguments);
std::string CommandLineHelp();

}  // namespace movrafax
