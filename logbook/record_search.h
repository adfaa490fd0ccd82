// The search of the log book: ten criteria, each a text and a switch, compared with a record's
// fields by the text rule (upper-case folding of the Latin and Cyrillic letters of code page
// 1251, whole field or part, include or exclude) or the phone rule (blanks dropped, ";" between
// alternatives); the rows of the main list selected and collected, or the results narrowed, with
// the log book lock held for the whole search; and the criteria as [LBSearch] keeps them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "shared_records/logbook_record.h"
#include "logbook/log_book_access.h"
#include "logbook/record_texts.h"
#include "logbook/row_cache_entry.h"
#include "logbook/viewer_mode.h"

namespace logbook {

// The criteria by tag, their bit in [LBSearch] CheckMask.
enum TSearchField {
  sfPhone = 0, sfTo, sfFor, sfFileName, sfDescription, sfDate, sfResult, sfCSI, sfComments, sfFrom,
};
inline constexpr int kSearchFieldCount = 10;

struct TMatchOptions {
  bool matchCase = false;  // "Учитывать регистр"
  bool whole = false;      // "Только слово целиком"
  bool include = true;     // "Включить"; false: "Исключить" inverts each match
};

// Texts are UTF-8; they are compared as their code page 1251 bytes.
bool MatchText(const std::string& pattern, const std::string& text, const TMatchOptions& options);
bool MatchPhone(const std::string& pattern, const std::string& text, const TMatchOptions& options);

struct TSearchCriteria {
  std::array<std::string, kSearchFieldCount> texts;
  std::array<bool, kSearchFieldCount> on {};
  TMatchOptions options;

  bool Active(int tag) const { return on[tag] && !texts[tag].empty(); }
  bool AnyActive() const;
  uint32_t CheckMask() const;
};

// The text of a record a criterion is compared with. `present`: the row's file is there.
std::string SearchFieldText(int tag, const TLogRecord& record, bool present, TResultTexts& results);
// Every active criterion matches, tested from the last tag down, stopping at the first failure.
bool RecordMatches(const TSearchCriteria& criteria, const TLogRecord& record, bool present, TResultTexts& results);

// Where a search ran: over the main list, whose matching rows are selected and collected, or over
// the results, which keep only their matching entries, in order.
struct TSearchOutcome {
  bool searched = false;             // the lock was had and the log book could be read
  std::vector<int> matchingRows;     // rows of the list searched
  std::vector<RowCacheEntry> found;  // the results list's entries afterwards
};
TSearchOutcome SearchRows(TLogBookAccess& access, const TViewerMode& mode, const TSearchCriteria& criteria,
                          std::vector<RowCacheEntry>& rows, TResultTexts& results);

// The criteria kept: the seven texts read back ([LBSearch] Phone, To, For, FileName, Description,
// CSI, From), the date ([LBSearch] Date, a date-time) and the result ([LBSearch] Result) when
// there; CheckMask and the [Report] options.
TSearchCriteria ReadStoredCriteria(TResultTexts& results);
// The criteria a record gives (every text but the result's); an empty record gives none.
TSearchCriteria CriteriaOfRecord(const TLogRecord& record);
// After Find or Select: the ten texts and CheckMask.
void WriteCriteria(const TSearchCriteria& criteria);
// After the search: [Report] SearchCase, SearchWhole, SearchInclude.
void WriteMatchOptions(const TMatchOptions& options);
// The stored switches: a criterion stays on only where CheckMask has its bit.
void ApplyCheckMask(TSearchCriteria& criteria);

}  // namespace logbook
