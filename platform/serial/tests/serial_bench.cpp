// Throughput of the output slots and of reads, on a pseudo-terminal and on the fake.
#include "platform/serial/fake_serial.h"
#include "platform/serial/serial_port.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

namespace platform {
namespace {

struct Pty {
    Pty() {
        master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        grantpt(master);
        unlockpt(master);
        char name[128];
        ptsname_r(master, name, sizeof name);
        slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        int rc = 0;
        port = OpenSerialDevice(name, &rc);
    }
    ~Pty() {
        port.reset();
        close(slave);
        close(master);
    }
    int master = -1;
    int slave = -1;
    std::unique_ptr<SerialPort> port;
};

// Two slots of 4000 bytes in turn, each started while the other is still going out: the way a
// page leaves for the modem.
void WriteSlots(benchmark::State& state, SerialPort& port) {
    std::vector<uint8_t> chunk(4000, 0x55);
    int slot = 0;
    for (auto _ : state) {
        if (port.WaitWrite(slot, 5000) != 1) state.SkipWithError("slot did not complete");
        if (port.StartWrite(slot, chunk) != 0) state.SkipWithError("write refused");
        slot ^= 1;
    }
    port.WaitWrite(0, 5000);
    port.WaitWrite(1, 5000);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(chunk.size()));
}

void BM_PtySlotWrites(benchmark::State& state) {
    Pty pty;
    std::atomic<bool> stop{false};
    std::thread drain([&] {
        char buffer[65536];
        while (!stop) {
            pollfd p{pty.master, POLLIN, 0};
            if (poll(&p, 1, 50) > 0 && read(pty.master, buffer, sizeof buffer) <= 0) break;
        }
    });
    WriteSlots(state, *pty.port);
    stop = true;
    drain.join();
}
BENCHMARK(BM_PtySlotWrites);

void BM_FakeSlotWrites(benchmark::State& state) {
    auto link = std::make_shared<FakeSerialLink>();
    int rc = 0;
    auto port = link->OpenPort(&rc);
    WriteSlots(state, *port);
    link->TakeWritten();
}
BENCHMARK(BM_FakeSlotWrites);

// Reads of up to 512 bytes, as the engine's byte reader fills its buffer.
void BM_PtyReads(benchmark::State& state) {
    Pty pty;
    std::vector<char> block(512, 'r');
    uint8_t buffer[512];
    for (auto _ : state) {
        if (write(pty.master, block.data(), block.size()) != ssize_t(block.size())) state.SkipWithError("write");
        size_t got = 0;
        while (got < block.size()) {
            int n = pty.port->Read(buffer, 1000);
            if (n <= 0) {
                state.SkipWithError("read");
                break;
            }
            got += size_t(n);
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(block.size()));
}
BENCHMARK(BM_PtyReads);

}  // namespace
}  // namespace platform
