// The exports of the client libraries let no exception reach their callers (C code, or another
// library's copy of the C++ runtime): a failure becomes the export's failure result and a message
// to the user.
#pragma once

#include <exception>
#include <string>

#include "client/common/user_message.h"

namespace kx {

template <typename R, typename F>
R GuardedExport(const char* library, const char* what, R failure, F body) {
  try {
    return body();
  } catch (const std::exception& e) {
    ShowUserError(library, std::string(what) + ": " + e.what());
  } catch (...) {
    ShowUserError(library, std::string(what) + ": unexpected error");
  }
  return failure;
}

}  // namespace kx
