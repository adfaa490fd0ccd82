// Child program of the shared-memory tests: creates a block, writes "alive" into it, says
// "ready", and keeps it until it is killed.
#include "platform/shm/shared_memory.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    platform::SharedMemory block;
    int error = 0;
    if (!block.Create(argv[1], static_cast<size_t>(std::atol(argv[2])), &error)) {
        std::printf("failed %d\n", error);
        return 1;
    }
    std::memcpy(block.data(), "alive", 5);
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) pause();
}
