/*
 * Keeps one process-wide map from COM numbers to device paths and opens ports through it. Numbers
 * without an entry fall back to a computed ttyS path. The map and the test opener share one lock,
 * held only to read or change them, so a slow open doesn't block other callers.
 */
#include "platform/serial/com_ports.h"

#include <cerrno>
#include <map>
#include <mutex>

namespace platform {
namespace {

struct ComPortMap {
    std::mutex lock;
    std::map<int, std::string> devices;
    ComPortOpener opener;
};

ComPortMap& Map() {
    static ComPortMap map;
    return map;
}

bool ValidNumber(int number) { return number >= 1 && number <= kMaxComPort; }

std::string DeviceOf(const ComPortMap& map, int number) {
    auto found = map.devices.find(number);
    if (found != map.devices.end()) return found->second;
    // COM numbers start at 1 and ttyS at 0, so COM3 without an entry gives /dev/ttyS2.
    return "/dev/ttyS" + std::to_string(number - 1);
}

}  // namespace

int SetComPortDevice(int number, const std::string& device) {
    if (!ValidNumber(number)) return -EINVAL;
    if (!device.empty() && device.front() != '/') return -EINVAL;
    ComPortMap& map = Map();
    std::lock_guard guard(map.lock);
    if (device.empty())
        map.devices.erase(number);
    else
        map.devices[number] = device;
    return 0;
}

void ClearComPortDevices() {
    ComPortMap& map = Map();
    std::lock_guard guard(map.lock);
    map.devices.clear();
}

std::string ComPortDevice(int number) {
    if (!ValidNumber(number)) return {};
    ComPortMap& map = Map();
    std::lock_guard guard(map.lock);
    return DeviceOf(map, number);
}

std::vector<ComPortEntry> ComPortDevices() {
    ComPortMap& map = Map();
    std::lock_guard guard(map.lock);
    std::vector<ComPortEntry> entries;
    for (const auto& [number, device] : map.devices) entries.push_back({number, device});
    return entries;
}

namespace {

// Opens what the map held for `number` when it was locked; `device`, when given, is set first.
std::unique_ptr<SerialPort> OpenMapped(int number, const std::string* device, int* error) {
    // Unlike SetComPortDevice, an empty path is an error here, not a reset. The check comes before
    // the map is touched, so a refused call changes nothing.
    const bool badDevice = device && (device->empty() || device->front() != '/');
    if (!ValidNumber(number) || badDevice) {
        if (error) *error = -EINVAL;
        return nullptr;
    }
    ComPortOpener opener;
    std::string path;
    {
        ComPortMap& map = Map();
        std::lock_guard guard(map.lock);
        // Setting the entry and reading the path share one lock hold; otherwise another thread
        // could change the entry in between and this caller would open that thread's device.
        if (device) map.devices[number] = *device;
        opener = map.opener;
        path = DeviceOf(map, number);
    }
    // The opener is a copy and runs unlocked, so it may itself call functions that take the map's
    // lock.
    if (opener) return opener(number, error);
    return OpenSerialDevice(path, error);
}

}  // namespace

std::unique_ptr<SerialPort> OpenComPort(int number, int* error) { return OpenMapped(number, nullptr, error); }

std::unique_ptr<SerialPort> OpenComPort(int number, const std::string& device, int* error) {
    return OpenMapped(number, &device, error);
}

void SetComPortOpener(ComPortOpener opener) {
    ComPortMap& map = Map();
    std::lock_guard guard(map.lock);
    map.opener = std::move(opener);
}

}  // namespace platform
