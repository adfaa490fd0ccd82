// The search's rules as tables: whole field or part, the case folding of code page 1251 (ё stays
// as it is), "Исключить", phone alternatives; the criteria tested against each field of records
// written by kxlib's writer, over the main list and narrowing the results; and the criteria kept
// in the settings.
#include <gtest/gtest.h>

#include <thread>

#include "client/common/short_string.h"
#include "logbook/journal_loader.h"
#include "logbook/record_search.h"
#include "logbook/tests/logbook_fixture.h"

namespace logbook {
namespace {

using namespace testing;

// A false `include` turns the rule round: the field matches when the pattern is not in it.
TMatchOptions Options(bool matchCase, bool whole, bool include) { return TMatchOptions{matchCase, whole, include}; }

// These literals reach the rules as they stand; the record fields of the later tests are first
// converted to code page 1251.
TEST(SearchRules, TextAndPhoneMatching) {
  const struct {
    const char* name;
    // Picks the rule: true runs the row through MatchPhone, which drops blanks and splits the
    // pattern at semicolons, false through MatchText, which does neither.
    bool phone;
    const char* pattern;
    const char* text;
    TMatchOptions options;
    bool match;
  } cases[] = {
      {"part of the field", false, "12", "123", Options(false, false, true), true},
      {"whole field: 12 is not 123", true, "12", "123", Options(false, true, true), false},
      {"whole field equal", true, "123", "123", Options(false, true, true), true},
      {"folded Cyrillic", false, "ИВАНОВ", "Иванов", Options(false, false, true), true},
      {"folded Latin", false, "smith", "SMITH & Co", Options(false, false, true), true},
      {"case kept", false, "ИВАНОВ", "Иванов", Options(true, false, true), false},
      {"ё is not folded", false, "ЁЛКИН", "ёлкин", Options(false, false, true), false},
      {"Ё against Е", false, "ЕЛКИН", "Ёлкин", Options(false, false, true), false},
      {"excluded", false, "12", "123", Options(false, false, false), false},
      {"excluded, absent", false, "99", "123", Options(false, false, false), true},
      {"phone blanks dropped", true, "8 495 123", "8495123-45", Options(false, false, true), true},
      {"phone alternatives, first", true, "123; 456", "7123", Options(false, false, true), true},
      {"phone alternatives, second", true, "123; 456", "74569", Options(false, false, true), true},
      {"phone alternatives, neither", true, "123; 456", "789", Options(false, false, true), false},
      {"excluded alternatives: lacks one", true, "123; 456", "123", Options(false, false, false), true},
      {"excluded alternatives: has both", true, "123; 456", "123456", Options(false, false, false), false},
      {"an empty alternative matches all", true, "123;", "789", Options(false, false, true), true},
      {"the text rule keeps blanks", false, "8 495", "8495", Options(false, false, true), false},
  };
  for (const auto& c : cases) {
    // Excluding with alternatives asks whether at least one is absent. "123; 456" excluded against
    // "123" finds 456 missing and matches; against "123456" both are present, so it does not. An
    // empty alternative is contained in anything, so "123;" matches "789".
    const bool got = c.phone ? MatchPhone(c.pattern, c.text, c.options) : MatchText(c.pattern, c.text, c.options);
    EXPECT_EQ(got, c.match) << c.name;
  }
}

// Holds what a search needs: access to the suite's logbook, a default viewer mode and the result
// texts. A test writes records, takes the rows as the journal loader gives them and hands both to
// SearchRows, which reads the records again through `access_`.
class RecordSearch : public ::testing::Test, public TSuiteFolder {
 protected:
  // The rows are a snapshot of the moment of loading. Records written later do not show in them,
  // which the test of the reused slot relies on.
  std::vector<RowCacheEntry> Rows() {
    TLoadRequest request;
    request.journal = 1;
    return LoadJournal(access_, mode_, request).rows;
  }
  // Turns rows back into phones by reading their records from the logbook, so the result keeps the
  // order of the rows and the tests can compare lists of numbers.
  std::vector<std::string> PhonesOf(const std::vector<RowCacheEntry>& rows) {
    std::vector<std::string> phones;
    for (const RowCacheEntry& row : rows) {
      TLogRecord record;
      // EXPECT and not ASSERT, because ASSERT returns without a value and this method has to
      // return one. After a failed read the phone of the untouched record is still added.
      EXPECT_TRUE(access_.ReadLogRecord(record, row.RecordNumber, true));
      phones.push_back(kx::FieldText(record.Phone));
    }
    return phones;
  }
  // One criterion, ready to search: the tag indexes both arrays, and both the text and the switch
  // must be set for it to count. The match options keep their defaults.
  TSearchCriteria On(int tag, const std::string& text) {
    TSearchCriteria criteria;
    criteria.texts[tag] = text;
    criteria.on[tag] = true;
    return criteria;
  }
  // Bases are constructed before members, so LogBook() can already be called in this initialiser.
  TLogBookAccess access_ = [this] {
    TLogBookAccess access;
    access.LogPath = LogBook();
    return access;
  }();
  TViewerMode mode_;
  // With full descriptions off, code 16 reads "Busy", the text that the result criteria below look
  // for.
  TResultTexts results_ = [] {
    TResultTexts texts;
    texts.FullErrorDescription = false;
    return texts;
  }();
};

TEST_F(RecordSearch, EachCriterionReadsItsField) {
  // The 16 is the result code behind "Busy", and the folder name in the path is what the file name
  // criterion finds, so that criterion looks at more than the last part of the path.
  TLogRecord record = MakeRecord({"111", 0, 16, Data() + "In/folder7/f.tif", 3});
  kx::SetFieldText(record.Destination, platform::Utf8ToCp1251("Москва"));
  kx::SetFieldText(record.Addressee, platform::Utf8ToCp1251("Петрову"));
  kx::SetFieldText(record.Description, platform::Utf8ToCp1251("Счёт"));
  kx::SetFieldText(record.RemoteId, "REMOTE 1");
  // The comment is a short string that begins at its length byte, so the address of CommentLength
  // is passed, and the 64 bytes include that byte.
  kx::SetShortString(&record.CommentLength, 64, platform::Utf8ToCp1251("срочно"));
  kx::SetFieldText(record.Sender, platform::Utf8ToCp1251("ООО"));
  // The second record differs in phone, result and file and has none of the texts set above, so a
  // criterion that read the wrong field would not return row 0 alone.
  WriteRecords({record, MakeRecord({"222", 0, 0, "", 4})});
  const struct {
    int tag;
    // Most texts differ in case from the stored field, and they are given in UTF-8 while the
    // fields hold code page 1251, so a match also shows that the two are brought together.
    const char* text;
  } cases[] = {{sfPhone, "111"},        {sfTo, "москва"},     {sfFor, "ПЕТРОВУ"},     {sfFileName, "folder7"},
               {sfDescription, "счёт"}, {sfDate, "05.03.2024"}, {sfResult, "Busy"},      {sfCSI, "remote 1"},
               {sfComments, "СРОЧНО"},  {sfFrom, "ооо"}};
  for (const auto& c : cases) {
    std::vector<RowCacheEntry> rows = Rows();
    const TSearchOutcome outcome = SearchRows(access_, mode_, On(c.tag, c.text), rows, results_);
    EXPECT_TRUE(outcome.searched) << c.tag;
    // Both records carry the same start date, so this criterion cannot tell them apart and is
    // checked by the number of matches.
    if (c.tag == sfDate) {
      EXPECT_EQ(outcome.matchingRows.size(), 2u) << "both started that day";
      continue;
    }
    // `matchingRows` holds positions in the vector passed in, counted from 0, not record numbers.
    EXPECT_EQ(outcome.matchingRows, std::vector<int>{0}) << "tag " << c.tag << ": " << c.text;
    EXPECT_EQ(PhonesOf(outcome.found), std::vector<std::string>{"111"}) << c.tag;
  }
  // Every active criterion must match; one off or empty counts for nothing.
  TSearchCriteria both = On(sfPhone, "111");
  // The first record has the phone but is "Busy", the second is OK but has phone 222, so neither
  // meets both criteria.
  both.texts[sfResult] = "OK";
  both.on[sfResult] = true;
  std::vector<RowCacheEntry> rows = Rows();
  EXPECT_TRUE(SearchRows(access_, mode_, both, rows, results_).matchingRows.empty());
  // The text "OK" stays in place here; switching the criterion off is enough to leave the phone to
  // decide alone.
  both.on[sfResult] = false;
  EXPECT_EQ(SearchRows(access_, mode_, both, rows, results_).matchingRows, std::vector<int>{0});
  both.on[sfResult] = true;
  // The opposite case: switched on but without text, which also counts as inactive.
  both.texts[sfResult].clear();
  EXPECT_EQ(SearchRows(access_, mode_, both, rows, results_).matchingRows, std::vector<int>{0});
}

// `searched` tells a search that did not take place from one that ran and found nothing; both
// leave the result empty.
TEST_F(RecordSearch, NothingIsSearchedWithoutACriterionOrRowsOrTheLock) {
  Write({{"1", 0, 0, "", 1}});
  std::vector<RowCacheEntry> rows = Rows();
  EXPECT_FALSE(SearchRows(access_, mode_, TSearchCriteria{}, rows, results_).searched);
  // A text without its switch does not make the criteria active.
  TSearchCriteria off = On(sfPhone, "1");
  off.on[sfPhone] = false;
  EXPECT_FALSE(off.AnyActive());
  std::vector<RowCacheEntry> none;
  EXPECT_FALSE(SearchRows(access_, mode_, On(sfPhone, "1"), none, results_).searched);
  {
    // The lock is held by this thread while the search runs on another, so the search has to wait
    // for it and gives up after the shortened 200 ms.
    auto held = kx::LockLogBook(false);
    ASSERT_TRUE(held);
    access_.LockWaitMs = 200;
    // The lambda captures by reference, which needs the join before the block ends. The rows and
    // the criterion are good, so the lock alone stops the search.
    std::thread other([&] { EXPECT_FALSE(SearchRows(access_, mode_, On(sfPhone, "1"), rows, results_).searched); });
    other.join();
    access_.LockWaitMs = kx::kLogLockWaitMs;
  }
  // Outside the block `held` is gone, so this failure comes from the missing file and not from the
  // lock.
  access_.LogPath = Data() + "Service/missing.mlg";
  EXPECT_FALSE(SearchRows(access_, mode_, On(sfPhone, "1"), rows, results_).searched);
}

TEST_F(RecordSearch, ASearchOfTheResultsCanOnlyNarrowThem) {
  Write({{"1230", 0, 0, "", 1}, {"4560", 0, 0, "", 2}, {"1239", 0, 0, "", 3}, {"7777", 0, 0, "", 4}});
  std::vector<RowCacheEntry> rows = Rows();
  // The phones come back in the order of the rows, not grouped by alternative: 4560, found by 456,
  // stands between the two found by 123.
  TSearchOutcome first = SearchRows(access_, mode_, On(sfPhone, "123;456"), rows, results_);
  EXPECT_EQ(PhonesOf(first.found), (std::vector<std::string>{"1230", "4560", "1239"}));
  std::vector<RowCacheEntry> found = first.found;
  // Of 1230, 4560 and 1239 the first two contain a 0. The input is the earlier result, so the
  // search covers those three rows and not the whole journal.
  TSearchOutcome narrowed = SearchRows(access_, mode_, On(sfPhone, "0"), found, results_);
  EXPECT_EQ(PhonesOf(narrowed.found), (std::vector<std::string>{"1230", "4560"}));
  // 7777 is still in the logbook, but its row was dropped by the first search, and a search looks
  // at the rows it is given.
  TSearchOutcome wider = SearchRows(access_, mode_, On(sfPhone, "7777"), narrowed.found, results_);
  EXPECT_TRUE(wider.found.empty()) << "a row not among the results is not found again";
}

TEST_F(RecordSearch, ARowWhoseSlotNowHoldsAnotherRecordDoesNotMatch) {
  // The 2 makes a ring of two slots, which these two records fill, so the next write must
  // overwrite the older one.
  Write({{"1", 0, 0, "", 1}, {"2", 0, 0, "", 2}}, 2);
  // Has to come before the second write: these rows still describe the record that is about to be
  // replaced.
  std::vector<RowCacheEntry> rows = Rows();
  // The new record has phone "1" as well, so the phone alone would match. The row is refused
  // because its slot no longer holds the record it was loaded from.
  Write({{"1", 0, 0, "", 3}}, 2);  // the ring reuses the oldest slot
  const TSearchOutcome outcome = SearchRows(access_, mode_, On(sfPhone, "1"), rows, results_);
  // A stale row is no failure: the search counts as done and just leaves the row out.
  EXPECT_TRUE(outcome.searched);
  EXPECT_TRUE(outcome.matchingRows.empty());
}

TEST_F(RecordSearch, TheCriteriaKept) {
  // From a record: its texts, the result left empty; switched on where CheckMask allows.
  TLogRecord record = MakeRecord({"555", 0, 16, "", 5});
  kx::SetFieldText(record.RemoteId, "CSI");
  // CheckMask has one bit per criterion, at the position of its tag. The result's bit is set here
  // on purpose, to show that a bit without a text switches nothing on.
  Ini().WriteInteger("LBSearch", "CheckMask", (1 << sfPhone) | (1 << sfResult));
  TSearchCriteria criteria = CriteriaOfRecord(record);
  EXPECT_EQ(criteria.texts[sfPhone], "555");
  EXPECT_EQ(criteria.texts[sfCSI], "CSI");
  EXPECT_EQ(criteria.texts[sfDate], "05.03.2024");
  // The record does have result 16, yet its text is not taken over.
  EXPECT_EQ(criteria.texts[sfResult], "");
  EXPECT_TRUE(criteria.on[sfPhone]);
  EXPECT_FALSE(criteria.on[sfCSI]) << "its bit is not in the mask";
  EXPECT_FALSE(criteria.on[sfResult]) << "no text";

  criteria.texts[sfResult] = "Busy";
  criteria.texts[sfComments] = "note";
  // Switches on a criterion that the stored mask had off, so the mask written below must come from
  // `on` and not from the old key.
  criteria.on[sfCSI] = true;
  WriteCriteria(criteria);
  EXPECT_EQ(Ini().ReadString("LBSearch", "Phone", ""), "555");
  // The result and date texts go to ResultStr and DateStr, while reading back uses the keys Result
  // and Date, so these two do not survive the round trip.
  EXPECT_EQ(Ini().ReadString("LBSearch", "ResultStr", ""), "Busy");
  EXPECT_EQ(Ini().ReadString("LBSearch", "DateStr", ""), "05.03.2024");
  EXPECT_EQ(Ini().ReadString("LBSearch", "Comments", ""), "note");
  // The result now has a text but is switched off, so its bit, set in the earlier mask,
  // disappears, and that of the CSI is added.
  EXPECT_EQ(Ini().ReadInteger("LBSearch", "CheckMask", 0), (1 << sfPhone) | (1 << sfCSI));
  TMatchOptions options{true, true, false};
  WriteMatchOptions(options);

  // Read back: seven texts, not the date, result and comment texts; the Date and Result keys.
  TSearchCriteria stored = ReadStoredCriteria(results_);
  EXPECT_EQ(stored.texts[sfPhone], "555");
  EXPECT_EQ(stored.texts[sfCSI], "CSI");
  EXPECT_EQ(stored.texts[sfDate], "");
  EXPECT_EQ(stored.texts[sfResult], "");
  EXPECT_EQ(stored.texts[sfComments], "");
  EXPECT_TRUE(stored.on[sfPhone] && stored.on[sfCSI]);
  EXPECT_TRUE(stored.options.matchCase && stored.options.whole && !stored.options.include);
  // The key may hold a date with a time; the edit gets the date part alone.
  Ini().WriteString("LBSearch", "Date", "07.04.2024 11:00:00");
  // This key holds the code, not the text. ReadStoredCriteria turns it into words through the
  // result texts passed to it, hence "Busy" for 16.
  Ini().WriteInteger("LBSearch", "Result", 16);
  stored = ReadStoredCriteria(results_);
  EXPECT_EQ(stored.texts[sfDate], "07.04.2024");
  EXPECT_EQ(stored.texts[sfResult], "Busy");
  Ini().WriteString("LBSearch", "Date", "not a date");
  EXPECT_EQ(ReadStoredCriteria(results_).texts[sfDate], "") << "an unreadable date leaves the edit empty";
}

}  // namespace
}  // namespace logbook
