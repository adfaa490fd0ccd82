/*
 * Checks how windows are found across process borders: by class and caption, in order of age,
 * after a caption change and after their process was killed. The fixture starts a peer with one
 * window, waits for its id, and only then creates two windows here, so the peer's is the oldest
 * and the expected listings are fixed. The kill test also counts the files left in the runtime
 * folder.
 */
#include "platform/msg/tests/msg_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace platform {
namespace {

using namespace msg_test;

int64_t Ignore(WindowId window, uint32_t message, uint64_t wParam, int64_t lParam) {
    return DefWindowProc(window, message, wParam, lParam);
}

// Windows of this process and of a peer, as the programs of the suite name theirs.
class WindowSearch : public ::testing::Test {
protected:
    void SetUp() override {
        peerWindow_ = peer_.ReadWindow();
        // ReadWindow gives 0 when the peer printed no window line, and no test makes sense without
        // that window.
        ASSERT_NE(peerWindow_, 0u);
        line1_ = CreateWindow("MovraFaxDrvMOI", "Line 01: MovraEngine", Ignore);
        line2_ = CreateWindow("MovraFaxDrvMOI", "Line 02: MovraEngine", Ignore);
    }
    void TearDown() override {
        // The runtime folder is shared by the whole test process, so a window left over would turn
        // up in the next test's listing.
        DestroyWindow(line1_);
        DestroyWindow(line2_);
    }

    Peer peer_ = Peer::Serving("TKXForm1", "Movra Fax & Voice - Main");
    WindowId line1_ = 0;
    WindowId line2_ = 0;
    WindowId peerWindow_ = 0;
};

TEST_F(WindowSearch, FindsByExactClassAndCaptionPrefix) {
    // The enumerators index windows[] below, so the two must keep the same order. The table cannot
    // hold ids directly in a readable way, and kNone picks the 0 that FindWindow returns for no
    // match.
    enum Expected { kNone, kLine1, kLine2, kPeer };
    struct Case {
        const char* className;
        const char* prefix;
        Expected expected;
    };
    const Case cases[] = {
        {"MovraFaxDrvMOI", "", kLine1},
        {"MovraFaxDrvMOI", "Line 02:", kLine2},
        {"MovraFaxDrvMOI", "Line 03:", kNone},
        {"movrafaxdrvmoi", "", kNone},  // class names compare with case
        {"MovraFaxDrv", "", kNone},     // and whole
        {"TKXForm1", "Movra Fax & Voice", kPeer},
        {"TKXForm1", "movra fax", kNone},  // captions compare with case
        {"TKXForm1", "Movra Fax & Voice - Main and more", kNone},
    };
    const WindowId windows[] = {0, line1_, line2_, peerWindow_};
    for (const Case& c : cases) {
        // An empty prefix fits both lines, and the older one, line1_, is expected.
        EXPECT_EQ(FindWindow(c.className, c.prefix), windows[c.expected]) << c.className << " / " << c.prefix;
    }
}

TEST_F(WindowSearch, ListsEveryMatchOldestFirst) {
    EXPECT_EQ(FindWindows("MovraFaxDrvMOI", "Line"), (std::vector<WindowId>{line1_, line2_}));
    std::vector<WindowInfo> all;
    EnumWindows([&](const WindowInfo& info) {
        all.push_back(info);
        return true;
    });
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].window, peerWindow_);
    EXPECT_EQ(all[0].processId, peer_.pid());
    EXPECT_EQ(all[0].className, "TKXForm1");
    EXPECT_EQ(all[0].caption, "Movra Fax & Voice - Main");
    EXPECT_EQ(all[1].window, line1_);
    EXPECT_EQ(all[1].processId, getpid());
}

TEST_F(WindowSearch, StopsWhenTheVisitorSaysSo) {
    int visited = 0;
    // The first call compares 1 < 2 and goes on, the second 2 < 2 and stops, so the third window
    // is not visited.
    EnumWindows([&](const WindowInfo&) { return ++visited < 2; });
    EXPECT_EQ(visited, 2);
}

TEST_F(WindowSearch, SeesACaptionChange) {
    ASSERT_TRUE(SetWindowText(line2_, "Line 05: MovraEngine"));
    EXPECT_EQ(FindWindow("MovraFaxDrvMOI", "Line 05:"), line2_);
    EXPECT_EQ(FindWindow("MovraFaxDrvMOI", "Line 02:"), 0u);
    // A window of another process can be found but not renamed.
    EXPECT_FALSE(SetWindowText(peerWindow_, "taken over"));
}

TEST_F(WindowSearch, ForgetsAndClearsAwayTheWindowsOfAKilledProcess) {
    // SIGKILL gives the peer no chance to remove its own files. Waiting makes sure it is gone
    // before the search.
    peer_.Kill(SIGKILL);
    peer_.Wait();
    EXPECT_EQ(FindWindow("TKXForm1"), 0u);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(gRuntimeFolder.path() + "/movrafax/windows")) {
        std::string name = entry.path().filename();
        // Counts window records, "w" plus eight characters, and queue files. Other files, such as
        // the table of registered messages, do not match.
        if ((name[0] == 'w' && name.size() == 9) || name[0] == 'q') ++files;
    }
    // Two records and the one queue (socket and lock) of this process remain.
    EXPECT_EQ(files, 4);
}

}  // namespace
}  // namespace platform
