// The hot keys' virtual-key code of a key press or release a Qt program sees.
#pragma once

#include <cstdint>

class QKeyEvent;

namespace platform {

// By the event's X keysym where it carries one (`nativeKeysyms`: the program runs on X, whose
// events do), else by its Qt key, as keys pressed off X and in tests come. 0 for a key the hot
// keys cannot use.
int32_t VirtualKeyOfKeyEvent(const QKeyEvent& event, bool nativeKeysyms);

}  // namespace platform
