#include "client/common/main_ini.h"

#include <array>

#include "client/common/lang_unit.h"
#include "client/common/paths.h"
#include "platform/paths/data_folders.h"

namespace kx {

std::unique_ptr<TIniFile> MainIni;

namespace {

// A value no setting holds, so a missing key always reads as changed.
constexpr std::string_view kUnsetText = "$%^";

struct THeaderSlot {
  const char* key;
  const char* name;
};
constexpr std::array<THeaderSlot, 8> kHeaderSlots = {{
    {"CoverHeaderFile", "header2"},
    {"CoverHeaderFile1", "header1_1"},
    {"CoverHeaderFile2", "header1_2"},
    {"CoverHeaderFile3", "header1_3"},
    {"CoverHeaderFileE", "header2e"},
    {"CoverHeaderFile1E", "header1_1e"},
    {"CoverHeaderFile2E", "header1_2e"},
    {"CoverHeaderFile3E", "header1_3e"},
}};

struct TServiceList {
  const char* key;
  const char* text;
};
constexpr std::array<TServiceList, 4> kServiceLists = {{
    {"cOneTouch", "Быстрый набор"},
    {"cBlackList", "Черный список"},
    {"cWhiteList", "Белый список"},
    {"cRedList", "Красный список"},
}};

}  // namespace

int32_t ReadIniInteger(std::string_view section, std::string_view key, int32_t def) {
  return MainIni ? MainIni->ReadInteger(section, key, def) : def;
}

bool ReadIniBool(std::string_view section, std::string_view key, bool def) {
  return MainIni ? MainIni->ReadBool(section, key, def) : def;
}

std::string ReadIniString(std::string_view section, std::string_view key, std::string_view def) {
  return MainIni ? MainIni->ReadString(section, key, def) : std::string(def);
}

bool WriteIniBoolIfChanged(TIniFile& ini, std::string_view section, std::string_view key, bool value) {
  if (ini.ReadBool(section, key, !value) == value) return false;
  return ini.WriteBool(section, key, value);
}

bool WriteIniIntIfChanged(TIniFile& ini, std::string_view section, std::string_view key, int32_t value) {
  int32_t unset = value == INT32_MAX ? INT32_MIN : value + 1;
  if (ini.ReadInteger(section, key, unset) == value) return false;
  return ini.WriteInteger(section, key, value);
}

bool WriteIniStringIfChanged(TIniFile& ini, std::string_view section, std::string_view key, std::string_view text) {
  if (ini.ReadString(section, key, kUnsetText) == text) return false;
  return ini.WriteString(section, key, text);
}

bool WriteIniBoolIfChanged(std::string_view section, std::string_view key, bool value) {
  return MainIni && WriteIniBoolIfChanged(*MainIni, section, key, value);
}

bool WriteIniIntIfChanged(std::string_view section, std::string_view key, int32_t value) {
  return MainIni && WriteIniIntIfChanged(*MainIni, section, key, value);
}

bool WriteIniStringIfChanged(std::string_view section, std::string_view key, std::string_view text) {
  return MainIni && WriteIniStringIfChanged(*MainIni, section, key, text);
}

std::string GetCoverHeaderFile(TIniFile& settings, const std::string& messagePath, int slot) {
  if (slot < 1 || slot > static_cast<int>(kHeaderSlots.size())) return {};
  const THeaderSlot& entry = kHeaderSlots[static_cast<size_t>(slot - 1)];
  std::string folder = platform::SubfolderPath(messagePath, platform::kHeadersFolderName);
  std::string fallback = folder + entry.name + ".kxc";
  std::string stored = settings.ReadString("User", entry.key, fallback);
  if (FileExists(stored)) return stored;
  if (stored != fallback) settings.WriteString("User", entry.key, fallback);
  return fallback;
}

bool IsTTSTestOn(const TIniFile* settings) {
  if (!settings) return false;
  int lines = settings->ReadInteger("User", "NLines", 1);
  for (int n = 1; n <= lines; ++n) {
    std::string section = "TTS" + std::to_string(n);
    if ((settings->ReadInteger(section, "Options", 0) & 2) && settings->ReadBool(section, "UseTTS4TestFiles", false))
      return true;
  }
  return false;
}

std::string GetServiceListName(int number) {
  if (number < 0 || number >= static_cast<int>(kServiceLists.size())) return {};
  const TServiceList& list = kServiceLists[static_cast<size_t>(number)];
  return GetLangConst(list.text, list.key, lsCommon);
}

std::vector<TLangKey> ServiceListTextKeys() {
  std::vector<TLangKey> keys;
  for (const TServiceList& list : kServiceLists) keys.push_back({LanguageSectionName(lsCommon), list.key, list.text});
  return keys;
}

}  // namespace kx
