// The log book lock is taken around every read and write of the log book.
#include "platform/lock/named_mutex.h"

#include "platform/testing/test_env.h"

#include <benchmark/benchmark.h>

namespace {

void BM_NamedMutexAcquireRelease(benchmark::State& state) {
    platform::testing::IsolatedObjects objects;
    for (auto _ : state) {
        platform::NamedMutex mutex;
        benchmark::DoNotOptimize(mutex.Acquire("KXLockLogMutex", 10000));
        mutex.Release();
    }
}
BENCHMARK(BM_NamedMutexAcquireRelease);

}  // namespace
