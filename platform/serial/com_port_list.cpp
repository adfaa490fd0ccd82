/*
 * Finds the COM ports to offer by testing each number in ascending order: a configured device by
 * its file type, any other number by the UART type read from sysfs. The folder it reads is shared
 * state behind a lock, and is copied out so that no file is read under that lock.
 */
#include "platform/serial/com_port_list.h"

#include "platform/serial/com_ports.h"

#include <sys/stat.h>

#include <fstream>
#include <mutex>

namespace platform {
namespace {

struct TtyClass {
    std::mutex lock;
    std::string folder = "/sys/class/tty";
};

TtyClass& Class() {
    static TtyClass tty;
    return tty;
}

bool IsCharacterDevice(const std::string& path) {
    struct stat st {};
    // stat follows symbolic links, so a link to a serial device counts too.
    return stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

// The kernel lists every possible 8250 port; an empty one has the port type 0 (unknown).
bool IsRealUart(const std::string& classFolder, int index) {
    std::ifstream type(classFolder + "/ttyS" + std::to_string(index) + "/type");
    int value = 0;
    // A missing or unreadable type file fails the extraction and counts as no port.
    return type >> value && value != 0;
}

}  // namespace

std::vector<int> ListComPorts(int highest, const std::map<int, std::string>& configured) {
    std::string classFolder;
    {
        std::lock_guard guard(Class().lock);
        classFolder = Class().folder;
    }
    std::vector<int> present;
    for (int number = 1; number <= highest && number <= kMaxComPort; ++number) {
        auto found = configured.find(number);
        const bool there = found != configured.end() ? IsCharacterDevice(found->second)
                                                     : IsRealUart(classFolder, number - 1);
        if (there) present.push_back(number);
    }
    return present;
}

void SetTtyClassFolder(std::string folder) {
    std::lock_guard guard(Class().lock);
    Class().folder = folder.empty() ? "/sys/class/tty" : std::move(folder);
}

}  // namespace platform
