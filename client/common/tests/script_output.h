// What a stand-in program of a test (a small shell script) wrote to its output file.
#pragma once

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

namespace kx::testing {

// The file's text once `complete` says it is whole, or what it holds after `timeoutMs`.
inline std::string WaitForOutput(const std::string& file, const std::function<bool(const std::string&)>& complete,
                                 int timeoutMs = 5000) {
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream in(file);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (complete(text)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return text;
}

}  // namespace kx::testing
