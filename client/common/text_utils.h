// Small text and colour operations the programs and libraries share.
#pragma once

#include <stdint.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

// Case-insensitive for ASCII letters only: file names, extensions, keys and switches.
bool SameText(std::string_view a, std::string_view b);
bool StartsWithText(std::string_view text, std::string_view prefix);  // ASCII case folded
std::string LowerAscii(std::string_view text);

std::string JoinWithBar(std::string_view a, std::string_view b);
// Trailing blanks removed; other white space stays.
std::string TrimRightSpaces(std::string_view text);
std::string TrimLeftSpaces(std::string_view text);
// A text that begins with `quote`: the quoted part, doubled quotes undoubled. Otherwise the text.
std::string DequoteString(std::string_view text, char quote);
// Capital hexadecimal digits, at least `digits` of them.
std::string IntToHexStr(int64_t value, int digits);
inline int MinInt(int a, int b) { return a < b ? a : b; }
// Each literal "%s" of a (possibly translated) text replaced by the next value, in order; a text
// from a language file is never used as a printf format. Surplus "%s" stay as they are.
std::string ReplacePercentS(std::string_view text, std::initializer_list<std::string_view> values);
// The first "&" doubled, so a caption shows it.
std::string EscapeAmpersand(std::string_view text);
// The text after the first "[", cut before the next "]"; the text itself without "[".
std::string ExtractBracketed(std::string_view text);
// A comma-separated list of numbers: at most `most` entries, ended early by 0, the end or a
// non-number (spaces around an entry allowed).
std::vector<int32_t> ParseNumberList(std::string_view list, size_t most);
// "ModemName" for version classes 0 and 1, "ModemName_NT" for 2, "ModemName_2k" above.
std::string GetModemNameKey(uint16_t winVersion);
inline std::string GetTifExt() { return ".tif"; }
// res's string 101 when the resource library has it, else "MovraFax".
std::string GetProductTitle();

// Colours are COLORREF values (red in the low byte); each of red, green, blue alone.
uint32_t LightenColor(uint32_t color);  // c + 127 - c div 2: half way to white
uint32_t DarkenColor(uint32_t color);   // c - c div 16
inline uint32_t GetLightColor(uint32_t color) { return LightenColor(color); }

}  // namespace kx
