/*
 * Small helpers for text and colours that work on their arguments alone and share no state. The
 * text functions take views and return new strings, so a result does not depend on the input
 * staying alive. Case is folded and characters are compared byte by byte, for ASCII letters only.
 * The two colour functions differ only in the formula they hand to a common per-byte loop.
 */
#include "client/common/text_utils.h"

#include <charconv>

#include "client/common/product_names.h"

namespace kx {

namespace {

// Bytes above 127 pass unchanged, so multi-byte UTF-8 characters stay whole but their case still
// counts in comparisons.
char LowerAsciiChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Applies `f` to each of the three low bytes and keeps the top byte as it is. The result is masked
// to 8 bits, so one part cannot spill into the next.
template <typename F>
uint32_t EachPart(uint32_t color, F f) {
  uint32_t out = color & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) out |= (f((color >> shift) & 0xFFu) & 0xFFu) << shift;
  return out;
}

}  // namespace

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAsciiChar(a[i]) != LowerAsciiChar(b[i])) return false;
  return true;
}

bool StartsWithText(std::string_view text, std::string_view prefix) {
  // The length is tested first, as substr alone would just give a shorter piece.
  return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerAsciiChar(c);
  return out;
}

std::string JoinWithBar(std::string_view a, std::string_view b) {
  return std::string(a) + "|" + std::string(b);
}

std::string TrimRightSpaces(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

std::string TrimLeftSpaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return std::string(text);
}

// Text that does not begin with the quote comes back whole. Otherwise reading stops at the closing
// quote and drops what follows; if there is none, it runs to the end.
std::string DequoteString(std::string_view text, char quote) {
  if (text.empty() || text.front() != quote) return std::string(text);
  std::string out;
  for (size_t i = 1; i < text.size(); ++i) {
    if (text[i] == quote) {
      // A doubled quote stands for one quote character, and the extra step skips its second half.
      if (i + 1 < text.size() && text[i + 1] == quote) {
        out.push_back(quote);
        ++i;
        continue;
      }
      break;
    }
    out.push_back(text[i]);
  }
  return out;
}

std::string IntToHexStr(int64_t value, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // Unsigned, so the shift brings in zeros and the loop ends for negative values too: -1 gives
  // sixteen F digits.
  uint64_t v = static_cast<uint64_t>(value);
  std::string out;
  // The body runs at least once, so 0 gives "0" and not an empty string.
  do {
    out.insert(out.begin(), kDigits[v & 15]);
    v >>= 4;
  } while (v != 0);
  if (static_cast<int>(out.size()) < digits) out.insert(0, static_cast<size_t>(digits) - out.size(), '0');
  return out;
}

// The search goes on behind each replaced mark, so a "%s" inside a value is left alone. Surplus
// values are ignored and surplus marks stay: "%s of %s" with just "1" gives "1 of %s".
std::string ReplacePercentS(std::string_view text, std::initializer_list<std::string_view> values) {
  std::string out;
  size_t from = 0;
  for (std::string_view value : values) {
    const size_t at = text.find("%s", from);
    if (at == std::string_view::npos) break;
    out.append(text.substr(from, at - from)).append(value);
    from = at + 2;
  }
  out.append(text.substr(from));
  return out;
}

std::string EscapeAmpersand(std::string_view text) {
  std::string out(text);
  // Only the first ampersand is doubled; later ones stay single.
  size_t amp = out.find('&');
  if (amp != std::string::npos) out.insert(amp, "&");
  return out;
}

std::string ExtractBracketed(std::string_view text) {
  size_t open = text.find('[');
  if (open == std::string_view::npos) return std::string(text);
  // The closing bracket is looked for behind the opening one, so "] [x]" gives "x".
  std::string_view rest = text.substr(open + 1);
  size_t close = rest.find(']');
  return std::string(close == std::string_view::npos ? rest : rest.substr(0, close));
}

std::string GetModemNameKey(uint16_t winVersion) {
  if (winVersion <= 1) return "ModemName";
  if (winVersion == 2) return "ModemName_NT";
  return "ModemName_2k";
}

std::string GetProductTitle() {
  // The resource library of the Windows build (res) has no counterpart here yet.
  return std::string(kProductTitle);
}

uint32_t LightenColor(uint32_t color) {
  // The result lies between 127 and 255, so the byte does not overflow.
  return EachPart(color, [](uint32_t c) { return c + 127 - c / 2; });
}

uint32_t DarkenColor(uint32_t color) {
  // Bytes below 16 stay as they are, since c / 16 is 0.
  return EachPart(color, [](uint32_t c) { return c - c / 16; });
}

// Reads at most `most` numbers and stops at the first item that is empty, zero, out of range or
// not wholly a number, keeping those before it: "5, 7,x,9" gives 5 and 7.
std::vector<int32_t> ParseNumberList(std::string_view list, size_t most) {
  std::vector<int32_t> numbers;
  while (numbers.size() < most && !list.empty()) {
    const size_t comma = list.find(',');
    // Without a comma the position is npos, and substr then takes the whole rest as the last item.
    std::string_view item = list.substr(0, comma);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    int32_t number = 0;
    auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), number);
    if (error != std::errc() || end != item.data() + item.size() || number == 0) break;
    numbers.push_back(number);
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return numbers;
}

}  // namespace kx
