// The tick count is read on every turn of every loop of the engine.
#include "platform/clock/clock.h"

#include <benchmark/benchmark.h>

namespace {

void BM_TickCount(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(platform::TickCount());
}
BENCHMARK(BM_TickCount);

void BM_LocalTimeNow(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(platform::LocalTimeNow());
}
BENCHMARK(BM_LocalTimeNow);

}  // namespace
