// libkxcommon.so: the services the engine and the desktop programs share: phone book search,
// the print hand-off, the transmission report card, new-message marks, the log book trash and
// the version texts of program files. The single declaration of every
// export; callers load the library from the program folder and bind each export by name (the
// ...Proc types are the signatures to bind). Texts are UTF-8, paths native.
#pragma once

#include <stdint.h>

#include "shared_records/book_records.h"
#include "shared_records/logbook_record.h"
#include "platform/binder/exports.h"

// ---- Phone book search --------------------------------------------------------------------------

// Looks the caller's number up in the one-touch, black and white lists and then in every phone
// book of the data folder (on the network server also the global books). `number` may carry a
// name, the number in square brackets, and a ":" suffix. `bookPath` receives at least 256 bytes
// (NUL-terminated), `entry` the matching TAbonRecord as stored (a protected book is never
// searched). `listMode`: 0 everything; 1 the black list only; 2 the white list only; another value
// the first list of [Voice] FilterMode's order; bit 3 is ignored.
// Returns 10, 11, 12 for an exact match in a book or the one-touch list, the black list, the white
// list; 0, 1, 2 for a match of the trailing digits only; -1 for none (outputs zeroed), or for an
// empty number or one with more than 3 wildcard digits "x" or "?" (outputs untouched).
KX_EXPORT int32_t SearchAbonent(const char* number, char* bookPath, TAbonRecord* entry, int32_t listMode);
typedef int32_t (*SearchAbonentProc)(const char* number, char* bookPath, TAbonRecord* entry, int32_t listMode);

// The index of the first entry of the book (1 = first after the header) that matches `number`,
// or, with `number` null, the fax or phone number of `entry` with its country and area code; -1
// when none does or the book is missing or protected.
KX_EXPORT int32_t SearchPhoneInPhonebook(const char* number, const char* bookPath, const TAbonRecord* entry);
typedef int32_t (*SearchPhoneInPhonebookProc)(const char* number, const char* bookPath, const TAbonRecord* entry);

// ---- New-message marks and the log book trash ---------------------------------------------------

// Queue a change of a log book record's new-message mark; the change runs in the background and
// the call returns at once. By file name (a message file): the first record still marked new for
// that file loses its mark. By serial (`fileName` null, empty or a .mlg log book to work on): the
// record's mark is inverted. Every top-level window gets KXChangeNewAttrMesBegin before and
// KXChangeNewAttrMesEnd after the record is rewritten (wParam bit 0 the new mark, bit 1 a voice
// message; lParam the serial).
KX_EXPORT void ClearNewAttrEx(const char* fileName, int32_t serial);
typedef void (*ClearNewAttrExProc)(const char* fileName, int32_t serial);
// The same, setting the mark when `newValue` is non-zero and clearing it otherwise.
KX_EXPORT void SetNewAttr(const char* fileName, int32_t serial, int32_t newValue);
typedef void (*SetNewAttrProc)(const char* fileName, int32_t serial, int32_t newValue);

// Moves records older than [Report] KeepDays into an archive log book in the Service folder
// ([Report] ArcName + first date + "-" + last date + ".mlg") and, with [Report] ArcRecFiles, their
// received files from [Receive1] RecPath into an archive folder. -1 when records were archived,
// 0 otherwise.
KX_EXPORT int32_t TrashLogBook(void);
typedef int32_t (*TrashLogBookProc)(void);

// ---- Print hand-off -----------------------------------------------------------------------------

// Writes a print job for page `page` (0: the whole document) into the Spool folder and starts the
// print program; -1 when the job was written, 0 when it could not be. Traced in Logs/pfp.log.
KX_EXPORT int32_t PrintFaxPage(const char* document, int32_t page);
typedef int32_t (*PrintFaxPageProc)(const char* document, int32_t page);
// The same with a printer name (or other text) and a number (the tray) for the print program; no
// trace.
KX_EXPORT int32_t PrintFaxPageEx(const char* document, int32_t page, const char* text, int32_t value);
typedef int32_t (*PrintFaxPageExProc)(const char* document, int32_t page, const char* text, int32_t value);
// Prints a received fax when [Print] AutoRecPrint (received in automatic answering) or
// ManRecPrint asks for it and QuickPrint has not printed its pages already; voice messages never.
// Always -1. Traced in Logs/oprf.log.
KX_EXPORT int32_t OpenPrintRecFax(TLogRecord record);
typedef int32_t (*OpenPrintRecFaxProc)(TLogRecord record);

// ---- Transmission report card -----------------------------------------------------------------

// Prints the report card of a sent fax on the printer [Print] PrintTo names (exactly, else the
// first whose name begins with it), in the standard layout or the two columns of [TransTicket],
// with the document's first page under the text when [Print] PrintFaxImage is set. Only for a
// record whose file is a fax document. Always 0; traced in Logs/print2.log.
KX_EXPORT int32_t PrintCard(TLogRecord record);
typedef int32_t (*PrintCardProc)(TLogRecord record);

// ---- Version texts ------------------------------------------------------------------------------

// The buffer holds a file path on entry and receives the file's file or product version text
// ("0.0.0.0" for a file that carries none), at most KX_VERSION_TEXT_BYTES bytes with the NUL, so
// it must hold that many. -1 on success; 0 when the file cannot be read (the buffer keeps the
// path).
#define KX_VERSION_TEXT_BYTES 64
KX_EXPORT int32_t GetFileVersion(char* buffer);
typedef int32_t (*GetFileVersionProc)(char* buffer);
KX_EXPORT int32_t GetProductVersion(char* buffer);
typedef int32_t (*GetProductVersionProc)(char* buffer);

// ---- Dialogs of the desktop programs ------------------------------------------------------------

// The About box of the calling program, centred on the screen point (x, y): `kind` 2 phone books,
// 3 log book, 4 message manager, 5 script editor, 6 schedule, 1, 7 and 8 the main program. Always
// 0, when the box was closed (at once without a running Qt application).
KX_EXPORT int32_t AboutC(int32_t kind, int32_t x, int32_t y);
typedef int32_t (*AboutCProc)(int32_t kind, int32_t x, int32_t y);

// The area code chooser, centred on (x, y), opened on `*country` (0: [User] Country). -1 when the
// user confirmed: `*country` gets the chosen country code when one was chosen, `*area` the area
// code (bit 30 set when it is dialled with a leading 0) when a region or place was. 0 when
// cancelled; nothing is written then.
KX_EXPORT int32_t GetAreaCodes(int32_t x, int32_t y, int32_t* country, int32_t* area);
typedef int32_t (*GetAreaCodesProc)(int32_t x, int32_t y, int32_t* country, int32_t* area);

// ---- Caller ID window ---------------------------------------------------------------------------

// Shows the Caller ID window of a call on `line` (1-based), closing the one shown before (in this
// program and in the others): the caller's `number` (a part in [ ] is the number), the subscriber
// `record` (or null) found in `bookPath` (or empty), `direction` 0 incoming, else outgoing, and the
// distinctive `ringType` 1..4 (other values: not shown). The window runs in the calling thread,
// which needs its Qt event loop, and closes itself after [History] ShowAonInt seconds. Returns
// its message-layer window id (class TKXAonDialog; WM_CLOSE closes it, WM_USER+34 saves its
// place); 0 without a running Qt application.
KX_EXPORT uint32_t AONDlgShow(const char* number, const char* bookPath, const TAbonRecord* record, int32_t line);
typedef uint32_t (*AONDlgShowProc)(const char* number, const char* bookPath, const TAbonRecord* record, int32_t line);
KX_EXPORT uint32_t AONDlgShowEx(const char* number, const char* bookPath, const TAbonRecord* record, int32_t line,
                                int32_t direction);
typedef uint32_t (*AONDlgShowExProc)(const char* number, const char* bookPath, const TAbonRecord* record,
                                     int32_t line, int32_t direction);
KX_EXPORT uint32_t AONDlgShowExEx(const char* number, const char* bookPath, const TAbonRecord* record, int32_t line,
                                  int32_t direction, int32_t ringType);
typedef uint32_t (*AONDlgShowExExProc)(const char* number, const char* bookPath, const TAbonRecord* record,
                                       int32_t line, int32_t direction, int32_t ringType);
