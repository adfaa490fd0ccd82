#include "kxdrv32/core/settings/settings_file.h"

#include <fstream>
#include <iterator>

#include "platform/ini/ini.h"

std::optional<std::string> ReadIniFileBytes(const std::string& path) {
  // Writers replace the file by renaming a complete copy over it, so one read is one whole file.
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

std::string ProfileString(const std::string& path, std::string_view section, std::string_view key,
                          std::string_view defaultText, size_t maxChars) {
  return platform::IniFile(path).ReadString(section, key, defaultText, maxChars);
}

int32_t ProfileInt(const std::string& path, std::string_view section, std::string_view key,
                   int32_t defaultNumber) {
  return platform::IniFile(path).ReadInt(section, key, defaultNumber);
}

bool ProfileWrite(const std::string& path, std::string_view section, std::string_view key,
                  std::string_view value) {
  return platform::IniFile(path).WriteString(section, key, value);
}
