/*
 * Turns the start arguments into a plain record: first the file name, which may have to be joined
 * from several arguments, then a switch or window number, then page and stamp file. Positions
 * after the name are counted from the argument that ended it.
 */
#include "kxmanager/command_line.h"

#include <charconv>

#include "client/common/file_kinds.h"

namespace kxmanager {

namespace {

bool IsQuote(char c) { return c == '"' || c == '\''; }

}  // namespace

// The whole text must be a number: "12a", "+5" and an empty text give 0. The range reaches up to
// UINT32_MAX so that a large window number survives: 4294967295 becomes -1 here and is cast back
// for callerWindow.
int32_t NumberOrZero(const std::string& text) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [rest, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || rest != end || value < INT32_MIN || value > UINT32_MAX) return 0;
  return static_cast<int32_t>(value);
}

TStartArguments ParseCommandLine(const std::vector<std::string>& arguments,
                                 bool (*fileExists)(const std::string&)) {
  TStartArguments start;
  if (arguments.empty()) return start;
  size_t next = 1;
  start.file = arguments[0];
  const bool quoted = !start.file.empty() && IsQuote(start.file.front()) && arguments.size() >= 2 &&
                      !(fileExists && fileExists(start.file));
  if (quoted) {
    size_t closing = arguments.size();
    for (size_t i = 0; i < arguments.size(); ++i) {
      const std::string& a = arguments[i];
      // A first argument that is just one quote opens the name and cannot close it too.
      if (!a.empty() && IsQuote(a.back()) && (i > 0 || a.size() > 1)) {
        closing = i;
        break;
      }
    }
    std::string joined;
    const size_t last = closing < arguments.size() ? closing : arguments.size() - 1;
    for (size_t i = 0; i <= last; ++i) joined += (i ? " " : "") + arguments[i];
    if (closing < arguments.size()) {
      // The arguments "my and fax.tif" are joined with a space and lose the outer quotes, giving
      // my fax.tif; the second argument is then looked for at index 2.
      start.file = joined.substr(1, joined.size() - 2);
      next = closing + 1;
    } else {
      // Without a closing quote all arguments become the name, opening quote included, and no
      // second argument is left.
      start.file = joined;
      next = arguments.size();
    }
  }
  if (next >= arguments.size()) return start;
  const std::string& second = arguments[next];
  start.hasSecond = true;
  start.secondNumber = NumberOrZero(second);
  if (second == "/v") start.viewOnlyStart = true;
  else if (second == "/t") start.stampStart = true;
  else if (second == "/e") start.editStart = true;
  else if (second == "/s" && kx::IsWaveFile(start.file)) start.playOnStart = start.closeAfterPlay = true;
  if (next + 1 < arguments.size() && arguments[next + 1] == "/s") start.playOnStart = start.closeAfterPlay = true;
  if (!start.viewOnlyStart && !start.playOnStart) start.callerWindow = static_cast<uint32_t>(start.secondNumber);
  if (next + 1 < arguments.size()) {
    // A "/s" in this place reads as 0 and so gives page 1.
    const int32_t page = NumberOrZero(arguments[next + 1]);
    start.page = page > 0 ? page : 1;
  }
  if (next + 2 < arguments.size()) start.stampFile = arguments[next + 2];
  return start;
}

}  // namespace kxmanager
