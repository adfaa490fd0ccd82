// How fast bytes cross a ring: a program putting and an engine taking, in pieces of the sizes
// the relay uses.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "kxcore32/system/fossil_block.h"

namespace {

void RingRoundTrip(benchmark::State& state) {
    alignas(8) static std::array<uint8_t, MM_FOSSIL_BLOCK_BYTES> storage{};
    auto* block = reinterpret_cast<MMFossilBlock*>(storage.data());
    const size_t piece = static_cast<size_t>(state.range(0));
    std::vector<uint8_t> in(piece, 0x55), out(piece);
    for (auto _ : state) {
        kxcore32::PutTransmit(block, in.data(), piece);
        benchmark::DoNotOptimize(kxcore32::TakeTransmit(block, out.data(), piece));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * piece));
}
BENCHMARK(RingRoundTrip)->Arg(1)->Arg(255)->Arg(4000)->Arg(8192);

}  // namespace
