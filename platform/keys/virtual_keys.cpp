#include "platform/keys/virtual_keys.h"

#include <X11/keysym.h>

#include <array>

namespace platform {
namespace {

struct KeyRow {
  int32_t code;
  uint32_t keysym, secondKeysym;  // either counts
  const char* name;               // null: the page shows the code
};

// Letters, digits, keypad digits and function keys follow from their ranges; these are the rest.
// The left- and right-hand codes come after the codes of either hand, which a keysym gives.
constexpr std::array<KeyRow, 37> kRows = {{
    {0x08, XK_BackSpace, 0, "BkSp"},
    {0x09, XK_Tab, 0, "Tab"},
    {0x0D, XK_Return, XK_KP_Enter, "Enter"},
    {kVirtualKeyShift, XK_Shift_L, XK_Shift_R, "Shift"},
    {kVirtualKeyControl, XK_Control_L, XK_Control_R, "Ctrl"},
    {kVirtualKeyAlt, XK_Alt_L, XK_Alt_R, "Alt"},
    {0x13, XK_Pause, 0, "Pause"},
    {0x14, XK_Caps_Lock, 0, "Caps Lock"},
    {0x1B, XK_Escape, 0, "Esc"},
    {0x20, XK_space, 0, "Space"},
    {0x21, XK_Prior, 0, "PgUp"},
    {0x22, XK_Next, 0, "PgDn"},
    {0x23, XK_End, 0, "End"},
    {0x24, XK_Home, 0, "Home"},
    {0x25, XK_Left, 0, "Left"},
    {0x26, XK_Up, 0, "Up"},
    {0x27, XK_Right, 0, "Right"},
    {0x28, XK_Down, 0, "Down"},
    {0x2C, XK_Print, 0, "PrtSc"},
    {0x2D, XK_Insert, 0, "Ins"},
    {0x2E, XK_Delete, 0, "Del"},
    {0x5B, XK_Super_L, 0, "Win"},
    {0x5C, XK_Super_R, 0, "Win"},
    {0x5D, XK_Menu, 0, "Menu"},
    {0x6A, XK_KP_Multiply, 0, "[*]"},
    {0x6B, XK_KP_Add, 0, "[+]"},
    {0x6D, XK_KP_Subtract, 0, "[-]"},
    {0x6E, XK_KP_Decimal, 0, nullptr},
    {0x6F, XK_KP_Divide, 0, "[/]"},
    {0x90, XK_Num_Lock, 0, "Num Lock"},
    {0x91, XK_Scroll_Lock, 0, "Scroll Lock"},
    {0xA0, XK_Shift_L, 0, nullptr},
    {0xA1, XK_Shift_R, 0, nullptr},
    {0xA2, XK_Control_L, 0, nullptr},
    {0xA3, XK_Control_R, 0, nullptr},
    {0xA4, XK_Alt_L, 0, nullptr},
    {0xA5, XK_Alt_R, 0, nullptr},
}};

// A run of codes that maps onto a run of keysyms.
struct KeyRange {
  int32_t firstCode, lastCode;
  uint32_t firstKeysym;
};

constexpr KeyRange kLetters{'A', 'Z', XK_a};
constexpr KeyRange kUpperLetters{'A', 'Z', XK_A};  // a letter pressed with Shift
constexpr KeyRange kDigits{'0', '9', XK_0};
constexpr KeyRange kKeypadDigits{0x60, 0x69, XK_KP_0};
constexpr KeyRange kFunctionKeys{0x70, 0x87, XK_F1};
constexpr KeyRange kRanges[] = {kLetters, kDigits, kKeypadDigits, kFunctionKeys};

const KeyRow* Row(int32_t code) {
  for (const KeyRow& row : kRows)
    if (row.code == code) return &row;
  return nullptr;
}

}  // namespace

uint32_t VirtualKeyKeysym(int32_t code) {
  for (const KeyRange& range : kRanges)
    if (code >= range.firstCode && code <= range.lastCode) return range.firstKeysym + static_cast<uint32_t>(code - range.firstCode);
  const KeyRow* row = Row(code);
  return row ? row->keysym : 0;
}

uint32_t VirtualKeySecondKeysym(int32_t code) {
  const KeyRow* row = Row(code);
  return row ? row->secondKeysym : 0;
}

int32_t VirtualKeyOfKeysym(uint32_t keysym) {
  if (keysym == 0) return 0;
  for (const KeyRange& range : {kLetters, kUpperLetters, kDigits, kKeypadDigits, kFunctionKeys}) {
    const uint32_t last = range.firstKeysym + static_cast<uint32_t>(range.lastCode - range.firstCode);
    if (keysym >= range.firstKeysym && keysym <= last) return range.firstCode + static_cast<int32_t>(keysym - range.firstKeysym);
  }
  for (const KeyRow& row : kRows)
    if (row.keysym == keysym || row.secondKeysym == keysym) return row.code;
  return 0;
}

std::string VirtualKeyName(int32_t code) {
  if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) return std::string(1, static_cast<char>(code));
  if (code >= kFunctionKeys.firstCode && code <= kFunctionKeys.lastCode) return "F" + std::to_string(code - 0x6F);
  if (code >= kKeypadDigits.firstCode && code <= kKeypadDigits.lastCode) return "[" + std::to_string(code - 0x60) + "]";
  const KeyRow* row = Row(code);
  if (row && row->name) return row->name;
  return "#" + std::to_string(code);
}

}  // namespace platform
