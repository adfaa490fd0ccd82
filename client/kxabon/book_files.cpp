/*
 * Reads and writes phone book files, which are runs of fixed-size records with the header as
 * record 0 and subscribers from index 1. A protected book keeps a password check string in its
 * header; BookKey derives the scrambling key from it, and an empty key leaves records plain. The
 * routines that change a book first take TBookLock on its path, then either write single records
 * in place and sync, or replace the whole file atomically. Failures are reported through the
 * return value and an optional error text.
 */
#include "client/kxabon/book_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "client/common/paths.h"
#include "client/common/record_file.h"
#include "client/common/short_string.h"
#include "client/common/text_utils.h"
#include "platform/paths/data_folders.h"
#include "platform/shm/shared_memory.h"

namespace kx {

namespace {

// The length of scrambled notes is kept in one byte, so no more than 255 bytes can be described.
constexpr size_t kNotesScrambleLimit = 255;
constexpr size_t kNotesLengthByte = 1;  // within Reserved512: byte 513 of the record

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

// The length byte stays plain, so unscrambling finds the same span again. Capping it at N - 1
// keeps a damaged length from running past the field.
template <size_t N>
void ScrambleShortString(uint8_t (&field)[N], std::string_view key) {
  size_t length = std::min<size_t>(field[0], N - 1);
  ScrambleText(field + 1, length, key);
}

// Serves both directions, because the XOR in ScrambleText undoes itself when applied twice with
// the same key.
void ScrambleFields(TAbonRecord& record, std::string_view key) {
  ScrambleShortString(record.Company, key);
  ScrambleShortString(record.LastName, key);
  ScrambleShortString(record.FirstName, key);
  ScrambleShortString(record.MiddleName, key);
  ScrambleShortString(record.Fax, key);
  ScrambleShortString(record.Phone, key);
  ScrambleShortString(record.Title, key);
  record.Reserved512[0] = 0;
}

std::string BookBytes(const TBookHeader& header) {
  return std::string(reinterpret_cast<const char*>(&header), sizeof header);
}

}  // namespace

// Programs must arrive at the same lock name for the same book, so the path is made absolute and
// canonical before hashing; two spellings of one path then share a lock. The weak form is needed
// because books are also locked before they exist. If the path cannot be resolved, the text as
// given is hashed.
std::string BookLockName(const std::string& path) {
  std::error_code error;
  std::filesystem::path canonical = std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
  const std::string text = error ? path : canonical.string();
  uint64_t hash = 14695981039346656037ull;  // FNV-1a: short, fixed-length names for any path
  for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
  return "KXBookLock_" + IntToHexStr(static_cast<int64_t>(hash), 16);
}

// Waits up to five seconds for another writer. A timeout gets its own message, since it means the
// book is busy rather than that locking failed.
bool TBookLock::Acquire(const std::string& path, std::string* error) {
  constexpr int kWaitMs = 5000;
  int code = 0;
  const platform::LockResult result = mutex_.Acquire(BookLockName(path), kWaitMs, &code);
  if (platform::IsAcquired(result)) return true;
  SetError(error, result == platform::LockResult::kTimedOut
                      ? "another program is writing " + path
                      : "cannot lock " + path + ": " + std::strerror(code));
  return false;
}

std::string BooksFolder(const std::string& dataPath) {
  return platform::SubfolderPath(dataPath, platform::kPhoneBooksFolderName);
}

std::string GlobalBooksFolder(const std::string& dataPath) {
  return platform::SubfolderPath(BooksFolder(dataPath), platform::kGlobalBooksFolderName);
}

std::string ServiceBooksFolder(const std::string& dataPath) {
  return platform::SubfolderPath(BooksFolder(dataPath), platform::kServiceFolderName);
}

std::string BookTempFolder(const std::string& dataPath) {
  return platform::SubfolderPath(dataPath, platform::kTempFolderName);
}

// Looks only at the text of the path, ignoring ASCII case; the disk is not consulted.
bool IsGlobalBookPath(std::string_view path) {
  return LowerAscii(path).find(LowerAscii(platform::kGlobalBooksFolderName)) != std::string::npos;
}

// The memset comes first so that everything not set below is zero, including the password check: a
// new book starts unprotected.
void NewBookHeader(TBookHeader& header, bool global, uint16_t winVersion) {
  std::memset(&header, 0, sizeof header);
  const char* font = winVersion == 4 ? "Tahoma" : winVersion == 6 ? "Segoe UI" : "MS Sans Serif";
  SetShortString(header.FontName, font);
  header.FontSize = 8;
  header.GridFlag = 255;
  SetShortString(header.GlobalMark, global ? "GLOBAL" : "");
  header.OneTouchCapacity = 8;
  header.ListColor = 0xFFFFFF;
  static constexpr int32_t kWidths[11] = {32, 70, 150, 100, 100, 100, 100, 100, 100, 100, 100};
  std::memcpy(header.ColumnWidths, kWidths, sizeof kWidths);
  for (uint8_t i = 0; i < 10; ++i) header.ColumnOrder[i] = i;
  header.ColumnMask = 0xFFFD;  // every column but the title
}

void NewEmptyRecord(TAbonRecord& record, const TBookPlace& place) {
  std::memset(&record, 0, sizeof record);
  record.Priority = 8;
  SetShortString(record.AreaCode, place.region);
  SetShortString(record.CountryCode, place.country);
}

// Each byte of the first half is XORed with the last character, so a 20-character check string
// gives a 10-byte key. An empty string gives an empty key, and the loop never touches s[length -
// 1].
std::string DeriveBookKey(std::string_view s) {
  size_t length = s.size();
  std::string key(length / 2, '\0');
  for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<char>(s[i] ^ s[length - 1]);
  return key;
}

// Two positions run through the key in opposite directions and wrap separately from the text. With
// a 10-byte key, byte 0 uses key[0] ^ key[9], byte 1 uses key[1] ^ key[8], and byte 10 starts over
// with key[0] ^ key[9].
void ScrambleText(uint8_t* text, size_t length, std::string_view key) {
  if (key.empty()) return;
  size_t forward = 0;
  size_t backward = key.size() - 1;
  for (size_t i = 0; i < length; ++i) {
    text[i] = static_cast<uint8_t>(text[i] ^ static_cast<uint8_t>(key[forward]) ^ static_cast<uint8_t>(key[backward]));
    forward = forward + 1 == key.size() ? 0 : forward + 1;
    backward = backward == 0 ? key.size() - 1 : backward - 1;
  }
}

void ScrambleRecord(TAbonRecord& record, std::string_view key) {
  // The length has to be measured while the notes are still plain: scrambling can turn a character
  // into zero, after which strnlen would stop too early.
  size_t notes = strnlen(record.Notes, kNotesScrambleLimit);
  ScrambleFields(record, key);
  if (key.empty()) return;
  std::memset(record.Notes + notes, 0, sizeof record.Notes - notes);
  ScrambleText(reinterpret_cast<uint8_t*>(record.Notes), notes, key);
  record.Reserved512[kNotesLengthByte] = static_cast<uint8_t>(notes);
}

void UnscrambleRecord(TAbonRecord& record, std::string_view key) {
  ScrambleFields(record, key);
  if (key.empty()) return;
  size_t notes = record.Reserved512[kNotesLengthByte];
  // A zero length byte means none was recorded, so the length is taken from the text up to its
  // first zero byte.
  if (notes == 0 || notes > kNotesScrambleLimit) notes = strnlen(record.Notes, kNotesScrambleLimit);
  std::memset(record.Notes + notes, 0, sizeof record.Notes - notes);
  ScrambleText(reinterpret_cast<uint8_t*>(record.Notes), notes, key);
  // Cleared so that the result equals the plain record as it was before scrambling;
  // WriteBookRecord compares whole records byte by byte.
  record.Reserved512[kNotesLengthByte] = 0;
}

namespace {

// Part of the book format: every stored check string depends on it, so it never changes. It
// guards nothing secret (the scrambling is obfuscation, see the header).
constexpr char kPasswordConstant[21] = "MovraFaxPhoneBook-20";
static_assert(sizeof kPasswordConstant - 1 == 20);

}  // namespace

// XORs the constant with the password read backwards and repeated. For "abc", the first four
// characters 'M', 'o', 'v', 'r' meet 'c', 'b', 'a', 'c'. The result has 20 bytes whatever the
// password length, and may contain zero bytes, so handle it by size and not as a C string.
std::string MakePasswordCheck(std::string_view password) {
  if (password.empty()) return {};
  std::string check(20, '\0');
  size_t b = password.size() - 1;
  for (size_t j = 0; j < check.size(); ++j) {
    check[j] = static_cast<char>(kPasswordConstant[j] ^ password[b]);
    b = b == 0 ? password.size() - 1 : b - 1;
  }
  return check;
}

// The password itself is not stored, so the check is computed again and compared. An empty check
// string means an unprotected book, which accepts whatever was typed.
bool VerifyPassword(std::string_view password, std::string_view checkString) {
  if (checkString.empty()) return true;
  if (password.empty() || checkString.size() != 20) return false;
  return MakePasswordCheck(password) == checkString;
}

std::string PasswordCheckOf(const TBookHeader& header) { return ShortStringText(header.PasswordCheck); }

std::string BookKey(const TBookHeader& header) { return DeriveBookKey(ShortStringText(header.PasswordCheck)); }

// Byte 0 of a short string is its length, so nonzero means a check string is present.
bool IsProtectedBook(const TBookHeader& header) { return header.PasswordCheck[0] != 0; }

// Hands back the record as stored: in a protected book it is still scrambled, and the caller needs
// UnscrambleRecord with the header's BookKey. The buffer must hold kBookRecordSize bytes.
bool ReadBookRecord(const std::string& path, int64_t index, void* record, std::string* error) {
  TRecordFile file(kBookRecordSize);
  if (!file.Open(path, TRecordFile::Mode::Read) || !file.Read(index, record)) {
    SetError(error, file.Error());
    return false;
  }
  return true;
}

// Merges a file of transfer records into an existing book and deletes that file afterwards. The
// records are copied as they come, with no scrambling here.
bool ApplyTransferFile(const std::string& transferFile, bool global, const TBookPlace& place, std::string* error) {
  if (!FileExists(transferFile)) {
    SetError(error, "no transfer file " + transferFile);
    return false;
  }
  std::string name = ExtractFileName(transferFile);
  // The book is named by the part before the first dot: "friends.a.b" goes to "friends.bkx".
  size_t dot = name.find('.');
  std::string bookName = (dot == std::string::npos ? std::string() : name.substr(0, dot + 1)) + "bkx";
  std::string book = (global ? GlobalBooksFolder(place.dataPath) : BooksFolder(place.dataPath)) + bookName;
  if (!FileExists(book)) {
    SetError(error, "no book " + book + " for " + transferFile);
    return false;
  }
  TBookLock lock;
  if (!lock.Acquire(book, error)) return false;
  TRecordFile transfer(kTransferRecordSize);
  TRecordFile target(kBookRecordSize);
  if (!transfer.Open(transferFile, TRecordFile::Mode::Read)) {
    SetError(error, transfer.Error());
    return false;
  }
  if (!target.Open(book, TRecordFile::Mode::ReadWrite)) {
    SetError(error, target.Error());
    return false;
  }
  int64_t records = transfer.Count();
  int64_t count = target.Count();
  for (int64_t i = 0; i < records; ++i) {
    TAbonTransferRecord item;
    if (!transfer.Read(i, &item)) {
      SetError(error, transfer.Error());
      return false;
    }
    // Record 0 is the header: an index that names it (or any index not in the book) appends.
    bool inPlace = item.TargetIndex >= 1 && item.TargetIndex < count;
    int64_t position = inPlace ? item.TargetIndex : count;
    if (!target.Write(position, &item.Record)) {
      SetError(error, target.Error());
      return false;
    }
    // Keeps the end of the book current. With 5 records, a TargetIndex of 0 or 5 writes at 5 and
    // makes the count 6, so the next append goes to 6 and does not overwrite it.
    if (!inPlace) ++count;
  }
  // The data must reach the disk before the transfer file is removed; on failure that file stays.
  if (!target.Sync()) {
    SetError(error, target.Error());
    return false;
  }
  transfer.Close();
  unlink(transferFile.c_str());
  return true;
}

// Sets a flag in the server's shared memory. If the mapping cannot be opened or is too small to
// hold the flag, nothing is done and the caller is not told.
void SignalServerBooksChanged() {
  constexpr size_t kChangedOffset = 2572;
  platform::SharedMemory record;
  if (!record.Open("KXServerMapFile") || record.size() < kChangedOffset + sizeof(int32_t)) return;
  const int32_t changed = -1;
  std::memcpy(static_cast<char*>(record.data()) + kChangedOffset, &changed, sizeof changed);
}

// The result says whether the book exists at the end, not whether this call wrote it, so it can be
// true with an error text set, for instance when the lock timed out on a book already there.
bool CreateNewBook(const std::string& name, bool global, const TBookPlace& place, std::string* error) {
  std::string folder = global ? GlobalBooksFolder(place.dataPath) : BooksFolder(place.dataPath);
  if (global) {
    std::string books = BooksFolder(place.dataPath);
    // mkdir makes one level at a time, so the parent comes first. Its result is ignored because
    // the folders usually exist; a real failure shows when the file is written.
    mkdir(ExcludeTrailingBackslash(books).c_str(), 0777);
    mkdir(ExcludeTrailingBackslash(folder).c_str(), 0777);
  }
  std::string path = folder + name;
  TBookHeader header;
  NewBookHeader(header, global, place.winVersion);
  TBookLock lock;
  if (!lock.Acquire(path, error)) return FileExists(path);
  std::string failure;
  if (!ReplaceFileAtomically(path, BookBytes(header), &failure)) SetError(error, failure);
  if (global && !ReplaceFileAtomically(ChangeFileExt(path, ".cfg"), BookBytes(header), &failure))
    SetError(error, failure);
  return FileExists(path);
}

std::string DeleteTargetPath(const std::string& name, bool global, const TBookPlace& place) {
  // Tested before the list names, so a global book named like a service list still resolves to the
  // global folder.
  if (global) return GlobalBooksFolder(place.dataPath) + name;
  if (SameText(name, kBlackList) || SameText(name, kWhiteList) || SameText(name, kRedList))
    return ServiceBooksFolder(place.dataPath) + name;
  return BooksFolder(place.dataPath) + name;
}

// Rewrites the book without the listed records and returns the Id of the pair the walk ended on,
// or -1 on failure.
int32_t DeleteBookRecords(const std::string& path, std::span<const TIdPair> pairs, std::string* error) {
  std::vector<TIdPair> sorted;
  for (const TIdPair& pair : pairs)
    if (pair.Index >= 1) sorted.push_back(pair);
  if (sorted.empty()) {
    SetError(error, "no records to delete");
    return -1;
  }
  // The walk below makes a single pass with one cursor, which works only on ascending indexes.
  std::stable_sort(sorted.begin(), sorted.end(), [](const TIdPair& a, const TIdPair& b) { return a.Index < b.Index; });

  TBookLock lock;
  if (!lock.Acquire(path, error)) return -1;
  std::string old;
  if (!ReadWholeFile(path, old)) {
    SetError(error, "cannot read " + path);
    return -1;
  }
  size_t records = old.size() / kBookRecordSize;
  std::string kept;
  kept.reserve(old.size());
  size_t current = 0;
  for (size_t i = 0; i < records; ++i) {
    // With pairs at 2 and 4 in a file of 6 records, records 0, 1, 3 and 5 are kept. The cursor
    // stays on the last pair, so sorted[current] remains valid through the loop and for the
    // return.
    if (static_cast<int64_t>(i) == sorted[current].Index) {
      if (current + 1 < sorted.size()) ++current;
      continue;
    }
    kept.append(old, i * kBookRecordSize, kBookRecordSize);
  }
  // The .bak keeps the book as it was; it is as protected as the book itself.
  std::string backup = ChangeFileExt(path, ".bak");
  std::string failure;
  // The backup is written first, and if that fails the book is not touched.
  if (!ReplaceFileAtomically(backup, old, &failure) || !ReplaceFileAtomically(path, kept, &failure)) {
    SetError(error, failure);
    return -1;
  }
  return sorted[current].Id;
}

// Takes a plain record and returns the index it was written to, or -1. When the caller passes
// `expected`, `changed` tells a conflict with another program from other failures.
int64_t WriteBookRecord(const TAbonRecord& record, const std::string& path, int64_t index, int dialogResult,
                        std::string* error, const TAbonRecord* expected, bool* changed) {
  if (changed) *changed = false;
  TBookLock lock;
  if (!lock.Acquire(path, error)) return -1;
  TRecordFile book(kBookRecordSize);
  if (!book.Open(path, TRecordFile::Mode::ReadWrite)) {
    SetError(error, book.Error());
    return -1;
  }
  TBookHeader header;
  // The header is read under the lock so that the key matches the password the book has now.
  if (!book.Read(0, &header)) {
    SetError(error, book.Error());
    return -1;
  }
  int64_t count = book.Count();
  // With a count of 5, indexes 1 to 4 are overwritten; others, and dialog result 2, append at 5.
  int64_t position = (dialogResult == 2 || index < 1 || index >= count) ? count : index;
  if (expected && position != count) {
    TAbonRecord current;
    if (!book.Read(position, &current)) {
      SetError(error, book.Error());
      return -1;
    }
    UnscrambleRecord(current, BookKey(header));
    // Compares every byte, unused ones included, so `expected` must be the complete unscrambled
    // record as it was read, not one rebuilt from its fields. An append has nothing to compare.
    if (std::memcmp(&current, expected, sizeof current) != 0) {
      if (changed) *changed = true;
      SetError(error, "record " + std::to_string(position) + " of " + path + " was changed by another program");
      return -1;
    }
  }
  // Scrambles a copy, leaving the caller's record plain.
  TAbonRecord stored = record;
  ScrambleRecord(stored, BookKey(header));
  if (!book.Write(position, &stored) || !book.Sync()) {
    SetError(error, book.Error());
    return -1;
  }
  return position;
}

// Returns 4 only after creating the one-touch list for a Russian setup. The -1 also covers success
// with other lists and a list that already exists, so failure shows only in `error`.
int64_t CreateServiceList(const std::string& path, const TBookPlace& place, std::string* error) {
  if (FileExists(path)) return -1;
  TBookHeader header;
  NewBookHeader(header, false, place.winVersion);
  std::string bytes = BookBytes(header);
  bool oneTouch = SameText(ExtractFileName(path), kOneTouchList);
  if (oneTouch) {
    TAbonRecord empty;
    NewEmptyRecord(empty, place);
    // These records can go in plain because the new header carries no password.
    for (int i = 0; i < kOneTouchEntries; ++i) bytes.append(reinterpret_cast<const char*>(&empty), sizeof empty);
  }
  mkdir(ExcludeTrailingBackslash(ExtractFilePath(path)).c_str(), 0777);
  TBookLock lock;
  if (!lock.Acquire(path, error)) return -1;
  // Asked again under the lock, since another program may have created the list while this one
  // waited; replacing it would lose its entries.
  if (FileExists(path)) return -1;
  std::string failure;
  if (!ReplaceFileAtomically(path, bytes, &failure)) {
    SetError(error, failure);
    return -1;
  }
  return oneTouch && place.russian ? 4 : -1;
}

}  // namespace kx
