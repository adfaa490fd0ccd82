/*
 * Runs the book file operations on real files in a temporary data folder and compares the bytes
 * left on disk. Books are built directly from a header and raw records, then one operation is run,
 * and the file is read back whole or record by record. The subscriber records carry their own
 * number as company name, so a lost, moved or overwritten record shows in the list of names. Other
 * tests check the scrambling on memory alone, the layout of a new header and the lock that makes
 * writers wait for each other.
 */
#include "client/kxabon/book_files.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "client/common/record_file.h"
#include "client/common/short_string.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

// `place_` plays the installation. Its data path ends in "/", as the folder functions expect, and
// its region and country are the values that new empty records must take over.
class BookFiles : public ::testing::Test {
 protected:
  BookFiles() {
    char pattern[] = "/tmp/kxbooks-XXXXXX";
    place_.dataPath = std::string(mkdtemp(pattern)) + "/";
    // create_directories also makes PhoneBooks itself, where the personal books of the tests go.
    fs::create_directories(place_.dataPath + "PhoneBooks/Service");
    fs::create_directories(place_.dataPath + "PhoneBooks/GlobalBooks");
    place_.winVersion = 6;
    place_.region = "812";
    place_.country = "7";
  }
  ~BookFiles() override { fs::remove_all(place_.dataPath); }

  // A book of a header and `subscribers` records whose company is "n" for record n.
  std::string MakeBook(const std::string& name, int subscribers, std::string_view check = "") {
    TBookHeader header;
    NewBookHeader(header, false, 6);
    // Set after NewBookHeader, which fills the whole header and would wipe it.
    SetShortString(header.PasswordCheck, check);
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    // Records are added plain even when a check string is given. Tests on a protected book must
    // therefore write a record themselves before they can expect readable text from unscrambling
    // it.
    for (int i = 1; i <= subscribers; ++i) bytes += RecordBytes(std::to_string(i));
    std::string path = place_.dataPath + "PhoneBooks/" + name;
    EXPECT_TRUE(ReplaceFileAtomically(path, bytes));
    return path;
  }

  static std::string RecordBytes(const std::string& company) {
    TAbonRecord record {};
    SetShortString(record.Company, company);
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
  }

  // The companies of the subscriber records, in file order.
  static std::vector<std::string> Companies(const std::string& path) {
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(path, bytes));
    // A book is a row of blocks of one size, header included, so any remainder means a record was
    // cut short or written at a wrong offset.
    EXPECT_EQ(bytes.size() % kBookRecordSize, 0u);
    std::vector<std::string> out;
    // Starts at 1 because block 0 is the header.
    for (size_t i = 1; i < bytes.size() / kBookRecordSize; ++i) {
      TAbonRecord record;
      std::memcpy(&record, bytes.data() + i * kBookRecordSize, sizeof record);
      out.push_back(ShortStringText(record.Company));
    }
    return out;
  }

  // The second value of each item is the target record number; ApplyTransferFile decides from it
  // between writing in place and appending.
  void WriteTransfer(const std::string& path, const std::vector<std::pair<std::string, int32_t>>& items) {
    std::string bytes;
    for (const auto& [company, index] : items) {
      TAbonTransferRecord item {};
      SetShortString(item.Record.Company, company);
      item.TargetIndex = index;
      bytes.append(reinterpret_cast<const char*>(&item), sizeof item);
    }
    ASSERT_TRUE(ReplaceFileAtomically(path, bytes));
  }

  TBookPlace place_;
};

TEST_F(BookFiles, NewHeaderHoldsTheDefinedBytes) {
  TBookHeader header;
  NewBookHeader(header, true, 4);
  // The header is read by byte offset and not by field name, so a field that moves in the struct
  // fails here even if the code agrees with itself. Other programs read the same layout.
  const uint8_t* b = reinterpret_cast<const uint8_t*>(&header);
  // Copied out with memcpy because offsets such as 129 and 133 are not aligned for an int32_t.
  auto i32 = [&](size_t at) { int32_t v; std::memcpy(&v, b + at, 4); return v; };
  auto i16 = [&](size_t at) { int16_t v; std::memcpy(&v, b + at, 2); return v; };
  EXPECT_EQ(b[0], 0);
  // A text field starts with its length: byte 64 holds 6 and the name follows from byte 65.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 65), b[64]), "Tahoma");
  EXPECT_EQ(b[128], 0);
  EXPECT_EQ(i32(129), 8);
  EXPECT_EQ(i32(133), 0);
  EXPECT_EQ(b[137], 0);
  EXPECT_EQ(b[138], 255);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 193), b[192]), "GLOBAL");
  EXPECT_EQ(i32(512), 8);
  EXPECT_EQ(i16(516), 0);
  EXPECT_EQ(i32(518), 16777215);
  EXPECT_EQ(b[522], 0);
  const int32_t widths[11] = {32, 70, 150, 100, 100, 100, 100, 100, 100, 100, 100};
  for (int i = 0; i < 11; ++i) EXPECT_EQ(i32(992 + 4 * i), widths[i]);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(b[1053 + i], i);
  EXPECT_EQ(i16(1117), -3);
  EXPECT_EQ(i16(1119), 0);
  // The same header object is used again, so a personal book must clear the "GLOBAL" mark left by
  // the first call. The font follows the version: 4 gives Tahoma, 6 Segoe UI and 3 MS Sans Serif.
  NewBookHeader(header, false, 6);
  EXPECT_EQ(ShortStringText(header.FontName), "Segoe UI");
  EXPECT_EQ(header.GlobalMark[0], 0);
  NewBookHeader(header, false, 3);
  EXPECT_EQ(ShortStringText(header.FontName), "MS Sans Serif");
}

TEST_F(BookFiles, KeyIsHalfTheCheckStringXoredWithItsLastCharacter) {
  EXPECT_EQ(DeriveBookKey(""), "");
  // Half of one character rounds down to nothing, so a check string of length 1 gives an empty
  // key.
  EXPECT_EQ(DeriveBookKey("a"), "");
  // Five characters give a key of two: 0x41 ^ 0x45 is 0x04 and 0x42 ^ 0x45 is 0x07.
  std::string key = DeriveBookKey("ABCDE");
  ASSERT_EQ(key.size(), 2u);
  EXPECT_EQ(key[0], 'A' ^ 'E');
  EXPECT_EQ(key[1], 'B' ^ 'E');
  // With keys k1 k2 k3 the walk pairs (1,3), (2,2), (3,1), (1,3), ...
  std::string k = "\x01\x02\x04";
  // Text of zeros makes the result show the key pairs themselves: 1 ^ 4 is 5, 2 ^ 2 is 0, 4 ^ 1 is
  // 5, and the fourth byte starts over with 5. In a key of odd length the middle byte meets
  // itself, so the text there stays as it was.
  uint8_t text[4] = {0, 0, 0, 0};
  ScrambleText(text, 4, k);
  EXPECT_EQ(text[0], 0x05);
  EXPECT_EQ(text[1], 0x00);
  EXPECT_EQ(text[2], 0x05);
  EXPECT_EQ(text[3], 0x05);
}

TEST_F(BookFiles, ScrambledRecordsComeBackWholeIncludingNotesWithZeroBytes) {
  std::string key = DeriveBookKey("secret-check");
  TAbonRecord plain {};
  SetShortString(plain.Company, "Movra");
  SetShortString(plain.Phone, "+7 (812) 1234567");
  SetShortString(plain.Title, "Dr");
  // A notes character equal to the key's first pair scrambles to 0.
  char zeroMaker = static_cast<char>(key[0] ^ key[key.size() - 1]);
  std::string notes = std::string(1, zeroMaker) + "line two";
  std::memcpy(plain.Notes, notes.data(), notes.size());
  TAbonRecord stored = plain;
  ScrambleRecord(stored, key);
  EXPECT_NE(std::memcmp(stored.Phone, plain.Phone, sizeof plain.Phone), 0);
  EXPECT_EQ(stored.Notes[0], 0);
  // The length byte of a text field is left plain; just the characters after it are scrambled.
  EXPECT_EQ(stored.Phone[0], plain.Phone[0]);
  UnscrambleRecord(stored, key);
  // The comparison covers the whole record, so byte 513, which holds the length of the notes while
  // stored, has to be put back as well.
  EXPECT_EQ(std::memcmp(&stored, &plain, sizeof plain), 0);
}

TEST_F(BookFiles, TransferFileWritesInPlaceAppendsAndIsDeleted) {
  std::string book = MakeBook("work.bkx", 9);  // 10 records with the header
  std::string transfer = place_.dataPath + "TEMP/work.tkx";
  fs::create_directories(place_.dataPath + "TEMP");
  // With the header the book has 10 blocks, so the targets 1 to 9 name subscribers. 5 and 2 are
  // overwritten in place, whatever their order in the file. -1, 99 and 0 name no subscriber and
  // are appended in the order they come, as records 10, 11 and 12; the header is not touched.
  WriteTransfer(transfer, {{"five", 5}, {"new", -1}, {"two", 2}, {"far", 99}, {"header", 0}});
  ASSERT_TRUE(ApplyTransferFile(transfer, false, place_));
  EXPECT_FALSE(fs::exists(transfer));
  std::vector<std::string> expected = {"1", "two", "3", "4", "five", "6", "7", "8", "9", "new", "far", "header"};
  EXPECT_EQ(Companies(book), expected);
}

TEST_F(BookFiles, TransferFileWithoutDotNamesTheBookBkx) {
  std::string book = MakeBook("bkx", 1);
  // The book's name is formed by replacing what follows the last dot. With no dot nothing is kept
  // in front, so the book is called just "bkx".
  std::string transfer = place_.dataPath + "noext";
  WriteTransfer(transfer, {{"x", -1}});
  ASSERT_TRUE(ApplyTransferFile(transfer, false, place_));
  EXPECT_EQ(Companies(book), (std::vector<std::string>{"1", "x"}));
  WriteTransfer(transfer, {{"y", -1}});
  fs::remove(book);
  EXPECT_FALSE(ApplyTransferFile(transfer, false, place_));
  // A transfer file that could not be applied must stay, or the records in it would be lost.
  EXPECT_TRUE(fs::exists(transfer));
}

TEST_F(BookFiles, DeleteRecordsKeepsTheOthersInOrderAndTheOldBookAsBak) {
  std::string book = MakeBook("eight.bkx", 7);  // 8 records
  std::string before;
  ASSERT_TRUE(ReadWholeFile(book, before));
  // The numbers are positions in the book as it was before the call, so removing record 3 must not
  // shift the meaning of 5. The result is 50 although that pair comes first in the list: record 5
  // is the later of the two in the book and so is reached last.
  TIdPair pairs[] = {{5, 50}, {3, 30}};  // unsorted on purpose
  EXPECT_EQ(DeleteBookRecords(book, pairs), 50);
  EXPECT_EQ(Companies(book), (std::vector<std::string>{"1", "2", "4", "6", "7"}));
  std::string backup;
  ASSERT_TRUE(ReadWholeFile(place_.dataPath + "PhoneBooks/eight.bak", backup));
  EXPECT_EQ(backup, before);
  EXPECT_EQ(DeleteBookRecords(book, {}), -1);
  TIdPair header[] = {{0, 1}};
  // A request for the header alone removes nothing and gives -1, not the pair's id of 1.
  EXPECT_EQ(DeleteBookRecords(book, header), -1);
  EXPECT_EQ(Companies(book).size(), 5u);
}

TEST_F(BookFiles, DeleteTargetsTheServiceFolderForTheLists) {
  // The list is recognised in spite of the capitals, and the path keeps the caller's spelling.
  EXPECT_EQ(DeleteTargetPath("BlackList.bkx", false, place_), place_.dataPath + "PhoneBooks/Service/BlackList.bkx");
  // Only the black, white and red lists lead to the service folder, so this name is taken as a
  // personal book.
  EXPECT_EQ(DeleteTargetPath("onetouch.bkx", false, place_), place_.dataPath + "PhoneBooks/onetouch.bkx");
  EXPECT_EQ(DeleteTargetPath("g.bkx", true, place_), place_.dataPath + "PhoneBooks/GlobalBooks/g.bkx");
}

TEST_F(BookFiles, WrittenRecordsAreScrambledOnlyInProtectedBooks) {
  TAbonRecord record {};
  SetShortString(record.LastName, "Petrov");
  // The check string "k" is too short to give a key, so records in that book stay as plain as in
  // one without a check string.
  for (const char* check : {"", "k"}) {
    std::string book = MakeBook("plain.bkx", 2, check);
    // Index -1 appends even though the dialog result is 1. The book holds a header and two
    // records, so the new one is number 3.
    EXPECT_EQ(WriteBookRecord(record, book, -1, 1), 3);
    TAbonRecord stored;
    ASSERT_TRUE(ReadBookRecord(book, 3, &stored));
    EXPECT_EQ(ShortStringText(stored.LastName), "Petrov") << "check string '" << check << "'";
  }
  std::string book = MakeBook("locked.bkx", 2, "password-check");
  EXPECT_EQ(WriteBookRecord(record, book, 2, 1), 2);
  EXPECT_EQ(WriteBookRecord(record, book, 0, 1), 3);  // never the header
  TAbonRecord stored;
  ASSERT_TRUE(ReadBookRecord(book, 2, &stored));
  // Read back without the key the name must not be legible; unscrambled with the key from the
  // header it must be.
  EXPECT_NE(ShortStringText(stored.LastName), "Petrov");
  TBookHeader header;
  ASSERT_TRUE(ReadBookRecord(book, 0, &header));
  UnscrambleRecord(stored, BookKey(header));
  EXPECT_EQ(ShortStringText(stored.LastName), "Petrov");
  // The caller's record must still be plain after the write, so the scrambling has to happen on a
  // copy.
  EXPECT_EQ(ShortStringText(record.LastName), "Petrov");
}

TEST_F(BookFiles, AnEditIsWrittenInPlaceOnlyOverTheRecordTheCallerShowed) {
  for (const char* check : {"", "password-check"}) {
    const std::string book = MakeBook("edited.bkx", 3, check);
    TBookHeader header;
    ASSERT_TRUE(ReadBookRecord(book, 0, &header));
    TAbonRecord shown;
    ASSERT_TRUE(ReadBookRecord(book, 2, &shown));
    UnscrambleRecord(shown, BookKey(header));
    TAbonRecord edited = shown;
    SetShortString(edited.LastName, "Edited");

    // Another program changed record 2 after the caller read it: nothing is written over it.
    TAbonRecord other = shown;
    SetShortString(other.LastName, "Other");
    // Written without an expected record, so no comparison is made and this write plays the other
    // program.
    ASSERT_EQ(WriteBookRecord(other, book, 2, 1), 2);
    bool changed = false;
    std::string error;
    // The stored name is "Other" while `shown` still has the old one, so the comparison fails. In
    // the protected book the stored record has to be unscrambled before it can be compared with
    // the plain one.
    EXPECT_EQ(WriteBookRecord(edited, book, 2, 1, &error, &shown, &changed), -1);
    EXPECT_TRUE(changed);
    EXPECT_NE(error.find("changed by another program"), std::string::npos) << error;
    TAbonRecord stored;
    ASSERT_TRUE(ReadBookRecord(book, 2, &stored));
    UnscrambleRecord(stored, BookKey(header));
    EXPECT_EQ(ShortStringText(stored.LastName), "Other") << "check string '" << check << "'";

    // Over the record as it now stands the edit is written; an append needs no expected record.
    EXPECT_EQ(WriteBookRecord(edited, book, 2, 1, &error, &other, &changed), 2);
    // The flag was left true by the refused write, so the call itself must clear it.
    EXPECT_FALSE(changed);
    // The record passed as expected is out of date again, but result 2 appends and compares
    // nothing. Header and three records put the copy at 4.
    EXPECT_EQ(WriteBookRecord(edited, book, 2, 2, &error, &shown, &changed), 4);
  }
}

TEST_F(BookFiles, WritersOfOneBookTakeTurnsWhateverThePathSpelling) {
  const std::string book = MakeBook("shared.bkx", 1);
  // A detour through the Service folder leads back to the same file. If the two spellings gave two
  // lock names, both writers could get in at once.
  const std::string spelled = place_.dataPath + "PhoneBooks/Service/../shared.bkx";
  EXPECT_EQ(BookLockName(book), BookLockName(spelled));
  EXPECT_NE(BookLockName(book), BookLockName(place_.dataPath + "PhoneBooks/other.bkx"));

  TBookLock holder;
  ASSERT_TRUE(holder.Acquire(spelled));
  std::atomic<bool> released{false};
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Set before the release: a writer that really waited for the lock is bound to see it as true,
    // and one that went ahead too early finds it false.
    released = true;
    holder.Release();
  });
  TAbonRecord record {};
  SetShortString(record.LastName, "Waited");
  // Waits about 200 ms for the other thread, well within the few seconds Acquire allows, and then
  // appends after the header and the one record.
  EXPECT_EQ(WriteBookRecord(record, book, -1, 2), 2);
  EXPECT_TRUE(released) << "written while another writer held the book";
  writer.join();
}

TEST_F(BookFiles, NewOneTouchListHasItsHeaderAndEightEntriesAndRussianEntriesGoToFour) {
  std::string path = ServiceBooksFolder(place_.dataPath) + kOneTouchList;
  EXPECT_EQ(CreateServiceList(path, place_), 4);
  // One header and eight empty entries make nine blocks, so the last entry is record 8.
  EXPECT_EQ(fs::file_size(path), 9 * kBookRecordSize);
  TAbonRecord empty;
  ASSERT_TRUE(ReadBookRecord(path, 8, &empty));
  EXPECT_EQ(empty.Priority, 8);
  // Empty entries start with the user's own area code and country from `place_`.
  EXPECT_EQ(ShortStringText(empty.AreaCode), "812");
  EXPECT_EQ(ShortStringText(empty.CountryCode), "7");
  EXPECT_EQ(CreateServiceList(path, place_), -1);  // exists already
  std::string black = ServiceBooksFolder(place_.dataPath) + kBlackList;
  place_.russian = false;
  EXPECT_EQ(CreateServiceList(black, place_), -1);
  // The black list gets its header and no empty entries, unlike the one-touch list.
  EXPECT_EQ(fs::file_size(black), kBookRecordSize);
}

TEST_F(BookFiles, NewGlobalBookAlsoGetsItsViewFile) {
  EXPECT_TRUE(CreateNewBook("shared.bkx", true, place_));
  std::string book = place_.dataPath + "PhoneBooks/GlobalBooks/shared.bkx";
  std::string cfg = place_.dataPath + "PhoneBooks/GlobalBooks/shared.cfg";
  std::string a, b;
  ASSERT_TRUE(ReadWholeFile(book, a));
  ASSERT_TRUE(ReadWholeFile(cfg, b));
  EXPECT_EQ(a.size(), kBookRecordSize);
  // The view file starts as an exact copy of the new book, which is just its header. A personal
  // book gets no such file.
  EXPECT_EQ(a, b);
  EXPECT_TRUE(CreateNewBook("own.bkx", false, place_));
  EXPECT_FALSE(fs::exists(place_.dataPath + "PhoneBooks/own.cfg"));
}

}  // namespace
}  // namespace kx
