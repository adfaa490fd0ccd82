/*
 * Reduces a list item to the text a search compares, and builds matching, book scans and duplicate
 * groups on that one value from SearchFieldValue. For a search of all books, OtherSearchBooks
 * supplies the paths and FindRecordsInBook scans one of them, appending to the caller's matches.
 * Replacement takes two steps: MatchNumberReplaceCriteria picks an item and sets flags, then
 * RewriteRecordNumbers uses the same mode and flags to change a plain record in memory. No book is
 * written here.
 */
#include "phonedesk/book_search.h"

#include <unordered_map>

#include "client/common/paths.h"
#include "client/common/short_string.h"
#include "client/common/text_utils.h"
#include "client/kxabon/book_files.h"
#include "platform/codepage/codepage.h"

namespace phonedesk {

namespace {

// Every code of the full number, whatever the user's own codes are.
const TListRules kFullNumbers;
constexpr int kFullFaxNumber = 10;
constexpr int kFullPhoneNumber = 11;

// An empty prefix matches nothing, so mode 0 without search digits selects no number. substr stops
// at the end of the text, so "12" simply compares unequal to "123".
bool BeginsWith(std::string_view text, std::string_view prefix) {
  return !prefix.empty() && !text.empty() && text.substr(0, prefix.size()) == prefix;
}

// The prefix replaced at the start of a number; false when the result would be empty or not fit.
template <size_t N>
bool ReplacePrefix(uint8_t (&field)[N], std::string_view oldPrefix, std::string_view newPrefix) {
  // The old prefix is cut by its length and not compared again, so the caller must already know
  // the number begins with it. Replacing "22" by "333" turns "2245" into "33345".
  const std::string number = kx::ShortStringText(field);
  const std::string changed = std::string(newPrefix) + number.substr(std::min(oldPrefix.size(), number.size()));
  // One byte of the field holds the length, which leaves N - 1 for characters.
  if (changed.empty() || changed.size() > N - 1 || changed == number) return false;
  kx::SetShortString(field, changed);
  return true;
}

}  // namespace

std::string DigitsOnly(std::string_view text) {
  std::string digits;
  for (char c : text)
    if (c >= '0' && c <= '9') digits += c;
  return digits;
}

std::string SearchFieldValue(const TAbItem& item, int field) {
  switch (field) {
    case sfCompany: return item.Company;
    case sfLastName: return item.LastName;
    case sfFirstName: return item.FirstName;
    case sfAreaCode: return item.AreaCode;
    // The digits run across the codes and the number: with country 7, area 495 and fax 123-45-67,
    // the text "4951" is found in "74951234567".
    case sfFax: return DigitsOnly(FormatItemNumber(item, kFullFaxNumber, kFullNumbers));
    case sfPhone: return DigitsOnly(FormatItemNumber(item, kFullPhoneNumber, kFullNumbers));
    case sfTitle: return item.Title;
    case sfNotes: return item.Notes;
    default: return {};
  }
}

// An empty text is found at position 0 of any value, so it matches everything unless the whole
// field is compared.
bool TextMatches(std::string_view value, std::string_view text, bool caseSensitive, bool wholeField) {
  if (caseSensitive) return wholeField ? value == text : value.find(text) != std::string_view::npos;
  const std::string upperValue = platform::Cp1251UpperText(value);
  const std::string upperText = platform::Cp1251UpperText(text);
  return wholeField ? upperValue == upperText : upperValue.find(upperText) != std::string::npos;
}

bool ItemMatches(const TAbItem& item, const TSearchQuery& query) {
  return TextMatches(SearchFieldValue(item, query.field), query.text, query.caseSensitive, query.wholeField);
}

std::vector<std::string> OtherSearchBooks(const TBookFolders& folders, const std::string& shownBook) {
  std::vector<std::string> books;
  // For kind 0 the number is the record count without the header, so books holding only a header
  // are left out.
  for (const TBookFileEntry& entry : ListBookFiles(folders, 0))
    if (entry.number > 0) books.push_back(entry.path);
  for (const std::string* list : {&folders.oneTouch, &folders.blackList, &folders.whiteList})
    if (kx::FileExists(*list)) books.push_back(*list);
  // Paths are compared byte for byte, so shownBook must be spelled as the folder paths spell it.
  std::erase_if(books, [&](const std::string& book) { return book == shownBook; });
  return books;
}

// Matches are appended and never cleared, so one vector can gather several books; recordNo alone
// does not tell which book it came from. The header is read first because the key that unscrambles
// the records comes from it.
bool FindRecordsInBook(const std::string& path, const TSearchQuery& query, std::vector<TBookMatch>& matches) {
  TBookHeader header;
  if (!kx::ReadBookRecord(path, 0, &header)) return false;
  return ReadBookBlocks(path, false, kx::BookKey(header), [&](const TAbonRecord& record, int32_t recordNo) {
           TAbItem item = ItemFromRecord(record, recordNo);
           // The details are filled in only when the notes are searched, which spares the work for
           // the other fields.
           if (query.field == sfNotes) FillItemDetails(item, record);
           if (ItemMatches(item, query)) matches.push_back({recordNo, record});
         }) >= 0;
}

std::vector<TDuplicateGroup> FindDuplicateGroups(const std::vector<TAbItem>& items, int kind) {
  // Grouped by the digits alone: numbers written apart ("111-22", "11122") sort apart, with
  // other numbers between them, yet are one number.
  std::vector<TDuplicateGroup> groups;
  // Maps the digits to an index in groups. The indexes hold only until the erase at the end shifts
  // the groups.
  std::unordered_map<std::string, size_t> groupOf;
  for (size_t i = 0; i < items.size(); ++i) {
    const std::string& number = kind == 0 ? items[i].Fax : items[i].Phone;
    // The stored number is tested, not its digits with the codes: otherwise all records without a
    // number in one area would share the same codes and form a group.
    if (number.empty()) continue;
    const std::string digits = SearchFieldValue(items[i], kind == 0 ? sfFax : sfPhone);
    // groups.size() is the index the next new group will get. For "111-22", "333", "11122" with
    // equal codes, positions 0 and 2 share group 0, and the single 333 is dropped below.
    const auto [it, added] = groupOf.try_emplace(digits, groups.size());
    if (added) groups.emplace_back();
    groups[it->second].positions.push_back(static_cast<int>(i));
  }
  std::erase_if(groups, [](const TDuplicateGroup& group) { return group.positions.size() < 2; });
  return groups;
}

bool MatchNumberReplaceCriteria(const TAbItem& item, int mode, const TReplaceInputs& in, int16_t& flags) {
  flags = 0;
  if (item.CountryCode != in.filterCountry) return false;
  switch (mode) {
    case 0:
      if (item.AreaCode != in.filterArea) return false;
      // With search digits "22", fax "2245" and telephone "3311" the flags become 1, so only the
      // fax is rewritten later.
      if (BeginsWith(item.Fax, in.searchDigits)) flags |= 1;
      if (BeginsWith(item.Phone, in.searchDigits)) flags |= 2;
      return flags != 0;
    case 1:
      if (item.AreaCode != in.filterArea) return false;
      flags = 3;
      return true;
    // The area filter is not looked at here: the country code alone selects the item.
    case 2:
    case 3:
      flags = 3;
      return true;
    default: return false;
  }
}

bool RewriteRecordNumbers(TAbonRecord& record, int mode, const TReplaceInputs& in, int16_t flags) {
  switch (mode) {
    case 0: {
      bool changed = false;
      // Each number is handled by itself, so one that does not fit stays while the other may still
      // change.
      if ((flags & 1) != 0) changed |= ReplacePrefix(record.Fax, in.searchDigits, in.replacementDigits);
      if ((flags & 2) != 0) changed |= ReplacePrefix(record.Phone, in.searchDigits, in.replacementDigits);
      return changed;
    }
    case 1: {
      const std::string area = kx::ShortStringText(record.AreaCode);
      // A code too long for the field is cut to fit. The comparison uses the cut text, so a code
      // that is the same after cutting counts as no change.
      const std::string changed = in.newArea.substr(0, sizeof record.AreaCode - 1);
      if (changed == area) return false;
      kx::SetShortString(record.AreaCode, changed);
      return true;
    }
    case 2: {
      const std::string country = kx::ShortStringText(record.CountryCode);
      const std::string changed = in.newCountry.substr(0, sizeof record.CountryCode - 1);
      if (changed == country) return false;
      kx::SetShortString(record.CountryCode, changed);
      return true;
    }
    // Area "495" with fax "1234567" gives fax "4951234567" and an empty area code. An empty number
    // stays empty and does not become a bare area code.
    case 3: {
      const std::string area = kx::ShortStringText(record.AreaCode);
      if (area.empty()) return false;
      const std::string fax = kx::ShortStringText(record.Fax), phone = kx::ShortStringText(record.Phone);
      // The area code leaves the record only when every number can take it in front.
      for (const std::string* number : {&fax, &phone})
        if (!number->empty() && area.size() + number->size() > sizeof record.Fax - 1) return false;
      if (!fax.empty()) kx::SetShortString(record.Fax, area + fax);
      if (!phone.empty()) kx::SetShortString(record.Phone, area + phone);
      kx::SetShortString(record.AreaCode, "");
      return true;
    }
    default: return false;
  }
}

// Outside the find page only the first button is enabled. On it both buttons need a text; pick
// mode disables Find, and Select works only for the current book (where 0).
TSearchButtons SearchButtonStates(int page, bool textEmpty, int where, bool pickMode) {
  if (page != spFind) return {true, false};
  return {!textEmpty && !pickMode, !textEmpty && where == 0};
}

}  // namespace phonedesk
