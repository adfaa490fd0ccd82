// What the lite fax viewer decides apart from its windows: its command text, the reductions and
// their page widths, the rotation codes, the tool bar's controls by flag, the settings it keeps
// in [LW32] and the choice of the page cache entry to use or to empty.
#pragma once

#include <stdint.h>

#include <array>
#include <string>
#include <vector>

namespace kxlview {

struct TViewPlace {
  int x = 24, y = 24, width = 328, height = 440;
  bool bitmapMode = true;  // pBMP: pages as bitmaps, else as rasters
};

struct TViewCommand {
  std::string file;
  int reduction = 0;  // 0: not given
  int width = 0, height = 0;
  int x = -1, y = -1;
};
// "/f:name", "/f:\"a name\"", "/h<n>", "/s<n>", "/w<n>", "/x<n>", "/y<n>" (letters in either
// case) and a bare word or quoted name as the file.
TViewCommand ParseViewCommand(const std::string& text);

// Reduction list: index 0 "Auto" (1, fitted to the window) then "100%" ... "12%".
inline constexpr int kReductionCount = 8;
extern const std::array<const char*, kReductionCount> kReductionTexts;
extern const std::array<int, kReductionCount> kReductions;
// A reduction the loaders have (1, 2, 3, 4, 5, 6, 8, 16, 24, 32), any other becomes 4.
int ValidReduction(int reduction);
// 1728 / reduction as the loaders give it: 1728, 864, 576, 432, 346, 288, 216, 108, 72, 54.
int PageWidthOf(int reduction);
// The reduction list's index of a reduction, or the fit entry for none.
int ReductionIndexOf(int reduction);

// Rotation list "0°", "90°", "180°", "270°" and their option codes.
inline constexpr std::array<int, 4> kRotationCodes = {0, 16, 1, 17};

// The option bits the toggles flip.
inline constexpr int kColourFlag = 2;
inline constexpr int kCleanFlag = 768;
inline constexpr int kCorrectFlag = 2048;

// The tool bar's controls by flag bit: id and place in dialog units (x, y, width, height).
struct TToolControl {
  int id;
  int x, y, width, height;
  bool button;
};
inline constexpr std::array<TToolControl, 9> kToolControls = {{{101, 2, 0, 19, 19, true},
                                                               {102, 21, 0, 19, 19, true},
                                                               {113, 40, 2, 24, 100, false},
                                                               {118, 64, 0, 19, 19, true},
                                                               {111, 83, 0, 19, 19, true},
                                                               {112, 102, 0, 19, 19, true},
                                                               {110, 121, 2, 28, 100, false},
                                                               {123, 149, 2, 28, 50, false},
                                                               {124, 177, 0, 19, 19, true}}};
// The controls present for the flags, with an absent control's width + 2 taken off the x of the
// controls after it.
std::vector<TToolControl> ToolControlsFor(uint32_t flags);

// "MovraLView - " and the title left-aligned in 28 characters (a longer one whole).
std::string ViewCaption(const std::string& title);

// One rendered page: its key and when it was last used.
struct TCacheKey {
  int page = 0, reduction = 0, colour = 0, clean = 0, correct = 0, rotation = 0;
  bool raster = false;
};
inline constexpr int kCacheEntries = 16;
struct TCacheSlot {
  bool used = false;
  TCacheKey key;
  uint32_t tick = 0;
};
// The entry holding the key (the colour flag not compared at reduction 1), or -1.
int FindCacheEntry(const std::array<TCacheSlot, kCacheEntries>& slots, const TCacheKey& key);
// The least recently used entry: the smallest tick, the last in table order on a tie (an empty
// cache fills from entry 16 down).
int LeastRecentEntry(const std::array<TCacheSlot, kCacheEntries>& slots);

}  // namespace kxlview
