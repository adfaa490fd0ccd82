#include "phonedesk/my_rx_ini.h"

#include "client/common/main_ini.h"
#include "platform/ini/ini.h"

namespace phonedesk {

bool TMyRxIniFile::WriteStringList(std::string_view section, const std::vector<TListItem>& list) {
  const std::string prefix = ItemPrefix;
  const bool written = platform::IniFile(FileName()).Update([&](platform::IniEditor& e) {
    e.DeleteSection(section);
    e.WriteString(section, "Count", std::to_string(list.size()));
    for (size_t i = 0; i < list.size(); ++i) e.WriteString(section, prefix + std::to_string(i), list[i].text);
  });
  if (written && OnWriteItem)
    for (size_t i = 0; i < list.size(); ++i)
      OnWriteItem(std::string(section), prefix + std::to_string(i), list[i].object, static_cast<int>(i));
  return written;
}

void TMyRxIniFile::ReadStringList(std::string_view section, std::vector<TListItem>& list, bool append) const {
  const std::shared_ptr<const platform::IniSnapshot> file = platform::IniFile(FileName()).Snapshot();
  const int count = file->ReadInt(section, "Count", -1);
  if (count < 0) return;
  if (!append) list.clear();
  for (int i = 0; i < count; ++i) {
    const std::string key = ItemPrefix + std::to_string(i);
    if (!file->HasKey(section, key)) continue;
    const std::string text = file->ReadString(section, key, "");
    list.push_back({text, OnReadItem ? OnReadItem(std::string(section), key, text) : 0});
  }
}

uint32_t TMyRxIniFile::ReadColorValue(std::string_view section, std::string_view key, uint32_t def) const {
  uint32_t color = def;
  return kx::StringToColor(ReadString(section, key, kx::ColorToString(def)), color) ? color : def;
}

bool TMyRxIniFile::WriteColorValue(std::string_view section, std::string_view key, uint32_t color) {
  return WriteString(section, key, kx::ColorToString(color));
}

std::string TMyRxIniFile::FontText(const kx::TFontSpec& font) {
  kx::TFontSpec stored = font;
  stored.charset = 0;
  return kx::FontToText(stored);
}

void TMyRxIniFile::ReadFontValue(std::string_view section, std::string_view key, kx::TFontSpec& font) const {
  const std::string text = ReadString(section, key, FontText(font));
  kx::TFontSpec read = font;
  if (!kx::TextToFont(text, read)) return;
  read.charset = font.charset;  // the sixth piece is not read
  font = read;
}

bool TMyRxIniFile::WriteFontValue(std::string_view section, std::string_view key, const kx::TFontSpec& font) {
  return WriteString(section, key, FontText(font));
}

kx::TFontSpec ReadIniFont(std::string_view section, std::string_view key, const kx::TFontSpec& def) {
  kx::TFontSpec font = def;
  if (kx::MainIni && kx::MainIni->ValueExists(section, key)) TMyRxIniFile(kx::MainIni->FileName()).ReadFontValue(section, key, font);
  return font;
}

uint32_t ReadIniColor(std::string_view section, std::string_view key, uint32_t def) {
  if (!kx::MainIni || !kx::MainIni->ValueExists(section, key)) return def;
  return TMyRxIniFile(kx::MainIni->FileName()).ReadColorValue(section, key, def);
}

}  // namespace phonedesk
