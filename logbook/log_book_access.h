// The record layer of the log book window: where the log book shown lies, its lock, the reads,
// rewrites and counts of single records, the file test that remembers missing folders, and what a
// record is. Every access takes the one log book lock of the suite (LockLogBook) for the access
// and nothing more.
#pragma once

#include <stdint.h>

#include <optional>
#include <string>
#include <vector>

#include "client/common/log_lock.h"
#include "shared_records/logbook_record.h"

namespace logbook {

// Flag bits the viewer reads besides those of logbook_record.h.
inline constexpr uint16_t kFlagFurtherRecord = kLogFlagQueued;  // not the first record of its session
inline constexpr uint16_t kFlagByHand = 0x0100;                 // recorded from the line by hand
inline constexpr uint16_t kFlagMarkedDeleted = 0x8000;          // marked deleted (network edition)
// Files that deletion never offers to remove: polling, "D", sent documents, service messages.
inline constexpr uint16_t kFlagsKeepFile = 0x102C;

inline constexpr uint32_t kFlag2FileMissing = 0x00000001;     // missing (on the server, for clients)
inline constexpr uint32_t kFlag2Moved = 0x00000002;
inline constexpr uint32_t kFlag2Forwarded = 0x00010000;
inline constexpr uint32_t kFlag2Forwarding = 0x00020000;
inline constexpr uint32_t kFlag2Mailed = 0x00040000;
inline constexpr uint32_t kFlag2NoticeMailed = 0x00100000;
inline constexpr uint32_t kFlag2Fetched = 0x00200000;
inline constexpr uint32_t kFlag2CallRegistration = 0x02000000;
inline constexpr uint32_t kFlag2Done = 0x08000000;

// Result codes with a name of their own.
inline constexpr uint16_t kResultOk = 0;
inline constexpr uint16_t kResultStopped = 8;
inline constexpr uint16_t kResultBusy = 16;
inline constexpr uint16_t kResultNoAnswer = 18;
inline constexpr uint16_t kResultDisconnect = 20;
inline constexpr uint16_t kResultHandoff = 119;

// The record's message file, UTF-8; empty when the session left none.
std::string RecordFile(const TLogRecord& record);
// Not a fax document, and a file is named or the result is above 60.
bool IsVoiceRecord(const TLogRecord& record);
// The start after NormalizeStartTime as a date-time value.
double RecordStart(const TLogRecord& record);

// The main log book of a data folder: Service/logbook.mlg, or logbook.mlg in the data folder
// itself when it has no Service folder.
std::string MainLogBookPath(const std::string& dataPath);
// A log book of only its header: 812 zero bytes but the oldest slot, 1. False when it cannot be
// made; an existing file is never touched.
bool CreateEmptyLogBook(const std::string& path);
// The modification time of the file in nanoseconds, 0 when it is missing: a record appended
// within the same second still changes it.
int64_t LogFileAgeOf(const std::string& path);

class TLogBookAccess {
 public:
  std::string LogPath;   // the log book shown: the main one or an archive
  bool Global = false;   // the engine runs as the service: the lock's service-wide name
  bool LogBusy = false;  // a rewrite or a load is under way; reads are refused meanwhile
  int LockWaitMs = kx::kLogLockWaitMs;  // a wait that runs out is a failure

  std::optional<kx::TLogBookLock> Lock() const;
  // One record; false at once while LogBusy. `lock` false: the caller holds the lock.
  bool ReadLogRecord(TLogRecord& record, int64_t number, bool lock) const;
  // Writes the record at `number` when that slot still holds the record's serial (the ring may
  // have reused it since the record was read). False otherwise, on a lock time-out or an I/O error.
  // `lock` false: the caller holds the lock.
  bool WriteLogRecord(const TLogRecord& record, int64_t number, bool lock = true) const;
  // Records in the file, the header included; 0 when it cannot be had. A file that cannot be
  // opened gets its owner's read and write permission back and is tried once more.
  int64_t CountLogRecords(bool lock) const;
  int64_t FileAge() const { return LogFileAgeOf(LogPath); }

  // Every file test of the window: a folder once found missing counts as missing, with every
  // file in it, until the program ends, so that an unreachable share does not stall each row.
  bool FileExistsCached(const std::string& path);
  const std::vector<std::string>& MissingFolders() const { return missingFolders_; }

 private:
  std::vector<std::string> missingFolders_;
};

}  // namespace logbook
