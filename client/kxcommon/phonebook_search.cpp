/*
 * Looks up a caller's number by its trailing digits, first in the service lists and then, in a
 * general search, in the phone books. SearchAbonentIn cuts the number out of the text and runs
 * SearchPass, which hands the files one by one to SearchBook. TSearchState is carried from file to
 * file: the first tail match is remembered, after which only an exact match counts, and that ends
 * the search. SearchPhoneInBook applies the same entry matching to a single book.
 */
#include "client/kxcommon/phonebook_search.h"

#include <dirent.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <vector>

#include "client/common/file_kinds.h"
#include "client/common/paths.h"
#include "client/common/record_file.h"
#include "client/common/short_string.h"
#include "client/common/text_utils.h"
#include "client/kxabon/book_files.h"

namespace kx {

namespace {

// The values are part of the returned codes, so they must not be renumbered: an exact match in the
// black list returns 10 + 1 = 11.
enum ListKind { kBookKind = 0, kBlackKind = 1, kWhiteKind = 2 };

// Holds two results side by side: the first* fields keep the earliest tail match as a fallback,
// while current and currentBook are returned only when found is set. firstKind serves both.
struct TSearchState {
  std::string callerDigits;
  bool callerWildcards = false;
  int32_t listMode = 0;
  std::string region;
  bool found = false;
  bool firstMatch = false;
  TAbonRecord firstEntry {};
  std::string firstBook;
  int firstKind = kBookKind;
  TAbonRecord current {};
  std::string currentBook;
  // Books read once per call: the 8 -> 7 retry reads them again.
  std::map<std::string, std::string> books;
};

// The entry's "?" matches any digit of a list search; the caller's "x" and "?" any digit of a
// book search.
bool CompareDigits(std::string_view entryDigits, std::string_view callerDigits, bool exact, bool callerWildcards,
                   int32_t listMode) {
  // An exact comparison needs the whole strings to be equal, and wildcards have no effect in it.
  if (exact) return entryDigits == callerDigits;
  // Only the shorter length is compared, from the right: entry 4951234567 matches caller
  // 74951234567 on ten digits, and entry 67 matches any caller ending in 67.
  size_t n = std::min(entryDigits.size(), callerDigits.size());
  if (n == 0) return false;
  const char* e = entryDigits.data() + entryDigits.size() - n;
  const char* c = callerDigits.data() + callerDigits.size() - n;
  for (size_t i = 0; i < n; ++i) {
    if (e[i] == c[i]) continue;
    if (listMode != 0 && e[i] == '?') continue;
    if (listMode == 0 && callerWildcards && (c[i] == 'x' || c[i] == '?')) continue;
    return false;
  }
  return true;
}

// Byte 0 holds the length. It is capped to the field, so a damaged length of 200 in a 16-byte
// field gives 15 characters. The view points into the record and is valid only as long as the
// record is.
std::string_view ShortStringView(const uint8_t* field, size_t size) {
  return std::string_view(reinterpret_cast<const char*>(field + 1), std::min<size_t>(field[0], size - 1));
}

template <size_t N>
std::string_view ShortStringView(const uint8_t (&field)[N]) {
  return ShortStringView(field, N);
}

// Country 7 and area 495 give 7495. The joined text is cut to 15 characters.
std::string AreaPrefix(const TAbonRecord& record) {
  return (ShortStringText(record.CountryCode) + ShortStringText(record.AreaCode)).substr(0, 15);
}

void AppendDigits(std::string_view text, std::string& digits) {
  for (char c : text)
    if ((c >= '0' && c <= '9') || c == '?' || c == 'x') digits.push_back(c);
}

// A field may list several numbers separated by semicolons, and one match is enough. With prefix
// 7495, the field 1234567;7654321 is tried as 74951234567 and then as 74957654321. An exact
// comparison leaves the prefix out, so the field itself must hold the full number. Without an area
// code the country code is not added either.
bool MatchField(const TAbonRecord& record, std::string_view field, bool exact, const TSearchState& state) {
  std::string prefix = exact || record.AreaCode[0] == 0 ? std::string() : AreaPrefix(record);
  std::string digits;
  digits.reserve(64);
  size_t start = 0;
  for (;;) {
    size_t semicolon = field.find(';', start);
    std::string_view piece = field.substr(start, semicolon == std::string_view::npos ? std::string_view::npos
                                                                                     : semicolon - start);
    digits.clear();
    AppendDigits(prefix, digits);
    AppendDigits(piece, digits);
    if (!digits.empty() &&
        CompareDigits(digits, state.callerDigits, exact, state.callerWildcards, state.listMode))
      return true;
    if (semicolon == std::string_view::npos) return false;
    start = semicolon + 1;
  }
}

bool MatchEntry(const TAbonRecord& record, bool exact, const TSearchState& state) {
  std::string_view phone = ShortStringView(record.Phone);
  bool matched = !phone.empty() && MatchField(record, phone, exact, state);
  if (!matched) {
    std::string_view fax = ShortStringView(record.Fax);
    matched = !fax.empty() && MatchField(record, fax, exact, state);
  }
  // The region only limits exact matches: with region 495 an entry of area 812 is rejected, while
  // an entry without an area code passes.
  if (matched && exact && !state.region.empty()) {
    std::string_view area = ShortStringView(record.AreaCode);
    if (!area.empty() && area != state.region) return false;
  }
  return matched;
}

// The subscriber records of an unprotected book, or nothing.
bool ReadBook(const std::string& path, std::string& bytes) {
  if (!ReadWholeFile(path, bytes) || bytes.size() < kBookRecordSize) return false;
  TBookHeader header;
  std::memcpy(&header, bytes.data(), sizeof header);
  return !IsProtectedBook(header);
}

void SearchBook(const std::string& path, bool exactFromStart, int kind, TSearchState& state) {
  auto cached = state.books.find(path);
  if (cached == state.books.end()) {
    std::string bytes;
    // An unreadable or protected book is remembered as empty, so a second pass does not open it
    // again.
    if (!ReadBook(path, bytes)) bytes.clear();
    cached = state.books.emplace(path, std::move(bytes)).first;
  }
  const std::string& bytes = cached->second;
  if (bytes.empty()) return;
  // The division drops an incomplete record at the end of the file.
  size_t records = bytes.size() / kBookRecordSize;
  bool lastMatched = false;
  // TAbonRecord is packed (alignment 1): entries are read where they lie and copied on a match.
  static_assert(alignof(TAbonRecord) == 1);
  // Record 0 is the header, so entries start at 1.
  for (size_t i = 1; i < records && !state.found; ++i) {
    const auto& entry = *reinterpret_cast<const TAbonRecord*>(bytes.data() + i * kBookRecordSize);
    // Worked out anew for each entry, because a tail match earlier in this book or in a previous
    // one switches the rest to exact comparison.
    bool exact = exactFromStart || state.firstMatch;
    lastMatched = MatchEntry(entry, exact, state);
    if (!lastMatched) continue;
    state.current = entry;
    if (exact) {
      state.found = true;
      break;
    }
    state.firstMatch = true;
    state.firstEntry = entry;
    state.firstBook = path;
    state.firstKind = kind;
    // The loop will not come back to this entry, so it is tested for an exact match at once.
    lastMatched = MatchEntry(entry, true, state);
    if (lastMatched) state.found = true;
  }
  // A tail match that is not exact has reset the flag, so it is set here only when the loop ended
  // on an exact match.
  if (lastMatched) state.currentBook = path;
}

// The folder must end in a separator, since names are appended to it directly. A missing folder
// gives an empty list.
std::vector<std::string> BookFiles(const std::string& folder) {
  std::vector<std::string> files;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return files;
  while (dirent* item = readdir(dir)) {
    std::string name = item->d_name;
    if (HasExtension(name, ".bkx") && FileExists(folder + name)) files.push_back(folder + name);
  }
  closedir(dir);
  // readdir promises no order, and the first match depends on it, so sorting keeps results
  // repeatable.
  std::sort(files.begin(), files.end());
  return files;
}

// Clears the match flags but keeps the books already read, so a second pass starts afresh without
// reading files again.
void SearchPass(const TSearchSettings& settings, TSearchState& state) {
  state.firstMatch = false;
  state.found = false;
  int filter = state.listMode == 1 || state.listMode == 2 ? state.listMode : settings.filterMode;
  std::array<int, 3> order = filter == 1   ? std::array<int, 3>{kBlackKind, kBookKind, kWhiteKind}
                             : filter == 2 ? std::array<int, 3>{kWhiteKind, kBookKind, kBlackKind}
                                           : std::array<int, 3>{kBookKind, kBlackKind, kWhiteKind};
  std::string service = ServiceBooksFolder(settings.dataPath);
  // A list search looks only at the first list of the order, which for modes 1 and 2 is the list
  // asked for.
  size_t lists = state.listMode == 0 ? order.size() : 1;
  for (size_t i = 0; i < lists && !state.found; ++i) {
    int kind = order[i];
    const char* name = kind == kBlackKind ? kBlackList : kind == kWhiteKind ? kWhiteList : kOneTouchList;
    std::string path = ResolvePathNoCase(ExcludeTrailingBackslash(service), name);
    if (!FileExists(path)) continue;
    // The black and white lists are compared exactly from the start, so they never supply the tail
    // match. The one-touch list may.
    SearchBook(path, kind != kBookKind, kind, state);
    // Replaces the kind left by an earlier tail match, which may have come from another list.
    if (state.found) state.firstKind = kind;
  }
  // A tail match alone does not stop a general search: the books may still hold an exact one.
  if (state.found || state.listMode != 0) return;
  for (const std::string& book : BookFiles(BooksFolder(settings.dataPath))) {
    SearchBook(book, false, kBookKind, state);
    if (state.found) {
      state.firstKind = kBookKind;
      return;
    }
  }
  if (!settings.isServer) return;
  for (const std::string& book : BookFiles(GlobalBooksFolder(settings.dataPath))) {
    SearchBook(book, false, kBookKind, state);
    if (state.found) {
      state.firstKind = kBookKind;
      return;
    }
  }
}

}  // namespace

std::string NumberDigits(std::string_view text) {
  std::string digits;
  for (char c : text)
    if ((c >= '0' && c <= '9') || c == '?' || c == 'x') digits.push_back(c);
  return digits;
}

int32_t SearchAbonentIn(const TSearchSettings& settings, std::string_view number, std::string& bookPath,
                        TAbonRecord& entry, int32_t listMode) {
  TSearchState state;
  state.listMode = listMode & ~8;
  state.region = settings.region;

  // The text "Name [7495:12]" is cut to "7495:12]" at the opening bracket, to "7495:12" at the
  // closing one and to "7495" at the colon. A colon in first place is ignored, since cutting there
  // would leave nothing.
  std::string_view text = number;
  size_t open = text.find('[');
  if (open != std::string_view::npos) text = text.substr(open + 1);
  size_t close = text.find(']');
  if (close != std::string_view::npos) text = text.substr(0, close);
  size_t colon = text.find(':');
  if (colon != std::string_view::npos && colon > 0) text = text.substr(0, colon);
  state.callerDigits = NumberDigits(text);
  if (state.callerDigits.empty()) return kSearchNoMatch;
  auto wildcards = std::count_if(state.callerDigits.begin(), state.callerDigits.end(),
                                 [](char c) { return c == 'x' || c == '?'; });
  if (wildcards > 3) return kSearchNoMatch;
  state.callerWildcards = wildcards > 0;

  SearchPass(settings, state);
  // Without an exact match, 84951234567 is tried again as 74951234567. The new pass drops any tail
  // match of the first one.
  if (!state.found && !settings.international && state.callerDigits.size() == 11 &&
      state.callerDigits[0] == '8' && settings.country == "7") {
    state.callerDigits[0] = '7';
    SearchPass(settings, state);
  }

  if (state.found) {
    entry = state.current;
    bookPath = state.currentBook;
    return kSearchExactBook + state.firstKind;
  }
  if (state.firstMatch) {
    entry = state.firstEntry;
    bookPath = state.firstBook;
    return state.firstKind;
  }
  // A completed search without a match clears both outputs, unlike the early returns above.
  std::memset(&entry, 0, sizeof entry);
  bookPath.clear();
  return kSearchNoMatch;
}

// Compares by tail and returns the earliest matching record, whichever candidate it matched. The
// number takes precedence over the entry. With neither there are no candidates, and an empty
// number matches nothing, so both give -1.
int32_t SearchPhoneInBook(const char* number, const std::string& book, const TAbonRecord* entry) {
  std::string bytes;
  if (!ReadBook(book, bytes)) return -1;
  std::vector<std::string> candidates;
  if (number) {
    candidates.push_back(NumberDigits(number));
  } else if (entry) {
    std::string prefix = AreaPrefix(*entry);
    for (const std::string& field : {ShortStringText(entry->Fax), ShortStringText(entry->Phone)})
      if (!field.empty()) candidates.push_back(NumberDigits((prefix + field).substr(0, 142)));
  }
  size_t records = bytes.size() / kBookRecordSize;
  // The default state means no list mode, no region and no caller wildcards: an "x" in the number
  // matches only an "x".
  TSearchState state;
  TAbonRecord record;
  for (size_t i = 1; i < records; ++i) {
    std::memcpy(&record, bytes.data() + i * kBookRecordSize, kBookRecordSize);
    for (const std::string& digits : candidates) {
      state.callerDigits = digits;
      if (MatchEntry(record, false, state)) return static_cast<int32_t>(i);
    }
  }
  return -1;
}

}  // namespace kx
