/*
 * Locates, checks, reads and writes book files: runs of records of kBookRecordSize bytes, with a
 * header as record 0 and scrambled records after it. The distribution list differs, having plain
 * records and no header, so it is recognised by its path before any header is read. BookFoldersOf
 * builds the paths that the other functions compare against. A book's key comes from its header,
 * so the header is read before the records; functions that change an existing book take its lock
 * first and read the header under it.
 */
#include "phonedesk/book_store.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "client/common/paths.h"
#include "client/common/record_file.h"
#include "client/common/short_string.h"
#include "client/common/text_utils.h"
#include "client/kxabon/book_files.h"
#include "phonedesk/list_state.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/data_folders.h"

namespace phonedesk {

namespace fs = std::filesystem;

namespace {

constexpr int kSoundOrderSum = 45;              // 0 + 1 + ... + 9
constexpr size_t kMaxBookPathBytes = 255;       // a length-prefixed text of the record dialog

// Callers may pass no error text; the message is then dropped.
void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

// Copies exactly kBookRecordSize bytes, so the pointer must lead to a whole record or header.
std::string Bytes(const void* record) { return std::string(static_cast<const char*>(record), kBookRecordSize); }

// The folder counts as well as the name: Out/send.bkx is not taken for the list being filled,
// PhoneBooks/send.bkx.
bool SameFileName(const std::string& path, const std::string& special) {
  return kx::SameText(kx::ExtractFileName(path), kx::ExtractFileName(special)) &&
         kx::SameText(kx::ExtractFilePath(path), kx::ExtractFilePath(special));
}

void SetDefaultOrder(TBookHeader& header) {
  for (uint8_t i = 0; i < 10; ++i) header.ColumnOrder[i] = i;
}

// The .bkx files of a folder, sorted by path without regard to case.
std::vector<std::string> BookFilesIn(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code error;
  // A folder that cannot be opened sets the error code and gives an empty list, not an exception.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    if (!entry.is_regular_file(error)) continue;
    const std::string path = entry.path().string();
    if (kx::SameText(entry.path().extension().string(), ".bkx")) files.push_back(path);
  }
  std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
    // Names are upper-cased in Windows-1251 so that Cyrillic letters fold too. Paths equal after
    // that are ordered by their own bytes, which keeps the order the same from run to run.
    const std::string ua = platform::Cp1251UpperText(platform::Utf8ToCp1251(a));
    const std::string ub = platform::Cp1251UpperText(platform::Utf8ToCp1251(b));
    return ua != ub ? ua < ub : a < b;
  });
  return files;
}

bool CreateHeaderOnlyBook(const std::string& path, uint16_t winVersion, std::string* error) {
  kx::TBookLock lock;
  if (!lock.Acquire(path, error)) return false;
  // The test is made under the lock, so a book another program has just made is not replaced by an
  // empty one. An existing file counts as success.
  if (kx::FileExists(path)) return true;
  TBookHeader header;
  InitBookHeader(header, winVersion);
  return kx::ReplaceFileAtomically(path, Bytes(&header), error);
}

}  // namespace

TBookFolders BookFoldersOf(const std::string& dataPath) {
  TBookFolders f;
  // The ending separator comes first because the other paths are built on this one.
  f.data = kx::IncludeTrailingBackslash(dataPath);
  f.books = kx::BooksFolder(f.data);
  f.serviceBooks = kx::ServiceBooksFolder(f.data);
  f.globalBooks = kx::GlobalBooksFolder(f.data);
  f.out = platform::SubfolderPath(f.data, platform::kOutFolderName);
  f.temp = kx::BookTempFolder(f.data);
  f.oneTouch = f.serviceBooks + kx::kOneTouchList;
  f.blackList = f.serviceBooks + kx::kBlackList;
  f.whiteList = f.serviceBooks + kx::kWhiteList;
  f.redList = f.serviceBooks + kx::kRedList;
  // The "$" keeps the search result out of ListBookFiles and ChooseDefaultBook.
  f.tempBook = f.books + "$temp$.bkx";
  f.sendList = f.books + "send.bkx";
  f.outSendList = f.out + "send.bkx";
  return f;
}

// Folders that exist already are no error, and a failure to make one is not reported. A network
// client does not make the folder of the service lists.
void MakeBookFolders(const TBookFolders& folders, bool networkClient, bool networkMode) {
  std::error_code error;
  for (std::string_view name : {platform::kPhoneBooksFolderName, platform::kOutFolderName, platform::kImageFolderName,
                                platform::kSoundsFolderName, platform::kServiceFolderName})
    fs::create_directories(platform::SubfolderPath(folders.data, name), error);
  if (!networkClient) fs::create_directories(folders.serviceBooks, error);
  if (networkMode) {
    fs::create_directories(folders.globalBooks, error);
    fs::create_directories(folders.temp, error);
  }
}

bool IsOneTouchList(const TBookFolders& folders, const std::string& path) { return SameFileName(path, folders.oneTouch); }
bool IsSendList(const TBookFolders& folders, const std::string& path) { return SameFileName(path, folders.sendList); }
bool IsTempBook(const TBookFolders& folders, const std::string& path) { return SameFileName(path, folders.tempBook); }

bool IsFixedServiceList(const TBookFolders& folders, const std::string& path) {
  return IsOneTouchList(folders, path) || SameFileName(path, folders.blackList) || SameFileName(path, folders.whiteList);
}

void InitBookHeader(TBookHeader& header, uint16_t winVersion, uint8_t fontStyle, uint8_t fontPitch) {
  // Clearing the whole header gives every byte a known value, which the byte comparisons before a
  // save rely on, and leaves the check string, the mark and the capacity empty.
  std::memset(&header, 0, sizeof header);
  kx::SetShortString(header.FontName, kx::GetUIFontName(winVersion));
  header.FontStyle = fontStyle;
  header.FontPitch = fontPitch;
  header.FontSize = 8;
  header.GridFlag = 255;
  header.ListColor = 0xFFFFFF;
  std::memcpy(header.ColumnWidths, kDefaultColumnWidths, sizeof kDefaultColumnWidths);
  SetDefaultOrder(header);
  header.ColumnMask = kDefaultColumnMask;
}

int ColumnOrderSum(const TBookHeader& header) {
  int sum = 0;
  for (uint8_t byte : header.ColumnOrder) sum += byte;
  return sum;
}

int32_t GetOneTouchCapacity(const TBookFolders& folders, const std::string& path, const TBookHeader& header) {
  if (!IsOneTouchList(folders, path)) return 0;
  // A stored 8 stays 8, while a stored 0 or 16 gives 32.
  return header.OneTouchCapacity == 8 || header.OneTouchCapacity == 32 ? header.OneTouchCapacity : 32;
}

std::vector<TBookFileEntry> ListBookFiles(const TBookFolders& folders, int kind) {
  std::vector<TBookFileEntry> books;
  for (const std::string& path : BookFilesIn(kind == 0 ? folders.books : folders.globalBooks)) {
    if (path.find('$') != std::string::npos) continue;
    std::error_code error;
    const int64_t size = static_cast<int64_t>(fs::file_size(path, error));
    if (error) continue;
    // One record is taken off for the header: a file of five records gives 4, a file with only a
    // header 0, and a shorter file -1, which drops it.
    int64_t number = size / static_cast<int64_t>(kBookRecordSize) - 1;
    if (number < 0) continue;
    // The time takes the place of the count only after the size test, so files shorter than a
    // record are left out for this kind too.
    if (kind == 2) {
      const auto time = fs::last_write_time(path, error);
      number = std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
    }
    books.push_back({path, number});
  }
  return books;
}

// The order of the tests matters. The distribution list is accepted before the header tests, since
// it has no header and may be empty. The zero-length test comes before the size test because 0 is
// a multiple of any record size and would otherwise end as damaged.
TBookInspection InspectBook(const TBookFolders& folders, const std::string& path, bool repairMode, uint16_t winVersion) {
  TBookInspection result;
  if (!kx::FileExists(path)) return result;
  kx::TRecordFile file(kBookRecordSize);
  if (!file.Open(path, kx::TRecordFile::Mode::Read)) {
    result.state = TBookState::kUnreadable;
    return result;
  }
  // A trial opening for writing, closed again at once. A book that fails it can still be shown,
  // with writable left false.
  result.writable = kx::TRecordFile(kBookRecordSize).Open(path, kx::TRecordFile::Mode::ReadWrite);
  const int64_t size = file.SizeInBytes();
  const int64_t count = file.Count();
  if (IsSendList(folders, path)) {
    InitBookHeader(result.header, winVersion);
    result.records = count;
    result.state = TBookState::kOpened;
    return result;
  }
  if (size <= 0) {
    result.state = TBookState::kEmpty;
    return result;
  }
  // Repair mode does not get past this test: a file with a broken size stays damaged.
  if (size % static_cast<int64_t>(kBookRecordSize) != 0 || !file.Read(0, &result.header)) {
    result.state = TBookState::kDamaged;
    return result;
  }
  if (!repairMode && ColumnOrderSum(result.header) != kSoundOrderSum) {
    result.state = TBookState::kDamaged;
    return result;
  }
  // Only the header in the result is rebuilt; the file keeps its own until a header is saved.
  if (repairMode) {
    // The check string stays: the records were scrambled with the key it gives.
    uint8_t check[sizeof result.header.PasswordCheck];
    std::memcpy(check, result.header.PasswordCheck, sizeof check);
    InitBookHeader(result.header, winVersion);
    std::memcpy(result.header.PasswordCheck, check, sizeof check);
  }
  result.records = count - 1;
  result.state = TBookState::kOpened;
  return result;
}

// Takes the first readable book without a password. If all readable ones are protected, the last
// of them is returned, unless it is the only one. With A and B protected and C open the result is
// C; with only A and B it is B; with A alone a new name is formed.
std::string ChooseDefaultBook(const TBookFolders& folders, const std::string& defaultName, uint16_t winVersion,
                              bool* made, std::string* error) {
  if (made) *made = false;
  const std::vector<std::string> files = BookFilesIn(folders.books);
  std::string candidate;
  bool anyBook = false;
  bool first = true;
  for (const std::string& path : files) {
    if (kx::ExtractFileName(path).find('$') != std::string::npos) continue;
    // Set before the read, so a file that cannot be read still counts as a book and leads to the "
    // X" name.
    anyBook = true;
    TBookHeader header;
    // A file that cannot be read, or an empty one, is passed over; it is the user's and stays.
    if (!kx::ReadBookRecord(path, 0, &header)) continue;
    candidate = path;
    if (!kx::IsProtectedBook(header)) break;
    // A protected first book is never the default; a later one stays the candidate.
    if (first) candidate.clear();
    first = false;
  }
  if (!candidate.empty()) return candidate;
  // With the default name "Book" an empty folder gives "Book.bkx", and a folder that has books but
  // no candidate gives "Book X.bkx".
  const std::string path = folders.books + defaultName + (anyBook ? " X" : "") + ".bkx";
  if (kx::FileExists(path)) return path;
  // The path is returned even when the book could not be made; made then stays false.
  if (!CreateHeaderOnlyBook(path, winVersion, error)) return path;
  if (made) *made = true;
  return path;
}

void PrepareServiceLists(const TBookFolders& folders, const std::string& region, const std::string& country,
                         uint16_t winVersion, bool networkClient, bool networkMode) {
  kx::TBookPlace place;
  place.dataPath = folders.data;
  place.winVersion = winVersion;
  place.region = region;
  place.country = country;
  // In network mode the one-touch list is neither made nor padded here.
  if (!networkMode) {
    std::string error;
    kx::CreateServiceList(folders.oneTouch, place, &error);
    // A shorter list gets its empty entries; one that cannot be written is left as it is.
    kx::TBookLock lock;
    kx::TRecordFile list(kBookRecordSize);
    // The lock is taken before the file is opened, so the count and the added entries cannot mix
    // with those of another program that takes the lock. A file whose size is no multiple of a
    // record is not padded.
    if (lock.Acquire(folders.oneTouch) && list.Open(folders.oneTouch, kx::TRecordFile::Mode::ReadWrite) &&
        list.SizeInBytes() % static_cast<int64_t>(kBookRecordSize) == 0) {
      TAbonRecord empty;
      kx::NewEmptyRecord(empty, place);
      // Count includes the header, hence the + 1: a header with five entries gets kOneTouchEntries
      // - 5 more. A file without even a header is left alone, and a failed append ends the loop.
      while (list.Count() >= 1 && list.Count() < kx::kOneTouchEntries + 1 && list.Append(&empty)) {
      }
      list.Sync();
    }
  }
  if (networkClient) return;
  // The lists are made independently: a failure on one does not stop the next.
  for (const std::string* path : {&folders.blackList, &folders.whiteList, &folders.redList})
    CreateHeaderOnlyBook(*path, winVersion, nullptr);
}

// Record numbers run on across blocks. A book with a header and 2048 records is read as blocks of
// 2048 and 1, gives take the numbers 1 to 2048, and returns 2. A book with only a header returns 1
// without calling take.
int ReadBookBlocks(const std::string& path, bool withHeader, const std::string& fieldKey,
                   const std::function<void(const TAbonRecord& record, int32_t recordNo)>& take) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return -1;
  // One buffer serves all calls, so take must not start another block read, and two threads must
  // not read at once.
  static std::vector<char> buffer(static_cast<size_t>(kBookBlockRecords) * kBookRecordSize);
  int blocks = 0;
  int32_t recordNo = 0;
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    // The last read usually comes up short and sets the fail state, yet its bytes count. A partial
    // record at the end is dropped by the division.
    const size_t records = static_cast<size_t>(in.gcount()) / kBookRecordSize;
    if (records == 0) break;
    ++blocks;
    for (size_t i = 0; i < records; ++i, ++recordNo) {
      // The header is passed over but still counted, so the first subscriber record is number 1,
      // its place in the file.
      if (recordNo == 0 && !withHeader) continue;
      TAbonRecord record;
      // A copy is unscrambled, and take gets a reference to it that ends with this pass; what is
      // to be kept must be copied.
      std::memcpy(&record, buffer.data() + i * kBookRecordSize, sizeof record);
      kx::UnscrambleRecord(record, fieldKey);
      take(record, recordNo);
    }
  }
  // Reaching the end sets eof and fail but not bad, so only a real read error gives -1. By then
  // take may already have received records.
  if (in.bad()) return -1;
  return blocks;
}

// Record 0 is accepted because the distribution list starts there; in other books 0 is the header,
// and subscribers start at 1.
bool ReadPlainRecord(const std::string& path, int32_t recordNo, const std::string& fieldKey, TAbonRecord& record) {
  if (recordNo < 0 || !kx::ReadBookRecord(path, recordNo, &record)) return false;
  kx::UnscrambleRecord(record, fieldKey);
  return true;
}

bool SaveBookHeader(const TBookFolders& folders, const std::string& path, TBookHeader header, std::string* error) {
  // These refusals set no error text. The distribution list has a subscriber in record 0, which a
  // header would overwrite.
  if (!kx::FileExists(path) || IsSendList(folders, path)) return false;
  if (ColumnOrderSum(header) != kSoundOrderSum) SetDefaultOrder(header);
  kx::TBookLock lock;
  if (!lock.Acquire(path, error)) return false;
  kx::TRecordFile book(kBookRecordSize);
  TBookHeader stored;
  // The stored header is read under the lock, so the check string and capacity taken from it below
  // are current.
  if (!book.Open(path, kx::TRecordFile::Mode::ReadWrite) || !book.Read(0, &stored)) {
    SetError(error, book.Error());
    return false;
  }
  // A password set meanwhile by another program is kept.
  std::memcpy(header.PasswordCheck, stored.PasswordCheck, sizeof header.PasswordCheck);
  // The caller's capacity is ignored: the one-touch list keeps the stored one, brought to 8 or 32,
  // and other books get 0.
  header.OneTouchCapacity = IsOneTouchList(folders, path) ? GetOneTouchCapacity(folders, path, stored) : 0;
  // Compared after the kept fields are filled in, so they cannot cause a write by themselves.
  // Skipping an equal header leaves the file's time, and so its BookStamp, as it was.
  if (std::memcmp(&header, &stored, sizeof header) == 0) return true;
  if (!book.Write(0, &header) || !book.Sync()) {
    SetError(error, book.Error());
    return false;
  }
  return true;
}

std::string GlobalViewFile(const std::string& book) { return kx::ChangeFileExt(book, ".cfg"); }

bool ReadGlobalView(const std::string& book, TBookHeader& header) {
  const std::string file = GlobalViewFile(book);
  // The size must be exactly one header; a longer or shorter file is not taken as view settings.
  if (kx::GetFileSizeByName(file) != static_cast<int64_t>(kBookRecordSize)) return false;
  // Read into a local first, so the caller's header stays untouched on failure.
  TBookHeader read;
  if (!kx::ReadBookRecord(file, 0, &read)) return false;
  header = read;
  return true;
}

bool SaveGlobalView(const std::string& book, TBookHeader header, std::string* error) {
  if (ColumnOrderSum(header) != kSoundOrderSum) SetDefaultOrder(header);
  std::memset(header.PasswordCheck, 0, sizeof header.PasswordCheck);
  kx::SetShortString(header.GlobalMark, "GLOBAL");
  TBookHeader stored;
  // The mark and the cleared check string are set before this comparison, so they match what an
  // earlier save wrote and equal settings cause no write.
  if (ReadGlobalView(book, stored) && std::memcmp(&stored, &header, sizeof header) == 0) return true;
  return kx::ReplaceFileAtomically(GlobalViewFile(book), std::string_view(reinterpret_cast<const char*>(&header), sizeof header),
                                   error);
}

int64_t BookStamp(const std::string& path) {
  std::error_code error;
  const auto time = fs::last_write_time(path, error);
  if (error) return -1;
  // The time is converted to the system clock before its nanoseconds are counted.
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::file_clock::to_sys(time).time_since_epoch()).count();
}

// Returns the old record count as the number of the first new record: a header with four records
// makes 5, and two new records become 5 and 6. An empty vector adds nothing and returns the same
// count.
int32_t AppendBookRecords(const std::string& path, const std::vector<TAbonRecord>& records, std::string* error) {
  kx::TBookLock lock;
  if (!lock.Acquire(path, error)) return -1;
  kx::TRecordFile book(kBookRecordSize);
  TBookHeader header;
  if (!book.Open(path, kx::TRecordFile::Mode::ReadWrite) || !book.Read(0, &header)) {
    SetError(error, book.Error());
    return -1;
  }
  // The key is taken from the header just read under the lock, so the new records match the
  // password the book has now.
  const std::string key = kx::BookKey(header);
  const int64_t first = book.Count();
  int64_t next = first;
  for (const TAbonRecord& plain : records) {
    // Scrambling works on a copy; the caller's records stay plain.
    TAbonRecord stored = plain;
    kx::ScrambleRecord(stored, key);
    if (!book.Write(next++, &stored)) {
      SetError(error, book.Error());
      return -1;
    }
  }
  if (!book.Sync()) {
    SetError(error, book.Error());
    return -1;
  }
  return static_cast<int32_t>(first);
}

bool SameShownFields(const TAbonRecord& a, const TAbonRecord& b) {
  // The texts are compared, not the raw fields, since bytes beyond a text's length may differ
  // without being shown.
  auto same = [](const auto& x, const auto& y) { return kx::ShortStringText(x) == kx::ShortStringText(y); };
  return same(a.Company, b.Company) && same(a.LastName, b.LastName) && same(a.FirstName, b.FirstName) &&
         same(a.MiddleName, b.MiddleName) && same(a.Fax, b.Fax) && same(a.Phone, b.Phone) &&
         same(a.AreaCode, b.AreaCode) && same(a.CountryCode, b.CountryCode) && same(a.Title, b.Title);
}

// Applies all changes or none: they are checked against the old bytes and gathered in a second
// copy, and the disk is touched only after every slot has passed.
TRewriteResult RewriteBookSlots(const std::string& path, const std::vector<TSlotChange>& changes, std::string* error) {
  kx::TBookLock lock;
  if (!lock.Acquire(path, error)) return TRewriteResult::kFailed;
  std::string old;
  if (!kx::ReadWholeFile(path, old) || old.size() < kBookRecordSize || old.size() % kBookRecordSize != 0) {
    SetError(error, "cannot read " + path);
    return TRewriteResult::kFailed;
  }
  TBookHeader header;
  std::memcpy(&header, old.data(), sizeof header);
  const std::string key = kx::BookKey(header);
  std::string rewritten = old;
  for (const TSlotChange& change : changes) {
    const size_t offset = static_cast<size_t>(change.recordNo) * kBookRecordSize;
    // Record 0 is the header and cannot be a slot. In a file of three records, number 2 ends
    // exactly at the end and is accepted, while 3 gives kChanged.
    if (change.recordNo < 1 || offset + kBookRecordSize > old.size()) return TRewriteResult::kChanged;
    TAbonRecord current;
    // The current record comes from the old bytes, so an earlier change in the same call does not
    // affect the test. Of two changes to one slot the later stays.
    std::memcpy(&current, old.data() + offset, sizeof current);
    kx::UnscrambleRecord(current, key);
    if (!SameShownFields(current, change.shown)) return TRewriteResult::kChanged;
    TAbonRecord stored = change.record;
    kx::ScrambleRecord(stored, key);
    // The replacement has the same length, so the offsets of the other slots still hold.
    rewritten.replace(offset, kBookRecordSize, Bytes(&stored));
  }
  // The backup is written first: if that fails, the book itself has not been touched.
  if (!kx::ReplaceFileAtomically(kx::ChangeFileExt(path, ".bak"), old, error) ||
      !kx::ReplaceFileAtomically(path, rewritten, error))
    return TRewriteResult::kFailed;
  return TRewriteResult::kWritten;
}

// The file is written whole each time, so earlier content is not kept. Records start at byte 0,
// which is why its readers number them from 0.
bool WriteSendList(const std::string& path, const std::vector<TAbonRecord>& records, std::string* error) {
  std::string bytes;
  bytes.reserve(records.size() * kBookRecordSize);
  for (const TAbonRecord& record : records) bytes += Bytes(&record);
  // Its readers (the main program, the schedule) have no key: the records are plain, so the
  // file is this user's alone.
  return kx::ReplaceFileAtomically(path, bytes, error, 0600);
}

bool WriteResultBook(const std::string& path, TBookHeader header, std::string* error) {
  // The settings may come from a protected or a global book; neither its check string nor its mark
  // belongs to the result.
  std::memset(header.PasswordCheck, 0, sizeof header.PasswordCheck);
  std::memset(header.GlobalMark, 0, sizeof header.GlobalMark);
  return kx::ReplaceFileAtomically(path, Bytes(&header), error, 0600);
}

bool IsValidBookName(const std::string& folder, const std::string& name) {
  if (name.empty() || name.front() == '.' || name.front() == '$') return false;
  // The unsigned type matters: as signed chars, the UTF-8 bytes of Cyrillic letters would be
  // negative and would be refused as control characters.
  for (unsigned char c : name)
    if (c == '/' || c < 0x20 || c == 0x7F) return false;
  size_t lost = 0;
  // The length is measured after conversion, folder and extension included: a Cyrillic letter
  // takes two bytes in UTF-8 but one here. A character without a Windows-1251 code is counted in
  // lost and refuses the name.
  const std::string path = platform::Utf8ToCp1251(folder + name + ".bkx", '?', &lost);
  return lost == 0 && path.size() <= kMaxBookPathBytes;
}

// A file that is already gone is no error. The list handed over is removed only at start, so other
// calls leave it in place.
void RemoveTransientBooks(const TBookFolders& folders, bool atStart) {
  std::error_code error;
  fs::remove(folders.tempBook, error);
  fs::remove(folders.sendList, error);
  if (atStart) fs::remove(folders.outSendList, error);
}

}  // namespace phonedesk
