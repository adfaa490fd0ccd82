// Stands in for the engine's byte-pipe mode in the modem byte stream tests. Started by ModemOpen
// as "kxdrv32 /!o /#<port> /$<pid>" (a link of that name to this program); what it does comes
// from KX_FOSSIL_HELPER_MODE:
//   relay     serve the rings against the device KX_FOSSIL_DEVICE (a pseudo-terminal)
//   hold      serve, but never take a byte from the transmit ring
//   fail      attach, then end with the end code 35 (the modem refused its set-up)
//   end-on-x  serve until an "X" arrives, then end with the end code 47
//   attach    attach and never become ready
// It writes "pid <n>" and, at its end, "end <result>" to KX_FOSSIL_HELPER_LOG.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "kxcore32/kxcore32.h"

namespace {

void Log(const std::string& line) {
    if (const char* path = std::getenv("KX_FOSSIL_HELPER_LOG")) {
        if (FILE* f = std::fopen(path, "a")) {
            std::fprintf(f, "%s\n", line.c_str());
            std::fclose(f);
        }
    }
}

void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

int OpenDevice() {
    const char* device = std::getenv("KX_FOSSIL_DEVICE");
    if (!device) return -1;
    const int fd = open(device, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    struct termios raw {};
    tcgetattr(fd, &raw);
    cfmakeraw(&raw);
    tcsetattr(fd, TCSANOW, &raw);
    return fd;
}

// Relays until the program leaves; the end code (0: the program left).
int Serve(uint32_t mapping, const std::string& mode) {
    const int device = mode == "relay" ? OpenDevice() : -1;
    if (mode == "relay" && device < 0) return 32;
    FossilEngineReady(mapping);
    uint8_t buffer[4000];
    size_t pending = 0, sent = 0;
    while (FossilEngineClientPresent(mapping)) {
        bool moved = false;
        if (mode == "relay") {
            if (pending == sent) {
                pending = static_cast<size_t>(FossilEngineTakeTransmit(mapping, buffer, sizeof buffer));
                sent = 0;
            }
            if (sent < pending) {
                const ssize_t n = write(device, buffer + sent, pending - sent);
                if (n > 0) {
                    sent += static_cast<size_t>(n);
                    moved = true;
                }
            }
            FossilEngineSetOutputQueued(mapping, sent < pending);
            const int room = FossilEngineReceiveRoom(mapping);
            if (room > 0) {
                uint8_t input[4000];
                const ssize_t n = read(device, input, std::min<size_t>(sizeof input, size_t(room)));
                if (n > 0) {
                    FossilEnginePutReceive(mapping, input, static_cast<int32_t>(n));
                    moved = true;
                }
            }
        } else if (mode == "end-on-x") {
            uint8_t byte;
            if (FossilEngineTakeTransmit(mapping, &byte, 1) == 1 && byte == 'X') return 47;
        }
        if (!moved) Pause();
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int port = 0;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "/#", 2) == 0) port = std::atoi(argv[i] + 2);
    Log("pid " + std::to_string(getpid()));
    const char* modeText = std::getenv("KX_FOSSIL_HELPER_MODE");
    const std::string mode = modeText ? modeText : "relay";
    uint32_t mapping = 0;
    const int attached = FossilEngineAttach(port, &mapping, nullptr);
    if (attached != 0) {
        Log("end attach " + std::to_string(attached));
        return 1;
    }
    if (mode == "attach") {
        while (FossilEngineClientPresent(mapping)) Pause();
        FossilEngineDetach(mapping, 0);
        Log("end 0");
        return 0;
    }
    const int endCode = mode == "fail" ? 35 : Serve(mapping, mode);
    FossilEngineDetach(mapping, endCode);
    Log("end " + std::to_string(endCode));
    return 0;
}
