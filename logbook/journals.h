// Which records belong to which journal. A journal is numbered by the place of its node in the
// journal tree: 0 the root, 1 general, 2 the folder of built-in reports, 3 to 7 the built-in
// reports, 8 the deleted records (when that journal exists), then the folder of user journals and
// the user journals after it. User journals filter by a mask of [Report] UserJournalMask<k>.
#pragma once

#include <stdint.h>

#include "shared_records/logbook_record.h"
#include "logbook/log_book_access.h"
#include "logbook/viewer_mode.h"

namespace logbook {

inline constexpr int kJournalRoot = 0;
inline constexpr int kJournalGeneral = 1;
inline constexpr int kJournalBuiltInFolder = 2;
inline constexpr int kJournalIncoming = 3;
inline constexpr int kJournalOutgoing = 4;
inline constexpr int kJournalNew = 5;
inline constexpr int kJournalReceived = 6;
inline constexpr int kJournalSent = 7;
inline constexpr int kJournalDeleted = 8;

// Bits of a user journal's mask.
namespace mask {
inline constexpr int32_t kIncoming = 1 << 0;
inline constexpr int32_t kOutgoing = 1 << 1;
inline constexpr int32_t kReceivedFile = 1 << 2;
inline constexpr int32_t kSentFile = 1 << 3;
inline constexpr int32_t kFaxFile = 1 << 4;
inline constexpr int32_t kVoiceFile = 1 << 5;
inline constexpr int32_t kNoFile = 1 << 6;
inline constexpr int32_t kMissingFile = 1 << 7;
inline constexpr int32_t kNew = 1 << 8;
inline constexpr int32_t kNotNew = 1 << 9;
inline constexpr int32_t kResultOk = 1 << 10;
inline constexpr int32_t kResultBusy = 1 << 11;
inline constexpr int32_t kResultNoAnswer = 1 << 12;
inline constexpr int32_t kResultDisconnect = 1 << 13;
inline constexpr int32_t kResultOther = 1 << 14;
inline constexpr int32_t kResultStop = 1 << 15;
inline constexpr int32_t kLastHours = 1 << 16;
inline constexpr int32_t kFirstRecordOnly = 1 << 17;
inline constexpr int32_t kService = 1 << 18;
inline constexpr int32_t kRemoteControl = 1 << 19;
inline constexpr int32_t kMailbox = 1 << 20;
inline constexpr int32_t kLineFilter = 1 << 21;
inline constexpr int32_t kRingTypeFilter = 1 << 22;
inline constexpr int32_t kRingTypes = 0x1F << 23;  // ring types 0 to 4
inline constexpr int32_t kCallRegistration = 1 << 28;
inline constexpr int32_t kNotCallRegistration = 1 << 29;
}  // namespace mask

// What a journal filters by besides its number.
struct TJournalFilter {
  int32_t mask = 0;               // the user-journal mask; 0 admits nothing
  int32_t mailbox = 0;            // owner wanted with the mailbox bit
  int32_t lineMask = 0x0FFFFFFF;  // bit n-1 admits line n
  double cutOff = 0;              // earliest start with the last-hours bit
};

// The journal's filter as the loader reads it from [Report]: a user journal's mask, hours, mailbox
// and lines (an older single-line key is turned into the line mask and removed); the others'
// admit by number only. `now` is the date-time the hours count back from.
TJournalFilter ReadJournalFilter(int journal, const TViewerMode& mode, double now);

// The mask the settings show for a built-in journal (its rows of the journal table); 0 for others.
int32_t BuiltInJournalMask(int journal);

// Whether the record belongs to the journal. File tests go through `access`.
bool JournalAdmits(int journal, const TLogRecord& record, const TJournalFilter& filter, const TViewerMode& mode,
                   TLogBookAccess& access);
// The user-journal mask test alone.
bool MaskAdmits(const TLogRecord& record, const TJournalFilter& filter, const TViewerMode& mode,
                TLogBookAccess& access);

}  // namespace logbook
