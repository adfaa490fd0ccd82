#include "platform/msg/tests/msg_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

namespace platform {
namespace {

using namespace msg_test;

// A window of the test thread that answers kTwiceAndAdd and keeps what the peers report.
class Delivery : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(window_.id(), 0u); }

    int64_t Procedure(WindowId self, uint32_t message, uint64_t wParam, int64_t lParam) {
        switch (message) {
        case kTwiceAndAdd: return TwiceAndAdd(wParam, lParam);
        case kReportBack:
            reported_ = true;
            reportedCount_ = wParam;
            reportedInOrder_ = lParam == 1;
            return 0;
        case kCount: tally_.Take(wParam, lParam); return 0;
        default: return DefWindowProc(self, message, wParam, lParam);
        }
    }

    TestWindow window_{[this](WindowId w, uint32_t m, uint64_t wp, int64_t lp) { return Procedure(w, m, wp, lp); }};
    bool reported_ = false;
    uint64_t reportedCount_ = 0;
    bool reportedInOrder_ = false;
    SequenceTally tally_;
};

TEST_F(Delivery, SendCarriesFullWidthParametersAndTheAnswerBack) {
    Peer peer = Peer::Serving("KxPeer", "peer");
    WindowId target = peer.ReadWindow();
    ASSERT_NE(target, 0u);
    struct Case { uint64_t wParam; int64_t lParam; int64_t answer; };
    const Case cases[] = {
        {0, 0, 0},
        {0x1'0000'0001ull, -5, 0x2'0000'0002ll - 5},
        {0x7FFF'FFFF'FFFF'FFFFull, 1, -1},                  // wraps as the receiver computes it
        {21, INT64_MIN + 100, INT64_MIN + 142},
    };
    for (const Case& c : cases) {
        int64_t answer = 12345;
        ASSERT_TRUE(SendMessageTimeout(target, kTwiceAndAdd, c.wParam, c.lParam, 10000, &answer));
        EXPECT_EQ(answer, c.answer) << c.wParam;
    }
    EXPECT_EQ(SendMessage(target, kTwiceAndAdd, 4, 1), 9);
}

TEST_F(Delivery, SendToAWindowOfTheCallingThreadRunsItsProcedureAtOnce) {
    int64_t answer = 0;
    ASSERT_TRUE(SendMessageTimeout(window_.id(), kTwiceAndAdd, 20, 2, 0, &answer));
    EXPECT_EQ(answer, 42);
}

TEST_F(Delivery, SendToAnotherThreadsWindowWaitsForItsLoop) {
    std::atomic<WindowId> other{0};
    std::thread owner([&] {
        other = CreateWindow("KxTestWindow", "", [](WindowId self, uint32_t m, uint64_t w, int64_t l) -> int64_t {
            if (m == kTwiceAndAdd) return TwiceAndAdd(w, l);
            if (m == WM_DESTROY) PostQuitMessage(0);
            return DefWindowProc(self, m, w, l);
        });
        RunMessageLoop();
    });
    while (other == 0) std::this_thread::yield();
    int64_t answer = 0;
    EXPECT_TRUE(SendMessageTimeout(other, kTwiceAndAdd, 100, 1, 10000, &answer));
    EXPECT_EQ(answer, 201);
    PostMessage(other, WM_CLOSE, 0, 0);
    owner.join();
}

TEST_F(Delivery, SendToAHungReceiverTimesOut) {
    Peer peer = Peer::Serving("KxPeer", "peer");
    WindowId target = peer.ReadWindow();
    ASSERT_TRUE(peer.Hang(target));
    auto start = std::chrono::steady_clock::now();
    int64_t answer = 777;
    EXPECT_FALSE(SendMessageTimeout(target, kTwiceAndAdd, 1, 1, 300, &answer));
    EXPECT_EQ(LastMessageError(), MessageError::kTimedOut);
    EXPECT_GE(ElapsedMs(start), 290);
    EXPECT_EQ(answer, 777);  // never a made-up answer
    EXPECT_TRUE(IsWindow(target));
}

TEST_F(Delivery, SendToAKilledReceiverFailsWithoutAnAnswer) {
    Peer peer = Peer::Serving("KxPeer", "peer");
    WindowId target = peer.ReadWindow();
    peer.Kill(SIGKILL);
    peer.Wait();
    int64_t answer = 777;
    EXPECT_FALSE(SendMessageTimeout(target, kTwiceAndAdd, 1, 1, 60000, &answer));
    EXPECT_EQ(LastMessageError(), MessageError::kNoWindow);
    EXPECT_EQ(answer, 777);
}

TEST_F(Delivery, AReceiverThatDiesWhileHandlingTheSendFailsIt) {
    Peer peer = Peer::Serving("KxPeer", "peer");
    WindowId target = peer.ReadWindow();
    std::thread killer([&] {
        if (peer.ReadLine() == "hung") peer.Kill(SIGKILL);
    });
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(SendMessageTimeout(target, kHang, 0, 0, 30000));
    EXPECT_EQ(LastMessageError(), MessageError::kNoWindow);
    EXPECT_LT(ElapsedMs(start), 30000);
    killer.join();
}

TEST_F(Delivery, PostsReachAnotherProcessInOrder) {
    Peer peer = Peer::Serving("KxPeer", "peer");
    WindowId target = peer.ReadWindow();
    constexpr int kPosts = 150;  // fits the connection's buffer even if the peer is slow to read
    for (int i = 0; i < kPosts; ++i) ASSERT_TRUE(PostMessage(target, kCount, 1, i)) << i;
    ASSERT_TRUE(PostMessage(target, kReport, window_.id(), 0));
    ASSERT_TRUE(PumpUntil([&] { return reported_; }));
    EXPECT_EQ(reportedCount_, static_cast<uint64_t>(kPosts));
    EXPECT_TRUE(reportedInOrder_);
}

TEST_F(Delivery, PostsFromAnotherProcessArriveInOrder) {
    Peer sender({"post", std::to_string(window_.id()), "3000", "9"});
    ASSERT_TRUE(PumpUntil([&] { return tally_.counted == 3000; }));
    EXPECT_EQ(sender.ReadLine(), "done");
    EXPECT_FALSE(tally_.outOfOrder);
    EXPECT_EQ(tally_.nextOfSender.size(), 1u);
}

TEST_F(Delivery, AWaitingSenderAnswersWhatIsSentToItMeanwhile) {
    Peer peer = Peer::Serving("KxPeer", "peer");
    WindowId target = peer.ReadWindow();
    int64_t answer = 0;
    // The peer sends back to us before it answers; we are inside our own send all the while.
    ASSERT_TRUE(SendMessageTimeout(target, kSendBack, window_.id(), 10, 20000, &answer));
    EXPECT_EQ(answer, 10 * 2 + 1 + 1);
}

TEST_F(Delivery, PostsToAReceiverThatStoppedTakingThemFailInsteadOfBlocking) {
    Peer peer = Peer::Serving("KxPeer", "peer");
    WindowId target = peer.ReadWindow();
    ASSERT_TRUE(peer.Hang(target));
    int posted = 0;
    while (posted < 1000000 && PostMessage(target, kCount, 1, posted)) ++posted;
    EXPECT_LT(posted, 1000000);
    EXPECT_EQ(LastMessageError(), MessageError::kQueueFull);
}

TEST_F(Delivery, BroadcastWaitsForHungWindowsOnlyOnce) {
    const uint32_t broadcast = RegisterWindowMessage(kBroadcastName);
    ASSERT_NE(broadcast, 0u);
    int ownCalls = 0;
    TestWindow own([&](WindowId self, uint32_t m, uint64_t w, int64_t l) -> int64_t {
        if (m == broadcast) return ++ownCalls;
        return DefWindowProc(self, m, w, l);
    });
    Peer answering1 = Peer::Serving("KxPeer", "a", 1);
    Peer answering2 = Peer::Serving("KxPeer", "b", 2);
    Peer hung1 = Peer::Serving("KxPeer", "c", 3);
    Peer hung2 = Peer::Serving("KxPeer", "d", 4);
    for (Peer* p : {&answering1, &answering2}) ASSERT_NE(p->ReadWindow(), 0u);
    for (Peer* p : {&hung1, &hung2}) ASSERT_TRUE(p->Hang(p->ReadWindow()));

    auto start = std::chrono::steady_clock::now();
    BroadcastResult result = BroadcastMessage(broadcast, 0, 0, 500);
    int64_t elapsed = ElapsedMs(start);
    EXPECT_EQ(result.windows, 6);  // the fixture's window, ours, four peers
    EXPECT_EQ(result.answered, 4);
    EXPECT_EQ(ownCalls, 1);
    EXPECT_GE(elapsed, 490);
    EXPECT_LT(elapsed, 1000);  // waiting for each hung window in turn would take 1000
}

TEST_F(Delivery, ForegroundRequestReachesTheWindowAsActivation) {
    std::vector<uint64_t> activations;
    TestWindow target([&](WindowId self, uint32_t m, uint64_t w, int64_t l) -> int64_t {
        if (m == WM_ACTIVATE) activations.push_back(w);
        return DefWindowProc(self, m, w, l);
    });
    ASSERT_TRUE(SetForegroundWindow(target.id()));
    ASSERT_TRUE(PumpUntil([&] { return !activations.empty(); }));
    EXPECT_EQ(activations, std::vector<uint64_t>{WA_ACTIVE});
}

}  // namespace
}  // namespace platform
