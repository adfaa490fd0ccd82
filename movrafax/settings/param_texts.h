// The captions of the settings dialog's controls: for each control (by its object name) the built-in
// Russian text and the language key that replaces it in another language. DefNames walks the table.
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
