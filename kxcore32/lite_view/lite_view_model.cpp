/*
 * Turns the viewer's command text and flag values into plain data, without touching a window or a
 * file. ParseViewCommand works on the words cut by Words and the values read by Number. The
 * reduction it returns is unchecked until it passes ValidReduction, which PageWidthOf calls
 * itself. The two cache functions only read the slot table; the caller owns it and keeps its
 * ticks.
 */
#include "kxcore32/lite_view/lite_view_model.h"

#include <algorithm>
#include <cctype>

namespace kxlview {

const std::array<const char*, kReductionCount> kReductionTexts = {"Auto", "100%", "50%", "33%", "25%", "20%", "17%", "12%"};
const std::array<int, kReductionCount> kReductions = {1, 1, 2, 3, 4, 5, 6, 8};

namespace {

// The words of the command text; a double-quoted part keeps its blanks (the quotes go).
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, any = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      // A quote alone marks a word as begun, so "" gives an empty word, while a run of blanks
      // gives none.
      any = true;
      continue;
    }
    if (c == ' ' && !quoted) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
      continue;
    }
    word += c;
    any = true;
  }
  if (any) words.push_back(word);
  return words;
}

// Reads an optional minus and the digits after it, up to the first other character: "12a" gives
// 12, "-5" gives -5, and text without leading digits gives 0.
int Number(const std::string& text) {
  int value = 0;
  size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) i = 1;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) value = value * 10 + (text[i] - '0');
  return negative ? -value : value;
}

}  // namespace

TViewCommand ParseViewCommand(const std::string& text) {
  TViewCommand command;
  for (const std::string& word : Words(text)) {
    if (word.size() < 2 || word[0] != '/') {
      command.file = word;
      continue;
    }
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(word[1])));
    const std::string rest = word.substr(2);
    switch (letter) {
      case 'f': command.file = !rest.empty() && rest[0] == ':' ? rest.substr(1) : rest; break;
      case 'h': if (Number(rest) > 0) command.height = Number(rest); break;
      case 's': command.reduction = Number(rest); break;
      case 'w': if (Number(rest) > 0) command.width = Number(rest); break;
      case 'x': if (Number(rest) >= 0) command.x = Number(rest); break;
      case 'y': if (Number(rest) >= 0) command.y = Number(rest); break;
      // An unknown letter makes the whole word the file, so "/tmp/a.tif" is kept with its slash.
      default: command.file = word; break;
    }
  }
  return command;
}

int ValidReduction(int reduction) {
  switch (reduction) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 8: case 16: case 24: case 32: return reduction;
    default: return 4;
  }
}

int PageWidthOf(int reduction) {
  // A reduction of 7 first becomes 4 and so gives 432; 1728 / 5 = 345.6 is rounded to 346.
  switch (ValidReduction(reduction)) {
    case 1: return 1728;
    case 2: return 864;
    case 3: return 576;
    case 5: return 346;
    case 6: return 288;
    case 8: return 216;
    case 16: return 108;
    case 24: return 72;
    case 32: return 54;
    default: return 432;
  }
}

int ReductionIndexOf(int reduction) {
  // Entry 0 holds 1 as well, so the search starts at 1: reduction 1 gives index 1, and 16, which
  // the list lacks, gives 0.
  for (int i = 1; i < kReductionCount; ++i)
    if (kReductions[i] == reduction) return i;
  return 0;
}

std::vector<TToolControl> ToolControlsFor(uint32_t flags) {
  std::vector<TToolControl> controls;
  int shift = 0;
  for (size_t bit = 0; bit < kToolControls.size(); ++bit) {
    TToolControl control = kToolControls[bit];
    if (!(flags & (1u << bit))) {
      // Without bit 0 the shift is 19 + 2 = 21, so control 102 moves from x 21 to 0 and control
      // 113 from 40 to 19.
      shift += control.width + 2;
      continue;
    }
    control.x -= shift;
    controls.push_back(control);
  }
  return controls;
}

std::string ViewCaption(const std::string& title) {
  std::string padded = title;
  if (padded.size() < 28) padded.resize(28, ' ');
  return "MovraLView - " + padded;
}

int FindCacheEntry(const std::array<TCacheSlot, kCacheEntries>& slots, const TCacheKey& key) {
  for (int i = 0; i < kCacheEntries; ++i) {
    const TCacheSlot& slot = slots[i];
    if (!slot.used) continue;
    const TCacheKey& k = slot.key;
    if (k.page == key.page && k.reduction == key.reduction && k.clean == key.clean && k.correct == key.correct &&
        k.rotation == key.rotation && k.raster == key.raster && (key.reduction == 1 || k.colour == key.colour))
      return i;
  }
  return -1;
}

int LeastRecentEntry(const std::array<TCacheSlot, kCacheEntries>& slots) {
  int chosen = kCacheEntries - 1;
  // A reset slot has tick 0, so it is taken before a page that has been used.
  for (int i = kCacheEntries - 1; i >= 0; --i)
    if (slots[i].tick < slots[chosen].tick) chosen = i;
  return chosen;
}

}  // namespace kxlview
