// libkxlib.so: the log book writer and the texts of session results, for the engine and the
// desktop programs. The single declaration of every export; callers load the library from the
// program folder and bind each export by name (the ...Proc types are the signatures to bind).
// The log book lock is LockLogBook (client/common/log_lock.h), one name for every process.
#pragma once

#include <stdint.h>

#include "shared_records/logbook_record.h"
#include "platform/binder/exports.h"

// The interface level GetDLLVersion reports; a program reports a kxlib below it as outdated.
#define KXLIB_VERSION 500

// ---- Log book ---------------------------------------------------------------------------------

// Writes the session's record into logbook.mlg of the data folder's Service folder (a ring of
// [Report] Records entries, default 10000, or unlimited with [Report] Archive) and then runs the
// after-session actions: the new-voice-message notice KXFillNewMessageListMes to every window,
// kxcommon's OpenPrintRecFax for a received fax of this PC, kxcommon's PrintCard for a sent fax
// with [Print] PrintCard, the network server library's notices with [Server] Server, and the
// event plug-ins of [Plugins] Event1.
// Returns the serial number given to the record (1 and up; also stored into record->Serial, and an
// empty Description of an outgoing .tif or .pdf is filled from the document), or:
//   -1001  the log book lock was not had within 10 s: the record is queued and written, with its
//          after-session actions, as soon as the lock frees (by this process, or by the next
//          writer of any process); it is never lost
//   -1002  no record was given, or the writer failed
//   -1003  the record was written, but an after-session action failed
//   -1005  the log book cannot take the record now (a full disk, a log book that cannot be opened
//          or made): the record is kept, queued as for -1001, and written with its after-session
//          actions once the log book takes it
// Any negative result is a failed write for the caller. Safe to call from several threads.
KX_EXPORT int32_t WriteReport(TLogRecord* record);
typedef int32_t (*WriteReportProc)(TLogRecord* record);

// ---- Error texts ------------------------------------------------------------------------------

// The text of a session result code (TLogRecord::Result, the engine's event codes) in the user's
// language, stored into `buffer` as a length byte followed by the Windows-1251 characters (256
// bytes hold any text), cut to 255 characters and to the low byte of `maximum`. A code without a
// text gives the general error text, a blank and the code with its sign.
KX_EXPORT void DefineErrorMessageEx(uint32_t code, uint8_t* buffer, int32_t maximum);
typedef void (*DefineErrorMessageExProc)(uint32_t code, uint8_t* buffer, int32_t maximum);
// The older entry: the two last arguments are ignored.
KX_EXPORT void DefineErrorMessage(uint32_t code, uint8_t* buffer, int32_t maximum, int32_t unused1, int32_t unused2);
typedef void (*DefineErrorMessageProc)(uint32_t code, uint8_t* buffer, int32_t maximum, int32_t unused1,
                                       int32_t unused2);

// ---- Library ----------------------------------------------------------------------------------

// KXLIB_VERSION.
KX_EXPORT int32_t GetDLLVersion(void);
typedef int32_t (*GetDLLVersionProc)(void);

// Store the program or data folder (one trailing "/" removed) as the suite's registry value Path or
// DataPath: -1 when written, 0 when not. A process that has kxlib loaded keeps the folders it read
// at load.
KX_EXPORT int32_t ChangeMainPath(const char* path);
typedef int32_t (*ChangeMainPathProc)(const char* path);
KX_EXPORT int32_t ChangeDataPath(const char* path);
typedef int32_t (*ChangeDataPathProc)(const char* path);
