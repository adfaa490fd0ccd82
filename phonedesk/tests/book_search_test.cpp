// The search's rules on items and real books: matching a text in a field, the books a search of
// all books visits and what it finds in a protected one, duplicate groups, and the number
// replacement's criteria and rewrite.
#include "phonedesk/book_search.h"

#include <gtest/gtest.h>

#include "phonedesk/tests/book_fixture.h"

namespace phonedesk {
namespace {

using namespace testing;

// The books keep their text in CP1251 while this source is UTF-8, so a search text has to be
// converted before it can match Cyrillic letters in a record.
std::string Cp(const std::string& utf8) { return platform::Utf8ToCp1251(utf8); }

// Goes through a real record, so an item carries its texts as a book would hold them. Every item
// gets the same 1, which leaves the position in a list as the way to tell items apart.
TAbItem Item(const TSubscriber& s) {
  TAbItem item = FullItemFromRecord(RecordOf(s), 1);
  return item;
}

// The defaults ask for the loosest match: case is folded and the text may stand anywhere in the
// field.
TSearchQuery Query(int field, const std::string& text, bool caseSensitive = false, bool whole = false) {
  return {field, Cp(text), caseSensitive, whole};
}

// For sfPhone the digits of country, area and number are joined before comparing: 7, 812 and 555
// give 7812555. That string contains 12, but a whole-field search for 12 fails because it must
// equal the full string. Text fields are compared as text, with folding that has to cover Cyrillic
// as well as Latin.
TEST(BookSearch, AFieldMatchesByItsTextOrForNumbersByTheDigitsOfTheWholeNumber) {
  TSubscriber alpha("Петров", "Иван", "", "555", "Alpha Ltd", "812", "7");
  alpha.notes = "звонить утром";
  // Both codes are passed empty, so the joined digits of 1-2 are just 12 and the whole-field case
  // can match.
  TSubscriber twelve("Сидоров", "", "", "1-2", "", "", "");
  struct Case {
    const char* what;
    TSubscriber subscriber;
    TSearchQuery query;
    bool matches;
  } cases[] = {
      {"digits of country, area and number run together", alpha, Query(sfPhone, "12"), true},
      {"whole field needs the whole digit string", alpha, Query(sfPhone, "12", false, true), false},
      {"the whole digit string", alpha, Query(sfPhone, "7812555", false, true), true},
      {"a bare number of digits 12, whole field", twelve, Query(sfPhone, "12", false, true), true},
      {"whole company differs", alpha, Query(sfCompany, "Ltd", false, true), false},
      {"company contains", alpha, Query(sfCompany, "Ltd"), true},
      {"case folded Latin", alpha, Query(sfCompany, "alpha ltd", false, true), true},
      {"case kept Latin", alpha, Query(sfCompany, "alpha", true), false},
      {"case folded Cyrillic", alpha, Query(sfLastName, "ПЕТР"), true},
      {"case kept Cyrillic", alpha, Query(sfLastName, "ПЕТР", true), false},
      {"case kept, exact", alpha, Query(sfLastName, "Петров", true, true), true},
      {"notes", alpha, Query(sfNotes, "Утром"), true},
      {"area code", alpha, Query(sfAreaCode, "81"), true},
      {"an empty fax holds nothing", alpha, Query(sfFax, "5"), false},
  };
  for (const Case& c : cases) EXPECT_EQ(ItemMatches(Item(c.subscriber), c.query), c.matches) << c.what;
  EXPECT_EQ(DigitsOnly("+7 (812) 555-12"), "781255512");
}

class BookSearchFiles : public ::testing::Test {
 protected:
  BookSearchFiles() { fs::create_directories(folders_.serviceBooks); }
  platform::testing::TempFolder top_;
  // Must stay declared after top_, because members are initialised in declaration order and this
  // one reads the folder's path. The slash is added here since names are appended to the folders
  // directly.
  TBookFolders folders_ = BookFoldersOf(top_.path() + "/");
};

// The expected list also fixes the order: books of the folder first, then service lists. The shown
// a.bkx, the temporary book and the red list are left out. A book without records is skipped in
// the books folder, yet the white list is kept with none, and the black list is absent because it
// was not made.
TEST_F(BookSearchFiles, AllBooksAreTheBooksFolderAndTheServiceListsThatExistLessTheShownOne) {
  WriteBook(folders_.books + "a.bkx", Subscribers({{"A"}}));
  WriteBook(folders_.books + "b.bkx", Subscribers({{"B"}}));
  WriteBook(folders_.books + "empty.bkx", {});
  WriteBook(folders_.books + "$temp$.bkx", Subscribers({{"T"}}));
  WriteBook(folders_.oneTouch, Subscribers({{"O"}}));
  WriteBook(folders_.whiteList, {});
  WriteBook(folders_.redList, Subscribers({{"R"}}));
  EXPECT_EQ(OtherSearchBooks(folders_, folders_.books + "a.bkx"),
            (std::vector<std::string>{folders_.books + "b.bkx", folders_.oneTouch, folders_.whiteList}));
}

// The search is given neither key nor password, so it has to work from what the book itself holds.
// Record numbers count from 1 after the header, and "иванов" is found in records 1 and 3, the
// latter as part of "Иванова".
TEST_F(BookSearchFiles, AProtectedBookIsSearchedInItsPlainTexts) {
  const std::string book = folders_.books + "secret.bkx";
  WriteBook(book, Subscribers({{"Иванов", "", "123"}, {"Петров", "", "", "555"}, {"Иванова"}}),
            HeaderWith(kx::MakePasswordCheck("pw")));
  std::vector<TBookMatch> matches;
  ASSERT_TRUE(FindRecordsInBook(book, Query(sfLastName, "иванов"), matches));
  ASSERT_EQ(matches.size(), 2u);
  EXPECT_EQ(matches[0].recordNo, 1);
  EXPECT_EQ(matches[1].recordNo, 3);
  EXPECT_EQ(KX_TEXT(matches[1].record.LastName), "Иванова");
  matches.clear();
  // A book that cannot be read returns false, which lets a caller tell it from a book with no
  // matches.
  EXPECT_FALSE(FindRecordsInBook(folders_.books + "missing.bkx", Query(sfLastName, "x"), matches));
}

// Numbers are compared by their joined digits, so 111-22 and 11122 with codes 7 and 495 both
// become 749511122 and form a group although B lies between them. F has the same local number but
// another area code. D and E share their codes only, and without a number they must not be
// grouped.
TEST(BookSearch, DuplicatesShareTheDigitsOfTheirNumberWhereverTheListPutsThem) {
  const std::vector<TAbItem> items = {
      Item({"A", "", "", "111-22", "", "495", "7"}), Item({"B", "", "", "1111", "", "495", "7"}),
      Item({"C", "", "", "11122", "", "495", "7"}),  Item({"D", "", "", "", "", "495", "7"}),
      Item({"E", "", "", "", "", "495", "7"}),       Item({"F", "", "", "11122", "", "812", "7"}),
  };
  // The 1 compares telephones and the 0 below compares faxes; the positions returned count from 0.
  const std::vector<TDuplicateGroup> phones = FindDuplicateGroups(items, 1);
  ASSERT_EQ(phones.size(), 1u);
  EXPECT_EQ(phones[0].positions, (std::vector<int>{0, 2}));
  EXPECT_TRUE(FindDuplicateGroups(items, 0).empty()) << "empty faxes are no group";
}

// Mode 0 needs both codes to equal the filters and a number that begins with the search digits;
// flag 1 marks the fax, 2 the telephone, 3 both. Mode 1 looks at the codes without needing a
// number, and mode 2 accepts an empty area code. The filter is an exact match: area 81 does not
// pass for 812.
TEST(BookSearch, ReplacementCriteriaFollowTheModeAndMarkWhichNumberBegins) {
  TReplaceInputs in;
  in.searchDigits = "8";
  in.filterCountry = "7";
  in.filterArea = "812";
  struct Case {
    TSubscriber subscriber;
    int mode;
    bool matches;
    int16_t flags;
  } cases[] = {
      {{"", "", "8123", "555", "", "812", "7"}, 0, true, 1},
      {{"", "", "555", "8555", "", "812", "7"}, 0, true, 2},
      {{"", "", "8", "8", "", "812", "7"}, 0, true, 3},
      {{"", "", "555", "555", "", "812", "7"}, 0, false, 0},
      {{"", "", "8123", "", "", "495", "7"}, 0, false, 0},
      {{"", "", "8123", "", "", "812", "1"}, 0, false, 0},
      {{"", "", "", "", "", "812", "7"}, 1, true, 3},
      {{"", "", "", "", "", "81", "7"}, 1, false, 0},
      {{"", "", "", "", "", "", "7"}, 2, true, 3},
      {{"", "", "", "", "", "", "49"}, 3, false, 0},
  };
  for (const Case& c : cases) {
    // Starts at a value no case expects, so a call that left the flags unset on a mismatch would
    // fail the comparison with 0.
    int16_t flags = -1;
    EXPECT_EQ(MatchNumberReplaceCriteria(Item(c.subscriber), c.mode, in, flags), c.matches) << c.subscriber.fax;
    EXPECT_EQ(flags, c.flags) << c.subscriber.fax << "/" << c.subscriber.phone;
  }
  // Every string begins with the empty string, so without a rule of its own an empty search would
  // select all numbers that pass the filters.
  in.searchDigits.clear();
  int16_t flags = 0;
  EXPECT_FALSE(MatchNumberReplaceCriteria(Item({"", "", "8", "8", "", "812", "7"}), 0, in, flags))
      << "empty search digits begin nothing";
}

// In mode 0 the flags decide which number is rewritten: with flag 1 the fax 8123 becomes 90123,
// while 8555 stays although it begins with 8 too. Mode 3 moves the area code into the number, 812
// and 123 giving 812123 with the area emptied. An empty telephone stays empty there, and with no
// area code nothing changes and the result is false.
TEST(BookSearch, RewritesChangeTheAskedPartAndNeverEmptyOrOverflowANumber) {
  TReplaceInputs in;
  in.searchDigits = "8";
  in.replacementDigits = "90";
  in.newArea = "813";
  in.newCountry = "375";
  struct Case {
    const char* what;
    TSubscriber before;
    int mode;
    int16_t flags;
    bool changed;
    TSubscriber after;
  } cases[] = {
      {"fax prefix", {"", "", "8123", "8555", "", "812", "7"}, 0, 1, true, {"", "", "90123", "8555", "", "812", "7"}},
      {"both prefixes", {"", "", "8123", "8555", "", "812", "7"}, 0, 3, true, {"", "", "90123", "90555", "", "812", "7"}},
      {"area code", {"", "", "1", "2", "", "812", "7"}, 1, 3, true, {"", "", "1", "2", "", "813", "7"}},
      {"country code", {"", "", "1", "2", "", "812", "7"}, 2, 3, true, {"", "", "1", "2", "", "812", "375"}},
      {"merge", {"", "", "123", "", "", "812", "7"}, 3, 3, true, {"", "", "812123", "", "", "", "7"}},
      {"merge without area", {"", "", "123", "", "", "", "7"}, 3, 3, false, {"", "", "123", "", "", "", "7"}},
  };
  for (const Case& c : cases) {
    TAbonRecord record = RecordOf(c.before);
    EXPECT_EQ(RewriteRecordNumbers(record, c.mode, in, c.flags), c.changed) << c.what;
    const TAbonRecord expected = RecordOf(c.after);
    EXPECT_TRUE(SameShownFields(record, expected)) << c.what << ": " << KX_TEXT(record.Fax) << " " << KX_TEXT(record.Phone);
  }

  // An empty replacement strips the prefix. The two numbers are judged separately: the fax 8 would
  // become empty and is kept, 8555 becomes 555, and one change is enough for true.
  TReplaceInputs erase = in;
  erase.replacementDigits.clear();
  TAbonRecord whole = RecordOf({"", "", "8", "8555", "", "812", "7"});
  EXPECT_TRUE(RewriteRecordNumbers(whole, 0, erase, 3)) << "the telephone keeps digits after the prefix";
  EXPECT_EQ(KX_TEXT(whole.Fax), "8") << "a fax that would be left empty keeps its number";
  EXPECT_EQ(KX_TEXT(whole.Phone), "555");
  TAbonRecord onlyPrefix = RecordOf({"", "", "8", "", "", "812", "7"});
  EXPECT_FALSE(RewriteRecordNumbers(onlyPrefix, 0, erase, 1));

  // The merged fax would need 3 + 125 = 128 digits. The refusal covers the whole record, since
  // clearing the area code without merging it would lose part of the number.
  TAbonRecord full = RecordOf({"", "", std::string(125, '1'), "2", "", "812", "7"});
  EXPECT_FALSE(RewriteRecordNumbers(full, 3, in, 3)) << "a number the area code would overflow keeps the record";
  EXPECT_EQ(KX_TEXT(full.AreaCode), "812");
}

}  // namespace
}  // namespace phonedesk
