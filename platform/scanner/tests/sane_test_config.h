// A private SANE configuration for tests: a folder whose dll.conf enables only the `test` backend
// and whose test.conf sets that backend's options; SANE_CONFIG_DIR points at it, so nothing
// system-wide is read or changed. SANE reads the variable once per process, so there is one such
// folder per test process.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace platform::testing {

class SaneTestConfig {
 public:
  static SaneTestConfig& Shared() {
    static SaneTestConfig config;
    return config;
  }
  // The test backend's options ("read-status-code SANE_STATUS_IO_ERROR", ...), read when SANE
  // next starts.
  void Write(const std::vector<std::string>& lines) const {
    std::ofstream out(folder_ + "/test.conf");
    out << "number_of_devices 2\n";
    for (const std::string& line : lines) out << line << "\n";
  }
  const std::string& folder() const { return folder_; }

 private:
  SaneTestConfig() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kx-sane-XXXXXX").string();
    folder_ = mkdtemp(pattern.data()) ? pattern : std::string();
    std::ofstream(folder_ + "/dll.conf") << "test\n";
    Write({});
    setenv("SANE_CONFIG_DIR", folder_.c_str(), 1);
  }
  ~SaneTestConfig() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  std::string folder_;
};

}  // namespace platform::testing
