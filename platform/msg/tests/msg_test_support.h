// What the message tests share: a runtime folder of the test process's own (made before the
// first message call, inherited by its peers), the peer process, and a way to run the queue.
#pragma once

#include "platform/msg/msg.h"
#include "platform/msg/tests/msg_test_peer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace platform::msg_test {

class PrivateRuntimeFolder {
public:
    PrivateRuntimeFolder() {
        char pattern[] = "/tmp/kx-msg-XXXXXX";
        if (mkdtemp(pattern)) path_ = pattern;
        setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
    }
    ~PrivateRuntimeFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

inline PrivateRuntimeFolder gRuntimeFolder;

inline int64_t ElapsedMs(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
}

// msg_test_peer run with `args`; its output is read line by line. Killed when it goes out of scope.
class Peer {
public:
    explicit Peer(const std::vector<std::string>& args) {
        int pipeFds[2];
        if (pipe2(pipeFds, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        std::vector<std::string> all{KX_MSG_PEER};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, KX_MSG_PEER, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(pipeFds[1]);
        out_ = pipeFds[0];
    }
    ~Peer() {
        Kill(SIGKILL);
        Wait();
        if (out_ >= 0) close(out_);
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    static Peer Serving(const std::string& className, const std::string& caption, int number = 0) {
        return Peer({"serve", className, caption, std::to_string(number)});
    }

    // The next line the peer printed, without its newline; empty when none came in time.
    std::string ReadLine(int timeoutMs = 20000) {
        auto start = std::chrono::steady_clock::now();
        for (;;) {
            size_t newline = buffer_.find('\n');
            if (newline != std::string::npos) {
                std::string line = buffer_.substr(0, newline);
                buffer_.erase(0, newline + 1);
                return line;
            }
            int left = timeoutMs - static_cast<int>(ElapsedMs(start));
            pollfd p{out_, POLLIN, 0};
            if (left <= 0 || poll(&p, 1, left) <= 0) return {};
            char chunk[256];
            ssize_t n = read(out_, chunk, sizeof chunk);
            if (n <= 0) return {};
            buffer_.append(chunk, static_cast<size_t>(n));
        }
    }

    // The id a serving peer printed.
    WindowId ReadWindow() {
        std::string line = ReadLine();
        return line.rfind("window ", 0) == 0 ? static_cast<WindowId>(std::stoul(line.substr(7))) : 0;
    }

    // Posts kHang to the peer's window and waits until the peer has stopped.
    bool Hang(WindowId window) { return PostMessage(window, kHang, 0, 0) && ReadLine() == "hung"; }

    void Kill(int signal) {
        if (pid_ > 0 && !exited_) kill(pid_, signal);
    }

    // The exit status, -1 when the peer did not end normally.
    int Wait() {
        if (pid_ <= 0) return -1;
        if (!exited_) {
            waitpid(pid_, &status_, 0);
            exited_ = true;
        }
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    }

    pid_t pid() const { return pid_; }

    Peer(Peer&& other) noexcept
        : pid_(std::exchange(other.pid_, -1)), out_(std::exchange(other.out_, -1)), exited_(other.exited_),
          status_(other.status_), buffer_(std::move(other.buffer_)) {}

private:
    pid_t pid_ = -1;
    int out_ = -1;
    bool exited_ = false;
    int status_ = 0;
    std::string buffer_;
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
