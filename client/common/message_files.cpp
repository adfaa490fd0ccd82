#include "client/common/message_files.h"

#include "client/common/file_kinds.h"
#include "client/common/main_ini.h"
#include "client/common/paths.h"
#include "client/common/text_utils.h"
#include "platform/binder/binder.h"

namespace kx {

TDocumentExports DocumentExports;

bool BindDocumentExports(const platform::SharedLibrary& kxcore32) {
  DocumentExports.GetDescription = kxcore32.Bind<std::remove_pointer_t<decltype(DocumentExports.GetDescription)>>("GetDescription");
  DocumentExports.GetFaxInfo = kxcore32.Bind<std::remove_pointer_t<decltype(DocumentExports.GetFaxInfo)>>("GetFaxInfo");
  return DocumentExports.GetDescription && DocumentExports.GetFaxInfo;
}

namespace {

bool ReadableFaxDocument(const std::string& file) {
  return DocumentExports.GetFaxInfo && static_cast<int16_t>(DocumentExports.GetFaxInfo(file.c_str()) & 0xFFFF) >= 0;
}

}  // namespace

std::string GetFileDescription(const std::string& file) {
  if (!DocumentExports.GetDescription || !FileExists(file)) return {};
  char text[FAX_DESCRIPTION_TEXT_BYTES + 1] = {};
  if (DocumentExports.GetDescription(file.c_str(), text) != 0) return {};
  return std::string(text, strnlen(text, FAX_DESCRIPTION_TEXT_BYTES));
}

bool GetFaxPageCountEx(const std::string& file, uint16_t& info) {
  if (!DocumentExports.GetFaxInfo) return false;
  uint32_t packed = static_cast<uint32_t>(DocumentExports.GetFaxInfo(file.c_str()));
  if (static_cast<int16_t>(packed & 0xFFFF) < 0) return false;
  info = static_cast<uint16_t>(packed >> 16);
  return true;
}

int GetFaxPageCount(const std::string& file) {
  uint16_t info = 0;
  return GetFaxPageCountEx(file, info) ? (info & 0xFF) : 0;
}

bool IsMessageFile(const std::string& file) {
  std::string name = LowerAscii(file);
  for (std::string_view ext : kMessageExtensions) {
    if (name.find("." + std::string(ext)) == std::string::npos) continue;
    if (ext == "tif" || ext == "pdf") return ReadableFaxDocument(file);
    return true;
  }
  return false;
}

bool IsSendableFile(const std::string& file, const TIniFile* settings) {
  return IsMessageFile(file) || (IsTextFile(file) && IsTTSTestOn(settings));
}

}  // namespace kx
