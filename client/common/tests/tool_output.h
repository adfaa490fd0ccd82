// Running the outside tools the client tests check their files with (poppler, netpbm).
#pragma once

#include <cstdio>
#include <regex>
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

// The page count pdfinfo reads in a PDF file; -1 when it reads none.
inline int PdfPageCount(const std::string& pdf) {
  std::smatch match;
  const std::string info = ToolOutput("pdfinfo '" + pdf + "' 2>&1");
  return std::regex_search(info, match, std::regex("Pages: +([0-9]+)")) ? std::stoi(match[1]) : -1;
}

}  // namespace kx::testing
