// The records of a list in memory (TAbItem) and what the lists make of them: the composed name,
// the number texts, the sort order, the letter an alphabet tab finds. Texts are kept as the book
// holds them (Windows-1251) and turned into UTF-8 only where they are shown.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "shared_records/book_records.h"

namespace phonedesk {

struct TAbItem {
  std::string Company, LastName, FirstName, MiddleName, Title;
  std::string Fax, Phone, AreaCode, CountryCode;
  uint8_t PhoneKind = 0;
  uint8_t Priority = 0;
  std::string Notes, FilePath;
  int32_t FileState = -1;  // -1 no file, 0 the file exists, 1 it is missing
  int32_t RecordNo = 0;    // the record's number in its book (the header is 0)
  std::string SourceBook;  // result lists: the book the record came from
  int32_t SourceRecordNo = 0;
  bool DetailsPending = true;  // PhoneKind, Priority, Notes, FilePath, FileState not read yet
  int16_t ItemFlags = 0;  // the replacement's match: bit 0 the fax, bit 1 the telephone
  bool Duplicate = false;  // a duplicate after the first of its group
  bool Cut = false;  // cut, waiting in the record clipboard for its paste
};

// The settings the texts and the order follow ([Spr] order, florder, sortfi, sreg, sdelim;
// [User] country and region).
struct TListRules {
  std::string order = "tfio";
  int florder = 15;
  int sortfi = 0;
  bool sreg = false;
  bool sdelim = false;
  std::string country = "7";
  std::string region = "812";
};

// A list item of a record: the shown fields, details still to be read.
TAbItem ItemFromRecord(const TAbonRecord& record, int32_t recordNo);
// The details of an item (phone kind, priority, notes, file and whether it exists).
void FillItemDetails(TAbItem& item, const TAbonRecord& record);
// A whole item of a record, details included.
TAbItem FullItemFromRecord(const TAbonRecord& record, int32_t recordNo);
// The record of the fields an item holds (the rest empty, priority 8).
TAbonRecord RecordFromItem(const TAbItem& item);

// The name parts in the order of letters 2 to 4 of `order` (f last, i first, o middle name), each
// only when its bit of `florder` is set (1 last, 2 first, 4 middle name): " a b c " or "".
std::string ComposeItemName(const std::string& last, const std::string& first, const std::string& middle,
                            const std::string& order, int florder);
std::string ComposeItemName(const TAbItem& item, const TListRules& rules);

// The number texts: modes 0 fax, 1 telephone (own country and area left out), 10 and 11 the same
// with both codes always, 20 and 21 the bare number.
std::string FormatItemNumber(const TAbItem& item, int mode, const TListRules& rules);

// Sort keys: 1 title, 2 name, 3 company, 4 fax, 5 telephone; + 10 descending; 0 none.
int CompareItems(const TAbItem& a, const TAbItem& b, int sortKey, const TListRules& rules);
void SortItems(std::vector<TAbItem>& items, int sortKey, const TListRules& rules);

// Which word the sort caption shows: 1 title, 2 last names, 3 first names, 4 company, 5 fax,
// 6 telephone; 0 none.
int SortCaptionWord(int sortKey, const TListRules& rules);

// The letter an item files under for its list's sort key: the first Latin letter, digit or
// Cyrillic letter of the key text, upper-cased, unless it is the text's last character; 0 none.
// Numbers are formatted for a tab's search, bare for the tab chosen after a sort.
unsigned char ItemLetter(const TAbItem& item, int sortKey, const TListRules& rules, bool formattedNumbers);
// The tabs of an alphabet: the digits, then the letters (Windows-1251), or the digits alone.
std::string AlphabetTabs(const std::string& letters, bool digitsOnly);
// The item an alphabet tab selects: a binary search for the first item of that letter; the last
// position looked at when none has it. -1 for an empty list.
int FindTabPosition(const std::vector<TAbItem>& items, unsigned char letter, int sortKey, const TListRules& rules);
// The position of the item of that record number, or -1.
int FindItemByRecordNo(const std::vector<TAbItem>& items, int32_t recordNo);

}  // namespace phonedesk
