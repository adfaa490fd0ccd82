/*
 * Runs windows through creation, messages, ownership and destruction, first within one process and
 * then against a peer process that gets closed, stopped or killed. Several tests give the window a
 * procedure that records or counts the messages it receives, then compare the result exactly, so
 * one message too many fails as surely as one too few. Two tests expect FindWindow to find nothing
 * under the class name KxTestWindow, which others use as well, so a window left behind by one test
 * can make another fail.
 */
#include "platform/msg/tests/msg_test_support.h"

#include <gtest/gtest.h>

#include <thread>

namespace platform {
namespace {

using namespace msg_test;

int64_t Ignore(WindowId window, uint32_t message, uint64_t wParam, int64_t lParam) {
    return DefWindowProc(window, message, wParam, lParam);
}

TEST(Windows, ANewWindowHasItsIdClassAndCaption) {
    std::vector<uint32_t> seen;
    TestWindow window([&](WindowId self, uint32_t message, uint64_t w, int64_t l) {
        seen.push_back(message);
        return DefWindowProc(self, message, w, l);
    }, "MovraFaxDrvTray", "MovraFax Tray");
    ASSERT_NE(window.id(), 0u);
    EXPECT_TRUE(IsWindow(window.id()));
    EXPECT_EQ(GetClassName(window.id()), "MovraFaxDrvTray");
    EXPECT_EQ(GetWindowText(window.id()), "MovraFax Tray");
    EXPECT_EQ(seen, std::vector<uint32_t>{WM_CREATE});
}

TEST(Windows, IdsAreNeverHandedOutTwice) {
    std::vector<WindowId> ids;
    for (int i = 0; i < 20; ++i) {
        WindowId id = CreateWindow("KxTestWindow", "", Ignore);
        ASSERT_NE(id, 0u);
        ids.push_back(id);
        // Windows 0, 2, 4 and so on go while the loop is still creating, so an allocator that
        // reused freed ids would show up as a duplicate.
        if (i % 2 == 0) DestroyWindow(id);
    }
    std::vector<WindowId> sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());
    // Equal only if the ids came out in rising order, which is what lets a sort by id mean oldest
    // first.
    EXPECT_EQ(sorted, ids);
    // The even-numbered windows are already gone; for those DestroyWindow just returns false.
    for (WindowId id : ids) DestroyWindow(id);
}

TEST(Windows, AProcedureThatRefusesCreationLeavesNoWindow) {
    std::vector<uint32_t> seen;
    WindowId id = CreateWindow("KxTestWindow", "", [&](WindowId, uint32_t message, uint64_t, int64_t) -> int64_t {
        seen.push_back(message);
        // The -1 makes CreateWindow call DestroyWindow on the new window, hence the WM_DESTROY in
        // the list and no record left to find.
        return message == WM_CREATE ? -1 : 0;
    });
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(seen, (std::vector<uint32_t>{WM_CREATE, WM_DESTROY}));
    EXPECT_EQ(FindWindow("KxTestWindow"), 0u);
}

TEST(Windows, DestroyedWindowGetsWmDestroyAndNothingAfterIt) {
    std::vector<uint32_t> seen;
    WindowId id = CreateWindow("KxTestWindow", "", [&](WindowId self, uint32_t message, uint64_t w, int64_t l) {
        seen.push_back(message);
        if (message == WM_DESTROY) {
            // Still a window here: the record and the table entry are removed only after the
            // procedure returns from WM_DESTROY.
            EXPECT_TRUE(IsWindow(self));
        }
        return DefWindowProc(self, message, w, l);
    });
    // Still queued when the window is destroyed. The loop at the end drains the queue, and seen
    // must not gain a WM_USER from it.
    ASSERT_TRUE(PostMessage(id, WM_USER, 1, 2));
    ASSERT_TRUE(DestroyWindow(id));
    EXPECT_FALSE(IsWindow(id));
    EXPECT_FALSE(DestroyWindow(id));
    EXPECT_EQ(LastMessageError(), MessageError::kNoWindow);
    EXPECT_FALSE(PostMessage(id, WM_USER, 3, 4));

    Msg msg;
    while (PeekMessage(&msg)) DispatchMessage(msg);
    EXPECT_EQ(seen, (std::vector<uint32_t>{WM_CREATE, WM_DESTROY}));
}

TEST(Windows, CloseEndsTheLoopThroughDestroyAndQuit) {
    WindowId id = CreateWindow("KxTestWindow", "", [](WindowId self, uint32_t message, uint64_t w, int64_t l) {
        // The posted WM_CLOSE reaches DefWindowProc, which destroys the window; that sends
        // WM_DESTROY, and the 7 given here comes back from RunMessageLoop.
        if (message == WM_DESTROY) PostQuitMessage(7);
        return DefWindowProc(self, message, w, l);
    });
    ASSERT_TRUE(PostMessage(id, WM_CLOSE, 0, 0));
    EXPECT_EQ(RunMessageLoop(), 7);
    EXPECT_FALSE(IsWindow(id));
}

TEST(Windows, OnlyTheOwningThreadDestroysOrDispatches) {
    int calls = 0;
    TestWindow window([&](WindowId self, uint32_t message, uint64_t w, int64_t l) {
        ++calls;
        return DefWindowProc(self, message, w, l);
    });
    // Creation has already counted WM_CREATE.
    calls = 0;
    // Starts as true, so the check below passes only if the thread's call really returned false.
    bool destroyed = true;
    MessageError error = MessageError::kNone;
    std::thread other([&] {
        destroyed = DestroyWindow(window.id());
        error = LastMessageError();
        DispatchMessage(Msg{window.id(), WM_USER, 0, 0});
    });
    other.join();
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(error, MessageError::kNotOwner);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(IsWindow(window.id()));
}

TEST(Windows, WindowsEndWithTheThreadThatOwnsThem) {
    WindowId id = 0;
    std::thread owner([&] { id = CreateWindow("KxTestWindow", "", Ignore); });
    // Joining ends the owner and also makes its write to id visible to this thread.
    owner.join();
    ASSERT_NE(id, 0u);
    EXPECT_FALSE(IsWindow(id));
    EXPECT_FALSE(PostMessage(id, WM_USER, 0, 0));
    EXPECT_EQ(FindWindow("KxTestWindow"), 0u);
}

TEST(Windows, UserDataStaysWithTheWindow) {
    int context = 0;
    TestWindow window(Ignore);
    EXPECT_EQ(GetWindowUserData(window.id()), nullptr);
    ASSERT_TRUE(SetWindowUserData(window.id(), &context));
    EXPECT_EQ(GetWindowUserData(window.id()), &context);
}

TEST(Windows, ACaptionIsCutAtACharacterBoundary) {
    std::string caption;
    for (int i = 0; i < 600; ++i) caption += "Ж";  // two bytes each
    // The single-byte x puts the two-byte letters at odd offsets, so the 1024-byte limit falls
    // inside the letter at bytes 1023 and 1024. The cut steps back to 1023 = 1 + 511 * 2. Without
    // the x the limit would lie on a boundary and the test would show nothing.
    caption = "x" + caption;
    TestWindow window(Ignore, "KxTestWindow", caption);
    std::string kept = GetWindowText(window.id());
    EXPECT_EQ(kept.size(), 1023u);
    EXPECT_EQ(kept, caption.substr(0, 1023));
}

TEST(Windows, WindowOfAnotherProcessLivesUntilItIsClosed) {
    Peer peer = Peer::Serving("TKXForm1", "Movra Fax & Voice");
    WindowId id = peer.ReadWindow();
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(IsWindow(id));
    EXPECT_EQ(GetClassName(id), "TKXForm1");
    EXPECT_EQ(GetWindowText(id), "Movra Fax & Voice");
    ASSERT_TRUE(PostMessage(id, WM_CLOSE, 0, 0));
    EXPECT_EQ(peer.Wait(), 0);
    EXPECT_FALSE(IsWindow(id));
    EXPECT_FALSE(PostMessage(id, WM_USER, 0, 0));
    EXPECT_EQ(LastMessageError(), MessageError::kNoWindow);
}

TEST(Windows, AHungProcessKeepsItsWindowAndAKilledOneLosesIt) {
    Peer peer = Peer::Serving("MovraFaxDrvMOI", "MovraEngine");
    WindowId id = peer.ReadWindow();
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(peer.Hang(id));
    // A stopped process keeps its file locks, so its queue still counts as alive.
    peer.Kill(SIGSTOP);
    EXPECT_TRUE(IsWindow(id));
    peer.Kill(SIGKILL);
    // SIGKILL leaves no chance to clean up, so the record may stay on disk. Once the peer has
    // ended, the kernel has dropped its lock, and that alone makes the checks below fail the
    // window.
    peer.Wait();
    EXPECT_FALSE(IsWindow(id));
    EXPECT_EQ(GetWindowText(id), "");
    EXPECT_FALSE(PostMessage(id, WM_USER, 0, 0));
    EXPECT_EQ(LastMessageError(), MessageError::kNoWindow);
}

}  // namespace
}  // namespace platform
