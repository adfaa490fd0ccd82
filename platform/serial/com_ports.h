// COM port numbers, as the settings name a line's port, and the devices behind them. A number
// with no device set maps to the n-th built-in serial port (COM1 is /dev/ttyS0); the settings set
// the others (a USB modem on /dev/ttyACM0, a simulated modem on a pseudo-terminal).
#pragma once

#include "platform/serial/serial_port.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

inline constexpr int kMaxComPort = 255;

// Sets the device of COM port `number` (1..kMaxComPort); an empty device restores the default.
// The device must be an absolute path. 0, or -EINVAL.
int SetComPortDevice(int number, const std::string& device);
// Drops every device set, so that all numbers map to their defaults.
void ClearComPortDevices();
// The device of COM port `number`, or empty when the number is out of range.
std::string ComPortDevice(int number);

struct ComPortEntry {
    int number;
    std::string device;
};
// The numbers that have a device set, in ascending order.
std::vector<ComPortEntry> ComPortDevices();

// Opens COM port `number` through the map. `error` gets a negative errno on failure.
std::unique_ptr<SerialPort> OpenComPort(int number, int* error);
// Sets the device of COM port `number` and opens the device the number then maps to, in one step
// under the map's lock: two lines that give one number different devices each open their own.
// A device that is not an absolute path is -EINVAL, and the map stays as it was.
std::unique_ptr<SerialPort> OpenComPort(int number, const std::string& device, int* error);

// Tests put fakes in place of the devices: while an opener is set, OpenComPort calls it.
using ComPortOpener = std::function<std::unique_ptr<SerialPort>(int number, int* error)>;
void SetComPortOpener(ComPortOpener opener);

}  // namespace platform
