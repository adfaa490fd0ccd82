// The manager's command line: kxmanager [file [second [page [stamp]]]]. The second argument is a
// switch ("/v" view only, "/t" stamp, "/e" edit, "/s" play and close) or the caller's window,
// which is told WM_MANAGER_CLOSED at close; a name in quotes may come spread over several
// arguments. Plain rules, no window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kxmanager {

struct TStartArguments {
  std::string file;     // the message or folder to show; empty: none given
  bool hasSecond = false;
  int32_t secondNumber = 0;  // the second argument as a number (0 when it is none)
  int32_t page = 1;
  std::string stampFile;
  bool viewOnlyStart = false;
  bool stampStart = false;
  bool editStart = false;
  bool playOnStart = false;
  bool closeAfterPlay = false;
  uint32_t callerWindow = 0;
};

// `fileExists` says whether a path names an existing file: such a first argument is the file
// whatever its first character, so a name that begins with a quote is never cut.
TStartArguments ParseCommandLine(const std::vector<std::string>& arguments,
                                 bool (*fileExists)(const std::string&));

// The decimal number a text holds, or 0 (the reading the switches are given).
int32_t NumberOrZero(const std::string& text);

}  // namespace kxmanager
