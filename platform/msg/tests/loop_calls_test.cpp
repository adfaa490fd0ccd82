// What a thread's message loop asks of the system while it waits: its waits and its looks at the
// sockets are counted by standing in for epoll_wait() and poll(), in a binary of its own.
#include "platform/msg/tests/msg_test_support.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/epoll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>

namespace {

thread_local int tWaitCalls = 0;

}  // namespace

extern "C" int epoll_wait(int epoll, epoll_event* events, int maxEvents, int timeoutMs) {
    ++tWaitCalls;
    return static_cast<int>(syscall(SYS_epoll_pwait, epoll, events, maxEvents, timeoutMs, nullptr, 8));
}

extern "C" int poll(pollfd* fds, nfds_t count, int timeoutMs) {
    ++tWaitCalls;
    timespec limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
    return static_cast<int>(syscall(SYS_ppoll, fds, count, timeoutMs < 0 ? nullptr : &limit, nullptr, 8));
}

namespace platform {
namespace {

using namespace msg_test;

// The engine's loop wakes for its timer many times a second: each wake is one wait, not a look at
// the sockets before and after it as well (a wake a millisecond early may add a second wait).
TEST(LoopCalls, ATimerWakeCostsOneWait) {
    TestWindow window([](WindowId self, uint32_t m, uint64_t w, int64_t l) { return DefWindowProc(self, m, w, l); });
    ASSERT_EQ(SetTimer(window.id(), 1, 15), 1u);
    Msg msg;
    ASSERT_TRUE(GetMessage(&msg));  // the set-up's own wake
    constexpr int kTicks = 12;
    tWaitCalls = 0;
    for (int tick = 0; tick < kTicks; ++tick) {
        ASSERT_TRUE(GetMessage(&msg));
        EXPECT_EQ(msg.message, WM_TIMER);
    }
    EXPECT_LE(tWaitCalls, 2 * kTicks);
    KillTimer(window.id(), 1);
}

// Messages from other processes still end the wait at once, though the loop no longer looks
// for them on every turn, and a due timer or the thread's own posted messages do not hide them.
TEST(LoopCalls, MessagesFromOtherProcessesAreTakenWithoutWaitingForTheTimer) {
    std::vector<std::pair<uint32_t, uint64_t>> taken;
    TestWindow window([&taken](WindowId self, uint32_t m, uint64_t w, int64_t l) {
        taken.emplace_back(m, w);
        return DefWindowProc(self, m, w, l);
    });
    ASSERT_EQ(SetTimer(window.id(), 1, 600000), 1u);
    struct Case {
        const char* name;
        int localPosts;  // posted by the loop's own thread before it runs
        bool timerDue;
    };
    for (const Case& c : {Case{"waiting", 0, false}, Case{"posted stream", 100, false}, Case{"timer due", 0, true}}) {
        SCOPED_TRACE(c.name);
        taken.clear();
        Peer sender({"post", std::to_string(window.id()), "1", "7"});
        if (c.localPosts > 0 || c.timerDue) {
            // The peer's message is in the socket before the loop runs.
            ASSERT_EQ(sender.ReadLine(), "done");
        }
        for (int i = 0; i < c.localPosts; ++i) ASSERT_TRUE(PostMessage(window.id(), WM_USER, 1, i));
        if (c.timerDue) {
            ASSERT_EQ(SetTimer(window.id(), 2, 10), 2u);
            usleep(20000);
        }
        Msg msg;
        int turns = 0;
        while (std::find(taken.begin(), taken.end(), std::make_pair(kCount, uint64_t{7})) == taken.end()) {
            ASSERT_TRUE(GetMessage(&msg));
            DispatchMessage(msg);
            // Posted messages keep their order: the other process's comes after the thread's own.
            ASSERT_LT(++turns, c.localPosts + 40) << "the other process's message is held off";
        }
        if (c.timerDue) KillTimer(window.id(), 2);
        Msg rest;
        while (PeekMessage(&rest)) DispatchMessage(rest);
        EXPECT_EQ(sender.Wait(), 0);
    }
    KillTimer(window.id(), 1);
}

}  // namespace
}  // namespace platform
