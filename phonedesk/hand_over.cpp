/*
 * Hands a number from a phone book record to the main program. ChooseHandOverNumber picks the
 * number, HandOverKeysOf and WriteHandOverKeys put it with the record's details into the settings
 * file, and NotifyMainProgram sends the notice. The notice to the main window carries only its
 * code, so the keys have to be written before it is sent. Record texts are Windows-1251 and become
 * UTF-8 on the way into the keys.
 */
#include "phonedesk/hand_over.h"

#include "client/common/program_launch.h"
#include "client/common/short_string.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini.h"
#include "platform/msg/msg.h"

namespace phonedesk {

namespace {

std::string Text(const uint8_t* field, size_t size) {
  return platform::Cp1251ToUtf8(kx::ShortStringText(field, size));
}

}  // namespace

// `number` is expected in Windows-1251, as ChooseHandOverNumber returns it, while `bookPath` is
// taken over unconverted.
THandOverKeys HandOverKeysOf(const TAbonRecord& record, const std::string& number, const std::string& bookPath) {
  THandOverKeys keys;
  keys.LastPhoneNumber = platform::Cp1251ToUtf8(number);
  keys.LastRegion = Text(record.AreaCode, sizeof record.AreaCode);
  keys.LastCountry = Text(record.CountryCode, sizeof record.CountryCode);
  keys.LastCompany = Text(record.Company, sizeof record.Company);
  keys.LastFam = Text(record.LastName, sizeof record.LastName);
  keys.LastName = Text(record.FirstName, sizeof record.FirstName);
  keys.LastOth = Text(record.MiddleName, sizeof record.MiddleName);
  keys.LastTitle = Text(record.Title, sizeof record.Title);
  keys.DefTTable = record.TimeTableGraph;
  keys.LastPhonePath = bookPath;
  return keys;
}

bool WriteHandOverKeys(const std::string& settingsFile, const THandOverKeys& k) {
  // Empty values are written too, so nothing from the previous hand-over stays beside the new
  // number.
  return platform::IniFile(settingsFile).Update([&](platform::IniEditor& e) {
    e.WriteString("History", "LastPhoneNumber", k.LastPhoneNumber);
    e.WriteString("History", "LastRegion", k.LastRegion);
    e.WriteString("History", "LastCountry", k.LastCountry);
    e.WriteString("History", "LastCompany", k.LastCompany);
    e.WriteString("History", "LastFam", k.LastFam);
    e.WriteString("History", "LastName", k.LastName);
    e.WriteString("History", "LastOth", k.LastOth);
    e.WriteString("History", "LastTitle", k.LastTitle);
    e.WriteString("History", "DefTTable", std::to_string(k.DefTTable));
    e.WriteString("History", "LastPhonePath", k.LastPhonePath);
  });
}

// For kind 1 with an empty phone and fax "123", `substitute` is asked and a yes returns "123". It
// is not asked when the wanted number exists or when both are empty.
std::string ChooseHandOverNumber(const TAbonRecord& record, int kind, const std::function<bool(int kind)>& substitute) {
  const std::string fax = kx::ShortStringText(record.Fax);
  const std::string phone = kx::ShortStringText(record.Phone);
  if (fax.empty() && phone.empty()) return {};
  const bool voice = kind == 1 || kind == 3;
  const std::string& wanted = voice ? phone : fax;
  if (!wanted.empty()) return wanted;
  return substitute(kind) ? (voice ? fax : phone) : std::string();
}

bool NotifyMainProgram(int code, int64_t wParam, const TNotifyPlace& place) {
  const auto message = static_cast<uint32_t>(platform::WM_USER + code);
  if (code == ncScheduleStatus || code == ncScheduleWindow) {
    platform::WindowId window = 0;
    if (code == ncScheduleStatus) {
      // Only an exact caption counts, and if several windows have it the last one found is used.
      for (platform::WindowId w : platform::FindWindows("TStatusDlg", place.statusCaption))
        if (platform::GetWindowText(w) == place.statusCaption) window = w;
    } else {
      window = platform::FindWindow("Tfm2", place.title + ": Расписание");
    }
    if (!window) return false;
    // Only the schedule windows receive wParam; the main window gets zeros.
    platform::PostMessage(window, message, static_cast<uint64_t>(wParam), 0);
    platform::SetForegroundWindow(window);
    return true;
  }
  if (const kx::TWindowId main = kx::FindAppWindow("TKXForm1", place.title)) {
    // A message number of 0 means that none was supplied, and the broadcast is left out.
    if (code == ncReloadTree && place.changeSelectionsMessage != 0)
      platform::BroadcastMessage(place.changeSelectionsMessage, 0, 0, 1000);
    platform::PostMessage(main, message, 0, 0);
    if (code == ncSendRequest || code == ncDialRequest) platform::SetForegroundWindow(main);
    return true;
  }
  // The other codes only report a change to a running program, so they do not start one.
  if (code != ncSendRequest && code != ncDialRequest) return false;
  // The program name is appended directly, so programPath must end with a separator. A result of 0
  // from RunProgram counts as started.
  return kx::RunProgram({place.programPath + "movrafax", code == ncSendRequest ? "/s" : "/s1"}, kx::kShowNormal) == 0;
}

}  // namespace phonedesk
