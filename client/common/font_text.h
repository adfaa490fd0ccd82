// A list font as the settings keep it: "name,size,styles,pitch,colour,charset", the styles
// letters B, I, U and S, the colour a colour name ("clBlack", "clWindowText") or "$" and eight hex
// digits (00, blue, green, red).
#pragma once

#include <stdint.h>

#include <string>

namespace kx {

struct TFontSpec {
  std::string name = "Tahoma";
  int size = 9;
  bool bold = false, italic = false, underline = false, strikeout = false;
  int pitch = 0;                // 0 default, 1 fixed, 2 variable
  uint32_t color = 0xFF000008;  // clWindowText
  int charset = 1;
};

std::string FontToText(const TFontSpec& font);
// Fields missing, or sizes, pitches and charsets that are not numbers, keep what the font has.
// False at a colour that is neither a name nor a number; the fields before it are applied.
bool TextToFont(const std::string& text, TFontSpec& font);

// The colour-name form: a name for the named colours, else "$" and 8 hex digits.
std::string ColorToString(uint32_t color);
bool StringToColor(const std::string& text, uint32_t& color);
// A system colour (its high byte 0xFF) as the RGB a light desktop shows it in.
uint32_t ColorToRGB(uint32_t color);

}  // namespace kx
