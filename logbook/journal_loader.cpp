/*
 * Turns the log book file into the rows of one journal. LoadJournal takes the lock, reads the
 * header in slot 0 and then either adds the newly appended records to the previous rows or walks
 * the whole ring. JournalAdmits decides which records become rows through MakeRow. Afterwards the
 * selection, focus and view are found again by serial and ShadeRows runs over the finished list.
 * FillRowCacheEntry works later, row by row, because it may have to look for a file.
 */
#include "logbook/journal_loader.h"

#include <sys/stat.h>

#include <algorithm>
#include <unordered_map>

#include "client/common/record_file.h"

namespace logbook {

// `number` is the record's slot in the file, not its serial. An appending load compares it with
// the slots that were overwritten, so it must stay the true slot.
RowCacheEntry MakeRow(const TLogRecord& record, int64_t number) {
  RowCacheEntry row{};
  row.RecordNumber = static_cast<int32_t>(number);
  row.Serial = record.Serial;
  row.Owner = record.UserId;
  row.Flags = record.Flags;
  row.Flags2 = record.Flags2;
  row.Start = RecordStart(record);
  row.Line = record.Line;
  return row;
}

// Each row takes its shade from its older neighbour, so the loop has to start at the oldest row in
// either order. Oldest first, three rows on one line with starts 10, 10 and 12 get the shades 1, 1
// and 0.
void ShadeRows(std::vector<RowCacheEntry>& rows, bool newestFirst) {
  const int n = static_cast<int>(rows.size());
  if (n == 0) return;
  if (!newestFirst) {
    for (int i = 0; i < n; ++i) {
      RowCacheEntry& row = rows[i];
      row.SameSession = i > 0 && row.Start == rows[i - 1].Start && row.Line == rows[i - 1].Line;
      row.Shade = i == 0 ? 1 : (row.SameSession ? rows[i - 1].Shade : !rows[i - 1].Shade);
    }
    return;
  }
  for (int i = n - 1; i >= 0; --i) {
    RowCacheEntry& row = rows[i];
    row.SameSession = i < n - 1 && row.Start == rows[i + 1].Start;
    row.Shade = i == n - 1 ? 1 : (row.SameSession ? rows[i + 1].Shade : !rows[i + 1].Shade);
  }
}

bool UserFilterAdmits(const TUserFilter& users, int32_t owner) {
  if (users.selected == -1) return true;
  // True only when nodeIds is empty. The selected value is then compared directly with the owner,
  // before -2 or a group value gets its special meaning.
  if (users.nodeIds.size() + 1 < 2) return owner == users.selected;
  if (users.selected == -2) return std::find(users.nodeIds.begin(), users.nodeIds.end(), owner) == users.nodeIds.end();
  if (users.selected >= 1024) {
    // Group values start at 1024, so a selection of 1026 means groupMembers[2]. A group index past
    // the table admits nobody.
    const size_t group = static_cast<size_t>(users.selected - 1024);
    if (group >= users.groupMembers.size()) return false;
    const std::vector<int32_t>& members = users.groupMembers[group];
    return std::find(members.begin(), members.end(), owner) != members.end();
  }
  return owner == users.selected;
}

void FillRowCacheEntry(RowCacheEntry& entry, const TLogRecord& record, const TViewerMode& mode,
                       TLogBookAccess& access) {
  const std::string file = RecordFile(record);
  // A client goes by the record's flag and does not look at the disk. Otherwise the record must
  // name a file and that file must exist. A record without a file name never counts as deleted.
  const bool present = mode.client ? !(record.Flags2 & kFlag2FileMissing) : !file.empty() && access.FileExistsCached(file);
  const bool deleted = !present && !file.empty();
  entry.FilePresent = present;
  entry.FileDeleted = deleted;
  entry.FileKnown = 1;
  entry.FileState = kRowFileLocal;
  // Only a client with clientStatus, or a server, tells the states apart; in other modes the row
  // stays kRowFileLocal even when its file is gone. On the client, kRowFileOwn needs both the
  // user's own id and kLogFlagSentFromHere unset.
  if (mode.client && mode.clientStatus) {
    if (deleted) entry.FileState = kRowFileDeleted;
    else if (present)
      entry.FileState = record.UserId == mode.OwnUserId() && !(record.Flags & kLogFlagSentFromHere) ? kRowFileOwn
                                                                                                      : kRowFileOther;
  } else if (mode.server) {
    if (present) entry.FileState = kRowFileOwn;
    else if (deleted) entry.FileState = kRowFileDeleted;
  }
}

namespace {

// Journals whose admission rests on fields of the record that stay as they were written (no file
// test, no mark, no clock), so that the rows of records already read stand.
bool AdmitsByFixedFields(int journal) {
  return journal == kJournalGeneral || journal == kJournalIncoming || journal == kJournalOutgoing ||
         journal == kJournalReceived || journal == kJournalSent;
}

// Rows admitted under another filter cannot be kept, so any difference here forces a whole read.
bool SameFilter(const TJournalFilter& a, const TJournalFilter& b) {
  return a.mask == b.mask && a.mailbox == b.mailbox && a.lineMask == b.lineMask && a.cutOff == b.cutOff;
}

// The records appended since `previous`: the newest of the ring, whose serials follow the last
// one seen. Their slots, oldest first; nullopt when the file changed otherwise (a record
// rewritten in place with nothing appended, the ring's limit changed, the file replaced) and has
// to be read whole.
std::optional<std::vector<int64_t>> AppendedSlots(const TLoadedBook& previous, const TLoadedBook& now,
                                                  const kx::TRecordFile& file, std::vector<TLogRecord>& records) {
  // A different device or inode means that the path now leads to another file. The count may grow
  // while the ring fills, but a smaller one rules out keeping the old rows.
  if (now.device != previous.device || now.inode != previous.inode || now.count < previous.count) return std::nullopt;
  // Nothing appended: what changed was written in place, which only reading every record finds.
  const int64_t appended = int64_t{now.lastSerial} - previous.lastSerial;
  if (appended <= 0 || appended > std::min<int64_t>(now.count - 1, 4096)) return std::nullopt;
  // The ring's newest records end just before its next slot.
  std::vector<int64_t> slots(static_cast<size_t>(appended));
  int64_t slot = now.nextSlot;
  // Steps back from the next slot, wrapping from slot 1 to the last one and skipping the header.
  // With count 6, nextSlot 3 and four appended records it visits 2, 1, 5 and 4, stored as 4, 5, 1,
  // 2, oldest first.
  for (int64_t i = appended - 1; i >= 0; --i) {
    slot = slot > 1 ? slot - 1 : now.count - 1;
    slots[static_cast<size_t>(i)] = slot;
  }
  records.resize(slots.size());
  for (size_t i = 0; i < slots.size(); ++i) {
    if (!file.Read(slots[i], &records[i])) return std::nullopt;
    // The serials must follow the last one seen without a gap: after 100 come 101, 102 and so on.
    // Anything else means the slots are not the expected ones, and the whole file is read.
    if (records[i].Serial != previous.lastSerial + static_cast<int32_t>(i) + 1) return std::nullopt;
  }
  return slots;
}

}  // namespace

TLoadResult LoadJournal(TLogBookAccess& access, const TViewerMode& mode, const TLoadRequest& request) {
  TLoadResult result;
  std::optional<kx::TLogBookLock> lock = access.Lock();
  if (!lock) return result;
  result.locked = true;
  access.LogBusy = true;
  // Clears LogBusy on every return path. Being declared after `lock`, it is destroyed first, so
  // the flag drops before the lock object goes.
  struct Busy {
    TLogBookAccess& access;
    ~Busy() { access.LogBusy = false; }
  } busy{access};

  const int64_t n = access.CountLogRecords(false);
  result.recordCount = n;
  // The count includes the header, so 1 means a book without records. The result then says locked
  // but not readable.
  if (n <= 1) return result;
  kx::TRecordFile file(kLogRecordSize);
  TLogBookHeader header;
  if (!file.Open(access.LogPath, kx::TRecordFile::Mode::Read) || !file.Read(0, &header)) return result;
  const int64_t count = std::min<int64_t>(n, file.Count());
  // A next slot outside the ring is taken as 1. With count 6, a NextSlot of 6 makes slot 1 the
  // oldest record and slot 5 the newest.
  const int64_t next = header.NextSlot < 1 || header.NextSlot > count - 1 ? 1 : header.NextSlot;

  TLoadedBook& book = result.book;
  struct stat status {};
  // If stat fails, the book stays invalid, and neither this load nor the next one can take the
  // appending path.
  if (::stat(access.LogPath.c_str(), &status) == 0) {
    book.valid = true;
    book.device = static_cast<uint64_t>(status.st_dev);
    book.inode = static_cast<uint64_t>(status.st_ino);
    book.count = count;
    book.lastSerial = header.LastSerial;
    book.nextSlot = static_cast<int32_t>(next);
    book.journal = request.journal;
    book.newestFirst = request.newestFirst;
    book.filter = request.filter;
  }

  const TLoadedBook* previous = request.previous;
  // Network modes always read everything: the users filter is not kept in TLoadedBook, and the
  // appending branch does not apply it.
  const bool mayAppend = book.valid && previous && previous->valid && request.previousRows && !request.firstLoad &&
                         !mode.Network() && AdmitsByFixedFields(request.journal) &&
                         previous->journal == request.journal && previous->newestFirst == request.newestFirst &&
                         SameFilter(previous->filter, request.filter);
  std::vector<TLogRecord> appendedRecords;
  std::optional<std::vector<int64_t>> appended;
  if (mayAppend) appended = AppendedSlots(*previous, book, file, appendedRecords);

  if (appended) {
    // The rows read before, less those whose slots the ring gave to new records, and the new
    // records' rows at the newest end.
    result.recordsRead = static_cast<int64_t>(appended->size());
    std::vector<int64_t> reused;
    // Slots at or past the previous count did not exist at the last load, so no old row can refer
    // to them. The sort is needed for the binary search, as slots that wrapped, such as 4, 5, 1,
    // 2, are not ascending.
    for (int64_t slot : *appended)
      if (slot < previous->count) reused.push_back(slot);
    std::sort(reused.begin(), reused.end());
    std::vector<RowCacheEntry> added;
    for (size_t i = 0; i < appended->size(); ++i) {
      const TLogRecord& record = appendedRecords[i];
      if (JournalAdmits(request.journal, record, request.filter, mode, access)) added.push_back(MakeRow(record, (*appended)[i]));
    }
    const std::vector<RowCacheEntry>& before = *request.previousRows;
    result.rows.reserve(before.size() + added.size());
    // `added` is oldest first, so it goes in reversed at the top here, or as it is at the bottom
    // further down.
    if (request.newestFirst) result.rows.insert(result.rows.end(), added.rbegin(), added.rend());
    for (const RowCacheEntry& row : before) {
      if (!reused.empty() && std::binary_search(reused.begin(), reused.end(), int64_t{row.RecordNumber})) continue;
      result.rows.push_back(row);
      // The file state is found again when the row is next drawn, as after a whole load.
      result.rows.back().FileKnown = 0;
    }
    if (!request.newestFirst) result.rows.insert(result.rows.end(), added.begin(), added.end());
    // The last row that passes wins. With serials 40, 38, 36 newest first and keepSerial 37, that
    // is row 1: the kept record is gone, so its nearest newer neighbour stands in. Oldest first,
    // it is the nearest older one.
    if (request.keepSerial != -1) {
      for (int i = 0; i < static_cast<int>(result.rows.size()); ++i) {
        const int32_t serial = result.rows[i].Serial;
        if (request.newestFirst ? serial >= request.keepSerial : serial <= request.keepSerial) result.keepRow = i;
      }
    }
  } else {
    std::vector<int64_t> order;
    order.reserve(static_cast<size_t>(count - 1));
    // The slot at `next` is the oldest once the ring has wrapped. With count 6 and next 3, oldest
    // first gives 3, 4, 5, 1, 2 and newest first the exact reverse.
    if (!request.newestFirst) {
      for (int64_t i = next; i < count; ++i) order.push_back(i);
      for (int64_t i = 1; i < next; ++i) order.push_back(i);
    } else {
      for (int64_t i = next - 1; i >= 1; --i) order.push_back(i);
      for (int64_t i = count - 1; i >= next; --i) order.push_back(i);
    }
    result.rows.reserve(order.size());
    result.recordsRead = static_cast<int64_t>(order.size());
    TLogRecord record;
    for (int64_t number : order) {
      // One failed read drops all rows gathered so far. The book in this result is invalid, so a
      // later load given it reads the whole file.
      if (!file.Read(number, &record)) return TLoadResult{true, false, n, {}, {}, -1, -1, -1, {}, 0};
      if (!JournalAdmits(request.journal, record, request.filter, mode, access)) continue;
      if (mode.Network() && !UserFilterAdmits(request.users, record.UserId)) continue;
      result.rows.push_back(MakeRow(record, number));
      if (request.keepSerial != -1) {
        const bool keeps = request.newestFirst ? record.Serial >= request.keepSerial : record.Serial <= request.keepSerial;
        if (keeps) result.keepRow = static_cast<int>(result.rows.size()) - 1;
      }
    }
  }

  const int rows = static_cast<int>(result.rows.size());
  if (request.firstLoad) {
    if (rows > 0) {
      const int newest = request.newestFirst ? 0 : rows - 1;
      result.selected.push_back(newest);
      result.focus = newest;
    }
  } else if (!request.selectedSerials.empty() || request.anchorSerial != -1) {
    std::unordered_map<int32_t, bool> wanted;
    // lowest and highest bound the serials worth looking up, and -1 stands for no bound yet.
    // Without an anchor, selected serials 40 and 37 give the range 37 to 40, and rows outside it
    // skip the map.
    int32_t lowest = request.anchorSerial, highest = request.anchorSerial;
    for (int32_t serial : request.selectedSerials) {
      wanted.emplace(serial, false);
      lowest = lowest == -1 ? serial : std::min(lowest, serial);
      highest = std::max(highest, serial);
    }
    for (int i = 0; i < rows; ++i) {
      const int32_t serial = result.rows[i].Serial;
      if (serial < lowest || serial > highest) continue;
      // The anchor's row holds the focus only until a selected row turns up. If none of the
      // selected records is left, the focus stays there.
      if (serial == request.anchorSerial && result.focus < 0) result.focus = i;
      auto it = wanted.find(serial);
      // Each serial is matched once, so a second row with the same serial is not selected.
      if (it == wanted.end() || it->second) continue;
      it->second = true;
      if (result.selected.empty()) result.focus = i;
      result.selected.push_back(i);
    }
  }
  // The whole list is shaded, kept rows included, because rows added or dropped at either end can
  // change the shades of all the others.
  ShadeRows(result.rows, request.newestFirst);
  if (rows > 0) {
    // The first reselected row comes before the kept one, and without either the newest row is
    // shown.
    result.showRow = !result.selected.empty() ? result.selected.front()
                     : result.keepRow >= 0    ? result.keepRow
                                              : (request.newestFirst ? 0 : rows - 1);
  }
  result.readable = true;
  return result;
}

}  // namespace logbook
