// The phone book program's side of the book files: where its books and special lists live, the
// header it gives a book, the tests a book passes before it is shown, the listing of the books
// folder, the choice of the default book, the block reads of a whole book and the writes the
// program makes itself (a header, records appended, slots of the one-touch list, the
// distribution list). Every write holds the book's lock (kx::TBookLock); a whole book is only
// replaced by a rename. The record layout and the scrambling are kxabon's (book_records.h,
// book_files.h).
#pragma once

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "shared_records/book_records.h"

namespace phonedesk {

// The folders of the data folder the program works in, each ending in "/", and its special books.
struct TBookFolders {
  std::string data;
  std::string books;         // PhoneBooks/
  std::string serviceBooks;  // PhoneBooks/Service/
  std::string globalBooks;   // PhoneBooks/GlobalBooks/
  std::string out;           // Out/
  std::string temp;          // Temp/
  std::string oneTouch, blackList, whiteList, redList;  // the service lists
  std::string tempBook;      // PhoneBooks/$temp$.bkx, the search result
  std::string sendList;      // PhoneBooks/send.bkx, the distribution list being filled
  std::string outSendList;   // Out/send.bkx, the distribution list handed over
};
TBookFolders BookFoldersOf(const std::string& dataPath);
// Makes the folders the program needs (PhoneBooks, its Service, Out, Image, Sounds, Service; in
// network mode GlobalBooks and Temp).
void MakeBookFolders(const TBookFolders& folders, bool networkClient, bool networkMode);

// The special books by their path (file names compared without regard to case).
bool IsOneTouchList(const TBookFolders& folders, const std::string& path);
bool IsSendList(const TBookFolders& folders, const std::string& path);
bool IsTempBook(const TBookFolders& folders, const std::string& path);
// The one-touch, black and white lists: never renamed or deleted.
bool IsFixedServiceList(const TBookFolders& folders, const std::string& path);

// The header the program gives a book (every byte set): the list font of the version class, the
// default colour, widths, order and mask, no check string, no mark, capacity 0.
void InitBookHeader(TBookHeader& header, uint16_t winVersion, uint8_t fontStyle = 0, uint8_t fontPitch = 0);
// The sum of the ten column-order bytes; 45 in a sound header.
int ColumnOrderSum(const TBookHeader& header);
// The capacity of the one-touch list (8 or 32; any other stored value counts as 32); 0 for every
// other book.
int32_t GetOneTouchCapacity(const TBookFolders& folders, const std::string& path, const TBookHeader& header);

// One book of a folder and its number: the record count (kinds 0 and 1) or its modification time
// in seconds (kind 2).
struct TBookFileEntry {
  std::string path;
  int64_t number = 0;
};
// The .bkx books of the books folder (kind 0) or of the global folder (1, 2), sorted by path
// without regard to case; books with "$" in their path and files shorter than a record are not
// listed. Nothing is changed on disk.
std::vector<TBookFileEntry> ListBookFiles(const TBookFolders& folders, int kind);

// What opening a book found.
enum class TBookState {
  kOpened,      // header read (or the distribution list, which has none)
  kMissing,     // no such file
  kUnreadable,  // the file cannot be opened for reading
  kEmpty,       // a zero-length file: nothing to show
  kDamaged,     // its size is no multiple of a record, or its column order does not sum to 45
};
struct TBookInspection {
  TBookState state = TBookState::kMissing;
  TBookHeader header {};
  int64_t records = 0;     // subscriber records (all records of the distribution list)
  bool writable = false;   // this user may write the file
};
// Tests a book before it is shown. In repair mode the column order is not tested and the header
// becomes InitBookHeader's, keeping the file's check string so the records and the password stay
// as they are.
TBookInspection InspectBook(const TBookFolders& folders, const std::string& path, bool repairMode, uint16_t winVersion);

// The book a list shows when it remembers none: the first book of the folder without a password;
// when there is none, "<name>.bkx" (an empty folder) or "<name> X.bkx", made when missing (never
// replacing a file). `made` tells that a book was made.
std::string ChooseDefaultBook(const TBookFolders& folders, const std::string& defaultName, uint16_t winVersion,
                              bool* made, std::string* error);

// The service lists at start: the one-touch list made when missing and padded to its header and
// entries; the black, white and red lists made when missing. A list that cannot be opened for
// writing is left alone.
void PrepareServiceLists(const TBookFolders& folders, const std::string& region, const std::string& country,
                         uint16_t winVersion, bool networkClient, bool networkMode);

// Reads every record of a book in blocks of kBookBlockRecords, calling `take` with each plain
// record and its record number (the header is skipped, except in the distribution list, whose
// records are numbered from 0). The number of blocks read, or -1 when the file cannot be read.
inline constexpr int kBookBlockRecords = 2048;
int ReadBookBlocks(const std::string& path, bool withHeader, const std::string& fieldKey,
                   const std::function<void(const TAbonRecord& record, int32_t recordNo)>& take);
// One plain record; false when the book has no such record.
bool ReadPlainRecord(const std::string& path, int32_t recordNo, const std::string& fieldKey, TAbonRecord& record);

// Writes a list's view settings as record 0 of the book, keeping the check string the file holds
// and a sound column order; the one-touch capacity is set by the book. Nothing for a missing file.
bool SaveBookHeader(const TBookFolders& folders, const std::string& path, TBookHeader header, std::string* error);
// A global book's view settings live beside it, in a file of one header with the extension .cfg.
std::string GlobalViewFile(const std::string& book);
// False when there is no such file of one header.
bool ReadGlobalView(const std::string& book, TBookHeader& header);
// Written with no check string and the global mark.
bool SaveGlobalView(const std::string& book, TBookHeader header, std::string* error);
// The book file's time of last change (nanoseconds), -1 when it is missing.
int64_t BookStamp(const std::string& path);
// Appends plain records to a book, scrambled with its key; the record number of the first.
int32_t AppendBookRecords(const std::string& path, const std::vector<TAbonRecord>& records, std::string* error);

// The fields a list shows of a record (names, title, company, numbers, codes) are the same.
bool SameShownFields(const TAbonRecord& a, const TAbonRecord& b);

// A change of one slot of the one-touch list: the slot's record number, the record the list
// showed there, and the plain record it gets.
struct TSlotChange {
  int32_t recordNo = 0;
  TAbonRecord shown {};
  TAbonRecord record {};
};
enum class TRewriteResult { kWritten, kChanged /* a slot is no longer what the list showed */, kFailed };
// Rewrites the book with the slots changed: the old book stays as its .bak, the new one replaces
// it by a rename.
TRewriteResult RewriteBookSlots(const std::string& path, const std::vector<TSlotChange>& changes, std::string* error);

// Writes the distribution list: the plain records without a header, readable by this user only.
bool WriteSendList(const std::string& path, const std::vector<TAbonRecord>& records, std::string* error);

// Writes the search result book anew: the view settings of `header` without a check string or a
// global mark. The found records stay in the program's memory, so a protected book's records are
// never written plain; the file is this user's alone.
bool WriteResultBook(const std::string& path, TBookHeader header, std::string* error);

// A name the user typed for a book is a plain file name: not empty, no "/", no control
// character, no leading "." or "$" (a "$" hides the book); and, as the settings and the record
// dialog keep book paths in Windows-1251 texts of 255 bytes, the book's path in `folder` fits one.
bool IsValidBookName(const std::string& folder, const std::string& name);

// Removes the search result and the distribution list being filled; at start also the one handed
// over last time.
void RemoveTransientBooks(const TBookFolders& folders, bool atStart);

}  // namespace phonedesk
