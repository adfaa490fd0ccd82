// The keys of the suite's global hot keys. The settings store a key by its virtual-key code; the
// engine watches it on the X display as its keysyms (either of two counts: the left and the right
// Shift); the settings page names it. One table serves the engine and the page.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

inline constexpr int32_t kVirtualKeyShift = 0x10;
inline constexpr int32_t kVirtualKeyControl = 0x11;
inline constexpr int32_t kVirtualKeyAlt = 0x12;

// The X keysym of a virtual-key code, and the other one that presses the same key; 0 for none.
uint32_t VirtualKeyKeysym(int32_t code);
uint32_t VirtualKeySecondKeysym(int32_t code);
// The virtual-key code of a key pressed as `keysym` (a letter in either case), 0 for a key the hot
// keys cannot use.
int32_t VirtualKeyOfKeysym(uint32_t keysym);
// The key's name: "A", "7", "F5", "[3]", "Ctrl", "[+]"; "#<code>" for a code without one.
std::string VirtualKeyName(int32_t code);

}  // namespace platform
