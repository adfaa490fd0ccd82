/*
 * Builds the seven text formats from a table of defaults and carries them to and from the settings
 * file as raw record bytes. Loading falls back on the same builder, either for one implausible
 * record or for the whole file. The shared set starts out as the defaults, and nothing here loads
 * the file into it unasked. Face names are Windows-1251 inside a record and UTF-8 for callers.
 */
#include "scripted/text_classes.h"

#include <cstring>

#include "client/common/record_file.h"
#include "platform/codepage/codepage.h"

namespace scripted {

namespace {

// The order is part of the file format, because saved records hold positions in this table.
constexpr uint32_t kRgb[16] = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
    0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
};

// Indexed by class number, like kDefaults, so both must follow the order of TTextClass.
constexpr TTextRef kCaptions[kTextClassCount] = {
    {"Основной текст", "cMainText", "[scripted]"},
    {"Команды", "cCommand", "[scripted]"},
    {"Операции", "cOperation", "[scripted]"},
    {"Комментарии", "cComments", "[scripted]"},
    {"Секции", "cSections", "[scripted]"},
    {"Текущая секция", "cCurrentSection", "[scripted]"},
    {"Выполняемая операция", "cExecOperation", "[scripted]"},
};

struct TDefault {
  uint8_t fore, back;
  uint32_t effects, mask;
};
constexpr TDefault kDefaults[kTextClassCount] = {
    {0, 15, 0, 0xEC000003},         {0, 15, kMaskBold, 0xEC000003}, {12, 15, 0, 0xEC000003},
    {13, 15, kMaskItalic, 0xEC000003}, {1, 15, kMaskBold, 0xEC000003}, {15, 9, 0, 0xEC000000},
    {15, 12, 0, 0xEC000000},
};

// The sizes a text can be given: 1 to 1638 points (the largest the rich edit takes).
constexpr int32_t kLeastHeight = 20;
// In twips, 20 to the point: 32760.
constexpr int32_t kMostHeight = 1638 * 20;

// The indexes are unsigned, so an upper bound is enough for them.
bool Plausible(const TextClassFormat& format) {
  return std::memchr(format.szFaceName, 0, sizeof format.szFaceName) != nullptr && format.foreIndex < 16 &&
         format.backIndex < 16 && format.yHeight >= kLeastHeight && format.yHeight <= kMostHeight;
}

}  // namespace

TTextClasses& TextClasses() {
  static TTextClasses classes = [] {
    TTextClasses c;
    SetDefaultTextClasses(c);
    return c;
  }();
  return classes;
}

TTextRef TextClassCaption(int textClass) { return kCaptions[textClass]; }

// The mask wraps any index into the table: 16 gives cell 0 and -1 gives cell 15.
uint32_t GridColor(int index) { return kRgb[index & 15]; }

TextClassFormat DefaultTextClass(int textClass) {
  TextClassFormat f;
  // Clearing the reserved and padding bytes makes two defaults of a class equal byte for byte.
  std::memset(&f, 0, sizeof f);
  const TDefault& d = kDefaults[textClass];
  // Counts only the rich edit's part, without the two grid indexes and the padding that make up
  // the 88 bytes.
  f.cbSize = 84;
  f.dwMask = d.mask;
  f.dwEffects = d.effects;
  f.yHeight = 200;
  f.crTextColor = kRgb[d.fore];
  f.crBackColor = kRgb[d.back];
  f.foreIndex = d.fore;
  f.backIndex = d.back;
  f.bCharSet = 1;
  std::strcpy(f.szFaceName, "Courier New");
  return f;
}

void SetDefaultTextClasses(TTextClasses& classes) {
  for (int i = 0; i < kTextClassCount; ++i) classes[i] = DefaultTextClass(i);
}

bool LoadTextClasses(const std::string& path, TTextClasses& classes) {
  std::string bytes;
  // The length check keeps the copies below in bounds: the last record ends at 6 * 88 + 88 = 616.
  if (!kx::ReadWholeFile(path, bytes) || bytes.size() < kTextClassFileSize) {
    SetDefaultTextClasses(classes);
    return false;
  }
  for (int i = 0; i < kTextClassCount; ++i) {
    TextClassFormat record;
    std::memcpy(&record, bytes.data() + i * sizeof record, sizeof record);
    classes[i] = Plausible(record) ? record : DefaultTextClass(i);
  }
  return true;
}

bool SaveTextClasses(const std::string& path, const TTextClasses& classes, std::string* error) {
  std::string bytes(kTextClassFileSize, '\0');
  std::memcpy(bytes.data(), classes.data(), kTextClassFileSize);
  return kx::ReplaceFileAtomically(path, bytes, error);
}

std::string FaceName(const TextClassFormat& format) {
  return platform::Cp1251ToUtf8(std::string_view(format.szFaceName, strnlen(format.szFaceName, sizeof format.szFaceName)));
}

void SetFaceName(TextClassFormat& format, const std::string& utf8Name) {
  // Converted before cutting: with one byte per character, the cut at 31 bytes cannot split a
  // letter, and the zeroed field keeps its terminator.
  const std::string name = platform::Utf8ToCp1251(utf8Name);
  std::memset(format.szFaceName, 0, sizeof format.szFaceName);
  std::memcpy(format.szFaceName, name.data(), std::min(name.size(), sizeof format.szFaceName - 1));
}

}  // namespace scripted
