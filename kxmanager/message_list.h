// The message list's model: the files of the listed folder that the filter's mask takes (by the
// file's real extension), their details, their sort order, and the filter kinds. A file that the
// engine is still writing is left out until it is complete. Plain functions, no window.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace kxmanager {

inline constexpr std::string_view kFaxFileMask = "*.kxf;*.qfx;*.tif;*.kxc;*.pdf";
inline constexpr std::string_view kVoiceFileMask = "*.wav;*.mix";

// The filter box's kinds.
enum TFilterKind : int32_t {
  fkFax = 0,
  fkVoice = 1,
  fkCoverPages = 2,
  fkStamps = 3,
  fkAllMessages = 4,
  fkPdf = 5,
};

// The mask of a kind; any other kind gives the fax mask.
std::string FilterMask(int32_t kind);
// The kinds of the filter box, in its order: only the stamps in picture mode.
std::vector<int32_t> FilterBoxKinds(bool pictureMode);
// The kind a message opened from outside the list chooses by its extension (fax, voice, or all).
int32_t FilterKindForExtension(std::string_view fileName);

// True when the file's real extension (from its last dot, without regard to case) is one of the
// mask's patterns; a file without extension never matches.
bool MaskMatches(std::string_view mask, std::string_view fileName);

// One listed file.
struct TShellItem {
  std::string FileName;
  std::string TypeName;  // the extension with its dot, as the name has it
  int32_t SizeKB = 1;
  uint32_t Attributes = 0;
  std::time_t Modified = 0;
  int32_t ThumbIndex = -1;
};

// Attribute bits as the list shows them.
inline constexpr uint32_t kAttrReadOnly = 0x01;
inline constexpr uint32_t kAttrHidden = 0x02;

// The files of `folder` whose extension the mask takes, hidden ones included, without those
// being written; in no particular order.
std::vector<TShellItem> EnumerateFolder(const std::string& folder, std::string_view mask);

// Both list the same files with the same details in the same order.
bool SameListing(const std::vector<TShellItem>& a, const std::vector<TShellItem>& b);

// The sort order: 0 name, 1 modified, 2 size, 3 type (names and types byte-wise, case matters),
// times `direction` (+1 or -1); other sort types leave the order alone.
int CompareShellItems(const TShellItem& a, const TShellItem& b, int sortType, int direction);
void SortShellItems(std::vector<TShellItem>& items, int sortType, int direction);

// "12KB", and the attribute column ("R", "H", "RH").
std::string SizeText(const TShellItem& item);
std::string AttributeText(const TShellItem& item);
// A file time as the list, the status bar and the properties show it: "dd.MM.yyyy" and
// "HH:mm:ss", local time.
std::string DateText(std::time_t t);
std::string TimeText(std::time_t t);

// The kind of a message file by its real extension: 1 kxf, 2 qfx, 3 tif, 4 kxc, 5 bmp, 6 wav,
// 7 mix, 8 pdf; -1 for any other.
int FileKindOf(std::string_view fileName);

// The index of the item named `name` (case aside), or -1.
int FindShellItem(const std::vector<TShellItem>& items, std::string_view name);

// The display order of the list's five columns as [View] ColumnsOrder keeps it: each column
// index as four little-endian bytes, each byte written as the letter 'A' + the byte.
std::string EncodeColumnsOrder(const std::array<int, 5>& order);
// The order the text keeps; 0, 1, 2, 3, 4 when it does not give the five columns once each.
std::array<int, 5> DecodeColumnsOrder(std::string_view text);

}  // namespace kxmanager
