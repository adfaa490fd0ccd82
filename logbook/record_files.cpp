#include "logbook/record_files.h"

#include <cstring>
#include <filesystem>

#include "client/common/paths.h"
#include "client/common/record_file.h"
#include "client/common/short_string.h"
#include "client/common/text_utils.h"
#include "platform/codepage/codepage.h"

namespace logbook {

namespace fs = std::filesystem;

std::string CutToChars(const std::string& text, size_t maxChars) {
  size_t chars = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (chars == maxChars) return text.substr(0, i);
    ++chars;
  }
  return text;
}

bool MayEraseFile(const TLogRecord& record, const TViewerMode& mode, TLogBookAccess& access) {
  const std::string file = RecordFile(record);
  if (file.empty() || (record.Flags & kLogFlagMarkS)) return false;
  if (mode.client && record.UserId != mode.OwnUserId()) return false;
  const std::string lower = kx::LowerAscii(file);
  if (lower.find("/demo.kxf") != std::string::npos || lower.find("/demo.tif") != std::string::npos) return false;
  return access.FileExistsCached(file);
}

TFileRenameResult RenameMessageFile(const TLogBookAccess& access, const std::string& oldPath, const std::string& newPath) {
  TFileRenameResult result;
  if (newPath.empty() || newPath == oldPath || !kx::IsDirectory(kx::ExtractFilePath(newPath))) return result;
  const std::string oldBytes = platform::Utf8ToCp1251(oldPath);
  const std::string newBytes = platform::Utf8ToCp1251(newPath);
  if (newBytes.size() >= sizeof(TLogRecord::FileName)) {
    result.outcome = TFileRename::kFailed;
    return result;
  }
  std::optional<kx::TLogBookLock> held = access.Lock();
  if (!held) {
    result.outcome = TFileRename::kFailed;
    return result;
  }
  bool exists = false;
  if (!kx::RenameNoReplace(oldPath, newPath, &exists)) {
    result.outcome = exists ? TFileRename::kExists : TFileRename::kFailed;
    return result;
  }
  result.outcome = TFileRename::kRenamed;
  kx::TRecordFile file(kLogRecordSize);
  if (!file.Open(access.LogPath, kx::TRecordFile::Mode::ReadWrite)) return result;
  const int64_t count = file.Count();
  for (int64_t number = 1; number < count; ++number) {
    TLogRecord record;
    if (!file.Read(number, &record) || kx::FieldText(record.FileName) != oldBytes) continue;
    kx::SetFieldText(record.FileName, newBytes);
    if (file.Write(number, &record)) ++result.recordsChanged;
  }
  file.Sync();
  return result;
}


}  // namespace logbook
