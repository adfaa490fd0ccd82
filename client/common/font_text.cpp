/*
 * Turns a list font into one line of settings text and back, with colours written by name where
 * the table has one. FontToText and TextToFont handle the fields and leave the colour to
 * ColorToString and StringToColor, which search the same table, so a named colour survives the
 * round trip. Reading is lenient: the font passed in supplies the values that the text lacks.
 */
#include "client/common/font_text.h"

#include <charconv>
#include <cstdio>
#include <vector>

#include "client/common/text_utils.h"

namespace kx {

namespace {

struct TNamedColor {
  const char* name;
  uint32_t color;
  uint32_t rgb;  // what a system colour shows as
};

// Values hold blue, green and red from the high byte down, so clRed is 0x0000FF. Entries with the
// high byte 0xFF are system colours, whose `color` is an identifier and whose `rgb` is what gets
// drawn.
constexpr TNamedColor kColors[] = {
    {"clBlack", 0x000000, 0x000000},      {"clMaroon", 0x000080, 0x000080},    {"clGreen", 0x008000, 0x008000},
    {"clOlive", 0x008080, 0x008080},      {"clNavy", 0x800000, 0x800000},      {"clPurple", 0x800080, 0x800080},
    {"clTeal", 0x808000, 0x808000},       {"clGray", 0x808080, 0x808080},      {"clSilver", 0xC0C0C0, 0xC0C0C0},
    {"clRed", 0x0000FF, 0x0000FF},        {"clLime", 0x00FF00, 0x00FF00},      {"clYellow", 0x00FFFF, 0x00FFFF},
    {"clBlue", 0xFF0000, 0xFF0000},       {"clFuchsia", 0xFF00FF, 0xFF00FF},   {"clAqua", 0xFFFF00, 0xFFFF00},
    {"clWhite", 0xFFFFFF, 0xFFFFFF},      {"clWindowText", 0xFF000008, 0x000000}, {"clWindow", 0xFF000005, 0xFFFFFF},
    {"clBtnFace", 0xFF00000F, 0xF0F0F0},  {"clBtnText", 0xFF000012, 0x000000}, {"clHighlight", 0xFF00000D, 0xD77800},
    {"clHighlightText", 0xFF00000E, 0xFFFFFF}, {"clGrayText", 0xFF000011, 0x6D6D6D}, {"clNone", 0x1FFFFFFF, 0x000000},
    {"clDefault", 0x20000000, 0x000000},
};

// The whole text must be a number: "9pt" fails at the "p". `value` may have been changed even
// then, so callers use it only after true.
bool ParseNumber(const std::string& text, int& value) {
  if (text.empty()) return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::string ColorToString(uint32_t color) {
  for (const TNamedColor& named : kColors)
    if (named.color == color) return named.name;
  char text[16];
  std::snprintf(text, sizeof text, "$%08X", color);
  return text;
}

// Tries the names first, without regard to case, then "$" or "0x" for hex and plain decimal digits
// otherwise. `color` is written only on success.
bool StringToColor(const std::string& text, uint32_t& color) {
  for (const TNamedColor& named : kColors) {
    if (SameText(named.name, text)) {
      color = named.color;
      return true;
    }
  }
  std::string digits = text;
  int base = 10;
  if (!digits.empty() && digits[0] == '$') {
    digits.erase(0, 1);
    base = 16;
  } else if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    digits.erase(0, 2);
    base = 16;
  }
  if (digits.empty()) return false;
  // 64 bits hold both the signed and the unsigned spelling of a 32-bit colour: "-16777208" and
  // "$FF000008" both end as 0xFF000008.
  int64_t value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  if (error != std::errc() || end != digits.data() + digits.size() || value < INT32_MIN || value > UINT32_MAX) return false;
  color = static_cast<uint32_t>(value);
  return true;
}

// Plain colours pass through unchanged. Others are looked up, clHighlight giving 0xD77800, and a
// value the table lacks comes out as black.
uint32_t ColorToRGB(uint32_t color) {
  if ((color & 0xFF000000u) == 0) return color;
  for (const TNamedColor& named : kColors)
    if (named.color == color) return named.rgb;
  return 0;
}

std::string FontToText(const TFontSpec& font) {
  std::string styles;
  if (font.bold) styles += "B";
  if (font.italic) styles += "I";
  if (font.underline) styles += "U";
  if (font.strikeout) styles += "S";
  return font.name + "," + std::to_string(font.size) + "," + styles + "," + std::to_string(font.pitch) + "," +
         ColorToString(font.color) + "," + std::to_string(font.charset);
}

bool TextToFont(const std::string& text, TFontSpec& font) {
  std::vector<std::string> fields;
  size_t start = 0;
  // Runs one step past the last character so that the final field is stored too; the size test
  // stands first and keeps text[i] from being read there. Semicolons separate as well as commas.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == ',' || text[i] == ';') {
      fields.push_back(TrimLeftSpaces(TrimRightSpaces(std::string_view(text).substr(start, i - start))));
      start = i + 1;
    }
  }
  int number = 0;
  if (fields.size() > 0 && !fields[0].empty()) font.name = fields[0];
  if (fields.size() > 1 && ParseNumber(fields[1], number)) font.size = number;
  // Unlike the other fields, an empty styles field is not skipped: it switches all four styles
  // off.
  if (fields.size() > 2) {
    const std::string styles = LowerAscii(fields[2]);
    font.bold = styles.find('b') != std::string::npos;
    font.italic = styles.find('i') != std::string::npos;
    font.underline = styles.find('u') != std::string::npos;
    font.strikeout = styles.find('s') != std::string::npos;
  }
  if (fields.size() > 3 && ParseNumber(fields[3], number)) font.pitch = number;
  // An empty colour field also fails here, and the charset behind it is then not read.
  if (fields.size() > 4 && !StringToColor(fields[4], font.color)) return false;
  if (fields.size() > 5 && ParseNumber(fields[5], number)) font.charset = number;
  return true;
}

}  // namespace kx
