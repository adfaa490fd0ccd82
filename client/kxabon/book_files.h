// The file side of the phone books: where they live, the header of a new book, the scrambling of
// protected books, and the operations that change book files (apply a transfer file, create a
// book, delete records, write one record, make a service list).
//
// A protected book's scrambling is obfuscation, not encryption: the key is derived from the check
// string stored in the book's own header, so anyone with the file can read it. It is kept because
// the book format is shared with phonedesk; whoever sets a password must be told so.
#pragma once

#include <stdint.h>

#include <span>
#include <string>
#include <string_view>

#include "shared_records/book_records.h"
#include "platform/lock/named_mutex.h"

namespace kx {

class TIniFile;

// The folders of the books below a data folder (ending in "/"). Existing folders are found
// without regard to case, as books copied from Windows spell them in several ways.
std::string BooksFolder(const std::string& dataPath);         // PhoneBooks/
std::string GlobalBooksFolder(const std::string& dataPath);   // PhoneBooks/GlobalBooks/
std::string ServiceBooksFolder(const std::string& dataPath);  // PhoneBooks/Service/
std::string BookTempFolder(const std::string& dataPath);      // TEMP/
inline constexpr const char* kOneTouchList = "onetouch.bkx";
inline constexpr const char* kBlackList = "blacklist.bkx";
inline constexpr const char* kWhiteList = "whitelist.bkx";
inline constexpr const char* kRedList = "redlist.bkx";
// A path naming the global books folder is a global book.
bool IsGlobalBookPath(std::string_view path);

// The entries of the one-touch list after its header: one per quick-dial key of the main program.
inline constexpr int kOneTouchEntries = 8;

// Every writer of a book (this library and phonedesk) holds the book's lock while it writes, so
// that two writers never interleave a rewrite with a record write. Readers take no lock: a whole
// book is only ever replaced by a rename.
class TBookLock {
 public:
  // Waits a few seconds for the lock of the book at `path`; false, with `error`, when another
  // writer keeps it or the lock cannot be made.
  bool Acquire(const std::string& path, std::string* error = nullptr);
  void Release() { mutex_.Release(); }
  bool held() const { return mutex_.held(); }

 private:
  platform::NamedMutex mutex_;
};
// The lock's name: the same for every spelling of one book's path.
std::string BookLockName(const std::string& path);

// What every operation needs to know of the installation; refreshed by the library's exports.
struct TBookPlace {
  std::string dataPath;        // ending in "/"
  uint16_t winVersion = 3;
  bool russian = true;
  std::string region;          // [User] region: the user's own area code
  std::string country;         // [User] country
};

void NewBookHeader(TBookHeader& header, bool global, uint16_t winVersion);
void NewEmptyRecord(TAbonRecord& record, const TBookPlace& place);

std::string DeriveBookKey(std::string_view checkString);
void ScrambleText(uint8_t* text, size_t length, std::string_view key);
// A stored record from a plain one and back. The notes' length is kept in byte 513 of the stored
// record, so notes whose scrambled form holds a 0 byte come back whole (older books without it
// are read up to their first 0).
void ScrambleRecord(TAbonRecord& record, std::string_view key);
void UnscrambleRecord(TAbonRecord& record, std::string_view key);
// The password check string of a book (20 bytes; empty for an empty password): the password,
// read from its last character to its first and repeated, XORed into a constant of the format.
// The password itself is never stored.
std::string MakePasswordCheck(std::string_view password);
// True when the check string is empty or the password reproduces it.
bool VerifyPassword(std::string_view password, std::string_view checkString);
// The check string a book header holds.
std::string PasswordCheckOf(const TBookHeader& header);

// The key of a book, from its header; empty for an unprotected book.
std::string BookKey(const TBookHeader& header);
bool IsProtectedBook(const TBookHeader& header);

// Reads record `index` (0 = header) of a book; false when it cannot.
bool ReadBookRecord(const std::string& path, int64_t index, void* record, std::string* error = nullptr);

// Applies the transfer file to its book (same base name, .bkx) in the personal or global folder
// and deletes it. False when nothing was applied (no transfer file, no book, or a file error).
bool ApplyTransferFile(const std::string& transferFile, bool global, const TBookPlace& place,
                       std::string* error = nullptr);
// Tells the network server, through its shared record "KXServerMapFile", that a global book was
// made, renamed, changed or deleted; nothing without the record.
void SignalServerBooksChanged();

// Writes a new book of one header; for a global book also its .cfg view file. True when the book
// exists afterwards.
bool CreateNewBook(const std::string& name, bool global, const TBookPlace& place, std::string* error = nullptr);
// The book a DelRecBook name addresses: the global folder, the service folder for the black, white
// and red lists, otherwise the personal folder.
std::string DeleteTargetPath(const std::string& name, bool global, const TBookPlace& place);
// Removes the records at the pairs' record numbers (the header is never removed) and keeps the
// book as it was in the .bak beside it. The id of the pair reached last, or -1 when nothing was
// asked or the book cannot be read or rewritten.
int32_t DeleteBookRecords(const std::string& path, std::span<const TIdPair> pairs, std::string* error = nullptr);
// Writes the plain `record` scrambled with the book's key: appended when `dialogResult` is 2, the
// index is -1 or it does not name an existing subscriber record, otherwise in place. With
// `expected`, a write in place is made only while the stored record still reads back as that
// plain record, so a change another program made meanwhile is not overwritten (`changed` is set
// then). The position written, or -1 on failure.
int64_t WriteBookRecord(const TAbonRecord& record, const std::string& path, int64_t index, int dialogResult,
                        std::string* error = nullptr, const TAbonRecord* expected = nullptr, bool* changed = nullptr);
// Creates a missing service list (header; the one-touch list gets kOneTouchEntries empty records).
// Returns the record index a new entry of a freshly made one-touch list goes to in Russian (4),
// else -1.
int64_t CreateServiceList(const std::string& path, const TBookPlace& place, std::string* error = nullptr);

}  // namespace kx
