// Running the outside tools the client tests check their files with (poppler, netpbm).
#pragma once

#include <cstdio>
#include <string>

namespace kx::testing {

// What a shell command writes to its standard output; empty when it cannot be started.
inline std::string ToolOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

}  // namespace kx::testing
