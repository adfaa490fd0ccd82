/*
 * Checks the search for a caller's number, through the phone books of a data folder with
 * SearchAbonentIn and in a single book with SearchPhoneInBook. The fixture writes small books of
 * several kinds: an ordinary one, the black and white lists, a password-protected one and a global
 * one. The tests then vary the settings and the mode. The result tells the kind of match: -1 for
 * none, 0 for a looser one such as a tail or a wildcard, 10 for an exact one, 11 for the black
 * list and 12 for the white list.
 */
#include "client/kxcommon/phonebook_search.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "client/common/record_file.h"
#include "client/common/short_string.h"
#include "client/kxabon/book_files.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

// The defaults let the tables name just the fields a case needs.
struct Entry {
  const char* company;
  const char* phone;
  const char* fax = "";
  const char* area = "";
  const char* country = "";
};

class PhonebookSearch : public ::testing::Test {
 protected:
  PhonebookSearch() {
    char pattern[] = "/tmp/kxsearch-XXXXXX";
    settings_.dataPath = std::string(mkdtemp(pattern)) + "/";
    place_.dataPath = settings_.dataPath;
    fs::create_directories(settings_.dataPath + "PhoneBooks/Service");
    fs::create_directories(settings_.dataPath + "PhoneBooks/GlobalBooks");
    // The order counts: the test of a single book expects the second and third entries by their
    // positions.
    Book("PhoneBooks/a.bkx", {
        {"ten", "1234567890"},
        {"prefixed", "1234567", "", "812", "7"},
        {"two numbers", "111;222333"},
        {"moscow", "5551234", "", "495", "7"},
        {"fax only", "", "74951112233"},
    });
    Book("PhoneBooks/Service/blacklist.bkx", {{"spammer", "9990001"}});
    Book("PhoneBooks/Service/whitelist.bkx", {{"friend", "3332211"}});
    Book("PhoneBooks/p.bkx", {{"secret", "7777777"}}, "password-check");
    Book("PhoneBooks/GlobalBooks/g.bkx", {{"global", "4445566"}});
  }
  ~PhonebookSearch() override { fs::remove_all(settings_.dataPath); }

  // Books are written the way the phone book library writes them.
  void Book(const std::string& name, std::initializer_list<Entry> entries, const char* check = "") {
    std::string path = settings_.dataPath + name;
    // Removed first, so a second call with the same name starts a new book.
    fs::remove(path);
    CreateServiceList(path, place_);  // a header only
    // Must come before the entries: the file is replaced by the header alone, which would drop
    // records already written.
    if (*check) {
      TBookHeader header;
      ASSERT_TRUE(ReadBookRecord(path, 0, &header));
      SetShortString(header.PasswordCheck, check);
      std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
      ASSERT_TRUE(ReplaceFileAtomically(path, bytes));
    }
    for (const Entry& e : entries) {
      TAbonRecord record {};
      SetShortString(record.Company, e.company);
      SetShortString(record.Phone, e.phone);
      SetShortString(record.Fax, e.fax);
      SetShortString(record.AreaCode, e.area);
      SetShortString(record.CountryCode, e.country);
      ASSERT_GT(WriteBookRecord(record, path, -1, 1), 0);
    }
  }

  TSearchSettings settings_;
  TBookPlace place_;
};

TEST_F(PhonebookSearch, CallerNumbersFindTheirKindOfMatch) {
  // How some rows match: 8 (123) 456-78-90 becomes 81234567890, which ends in the entry's
  // 1234567890, so it is 0 and not 10. 8121234567 is area code 812 followed by 1234567.
  // 84951112233 is found as 74951112233 when the country is 7, and not when the country is blank
  // or international is set.
  struct Case {
    const char* number;
    int32_t mode;
    const char* country;
    const char* region;
    bool international;
    int32_t result;
    const char* company;  // "" when the entry comes back zeroed
    const char* book;
  } cases[] = {
      {"Ivan Petrov [1234567890]", 0, "", "", false, 10, "ten", "a.bkx"},
      {"8 (123) 456-78-90", 0, "", "", false, 0, "ten", "a.bkx"},           // tail only
      {"8121234567", 0, "", "", false, 0, "prefixed", "a.bkx"},             // through its prefix
      {"1234567", 0, "", "", false, 10, "prefixed", "a.bkx"},               // exact on the bare number
      {"222333", 0, "", "", false, 10, "two numbers", "a.bkx"},
      {"9990001", 0, "", "", false, 11, "spammer", "blacklist.bkx"},
      {"9990001", 1, "", "", false, 11, "spammer", "blacklist.bkx"},
      {"1234567890", 1, "", "", false, -1, "", ""},                          // the black list only
      {"3332211", 2, "", "", false, 12, "friend", "whitelist.bkx"},
      {"3332211:5", 0 | 8, "", "", false, 12, "friend", "whitelist.bkx"},   // bit 3 ignored
      {"7777777", 0, "", "", false, -1, "", ""},                             // only in a protected book
      {"5551234", 0, "", "812", false, 0, "moscow", "a.bkx"},               // exact dropped by region
      {"5551234", 0, "", "495", false, 10, "moscow", "a.bkx"},
      {"555123x", 0, "", "", false, 0, "moscow", "a.bkx"},                  // caller wildcard
      {"84951112233", 0, "7", "", false, 10, "fax only", "a.bkx"},          // 8 -> 7 retry
      {"84951112233", 0, "", "", false, -1, "", ""},
      {"84951112233", 0, "7", "", true, -1, "", ""},
      {"4445566", 0, "", "", false, -1, "", ""},                             // global books: server only
      {"0000000", 0, "", "", false, -1, "", ""},
  };
  for (const Case& c : cases) {
    // Set anew for each row, since the settings are shared and would carry over.
    settings_.country = c.country;
    settings_.region = c.region;
    settings_.international = c.international;
    std::string book = "untouched";
    TAbonRecord entry;
    // Filled with a pattern so that a blank company proves the search cleared the entry. The book
    // name works the same way: after a search without a match it must be blank, not still
    // untouched.
    std::memset(&entry, 0x55, sizeof entry);
    int32_t result = SearchAbonentIn(settings_, c.number, book, entry, c.mode);
    EXPECT_EQ(result, c.result) << c.number;
    EXPECT_EQ(ShortStringText(entry.Company), c.company) << c.number;
    EXPECT_EQ(fs::path(book).filename().string(), c.book) << c.number;
  }
}

TEST_F(PhonebookSearch, UnusableNumbersLeaveTheOutputsAlone) {
  // The result is the same -1 as for an unknown number, but here neither output is written: the
  // number is turned down before the search clears them.
  for (const char* number : {"", "name only", "12xx45?x90"}) {
    std::string book = "untouched";
    TAbonRecord entry;
    std::memset(&entry, 0x55, sizeof entry);
    EXPECT_EQ(SearchAbonentIn(settings_, number, book, entry, 0), -1) << number;
    EXPECT_EQ(book, "untouched");
    EXPECT_EQ(entry.Company[0], 0x55);
  }
}

TEST_F(PhonebookSearch, TheServerAlsoSearchesTheGlobalBooks) {
  // The same number gives -1 in the table above, where isServer is not set.
  settings_.isServer = true;
  std::string book;
  TAbonRecord entry;
  EXPECT_EQ(SearchAbonentIn(settings_, "4445566", book, entry, 0), 10);
  EXPECT_EQ(ShortStringText(entry.Company), "global");
}

TEST_F(PhonebookSearch, FilterModeOrdersTheServiceLists) {
  // Puts the white list's number into a second list, so the result shows which list was searched
  // first: 10 for the one-touch list, 12 for the white list.
  Book("PhoneBooks/Service/onetouch.bkx", {{"speed", "3332211"}});
  std::string book;
  TAbonRecord entry;
  EXPECT_EQ(SearchAbonentIn(settings_, "3332211", book, entry, 0), 10);  // one-touch first
  settings_.filterMode = 2;
  EXPECT_EQ(SearchAbonentIn(settings_, "3332211", book, entry, 0), 12);  // white list first
  settings_.filterMode = 0;
  EXPECT_EQ(SearchAbonentIn(settings_, "3332211", book, entry, 5), 10);  // only the first list
}

TEST_F(PhonebookSearch, SearchInOneBookByNumberOrByAnotherEntry) {
  std::string book = settings_.dataPath + "PhoneBooks/a.bkx";
  // The result is the entry's position counted from 1.
  EXPECT_EQ(SearchPhoneInBook("222333", book, nullptr), 3);
  EXPECT_EQ(SearchPhoneInBook("99999", book, nullptr), -1);
  TAbonRecord other {};
  SetShortString(other.CountryCode, "7");
  SetShortString(other.AreaCode, "812");
  SetShortString(other.Fax, "1234567");
  // Without a number, those of the other entry are looked for. Its fax 1234567 with prefix 7 812
  // meets the phone of the second entry, so the two fields need not be of the same kind.
  EXPECT_EQ(SearchPhoneInBook(nullptr, book, &other), 2);
  // A protected book and a file that does not exist both give -1, the same as no match.
  EXPECT_EQ(SearchPhoneInBook("7777777", settings_.dataPath + "PhoneBooks/p.bkx", nullptr), -1);
  EXPECT_EQ(SearchPhoneInBook("1", settings_.dataPath + "PhoneBooks/none.bkx", nullptr), -1);
}

}  // namespace
}  // namespace kx
