// The INI-file object of the programs and libraries (movrafax.ini, the language file's .new
// companion): private-profile semantics over platform/ini. Texts in and out are UTF-8; the file
// holds them in Windows-1251.
#pragma once

#include <stdint.h>

#include <string>
#include <string_view>

namespace kx {

// The INI-file object's integers: decimal with an optional sign, or hexadecimal after "$" or "0x";
// anything else is not a number.
bool ParseIniInteger(std::string_view text, int32_t& value);

class TIniFile {
 public:
  explicit TIniFile(std::string path) : path_(std::move(path)) {}

  const std::string& FileName() const { return path_; }

  // A missing file, section or key gives the default.
  std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
  // The default also when the value is not a number.
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t def) const;
  // A number: non-zero is true; any other text gives the default.
  bool ReadBool(std::string_view section, std::string_view key, bool def) const;
  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;

  // False when the file could not be written; the rest of the file is kept.
  bool WriteString(std::string_view section, std::string_view key, std::string_view value);
  bool WriteInteger(std::string_view section, std::string_view key, int32_t value);
  bool WriteBool(std::string_view section, std::string_view key, bool value);
  // False when the file could not be written; a missing key is no failure.
  bool DeleteKey(std::string_view section, std::string_view key);

 private:
  std::string path_;
};

}  // namespace kx
