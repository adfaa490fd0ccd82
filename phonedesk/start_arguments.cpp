/*
 * Sorts the first argument into a book or a code by tests whose order matters: existing file,
 * number, then book name.
 */
#include "phonedesk/start_arguments.h"

#include <charconv>

namespace phonedesk {

TStartArguments ParseStartArguments(const std::vector<std::string>& arguments,
                                    const std::function<bool(const std::string&)>& fileExists) {
  TStartArguments start;
  if (arguments.empty() || arguments.front().empty()) return start;
  std::string text = arguments.front();
  if (fileExists(text)) {
    start.bookFile = text;
    return start;
  }
  int number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // The whole text must be a number: 12a stops at the a and becomes a book name.
  if (error == std::errc() && end == text.data() + text.size()) {
    start.code = number;
    return start;
  }
  // Two characters are required, so a lone quote stays as it is.
  if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
    text = text.substr(1, text.size() - 2);
  start.bookFile = text;
  return start;
}

bool IsPickCode(int code) { return code == 8 || code == 9 || code == 99; }

}  // namespace phonedesk
