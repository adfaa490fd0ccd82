// What the commands on the current record decide, apart from the window: how a message is opened,
// the copy that is sent again, the number dialled, the mailed copy with its header line, the cover
// field values the renderer and the message manager take, and the subscriber a record adds to a
// phone book.
#pragma once

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "client/common/cover_page_mapping.h"
#include "shared_records/book_records.h"
#include "shared_records/logbook_record.h"
#include "kxcore32/imaging/header_params.h"

namespace logbook {

// Opening a message: an answering script goes to the script editor, a text file to the desktop's
// opener, anything else to the message manager. Chosen by the file's own extension.
enum class TOpenKind { kScript, kText, kMessage };
TOpenKind OpenKindOf(const std::string& path);
// The argument vector that opens a script or a text file (the manager has its own hand-over).
std::vector<std::string> OpenCommand(TOpenKind kind, const std::string& programFolder, const std::string& path);

// [Send] SendPath, by default the data folder's OUT folder, with its trailing delimiter.
std::string SendFolder();
// The file a send-again hands to the main program: an outgoing record's own file; for any other a
// copy in `sendFolder` under the file's name, or "name (n).ext" when that is taken (never over
// an existing file). Empty with `error` set when the copy failed.
std::string SendAgainFile(const TLogRecord& record, const std::string& sendFolder, std::string* error);
// The phone text for the send wizard: empty when it holds no digit.
std::string SendPhoneText(const std::string& phone);
// The part between "[" and "]" when the text has both, else the text.
std::string BracketedText(const std::string& text);
// Dialling is offered: a phone text that is not empty and not the hand-receive mark.
bool MayDial(const TLogRecord& record);

// The header line of the mailed copy: given whole (kind 3), line 1, the record's addressee,
// destination, start and phone.
HeaderParams MailHeaderParams(const TLogRecord& record);
// The copy of `file` with the header line, "@name" in `tempFolder` ("@name (n).ext" when that is
// taken; an existing file is never replaced): `addHeader` writes it into a new temporary file of
// that folder, which then takes the name. Empty with `error` set on failure.
using TAddHeaderFn = std::function<int32_t(const char* out, const char* in, const HeaderParams* params)>;
std::string MakeMailCopy(const std::string& file, const std::string& tempFolder, const HeaderParams& params,
                         const TAddHeaderFn& addHeader, std::string* error);

// The own fax number of the record's line: [User n] Phone.
std::string OwnFaxNumber(const TLogRecord& record);
// The record's start after normalisation as the renderer's date and time.
HeaderTime RecordHeaderTime(const TLogRecord& record);
// The cover field values of a record (UTF-8 texts the values point into).
struct TRecordCoverValues {
  std::string addressee, destination, sender, ownFaxId, remoteNumber;
  TCoverFieldValues values {};
};
void FillCoverValues(const TLogRecord& record, TRecordCoverValues& out);
// The shared cover block for the message manager, for `path`.
void FillCoverMapping(TCoverPageMapping& block, const std::string& path, const TLogRecord& record);

// The subscriber a record adds: destination as company, addressee as first name, the phone text
// reduced for dialling and split into country, area and number (fax and phone both the number).
TAbonRecord AbonentOfRecord(const TLogRecord& record);
// The first of records 1 to 8 of the speed-dial book whose fax and phone are both empty; 0 when
// none is free or the book cannot be read.
int FreeSpeedDialPlace(const std::string& book);
// The phone books "*.bkx" of a folder, names without extension, sorted.
std::vector<std::string> PhoneBookNames(const std::string& folder);
// A book path as kxabon takes it: a length byte and at most 255 Windows-1251 characters.
std::vector<uint8_t> ShortStringPath(const std::string& path);

}  // namespace logbook
