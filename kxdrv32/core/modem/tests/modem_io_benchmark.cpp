// The per-byte paths of the modem stream: data bytes queued with DLE doubling and written in
// growing chunks, and bytes read from the 512-byte buffer.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>

#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/modem/modem_port.h"
#include "platform/serial/com_ports.h"
#include "platform/serial/fake_serial.h"

namespace {

struct Line {
  Line() {
    ctx->settings.resetSpeed = 115200;
    ctx->settings.effectiveFlowControl = 2;
    link->SetOutputCapacity(1 << 20);
    platform::SetComPortOpener([this](int, int* error) { return link->OpenPort(error); });
    OpenModemPort(ctx.get(), 1);
  }
  ~Line() {
    CloseModemPort(ctx.get());
    platform::SetComPortOpener({});
  }
  std::unique_ptr<LineContext> ctx = std::make_unique<LineContext>();
  std::shared_ptr<platform::FakeSerialLink> link = std::make_shared<platform::FakeSerialLink>();
};

// A page's worth of data bytes, one in 64 a DLE.
void BM_ModemPutByte(benchmark::State& state) {
  Line line;
  int64_t bytes = 0;
  for (auto _ : state) {
    ResetModemChunk(line.ctx.get());
    for (int i = 0; i < 65536; ++i) ModemPutByte(line.ctx.get(), (i & 63) == 0 ? kDle : i & 0xFF, 0);
    bytes += 65536;
    line.link->TakeWritten();
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ModemPutByte);

void BM_ModemReadByte(benchmark::State& state) {
  Line line;
  const std::string block(65536, 'r');
  int64_t bytes = 0;
  for (auto _ : state) {
    line.link->Deliver(block);
    for (size_t i = 0; i < block.size(); ++i) benchmark::DoNotOptimize(ModemReadByte(line.ctx.get(), 0));
    bytes += static_cast<int64_t>(block.size());
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ModemReadByte);

// The same on a pseudo-terminal, a thread draining its far end: the system calls a real port
// costs.
void BM_ModemPutBytePty(benchmark::State& state) {
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  grantpt(master);
  unlockpt(master);
  char name[128];
  ptsname_r(master, name, sizeof name);
  platform::SetComPortDevice(2, name);
  std::atomic<bool> stop{false};
  std::thread drain([&] {
    char buffer[65536];
    while (!stop) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 50) > 0 && read(master, buffer, sizeof buffer) <= 0) break;
    }
  });
  {
    auto ctx = std::make_unique<LineContext>();
    ctx->settings.resetSpeed = 115200;
    OpenModemPort(ctx.get(), 2);
    int64_t bytes = 0;
    for (auto _ : state) {
      ResetModemChunk(ctx.get());
      for (int i = 0; i < 65536; ++i) ModemPutByte(ctx.get(), (i & 63) == 0 ? kDle : i & 0xFF, 0);
      bytes += 65536;
    }
    state.SetBytesProcessed(bytes);
    CloseModemPort(ctx.get());
  }
  stop = true;
  drain.join();
  close(master);
  platform::ClearComPortDevices();
}
BENCHMARK(BM_ModemPutBytePty);

}  // namespace
