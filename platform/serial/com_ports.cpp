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
    auto found = map.devices.find(number);
    if (found != map.devices.end()) return found->second;
    return "/dev/ttyS" + std::to_string(number - 1);
}

std::vector<ComPortEntry> ComPortDevices() {
    ComPortMap& map = Map();
    std::lock_guard guard(map.lock);
    std::vector<ComPortEntry> entries;
    for (const auto& [number, device] : map.devices) entries.push_back({number, device});
    return entries;
}

std::unique_ptr<SerialPort> OpenComPort(int number, int* error) {
    if (!ValidNumber(number)) {
        if (error) *error = -EINVAL;
        return nullptr;
    }
    ComPortOpener opener;
    {
        ComPortMap& map = Map();
        std::lock_guard guard(map.lock);
        opener = map.opener;
    }
    if (opener) return opener(number, error);
    return OpenSerialDevice(ComPortDevice(number), error);
}

void SetComPortOpener(ComPortOpener opener) {
    ComPortMap& map = Map();
    std::lock_guard guard(map.lock);
    map.opener = std::move(opener);
}

}  // namespace platform
