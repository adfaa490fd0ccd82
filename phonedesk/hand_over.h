// How the phone book hands a chosen subscriber to the main program: the [History] keys of the
// number handed over, the window message that tells the main program (or the schedule
// program's windows) about it, and the start of the main program when it is not running.
#pragma once

#include <stdint.h>

#include <functional>
#include <string>

#include "shared_records/book_records.h"

namespace phonedesk {

// Codes of NotifyMainProgram: the main program's messages are WM_USER + code.
enum TNotifyCode {
  ncSendRequest = 21,         // WM_SEND_REQUEST: send to the handed-over number
  ncReloadTree = 22,          // WM_RELOAD_TREE: books were made, renamed or deleted
  ncServiceListsChanged = 24, // WM_SERVICE_LISTS_CHANGED: the one-touch list changed
  ncDialRequest = 25,         // WM_DIAL_REQUEST: dial the handed-over number
  ncSendDialogStep = 26,      // WM_SEND_DIALOG_STEP: the distribution list is in Out/
  ncScheduleStatus = 60,      // WM_USER + 60 to the schedule program's job dialog
  ncScheduleWindow = 100,     // WM_USER + 100 to the schedule program's window
};

// The ten keys of a hand-over, UTF-8.
struct THandOverKeys {
  std::string LastPhoneNumber, LastRegion, LastCountry, LastCompany, LastFam, LastName, LastOth, LastTitle;
  int32_t DefTTable = 0;
  std::string LastPhonePath;
};
// The keys for `number` (one of the record's numbers) of a record of the book `bookPath`.
THandOverKeys HandOverKeysOf(const TAbonRecord& record, const std::string& number, const std::string& bookPath);
// Writes them into [History] of the settings file in one locked step.
bool WriteHandOverKeys(const std::string& settingsFile, const THandOverKeys& keys);

// The number a hand-over takes: kinds 0 and 2 the fax number, 1 and 3 the telephone number. When
// that one is empty and the other is not, `substitute` is asked (the user's Yes takes it).
// Empty when nothing is taken. Windows-1251, as the record holds it.
std::string ChooseHandOverNumber(const TAbonRecord& record, int kind, const std::function<bool(int kind)>& substitute);

// Where the notices go: the program folder, the product title the main window's caption begins
// with, and the caption of the schedule program's job dialog.
struct TNotifyPlace {
  std::string programPath;
  std::string title = "MovraFax";
  std::string statusCaption = "Параметры задания";
  uint32_t changeSelectionsMessage = 0;  // KXChangeSelectionsInTree
};
// Tells the main program (or the schedule program) `code`. Without a main program a send or
// dial request starts it with "/s" or "/s1"; other codes are lost, as are the schedule
// program's when its windows are absent. True when a window got the message or the program
// was started.
bool NotifyMainProgram(int code, int64_t wParam, const TNotifyPlace& place);

}  // namespace phonedesk
