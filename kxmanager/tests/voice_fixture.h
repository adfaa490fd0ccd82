// What the voice tests share: waves made by sox and sox's decode of what the file sound device
// received.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace kxmanager::testing {

inline std::vector<int16_t> SoxSamples(const std::string& wav) {
  std::vector<int16_t> samples;
  FILE* pipe = popen(("sox '" + wav + "' -t raw -e signed -b 16 -c 1 -").c_str(), "r");
  if (!pipe) return samples;
  int16_t buffer[4096];
  for (size_t n; (n = fread(buffer, 2, 4096, pipe)) > 0;) samples.insert(samples.end(), buffer, buffer + n);
  pclose(pipe);
  return samples;
}

// The device's converter passes the samples through one sample late, and the last buffer may be
// filled up: the offset into `expected` from which `played` holds the rest of it, -1 when none.
inline int TailOffset(const std::vector<int16_t>& played, const std::vector<int16_t>& expected, int from, int to) {
  for (int offset = std::max(from, 0); offset <= to && offset < static_cast<int>(expected.size()); ++offset) {
    const size_t rest = expected.size() - offset;
    if (played.size() < rest + 1 || played.size() > rest + 1024) continue;
    if (std::equal(expected.begin() + offset, expected.end() - 1, played.begin() + 1)) return offset;
  }
  return -1;
}
inline bool PlaysWhole(const std::vector<int16_t>& played, const std::vector<int16_t>& expected) {
  return !played.empty() && played[0] == expected[0] && TailOffset(played, expected, 0, 0) == 0;
}

inline bool MakeWave(const std::string& path, double seconds, const char* tone) {
  const std::string command = "sox -n -r 11025 -b 16 -c 1 '" + path + "' synth " + std::to_string(seconds) + " " + tone +
                              " vol 0.5 2>/dev/null";
  return std::system(command.c_str()) == 0;
}

}  // namespace kxmanager::testing
