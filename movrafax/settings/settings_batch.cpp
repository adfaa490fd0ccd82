/*
 * Collects the dialog's values as text pairs, loaded and current, and writes them in one pass over
 * the ini file. Int and Bool turn their values into text and go through Text, so Commit compares
 * strings only. Bits may rework an entry that an earlier call left, so the pages fill the batch
 * first and Commit comes last.
 */
#include "movrafax/settings/settings_batch.h"

#include <cerrno>
#include <string>

#include "client/common/main_ini.h"
#include "platform/ini/ini.h"

namespace movrafax {

// The pointer goes into entries_, so the next call that adds an entry may invalidate it.
TSettingsBatch::TEntry* TSettingsBatch::Find(std::string_view section, std::string_view key) {
  for (TEntry& entry : entries_)
    if (entry.section == section && entry.key == key) return &entry;
  return nullptr;
}

void TSettingsBatch::Int(std::string_view section, std::string_view key, int32_t loaded, int32_t current) {
  Text(section, key, std::to_string(loaded), std::to_string(current));
}

void TSettingsBatch::Bool(std::string_view section, std::string_view key, bool loaded, bool current) {
  Text(section, key, loaded ? "1" : "0", current ? "1" : "0");
}

void TSettingsBatch::Text(std::string_view section, std::string_view key, std::string_view loaded,
                          std::string_view current) {
  entries_.push_back({std::string(section), std::string(key), std::string(loaded), std::string(current), false});
}

// Loaded and current are equal here, so only the flag makes Commit write over a differing stored
// value.
void TSettingsBatch::Always(std::string_view section, std::string_view key, std::string_view value) {
  entries_.push_back({std::string(section), std::string(key), std::string(value), std::string(value), true});
}

// With an entry of 5, mask 6 and bits 2, the result is (5 & ~6) | 2 = 3; `loaded` is then ignored.
// The entry's text must be a number, or std::stol throws.
void TSettingsBatch::Bits(std::string_view section, std::string_view key, int32_t loaded, int32_t mask, int32_t bits) {
  if (TEntry* entry = Find(section, key)) {
    const int32_t current = static_cast<int32_t>(std::stol(entry->current));
    entry->current = std::to_string((current & ~mask) | (bits & mask));
    return;
  }
  Int(section, key, loaded, (loaded & ~mask) | (bits & mask));
}

bool TSettingsBatch::Commit(const std::string& file, int* error) const {
  if (file.empty()) {
    if (error) *error = ENOENT;
    return false;
  }
  // Stands for a missing key, so that a key stored with an empty value still counts as present.
  static constexpr std::string_view kAbsent = "\x01";
  return platform::IniFile(file).Update([this](platform::IniEditor& editor) {
    for (const TEntry& entry : entries_) {
      const std::string stored = editor.ReadString(entry.section, entry.key, kAbsent);
      const bool absent = stored == kAbsent;
      // Skips even an Always entry when the file already holds its value. Otherwise, loaded 3,
      // current 3 and stored 5 leaves 5, while current 4 replaces it.
      if (!absent && stored == entry.current) continue;
      if (entry.always || absent || entry.current != entry.loaded)
        editor.WriteString(entry.section, entry.key, entry.current);
    }
  }, error);
}

std::string SettingsFileName() { return kx::MainIni ? kx::MainIni->FileName() : std::string(); }

}  // namespace movrafax
