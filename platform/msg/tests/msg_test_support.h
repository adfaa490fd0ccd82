// What the message tests share: a runtime folder of the test process's own (made before the
// first message call, inherited by its peers), the peer process, and a way to run the queue.
#pragma once

#include "platform/msg/msg.h"
#include "platform/msg/tests/msg_test_peer.h"
#include "platform/testing/test_env.h"

#include <poll.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace platform::msg_test {

// One runtime folder for the whole test process, not one per test: a thread's queue, once
// opened, lives in it until the thread ends.
class ProcessRuntimeFolder {
public:
    ProcessRuntimeFolder() { setenv("XDG_RUNTIME_DIR", folder_.path().c_str(), 1); }
    const std::string& path() const { return folder_.path(); }

private:
    testing::TempFolder folder_;
};

inline ProcessRuntimeFolder gRuntimeFolder;

inline int64_t ElapsedMs(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
}

// msg_test_peer run with `args`; killed when it goes out of scope.
class Peer {
public:
    explicit Peer(const std::vector<std::string>& args) : child_(WithProgram(args)) {}

    static Peer Serving(const std::string& className, const std::string& caption, int number = 0) {
        return Peer({"serve", className, caption, std::to_string(number)});
    }

    // The next line the peer printed; empty when none came in time.
    std::string ReadLine(int timeoutMs = 20000) { return child_.ReadLine(timeoutMs).value_or(""); }

    // The id a serving peer printed.
    WindowId ReadWindow() {
        std::string line = ReadLine();
        return line.rfind("window ", 0) == 0 ? static_cast<WindowId>(std::stoul(line.substr(7))) : 0;
    }

    // Posts kHang to the peer's window and waits until the peer has stopped.
    bool Hang(WindowId window) { return PostMessage(window, kHang, 0, 0) && ReadLine() == "hung"; }

    void Kill(int signal) { child_.Kill(signal); }
    int Wait() { return child_.Wait(); }  // the exit code, 128 + the signal that ended it
    pid_t pid() const { return child_.pid(); }

private:
    static std::vector<std::string> WithProgram(std::vector<std::string> args) {
        args.insert(args.begin(), KX_MSG_PEER);
        return args;
    }

    testing::Child child_;
};

// Runs the calling thread's queue until `done()` holds or `timeoutMs` has passed.
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
    auto start = std::chrono::steady_clock::now();
    while (!done()) {
        Msg msg;
        while (PeekMessage(&msg)) {
            DispatchMessage(msg);
            if (done()) return true;
        }
        if (ElapsedMs(start) > timeoutMs) return false;
        pollfd p{MessageQueueFd(), POLLIN, 0};
        int wait = MessageQueueTimeoutMs();
        poll(&p, 1, wait < 0 || wait > 50 ? 50 : wait);
    }
    return true;
}

// A window of the calling thread whose procedure is `proc` for as long as the object lives.
class TestWindow {
public:
    explicit TestWindow(WindowProc proc, std::string className = "KxTestWindow", std::string caption = "Test")
        : id_(CreateWindow(className, caption, std::move(proc))) {}
    ~TestWindow() {
        if (IsWindow(id_)) DestroyWindow(id_);
    }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;
    WindowId id() const { return id_; }

private:
    WindowId id_;
};

}  // namespace platform::msg_test
