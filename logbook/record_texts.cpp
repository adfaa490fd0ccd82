/*
 * Turns the numbers, flags and code page 1251 texts of a record into the UTF-8 strings and icon
 * indexes the viewer shows. Result codes pass through TResultTexts, which keeps a cache of
 * descriptions; the free functions hold no state and work from their arguments, the language texts
 * and the helpers they call. RecordIconIndex and RecordStateIcon choose by priority, and their
 * indexes must agree with the glyph tables that draw the row icons.
 */
#include "logbook/record_texts.h"

#include <cstring>

#include "client/common/file_kinds.h"
#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/message_files.h"
#include "client/common/short_string.h"
#include "logbook/log_book_access.h"
#include "logbook/network_edition.h"
#include "platform/codepage/codepage.h"

namespace logbook {

using kx::lsCommon;
using kx::lsLogBook;
using kx::lsMovraFax;
using kx::lsServer;

using kx::GetLangConst;

std::string TResultTexts::Description(uint16_t code) {
  const auto cached = cache_.find(code);
  if (cached != cache_.end()) return cached->second;
  // Returns before anything is cached, so a function pointer set later is still asked for this
  // code.
  if (!DefineErrorMessageEx) return {};
  // Room for a short string's length byte and 255 characters, hence 255 as the limit in the call.
  // Zeroed, it reads as an empty text if nothing is written.
  uint8_t buffer[256] = {};
  DefineErrorMessageEx(code, buffer, 255);
  const std::string text = platform::Cp1251ToUtf8(kx::ShortStringText(buffer));
  cache_.emplace(code, text);
  return text;
}

std::string TResultTexts::ResultText(uint16_t code) {
  if (code == kResultOk) return "OK";
  // The key is the code in decimal, so an entry "17" replaces the text of result 17 in the full
  // and the short form alike. The OK test stands before it, so that text cannot be replaced.
  const std::string substitute = kx::ReadIniString("SubstResult", std::to_string(code), "");
  if (!substitute.empty()) return substitute;
  // Where no description is to be had, "(17)  " is all that appears; the short form would give "Er
  // 17".
  if (FullErrorDescription) return "(" + std::to_string(code) + ")  " + Description(code);
  switch (code) {
    case kResultStopped: return "Stop";
    case kResultBusy: return "Busy";
    case kResultHandoff: return "Handoff";
    default: return "Er " + std::to_string(code);
  }
}

std::string TrimBlanks(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  // "  ab " has its first letter at 2 and its last at 3, so 3 - 2 + 1 = 2 characters are kept.
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string TrimLeadingBlanks(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  // substr throws when its start lies past the end, so a text of blanks alone has to be caught
  // here.
  return first == std::string::npos ? std::string() : text.substr(first);
}

std::string VoiceLengthText(int64_t tenths) {
  const std::string seconds = GetLangConst("с", "cSec", lsCommon);
  // 600 tenths make a minute: 1253 gives 2 minutes and a rest of 53, shown as 5.3. The last digit
  // may come from the full value because 600 is a multiple of 10.
  const std::string part = std::to_string((tenths % 600) / 10) + "." + std::to_string(tenths % 10) + " " + seconds;
  if (tenths >= 600) return std::to_string(tenths / 600) + " " + GetLangConst("мин.", "cMin", lsLogBook) + " " + part;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " " + seconds;
}

std::string PagesText(const TLogRecord& record, bool voice, bool noFile) {
  if (noFile) return {};
  // A voice record keeps its length in the two page counts, Pages2 above the low 16 bits: 1 and
  // 4464 give 65536 + 4464 = 70000 tenths. Widening before the shift avoids an int overflow.
  if (voice) return VoiceLengthText((static_cast<int64_t>(record.Pages2) << 16) | record.Pages);
  if (record.Flags & kLogFlagSentFromHere) return std::to_string(record.Pages2) + "/" + std::to_string(record.Pages);
  return std::to_string(record.Pages);
}

std::string AttributesText(const TLogRecord& record, bool voice, bool withLine) {
  std::string text;
  if (record.Flags & kLogFlagAutoAnswer) text += "A ";
  if (!voice) {
    if (record.Resolution & 0x30) text += "Color ";
    // Compared as a whole value while colour is tested by bits, so a record never gets both marks:
    // a colour bit makes the value differ from 1.
    if (record.Resolution == 1) text += "F ";
    if (record.Protocol & kLogProtocolEcm) text += "E ";
    if (record.Flags & kLogFlagMarkP) text += "P ";
  }
  if (record.Flags & kLogFlagMarkS) text += "S ";
  if (record.Flags & kLogFlagMarkRC) text += "RC ";
  if (record.Flags & kLogFlagMarkD) text += "D ";
  if (withLine && record.Line != 0) text += "L" + std::to_string(record.Line) + " ";
  // The marks before this each end in a blank, so without a ring type the text keeps its last one,
  // as in "A F L2 ". Type 0 is left out here although RingTypeText has a text for it.
  if (record.RingType >= 1) text += RingTypeText(record.RingType);
  return text;
}

std::string RingTypeText(int ringType) {
  switch (ringType) {
    case 0: return GetLangConst("Не определен", "cpdRingMode0", lsMovraFax);
    case 1: return GetLangConst("Тип 1 (A)", "cpdRingMode1_1", lsMovraFax);
    case 2: return GetLangConst("Тип 2 (B)", "cpdRingMode1_2", lsMovraFax);
    case 3: return GetLangConst("Тип 3 (C)", "cpdRingMode1_3", lsMovraFax);
    case 4: return GetLangConst("Тип 4 (D)", "cpdRingMode1_4", lsMovraFax);
    default: return {};
  }
}

std::string DescriptionText(bool present, const TLogRecord& record) {
  const std::string file = RecordFile(record);
  if (present && !kx::IsWaveFile(file)) return kx::GetFileDescription(file);
  return platform::Cp1251ToUtf8(kx::FieldText(record.Description));
}

std::string UserNameText(int32_t id, bool withId, const TViewerMode& mode, const std::string& ownUserName) {
  // A user list with entries decides alone, even for the client's own id; ownUserName serves only
  // without one. An id that no branch names leaves the text empty, and withId then gives just "
  // (7)".
  std::string text;
  if (id == 0) {
    text = GetLangConst("Сервер", "cServer", lsServer);
  } else if (mode.userList && UserListCount(mode.userList) > 0) {
    text = UserListName(mode.userList, id);
  } else if (mode.client && mode.clientStatus && id == mode.OwnUserId()) {
    text = ownUserName;
  }
  if (withId) text += " (" + std::to_string(id) + ")";
  return text;
}

int RecordIconIndex(const TLogRecord& record, bool noFile) {
  const bool done = record.Flags2 & kFlag2Done;
  int image;
  // The first flag that applies wins. The mail, notice and forwarding marks stand ahead of the
  // noFile test, so they show even without a file.
  if (record.Flags2 & kFlag2Mailed) image = done ? 4 : 8;
  else if (record.Flags2 & kFlag2NoticeMailed) image = done ? 2 : 6;
  else if (record.Flags2 & kFlag2Forwarding) image = done ? 10 : 12;
  else if (noFile) return -1;
  else if (record.Flags2 & kFlag2Forwarded) image = 14;
  else if (record.Flags2 & kFlag2Moved) image = 16;
  else if (record.Flags & kLogFlagMarkS) image = 18;
  else image = 0;
  // Base values are even, which leaves the odd one above for a file that is not a fax document:
  // forwarding not done gives 12 or 13. Only 18 has no second form.
  if (image != 18 && !kx::IsFaxDocumentFile(RecordFile(record))) ++image;
  return image;
}

int RecordStateIcon(const RowCacheEntry& entry, const TViewerMode& mode) {
  const bool isNew = (entry.Flags & kLogFlagNew) && !(entry.Flags & kLogFlagSentFromHere);
  const bool own = entry.Owner == mode.OwnUserId();
  int icon;
  // The order is the priority. The tests need FilePresent and FileDeleted, so the entry's file
  // state must be filled in first. A row with neither set stops at the third test and never shows
  // as new.
  if (entry.MarkPending) icon = 11;
  else if (entry.Flags & kFlagMarkedDeleted) icon = 6;
  else if (!entry.FilePresent && !entry.FileDeleted) icon = (entry.Flags & kLogFlagMarkRC) ? 4 : -1;
  else if (mode.client && !entry.FilePresent && mode.clientStatus && (own || entry.Owner == 0)) icon = 1;
  else if (!mode.client && entry.FileDeleted && (!mode.server || entry.Owner == 0 || (entry.Flags & kLogFlagSentFromHere)))
    icon = 1;
  else if (isNew) {
    if (mode.archiveShown) icon = 5;
    else if (mode.client && mode.clientStatus) icon = own ? 0 : 5;
    else if (mode.server) icon = entry.Owner == 0 ? 0 : 5;
    else icon = 0;
  } else if (entry.Flags2 & kFlag2CallRegistration) icon = 7;
  else if (entry.Flags & kLogFlagMarkRC) icon = 4;
  else if (entry.Flags & kFlagByHand) icon = 3;
  else icon = -1;
  // In the chain a missing file hides the new mark, so the two are joined here: with clientStatus
  // set, a client's own new record whose file is missing goes from 1 to 12.
  if (icon == 1 && isNew && mode.client && mode.clientStatus) icon = 12;
  return icon;
}

bool IsNotYetTaken(const RowCacheEntry& entry, const TViewerMode& mode) {
  if (!entry.FilePresent) return false;
  const bool othersRecord = (mode.client && mode.clientStatus && entry.Owner != mode.OwnUserId()) || mode.server;
  // On a single workstation othersRecord is false, so nothing counts as untaken. The online test
  // stands last and is made only when the others hold.
  return othersRecord && entry.Owner != 0 && !(entry.Flags & kLogFlagSentFromHere) && !IsUserOnline(entry.Owner, mode.global);
}

std::string ButtonCaptionText(int i) {
  switch (i) {
    // The accelerator mark is put before the translated text, so captions 0 to 2 share their
    // language entries with the plain 3 to 5.
    case 0: return "&" + GetLangConst("Да", "cYes", lsCommon);
    case 1: return "&" + GetLangConst("Нет", "cNo", lsCommon);
    case 2: return "&" + GetLangConst("OK", "cOk", lsCommon);
    case 3: return GetLangConst("Да", "cYes", lsCommon);
    case 4: return GetLangConst("Нет", "cNo", lsCommon);
    case 5: return GetLangConst("OK", "cOk", lsCommon);
    default: return {};
  }
}

std::string DialogCaptionText(int kind) {
  switch (kind) {
    case 0: return GetLangConst("Предупреждение", "cSound6", lsMovraFax);
    case 1: return GetLangConst("Подтверждение", "cConfirm", lsMovraFax);
    case 2: return GetLangConst("Ошибка", "cError", lsMovraFax);
    case 3: return GetLangConst("Информация", "cInformation", lsCommon);
    default: return {};
  }
}

}  // namespace logbook
