/*
 * Tests a three-key combination against the X server's current key state, over a display
 * connection opened at the first call and then kept.
 */
#include "kxdrv32/core/desktop/desktop_view.h"
#include "kxdrv32/core/engine_libraries.h"
#include "platform/keys/virtual_keys.h"

#include <mutex>

// Last: Xlib defines names as macros.
#include <X11/Xlib.h>

namespace {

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
  // The keymap has one bit per keycode: code 38 is bit 6 of byte 4. Code 0 means no key produces
  // the keysym.
  return code && (keymap[code / 8] >> (code % 8)) & 1;
}

}  // namespace

bool X11KeysDown(const int32_t keys[3]) {
  Display* display = KeyDisplay();
  if (!display) return false;
  char keymap[32];
  XQueryKeymap(display, keymap);
  for (int i = 0; i < 3; ++i) {
    if (!Pressed(display, keymap, platform::VirtualKeyKeysym(keys[i])) &&
        !Pressed(display, keymap, platform::VirtualKeySecondKeysym(keys[i])))
      return false;
  }
  return true;
}
