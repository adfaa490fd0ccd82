/*
 * Keeps log records that wait for the log book as one file each and later appends them in the
 * order they were queued. Storing needs no log book lock, because each record gets a file name of
 * its own; draining runs under the lock with an open appender. The file name carries the state: it
 * sorts by queueing time, and a serial added at its end marks an append that was begun. Listing,
 * checking and draining all read names through the same parser, so they agree on what counts as
 * waiting.
 */
#include "client/kxlib/log_queue.h"

#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "client/common/log_book_file.h"
#include "client/common/paths.h"
#include "client/common/record_file.h"

namespace kx {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kQueueExtension = ".mlq";

// A queue file: "<time in ns, 20 digits>-<pid>-<n>.mlq", and once claimed ".mlq.<serial>".
struct TQueueEntry {
  std::string base;    // the path up to and including ".mlq"
  std::string path;    // the path as it stands now
  int64_t claimed = 0; // the serial the record was about to get, 0 when unclaimed
};

// Splits a name at ".mlq": one ending in ".mlq.57" gives a claim of 57, a bare ".mlq" gives 0.
// Names with a leading dot or any other ending, ".mlq.bad" included, are no entries.
std::optional<TQueueEntry> ParseEntry(const fs::path& file) {
  std::string name = file.filename().string();
  size_t at = name.find(kQueueExtension);
  if (at == std::string::npos || name.front() == '.') return std::nullopt;
  TQueueEntry entry;
  entry.path = file.string();
  std::string_view rest = std::string_view(name).substr(at + kQueueExtension.size());
  if (!rest.empty()) {
    if (rest.front() != '.' || rest.size() < 2) return std::nullopt;
    rest.remove_prefix(1);
    auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), entry.claimed);
    if (ec != std::errc() || end != rest.data() + rest.size() || entry.claimed < 1) return std::nullopt;
  }
  entry.base = (file.parent_path() / name.substr(0, at + kQueueExtension.size())).string();
  return entry;
}

// A folder that cannot be opened, such as one not made yet, yields an empty list.
std::vector<TQueueEntry> ListQueue(const std::string& queueFolder) {
  std::vector<TQueueEntry> entries;
  std::error_code ec;
  for (const fs::directory_entry& item : fs::directory_iterator(queueFolder, ec)) {
    if (!item.is_regular_file(ec)) continue;
    if (auto entry = ParseEntry(item.path())) entries.push_back(*entry);
  }
  // The zero-padded time makes text order equal time order, and comparing the base keeps a claim
  // from moving a record.
  std::sort(entries.begin(), entries.end(), [](const TQueueEntry& a, const TQueueEntry& b) { return a.base < b.base; });
  return entries;
}

// The process id and the counter keep names apart when two records get the same clock reading.
std::string NewQueueName() {
  static std::atomic<uint32_t> counter {0};
  int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::system_clock::now().time_since_epoch()).count();
  char name[96];
  snprintf(name, sizeof name, "%020lld-%d-%u", static_cast<long long>(ns), static_cast<int>(getpid()),
           counter.fetch_add(1) + 1);
  return std::string(name) + std::string(kQueueExtension);
}

}  // namespace

std::string LogQueueFolder(const std::string& dataPath) { return ServiceFolder(dataPath) + "LogQueue/"; }

bool QueueLogRecord(const std::string& queueFolder, const TLogRecord& record, std::string* error) {
  std::error_code ec;
  fs::create_directories(queueFolder, ec);
  TLogRecord queued = record;
  queued.Serial = 0;
  return ReplaceFileAtomically(IncludeTrailingBackslash(queueFolder) + NewQueueName(),
                               std::string_view(reinterpret_cast<const char*>(&queued), sizeof queued), error);
}

// Files set aside as ".bad" do not count, or the retry worker would never see the queue as empty.
bool LogQueueHasRecords(const std::string& queueFolder) {
  std::error_code ec;
  for (const fs::directory_entry& item : fs::directory_iterator(queueFolder, ec)) {
    if (item.is_regular_file(ec) && ParseEntry(item.path())) return true;
  }
  return false;
}

bool DrainLogQueue(const std::string& queueFolder, TLogBookAppender& appender,
                   const std::function<void(const TLogRecord&)>& written, std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error) *error = what;
    return false;
  };
  for (const TQueueEntry& entry : ListQueue(queueFolder)) {
    std::string bytes;
    if (!ReadWholeFile(entry.path, bytes)) continue;  // taken by another writer meanwhile
    if (bytes.size() != kLogRecordSize) {
      std::rename(entry.path.c_str(), (entry.base + ".bad").c_str());
      continue;
    }
    TLogRecord record;
    std::memcpy(&record, bytes.data(), sizeof record);
    // With a last serial of 57, a claim of 57 counts as appended; with 56, the record is claimed
    // and appended again.
    if (entry.claimed != 0 && entry.claimed <= appender.LastSerial()) {
      // Appended by a writer that ended before it could remove the file.
      record.Serial = static_cast<int32_t>(entry.claimed);
      unlink(entry.path.c_str());
      if (written) written(record);
      continue;
    }
    // Widened before adding, since the last serial may already be the highest 32-bit value; Append
    // then refuses the record.
    std::string claimed = entry.base + "." + std::to_string(static_cast<int64_t>(appender.LastSerial()) + 1);
    if (claimed != entry.path && std::rename(entry.path.c_str(), claimed.c_str()) != 0)
      return fail("cannot claim " + entry.path + ": " + std::strerror(errno));
    if (appender.Append(record) < 0) return fail(appender.Error());
    // Removed only after the append: a crash before this line leaves the claimed name for the next
    // drain to recognise.
    unlink(claimed.c_str());
    if (written) written(record);
  }
  return true;
}

}  // namespace kx
