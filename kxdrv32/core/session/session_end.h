// The end of every telephone session of a line: one log book record written through kxlib's
// WriteReport, the received message shown in the message manager when the line asks for it, the
// notice to the main program and the result line of the line's log. Also the helpers that the
// session end and its callers share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "shared_records/logbook_record.h"

struct LineContext;

// Session kinds (bits 0-14 of the kind word).
constexpr int32_t kSessionIncoming = 0;
constexpr int32_t kSessionOutgoing = 1;
constexpr int32_t kSessionDialling = 5;      // ended while dialling
constexpr int32_t kSessionIncomingSeen = 10;  // incoming, the message not marked as new
constexpr int32_t kSessionNoRecord = 99;     // only the notice and the result line
constexpr int32_t kSessionReverse = 0x8000;  // a document the other way during the call
// A result that records nothing when no caller number is known (a wait that ended without a call).
constexpr int32_t kResultNoCall = 3;

constexpr uint32_t WM_ENGINE_EVENT = 0x400 + 10;
constexpr uint32_t WM_OPEN_VIEW_FILE = 0x400 + 35;

// Ends the session: `result` is 0, a positive result, or a negative port or modem error; `kind`
// the session kind with kSessionReverse; `mode` 0 for the session's final record, else (low
// half nonzero) a pending record, and its high half the record's initial flags (0 or 0x1000).
// Returns 1.
int EndSession(LineContext* ctx, int32_t result, int32_t kind, int32_t mode);

// WriteReport of kxlib, logged before and after. Any negative result is a failed write: the
// record is not in the log book yet (or, for -1003, its after-session actions failed). A record
// kept for want of room (-1005) is logged, and the session's final notice is followed by one that
// tells the user.
int32_t CallWriteReport(LineContext* ctx, TLogRecord* record);
// Writes the pending records of the line in their order (each after the first marked as part of
// a multi-record session) and empties the list.
void FlushLogRecordQueue(LineContext* ctx);

// The session's result code after the mapping of its outcome (result argument, the line's
// result code, the caller-list verdict and a stop by the user). Sets the error texts as the
// mapping says. `stoppedByUser`: the line's request word asks the job to stop.
int32_t MapSessionResult(LineContext* ctx, int32_t result, bool stoppedByUser);

// Tells the main program an event: WM_ENGINE_EVENT with the code and the line (0: engine-wide,
// to the first line whose main program's window is alive), or, when notices go through the line
// records, the code and a pending notice in the calling line's record.
void NotifyGuiEvent(LineContext* ctx, int32_t code, int lineNumber);
// The main program's window named in the line's record still has the product title in its
// caption; otherwise the record forgets it.
bool IsGuiWindowAlive(LineContext* ctx);

// 0 fax or picture (.tif .kxc .kxf .qfx .pdf), 1 voice or script (.wav .mix .kxa), -1 other.
int MessageFileKind(std::string_view fileName);

// Counts received messages of the log book: 0 new voice, 1 new fax, 2 all voice, 3 all fax
// messages; -55 when the log book cannot be read.
int CountLogMessages(LineContext* ctx, int what);

// The log book record with `serial`, copied to `out` when given: its offset in the file, 0 when
// the log book cannot be read or holds no such record.
int64_t FindLogRecord(LineContext* ctx, int32_t serial, TLogRecord* out);

// Sends the line's PostSessionCmd when it is an AT command; its result, or 0.
int RunPostSessionCommand(LineContext* ctx);

// The name of a received message (full path into `out`) by the InpFileNameFormat bits: 0x20 the
// line, 0x08 the caller's digits, 0x10 the remote station (fax kinds), 0x02 the date, 0x40 a
// running counter (0x80: the voice counter for voice files). Kinds: 0 .kxf, 1 .qfx, 2 .tif,
// other .wav.
void MakeMessageFileName(LineContext* ctx, std::string* out, int fileKind, uint32_t formatBits);

// Closes the line's devices: bit 0 the call and the port, bit 1 the telephony line.
constexpr int kCloseCallAndPort = 1, kCloseTapiLine = 2, kCloseAll = -1;
void ClosePortAndLine(LineContext* ctx, int what);
