// Child program of the process tests. Modes:
//   exit N              ends with exit code N
//   sleep MS            sleeps, then ends with 0
//   stubborn FILE       ignores SIGTERM, writes "ready" into FILE, sleeps until killed
//   report FILE ARGS..  writes its arguments, one per line, then the number of open descriptors
//   find FILE NAME      writes FindRunningProgram(NAME, true) and (NAME, false)
#include "platform/process/process.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

int OpenDescriptors() {
    int count = 0;
    DIR* dir = opendir("/proc/self/fd");
    while (struct dirent* entry = readdir(dir))
        if (entry->d_name[0] != '.') ++count;
    closedir(dir);
    return count - 1;  // the listing's own
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 100;
    const std::string mode = argv[1];
    if (mode == "exit") return std::atoi(argv[2]);
    if (mode == "sleep") {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[2])));
        return 0;
    }
    std::ofstream out(argv[2]);
    if (mode == "stubborn") {
        signal(SIGTERM, SIG_IGN);
        out << "ready\n" << std::flush;
        for (;;) pause();
    }
    if (mode == "report") {
        for (int i = 3; i < argc; ++i) out << argv[i] << "\n";
        out << OpenDescriptors() << "\n";
        return 0;
    }
    if (mode == "find" && argc == 4) {
        out << platform::FindRunningProgram(argv[3], true) << "\n" << platform::FindRunningProgram(argv[3], false) << "\n";
        return 0;
    }
    return 100;
}
