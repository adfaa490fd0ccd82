// What the search of the phone book decides, without a window: whether a record matches a text in
// one of its fields, the books a search of all books goes through and the matches it finds in
// each, the groups of records that share a fax or telephone number, and the rewrite of number
// parts that the replacement makes. Texts are Windows-1251, as the books hold them.
#pragma once

#include <stdint.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shared_records/book_records.h"
#include "phonedesk/book_store.h"
#include "phonedesk/list_items.h"

namespace phonedesk {

// The fields the search looks in, in the order of the dialog's choice.
enum TSearchField { sfCompany = 0, sfLastName, sfFirstName, sfAreaCode, sfFax, sfPhone, sfTitle, sfNotes };
inline constexpr int kSearchFieldCount = 8;

struct TSearchQuery {
  int field = sfCompany;
  std::string text;  // digits only for the fax and the telephone
  bool caseSensitive = false;
  bool wholeField = false;
};

// The characters '0'-'9' of a text, in order.
std::string DigitsOnly(std::string_view text);
// The value a field gives the search: the text as stored, or for the fax and the telephone the
// digits of the whole number (country code, area code and number run together).
std::string SearchFieldValue(const TAbItem& item, int field);
// The whole field equals the text, or the field contains it; without case sensitivity both are
// upper-cased first (Latin and Cyrillic letters).
bool TextMatches(std::string_view value, std::string_view text, bool caseSensitive, bool wholeField);
bool ItemMatches(const TAbItem& item, const TSearchQuery& query);

// The books a search of all books goes through besides the one shown: the books of the books
// folder, then the one-touch, black and white lists that exist.
std::vector<std::string> OtherSearchBooks(const TBookFolders& folders, const std::string& shownBook);

// One record a search found in a book.
struct TBookMatch {
  int32_t recordNo = 0;
  TAbonRecord record {};  // plain
};
// The records of the book at `path` that match, read block by block and unscrambled with the
// book's key. False when the book cannot be read.
bool FindRecordsInBook(const std::string& path, const TSearchQuery& query, std::vector<TBookMatch>& matches);

// A group of items that share one number: their positions in the list, in list order.
struct TDuplicateGroup {
  std::vector<int> positions;
};
// The groups (of two or more) of the items whose fax (kind 0) or telephone (kind 1) numbers have
// the same digits, empty numbers left out; in the order of each group's first item.
std::vector<TDuplicateGroup> FindDuplicateGroups(const std::vector<TAbItem>& items, int kind);

// The replacement of number parts: mode 0 the first digits of the fax and telephone numbers,
// 1 the area code, 2 the country code, 3 the area code merged into the numbers.
inline constexpr int kReplaceModeCount = 4;
struct TReplaceInputs {
  std::string searchDigits, replacementDigits;  // mode 0
  std::string filterCountry, filterArea;        // the records a mode applies to
  std::string newArea, newCountry;              // modes 1 and 2
};
// Whether an item meets the mode's criteria; for mode 0 `flags` says which numbers begin with
// the search digits (bit 0 the fax, bit 1 the telephone), for the other modes it is 3.
bool MatchNumberReplaceCriteria(const TAbItem& item, int mode, const TReplaceInputs& inputs, int16_t& flags);
// Rewrites the record's numbers as the mode says (mode 0 only in the numbers `flags` names).
// False when nothing changes. A number the rewrite would leave empty, or make longer than its
// field holds, keeps its value: no number is lost.
bool RewriteRecordNumbers(TAbonRecord& record, int mode, const TReplaceInputs& inputs, int16_t flags);

// What the search dialog shows, kept by the window between the searches of one run.
enum TSearchPage { spFind = 0, spDuplicates = 1, spReplace = 2 };
struct TSearchState {
  int page = spFind;
  TSearchQuery query;
  int where = 0;  // 0 the current book, 1 all books
  int duplicatesKind = 0;
  int replaceMode = 0;
  TReplaceInputs replace;
};
// The dialog's buttons: Find (or Find and replace) and Select.
struct TSearchButtons {
  bool ok = false, select = false;
};
TSearchButtons SearchButtonStates(int page, bool textEmpty, int where, bool pickMode);

}  // namespace phonedesk
