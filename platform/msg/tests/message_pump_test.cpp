/*
 * Runs a MessagePump inside a real Qt event loop and checks that window messages get through it:
 * posts from another thread and another process, timers, and sends that wait for an answer. Each
 * test creates its window on the thread that owns the application, arranges for the traffic to
 * start, and then blocks in Exec(). The loop ends through PostQuitMessage in a window procedure or
 * a direct QCoreApplication::exit, and the exit code tells the test which way it ended.
 */
#include "platform/msg/qt/message_pump.h"
#include "platform/msg/tests/msg_test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <thread>

namespace platform {
namespace {

using namespace msg_test;

class Pump : public ::testing::Test {
protected:
    // Runs before the first fixture is built, so the variable is set by the time app_ is
    // constructed.
    static void SetUpTestSuite() { setenv("QT_QPA_PLATFORM", "offscreen", 1); }
    // The Qt loop, ended by the test's quit or, should that never come, after a minute.
    int Exec() {
        // No test quits with -1, so a stalled pump shows as a wrong exit code instead of a hang.
        QTimer::singleShot(60000, [] { QCoreApplication::exit(-1); });
        return app_.exec();
    }

    // QCoreApplication keeps references to argc and argv, so these three must be declared before
    // app_ and outlive it.
    int argc_ = 1;
    char name_[16] = "pump_test";
    char* argv_[2] = {name_, nullptr};
    QCoreApplication app_{argc_, argv_};
    // Declared after app_, so the application exists when the pump is built and is still there
    // when the pump is destroyed.
    MessagePump pump_;
};

// A window that takes `message` with lParam 0, 1, 2, ... and quits with `exitCode` after `last`.
class CountingWindow {
public:
    CountingWindow(uint32_t message, int64_t last, int exitCode)
        : window_([=, this](WindowId self, uint32_t m, uint64_t w, int64_t l) -> int64_t {
              // Only the next expected lParam counts. With last = 499, the message carrying 499
              // raises taken to 500 and quits; a lost or reordered post leaves taken short, and
              // the loop runs into the timeout.
              if (m == message && l == taken && ++taken == last + 1) PostQuitMessage(exitCode);
              return DefWindowProc(self, m, w, l);
          }) {}
    WindowId id() const { return window_.id(); }
    int64_t taken = 0;

private:
    TestWindow window_;
};

TEST_F(Pump, DeliversPostsFromOtherThreadsAndEndsTheQtLoopOnQuit) {
    ASSERT_TRUE(pump_.IsRunning());
    CountingWindow window(WM_USER, 499, 9);
    std::thread sender([&] {
        for (int i = 0; i < 500; ++i) PostMessage(window.id(), WM_USER, 0, i);
    });
    EXPECT_EQ(Exec(), 9);
    sender.join();
    EXPECT_EQ(window.taken, 500);
}

TEST_F(Pump, RunsTimersSetFromOutsideAMessage) {
    int ticks = 0;
    TestWindow window([&](WindowId self, uint32_t m, uint64_t w, int64_t l) -> int64_t {
        if (m == WM_TIMER && ++ticks == 3) PostQuitMessage(4);
        return DefWindowProc(self, m, w, l);
    });
    // A Qt handler, not a window procedure, starts the timer: the pump must notice it.
    QTimer::singleShot(0, [&] { SetTimer(window.id(), 1, 20); });
    EXPECT_EQ(Exec(), 4);
    EXPECT_EQ(ticks, 3);
}

TEST_F(Pump, AnswersSendsFromAnotherThread) {
    TestWindow window([&](WindowId self, uint32_t m, uint64_t w, int64_t l) -> int64_t {
        if (m == kTwiceAndAdd) return TwiceAndAdd(w, l);
        return DefWindowProc(self, m, w, l);
    });
    std::atomic<int64_t> answer{0};
    std::thread sender([&] {
        int64_t result = 0;
        if (SendMessageTimeout(window.id(), kTwiceAndAdd, 8, 3, 20000, &result)) answer = result;
        // The functor is queued to the application object's thread, so it runs inside that
        // thread's loop even if the send finished before Exec() began.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
    });
    EXPECT_EQ(Exec(), 0);
    sender.join();
    // 8 * 2 + 3 = 19; a send that fails leaves the 0 it started with.
    EXPECT_EQ(answer, 19);
}

TEST_F(Pump, DeliversPostsFromAnotherProcess) {
    CountingWindow window(kCount, 99, 5);
    Peer sender({"post", std::to_string(window.id()), "100", "1"});
    EXPECT_EQ(Exec(), 5);
    EXPECT_EQ(window.taken, 100);
    EXPECT_EQ(sender.ReadLine(), "done");
}

}  // namespace
}  // namespace platform
