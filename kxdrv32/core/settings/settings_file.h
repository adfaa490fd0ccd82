// The engine's access to its INI files (movrafax.ini and the language file) through the platform
// INI layer, whose writes are locked and atomic: a reader never sees a half-written file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The file's bytes, or nothing when it cannot be opened.
std::optional<std::string> ReadIniFileBytes(const std::string& path);
// Key by key, as the private-profile functions read; texts in UTF-8, cut to maxChars.
std::string ProfileString(const std::string& path, std::string_view section, std::string_view key,
                          std::string_view defaultText, size_t maxChars);
int32_t ProfileInt(const std::string& path, std::string_view section, std::string_view key,
                   int32_t defaultNumber);
// One key; false when the write failed.
bool ProfileWrite(const std::string& path, std::string_view section, std::string_view key,
                  std::string_view value);
