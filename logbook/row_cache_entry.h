// RowCacheEntry: one row of a record list of the log book window, 38 packed bytes. The loader
// writes the record's identity when it admits the record; the file state is added the first time
// the row is drawn. A row names its record by number and serial: the ring reuses slots, so the
// number alone can name a newer record.
#pragma once

#include <stddef.h>
#include <stdint.h>

#pragma pack(push, 1)
struct RowCacheEntry {
  uint8_t FileKnown;     // the file state below has been determined
  uint8_t FilePresent;   // the message file exists
  uint8_t FileDeleted;   // a file is named but missing
  uint8_t Shade;         // shade of the session group, alternating from group to group
  uint8_t SameSession;   // same start and line as the row before
  uint8_t MarkPending;   // a change of the new mark waits for the server
  int32_t RecordNumber;  // in the log book file, 1 and up
  int32_t Serial;        // TLogRecord::Serial
  int32_t Owner;         // TLogRecord::UserId
  int32_t FileState;     // kRowFile... below
  uint16_t Flags;        // TLogRecord::Flags
  uint32_t Flags2;       // TLogRecord::Flags2
  double Start;          // the normalised start as a date-time value
  uint16_t Line;         // TLogRecord::Line
};
#pragma pack(pop)

static_assert(sizeof(RowCacheEntry) == 38);
static_assert(offsetof(RowCacheEntry, FileKnown) == 0);
static_assert(offsetof(RowCacheEntry, FilePresent) == 1);
static_assert(offsetof(RowCacheEntry, FileDeleted) == 2);
static_assert(offsetof(RowCacheEntry, Shade) == 3);
static_assert(offsetof(RowCacheEntry, SameSession) == 4);
static_assert(offsetof(RowCacheEntry, MarkPending) == 5);
static_assert(offsetof(RowCacheEntry, RecordNumber) == 6);
static_assert(offsetof(RowCacheEntry, Serial) == 10);
static_assert(offsetof(RowCacheEntry, Owner) == 14);
static_assert(offsetof(RowCacheEntry, FileState) == 18);
static_assert(offsetof(RowCacheEntry, Flags) == 22);
static_assert(offsetof(RowCacheEntry, Flags2) == 24);
static_assert(offsetof(RowCacheEntry, Start) == 28);
static_assert(offsetof(RowCacheEntry, Line) == 36);

namespace logbook {

// RowCacheEntry::FileState.
inline constexpr int32_t kRowFileLocal = 0;    // not determined, or a single workstation
inline constexpr int32_t kRowFileOwn = 1;      // the user's own file is present
inline constexpr int32_t kRowFileOther = 2;    // present, another owner's or a sent document
inline constexpr int32_t kRowFileDeleted = 3;  // the file is gone

}  // namespace logbook
