// The phone book's command line: at most one argument, a code (3, 6, 8, 9, 10 or 99 have a
// meaning) or a book file. A parameter that names an existing file is a book, whatever it looks
// like; otherwise one that converts to a number is a code, and anything else a book to find.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace phonedesk {

struct TStartArguments {
  int code = 0;
  std::string bookFile;  // quotes stripped; empty without one
};

TStartArguments ParseStartArguments(const std::vector<std::string>& arguments,
                                    const std::function<bool(const std::string&)>& fileExists);

// The codes that make the window a picker for another program: 8 the send wizard, 9 and 99 the
// schedule program.
bool IsPickCode(int code);

}  // namespace phonedesk
