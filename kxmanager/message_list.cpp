/*
 * Builds and orders the rows of the message list from a folder on disk. A filter kind becomes a
 * mask through FilterMask, EnumerateFolder keeps the files whose extension MaskMatches finds in
 * it, and SortShellItems then orders the result. SameListing tells whether two such results
 * differ, and the text functions turn an item's fields into what its columns show. The column
 * order is kept as text by a matching encoder and decoder. No state is held between calls.
 */
#include "kxmanager/message_list.h"

#include <QDateTime>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "client/common/file_kinds.h"
#include "client/common/text_utils.h"
#include "platform/lock/write_mark.h"

namespace kxmanager {

namespace {

namespace fs = std::filesystem;

// Needs only operator<, so it serves strings, times and sizes alike: 3 against 7 gives -1, equal
// values give 0.
template <typename T>
int Sign(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

std::string FilterMask(int32_t kind) {
  switch (kind) {
    case fkVoice: return std::string(kVoiceFileMask);
    case fkCoverPages: return "*.kxc";
    case fkStamps: return "*.bmp";
    case fkAllMessages: return std::string(kFaxFileMask) + ";" + std::string(kVoiceFileMask);
    case fkPdf: return "*.pdf";
    default: return std::string(kFaxFileMask);
  }
}

std::vector<int32_t> FilterBoxKinds(bool pictureMode) {
  if (pictureMode) return {fkStamps};
  return {fkFax, fkVoice, fkCoverPages, fkPdf, fkAllMessages};
}

int32_t FilterKindForExtension(std::string_view fileName) {
  // The fax mask is tried first and also holds .kxc and .pdf, so those files give fkFax rather
  // than their own kinds.
  if (MaskMatches(kFaxFileMask, fileName)) return fkFax;
  if (MaskMatches(kVoiceFileMask, fileName)) return fkVoice;
  return fkAllMessages;
}

bool MaskMatches(std::string_view mask, std::string_view fileName) {
  const std::string_view ext = kx::ExtractFileExt(fileName);
  if (ext.size() < 2) return false;
  size_t start = 0;
  // Takes the patterns one by one. For "A.TIF" and "*.kxf;*.qfx;*.tif" the starts are 0, 6 and 12;
  // the third pattern loses its star and equals ".TIF" without regard to case. After the last
  // pattern start passes the mask's size, which ends the loop.
  while (start <= mask.size()) {
    size_t end = mask.find(';', start);
    if (end == std::string_view::npos) end = mask.size();
    std::string_view pattern = mask.substr(start, end - start);
    if (pattern.starts_with("*")) pattern.remove_prefix(1);
    if (kx::SameText(pattern, ext)) return true;
    start = end + 1;
  }
  return false;
}

std::vector<TShellItem> EnumerateFolder(const std::string& folder, std::string_view mask) {
  std::vector<TShellItem> items;
  std::error_code error;
  // The error code forms do not throw: a folder that cannot be opened gives an empty list, and an
  // error on the way ends the list with the files found so far.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code statError;
    if (!it->is_regular_file(statError)) continue;
    const std::string name = it->path().filename().string();
    if (!MaskMatches(mask, name)) continue;
    const std::string path = it->path().string();
    if (platform::FileBeingWritten(path)) continue;
    TShellItem item;
    item.FileName = name;
    item.TypeName = std::string(kx::ExtractFileExt(name));
    const uintmax_t size = it->file_size(statError);
    const int32_t kb = statError ? 0 : static_cast<int32_t>(static_cast<uint32_t>(size) / 1024);
    // A file of 300 bytes divides to 0 and is listed as 1KB, and so is one whose size cannot be
    // read.
    item.SizeKB = kb == 0 ? 1 : kb;
    const auto written = it->last_write_time(statError);
    // Modified stays 0 when the time cannot be read; the file is still listed.
    if (!statError)
      item.Modified = std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(written));
    const fs::perms perms = it->status(statError).permissions();
    if (!statError && (perms & fs::perms::owner_write) == fs::perms::none) item.Attributes |= kAttrReadOnly;
    if (name.starts_with(".")) item.Attributes |= kAttrHidden;
    items.push_back(std::move(item));
  }
  return items;
}

bool SameListing(const std::vector<TShellItem>& a, const std::vector<TShellItem>& b) {
  // ThumbIndex is left out, as it is no detail of the file, and TypeName follows from the name.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const TShellItem& x, const TShellItem& y) {
    return x.FileName == y.FileName && x.SizeKB == y.SizeKB && x.Modified == y.Modified && x.Attributes == y.Attributes;
  });
}

int CompareShellItems(const TShellItem& a, const TShellItem& b, int sortType, int direction) {
  int r = 0;
  switch (sortType) {
    case 0: r = Sign(a.FileName, b.FileName); break;
    case 1: r = Sign(a.Modified, b.Modified); break;
    case 2: r = Sign(a.SizeKB, b.SizeKB); break;
    case 3: r = Sign(a.TypeName, b.TypeName); break;
    default: return 0;
  }
  return r * direction;
}

void SortShellItems(std::vector<TShellItem>& items, int sortType, int direction) {
  // Items that compare equal keep their order, in either direction. An unknown sort type makes all
  // items equal and so moves nothing.
  std::stable_sort(items.begin(), items.end(), [&](const TShellItem& a, const TShellItem& b) {
    return CompareShellItems(a, b, sortType, direction) < 0;
  });
}

std::string SizeText(const TShellItem& item) { return std::to_string(item.SizeKB) + "KB"; }

std::string AttributeText(const TShellItem& item) {
  std::string text;
  if (item.Attributes & kAttrReadOnly) text += "R";
  if (item.Attributes & kAttrHidden) text += "H";
  return text;
}

std::string DateText(std::time_t t) { return QDateTime::fromSecsSinceEpoch(t).toString("dd.MM.yyyy").toStdString(); }
std::string TimeText(std::time_t t) { return QDateTime::fromSecsSinceEpoch(t).toString("HH:mm:ss").toStdString(); }

int FileKindOf(std::string_view fileName) {
  // The position gives the kind, so the order is fixed: ".bmp" at index 4 is kind 5, which the
  // drop code tests for pictures.
  static constexpr std::string_view kKinds[] = {".kxf", ".qfx", ".tif", ".kxc", ".bmp", ".wav", ".mix", ".pdf"};
  const std::string_view ext = kx::ExtractFileExt(fileName);
  for (size_t i = 0; i < std::size(kKinds); ++i)
    if (kx::SameText(ext, kKinds[i])) return static_cast<int>(i) + 1;
  return -1;
}

int FindShellItem(const std::vector<TShellItem>& items, std::string_view name) {
  for (size_t i = 0; i < items.size(); ++i)
    if (kx::SameText(items[i].FileName, name)) return static_cast<int>(i);
  return -1;
}

std::string EncodeColumnsOrder(const std::array<int, 5>& order) {
  std::string text;
  // Column 2 becomes "CAAA", lowest byte first, so five columns give 20 letters.
  for (int column : order)
    for (int b = 0; b < 4; ++b) text += static_cast<char>('A' + ((static_cast<uint32_t>(column) >> (8 * b)) & 0xFF));
  return text;
}

std::array<int, 5> DecodeColumnsOrder(std::string_view text) {
  const std::array<int, 5> standard = {0, 1, 2, 3, 4};
  // Any defect gives the whole standard order, never a partly decoded one.
  if (text.size() != 20) return standard;
  std::array<int, 5> order{};
  std::array<bool, 5> seen{};
  for (size_t i = 0; i < 5; ++i) {
    uint32_t column = 0;
    for (size_t b = 0; b < 4; ++b) {
      // The unsigned cast keeps bytes above 127 from turning negative. A character before 'A',
      // such as '0' (48 - 65 = -17), is refused.
      const int byte = static_cast<unsigned char>(text[i * 4 + b]) - 'A';
      if (byte < 0 || byte > 255) return standard;
      column |= static_cast<uint32_t>(byte) << (8 * b);
    }
    // The range is tested first, because column indexes seen. Five different values below 5 must
    // then be each column once.
    if (column > 4 || seen[column]) return standard;
    seen[column] = true;
    order[i] = static_cast<int>(column);
  }
  return order;
}

}  // namespace kxmanager
