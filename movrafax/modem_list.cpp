#include "movrafax/modem_list.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "client/common/ini_file.h"
#include "client/common/lang_unit.h"
#include "client/common/paths.h"
#include "shared_records/line_record.h"
#include "movrafax/library_binding.h"
#include "movrafax/state_records.h"

namespace movrafax {

using kx::lsMovraFax;

std::vector<std::string> ModemNames;
std::vector<std::string> ModemChipCodes;
std::vector<std::string> ModemFlags;

namespace {

int32_t NumberOrZero(const std::string& text) {
  int32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

struct TFormatName {
  int32_t code;
  const char* name;
};
constexpr TFormatName kFormatNames[] = {
    {1, "KELTO ADPCM/2 bits"},       {2, "KELTO ADPCM/3 bits"},
    {3, "KELTO ADPCM/4 bits"},       {17, "IMA ADPCM/4 bits"},
    {64, "G.721 ADPCM/4 bits"},      {257, "uLAW/8 bits"},
    {258, "A-LAW/8 bits"},           {259, "Cirrus A-LAW/8 bits"},
    {272, "ROCKWELL/CONEXANT ADPCM/4 bits"}, {273, "ROCKWELL/CONEXANT ADPCM/3 bits"},
    {274, "ROCKWELL/CONEXANT ADPCM/2 bits"}, {276, "IMA ADPCM (KELTO)/4 bits"},
    {277, "IMA ADPCM/4 bits"},       {288, "SIGNED/8 bits"},
    {289, "PCM/16 bits"},            {290, "PCM/8 bits"},
    {322, "KELTO ADPCM/2 bits"},     {323, "KELTO ADPCM/3 bits"},
    {324, "KELTO ADPCM/4 bits"},     {338, "RC ADPCM/2 bits"},
    {340, "RC ADPCM/4 bits"},        {353, "GSM 610"},
    {354, "GSM 610 (U)"},
};

}  // namespace

void WT_LoadModemList(const std::string& file) {
  ModemNames.assign(1, kx::GetLangConst("Нет", "cNone", lsMovraFax));
  ModemChipCodes.assign(1, "0");
  ModemFlags.assign(1, "0");
  kx::TIniFile list(file);
  ModemListLoaded = kx::FileExists(file);
  if (!ModemListLoaded) return;
  for (int n = 1;; ++n) {
    std::string value = list.ReadString("Modem", "Modem" + std::to_string(n), "");
    if (value.empty()) break;
    size_t first = value.find(',');
    std::string name = value.substr(0, first), chip, flags;
    if (first != std::string::npos) {
      size_t second = value.find(',', first + 1);
      chip = value.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
      if (second != std::string::npos) flags = value.substr(second + 1, value.find(',', second + 1) - second - 1);
    }
    ModemNames.push_back(name);
    ModemChipCodes.push_back(chip);
    ModemFlags.push_back(flags);
  }
}

int32_t WT_GetModemFlags(int32_t chip) {
  if (!ModemListLoaded) return 0;
  for (size_t i = 0; i < ModemChipCodes.size(); ++i)
    if (NumberOrZero(ModemChipCodes[i]) == chip) return NumberOrZero(ModemFlags[i]);
  return 0;
}

bool WT_ModemHasFeature(int32_t mask) { return ModemListLoaded && (ModemFeatureFlags & mask) != 0; }

bool WT_IsDataOnlyModem() {
  return ModemListLoaded && (ModemFeatureFlags == 0 || ModemFeatureFlags == kModemOwnCallerId);
}

bool WT_GetDetectedChip(int32_t& chip) {
  // The engine writes the identified chip to modemIdCode (the Windows record's +1000 lies inside
  // the command text here).
  if (!CurrentLineRecord) return false;
  int32_t value = CurrentLineRecord->modemIdCode;
  if (value == 0 || value == 255) return false;
  chip = value;
  return true;
}

bool WT_IsKeltoClockModem() { return CurrentLineBlock.ModemChip == 70; }
bool WT_ChipHasHangupGuard() { return CurrentLineBlock.ModemChip == 35; }
bool WT_ChipHasSnoopAonRequest() { return CurrentLineBlock.ModemChip == 83; }

bool WT_LineHasUSRMemory() {
  const TPerLineGuiRecord* line = PerLineGui(CurrentLine);
  return line && (line->USROption & 0x80000000u) != 0;
}

std::string WT_VoiceFormatName(int32_t code, int32_t rate) {
  const char* name = "Unknown";
  for (const TFormatName& entry : kFormatNames)
    if (entry.code == code) name = entry.name;
  return std::string(name) + "/" + std::to_string(rate) + " Hz";
}

int WT_FillVoiceFormats(std::vector<TVoiceFormatItem>& list, int32_t chip) {
  list.clear();
  if (!Core.GetChipParam || chip == 0) return -1;
  MainWorkBlock.ChipProfileBuffer.fill(0);
  if (Core.GetChipParam(chip, MainWorkBlock.ChipProfileBuffer.data()) != chip) return -1;
  const ChipProfile& profile = MainWorkBlock.Profile();
  int count = profile.recordLength >= static_cast<int32_t>(sizeof(ChipProfile)) ? profile.formatCount : 0;
  count = std::min(count, 14);
  const auto* formats =
      reinterpret_cast<const ChipVoiceFormat*>(MainWorkBlock.ChipProfileBuffer.data() + sizeof(ChipProfile));
  for (int i = 0; i < count; ++i) {
    ChipVoiceFormat format;
    std::memcpy(&format, &formats[i], sizeof format);
    list.push_back({WT_VoiceFormatName(format.formatId, format.sampleRate), format.formatId});
  }
  int defaultIndex = profile.defaultFormat;
  if (count > 1 && defaultIndex >= 0 && defaultIndex < count)
    list[static_cast<size_t>(defaultIndex)].text = "* " + list[static_cast<size_t>(defaultIndex)].text;
  return defaultIndex;
}

}  // namespace movrafax
