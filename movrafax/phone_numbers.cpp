#include "movrafax/phone_numbers.h"

#include <cstring>
#include <filesystem>

#include "client/common/abonent_names.h"
#include "client/common/engine_command.h"
#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "client/common/text_utils.h"
#include "movrafax/library_binding.h"
#include "movrafax/line_settings.h"
#include "movrafax/program_settings.h"
#include "movrafax/state_records.h"
#include "platform/codepage/codepage.h"
#include "platform/gdi/memory_blocks.h"
#include "platform/telephony/telephony.h"

namespace movrafax {

using kx::lsCommon;
using kx::lsMovraFax;

uint32_t TapiApp = 0;
std::vector<TapiLineInfo> TapiLines;
uint32_t TapiLineCount = 0;
uint32_t TapiLineInfoCount = 0;
uint32_t TapiLineId = 0;
TapiCaps* TapiCapsRecord = nullptr;
uint32_t CardId = 0;

namespace {

constexpr uint32_t kUnbound = 0xFFFF;
constexpr uint32_t kAnyDevice = 0xFFFFFFFF;
bool TapiLineMatched = false;

std::string Hex8(uint32_t value) { return kx::IntToHexStr(value, 8); }

void FreeCaps() {
  if (TapiCapsRecord) platform::LocalFree(TapiCapsRecord);
  TapiCapsRecord = nullptr;
}

// Device 0 stands for "no telephony line" here: a line on a serial port asks through the first
// telephony line, or for any device when there is none (the locations and cards are the same).
uint32_t CapsDevice() {
  if (TapiLineMatched) return TapiLineId;
  return TapiLineInfoCount > 0 && !TapiLines.empty() ? TapiLines.front().deviceId : kAnyDevice;
}

uint32_t LoadCaps() {
  FreeCaps();
  if (!Core.aGetTAPICaps) return kUnbound;
  return Core.aGetTAPICaps(&TapiCapsRecord, CapsDevice(), TapiApp);
}

std::string NoAreaCodeText() {
  return kx::GetLangConst("ВНИМАНИЕ. В системе не установлено ни одного модема, или не определено ни одного места вызова, либо не введен код города. Сейчас будет вызвано окно настройки, в котором Вам следует ввести необходимые параметры", "mesNoAreaCode", lsMovraFax);
}

template <size_t N>
std::string FieldText(const char (&field)[N]) {
  return platform::Cp1251ToUtf8(std::string(field, strnlen(field, N)));
}

}  // namespace

void WT_OpenTapi() {
  uint32_t lines = 0;
  const uint32_t result = Core.aOpenTAPI ? Core.aOpenTAPI(&lines, &TapiApp, "MovraFax") : kUnbound;
  if (result != 0)
    kx::ShowWarningMsg("OpenTAPI Error: " + Hex8(result));
  else
    WT_LoadTapiInfo();
  CardId = 0;
  const int location = WT_CurrentLocationIndex();
  if (TapiCapsRecord && location < static_cast<int>(TapiCapsRecord->locationCount) &&
      TapiCapsLocations(TapiCapsRecord)[location].preferredCardId != 0)
    CardId = TapiCapsRecord->preferredCardId;
  kx::WriteIniIntIfChanged("User", "CardID", static_cast<int32_t>(CardId));
}

void WT_LoadTapiInfo() {
  TapiLines.clear();
  TapiLineInfoCount = 0;
  if (Core.GetNumTAPILines) {
    TapiLineCount = Core.GetNumTAPILines();
    if (TapiLineCount > 0) {
      TapiLines.assign(TapiLineCount, TapiLineInfo{});
      TapiLineInfoCount = Core.aGetLinesInfo ? Core.aGetLinesInfo(TapiLines.data(), TapiLineCount, TapiApp) : 0;
    }
  }
  TapiLineId = WT_FindTapiLineId();
  const uint32_t result = LoadCaps();
  // Without a telephony settings file nobody set up telephony lines (modems on serial ports
  // need none): there is nothing to tell then.
  std::error_code error;
  if (!TapiCapsRecord && Core.aGetTAPICaps && std::filesystem::exists(platform::TelephonySettingsFile(), error)) {
    // There is no dialling-properties dialog here: the text names the file the user edits.
    kx::ShowWarningMsg("GetTAPICaps Error: " + Hex8(result) + " " + NoAreaCodeText() + " (" +
                       platform::TelephonySettingsFile() + ")");
    if (!kx::ReadIniBool("History", "TAPIError", false)) kx::WriteIniBoolIfChanged("History", "TAPIError", true);
    LoadCaps();
  }
}

uint32_t WT_FindTapiLineId() {
  TapiLineMatched = false;
  if (CurrentLineBlock.ComPort != 0) return 0;
  const std::string modem = kx::ReadIniString(WT_ModemSection(), kx::GetModemNameKey(kx::WinVersion), "");
  uint32_t id = 0;
  TapiLineMatched = false;
  for (uint32_t k = 0; k < TapiLineInfoCount && k < TapiLines.size(); ++k)
    if (!modem.empty() && FieldText(TapiLines[k].lineName) == modem) {
      id = TapiLines[k].deviceId;
      TapiLineMatched = true;
    }
  return id;
}

void WT_CloseTapi() {
  FreeCaps();
  TapiLines.clear();
  TapiLineInfoCount = 0;
  if (TapiApp && Core.aCloseTAPI) Core.aCloseTAPI(TapiApp);
  TapiApp = 0;
}

int WT_LocationIndex(uint32_t id) {
  if (!TapiCapsRecord) return 0;
  const TapiLocationEntry* locations = TapiCapsLocations(TapiCapsRecord);
  for (uint32_t k = 0; k < TapiCapsRecord->locationCount; ++k)
    if (locations[k].permanentLocationId == id) return static_cast<int>(k);
  return 0;
}

int WT_CurrentLocationIndex() { return TapiCapsRecord ? WT_LocationIndex(TapiCapsRecord->currentLocationId) : 0; }

std::string WT_CardName(uint32_t id) {
  if (!TapiCapsRecord) return "";
  const TapiCardEntry* cards = TapiCapsCards(TapiCapsRecord);
  for (uint32_t k = 0; k < TapiCapsRecord->cardCount; ++k)
    if (cards[k].permanentCardId == id) return FieldText(cards[k].name);
  return "";
}

uint32_t WT_CurrentCountryCode() {
  if (!TapiCapsRecord || TapiCapsRecord->locationCount == 0) return 0;
  return TapiCapsLocations(TapiCapsRecord)[WT_CurrentLocationIndex()].countryCode;
}

std::string WT_FormatPhone(std::string_view country, std::string_view area, std::string_view number) {
  if (number.empty()) return "";
  std::string text;
  if (TapiCapsRecord) {
    if (!country.empty())
      text = "+" + std::string(country) + " (" + std::string(area) + ") ";
    else if (!area.empty())
      text = "+" + std::to_string(WT_CurrentCountryCode()) + " (" + std::string(area) + ") ";
  }
  return text + std::string(number);
}

std::string WT_TranslateNumber(std::string_view number, bool full) {
  if (NoNumberTranslation || !Core.aTraslateNumberEx) return std::string(number);
  char fullForm[256] = {};
  char shortForm[256] = {};
  const std::string source = platform::Utf8ToCp1251(std::string(number).substr(0, 255));
  const int32_t location = kx::ReadIniInteger(WT_SendSection(), "LineLocationID", -1);
  if (Core.aTraslateNumberEx(fullForm, shortForm, CardId, source.c_str(), CapsDevice(), static_cast<uint32_t>(location),
                             TapiApp) != 0)
    return std::string(number);
  const bool useFull = full || kx::ReadIniBool("Send", "ShowFullNumber", true);
  return FieldText(useFull ? fullForm : shortForm);
}

void WT_SplitNumbers(std::string_view text, bool translate, std::vector<std::string>& list,
                     std::vector<std::string>* display) {
  list.clear();
  if (display) display->clear();
  if (text.find(';') == std::string_view::npos) {
    list.emplace_back(text);
    if (display) display->emplace_back(text);
    return;
  }
  std::string country, area, rest;
  kx::SplitPhoneNumber(text, country, area, rest);
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = rest.find(';', start);
    if (end == std::string::npos) end = rest.size();
    const std::string part = kx::TrimRightSpaces(kx::TrimLeftSpaces(rest.substr(start, end - start)));
    start = end + 1;
    if (part.empty()) continue;
    std::string partCountry, partArea, partNumber;
    kx::SplitPhoneNumber(part, partCountry, partArea, partNumber);
    const std::string formatted = !partCountry.empty() || !partArea.empty()
                                      ? WT_FormatPhone(partCountry, partArea, partNumber)
                                      : WT_FormatPhone(country, area, part);
    if (display) display->push_back(formatted);
    list.push_back(translate ? WT_TranslateNumber(formatted, true) : formatted);
  }
}

std::string WT_JoinNumbers(std::string_view text, bool translate) {
  if (text.find(';') == std::string_view::npos) return translate ? WT_TranslateNumber(text, true) : std::string(text);
  std::vector<std::string> list;
  WT_SplitNumbers(text, translate, list, nullptr);
  std::string joined;
  for (const std::string& number : list) joined += (joined.empty() ? "" : ";") + number;
  return joined;
}

std::string WT_QuoteNumberForCommand(std::string_view number) {
  if (Settings.ServiceMode) return kx::DialStringArgument(WT_TranslateNumber(number, true));
  // The engine translates "+<country> (<area>) <number>" by its dialling rules itself, so the
  // blanks, parentheses and dashes of that form stay; nothing else but dial characters does.
  std::string kept;
  for (char c : number)
    if (c == ' ' || c == '(' || c == ')' || c == '-' || kx::DialStringArgument(std::string_view(&c, 1)).size() == 3)
      kept += c;
  std::string text = kx::CommandArgument(kept);
  if (CardId != 0) text += ":" + std::to_string(CardId);
  return text;
}

bool WT_CheckNumberGiven(std::string_view number) {
  if (!number.empty()) return true;
  kx::ShowErrorMsg(kx::GetLangConst("Номер телефона не задан", "cwtNoPhone", lsMovraFax));
  return false;
}

}  // namespace movrafax
