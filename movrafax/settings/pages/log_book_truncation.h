// Rewriting the log book when its limit is lowered or its kind changes: the kept records in time
// order, the newest `keep` of them, after a header whose next slot is 1, so that the writer
// appends after them again. All under the log book lock; the new book goes to Temp/logbook.mlg
// and replaces the old one in one rename, so a failure leaves the old book whole.
#pragma once

#include <stdint.h>

#include <string>

namespace movrafax {

enum class TTruncateResult { Done, Unchanged, Failed };

// `keep` -1: only put a wrapped ring in time order. `waitMs`: the longest wait for the lock.
TTruncateResult TruncateLogBook(const std::string& dataPath, int32_t keep, std::string* error, int waitMs = 10000);
// The records the log book holds (its header not counted), or -1 when it cannot be read.
int64_t LogBookRecordCount(const std::string& dataPath);

}  // namespace movrafax
