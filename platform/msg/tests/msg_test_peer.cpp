// The other process of the message tests. Modes:
//   serve <class> <caption> <number>   creates a window, prints "window <id>", runs its loop
//   register <name>...                 prints "id <n>" for each name
//   post <window> <count> <sender>     posts kCount messages 0..count-1, prints "done"
#include "platform/msg/tests/msg_test_peer.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

using namespace platform;
using namespace platform::msg_test;

namespace {

// The procedure captures broadcast and tally by reference; that holds because the loop runs inside
// this same call, so both outlive every message.
int Serve(const char* className, const char* caption, int number) {
    const uint32_t broadcast = RegisterWindowMessage(kBroadcastName);
    SequenceTally tally;
    WindowId window = CreateWindow(className, caption, [&](WindowId self, uint32_t message, uint64_t wParam,
                                                           int64_t lParam) -> int64_t {
        // The number is known only at run time, so it cannot be a case label. A peer numbered 7
        // answers 1007.
        if (message == broadcast) return 1000 + number;
        switch (message) {
        case kTwiceAndAdd: return TwiceAndAdd(wParam, lParam);
        case kHang:
            std::printf("hung\n");
            // Standard output to a pipe is buffered, and this process never gets back to a point
            // where it would be flushed.
            std::fflush(stdout);
            // pause() returns after a handled signal, hence the loop; only a signal that ends the
            // process gets out.
            for (;;) pause();
        case kCount: tally.Take(wParam, lParam); return 0;
        case kReport:
            // The tally is never reset, so reports carry running totals: after two batches of 100
            // in order, 200 and 1.
            PostMessage(static_cast<WindowId>(wParam), kReportBack, tally.counted, tally.outOfOrder ? 0 : 1);
            return 0;
        case kSendBack: {
            int64_t answer = 0;
            // A send made while still answering one. With lParam 5 the far window answers 5 * 2 +
            // 1 = 11 and this returns 12; -1 stands for a failed inner send.
            if (!SendMessageTimeout(static_cast<WindowId>(wParam), kTwiceAndAdd, static_cast<uint64_t>(lParam), 1,
                                    10000, &answer))
                return -1;
            return answer + 1;
        }
        case WM_DESTROY: PostQuitMessage(0); return 0;
        default: return DefWindowProc(self, message, wParam, lParam);
        }
    });
    if (window == 0) {
        std::printf("error %s\n", MessageErrorText(LastMessageError()));
        return 1;
    }
    std::printf("window %u\n", window);
    // The parent waits for this line before it uses the window, so it must leave the buffer before
    // the loop blocks.
    std::fflush(stdout);
    return RunMessageLoop();
}

int Register(int count, char** names) {
    // A name that cannot be registered prints "id 0", so output lines still match the names one to
    // one.
    for (int i = 0; i < count; ++i) std::printf("id %u\n", RegisterWindowMessage(names[i]));
    return 0;
}

// Retries while the receiver's queue is full, as a sender that must not lose a message does.
int Post(WindowId window, int count, uint64_t sender) {
    for (int i = 0; i < count; ++i) {
        // The same i is tried again until accepted, so the receiver sees no gap in the sequence.
        // An error other than a full queue ends the run with exit code 1.
        while (!PostMessage(window, kCount, sender, i)) {
            if (LastMessageError() != MessageError::kQueueFull) {
                std::printf("failed %s\n", MessageErrorText(LastMessageError()));
                return 1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    std::printf("done\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    // Five counts the program name, the mode and three arguments.
    if (mode == "serve" && argc == 5) return Serve(argv[2], argv[3], std::atoi(argv[4]));
    if (mode == "register") return Register(argc - 2, argv + 2);
    if (mode == "post" && argc == 5)
        return Post(static_cast<WindowId>(std::strtoul(argv[2], nullptr, 10)), std::atoi(argv[3]),
                    std::strtoull(argv[4], nullptr, 10));
    std::fprintf(stderr, "usage: msg_test_peer serve|register|post ...\n");
    return 2;
}
