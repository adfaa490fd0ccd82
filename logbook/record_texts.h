// What the log book viewer shows of a record: the texts of its columns (also read by the details
// panel, the search and the export), the two icons of its row, and the texts of the message
// boxes' captions and buttons.
#pragma once

#include <stdint.h>

#include <map>
#include <string>
#include <vector>

#include "client/kxlib/kxlib.h"
#include "shared_records/logbook_record.h"
#include "logbook/row_cache_entry.h"
#include "logbook/viewer_mode.h"

namespace logbook {

// The result column: "OK" for 0; the user's [SubstResult] text; with full texts "(" code ")  "
// and kxlib's description, asked once per code; else "Stop", "Busy", "Handoff" or "Er " code.
class TResultTexts {
 public:
  DefineErrorMessageExProc DefineErrorMessageEx = nullptr;
  bool FullErrorDescription = true;

  std::string ResultText(uint16_t code);
  // kxlib's text of the code, empty without kxlib (the status bar's).
  std::string Description(uint16_t code);
  void ClearCache() { cache_.clear(); }

 private:
  std::map<uint16_t, std::string> cache_;
};

std::string TrimBlanks(const std::string& text);
std::string TrimLeadingBlanks(const std::string& text);

// Tenths of a second: "2 мин. 5.3 с" from 600 up, else "9.5 с".
std::string VoiceLengthText(int64_t tenths);
// Empty without a file; the voice length; pages, or "sent/pages" for a sent document.
std::string PagesText(const TLogRecord& record, bool voice, bool noFile);
// Letters "A ", "Color ", "F ", "E ", "P ", "S ", "RC ", "D ", "L<n> " and the ring type.
std::string AttributesText(const TLogRecord& record, bool voice, bool withLine);
// "Не определен", "Тип 1 (A)" to "Тип 4 (D)"; empty for other values.
std::string RingTypeText(int ringType);
// The document's own description when its file is present and not a voice file, else the
// record's.
std::string DescriptionText(bool present, const TLogRecord& record);
// "Сервер" for 0; the user list's name, or the client's own name; with the id in brackets.
std::string UserNameText(int32_t id, bool withId, const TViewerMode& mode, const std::string& ownUserName);

// The row's image: mailed, notice, forwarding, forwarded, moved, service, message; the voice
// form one above; -1 without a file.
int RecordIconIndex(const TLogRecord& record, bool noFile);
// The row's state image, -1 for none.
int RecordStateIcon(const RowCacheEntry& entry, const TViewerMode& mode);
// Present, of another owner who has not fetched it and is not online.
bool IsNotYetTaken(const RowCacheEntry& entry, const TViewerMode& mode);

// Buttons of a system message box, 0-5 for "&Yes", "&No", "&OK", "Yes", "No", "OK".
std::string ButtonCaptionText(int i);
// Captions of a message box: 0 warning, 1 confirmation, 2 error, 3 information.
std::string DialogCaptionText(int kind);

}  // namespace logbook
