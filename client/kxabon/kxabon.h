// libkxabon.so: the phone book operations and the subscriber record dialog of the phone book
// program and the programs that add subscribers. The single declaration of every export; callers bind them by name (the ...Proc
// types). File names are UTF-8, records as stored (TAbonRecord, book_records.h).
#pragma once

#include <stdint.h>

#include "shared_records/book_records.h"
#include "platform/binder/exports.h"

// Applies a transfer file (.tkx: TAbonTransferRecords) to the book of the same name (.bkx) in
// the personal books folder, or the global one when `global` is non-zero, and deletes it. A
// record whose target index does not name a subscriber record of the book is appended.
KX_EXPORT void UpdatePhoneBook(const char* fileName, int32_t global);
typedef void (*UpdatePhoneBookProc)(const char* fileName, int32_t global);

// Creates the book `name` (with its extension) holding a new header; a global book also gets its
// .cfg view file. Non-zero when the book exists afterwards.
KX_EXPORT int32_t Create_NewBook(const char* name, int32_t global);
typedef int32_t (*Create_NewBookProc)(const char* name, int32_t global);

// Deletes the records named by `pairs` (record number, caller's id; the header is never deleted)
// from the book `name`: a global book, the black, white or red list, or a personal book. The book
// as it was stays beside it as a .bak. Returns the id of the pair reached last, or -1 when `count`
// is 0 or less or the book cannot be rewritten.
KX_EXPORT int32_t DelRecBook(const char* name, const TIdPair* pairs, int32_t count, int32_t global);
typedef int32_t (*DelRecBookProc)(const char* name, const TIdPair* pairs, int32_t count, int32_t global);

// The subscriber record dialog on the caller's plain `record`, centred on the screen point (x, y),
// for `mode`: 0 a new record, 1 editing (with "Дублировать", which appends a copy), 2 editing, 3 a
// new record for the network server. `bookPath` is the book as a length byte and at most 255
// Windows-1251 characters; a missing service list of that name is made first. A protected book
// asks for its password before anything is shown (a wrong one gives 0). The edited record is
// written (scrambled as the book needs) at `recordIndex` for result 1, appended for result 2, and
// is in `record` then. An edit (modes 1 and 2) is written in place only while the stored record
// still is the one handed in: a record another program changed meanwhile is kept and the user told. 0 when cancelled, when no dialog can be shown or when writing failed (the
// user is told).
KX_EXPORT int32_t Set_Abonent(int32_t x, int32_t y, TAbonRecord* record, uint8_t mode, const uint8_t* bookPath,
                              int32_t recordIndex);
typedef int32_t (*Set_AbonentProc)(int32_t x, int32_t y, TAbonRecord* record, uint8_t mode, const uint8_t* bookPath,
                                   int32_t recordIndex);
