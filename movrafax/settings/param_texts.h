// The captions of the settings dialog's controls: for each control (by its object name) the built-in
// Russian text and the language key that replaces it in another language. Each page and group of
// pages keeps its own table; ControlTexts is the frame's (OK, Cancel, Apply).
#pragma once

#include <span>

namespace movrafax {

struct TControlText {
  const char* objectName;
  const char* text;
  const char* key;
  int section;
};

std::span<const TControlText> ControlTexts();

}  // namespace movrafax
