// Child program of the INI tests: writes `count` keys of its own into one section of a file,
// one write per key, as a settings writer of another process would.
#include "platform/ini/ini.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    platform::IniFile file(argv[1]);
    const std::string section = argv[2];
    const int count = std::atoi(argv[3]);
    for (int i = 0; i < count; ++i) {
        int error = 0;
        if (!file.WriteString(section, "Key" + std::to_string(i), section + "-" + std::to_string(i), &error)) {
            std::printf("write %d failed: %d\n", i, error);
            return 1;
        }
    }
    std::printf("done\n");
    return 0;
}
