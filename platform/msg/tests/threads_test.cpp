/*
 * Puts a thread's message queue under concurrent load and checks that nothing is lost, doubled or
 * reordered per sender. Eight threads, then four processes, post numbered messages to a
 * TallyWindow, while the test thread runs the queue with PumpUntil; the tally is touched only
 * there and needs no lock. The last test crosses two sends, which can succeed only if a thread
 * waiting for its own answer still takes sends that arrive.
 */
#include "platform/msg/tests/msg_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

namespace platform {
namespace {

using namespace msg_test;

// A window that tallies the kCount messages it takes.
class TallyWindow {
public:
    TallyWindow()
        : window_([this](WindowId self, uint32_t m, uint64_t w, int64_t l) -> int64_t {
              if (m != kCount) return DefWindowProc(self, m, w, l);
              tally.Take(w, l);
              return 0;
          }) {}
    WindowId id() const { return window_.id(); }

    // Every sender's messages 0..posts-1 came, once each, in order.
    void ExpectEverySenderComplete(size_t senders, int64_t posts) const {
        // The checks work together. A repeat such as 0, 1, 1 or a gap such as 0, 2 sets
        // outOfOrder; a missing tail leaves next below posts; a sender that never got through
        // makes the map too small.
        EXPECT_FALSE(tally.outOfOrder);
        ASSERT_EQ(tally.nextOfSender.size(), senders);
        for (const auto& [sender, next] : tally.nextOfSender) EXPECT_EQ(next, posts) << sender;
    }

    // Declared before window_, so it is destroyed after the window whose procedure writes to it.
    SequenceTally tally;

private:
    TestWindow window_;
};

TEST(Threads, PostsFromManyThreadsArriveOnceAndInOrderPerSender) {
    constexpr int kThreads = 8;
    constexpr int kPosts = 20000;
    TallyWindow window;
    std::vector<std::thread> senders;
    std::atomic<int> failures{0};
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop variable changes while the threads run; it
        // becomes the sender key in wParam.
        senders.emplace_back([&, t] {
            for (int i = 0; i < kPosts; ++i)
                if (!PostMessage(window.id(), kCount, static_cast<uint64_t>(t), i)) ++failures;
        });
    }
    // The queue is run while the senders are still posting, so posting and taking overlap.
    ASSERT_TRUE(PumpUntil([&] { return window.tally.counted == kThreads * kPosts; }, 60000));
    for (std::thread& s : senders) s.join();
    EXPECT_EQ(failures, 0);
    window.ExpectEverySenderComplete(kThreads, kPosts);
    Msg extra;
    // Catches a surplus message that arrived after the count of 160000 was reached.
    EXPECT_FALSE(PeekMessage(&extra));
}

TEST(Threads, PostsFromManyProcessesArriveOnceAndInOrderPerSender) {
    constexpr int kProcesses = 4;
    constexpr int kPosts = 5000;
    TallyWindow window;
    std::vector<std::unique_ptr<Peer>> senders;
    for (int p = 0; p < kProcesses; ++p)
        senders.push_back(std::make_unique<Peer>(std::vector<std::string>{
            "post", std::to_string(window.id()), std::to_string(kPosts), std::to_string(p)}));
    ASSERT_TRUE(PumpUntil([&] { return window.tally.counted == kProcesses * kPosts; }, 60000));
    // A peer prints this only after every post was accepted; it retries on a full queue, so a busy
    // receiver is no failure here.
    for (auto& s : senders) EXPECT_EQ(s->ReadLine(), "done");
    window.ExpectEverySenderComplete(kProcesses, kPosts);
}

TEST(Threads, TwoThreadsSendingToEachOtherBothGetTheirAnswers) {
    // Captures nothing, so both threads can use it at once without sharing state.
    auto twiceAndAdd = [](WindowId self, uint32_t m, uint64_t w, int64_t l) -> int64_t {
        if (m == kTwiceAndAdd) return TwiceAndAdd(w, l);
        if (m == WM_DESTROY) PostQuitMessage(0);
        return DefWindowProc(self, m, w, l);
    };
    TestWindow mine(twiceAndAdd);
    std::atomic<WindowId> theirs{0};
    std::atomic<bool> go{false};
    std::atomic<int64_t> theirAnswer{0};
    std::atomic<bool> theirSendOk{false};
    std::thread other([&] {
        theirs = CreateWindow("KxTestWindow", "", twiceAndAdd);
        while (!go) std::this_thread::yield();
        // Neither thread runs its loop: each is inside its send when the other's arrives.
        int64_t answer = 0;
        theirSendOk = SendMessageTimeout(mine.id(), kTwiceAndAdd, 5, 0, 20000, &answer);
        theirAnswer = answer;
        RunMessageLoop();
    });
    while (theirs == 0) std::this_thread::yield();
    // Released only once the other window exists, so both sends start close together.
    go = true;
    int64_t myAnswer = 0;
    EXPECT_TRUE(SendMessageTimeout(theirs, kTwiceAndAdd, 7, 0, 20000, &myAnswer));
    EXPECT_EQ(myAnswer, 14);
    // This send may be answered before the other thread's arrives, so the queue must keep running
    // until that one is answered too. The expected answer is 5 * 2 + 0 = 10, so 0 can mean "not
    // yet".
    PumpUntil([&] { return theirAnswer != 0; });
    PostMessage(theirs, WM_CLOSE, 0, 0);
    other.join();
    EXPECT_TRUE(theirSendOk);
    EXPECT_EQ(theirAnswer, 10);
}

}  // namespace
}  // namespace platform
