// Child program of the lock tests: takes a named mutex, says "held", and keeps it until it is
// killed, or for the milliseconds given.
#include "platform/lock/named_mutex.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    platform::NamedMutex mutex;
    platform::LockResult result = mutex.Acquire(argv[1], platform::kWaitForever);
    if (!platform::IsAcquired(result)) {
        std::printf("failed\n");
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    if (argc > 2) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[2])));
        return 0;
    }
    for (;;) pause();
}
