/*
 * Counts the records of the log book and rewrites a wrapped one in time order, leaving out the
 * oldest when a limit asks for it. Both functions treat a missing book as nothing to do and take
 * the log book lock before they look at its contents.
 */
#include "movrafax/settings/pages/log_book_truncation.h"

#include <filesystem>

#include "client/common/log_book_file.h"
#include "client/common/log_lock.h"
#include "client/common/main_ini.h"
#include "client/common/paths.h"
#include "client/common/record_file.h"

namespace movrafax {

namespace {

bool ServiceLock() { return kx::IsServiceMode(kx::WinVersion, kx::MainIni.get()); }

}  // namespace

int64_t LogBookRecordCount(const std::string& dataPath) {
  const std::string path = kx::LogBookPath(dataPath);
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return 0;
  auto lock = kx::LockLogBook(ServiceLock());
  if (!lock) return -1;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return -1;
  // The header takes the room of one record, so a file of 101 record sizes holds 100. An
  // incomplete record at the end is not counted.
  const int64_t records = static_cast<int64_t>(size / kLogRecordSize);
  return records > 0 ? records - 1 : 0;
}

TTruncateResult TruncateLogBook(const std::string& dataPath, int32_t keep, std::string* error, int waitMs) {
  const std::string path = kx::LogBookPath(dataPath);
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return TTruncateResult::Unchanged;
  std::string why;
  auto lock = kx::LockLogBook(ServiceLock(), waitMs, &why);
  if (!lock) {
    if (error) *error = "the log book is locked by another program: " + why;
    return TTruncateResult::Failed;
  }
  kx::TLogBookImage image;
  if (!kx::ReadLogBook(path, image, &why)) {
    if (error) *error = why;
    return TTruncateResult::Failed;
  }
  const int64_t size = static_cast<int64_t>(image.records.size()) + 1;
  const int64_t next = image.header.NextSlot;
  if (next >= size) return TTruncateResult::Unchanged;
  // size counts the header's slot too: with 101 slots and keep 30, the oldest 70 of 100 records
  // are dropped. A keep of -1 or 0 drops none.
  const int64_t drop = keep > 0 && keep < size - 1 ? size - keep - 1 : 0;
  if (next <= 1 && drop == 0) return TTruncateResult::Unchanged;
  std::vector<TLogRecord> kept;
  kept.reserve(static_cast<size_t>(size - 1 - drop));
  int64_t skipped = 0;
  for (int64_t slot : kx::RingOrder(image.header, size - 1)) {
    if (skipped++ < drop) continue;
    // Slots count from 1 after the header, while the vector counts from 0.
    kept.push_back(image.records[static_cast<size_t>(slot - 1)]);
  }
  TLogBookHeader header = image.header;
  header.NextSlot = 1;
  const std::string temp = dataPath + "Temp/logbook.mlg";
  std::filesystem::create_directories(dataPath + "Temp", ec);
  // The new file takes over the old one's permissions. If they cannot be read, -1 is passed
  // instead.
  const auto mode = std::filesystem::status(path, ec).permissions();
  if (!kx::ReplaceFileAtomically(temp, kx::LogBookBytes(header, kept), &why, ec ? -1 : static_cast<int>(mode)) ||
      !kx::RenameOver(temp, path, &why)) {
    if (error) *error = why;
    std::filesystem::remove(temp, ec);
    return TTruncateResult::Failed;
  }
  return TTruncateResult::Done;
}

}  // namespace movrafax
