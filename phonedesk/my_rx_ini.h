// TMyRxIniFile: the settings file with the value forms the phone book keeps in it besides plain
// keys: string lists (a Count key and the items under a prefix and their index), colours (a
// colour name such as clWindow, else the number) and fonts ("name,size,styles,pitch,colour,0").
#pragma once

#include <stdint.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "client/common/font_text.h"
#include "client/common/ini_file.h"

namespace phonedesk {

struct TListItem {
  std::string text;
  intptr_t object = 0;  // what the read hook gave for the item
};

class TMyRxIniFile : public kx::TIniFile {
 public:
  using kx::TIniFile::TIniFile;

  std::string ItemPrefix = "Item";
  // Called for every item read; what it returns is kept with the item (0 without a hook).
  std::function<intptr_t(const std::string& section, const std::string& key, const std::string& text)> OnReadItem;
  // Called for every item written, in order, once the list is in the file.
  std::function<void(const std::string& section, const std::string& key, intptr_t object, int index)> OnWriteItem;

  // The section is replaced by the list, in one locked rewrite of the file.
  bool WriteStringList(std::string_view section, const std::vector<TListItem>& list);
  // Nothing happens without a Count; items missing under the count are skipped.
  void ReadStringList(std::string_view section, std::vector<TListItem>& list, bool append) const;
  // A text that is not a colour gives the default.
  uint32_t ReadColorValue(std::string_view section, std::string_view key, uint32_t def) const;
  bool WriteColorValue(std::string_view section, std::string_view key, uint32_t color);
  // Pieces missing or not numbers keep what the font has; a text that cannot be read (a colour
  // that is none) leaves the font as it was.
  void ReadFontValue(std::string_view section, std::string_view key, kx::TFontSpec& font) const;
  bool WriteFontValue(std::string_view section, std::string_view key, const kx::TFontSpec& font);

  // The font text as this file keeps it: the sixth piece is 0.
  static std::string FontText(const kx::TFontSpec& font);
};

// The settings file's font and colour when the key is there, else the given ones.
kx::TFontSpec ReadIniFont(std::string_view section, std::string_view key, const kx::TFontSpec& def);
uint32_t ReadIniColor(std::string_view section, std::string_view key, uint32_t def);

}  // namespace phonedesk
