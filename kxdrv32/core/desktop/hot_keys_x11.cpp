#include "kxdrv32/core/desktop/desktop_view.h"
#include "kxdrv32/core/engine_libraries.h"

#include <array>
#include <mutex>

// Last: Xlib defines names as macros.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

struct KeyNames {
  int32_t virtualKey;
  unsigned long keysym, secondKeysym;  // either key counts (left and right shift ...)
};

constexpr std::array<KeyNames, 37> kKeys = {{
    {0x08, XK_BackSpace, 0}, {0x09, XK_Tab, 0}, {0x0D, XK_Return, XK_KP_Enter},
    {0x10, XK_Shift_L, XK_Shift_R}, {0x11, XK_Control_L, XK_Control_R}, {0x12, XK_Alt_L, XK_Alt_R},
    {0x13, XK_Pause, 0}, {0x14, XK_Caps_Lock, 0}, {0x1B, XK_Escape, 0}, {0x20, XK_space, 0},
    {0x21, XK_Prior, 0}, {0x22, XK_Next, 0}, {0x23, XK_End, 0}, {0x24, XK_Home, 0},
    {0x25, XK_Left, 0}, {0x26, XK_Up, 0}, {0x27, XK_Right, 0}, {0x28, XK_Down, 0},
    {0x2C, XK_Print, 0}, {0x2D, XK_Insert, 0}, {0x2E, XK_Delete, 0},
    {0x5B, XK_Super_L, 0}, {0x5C, XK_Super_R, 0}, {0x5D, XK_Menu, 0},
    {0x6A, XK_KP_Multiply, 0}, {0x6B, XK_KP_Add, 0}, {0x6D, XK_KP_Subtract, 0},
    {0x6E, XK_KP_Decimal, 0}, {0x6F, XK_KP_Divide, 0}, {0x90, XK_Num_Lock, 0}, {0x91, XK_Scroll_Lock, 0},
    {0xA0, XK_Shift_L, 0}, {0xA1, XK_Shift_R, 0}, {0xA2, XK_Control_L, 0}, {0xA3, XK_Control_R, 0},
    {0xA4, XK_Alt_L, 0}, {0xA5, XK_Alt_R, 0},
}};

const KeyNames* Find(int32_t virtualKey) {
  for (const KeyNames& key : kKeys)
    if (key.virtualKey == virtualKey) return &key;
  return nullptr;
}

unsigned long SecondKeysym(int32_t virtualKey) {
  const KeyNames* key = Find(virtualKey);
  return key ? key->secondKeysym : 0;
}

Display* KeyDisplay() {
  static std::once_flag once;
  static Display* display = nullptr;
  std::call_once(once, [] {
    display = XOpenDisplay(nullptr);
    if (!display) ReportMissingOnce("hot keys: no X display");
  });
  return display;
}

bool Pressed(Display* display, const char keymap[32], unsigned long keysym) {
  if (!keysym) return false;
  KeyCode code = XKeysymToKeycode(display, keysym);
  return code && (keymap[code / 8] >> (code % 8)) & 1;
}

}  // namespace

unsigned long VirtualKeyToKeysym(int32_t virtualKey) {
  if (virtualKey >= 'A' && virtualKey <= 'Z') return XK_a + static_cast<unsigned long>(virtualKey - 'A');
  if (virtualKey >= '0' && virtualKey <= '9') return XK_0 + static_cast<unsigned long>(virtualKey - '0');
  if (virtualKey >= 0x60 && virtualKey <= 0x69) return XK_KP_0 + static_cast<unsigned long>(virtualKey - 0x60);
  if (virtualKey >= 0x70 && virtualKey <= 0x87) return XK_F1 + static_cast<unsigned long>(virtualKey - 0x70);
  const KeyNames* key = Find(virtualKey);
  return key ? key->keysym : 0;
}

bool X11KeysDown(const int32_t keys[3]) {
  Display* display = KeyDisplay();
  if (!display) return false;
  char keymap[32];
  XQueryKeymap(display, keymap);
  for (int i = 0; i < 3; ++i) {
    if (!Pressed(display, keymap, VirtualKeyToKeysym(keys[i])) && !Pressed(display, keymap, SecondKeysym(keys[i])))
      return false;
  }
  return true;
}
