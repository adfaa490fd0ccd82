#include "client/kxlib/log_book_writer.h"

#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#include "client/common/paths.h"
#include "platform/process/process.h"

namespace kx {

namespace {

constexpr int32_t kMostSerial = std::numeric_limits<int32_t>::max();

}  // namespace

void InitLogBookHeader(TLogBookHeader& header) {
  std::memset(&header, 0, sizeof header);
  header.NextSlot = 1;
}

int32_t TLogBookAppender::Fail(const std::string& what) {
  error_ = what + (file_.Error().empty() ? std::string() : ": " + file_.Error());
  return kReportWriteFailed;
}

int32_t TLogBookAppender::Open(const std::string& path, int32_t limit) {
  limit_ = limit;
  error_.clear();
  if (FileExists(path) || IsDirectory(path)) {
    if (!file_.Open(path, TRecordFile::Mode::ReadWrite)) {
      error_ = file_.Error();
      return -platform::WindowsErrorCode(file_.ErrorCode());
    }
    count_ = file_.Count();
    if (count_ < 0) return Fail("cannot size the log book");
    if (count_ > 0) {
      if (!file_.Read(0, &header_)) return Fail("cannot read the log book header");
      AdoptUnfinishedRecord();
      RebuildDisagreeingHeader();
      return 0;
    }
  } else {
    std::error_code ec;
    std::filesystem::create_directories(ExtractFilePath(path), ec);
    if (!file_.Open(path, TRecordFile::Mode::CreateNew)) {
      error_ = file_.Error();
      return kReportNotCreated;
    }
  }
  InitLogBookHeader(header_);
  if (!file_.Write(0, &header_)) return Fail("cannot write the log book header");
  count_ = 1;
  return 0;
}

// A writer that ended between writing its record and the header (killed, or the disk filled up)
// leaves a whole record whose serial is one above the header's, where it would put it: at the
// ring position or at the end. It is kept, and the header catches up, so that the serial is never
// given twice.
void TLogBookAppender::AdoptUnfinishedRecord() {
  if (count_ <= 1 || header_.LastSerial == kMostSerial) return;
  const int64_t last = count_ - 1;
  for (int64_t slot : {static_cast<int64_t>(header_.NextSlot), last}) {
    if (slot < 1 || slot > last) continue;
    TLogRecord record;
    if (!file_.Read(slot, &record) || record.Serial != header_.LastSerial + 1) continue;
    header_.LastSerial = record.Serial;
    header_.NextSlot = SlotAfter(slot);
    return;
  }
}

int32_t TLogBookAppender::SlotAfter(int64_t slot) const {
  int64_t ringLimit = limit_ < 1 ? 1 : limit_;
  bool wraps = limit_ != kLogBookUnlimited && slot + 1 > ringLimit;
  return slot == count_ - 1 || wraps ? 1 : static_cast<int32_t>(slot + 1);
}

// A damaged header (a negative last serial, or the last serial there is) or one that lags its
// records would give new records serials already given, negative ones or none at all. Such a
// header is rebuilt from the records: the newest of them is the last one given. A header ahead of
// its records is sound: the newest records were deleted, and their serials are not given again.
void TLogBookAppender::RebuildDisagreeingHeader() {
  const int64_t last = count_ - 1;
  const bool damaged = header_.LastSerial < 0 || header_.LastSerial == kMostSerial;
  if (!damaged) {
    if (last < 1) return;
    // The newest record stands before the slot to overwrite next in a full ring, else at the end.
    const int64_t newest = header_.NextSlot > 1 && header_.NextSlot <= last ? header_.NextSlot - 1 : last;
    TLogRecord record;
    if (file_.Read(newest, &record) && record.Serial == header_.LastSerial) return;
  }
  int32_t highest = 0;
  int64_t slotOfHighest = 0;
  for (int64_t slot = 1; slot <= last; ++slot) {
    TLogRecord record;
    if (!file_.Read(slot, &record)) break;
    if (record.Serial > highest) {
      highest = record.Serial;
      slotOfHighest = slot;
    }
  }
  if (!damaged && highest <= header_.LastSerial) return;
  header_.LastSerial = highest;
  header_.NextSlot = slotOfHighest == 0 ? 1 : SlotAfter(slotOfHighest);
}

int32_t TLogBookAppender::Append(TLogRecord& record) {
  if (!file_.IsOpen()) return Fail("the log book is not open");
  if (header_.LastSerial == kMostSerial) {
    error_ = "the log book has used up its serial numbers";
    return kReportWriteFailed;
  }
  // A limit of 0 (or below, other than unlimited) keeps one record.
  int64_t limit = limit_ == kLogBookUnlimited ? -1 : (limit_ < 1 ? 1 : limit_);
  int64_t position;
  if (limit == -1 || limit > count_ - 1) {
    header_.NextSlot = 1;
    position = count_;
  } else {
    if (header_.NextSlot < 1 || header_.NextSlot > count_ - 1) header_.NextSlot = 1;
    position = header_.NextSlot;
    ++header_.NextSlot;
    if (header_.NextSlot > limit) header_.NextSlot = 1;
  }
  record.Serial = header_.LastSerial + 1;
  if (!file_.Write(position, &record)) return Fail("cannot write the record");
  header_.LastSerial = record.Serial;
  if (position == count_) ++count_;
  // A session's record outlives a power cut once the session has ended. Written again, a record
  // whose header did not follow would be in the log book twice.
  if (!file_.Write(0, &header_)) Fail("cannot write the log book header");
  else if (!file_.Sync()) Fail("cannot flush the log book");
  return record.Serial;
}

int32_t AppendLogRecord(TLogRecord& record, int32_t limit, const std::string& path, std::string* error) {
  TLogBookAppender appender;
  int32_t result = appender.Open(path, limit);
  if (result == 0) result = appender.Append(record);
  if (result < 0 && error) *error = appender.Error();
  return result;
}

}  // namespace kx
