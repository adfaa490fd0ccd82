#include "logbook/log_book_access.h"

#include <filesystem>
#include <system_error>

#include "client/common/date_time.h"
#include "client/common/file_kinds.h"
#include "client/common/log_book_file.h"
#include "client/common/log_texts.h"
#include "client/common/paths.h"
#include "client/common/record_file.h"
#include "client/common/short_string.h"
#include "client/kxlib/log_book_writer.h"
#include "platform/codepage/codepage.h"

namespace logbook {

namespace fs = std::filesystem;

std::string RecordFile(const TLogRecord& record) { return platform::Cp1251ToUtf8(kx::FieldText(record.FileName)); }

bool IsVoiceRecord(const TLogRecord& record) {
  const std::string file = RecordFile(record);
  return !kx::IsFaxDocumentFile(file) && (!file.empty() || record.Result > 60);
}

double RecordStart(const TLogRecord& record) {
  TLogDateTime start = record.Start;
  kx::NormalizeLogDateTime(start);
  return kx::EncodeDateTime(start.Year, start.Month, start.Day, start.Hour, start.Minute, start.Second);
}

std::string MainLogBookPath(const std::string& dataPath) {
  if (!kx::IsDirectory(kx::ServiceFolder(dataPath))) return kx::IncludeTrailingBackslash(dataPath) + kLogBookFileName;
  return kx::LogBookPath(dataPath);
}

bool CreateEmptyLogBook(const std::string& path) {
  kx::TRecordFile file(kLogRecordSize);
  if (!file.Open(path, kx::TRecordFile::Mode::CreateNew)) return false;
  TLogBookHeader header;
  kx::InitLogBookHeader(header);
  return file.Write(0, &header) && file.Sync();
}

int64_t LogFileAgeOf(const std::string& path) {
  std::error_code error;
  const auto time = fs::last_write_time(path, error);
  if (error) return 0;
  return static_cast<int64_t>(time.time_since_epoch().count());
}

std::optional<kx::TLogBookLock> TLogBookAccess::Lock() const { return kx::LockLogBook(Global, LockWaitMs); }

bool TLogBookAccess::ReadLogRecord(TLogRecord& record, int64_t number, bool lock) const {
  if (LogBusy || number < 1) return false;
  std::optional<kx::TLogBookLock> held;
  if (lock && !(held = Lock())) return false;
  kx::TRecordFile file(kLogRecordSize);
  return file.Open(LogPath, kx::TRecordFile::Mode::Read) && file.Read(number, &record);
}

bool TLogBookAccess::WriteLogRecord(const TLogRecord& record, int64_t number, bool lock) const {
  if (number < 1) return false;
  std::optional<kx::TLogBookLock> held;
  if (lock && !(held = Lock())) return false;
  kx::TRecordFile file(kLogRecordSize);
  TLogRecord stored;
  if (!file.Open(LogPath, kx::TRecordFile::Mode::ReadWrite) || !file.Read(number, &stored)) return false;
  if (stored.Serial != record.Serial) return false;
  return file.Write(number, &record);
}

int64_t TLogBookAccess::CountLogRecords(bool lock) const {
  std::optional<kx::TLogBookLock> held;
  if (lock && !(held = Lock())) return 0;
  kx::TRecordFile file(kLogRecordSize);
  if (!file.Open(LogPath, kx::TRecordFile::Mode::Read)) {
    std::error_code error;
    fs::permissions(LogPath, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, error);
    if (!file.Open(LogPath, kx::TRecordFile::Mode::Read)) return 0;
  }
  const int64_t count = file.Count();
  return count < 0 ? 0 : count;
}

bool TLogBookAccess::FileExistsCached(const std::string& path) {
  const std::string folder = kx::ExtractFilePath(path);
  if (folder.empty()) return kx::FileExists(path);
  for (const std::string& missing : missingFolders_)
    if (missing == folder) return false;
  if (kx::IsDirectory(folder)) return kx::FileExists(path);
  missingFolders_.push_back(folder);
  return false;
}

}  // namespace logbook
