/*
 * Publishes a block of bytes as a new file in the Spool folder. WriteSpoolFile first writes and
 * syncs a hidden part file, then links it under its final name. The part name is removed whether
 * or not a link succeeded, so a reader looking for final names does not meet a half-written job.
 */
#include "kxdrv32/core/rules/spool_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "kxdrv32/core/settings/engine_settings.h"
#include "platform/paths/data_folders.h"

namespace {

constexpr int kNameTries = 15;

uint32_t SpoolNumber() {
  using namespace std::chrono;
  const uint64_t unixMs = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  // Adds the milliseconds from 1601 to 1970; the cut to 32 bits makes the number start again after
  // about 49.7 days.
  return static_cast<uint32_t>(unixMs + 11644473600000ull);
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

std::string WriteSpoolFile(std::string_view bytes, std::string_view extension) {
  std::error_code ec;
  std::filesystem::create_directories(DataFolderPath(platform::kSpoolFolderName), ec);
  static std::atomic<uint32_t> serial{0};
  char privateName[80];
  std::snprintf(privateName, sizeof privateName, ".job-%d-%u-%08X.part", static_cast<int>(::getpid()), serial++,
                SpoolNumber());
  const std::string part = DataFilePath(platform::kSpoolFolderName, privateName);
  int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return {};
  bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  std::string path;
  const uint32_t first = SpoolNumber();
  for (int i = 0; ok && i < kNameTries && path.empty(); ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "%X.%.*s", first + static_cast<uint32_t>(i), static_cast<int>(extension.size()),
                  extension.data());
    const std::string candidate = DataFilePath(platform::kSpoolFolderName, name);
    // link fails when the name is taken, where rename would replace the file; the loop then tries
    // the next number.
    if (::link(part.c_str(), candidate.c_str()) == 0) path = candidate;
  }
  ::unlink(part.c_str());
  return path;
}
