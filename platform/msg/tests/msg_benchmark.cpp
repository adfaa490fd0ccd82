// Post + dispatch throughput and send round trips, within a thread, between threads and between
// processes.
#include "platform/msg/tests/msg_test_support.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

namespace platform {
namespace {

using namespace msg_test;

// The procedure shared by the benchmark windows. The counter is a plain integer because only the
// thread that dispatches the window's messages touches it; senders on other threads just post.
int64_t CountTimes(uint64_t* counter, WindowId self, uint32_t m, uint64_t w, int64_t l) {
    if (m == kCount || m == kReportBack) {
        ++*counter;
        return 0;
    }
    if (m == kTwiceAndAdd) return TwiceAndAdd(w, l);
    return DefWindowProc(self, m, w, l);
}

void PostAndDispatchOnOneThread(benchmark::State& state) {
    uint64_t taken = 0;
    TestWindow window([&](WindowId s, uint32_t m, uint64_t w, int64_t l) { return CountTimes(&taken, s, m, w, l); });
    const int batch = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // The whole batch is queued before the first dispatch, so Arg(64) measures a queue 64 deep
        // and Arg(1) a bare post and dispatch. The inner loop empties the queue before the next
        // batch.
        for (int i = 0; i < batch; ++i) PostMessage(window.id(), kCount, 0, i);
        Msg msg;
        while (PeekMessage(&msg)) DispatchMessage(msg);
    }
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(PostAndDispatchOnOneThread)->Arg(1)->Arg(64);

void PostFromAnotherThread(benchmark::State& state) {
    uint64_t taken = 0;
    TestWindow window([&](WindowId s, uint32_t m, uint64_t w, int64_t l) { return CountTimes(&taken, s, m, w, l); });
    constexpr int kBatch = 1000;
    for (auto _ : state) {
        // taken runs on across iterations, so the target is absolute: after two batches it is 2000
        // and the third waits for 3000.
        uint64_t target = taken + kBatch;
        // Starting and joining the thread fall inside the timed loop, so their cost is spread over
        // the 1000 posts.
        std::thread sender([&] {
            for (int i = 0; i < kBatch; ++i) PostMessage(window.id(), kCount, 0, i);
        });
        PumpUntil([&] { return taken >= target; });
        sender.join();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
// Wall time is used because part of the work happens on a thread whose CPU time is not counted for
// the benchmark thread.
BENCHMARK(PostFromAnotherThread)->UseRealTime();

void SendToAnotherThread(benchmark::State& state) {
    std::atomic<WindowId> other{0};
    // The window has to be created on the thread that will run its loop. The atomic id doubles as
    // the ready signal: the benchmark thread spins until it is no longer 0.
    std::thread owner([&] {
        uint64_t unused = 0;
        other = CreateWindow("KxBench", "", [&](WindowId s, uint32_t m, uint64_t w, int64_t l) -> int64_t {
            // Without this quit RunMessageLoop would not return, and the join at the end would
            // wait forever.
            if (m == WM_DESTROY) PostQuitMessage(0);
            return CountTimes(&unused, s, m, w, l);
        });
        RunMessageLoop();
    });
    while (other == 0) std::this_thread::yield();
    for (auto _ : state) {
        int64_t answer = 0;
        // Each iteration is one full round trip, since the call returns only with the answer (1 *
        // 2 + 2 = 4) or on timeout.
        SendMessageTimeout(other, kTwiceAndAdd, 1, 2, 10000, &answer);
        benchmark::DoNotOptimize(answer);
    }
    // Closing is posted rather than done here because the window belongs to the owner thread; its
    // WM_DESTROY then ends that loop.
    PostMessage(other, WM_CLOSE, 0, 0);
    owner.join();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SendToAnotherThread)->UseRealTime();

// Posts to a peer process in batches that fit its connection; the peer's report closes each one.
void PostToAnotherProcess(benchmark::State& state) {
    uint64_t reports = 0;
    TestWindow window([&](WindowId s, uint32_t m, uint64_t w, int64_t l) { return CountTimes(&reports, s, m, w, l); });
    Peer peer = Peer::Serving("KxBenchPeer", "peer");
    // Blocks until the peer has printed its window id, so starting the process stays out of the
    // timing.
    WindowId target = peer.ReadWindow();
    constexpr int kBatch = 100;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) PostMessage(target, kCount, 0, i);
        // The want value is fixed before kReport is posted. Since kReport is queued behind the
        // kCount messages, its answer means the peer has taken the batch, and no more than one
        // batch is ever outstanding.
        uint64_t want = reports + 1;
        PostMessage(target, kReport, window.id(), 0);
        PumpUntil([&] { return reports >= want; });
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(PostToAnotherProcess)->UseRealTime();

void SendToAnotherProcess(benchmark::State& state) {
    Peer peer = Peer::Serving("KxBenchPeer", "peer");
    WindowId target = peer.ReadWindow();
    for (auto _ : state) {
        int64_t answer = 0;
        SendMessageTimeout(target, kTwiceAndAdd, 1, 2, 10000, &answer);
        benchmark::DoNotOptimize(answer);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SendToAnotherProcess)->UseRealTime();

void FindWindowAmongMany(benchmark::State& state) {
    std::vector<std::unique_ptr<TestWindow>> windows;
    for (int i = 0; i < state.range(0); ++i)
        windows.push_back(std::make_unique<TestWindow>(
            [](WindowId s, uint32_t m, uint64_t w, int64_t l) { return DefWindowProc(s, m, w, l); }, "KxBench",
            "Line " + std::to_string(i)));
    for (auto _ : state) benchmark::DoNotOptimize(FindWindow("KxBench", "Line " + std::to_string(state.range(0) - 1)));
}
BENCHMARK(FindWindowAmongMany)->Arg(8)->Arg(64);

}  // namespace
}  // namespace platform
