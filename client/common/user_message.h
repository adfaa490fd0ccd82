// How the units without windows tell the user about an error. A desktop program installs a sink
// that shows a message box; until one is installed (the engine, tools, tests) the text goes to the
// standard error stream.
#pragma once

#include <string_view>

namespace kx {

using TUserMessageSink = void (*)(std::string_view caption, std::string_view text);

// Returns the sink it replaces; nullptr restores the standard error stream.
TUserMessageSink SetUserMessageSink(TUserMessageSink sink);
void ShowUserError(std::string_view caption, std::string_view text);

// A yes-or-no question; without an installed sink the answer is no, so nothing is done that the
// user was to confirm.
using TUserQuestionSink = bool (*)(std::string_view text);
TUserQuestionSink SetUserQuestionSink(TUserQuestionSink sink);
bool AskUserYesNo(std::string_view text);

}  // namespace kx
