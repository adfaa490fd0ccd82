// Terminal settings through the kernel's termios2, which carries every speed the suite uses
// (128000, 230400, 256000, 460800 among them) as a plain number.
#pragma once

#include "platform/serial/serial_port.h"

#include <cstdint>

namespace platform {

// Raw mode with `settings`: no echo, no line editing, no character translation, the receiver on
// and the modem lines kept out of the terminal's job control. 0, -EINVAL when the device does
// not take the speed or the flow control (the settings before the call then stay), or -errno.
int TtyApplySettings(int fd, const SerialSettings& settings);
int TtyReadSettings(int fd, SerialSettings* settings);
int TtyReadSpeed(int fd, uint32_t* speed);
// Raw mode at the speed the terminal has; for the far end of a pseudo-terminal.
int TtyMakeRaw(int fd);
// Drops the input queue, the output queue or both.
int TtyFlush(int fd, bool input, bool output);

}  // namespace platform
