#include "kxdrv32/core/settings/file_helpers.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <new>
#include <thread>

#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"

namespace fs = std::filesystem;

namespace {

char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool Match(std::string_view p, std::string_view n) {
  size_t pi = 0, ni = 0, starP = std::string_view::npos, starN = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == '?' || Fold(p[pi]) == Fold(n[ni]))) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == '*') {
      starP = pi++;
      starN = ni;
    } else if (starP != std::string_view::npos) {
      pi = starP + 1;
      ni = ++starN;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

bool HasWildcards(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

}  // namespace

bool MatchFileName(std::string_view pattern, std::string_view name) {
  if (Match(pattern, name)) return true;
  // "x.*" also matches a name without an extension, as the system's file search does.
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
      name.find('.') == std::string_view::npos)
    return Match(pattern.substr(0, pattern.size() - 2), name);
  return false;
}

void ForEachMatchingFile(std::string_view pattern,
                         const std::function<bool(const fs::directory_entry&)>& fn) {
  fs::path path{std::string(pattern)};
  std::string namePattern = path.filename().string();
  std::error_code ec;
  if (!HasWildcards(namePattern)) {
    fs::directory_entry entry(path, ec);
    if (!ec && entry.exists(ec) && !entry.is_directory(ec)) fn(entry);
    return;
  }
  fs::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_directory(ec)) continue;
    if (!MatchFileName(namePattern, it->path().filename().string())) continue;
    if (!fn(*it)) return;
  }
}

bool FileExists(std::string_view name) {
  if (name.empty()) return false;
  std::error_code ec;
  fs::file_status status = fs::status(fs::path(std::string(name)), ec);
  return !ec && fs::exists(status);
}

int32_t QueryFileSize(std::string_view nameOrPattern) {
  int32_t size = -1;
  ForEachMatchingFile(nameOrPattern, [&](const fs::directory_entry& entry) {
    std::error_code ec;
    auto bytes = entry.file_size(ec);
    if (ec) return true;
    size = static_cast<int32_t>(static_cast<uint32_t>(bytes));
    return false;
  });
  return size;
}

uint64_t FileWriteTime(std::string_view nameOrPattern) {
  // 100 ns units between 1601-01-01 and 1970-01-01.
  constexpr uint64_t kEpochOffset = 116444736000000000ull;
  uint64_t time = 0;
  ForEachMatchingFile(nameOrPattern, [&](const fs::directory_entry& entry) {
    std::error_code ec;
    auto written = entry.last_write_time(ec);
    if (ec) return true;
    auto sinceUnix = std::chrono::file_clock::to_sys(written).time_since_epoch();
    auto units = std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10000000>>>(sinceUnix);
    time = kEpochOffset + static_cast<uint64_t>(units.count());
    return false;
  });
  return time;
}

bool DeleteFileByName(std::string_view name) {
  std::error_code ec;
  return fs::remove(fs::path(std::string(name)), ec);
}

const char* FileExtension(const char* text) {
  const char* dot = std::strrchr(text, '.');
  return dot ? dot : text;
}

LineReader* OpenLineReader(std::string_view name) {
  std::FILE* file = std::fopen(std::string(name).c_str(), "rb");
  if (!file) return nullptr;
  auto* reader = new (std::nothrow) LineReader;
  if (!reader) {
    std::fclose(file);
    return nullptr;
  }
  reader->file = file;
  return reader;
}

void CloseLineReader(LineReader* reader) {
  if (!reader) return;
  std::fclose(reader->file);
  delete reader;
}

int ReadTextLine(LineReader* reader, char* out, int n) {
  int length = 0;
  out[0] = '\0';
  if (!reader) return 0;
  while (length < n) {
    if (reader->position >= reader->filled) {
      std::memset(reader->buffer, 0, sizeof reader->buffer);
      reader->filled = std::fread(reader->buffer, 1, sizeof reader->buffer, reader->file);
      reader->position = 0;
      if (reader->filled == 0) break;
    }
    char c = reader->buffer[reader->position++];
    if (c == '\0') break;
    if (c == '\r') continue;
    if (c == '\n') {
      out[length] = '\0';
      return 1;
    }
    out[length++] = c;
  }
  out[length] = '\0';
  return 0;
}

std::string KeepDigits(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c >= '0' && c <= '9') out += c;
  return out;
}

std::string TrimRight(std::string_view text) {
  size_t end = text.find_last_not_of(" \t");
  return std::string(end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1));
}

std::string CopyWithFill(std::string_view text, int n, std::string_view set, char fill) {
  std::string out(static_cast<size_t>(std::max(n, 0)), fill);
  for (size_t i = 0; i < out.size() && i < text.size(); ++i)
    if (set.find(text[i]) == std::string_view::npos) out[i] = text[i];
  return out;
}

std::string ReplaceChars(std::string_view text, std::string_view set, char with) {
  std::string out(text);
  if (set.empty()) return out;
  for (char& c : out)
    if (set.find(c) != std::string_view::npos) c = with;
  return out;
}

namespace {

// A "Name: value" field of a /proc status file, as the number at its start.
uint64_t ProcField(const std::string& file, std::string_view name) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, name.size(), name) == 0 && line.size() > name.size() && line[name.size()] == ':')
      return std::strtoull(line.c_str() + name.size() + 1, nullptr, 10);
  }
  return 0;
}

uint32_t ClampKB(uint64_t v) { return static_cast<uint32_t>(std::min<uint64_t>(v, UINT32_MAX)); }

}  // namespace

void GetMemoryStatusKB(MemoryStatusKB* status) {
  if (!status) return;
  uint64_t total = ProcField("/proc/meminfo", "MemTotal");
  if (total == 0) return;  // no memory figures: the record stays as it is
  uint64_t avail = ProcField("/proc/meminfo", "MemAvailable");
  uint64_t commitLimit = ProcField("/proc/meminfo", "CommitLimit");
  uint64_t committed = ProcField("/proc/meminfo", "Committed_AS");
  uint64_t vmSize = ProcField("/proc/self/status", "VmSize");
  // A 64-bit process's address space is far larger than 32 bits of KB: it shows as the largest.
  constexpr uint64_t kAddressSpaceKB = UINT32_MAX;
  status->memoryLoad = static_cast<uint32_t>(total > avail ? (total - avail) * 100 / total : 0);
  status->totalPhys = ClampKB(total);
  status->availPhys = ClampKB(avail);
  status->totalPageFile = ClampKB(commitLimit);
  status->availPageFile = ClampKB(commitLimit > committed ? commitLimit - committed : 0);
  status->totalVirtual = ClampKB(kAddressSpaceKB);
  status->availVirtual = ClampKB(kAddressSpaceKB > vmSize ? kAddressSpaceKB - vmSize : 0);
}

bool GetProcessMemoryKB(ProcessMemoryKB* memory) {
  uint64_t resident = ProcField("/proc/self/status", "VmRSS");
  if (resident == 0) return false;
  memory->workingSet = ClampKB(resident);
  memory->pageFileUse = ClampKB(ProcField("/proc/self/status", "RssAnon") + ProcField("/proc/self/status", "VmSwap"));
  std::error_code ec;
  int32_t handles = 0;
  for (std::filesystem::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end; it.increment(ec)) ++handles;
  memory->handles = ec ? -1 : handles;
  return true;
}

std::string FirstCharacters(std::string_view utf8, size_t n) {
  size_t i = 0;
  for (size_t count = 0; i < utf8.size() && count < n; ++count) {
    ++i;
    while (i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) ++i;
  }
  return std::string(utf8.substr(0, i));
}

int LogBookLockStep(LineContext* ctx) {
  // The log book's one lock, taken as every other writer of the log book takes it.
  constexpr int kLogBookWaitMs = 10000;
  const char* name = gEngine.serviceMode ? "Global\\KXLockLogMutex" : "KXLockLogMutex";
  platform::LockResult result = ctx->logBookLock.Acquire(name, kLogBookWaitMs);
  return result == platform::LockResult::kAcquired || result == platform::LockResult::kAbandoned ? 0 : -1;
}

void ReleaseLogBookLock(LineContext* ctx) { ctx->logBookLock.Release(); }

void BusyWaitMs(int ms) {
  if (ms <= 0) return;
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::min(ms, 60000));
  while (std::chrono::steady_clock::now() < until) {
  }
}
