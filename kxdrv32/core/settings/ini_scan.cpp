// The engine's in-memory INI scanner. Its rules differ from the private-profile functions on
// purpose (trailing blanks of a value stay, a second section of the same name is never read), so
// that both readers behave as the engine always has.
#include <climits>

#include "kxdrv32/core/settings/engine_settings.h"
#include "platform/codepage/codepage.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// The text up to its first zero byte.
std::string_view UpToZero(std::string_view text) {
  size_t zero = text.find('\0');
  return zero == std::string_view::npos ? text : text.substr(0, zero);
}

bool StartsWithNoCase(std::string_view text, size_t at, std::string_view prefix) {
  if (text.size() - at < prefix.size()) return false;
  return platform::Cp1251EqualNoCase(text.substr(at, prefix.size()), prefix);
}

size_t SkipBlanks(std::string_view text, size_t at) {
  while (at < text.size() && IsBlank(text[at])) ++at;
  return at;
}

// The position after the line end at or after `at` (CR LF, LF CR, CR or LF).
size_t NextLine(std::string_view text, size_t at) {
  while (at < text.size() && !IsLineEnd(text[at])) ++at;
  if (at >= text.size()) return at;
  char first = text[at++];
  if (at < text.size() && IsLineEnd(text[at]) && text[at] != first) ++at;
  return at;
}

// The position of the line after the first header "[section]", or npos.
size_t FindSection(std::string_view text, std::string_view section) {
  auto headerAt = [&](size_t at) {
    return at < text.size() && text[at] == '[' && StartsWithNoCase(text, at + 1, section) &&
           at + 1 + section.size() < text.size() && text[at + 1 + section.size()] == ']';
  };
  size_t first = SkipBlanks(text, 0);
  if (headerAt(first)) return NextLine(text, first);
  for (size_t at = text.find('['); at != std::string_view::npos; at = text.find('[', at + 1)) {
    size_t before = at;
    while (before > 0 && IsBlank(text[before - 1])) --before;
    if (before == 0 || !IsLineEnd(text[before - 1])) continue;
    if (headerAt(at)) return NextLine(text, at);
  }
  return std::string_view::npos;
}

}  // namespace

std::optional<std::string_view> FindIniValue(std::string_view section, std::string_view key,
                                             std::string_view iniText) {
  std::string_view text = UpToZero(iniText);
  size_t line = FindSection(text, section);
  if (line == std::string_view::npos || key.empty()) return std::nullopt;
  while (line < text.size()) {
    size_t at = SkipBlanks(text, line);
    if (at < text.size() && text[at] == '[') return std::nullopt;
    if (StartsWithNoCase(text, at, key)) {
      size_t eq = SkipBlanks(text, at + key.size());
      if (eq < text.size() && text[eq] == '=') {
        size_t start = SkipBlanks(text, eq + 1);
        size_t end = start;
        while (end < text.size() && !IsLineEnd(text[end])) ++end;
        return text.substr(start, end - start);
      }
    }
    line = NextLine(text, at);
  }
  return std::nullopt;
}

int FindIniText(std::string_view section, std::string_view key, std::string_view defaultText,
                std::string& out, int n, std::string_view iniText) {
  std::optional<std::string_view> value = FindIniValue(section, key, iniText);
  if (!value) {
    // Defaults are UTF-8 already; cut them on the same character count.
    std::string raw = platform::Utf8ToCp1251(defaultText);
    if (static_cast<int>(raw.size()) > n) raw.resize(n < 0 ? 0 : n);
    out = platform::Cp1251ToUtf8(raw);
    return static_cast<int>(raw.size());
  }
  std::string_view raw = value->substr(0, n < 0 ? 0 : static_cast<size_t>(n));
  out = platform::Cp1251ToUtf8(raw);
  return static_cast<int>(raw.size());
}

namespace {

// Where the digits of a number begin, after blanks and a sign.
size_t DigitsStart(std::string_view text, bool* negative) {
  size_t at = 0;
  while (at < text.size() && (IsBlank(text[at]) || IsLineEnd(text[at]))) ++at;
  *negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) *negative = text[at++] == '-';
  return at;
}

}  // namespace

int32_t LeadingNumber(std::string_view text) {
  bool negative = false;
  size_t at = DigitsStart(text, &negative);
  int64_t value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    value = value * 10 + (text[at] - '0');
    if (value > static_cast<int64_t>(INT32_MAX) + 1) break;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

uint32_t LeadingBits(std::string_view text) {
  bool negative = false;
  size_t at = DigitsStart(text, &negative);
  uint32_t value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
    value = value * 10u + static_cast<uint32_t>(text[at] - '0');
  return negative ? 0u - value : value;
}

int32_t FindIniInt(std::string_view section, std::string_view key, int32_t defaultNumber,
                   std::string_view iniText) {
  std::optional<std::string_view> value = FindIniValue(section, key, iniText);
  if (!value || value->empty()) return defaultNumber;
  return LeadingNumber(value->substr(0, 255));
}
