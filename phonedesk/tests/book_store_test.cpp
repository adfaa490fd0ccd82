// The phone book's files: the tests a book passes, the listing and the default book, the
// service lists at start, the block reads, and the writes the program makes (a header, records,
// one-touch slots, the distribution list), each checked on real files made here.
#include "phonedesk/book_store.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "phonedesk/tests/book_fixture.h"

namespace phonedesk {
namespace {

using namespace testing;

class BookStore : public ::testing::Test {
 protected:
  // Service lists are written straight into this folder by several tests, so it has to exist
  // before they run.
  BookStore() { fs::create_directories(folders_.serviceBooks); }
  platform::testing::TempFolder top_;
  TBookFolders folders_ = BookFoldersOf(top_.path() + "/");
};

// The style 2 and pitch 1 come back from the last two arguments. The order sum of 45 is 0 + 1 +
// ... + 9, the value a sound column order has, so a new header must pass the same test as a stored
// one.
TEST_F(BookStore, ProgramHeaderHoldsTheDefaultViewAndNoPassword) {
  TBookHeader header;
  InitBookHeader(header, 6, 2, 1);
  EXPECT_EQ(KX_TEXT(header.FontName), "Segoe UI");
  EXPECT_EQ(header.FontStyle, 2);
  EXPECT_EQ(header.FontPitch, 1);
  EXPECT_EQ(header.FontSize, 8);
  EXPECT_EQ(header.GridFlag, 255);
  EXPECT_EQ(header.OneTouchCapacity, 0);
  EXPECT_EQ(header.ListColor, 0xFFFFFF);
  EXPECT_EQ(header.ColumnWidths[0], 32);
  EXPECT_EQ(header.ColumnWidths[2], 150);
  // Of the low 16 bits only bit 1 is clear.
  EXPECT_EQ(header.ColumnMask, 0xFFFD);
  EXPECT_EQ(header.PasswordCheck[0], 0);
  EXPECT_EQ(ColumnOrderSum(header), 45);
}

// Two things are tested: the file must be a whole number of records, and the column order must add
// up to 45. Repair mode can rebuild a bad header but not a bad length, so the extra byte is
// refused in both modes. The order {1, 0, 2, ...} is merely rearranged, still adds up to 45 and
// opens.
TEST_F(BookStore, DamagedBooksAreRefusedAndRepairModeRebuildsTheHeaderKeepingItsCheckString) {
  struct Case {
    const char* name;
    std::vector<uint8_t> order;
    size_t extraBytes;
    bool repair;
    TBookState expected;
  };
  const Case cases[] = {
      {"sound", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 0, false, TBookState::kOpened},
      {"one byte more", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 1, false, TBookState::kDamaged},
      {"sum 44", {0, 1, 2, 3, 4, 5, 6, 7, 8, 8}, 0, false, TBookState::kDamaged},
      {"second byte 0", {1, 0, 2, 3, 4, 5, 6, 7, 8, 9}, 0, false, TBookState::kOpened},
      {"sum 44 repaired", {0, 1, 2, 3, 4, 5, 6, 7, 8, 8}, 0, true, TBookState::kOpened},
      {"one byte more in repair", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 1, true, TBookState::kDamaged},
  };
  const std::string check = kx::MakePasswordCheck("secret");
  for (const Case& c : cases) {
    const std::string path = folders_.books + "book.bkx";
    TBookHeader header = HeaderWith(check);
    // Copies ten bytes whatever the vector's size, so each case must list exactly ten columns.
    std::memcpy(header.ColumnOrder, c.order.data(), 10);
    // A colour other than the default 0xFFFFFF, so that the check after a repair can tell a
    // rebuilt header from one kept as it was.
    header.ListColor = 0x123456;
    WriteBook(path, Subscribers({{"Petrov", "", "1234567"}}), header);
    if (c.extraBytes) std::ofstream(path, std::ios::app | std::ios::binary) << std::string(c.extraBytes, 'x');
    const TBookInspection inspection = InspectBook(folders_, path, c.repair, 3);
    EXPECT_EQ(inspection.state, c.expected) << c.name;
    if (c.repair && c.expected == TBookState::kOpened) {
      EXPECT_EQ(ColumnOrderSum(inspection.header), 45) << c.name;
      EXPECT_EQ(inspection.header.ListColor, 0xFFFFFF) << c.name;
      // The check string must survive a repair because the key for the records is derived from it;
      // with a fresh header the scrambled records could no longer be read.
      EXPECT_EQ(kx::PasswordCheckOf(inspection.header), check) << c.name;
    }
  }
}

// The distribution list has no header record, so a list with no entries is a file of zero length.
// Any other book has at least its header, which makes zero length a state of its own, distinct
// from a missing file.
TEST_F(BookStore, AnEmptyFileIsNoBookUnlessItIsTheDistributionList) {
  std::ofstream(folders_.books + "empty.bkx").close();
  std::ofstream(folders_.sendList).close();
  EXPECT_EQ(InspectBook(folders_, folders_.books + "empty.bkx", false, 3).state, TBookState::kEmpty);
  EXPECT_EQ(InspectBook(folders_, folders_.sendList, false, 3).state, TBookState::kOpened);
  EXPECT_EQ(InspectBook(folders_, folders_.books + "none.bkx", false, 3).state, TBookState::kMissing);
}

TEST_F(BookStore, ABookTheUserMayNotWriteOpensReadOnlyAndKeepsItsMode) {
  const std::string path = folders_.books + "locked.bkx";
  WriteBook(path, Subscribers({{"Petrov", "", "1234567"}}));
  fs::permissions(path, fs::perms::owner_read);
  const TBookInspection inspection = InspectBook(folders_, path, false, 3);
  // Root is not held back by the permission bits, so the book would be writable and the
  // expectations below would not apply.
  if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
  EXPECT_EQ(inspection.state, TBookState::kOpened);
  EXPECT_FALSE(inspection.writable);
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read);
}

// Only a stored 8 gives 8; the unset 0 and the unexpected 9 both fall back to 32. For a book other
// than the one-touch list the answer is 0 whatever its header says.
TEST_F(BookStore, OneTouchCapacityIsEightOrThirtyTwoAndNothingElsewhere) {
  TBookHeader header = HeaderWith();
  for (auto [stored, expected] : {std::pair{0, 32}, {8, 8}, {32, 32}, {9, 32}}) {
    header.OneTouchCapacity = stored;
    EXPECT_EQ(GetOneTouchCapacity(folders_, folders_.oneTouch, header), expected) << stored;
    EXPECT_EQ(GetOneTouchCapacity(folders_, folders_.books + "a.bkx", header), 0);
  }
}

TEST_F(BookStore, ListingSkipsHiddenAndShortFilesAndChangesNothing) {
  WriteBook(folders_.books + "b.bkx", Subscribers({{"A"}, {"B"}}));
  WriteBook(folders_.books + "A.bkx", {});
  WriteBook(folders_.books + "$temp$.bkx", Subscribers({{"X"}}));
  std::ofstream(folders_.books + "zero.bkx").close();
  std::ofstream(folders_.books + "notes.txt") << "x";
  // Made read-only first, so that the last check can show that listing a book does not alter its
  // mode.
  fs::permissions(folders_.books + "b.bkx", fs::perms::owner_read);
  const std::vector<TBookFileEntry> listed = ListBookFiles(folders_, 0);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].path, folders_.books + "A.bkx");
  EXPECT_EQ(listed[0].number, 0);
  EXPECT_EQ(listed[1].path, folders_.books + "b.bkx");
  EXPECT_EQ(listed[1].number, 2);
  EXPECT_TRUE(fs::exists(folders_.books + "zero.bkx"));
  EXPECT_EQ(fs::status(folders_.books + "b.bkx").permissions() & fs::perms::all, fs::perms::owner_read);
}

// An unprotected book wins wherever it stands. With one protected book a new one is made under the
// name with X, but with two the last of them is returned and nothing is made. If the file with X
// already exists it is returned as it is, even protected, since making it again would wipe its
// records.
TEST_F(BookStore, DefaultBookIsTheFirstWithoutPasswordAndAMadeOneNeverReplacesAFile) {
  const std::string check = kx::MakePasswordCheck("pw");
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, bool>> books;  // name, protected ("" = zero length)
    std::string expected;
    bool made;
  };
  const Case cases[] = {
      {"empty folder", {}, "Справочник.bkx", true},
      {"protected first", {{"a.bkx", true}, {"b.bkx", false}}, "b.bkx", false},
      {"plain first", {{"a.bkx", false}, {"b.bkx", true}}, "a.bkx", false},
      {"only protected", {{"a.bkx", true}}, "Справочник X.bkx", true},
      {"a later protected one stays the candidate", {{"a.bkx", true}, {"b.bkx", true}}, "b.bkx", false},
      {"zero length first", {{"0.bkx", false}, {"b.bkx", false}}, "b.bkx", false},
      {"the made name exists", {{"Справочник X.bkx", true}}, "Справочник X.bkx", false},
  };
  for (const Case& c : cases) {
    // Each case needs an empty folder, or books left by the case before would take part in the
    // choice.
    fs::remove_all(folders_.books);
    fs::create_directories(folders_.books);
    for (const auto& [name, locked] : c.books) {
      if (name == "0.bkx") std::ofstream(folders_.books + name).close();
      else WriteBook(folders_.books + name, Subscribers({{"Owner"}}), HeaderWith(locked ? check : ""));
    }
    bool made = false;
    std::string error;
    EXPECT_EQ(ChooseDefaultBook(folders_, "Справочник", 3, &made, &error), folders_.books + c.expected) << c.name;
    EXPECT_EQ(made, c.made) << c.name;
    EXPECT_TRUE(error.empty()) << error;
    // The user's files are all still there, unchanged in size.
    for (const auto& [name, locked] : c.books)
      EXPECT_EQ(RecordsIn(folders_.books + name), name == "0.bkx" ? 0 : 2) << c.name << " " << name;
  }
}

// A missing black, white or red list is made with its header alone, while the one-touch list also
// gets its entries, filled in with the local area code.
TEST_F(BookStore, ServiceListsAreMadeAndTheOneTouchListPaddedToItsEntries) {
  PrepareServiceLists(folders_, "812", "7", 3, false, false);
  EXPECT_EQ(RecordsIn(folders_.oneTouch), 1 + kx::kOneTouchEntries);
  for (const std::string* list : {&folders_.blackList, &folders_.whiteList, &folders_.redList})
    EXPECT_EQ(RecordsIn(*list), 1) << *list;
  EXPECT_EQ(KX_TEXT(ReadBack(folders_.oneTouch, 8).AreaCode), "812");

  // Counts include the header. Four records are three slots and are padded to 1 + 8 = 9; twelve
  // are already more than that and must not be cut. Slot 1 is read afterwards to show that padding
  // adds behind the user's entries.
  for (auto [records, expected] : {std::pair{4, 9}, {12, 12}}) {
    std::vector<TAbonRecord> entries(static_cast<size_t>(records - 1), RecordOf({"Slot"}));
    // One fewer than the count wanted, because WriteBook puts the header in front.
    WriteBook(folders_.oneTouch, entries);
    PrepareServiceLists(folders_, "812", "7", 3, false, false);
    EXPECT_EQ(RecordsIn(folders_.oneTouch), expected) << records;
    EXPECT_EQ(KX_TEXT(ReadBack(folders_.oneTouch, 1).LastName), "Slot");
  }
}

// Three blocks mean two boundaries inside the 5000 records, where a number could restart or a
// record be lost or read twice. Each fax holds its own record number, so any such slip shows in
// the comparison. The header is not passed to the callback: the first number is 1.
TEST_F(BookStore, ABookIsReadInBlocksAndEveryRecordKeepsItsNumber) {
  const std::string check = kx::MakePasswordCheck("key");
  std::vector<TAbonRecord> records;
  for (int i = 1; i <= 5000; ++i) records.push_back(RecordOf({"Name" + std::to_string(i), "", std::to_string(i)}));
  const std::string path = folders_.books + "big.bkx";
  WriteBook(path, records, HeaderWith(check));
  std::vector<std::pair<int32_t, std::string>> read;
  const int blocks = ReadBookBlocks(path, false, kx::DeriveBookKey(check), [&](const TAbonRecord& r, int32_t no) {
    read.emplace_back(no, KX_TEXT(r.Fax));
  });
  EXPECT_EQ(blocks, 3);
  ASSERT_EQ(read.size(), 5000u);
  for (size_t i = 0; i < read.size(); ++i) {
    EXPECT_EQ(read[i].first, static_cast<int32_t>(i + 1));
    EXPECT_EQ(read[i].second, std::to_string(i + 1));
  }
}

// The check string on disk must win over the one in the view. Writing the view's empty one would
// mark the book unprotected while its records stay scrambled.
TEST_F(BookStore, SavedViewKeepsTheFilesCheckStringAndASoundOrder) {
  const std::string path = folders_.books + "view.bkx";
  const std::string check = kx::MakePasswordCheck("later");
  WriteBook(path, Subscribers({{"A"}}), HeaderWith(check));
  TBookHeader view = HeaderWith();  // the list's copy, from before the password was set
  view.ListColor = 0x00FF00;
  // Repeats column 8 in place of 9, which lowers the sum to 44; saved unchanged, the book would be
  // refused as damaged when next opened.
  view.ColumnOrder[9] = 8;
  ASSERT_TRUE(SaveBookHeader(folders_, path, view, nullptr));
  TBookHeader stored;
  ASSERT_TRUE(kx::ReadBookRecord(path, 0, &stored));
  EXPECT_EQ(kx::PasswordCheckOf(stored), check);
  EXPECT_EQ(stored.ListColor, 0x00FF00);
  EXPECT_EQ(ColumnOrderSum(stored), 45);
  EXPECT_EQ(KX_TEXT(ReadBack(path, 1).LastName), "A");
}

// The caller hands over plain records and no key, so scrambling is left to the append. The raw
// read shows the stored bytes, and ReadBack shows that the book's key restores them.
TEST_F(BookStore, AppendedRecordsAreScrambledInAProtectedBookAndReadBackPlain) {
  const std::string path = folders_.books + "private.bkx";
  WriteBook(path, Subscribers({{"First"}}), HeaderWith(kx::MakePasswordCheck("pw")));
  EXPECT_EQ(AppendBookRecords(path, Subscribers({{"Second", "", "555"}}), nullptr), 2);
  TAbonRecord raw;
  ASSERT_TRUE(kx::ReadBookRecord(path, 2, &raw));
  EXPECT_NE(KX_TEXT(raw.LastName), "Second");
  EXPECT_EQ(KX_TEXT(ReadBack(path, 2).LastName), "Second");
}

// A change carries the slot number, the record the caller believes is there and the new one. The
// slot is written only if the file still agrees with the second, so an edit made in between is not
// overwritten.
TEST_F(BookStore, SlotRewriteKeepsABackupAndRefusesASlotChangedMeanwhile) {
  const std::string path = folders_.oneTouch;
  WriteBook(path, Subscribers({{"One", "", "1"}, {"Two", "", "2"}}));
  // Clearing a slot writes an empty record in its place. The file keeps its three records, so the
  // slots after a cleared one would not move.
  TSlotChange change{2, RecordOf({"Two", "", "2"}), RecordOf({})};
  ASSERT_EQ(RewriteBookSlots(path, {change}, nullptr), TRewriteResult::kWritten);
  EXPECT_EQ(KX_TEXT(ReadBack(path, 2).LastName), "");
  EXPECT_EQ(RecordsIn(path), 3);
  EXPECT_EQ(KX_TEXT(ReadBack(kx::ChangeFileExt(path, ".bak"), 2).LastName), "Two");

  // Slot 1 still holds "One", which differs from the expected name, so the result is kChanged and
  // the slot stays.
  TSlotChange stale{1, RecordOf({"Someone else", "", "1"}), RecordOf({})};
  EXPECT_EQ(RewriteBookSlots(path, {stale}, nullptr), TRewriteResult::kChanged);
  EXPECT_EQ(KX_TEXT(ReadBack(path, 1).LastName), "One");
}

// Without a header the first entry is record 0 and the size is exactly two records. The list holds
// plain numbers, so its mode gives access to the owner alone.
TEST_F(BookStore, DistributionListIsPlainHeaderlessAndTheUsersOwn) {
  fs::create_directories(folders_.out);
  ASSERT_TRUE(WriteSendList(folders_.outSendList, Subscribers({{"First", "", "1"}, {"Second", "", "2"}}), nullptr));
  EXPECT_EQ(fs::file_size(folders_.outSendList), 2 * kBookRecordSize);
  TAbonRecord first;
  ASSERT_TRUE(kx::ReadBookRecord(folders_.outSendList, 0, &first));
  EXPECT_EQ(KX_TEXT(first.LastName), "First");
  EXPECT_EQ(fs::status(folders_.outSendList).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(BookStore, TypedBookNamesArePlainFileNames) {
  struct Case {
    std::string name;
    bool valid;
  };
  // The refused names would leave the folder, be hidden from the listing by a leading dot or
  // dollar sign, contain a control character, have no CP1251 form, or be too long.
  const Case cases[] = {{"Клиенты", true}, {"My book 2", true}, {"", false},       {"a/b", false},
                        {"..", false},     {".hidden", false},  {"$temp", false}, {"tab\there", false},
                        {"中文", false},     {std::string(260, 'a'), false}};
  for (const Case& c : cases) EXPECT_EQ(IsValidBookName(folders_.books, c.name), c.valid) << c.name;
}

// The flag true is the start, when all three files go; false is the exit, when the list in the out
// folder has to remain.
TEST_F(BookStore, TransientBooksGoAtStartAndTheHandedOverListStaysAtExit) {
  fs::create_directories(folders_.out);
  for (const std::string* path : {&folders_.tempBook, &folders_.sendList, &folders_.outSendList})
    std::ofstream(*path) << "x";
  RemoveTransientBooks(folders_, false);
  EXPECT_FALSE(fs::exists(folders_.tempBook));
  EXPECT_FALSE(fs::exists(folders_.sendList));
  EXPECT_TRUE(fs::exists(folders_.outSendList));
  RemoveTransientBooks(folders_, true);
  EXPECT_FALSE(fs::exists(folders_.outSendList));
}

}  // namespace
}  // namespace phonedesk
