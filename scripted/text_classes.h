// The seven text classes the script text is coloured with (main text, commands, operations,
// comments, sections, and the test run's current section and executed operation), and the
// editor's settings file scripted7.cfg that keeps them: seven 88-byte records, 616 bytes, nothing
// else.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <array>
#include <string>

#include "scripted/operations.h"

namespace scripted {

// Attribute bits of dwMask (and, for the four styles, of dwEffects).
inline constexpr uint32_t kMaskBold = 0x1;
inline constexpr uint32_t kMaskItalic = 0x2;
inline constexpr uint32_t kMaskUnderline = 0x4;
inline constexpr uint32_t kMaskStrikeOut = 0x8;
inline constexpr uint32_t kMaskBackColor = 0x04000000;
inline constexpr uint32_t kMaskCharSet = 0x08000000;
inline constexpr uint32_t kMaskFace = 0x20000000;
inline constexpr uint32_t kMaskColor = 0x40000000;
inline constexpr uint32_t kMaskSize = 0x80000000;

#pragma pack(push, 1)
// One text class: the rich edit's character format record (84 bytes) and the two colour-grid
// cells the colours came from.
struct TextClassFormat {
  uint32_t cbSize;
  uint32_t dwMask;
  uint32_t dwEffects;
  int32_t yHeight;  // twips
  int32_t yOffset;
  uint32_t crTextColor;  // 0x00BBGGRR
  uint8_t bCharSet;
  uint8_t bPitchAndFamily;
  char szFaceName[32];  // Windows-1251, NUL-terminated
  uint16_t wWeight;
  int16_t sSpacing;
  uint8_t alignmentGap[2];
  uint32_t crBackColor;
  uint32_t lcid;
  uint32_t dwReserved;
  int16_t sStyle;
  uint16_t wKerning;
  uint8_t bUnderlineType;
  uint8_t bAnimation;
  uint8_t bRevAuthor;
  uint8_t bReserved1;
  uint8_t foreIndex;
  uint8_t backIndex;
  uint8_t padding[2];
};
#pragma pack(pop)
static_assert(sizeof(TextClassFormat) == 88);
static_assert(offsetof(TextClassFormat, dwMask) == 4);
static_assert(offsetof(TextClassFormat, yHeight) == 12);
static_assert(offsetof(TextClassFormat, crTextColor) == 20);
static_assert(offsetof(TextClassFormat, bCharSet) == 24);
static_assert(offsetof(TextClassFormat, szFaceName) == 26);
static_assert(offsetof(TextClassFormat, wWeight) == 58);
static_assert(offsetof(TextClassFormat, crBackColor) == 64);
static_assert(offsetof(TextClassFormat, sStyle) == 76);
static_assert(offsetof(TextClassFormat, bUnderlineType) == 80);
static_assert(offsetof(TextClassFormat, foreIndex) == 84);
static_assert(offsetof(TextClassFormat, backIndex) == 85);

enum TTextClass {
  tcMainText = 0,
  tcCommand = 1,
  tcOperation = 2,
  tcComments = 3,
  tcSections = 4,
  tcCurrentSection = 5,
  tcExecOperation = 6,
};
inline constexpr int kTextClassCount = 7;
inline constexpr size_t kTextClassFileSize = kTextClassCount * sizeof(TextClassFormat);
using TTextClasses = std::array<TextClassFormat, kTextClassCount>;

// The process-wide classes: the colouring, the test run and the options dialog share them.
TTextClasses& TextClasses();

// The captions of the classes in the options list.
TTextRef TextClassCaption(int textClass);

// The 16 cells of the colour grid, as 0x00BBGGRR.
uint32_t GridColor(int index);

TextClassFormat DefaultTextClass(int textClass);
void SetDefaultTextClasses(TTextClasses& classes);
// Reads the seven records; a file that cannot be read or is shorter than 616 bytes gives all the
// defaults, and a record whose face name is not terminated inside its field, whose grid indexes
// lie outside the grid or whose size is not a point size of a text takes its own default. False
// when the defaults were taken for the whole file.
bool LoadTextClasses(const std::string& path, TTextClasses& classes);
// Writes the 616 bytes whole, replacing the file by rename; false (and the file as it was) on a
// failure, `error` saying why.
bool SaveTextClasses(const std::string& path, const TTextClasses& classes, std::string* error = nullptr);

// The face name as UTF-8, and set from UTF-8 (cut to the field).
std::string FaceName(const TextClassFormat& format);
void SetFaceName(TextClassFormat& format, const std::string& utf8Name);

}  // namespace scripted
