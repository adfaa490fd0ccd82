// Session records that could not be written for want of the log book lock wait in the queue
// folder, Service/LogQueue of the data folder, one file each, until some writer holds the lock:
// whichever process that is appends them, oldest first, before its own record. A queued record
// is appended exactly once, even when a writer dies in the middle: before its append the file is
// renamed to carry the serial it is about to get, and a file whose serial the log book has already
// given is only removed.
#pragma once

#include <functional>
#include <string>

#include "client/kxlib/log_book_writer.h"
#include "shared_records/logbook_record.h"

namespace kx {

std::string LogQueueFolder(const std::string& dataPath);

// Stores the record as a new queue file (written whole under a temporary name, then renamed into
// place). False, with `error` set, when it cannot be stored.
bool QueueLogRecord(const std::string& queueFolder, const TLogRecord& record, std::string* error = nullptr);

// True when the folder holds a record waiting to be written.
bool LogQueueHasRecords(const std::string& queueFolder);

// Under the lock: appends every queued record through `appender`, oldest first, removing its file,
// and hands each record written (with its serial) to `written`. Stops at the first failed append
// and leaves the rest queued; false then, with `error` set. A damaged queue file (not one record
// long) is set aside as ".bad" and never retried.
bool DrainLogQueue(const std::string& queueFolder, TLogBookAppender& appender,
                   const std::function<void(const TLogRecord&)>& written, std::string* error = nullptr);

}  // namespace kx
