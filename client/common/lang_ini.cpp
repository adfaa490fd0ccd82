/*
 * Parses a language file into a list of sections plus a map from lower-case header to section
 * index, then answers lookups from memory. LoadLangFile fills both; the two GetLangString
 * functions go through Find and fall back to Missing, which records the default. The builtIn_ flag
 * is tested before loaded_ in every lookup, so texts loaded earlier may stay in memory unused
 * while the built-in language is on.
 */
#include "client/common/lang_ini.h"

#include "client/common/ini_file.h"
#include "client/common/record_file.h"
#include "platform/codepage/codepage.h"

namespace kx {

namespace {

constexpr std::string_view kHelpKey = "MovraFaxHelp";
constexpr std::string_view kHelpDefault = "movrafax.chm";

// Keys are stored as lower-case 1251 bytes, so a UTF-8 key must be converted before it can match.
std::string LowerKey(std::string_view utf8Key) {
  return platform::Cp1251LowerText(platform::Utf8ToCp1251(utf8Key));
}

bool IsHelpKey(std::string_view key) { return platform::Cp1251EqualNoCase(key, kHelpKey); }

}  // namespace

int TLangFile::LoadLangFile(const std::string& fileName) {
  if (fileName.empty()) {
    builtIn_ = true;
    return 1;
  }
  // Must be cleared before FreeLangFile, which returns at once while it is set; sections of an
  // earlier file would otherwise survive and mix with the new ones.
  builtIn_ = false;
  fileName_ = fileName;
  FreeLangFile();

  std::string bytes;
  if (!ReadWholeFile(fileName, bytes)) return 0;
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t end = bytes.find('\n', pos);
    // The last line may lack its line feed.
    if (end == std::string::npos) end = bytes.size();
    std::string_view line(bytes.data() + pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      std::string header = platform::Cp1251LowerText(line);
      // For a repeated header emplace keeps the first index. The later block still gets a section
      // of its own, so its entries do not join the first block and Find does not reach them.
      headers_.emplace(header, sections_.size());
      sections_.emplace_back();
      continue;
    }
    if (sections_.empty()) {
      // loaded_ is still false here, so this takes the branch of FreeLangFile that clears without
      // reporting freed texts.
      FreeLangFile();
      return 0;
    }
    size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;  // no key: it can never be found
    // Only the first "=" separates: "a=b=c" gives key "a" and value "b=c".
    sections_.back().values.emplace(platform::Cp1251LowerText(line.substr(0, equals)),
                                    platform::Cp1251ToUtf8(line.substr(equals + 1)));
  }
  loaded_ = true;
  return 1;
}

int TLangFile::FreeLangFile() {
  if (builtIn_) return 1;
  if (!loaded_) {
    sections_.clear();
    headers_.clear();
    return 0;
  }
  sections_.clear();
  headers_.clear();
  loaded_ = false;
  builtIn_ = false;
  return 1;
}

// The pointer leads into sections_ and is good only until the next load or free.
const std::string* TLangFile::Find(std::string_view header, std::string_view key) const {
  auto section = headers_.find(platform::Cp1251LowerText(header));
  if (section == headers_.end()) return nullptr;
  const auto& values = sections_[section->second].values;
  auto value = values.find(LowerKey(key));
  return value == values.end() ? nullptr : &value->second;
}

std::string TLangFile::NewFileName() const {
  size_t slash = fileName_.rfind('/');
  size_t dot = fileName_.rfind('.');
  // A dot before the last slash belongs to a folder: "/a.b/text" becomes "/a.b/text.new", while
  // "/a/english.lng" becomes "/a/english.new".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return fileName_ + ".new";
  return fileName_.substr(0, dot) + ".new";
}

void TLangFile::WriteMissingLangKey(std::string_view section, std::string_view key, std::string_view def) const {
  TIniFile(NewFileName()).WriteString(section, key, def);
}

std::string TLangFile::Missing(std::string_view header, std::string_view def, std::string_view key,
                               bool record) const {
  if (record) {
    std::string_view name = header;
    // Lookups carry the header with brackets, but the INI writer takes the bare section name.
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
    WriteMissingLangKey(name, key, def);
  }
  return "?" + std::string(key);
}

std::string TLangFile::GetLangString(std::string_view def, std::string_view key, int section) const {
  if (builtIn_) return std::string(def);
  if (!loaded_) return {};
  std::string header =
      LangSectionHeader(build_ == Build::KxOpen ? LangNumbering::KxOpen : LangNumbering::Programs, section);
  const std::string* value = header.empty() ? nullptr : Find(header, key);
  // An empty value counts as missing, so "key=" in the file also yields "?" + key.
  if (value && !value->empty()) return *value;
  return Missing(header, def, key, true);
}

std::string TLangFile::GetLangStringBySection(std::string_view def, std::string_view key,
                                              std::string_view header) const {
  if (builtIn_) return std::string(def);
  bool helpKey = IsHelpKey(key);
  if (!loaded_) {
    if (build_ == Build::ScriptEd) return std::string(def);
    if (build_ == Build::KxCovPg) return {};
    return helpKey ? std::string(kHelpDefault) : "?" + std::string(key);
  }
  const std::string* value = Find(header, key);
  if (value && !value->empty()) return *value;
  // For these two builds a missing help key returns "?MovraFaxHelp"; the others record it and
  // return the default help file name.
  if (build_ == Build::KxCovPg || build_ == Build::ScriptEd) return Missing(header, def, key, !helpKey);
  std::string result = Missing(header, def, key, true);
  return helpKey ? std::string(kHelpDefault) : result;
}

}  // namespace kx
