// The high-speed frame coding runs for every byte of an error-corrected page.
#include <benchmark/benchmark.h>

#include <vector>

#include "kxdrv32/fax/hdlc_coding.h"

namespace fax {
namespace {

// Builds 260 bytes: address, control, frame type, frame number 0 and 256 data bytes. The fixed
// seed gives every run the same data, and bits 16 to 23 are taken because the low bits of such a
// generator repeat quickly.
std::vector<uint8_t> EcmFrame() {
    std::vector<uint8_t> frame = {0xFF, 0x03, 0x06, 0x00};
    uint32_t seed = 1;
    for (int i = 0; i < 256; ++i) {
        seed = seed * 1103515245 + 12345;
        frame.push_back(static_cast<uint8_t>(seed >> 16));
    }
    return frame;
}

void BM_HdlcFcs16(benchmark::State& state) {
    std::vector<uint8_t> frame = EcmFrame();
    for (auto _ : state) benchmark::DoNotOptimize(HdlcFcs16(frame));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(frame.size()));
}
BENCHMARK(BM_HdlcFcs16);

void BM_HdlcStuffBits(benchmark::State& state) {
    std::vector<uint8_t> frame = WithFcs(EcmFrame());
    HdlcTxState tx;
    std::vector<uint8_t> out;
    // Stuffing adds at most one bit in five, so 262 bytes stay far below 1024; clear() keeps the
    // capacity and the loop never allocates.
    out.reserve(1024);
    for (auto _ : state) {
        out.clear();
        benchmark::DoNotOptimize(HdlcStuffBits(tx, out, frame, 3));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(frame.size()));
}
BENCHMARK(BM_HdlcStuffBits);

void BM_HdlcReceiveByte(benchmark::State& state) {
    HdlcTxState tx;
    std::vector<uint8_t> stream(8, 0x7E);
    // One tx state runs through all sixteen frames, so bits left over from one frame lead into the
    // next.
    for (int i = 0; i < 16; ++i) HdlcStuffBits(tx, stream, WithFcs(EcmFrame()), 3);
    HdlcRxState rx;
    for (auto _ : state) {
        for (uint8_t b : stream) benchmark::DoNotOptimize(HdlcReceiveByte(rx, b).kind);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(stream.size()));
}
BENCHMARK(BM_HdlcReceiveByte);

}  // namespace
}  // namespace fax
