// Reading the log book file whole and walking its ring. The caller holds the log book lock.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "shared_records/logbook_record.h"

namespace kx {

struct TLogBookImage {
  TLogBookHeader header {};
  std::vector<TLogRecord> records;  // records[0] is record 1 of the file
};

// False when the file cannot be read; a file shorter than one record reads as a zero header and
// no records (a trailing partial record is ignored).
bool ReadLogBook(const std::string& path, TLogBookImage& image, std::string* error = nullptr);
// The file bytes of a header followed by records.
std::string LogBookBytes(const TLogBookHeader& header, const std::vector<TLogRecord>& records);

// Record numbers (1-based) oldest first: NextSlot to the last record, then 1 to NextSlot - 1. A
// NextSlot outside the file counts as 1.
std::vector<int64_t> RingOrder(const TLogBookHeader& header, int64_t recordCount);

// The log book of a data folder: Service/logbook.mlg.
std::string LogBookPath(const std::string& dataPath);
std::string ServiceFolder(const std::string& dataPath);

}  // namespace kx
