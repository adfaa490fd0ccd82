// The COM ports this machine has, as the system lists its serial ports for the user to choose
// from: the built-in UARTs that are really there, and the ports whose device the settings name.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace platform {

// The numbers 1..`highest` with a present port, ascending. `configured` maps numbers to the
// devices the settings give them (they take the place of the built-in port of that number, and
// count when the device exists as a character device); every other number counts when its
// built-in port (COM1 is ttyS0) is a real UART, not one of the kernel's empty placeholders.
std::vector<int> ListComPorts(int highest, const std::map<int, std::string>& configured);

// Tests read the serial devices from a folder of their own in place of /sys/class/tty.
void SetTtyClassFolder(std::string folder);

}  // namespace platform
