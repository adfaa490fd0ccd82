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

namespace {

constexpr size_t kDescriptionChars = 63;

}  // namespace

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

TDescriptionWrite WriteDocumentDescription(const std::string& path, const std::string& text,
                                           const std::string& tempFolder, const TDescriptionCalls& calls,
                                           std::string* error) {
  std::error_code failure;
  const fs::file_time_type time = fs::last_write_time(path, failure);
  if (failure) return TDescriptionWrite::kNoTime;
  const std::string description = CutToChars(text, kDescriptionChars);
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return TDescriptionWrite::kFailed;
  };
  if (kx::LowerAscii(fs::path(path).extension().string()) != ".pdf") {
    const int32_t result = calls.setDescription(path.c_str(), description.c_str());
    if (result != 0) return fail("SetDescription " + std::to_string(result));
  } else {
    fs::create_directories(tempFolder, failure);
    const std::string work = kx::CreateUniqueFolder(tempFolder, "." + kx::ExtractFileNameNoExt(path) + "-");
    if (work.empty()) return fail("cannot create a folder in " + tempFolder);
    const std::string tiff = work + kx::ExtractFileNameNoExt(path) + ".tif";
    const std::string pdf = kx::CreateUniqueTemporary(kx::ExtractFilePath(path), "." + kx::ExtractFileNameNoExt(path) + "-", ".pdf");
    int32_t result = pdf.empty() ? -3 : calls.glue(tiff.c_str(), path.c_str(), description.c_str());
    std::string why;
    if (pdf.empty()) why = "cannot create a file beside " + path;
    else if ((result & 0xFFFF) != 0) why = "GlueFaxsExEx " + std::to_string(static_cast<int16_t>(result & 0xFFFF));
    else if ((result = calls.tiff2Pdf(pdf.c_str(), tiff.c_str(), description.c_str())) != 0)
      why = "Tiff2Pdf " + std::to_string(result);
    else {
      fs::permissions(pdf, fs::status(path, failure).permissions(), failure);
      if (!kx::RenameOver(pdf, path, &why)) result = -1;
    }
    fs::remove_all(work, failure);
    if (!why.empty()) {
      if (!pdf.empty()) fs::remove(pdf, failure);
      return fail(why);
    }
  }
  fs::last_write_time(path, time, failure);
  return TDescriptionWrite::kWritten;
}

}  // namespace logbook
