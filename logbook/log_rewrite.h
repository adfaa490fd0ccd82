// Deleting records and truncating the log book: one copy procedure under the log book lock. The
// records kept are written, oldest first from slot 1, into a temporary file of a unique name beside
// the log book, which is flushed and renamed over it; the log book is never deleted first, so a
// failed or interrupted copy leaves it as it was. Before the lock is released the session records
// that kxlib queued while it was held are appended, so no session that ended meanwhile is lost.
#pragma once

#include <stdint.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "logbook/log_book_access.h"
#include "logbook/viewer_mode.h"

namespace logbook {

// A selected row: the record it names by number and serial, and its place in the list.
struct TRewriteTarget {
  int64_t recordNumber = 0;
  int32_t serial = 0;
  int row = 0;
};

struct TRewriteRequest {
  bool truncate = false;
  int64_t newLimit = 0;                 // truncate: records kept after the header
  std::vector<TRewriteTarget> targets;  // delete: the selected rows in list order
  std::string dataPath;                 // the Service folder's files are never offered for deletion
  int32_t ringLimit = 10000;            // the writer's ring size for the queued records
  bool drainQueue = true;               // the log book shown is the main one
  // Client mode: tells the server which serials go; false when it refused (none: not available).
  std::function<bool(const std::vector<int32_t>& serials)> serverDelete;
};

enum class TRewriteOutcome {
  kReplaced,
  kNoLock,          // the lock was not had; nothing was done
  kNothingSelected,
  kCannotOpen,
  kLowSpace,        // "Не хватает места на диске"
  kCannotCreate,    // the temporary copy could not be made (detail: its path)
  kCannotWrite,     // the copy failed part way; the log book is unchanged
  kCannotReplace,   // "Невозможно переименовать файл"
  kServerRefused,   // client mode: the server did not delete them; the log book is unchanged
};

struct TRewriteResult {
  TRewriteOutcome outcome = TRewriteOutcome::kNoLock;
  std::string detail;
  std::vector<int32_t> removedSerials;  // dropped, or marked deleted by a client administrator
  int changedRows = 0;                  // rows whose slot holds another record now: left alone
  bool refused = false;                 // client mode: another user's records the rights keep
  std::vector<std::pair<std::string, int>> files;  // message files to offer for deletion, with their rows
  std::vector<int32_t> owners;          // server mode: owners whose records changed
  int drained = 0;                      // queued session records appended afterwards
};

TRewriteResult RewriteLogBook(TLogBookAccess& access, const TViewerMode& mode, const TRewriteRequest& request);

}  // namespace logbook
