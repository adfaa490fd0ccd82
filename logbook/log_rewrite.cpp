/*
 * Builds a copy of the log book without the records to drop and renames it over the original, all
 * while holding the log book lock. The ring is read from its oldest record on; a record is dropped
 * by count when truncating, or by slot and serial when deleting. In client mode the server is
 * asked after the copy is flushed and before it replaces the log book, so a refusal still changes
 * nothing here. Failures after the copy is made go through one clean-up, and queued records are
 * appended last.
 */
#include "logbook/log_rewrite.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>
#include <unistd.h>

#include "client/common/log_book_file.h"
#include "client/common/paths.h"
#include "client/common/record_file.h"
#include "client/common/text_utils.h"
#include "client/kxlib/log_book_writer.h"
#include "client/kxlib/log_queue.h"

namespace logbook {

namespace fs = std::filesystem;

namespace {

// Copies a rewrite left behind when its process ended: under the lock nobody else writes one.
void RemoveStaleCopies(const std::string& logPath) {
  const std::string prefix = kx::ExtractFileName(logPath) + ".$tmp$";
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(kx::ExtractFilePath(logPath), error)) {
    const std::string name = entry.path().filename().string();
    // Exactly six characters must follow the prefix; a file with a longer or shorter ending is
    // left alone.
    if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0) fs::remove(entry.path(), error);
  }
}

void AddOnce(std::vector<int32_t>& list, int32_t value) {
  if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

// Unless both client and clientStatus are set, every record counts as own and the user id is not
// compared.
bool OwnRecord(const TViewerMode& mode, const TLogRecord& record) {
  return !(mode.client && mode.clientStatus) || record.UserId == mode.OwnUserId();
}

}  // namespace

TRewriteResult RewriteLogBook(TLogBookAccess& access, const TViewerMode& mode, const TRewriteRequest& request) {
  TRewriteResult result;
  std::optional<kx::TLogBookLock> lock = access.Lock();
  if (!lock) return result;
  if (!request.truncate && request.targets.empty()) {
    result.outcome = TRewriteOutcome::kNothingSelected;
    return result;
  }
  access.LogBusy = true;
  // Clears LogBusy on every way out, early returns included. It is declared after the lock and so
  // destroyed before it: the flag drops while the lock is still held.
  struct Busy {
    TLogBookAccess& access;
    ~Busy() { access.LogBusy = false; }
  } busy{access};

  kx::TRecordFile source(kLogRecordSize);
  if (!source.Open(access.LogPath, kx::TRecordFile::Mode::Read)) {
    result.outcome = TRewriteOutcome::kCannotOpen;
    result.detail = source.Error();
    return result;
  }
  const int64_t count = std::max<int64_t>(source.Count(), 0);
  std::error_code spaceError;
  const fs::space_info space = fs::space(kx::ExtractFilePath(access.LogPath), spaceError);
  // Asks for room for all present records, the most the copy can need. When the free space cannot
  // be read, the rewrite goes on.
  if (!spaceError && static_cast<uintmax_t>(count) * kLogRecordSize > space.available) {
    result.outcome = TRewriteOutcome::kLowSpace;
    return result;
  }
  RemoveStaleCopies(access.LogPath);
  kx::TRecordFile copy(kLogRecordSize);
  const std::string temporary = copy.CreateTemporaryBeside(access.LogPath);
  if (temporary.empty()) {
    result.outcome = TRewriteOutcome::kCannotCreate;
    result.detail = access.LogPath + ".$tmp$";
    return result;
  }
  // Empties the lists as well, so that the caller does not act on serials, files or owners of a
  // rewrite that did not happen.
  auto abandon = [&](TRewriteOutcome outcome, const std::string& detail) {
    copy.Close();
    unlink(temporary.c_str());
    result.outcome = outcome;
    result.detail = detail;
    result.removedSerials.clear();
    result.files.clear();
    result.owners.clear();
    return result;
  };

  TLogBookHeader header;
  if (count < 1) kx::InitLogBookHeader(header);
  else if (!source.Read(0, &header)) return abandon(TRewriteOutcome::kCannotWrite, source.Error());
  // The oldest slot. A value outside 1..count-1 means the records start at slot 1.
  const int64_t next = header.NextSlot < 1 || header.NextSlot > count - 1 ? 1 : header.NextSlot;
  header.NextSlot = 1;
  if (!copy.Write(0, &header)) return abandon(TRewriteOutcome::kCannotWrite, copy.Error());

  std::map<int64_t, const TRewriteTarget*> targets;
  for (const TRewriteTarget& target : request.targets) targets.emplace(target.recordNumber, &target);
  // With count 101 (header and 100 records) and newLimit 60, the 40 oldest go. A limit above the
  // present number drops none.
  int64_t drop = request.truncate ? std::max<int64_t>(count - request.newLimit - 1, 0) : 0;
  int matched = 0;
  const std::string serviceFolder = kx::IncludeTrailingBackslash(kx::ServiceFolder(request.dataPath));
  const bool adminClient = mode.client && mode.clientStatus && mode.Rights() == kRightsAll;
  const bool mayDeleteOthers = !(mode.client && mode.clientStatus) || (mode.Rights() & kRightsDelete) != 0;

  int64_t written = 1;
  TLogRecord record;
  auto keep = [&](const TLogRecord& kept) { return copy.Write(written++, &kept); };
  for (int64_t step = 0; step < count - 1; ++step) {
    // Walks the ring once from the oldest slot: with count 6 and next 4 the order is 4, 5, 1, 2,
    // 3.
    const int64_t number = (next - 1 + step) % (count - 1) + 1;
    if (!source.Read(number, &record)) return abandon(TRewriteOutcome::kCannotWrite, source.Error());
    if (request.truncate) {
      if (drop > 0) {
        --drop;
        if (mode.server) AddOnce(result.owners, record.UserId);
        continue;
      }
      if (!keep(record)) return abandon(TRewriteOutcome::kCannotWrite, copy.Error());
      continue;
    }
    const auto target = targets.find(number);
    // A different serial means the ring has reused the slot since the list was read; that record
    // stays, and its row counts in changedRows.
    if (target == targets.end() || target->second->serial != record.Serial) {
      if (!keep(record)) return abandon(TRewriteOutcome::kCannotWrite, copy.Error());
      continue;
    }
    ++matched;
    if (mode.server) AddOnce(result.owners, record.UserId);
    bool kept = false;
    if (mode.client && mode.clientStatus) {
      if (!mayDeleteOthers && !OwnRecord(mode, record)) {
        result.refused = true;
        kept = true;
        if (!keep(record)) return abandon(TRewriteOutcome::kCannotWrite, copy.Error());
      } else {
        // With full rights the first deletion keeps the record, marked deleted and no longer new.
        // A record that already bears the mark is left out of the copy.
        if (adminClient && !(record.Flags & kFlagMarkedDeleted)) {
          TLogRecord marked = record;
          marked.Flags = static_cast<uint16_t>((marked.Flags | kFlagMarkedDeleted) & ~kLogFlagNew);
          if (!keep(marked)) return abandon(TRewriteOutcome::kCannotWrite, copy.Error());
        }
        result.removedSerials.push_back(record.Serial);
      }
    } else {
      result.removedSerials.push_back(record.Serial);
    }
    const std::string file = RecordFile(record);
    if (!kept && OwnRecord(mode, record) && !file.empty() && !(record.Flags & kFlagsKeepFile) &&
        !kx::StartsWithText(file, serviceFolder) && access.FileExistsCached(file))
      result.files.emplace_back(file, target->second->row);
  }
  // Five targets of which three matched give 2.
  result.changedRows = request.truncate ? 0 : static_cast<int>(request.targets.size()) - matched;
  source.Close();
  // Flushed before the rename, so that the log book's name cannot come to stand for data not yet
  // on disk.
  if (!copy.Sync()) return abandon(TRewriteOutcome::kCannotWrite, copy.Error());
  copy.Close();

  // When the rights kept every selected record there are no serials to send, and the server is not
  // asked.
  if (mode.client && !result.removedSerials.empty() &&
      !(request.serverDelete && request.serverDelete(result.removedSerials)))
    return abandon(TRewriteOutcome::kServerRefused, {});
  std::string error;
  if (!kx::RenameOver(temporary, access.LogPath, &error)) return abandon(TRewriteOutcome::kCannotReplace, error);
  result.outcome = TRewriteOutcome::kReplaced;

  if (request.drainQueue) {
    kx::TLogBookAppender appender;
    // Still under the lock, and on the new file. If it cannot be opened the outcome stays
    // kReplaced and drained stays 0.
    if (appender.Open(access.LogPath, request.ringLimit) == 0)
      kx::DrainLogQueue(kx::LogQueueFolder(request.dataPath), appender, [&](const TLogRecord&) { ++result.drained; });
  }
  return result;
}

}  // namespace logbook
