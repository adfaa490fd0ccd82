// Loading a journal: the log book walked in ring order under the lock, every record the journal
// admits becoming a row of the list, the rows shaded by session, the selection found again by
// serial and the row to keep in view. The window hands the rows to its list model.
#pragma once

#include <stdint.h>

#include <vector>

#include "logbook/journals.h"
#include "logbook/row_cache_entry.h"

namespace logbook {

// The users tree of the network modes as the loader's user filter reads it.
struct TUserFilter {
  int32_t selected = -1;          // the selected node's value: -1 all, -2 others, 1024 + g a group
  std::vector<int32_t> nodeIds;   // the values of the tree's nodes from node 1 on
  std::vector<std::vector<int32_t>> groupMembers;  // by group index
};

// What a load saw of the log book file, so that the next load of the same journal reads only the
// records the engine appended since: the file (another one when it was replaced), its header and
// size, and the journal, order and filter the rows were admitted by. A reload with nothing
// appended reads the whole file, as a record rewritten in place (a new mark) shows only there.
struct TLoadedBook {
  bool valid = false;
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t count = 0;       // records in the file, the header included
  int32_t lastSerial = 0;
  int32_t nextSlot = 0;
  int journal = -1;
  bool newestFirst = false;
  TJournalFilter filter;
};

struct TLoadRequest {
  int journal = kJournalGeneral;
  TJournalFilter filter;
  bool newestFirst = false;
  bool firstLoad = false;
  int32_t keepSerial = -1;                 // the current row's serial; -1 without one
  int32_t anchorSerial = -1;               // the row before the first selected one
  std::vector<int32_t> selectedSerials;    // the selected rows' serials, in list order
  TUserFilter users;                       // network modes only
  // The rows of the last load and what it saw: when they are of the same file, journal, order and
  // filter and the file only had records appended, those are read alone and the rows kept.
  const std::vector<RowCacheEntry>* previousRows = nullptr;
  const TLoadedBook* previous = nullptr;
};

struct TLoadResult {
  bool locked = false;     // false: the lock was not had, nothing changed
  bool readable = false;   // the rows may be read (ListReady)
  int64_t recordCount = 0; // records in the file, the header included
  std::vector<RowCacheEntry> rows;
  std::vector<int> selected;  // rows selected again, ascending
  int focus = -1;             // the row that gets the focus
  int keepRow = -1;           // where the view was
  int showRow = -1;           // the row to make visible
  TLoadedBook book;           // what this load saw
  int64_t recordsRead = 0;    // records read from the file (all of them, or the appended ones)
};

TLoadResult LoadJournal(TLogBookAccess& access, const TViewerMode& mode, const TLoadRequest& request);

// The row of an admitted record (its identity; the file state comes when it is drawn).
RowCacheEntry MakeRow(const TLogRecord& record, int64_t number);
// The session shades: a row of the same start and line as the one before shares its shade, any
// other switches it (the first row has shade 1). Newest first, the pass runs from the last row
// and compares the start only.
void ShadeRows(std::vector<RowCacheEntry>& rows, bool newestFirst);
// Whether the record's owner passes the users tree's filter.
bool UserFilterAdmits(const TUserFilter& users, int32_t owner);

// The file state of a row, found the first time the row is drawn.
void FillRowCacheEntry(RowCacheEntry& entry, const TLogRecord& record, const TViewerMode& mode,
                       TLogBookAccess& access);

}  // namespace logbook
