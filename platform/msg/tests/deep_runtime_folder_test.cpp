// A runtime folder so deep that a queue's socket path passes what a socket address holds.
#include "platform/msg/tests/msg_test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/un.h>

#include <string>

namespace platform {
namespace {

using namespace msg_test;

// Made after the process's runtime folder, before the first message call.
struct DeepRuntimeFolder {
    DeepRuntimeFolder() {
        path = gRuntimeFolder.path();
        while (path.size() < 160) {
            path += "/a-folder-deep-down";
            mkdir(path.c_str(), 0700);
        }
        setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
    }
    std::string path;
};
DeepRuntimeFolder gDeepFolder;

TEST(DeepRuntimeFolder, WindowsOfTwoProcessesReachEachOther) {
    ASSERT_GT(gDeepFolder.path.size() + sizeof "/movrafax/windows/q0123456789abcdef", sizeof(sockaddr_un::sun_path));
    TestWindow window([](WindowId self, uint32_t message, uint64_t wParam, int64_t lParam) -> int64_t {
        return message == kTwiceAndAdd ? TwiceAndAdd(wParam, lParam) : DefWindowProc(self, message, wParam, lParam);
    });
    ASSERT_NE(window.id(), 0u);

    Peer peer = Peer::Serving("KxPeer", "peer");
    WindowId target = peer.ReadWindow();
    ASSERT_NE(target, 0u);
    int64_t answer = 0;
    ASSERT_TRUE(SendMessageTimeout(target, kTwiceAndAdd, 20, 2, 10000, &answer));
    EXPECT_EQ(answer, 42);
    // The peer sends back to our window before it answers.
    ASSERT_TRUE(SendMessageTimeout(target, kSendBack, window.id(), 10, 20000, &answer));
    EXPECT_EQ(answer, 10 * 2 + 1 + 1);
    EXPECT_EQ(FindWindow("KxPeer", "peer"), target);
}

}  // namespace
}  // namespace platform
