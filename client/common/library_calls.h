// Client libraries loaded from the program folder for one call and freed after it: the open-message
// dialog and the warning tip of kxopen, the About box of kxcommon, the subscriber dialog of kxabon.
// A missing library or export gives the result each function names.
#pragma once

#include <stdint.h>

#include <string>

#include "client/common/ini_file.h"
#include "shared_records/book_records.h"

namespace kx {

// The exports as the libraries define them.
using ExecuteOpenDlgFn = int32_t(uint32_t owner, char* fileName, int32_t size, int32_t kind);
using ShowWarningTipExFn = int32_t(int32_t kind, int32_t x, int32_t y, const char* text);
using AboutCFn = int32_t(int32_t kind, int32_t x, int32_t y);
// (x, y, record, mode, book path as a length byte and at most 255 characters, record index)
using SetAbonentFn = int32_t(int32_t x, int32_t y, TAbonRecord* record, uint8_t mode, const uint8_t* bookPath,
                             int32_t recordIndex);

// The open-message dialog of `kind` starting at `fileName`: its result; on a choice the chosen
// name, cut to `maxLength` characters, is in `fileName`. 0 when kxopen or the export is missing
// (the load error is shown).
int32_t CallExecuteOpenDlg(uint32_t owner, std::string& fileName, size_t maxLength, int32_t kind);
// The warning tip's modal result; 7 (No) when kxopen or the export is missing (the load error is
// shown).
int32_t CallShowWarningTipEx(int32_t kind, int32_t x, int32_t y, const std::string& text);
// The About box of program `kind` centred on (x, y); nothing when kxcommon is missing (the load
// error is shown).
void CallAboutC(int32_t kind, int32_t x, int32_t y);
// The subscriber dialog on `record`: its result (0, 1 or 2); -1 when kxabon or the export is
// missing, said to nobody. [Spr] cwab of `settings` says first whether the book is the address
// book ("RunWab").
int32_t CallSetAbonent(int32_t x, int32_t y, TAbonRecord* record, uint8_t mode, TIniFile& settings,
                       const std::string& bookName, int32_t recordIndex);
// CallSetAbonent with MainIni; -1 without it.
int32_t SetAbonent(int32_t x, int32_t y, TAbonRecord* record, uint8_t mode, const std::string& bookName,
                   int32_t recordIndex);

}  // namespace kx
