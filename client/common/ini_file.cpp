/*
 * Turns typed reads and writes into string operations on an INI file. Reads of numbers and
 * booleans go through ReadString and ParseIniInteger, while the typed writes end in WriteString.
 * Nothing is cached in the object: each access builds a new platform::IniFile from the path.
 */
#include "client/common/ini_file.h"

#include <charconv>

#include "platform/codepage/codepage.h"
#include "platform/ini/ini.h"

namespace kx {

// `value` is assigned only on success, so a caller may preset it.
bool ParseIniInteger(std::string_view text, int32_t& value) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (!text.empty() && text.front() == '$') {
    // "$" alone leaves an empty text and fails below; "0x" alone is too short for the prefix
    // branch and fails as decimal at the "x".
    base = 16;
    text.remove_prefix(1);
  } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return false;
  int64_t parsed = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed, base);
  // The whole text must be used up: "12a" stops at "a" and is refused.
  if (error != std::errc() || end != text.data() + text.size()) return false;
  if (negative) parsed = -parsed;
  // Eight-digit hexadecimal stands for a 32-bit pattern: "$FFFFFFFF" parses as 4294967295 and
  // becomes -1. The same number in decimal is out of range and fails.
  if (base == 16 && parsed > INT32_MAX && parsed <= UINT32_MAX) parsed = static_cast<int32_t>(static_cast<uint32_t>(parsed));
  if (parsed < INT32_MIN || parsed > INT32_MAX) return false;
  value = static_cast<int32_t>(parsed);
  return true;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
  return platform::IniFile(path_).ReadString(section, key, def);
}

int32_t TIniFile::ReadInteger(std::string_view section, std::string_view key, int32_t def) const {
  int32_t value = def;
  // A missing key reads as "", which does not parse, so it takes the same path to `def` as a
  // malformed value.
  return ParseIniInteger(ReadString(section, key, ""), value) ? value : def;
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool TIniFile::SectionExists(std::string_view section) const {
  // The local keeps the snapshot alive while its section names are walked.
  auto snapshot = platform::IniFile(path_).Snapshot();
  std::string wanted = platform::Utf8ToCp1251(section);
  for (const std::string& name : snapshot->Sections())
    if (platform::Cp1251EqualNoCase(platform::Utf8ToCp1251(name), wanted)) return true;
  return false;
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
  return platform::IniFile(path_).Snapshot()->HasKey(section, key);
}

bool TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  return platform::IniFile(path_).WriteString(section, key, value);
}

bool TIniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
  return WriteString(section, key, std::to_string(value));
}

bool TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  return WriteString(section, key, value ? "1" : "0");
}

bool TIniFile::DeleteKey(std::string_view section, std::string_view key) {
  return platform::IniFile(path_).DeleteKey(section, key);
}

}  // namespace kx
