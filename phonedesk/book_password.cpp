/*
 * Changes a book's check string by building the whole new file in memory and handing it to the
 * given writer in one call. The header record supplies both the old and the new key, and every
 * later record is moved from one to the other. The book's lock is held from the first read to the
 * last file operation.
 */
#include "phonedesk/book_password.h"

#include <cstring>
#include <filesystem>

#include "client/common/paths.h"
#include "client/common/record_file.h"
#include "client/common/short_string.h"
#include "client/kxabon/book_files.h"

namespace phonedesk {

TWholeFileWriter ReplacingWriter() {
  return [](const std::string& path, std::string_view bytes, std::string* error) {
    return kx::ReplaceFileAtomically(path, bytes, error);
  };
}

bool ChangeBookPassword(const std::string& path, const std::string& check, TBookHeader* header, std::string* error,
                        const TWholeFileWriter& write) {
  kx::TBookLock lock;
  if (!lock.Acquire(path, error)) return false;
  std::string old;
  // An empty file or one with a partial record is refused; a lone header passes, and the loop
  // below then runs zero times.
  if (!kx::ReadWholeFile(path, old) || old.size() < kBookRecordSize || old.size() % kBookRecordSize != 0) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  TBookHeader changed;
  std::memcpy(&changed, old.data(), sizeof changed);
  // The key comes from the header, so the old one must be taken before the check string is
  // overwritten.
  const std::string oldKey = kx::BookKey(changed);
  std::memset(changed.PasswordCheck, 0, sizeof changed.PasswordCheck);
  kx::SetShortString(changed.PasswordCheck, check);
  const std::string newKey = kx::BookKey(changed);
  std::string rewritten = old;
  std::memcpy(rewritten.data(), &changed, sizeof changed);
  for (size_t at = kBookRecordSize; at < rewritten.size(); at += kBookRecordSize) {
    TAbonRecord record;
    std::memcpy(&record, rewritten.data() + at, sizeof record);
    kx::UnscrambleRecord(record, oldKey);
    kx::ScrambleRecord(record, newKey);
    std::memcpy(rewritten.data() + at, &record, sizeof record);
  }
  const std::string backup = kx::ChangeFileExt(path, ".bak");
  // The backup goes first, so if it fails the book is still untouched.
  if (check.empty() && !write(backup, old, error)) return false;
  if (!write(path, rewritten, error)) return false;
  if (!check.empty()) {
    // An older .bak may hold the records plain.
    std::error_code ignored;
    std::filesystem::remove(backup, ignored);
  }
  if (header) *header = changed;
  return true;
}

}  // namespace phonedesk
