/*
 * Tests window timers against a clock the test moves by hand, so that exact due times can be
 * checked without waiting. A typical test sets timers on the fixture's window, calls Advance, and
 * compares what Drain takes off the queue with the expected messages. MessageQueueTimeoutMs is
 * checked alongside, since a loop uses it to decide how long it may sleep. The last test leaves
 * the fixture out and runs a real loop on the real clock.
 */
#include "platform/clock/clock.h"
#include "platform/msg/tests/msg_test_support.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

using namespace msg_test;

// Timers on a clock the test moves; what comes off the queue is taken with PeekMessage.
class Timers : public ::testing::Test {
protected:
    // Each test starts from an empty queue, whatever creating the window may have left in it.
    void SetUp() override { Drain(); }

    void Advance(uint32_t ms) { clock_.Advance(ms); }

    // What the queue delivers now, as (message, wParam) pairs.
    std::vector<std::pair<uint32_t, uint64_t>> Drain() {
        // Messages are dispatched as well as recorded, so timerCalls_ shows what reached the
        // window procedure.
        std::vector<std::pair<uint32_t, uint64_t>> taken;
        Msg msg;
        while (PeekMessage(&msg)) {
            taken.emplace_back(msg.message, msg.wParam);
            DispatchMessage(msg);
        }
        return taken;
    }

    // Just short of the 32-bit wrap, which the timers must step over.
    TestClock clock_{0xFFFFFF00u};
    int timerCalls_ = 0;
    // Declared last, so the window is destroyed before the clock and the counter its procedure
    // uses.
    TestWindow window_{[this](WindowId self, uint32_t m, uint64_t w, int64_t l) {
        if (m == WM_TIMER) ++timerCalls_;
        return DefWindowProc(self, m, w, l);
    }};
    using Taken = std::vector<std::pair<uint32_t, uint64_t>>;
};

TEST_F(Timers, ATimerFiresWhenItsPeriodHasPassed) {
    ASSERT_EQ(SetTimer(window_.id(), 1, 55), 1u);
    EXPECT_EQ(MessageQueueTimeoutMs(), 55);
    Advance(54);
    EXPECT_EQ(Drain(), Taken{});
    EXPECT_EQ(MessageQueueTimeoutMs(), 1);
    Advance(1);
    EXPECT_EQ(Drain(), (Taken{{WM_TIMER, 1}}));
    EXPECT_EQ(timerCalls_, 1);
    // Once fired, the timer is due a full period later.
    EXPECT_EQ(MessageQueueTimeoutMs(), 55);
}

TEST_F(Timers, ALateTimerFiresOnceNotOncePerMissedPeriod) {
    SetTimer(window_.id(), 1, 55);
    // Ten periods pass before the queue is read, yet one message comes out. The clock starts 256
    // ms short of the wrap, so this step also crosses it and the clock reads 294 afterwards.
    Advance(55 * 10);
    EXPECT_EQ(Drain(), (Taken{{WM_TIMER, 1}}));
    Advance(54);
    EXPECT_EQ(Drain(), Taken{});
}

TEST_F(Timers, PostedMessagesComeBeforeADueTimer) {
    SetTimer(window_.id(), 3, 20);
    Advance(20);
    // Both posts are made after the timer fell due and are still taken first.
    PostMessage(window_.id(), WM_USER, 1, 0);
    PostMessage(window_.id(), WM_USER, 2, 0);
    EXPECT_EQ(Drain(), (Taken{{WM_USER, 1}, {WM_USER, 2}, {WM_TIMER, 3}}));
}

TEST_F(Timers, EachTimerKeepsItsOwnPeriod) {
    SetTimer(window_.id(), 1, 30);
    SetTimer(window_.id(), 2, 50);
    Taken all;
    for (int step = 0; step < 15; ++step) {
        // 10 divides both periods, so each timer is read exactly when due and never late.
        Advance(10);
        for (auto& t : Drain()) all.push_back(t);
    }
    // 150 ms: timer 1 at 30, 60, 90, 120, 150; timer 2 at 50, 100, 150.
    EXPECT_EQ(std::count(all.begin(), all.end(), std::make_pair(WM_TIMER, uint64_t{1})), 5);
    EXPECT_EQ(std::count(all.begin(), all.end(), std::make_pair(WM_TIMER, uint64_t{2})), 3);
}

TEST_F(Timers, SettingAnIdAgainRestartsItWithTheNewPeriod) {
    SetTimer(window_.id(), 1, 100);
    Advance(90);
    SetTimer(window_.id(), 1, 50);
    // 130 ms after the first call the old 100 ms deadline has passed, so silence here proves it
    // was replaced. The new one is due at 90 + 50 = 140.
    Advance(40);
    EXPECT_EQ(Drain(), Taken{});
    Advance(10);
    EXPECT_EQ(Drain(), (Taken{{WM_TIMER, 1}}));
}

TEST_F(Timers, KilledTimersAndTimersOfDestroyedWindowsStop) {
    SetTimer(window_.id(), 1, 20);
    EXPECT_TRUE(KillTimer(window_.id(), 1));
    EXPECT_FALSE(KillTimer(window_.id(), 1));
    {
        TestWindow other([](WindowId w, uint32_t m, uint64_t wp, int64_t lp) { return DefWindowProc(w, m, wp, lp); });
        // The window goes at the end of this block with its timer still set; the timer must go
        // with it.
        SetTimer(other.id(), 5, 20);
    }
    Advance(100);
    EXPECT_EQ(Drain(), Taken{});
    // -1 means that no timer is left to wait for.
    EXPECT_EQ(MessageQueueTimeoutMs(), -1);
}

TEST_F(Timers, PeriodsBelowTheMinimumAreRaisedToIt) {
    // A period of 0 is accepted and becomes 10 ms.
    SetTimer(window_.id(), 1, 0);
    EXPECT_EQ(MessageQueueTimeoutMs(), 10);
}

TEST_F(Timers, TimersNeedAWindowOfThisProcessAndANonZeroId) {
    EXPECT_EQ(SetTimer(window_.id(), 0, 55), 0u);
    EXPECT_EQ(SetTimer(0, 1, 55), 0u);
    EXPECT_EQ(SetTimer(0x7FFFFFF0, 1, 55), 0u);
    // Reads the error of the call just above, whose id belongs to no window.
    EXPECT_EQ(LastMessageError(), MessageError::kNoWindow);
}

TEST(RealClockTimers, KeepTheLoopTurningUntilItQuits) {
    int ticks = 0;
    WindowId id = CreateWindow("KxTestWindow", "", [&](WindowId self, uint32_t m, uint64_t w, int64_t l) -> int64_t {
        // Destroying the window on the fifth tick also ends its timer, so ticks stays at 5.
        // WM_DESTROY then supplies the code that RunMessageLoop returns.
        if (m == WM_TIMER && ++ticks == 5) DestroyWindow(self);
        if (m == WM_DESTROY) PostQuitMessage(3);
        return DefWindowProc(self, m, w, l);
    });
    ASSERT_EQ(SetTimer(id, 1, 15), 1u);
    EXPECT_EQ(RunMessageLoop(), 3);
    EXPECT_EQ(ticks, 5);
}

}  // namespace
}  // namespace platform
