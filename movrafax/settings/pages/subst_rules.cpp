#include "movrafax/settings/pages/subst_rules.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "client/common/paths.h"
#include "client/common/record_file.h"
#include "platform/codepage/codepage.h"

namespace movrafax {

namespace {

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool StartsWithKey(std::string_view text, size_t at, std::string_view key) {
  return text.size() - at >= key.size() && Upper(text.substr(at, key.size())) == key;
}

}  // namespace

std::string NormalizeSubstNumber(std::string_view text) {
  const std::string upper = Upper(text);
  if (upper.find('X') != std::string::npos || upper == "UNKNOWN") return "UNKNOWN";
  std::string out;
  for (char c : upper)
    if ((c >= '0' && c <= '9') || c == '?') out += c;
  return out;
}

std::string SubstLineNumber(std::string_view line) { return std::string(line.substr(0, line.find('='))); }

TSubstRule ParseSubstLine(std::string_view line) {
  TSubstRule rule;
  const size_t eq = line.find('=');
  rule.number = std::string(line.substr(0, eq));
  if (eq == std::string_view::npos) return rule;
  size_t at = eq + 1;
  // The field at `at`: its value up to the next "," (a quoted value up to its closing quote).
  auto value = [&](size_t keyLength, bool quoted) {
    const size_t from = at + keyLength;
    std::string text;
    size_t rest = from;
    if (quoted && from < line.size() && line[from] == '"') {
      const size_t close = line.find('"', from + 1);
      text = std::string(close == std::string_view::npos ? line.substr(from + 1) : line.substr(from + 1, close - from - 1));
      rest = close == std::string_view::npos ? line.size() : close + 1;
    } else {
      const size_t comma = line.find(',', from);
      text = std::string(comma == std::string_view::npos ? line.substr(from) : line.substr(from, comma - from));
      rest = comma == std::string_view::npos ? line.size() : comma;
    }
    const size_t comma = line.find(',', rest);
    at = comma == std::string_view::npos ? line.size() : comma + 1;
    return text;
  };
  // Each key is taken only in its place of the order; what follows the comment is the comment.
  if (StartsWithKey(line, at, "REP=")) rule.greeting = value(4, true);
  if (StartsWithKey(line, at, "FAX=")) rule.fax = value(4, false) == "1";
  if (StartsWithKey(line, at, "REC=")) rule.record = value(4, false);
  if (StartsWithKey(line, at, "HOO=")) {
    const std::string text = value(4, false);
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    rule.hooters = !text.empty() && *end == '\0' ? static_cast<int32_t>(n) : 0;
  }
  if (StartsWithKey(line, at, "COM=")) rule.comment = std::string(line.substr(at + 4));
  return rule;
}

std::string BuildSubstLine(const TSubstRule& rule) {
  std::vector<std::string> fields;
  if (rule.greeting) fields.push_back("REP=\"" + *rule.greeting + "\"");
  if (rule.fax) fields.push_back(std::string("FAX=") + (*rule.fax ? "1" : "0"));
  if (rule.record) fields.push_back("REC=" + *rule.record);
  if (rule.hooters) fields.push_back("HOO=" + std::to_string(*rule.hooters));
  if (!rule.comment.empty()) fields.push_back("COM=" + rule.comment);
  std::string line = NormalizeSubstNumber(rule.number) + "=";
  for (size_t i = 0; i < fields.size(); ++i) line += (i ? "," : "") + fields[i];
  return line;
}

std::string SubstRuleProblem(const TSubstRule& rule) {
  if (NormalizeSubstNumber(rule.number).empty()) return "number";
  if (rule.comment.find_first_of("=,\"") != std::string::npos) return "comment";
  if (rule.greeting && rule.greeting->find('"') != std::string::npos) return "greeting";
  return {};
}

bool TSubstFile::Load(std::string* error) {
  lines.clear();
  std::ifstream in(path_, std::ios::binary);
  if (!in) {
    if (errno == ENOENT) return true;
    if (error) *error = path_ + ": " + std::strerror(errno);
    return false;
  }
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(platform::Cp1251ToUtf8(line));
  }
  std::stable_sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
    return platform::Utf8ToCp1251(Upper(a)) < platform::Utf8ToCp1251(Upper(b));
  });
  return true;
}

bool TSubstFile::Save(std::string* error) const {
  std::string bytes;
  for (const std::string& line : lines) {
    size_t lost = 0;
    bytes += platform::Utf8ToCp1251(line, '?', &lost);
    if (lost) {
      if (error) *error = "\"" + line + "\": not in the code page of the file";
      return false;
    }
    bytes += "\r\n";
  }
  return kx::ReplaceFileAtomically(path_, bytes, error, S_IRUSR | S_IWUSR);
}

int TSubstFile::Find(std::string_view number) const {
  const std::string wanted = NormalizeSubstNumber(number) + "=";
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].compare(0, wanted.size(), wanted) == 0) return static_cast<int>(i);
  return -1;
}

std::string SubstFileName() { return kx::DataPath + "redefine.ini"; }

}  // namespace movrafax
