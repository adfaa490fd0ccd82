// One save of the settings dialog: every value its pages hold, with the value they loaded, written
// to movrafax.ini in one locked rewrite. A value goes to the file only when the user changed it
// or when the file lacks the key; the file is read again under the lock, so a key that the engine
// or another program wrote since the dialog opened keeps its newer value unless the user changed
// it here.
#pragma once

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

namespace movrafax {

class TSettingsBatch {
 public:
  void Int(std::string_view section, std::string_view key, int32_t loaded, int32_t current);
  void Bool(std::string_view section, std::string_view key, bool loaded, bool current);
  void Text(std::string_view section, std::string_view key, std::string_view loaded, std::string_view current);
  // Written whatever was loaded (keys every save writes).
  void Always(std::string_view section, std::string_view key, std::string_view value);
  // The bits under `mask` of a word several pages share, set to `bits`: in the key's entry when
  // another page has put one in the batch, otherwise in a new entry. Every page of such a word
  // stores it this way, so that the order of the pages loses no one's bits.
  void Bits(std::string_view section, std::string_view key, int32_t loaded, int32_t mask, int32_t bits);

  // One locked rewrite of `file`. False with the errno in `error` when the file could not be
  // written; the file is then as it was.
  bool Commit(const std::string& file, int* error) const;
  // The pairs that Commit would write to a file holding none of the keys.
  size_t size() const { return entries_.size(); }

  struct TEntry {
    std::string section;
    std::string key;
    std::string loaded;
    std::string current;
    bool always = false;
  };
  const std::vector<TEntry>& entries() const { return entries_; }
  // The entry of a key already in the batch, for a page that owns some bits of a key another page
  // stores; null when there is none.
  TEntry* Find(std::string_view section, std::string_view key);

 private:
  std::vector<TEntry> entries_;
};

// The settings file of the program (movrafax.ini of the data folder).
std::string SettingsFileName();

}  // namespace movrafax
