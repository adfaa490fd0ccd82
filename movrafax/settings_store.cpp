/*
 * Passes settings reads and writes to the shared INI helpers and adds two things to them. The Load
 * functions first note a key that the open file lacks, together with the default, in one list that
 * WriteAbsentDefaults later writes out and clears. The Save functions read the value back when the
 * helper reports no write, to tell an unchanged value from a failed one.
 */
#include "movrafax/settings_store.h"

#include <vector>

#include "client/common/engine_command.h"
#include "client/common/main_ini.h"
#include "platform/ini/ini.h"

namespace movrafax {

namespace {

struct TAbsentKey {
  std::string section;
  std::string key;
  std::string value;
};
std::vector<TAbsentKey> gAbsent;

// Does nothing while no INI file is open. The first default wins: loading the same absent key
// later with another default leaves the entry as it is.
void Remember(std::string_view section, std::string_view key, std::string value) {
  if (!kx::MainIni || kx::MainIni->ValueExists(section, key)) return;
  for (const TAbsentKey& absent : gAbsent)
    if (absent.section == section && absent.key == key) return;
  gAbsent.push_back({std::string(section), std::string(key), std::move(value)});
}

// The INI file drops trailing blanks of a value, so a stored text is compared without them.
std::string_view WithoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

int32_t LoadInt(std::string_view section, std::string_view key, int32_t def) {
  Remember(section, key, std::to_string(def));
  return kx::ReadIniInteger(section, key, def);
}

bool LoadBool(std::string_view section, std::string_view key, bool def) {
  Remember(section, key, def ? "1" : "0");
  return kx::ReadIniBool(section, key, def);
}

std::string LoadString(std::string_view section, std::string_view key, std::string_view def) {
  Remember(section, key, std::string(def));
  return kx::ReadIniString(section, key, def);
}

bool KeyExists(std::string_view section, std::string_view key) {
  return kx::MainIni && kx::MainIni->ValueExists(section, key);
}

bool WriteAbsentDefaults() {
  if (!kx::MainIni) return false;
  if (gAbsent.empty()) return true;
  // Given as the read's default, so getting it back means that the key is absent.
  static constexpr std::string_view kMissing = "\x01";
  bool ok = platform::IniFile(kx::MainIni->FileName()).Update([](platform::IniEditor& editor) {
    for (const TAbsentKey& absent : gAbsent)
      if (editor.ReadString(absent.section, absent.key, kMissing) == kMissing)
        editor.WriteString(absent.section, absent.key, absent.value);
  });
  // After a failed update the list stays, and a later call can try again.
  if (ok) gAbsent.clear();
  return ok;
}

void ForgetAbsentDefaults() { gAbsent.clear(); }
size_t AbsentDefaultCount() { return gAbsent.size(); }

void SaveInt(std::string_view section, std::string_view key, int32_t value) {
  // The default ~value differs from value for every integer, so an absent key cannot pass as
  // saved: for 5 it is -6.
  if (!kx::WriteIniIntIfChanged(section, key, value) && kx::ReadIniInteger(section, key, ~value) != value)
    throw TSettingsWriteError{std::string(section), std::string(key)};
}

void SaveBool(std::string_view section, std::string_view key, bool value) {
  if (!kx::WriteIniBoolIfChanged(section, key, value) &&
      (!KeyExists(section, key) || kx::ReadIniBool(section, key, !value) != value))
    throw TSettingsWriteError{std::string(section), std::string(key)};
}

void SaveString(std::string_view section, std::string_view key, std::string_view value) {
  // The existence test matters for an empty value: a missing key would also read as "" and look
  // saved. Text "abc " reads back as "abc", which counts as equal.
  if (!kx::WriteIniStringIfChanged(section, key, value) &&
      (!KeyExists(section, key) || kx::ReadIniString(section, key, "") != WithoutTrailingBlanks(value)))
    throw TSettingsWriteError{std::string(section), std::string(key)};
}

TLineCommandSink SendLineCommand = [](std::string_view command, int line) {
  kx::SendEngineCommandForLine(command, line);
};

// The shared helper takes the line first, the reverse of this signature.
TLineCommandWithdrawal WithdrawLineCommand = [](std::string_view command, int line) {
  return kx::WithdrawEngineCommand(line, command);
};

}  // namespace movrafax
