/*
 * Places message files by copy or rename and corrects the log book's paths afterwards. The folder
 * functions build the target path and pass it to PlaceMessageFile, which makes up to two attempts
 * through PlaceOnce and asks about an existing target in between. RewriteLogBookPath is a separate
 * step that the caller takes after a successful move. Failures come back in the result structs,
 * and no window is opened here.
 */
#include "kxmanager/message_transfer.h"

#include <QString>

#include <filesystem>
#include <optional>

#include "client/common/file_delete.h"
#include "client/common/log_book_file.h"
#include "client/common/file_kinds.h"
#include "client/common/log_lock.h"
#include "client/common/paths.h"
#include "client/common/record_file.h"
#include "client/common/short_string.h"
#include "client/common/text_utils.h"
#include "shared_records/logbook_record.h"
#include "platform/codepage/codepage.h"

namespace kxmanager {

namespace fs = std::filesystem;

namespace {

// Compares as Unicode text, so Cyrillic letters match in either case too. The paths are not
// resolved: two spellings of one file count as different.
bool SamePath(const std::string& a, const std::string& b) {
  return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

TFileOpResult Failed(std::string error) {
  TFileOpResult r;
  r.error = std::move(error);
  return r;
}

// One attempt to place the file; `exists` tells that the target was in the way.
bool PlaceOnce(const std::string& source, const std::string& target, bool move, bool& exists, std::string& error) {
  exists = false;
  if (!move) return kx::CopyFileExclusive(source, target, &exists, &error);
  if (kx::RenameNoReplace(source, target, &exists, &error)) return true;
  // An existing target is the caller's question to settle; copying would only meet the same file.
  if (exists) return false;
  // Another file system: a synced copy first, the source goes only once the copy is whole.
  std::string copyError;
  if (!kx::CopyFileExclusive(source, target, &exists, &copyError)) {
    // Keeps both reasons, the rename's and the copy's, in one message.
    if (!exists) error += "; " + copyError;
    return false;
  }
  std::error_code removal;
  if (!fs::remove(source, removal)) {
    // With the source still there, the new copy is taken away again, so a failed move does not
    // leave the message in two places.
    fs::remove(target, removal);
    error = "cannot remove " + source;
    return false;
  }
  return true;
}

}  // namespace

TFileOpResult PlaceMessageFile(const std::string& source, const std::string& target, bool move,
                               const TAskReplace& askReplace) {
  // Must come before any attempt: the file would be found in its own way, and a Yes to replacing
  // would send it to the trash.
  if (SamePath(source, target)) return Failed("the file cannot be put onto itself");
  std::string error;
  bool exists = false;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (PlaceOnce(source, target, move, exists, error)) {
      TFileOpResult r;
      r.ok = true;
      return r;
    }
    // Only a target in the way of the first attempt leads to the question. If another file has
    // appeared there by the second, the call fails instead of asking again.
    if (!exists || attempt > 0) break;
    // Without a callback the answer counts as no, and the existing file stays.
    if (!askReplace || !askReplace(target)) {
      TFileOpResult r;
      r.cancelled = true;
      return r;
    }
    if (!kx::DeleteToRecycleBin(target, false)) return Failed("cannot move " + target + " to the trash");
  }
  return Failed(error);
}

TFileOpResult ShellCopyFile(const std::string& source, const std::string& folder, const TAskReplace& askReplace) {
  std::error_code made;
  // A failure here is not reported by itself; the placement that follows then fails and gives the
  // error.
  fs::create_directories(folder, made);
  return PlaceMessageFile(source, kx::IncludeTrailingBackslash(folder) + kx::ExtractFileName(source), false, askReplace);
}

TFileOpResult ShellMoveFile(const std::string& source, const std::string& folder, const TAskReplace& askReplace) {
  std::error_code made;
  fs::create_directories(folder, made);
  return PlaceMessageFile(source, kx::IncludeTrailingBackslash(folder) + kx::ExtractFileName(source), true, askReplace);
}

std::string CheckedNewName(const std::string& typed, const std::string& oldName) {
  // Keeps the file in its folder. A name such as "a..b" is refused as well.
  if (typed.empty() || typed.find('/') != std::string::npos || typed.find("..") != std::string::npos) return {};
  std::string name = typed;
  const std::string oldExt(kx::ExtractFileExt(oldName));
  // For an old name "x.tif", "scan" becomes "scan.tif" and "scan.pdf" becomes "scan.pdf.tif",
  // while "scan.TIF" stays as typed.
  if (!SamePath(std::string(kx::ExtractFileExt(name)), oldExt)) name += oldExt;
  return name;
}

TLogRewriteResult RewriteLogBookPath(const std::string& dataPath, const std::string& newPath,
                                     const std::string& oldPath, bool globalLock, int waitMs) {
  TLogRewriteResult result;
  const std::string logBook = kx::LogBookPath(dataPath);
  if (SamePath(newPath, oldPath) || !kx::FileExists(logBook)) return result;
  const std::string newBytes = platform::Utf8ToCp1251(newPath);
  // Counted in code page bytes, where a Cyrillic letter takes one and not two as in UTF-8. The
  // text must be shorter than the field, and the test comes before the lock, so a refusal leaves
  // the log book untouched.
  if (newBytes.size() >= sizeof(TLogRecord::FileName)) {
    result.ok = false;
    result.error = newPath + ": the name is too long for the log book";
    return result;
  }
  std::string lockError;
  // Held until the function returns. The record file is declared later and so is closed before the
  // lock is let go.
  std::optional<kx::TLogBookLock> lock = kx::LockLogBook(globalLock, waitMs, &lockError);
  if (!lock) {
    result.ok = false;
    result.error = lockError.empty() ? "the log book is locked" : lockError;
    return result;
  }
  kx::TRecordFile file(kLogRecordSize);
  if (!file.Open(logBook, kx::TRecordFile::Mode::ReadWrite)) {
    result.ok = false;
    result.error = file.Error();
    return result;
  }
  const int64_t count = file.Count();
  // Record 0 is the header, never a session.
  for (int64_t number = 1; number < count; ++number) {
    TLogRecord record;
    if (!file.Read(number, &record)) continue;
    // The stored name is brought to UTF-8 first, since SamePath reads its arguments as such.
    if (!SamePath(platform::Cp1251ToUtf8(kx::FieldText(record.FileName)), oldPath)) continue;
    kx::SetFieldText(record.FileName, newBytes);
    // A failed write does not stop the loop, so changed can be above 0 while ok is false; error
    // then holds the latest failure.
    if (file.Write(number, &record)) {
      ++result.changed;
    } else {
      result.ok = false;
      result.error = file.Error();
    }
  }
  if (!file.Sync()) {
    result.ok = false;
    result.error = file.Error();
  }
  return result;
}

}  // namespace kxmanager
