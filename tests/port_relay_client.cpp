// Stands in for a program that uses a line's modem through kxcore32's modem byte stream, for the
// tests of the engine lending its port:
//   port_relay_client <port> <log file> <step>...
// Steps, in order:
//   at:TEXT   sends TEXT and a CR, and logs the modem's answer up to its OK or ERROR
//   hold      logs "holding" and waits, holding the port, until it is killed
// The log gets "open <result>" first and "closed" once the program left the port.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "kxcore32/kxcore32.h"

namespace {

FILE* gLog = nullptr;

void Log(const std::string& line) {
    std::fprintf(gLog, "%s\n", line.c_str());
    std::fflush(gLog);
}

std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}

// The modem's answer to one command line: up to its final result, or what came in 20 s.
std::string Answer(ModemHandle* handle) {
    std::string got;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (got.find("OK\r\n") == std::string::npos && got.find("ERROR\r\n") == std::string::npos &&
           std::chrono::steady_clock::now() < end) {
        uint8_t buffer[256];
        int32_t count = 0;
        const int32_t result = ModemRead(handle, buffer, sizeof buffer, &count, 500);
        if (result == MODEM_OK) got.append(reinterpret_cast<char*>(buffer), static_cast<size_t>(count));
        else if (result != MODEM_ERR_TIMEOUT) return got + "<" + std::to_string(result) + ">";
    }
    return got;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: port_relay_client <port> <log file> <step>...\n");
        return 2;
    }
    gLog = std::fopen(argv[2], "a");
    if (!gLog) return 2;
    ModemHandle* handle = nullptr;
    const int32_t opened = ModemOpen(std::atoi(argv[1]), &handle, 0);
    Log("open " + std::to_string(opened));
    if (opened != MODEM_OK) return 1;
    for (int i = 3; i < argc; ++i) {
        const std::string step = argv[i];
        if (step.rfind("at:", 0) == 0) {
            const std::string line = step.substr(3) + "\r";
            const int32_t written =
                ModemWrite(handle, reinterpret_cast<const uint8_t*>(line.data()), static_cast<int32_t>(line.size()), 5000);
            Log("answer " + (written == MODEM_OK ? Escaped(Answer(handle)) : "<" + std::to_string(written) + ">"));
        } else if (step == "hold") {
            Log("holding");
            for (;;) pause();
        }
    }
    ModemClose(handle);
    Log("closed");
    return 0;
}
