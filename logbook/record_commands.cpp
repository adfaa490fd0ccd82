#include "logbook/record_commands.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "client/common/abonent_names.h"
#include "client/common/file_kinds.h"
#include "client/common/log_texts.h"
#include "client/common/main_ini.h"
#include "client/common/paths.h"
#include "client/common/record_file.h"
#include "client/common/short_string.h"
#include "client/common/text_utils.h"
#include "logbook/log_book_access.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/data_folders.h"

namespace logbook {

namespace fs = std::filesystem;

namespace {

constexpr const char* kHandReceiveText = "Ручной прием";
constexpr int kSpeedDialPlaces = 8;

std::string Text(const char* field, size_t size) { return platform::Cp1251ToUtf8(std::string(field, strnlen(field, size))); }
template <size_t N>
std::string Text(const char (&field)[N]) {
  return Text(field, N);
}
// UTF-8 into a Windows-1251 field of `size` bytes, NUL-terminated.
void PutText(char* field, size_t size, const std::string& text, size_t maxChars) {
  const std::string bytes = platform::Utf8ToCp1251(text).substr(0, std::min(maxChars, size - 1));
  std::memset(field, 0, size);
  std::memcpy(field, bytes.data(), bytes.size());
}

}  // namespace

TOpenKind OpenKindOf(const std::string& path) {
  const std::string extension = kx::LowerAscii(fs::path(path).extension().string());
  if (extension == ".kxa") return TOpenKind::kScript;
  if (extension == ".txt") return TOpenKind::kText;
  return TOpenKind::kMessage;
}

std::vector<std::string> OpenCommand(TOpenKind kind, const std::string& programFolder, const std::string& path) {
  switch (kind) {
    case TOpenKind::kScript: return {kx::IncludeTrailingBackslash(programFolder) + "scripted", path};
    case TOpenKind::kText: return {"xdg-open", path};
    case TOpenKind::kMessage: break;
  }
  return {kx::IncludeTrailingBackslash(programFolder) + "kxmanager", path};
}

std::string SendFolder() {
  const std::string standard = platform::SubfolderPath(kx::DataPath, "OUT");
  return kx::IncludeTrailingBackslash(kx::ReadIniString("Send", "SendPath", standard));
}

std::string SendAgainFile(const TLogRecord& record, const std::string& sendFolder, std::string* error) {
  const std::string file = RecordFile(record);
  if (record.Flags & kLogFlagOutgoing) return file;
  std::error_code made;
  fs::create_directories(sendFolder, made);
  const std::string wanted = kx::IncludeTrailingBackslash(sendFolder) + kx::ExtractFileName(file);
  const fs::path name(wanted);
  const std::string base = (name.parent_path() / name.stem()).string();
  const std::string extension = name.extension().string();
  for (int n = 1; n <= 9999; ++n) {
    const std::string target = n == 1 ? wanted : base + " (" + std::to_string(n) + ")" + extension;
    bool exists = false;
    if (kx::CopyFileExclusive(file, target, &exists, error)) return target;
    if (!exists) return {};
  }
  if (error) *error = "no free name for " + wanted;
  return {};
}

std::string SendPhoneText(const std::string& phone) {
  return std::any_of(phone.begin(), phone.end(), [](char c) { return c >= '0' && c <= '9'; }) ? phone : std::string();
}

std::string BracketedText(const std::string& text) {
  const size_t open = text.find('[');
  const size_t close = open == std::string::npos ? std::string::npos : text.find(']', open + 1);
  if (close == std::string::npos) return text;
  return text.substr(open + 1, close - open - 1);
}

bool MayDial(const TLogRecord& record) {
  const std::string phone = Text(record.Phone);
  return !phone.empty() && phone != kHandReceiveText;
}

HeaderTime RecordHeaderTime(const TLogRecord& record) {
  TLogDateTime start = record.Start;
  kx::NormalizeLogDateTime(start);
  HeaderTime time {};
  time.year = start.Year;
  time.month = start.Month;
  time.day = start.Day;
  time.hour = start.Hour;
  time.minute = start.Minute;
  time.second = start.Second;
  return time;
}

HeaderParams MailHeaderParams(const TLogRecord& record) {
  HeaderParams params {};
  params.kind = kHeaderGivenAll;
  params.line = 1;
  PutText(params.addressee, sizeof params.addressee, Text(record.Addressee), 127);
  PutText(params.destination, sizeof params.destination, Text(record.Destination), 127);
  // The header is on: kxcore32's flag at this place switches the header line off when set.
  params.headerOff = 0;
  params.time = RecordHeaderTime(record);
  PutText(params.remoteNumber, sizeof params.remoteNumber, Text(record.Phone), 127);
  return params;
}

std::string MakeMailCopy(const std::string& file, const std::string& tempFolder, const HeaderParams& params,
                         const TAddHeaderFn& addHeader, std::string* error) {
  std::error_code made;
  fs::create_directories(tempFolder, made);
  const std::string work = kx::CreateUniqueFolder(tempFolder, ".mail-");
  if (work.empty()) {
    if (error) *error = "cannot create a folder in " + tempFolder;
    return {};
  }
  const std::string stamped = work + kx::ExtractFileName(file);
  std::string target;
  const int32_t result = addHeader(stamped.c_str(), file.c_str(), &params);
  if (result < 0) {
    if (error) *error = "the header line could not be added (" + std::to_string(result) + ")";
  } else {
    target = kx::RenameToUniqueName(stamped, kx::IncludeTrailingBackslash(tempFolder) + "@" + kx::ExtractFileName(file));
    if (target.empty() && error) *error = "no free name in " + tempFolder;
  }
  fs::remove_all(work, made);
  return target;
}

std::string OwnFaxNumber(const TLogRecord& record) {
  return kx::ReadIniString("User" + std::to_string(record.Line), "Phone", "");
}

void FillCoverValues(const TLogRecord& record, TRecordCoverValues& out) {
  out.addressee = Text(record.Addressee);
  out.destination = Text(record.Destination);
  out.sender = Text(record.Sender);
  out.ownFaxId = OwnFaxNumber(record);
  out.remoteNumber = Text(record.Phone);
  out.values = TCoverFieldValues {};
  out.values.addressee = out.addressee.c_str();
  out.values.destination = out.destination.c_str();
  out.values.sender = out.sender.c_str();
  out.values.ownFaxId = out.ownFaxId.c_str();
  out.values.pages = record.Pages;
  out.values.time = RecordHeaderTime(record);
  out.values.remoteNumber = out.remoteNumber.c_str();
}

void FillCoverMapping(TCoverPageMapping& block, const std::string& path, const TLogRecord& record) {
  std::memset(&block, 0, sizeof block);
  PutText(block.documentPath, sizeof block.documentPath, path, 255);
  PutText(block.addressee, sizeof block.addressee, Text(record.Addressee), 128);
  PutText(block.destination, sizeof block.destination, Text(record.Destination), 128);
  PutText(block.sender, sizeof block.sender, Text(record.Sender), 128);
  PutText(block.ownFaxNumber, sizeof block.ownFaxNumber, OwnFaxNumber(record), 128);
  block.pageCount = record.Pages;
  block.time = RecordHeaderTime(record);
  PutText(block.remoteFaxNumber, sizeof block.remoteFaxNumber, Text(record.Phone), 128);
}

TAbonRecord AbonentOfRecord(const TLogRecord& record) {
  TAbonRecord abonent {};
  kx::SetShortString(abonent.Company, platform::Utf8ToCp1251(Text(record.Destination)));
  kx::SetShortString(abonent.FirstName, platform::Utf8ToCp1251(Text(record.Addressee)));
  std::string country, area, number;
  kx::SplitPhoneNumber(BracketedText(Text(record.Phone)), country, area, number);
  kx::SetShortString(abonent.Fax, number);
  kx::SetShortString(abonent.Phone, number);
  kx::SetShortString(abonent.AreaCode, area);
  kx::SetShortString(abonent.CountryCode, country);
  return abonent;
}

int FreeSpeedDialPlace(const std::string& book) {
  kx::TRecordFile file(sizeof(TAbonRecord));
  if (!file.Open(book, kx::TRecordFile::Mode::Read)) return 0;
  for (int place = 1; place <= kSpeedDialPlaces && place < file.Count(); ++place) {
    TAbonRecord abonent {};
    if (!file.Read(place, &abonent)) return 0;
    if (kx::ShortStringText(abonent.Fax).empty() && kx::ShortStringText(abonent.Phone).empty()) return place;
  }
  return 0;
}

std::vector<std::string> PhoneBookNames(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    if (!entry.is_regular_file(error)) continue;
    const fs::path& path = entry.path();
    if (kx::LowerAscii(path.extension().string()) == ".bkx") names.push_back(path.stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<uint8_t> ShortStringPath(const std::string& path) {
  std::vector<uint8_t> bytes(256);
  kx::SetShortString(bytes.data(), bytes.size(), platform::Utf8ToCp1251(path));
  return bytes;
}

}  // namespace logbook
