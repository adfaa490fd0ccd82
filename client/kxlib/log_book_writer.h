// Appending session records to the log book: a ring of a configured number of records after the
// header, or an ever-growing file in archive mode. The caller holds the log book lock
// (LockLogBook); nothing here takes it.
#pragma once

#include <stdint.h>

#include <string>

#include "client/common/record_file.h"
#include "shared_records/logbook_record.h"

namespace kx {

// Results of the session-record writer besides a serial number (1 and up). Minus a Windows file
// error code (platform::WindowsErrorCode) when the existing log book cannot be opened.
inline constexpr int32_t kReportNoLock = -1001;        // the lock was not had in 10 s: the record is queued
inline constexpr int32_t kReportWriteFailed = -1002;   // the append failed; the file may hold the record
inline constexpr int32_t kReportActionsFailed = -1003; // written, but an after-session action failed
inline constexpr int32_t kReportNotCreated = -1004;    // the log book was missing and cannot be made
inline constexpr int32_t kReportKept = -1005;          // the log book cannot take the record now (a full
                                                       // disk): it is kept and written when it can be

// A ring limit meaning "no limit" (archive mode).
inline constexpr int32_t kLogBookUnlimited = -1;

// A zeroed header of a new file: LastSerial 0, NextSlot 1.
void InitLogBookHeader(TLogBookHeader& header);

// The log book file held open for one stay under the lock.
class TLogBookAppender {
 public:
  TLogBookAppender() : file_(kLogRecordSize) {}

  // Opens the log book, creating it (and its folder) when missing; an empty file gets a header.
  // 0, kReportNotCreated, kReportWriteFailed or minus the file error code of the open.
  int32_t Open(const std::string& path, int32_t limit);
  // The serial of the newest record.
  int32_t LastSerial() const { return header_.LastSerial; }
  // Gives the record the next serial and writes it at the ring's next position, then the header.
  // The serial, or kReportWriteFailed (`Error()` says why) when the record is not in the file.
  // Once the record is written, a header that cannot follow is no failure: the next open adopts
  // the record.
  int32_t Append(TLogRecord& record);
  const std::string& Error() const { return error_; }

 private:
  void AdoptUnfinishedRecord();
  void RebuildDisagreeingHeader();
  // The ring position after `slot`: 1 past the end of the file or of the ring's limit.
  int32_t SlotAfter(int64_t slot) const;
  int32_t Fail(const std::string& what);

  TRecordFile file_;
  TLogBookHeader header_ {};
  int64_t count_ = 0;  // records in the file, the header included
  int32_t limit_ = kLogBookUnlimited;
  std::string error_;
};

// Opens, appends one record and closes: the serial (also stored into `record`) or a negative
// result as above.
int32_t AppendLogRecord(TLogRecord& record, int32_t limit, const std::string& path, std::string* error = nullptr);

}  // namespace kx
