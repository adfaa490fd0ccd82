// Test support shared by the platform tests: a private temporary folder, environment variables set
// for one test, and helper programs run as child processes whose output the test reads.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace platform::testing {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kx-test-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Sets (or, with nullopt, removes) an environment variable until the end of the scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) setenv(name_.c_str(), old_->c_str(), 1);
        else unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// A namespace of shared-memory names no other test process has had: process ids come round
// again, and a block left by an earlier process of another user could not be taken over.
inline std::string UniqueNamespace(const std::string& prefix) {
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::string name = prefix + std::to_string(getpid()) + "-";
    for (int i = 0; i < 8; ++i) name += kChars[random() % (sizeof kChars - 1)];
    return name;
}

// Removes the shared-memory blocks of a test namespace, which the processes of a test that were
// killed, or kept theirs to the end, leave behind.
inline void RemoveSharedObjects(const std::string& ns) {
    const std::string prefix = "movrafax." + ns;
    std::vector<std::filesystem::path> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
            (name[prefix.size()] == '.' || name[prefix.size()] == '+'))
            found.push_back(entry.path());
    }
    for (const auto& path : found) std::filesystem::remove(path, ec);
}

// The processes started in a test namespace, this one left out.
inline std::vector<pid_t> ProcessesOfNamespace(const std::string& ns) {
    const std::string mark = "KX_NAMESPACE=" + ns;
    std::vector<pid_t> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(name));
        if (pid == getpid()) continue;
        std::ifstream environment(entry.path() / "environ", std::ios::binary);
        std::string variable;
        while (std::getline(environment, variable, '\0'))
            if (variable == mark) {
                found.push_back(pid);
                break;
            }
    }
    return found;
}

// Ends what still runs in a test namespace (an engine a failed test never closed), which would
// hold the test's output open and keep the test runner waiting for it.
inline void EndNamespaceProcesses(const std::string& ns) {
    for (pid_t pid : ProcessesOfNamespace(ns)) kill(pid, SIGKILL);
}

// A private runtime folder and object namespace for one test, so that parallel test processes
// never share a lock or a shared-memory name. Service units an engine of the test installs go to
// a folder of the test's own, never into the system's (tests often run as root).
class IsolatedObjects {
public:
    IsolatedObjects()
        : name_(UniqueNamespace("t")),
          runtime_("XDG_RUNTIME_DIR", folder_.path()),
          namespace_("KX_NAMESPACE", name_),
          service_("KX_SERVICE_RUNTIME_DIR", std::nullopt),
          units_("KX_SYSTEMD_UNIT_DIR", folder_ / "systemd") {
        std::error_code ignored;
        std::filesystem::create_directory(folder_ / "systemd", ignored);
    }
    ~IsolatedObjects() {
        EndNamespaceProcesses(name_);
        RemoveSharedObjects(name_);
    }
    IsolatedObjects(const IsolatedObjects&) = delete;
    IsolatedObjects& operator=(const IsolatedObjects&) = delete;
    const TempFolder& folder() const { return folder_; }
    const std::string& objectNamespace() const { return name_; }

private:
    TempFolder folder_;
    std::string name_;
    ScopedEnv runtime_;
    ScopedEnv namespace_;
    ScopedEnv service_;
    ScopedEnv units_;
};

// Removes `folder` when the process exits, after every static destroyed later than this call:
// for folders that must outlive the test's own objects.
inline void RemoveAtExit(const std::string& folder) {
    static std::vector<std::string>* folders = [] {
        auto* list = new std::vector<std::string>;
        std::atexit([] {
            for (const std::string& f : *folders) {
                std::error_code ignored;
                std::filesystem::remove_all(f, ignored);
            }
        });
        return list;
    }();
    folders->push_back(folder);
}

// One such set for the whole test process, for code that keeps them for the process's life (the
// window layer of the desktop programs). Never destroyed: the layer may use it until the exit,
// after which its folder and its shared blocks go.
inline IsolatedObjects& ProcessObjects() {
    static IsolatedObjects* objects = [] {
        auto* made = new IsolatedObjects;
        RemoveAtExit(made->folder().path());
        std::atexit([] {
            EndNamespaceProcesses(objects->objectNamespace());
            RemoveSharedObjects(objects->objectNamespace());
        });
        return made;
    }();
    return *objects;
}

// A helper program run as a child, its standard output readable line by line.
class Child {
public:
    explicit Child(const std::vector<std::string>& argv) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        out_ = fds[0];
    }
    ~Child() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            Wait();
        }
        if (out_ >= 0) close(out_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // The next line the child writes, without its line feed; nullopt at its end or after the wait.
    std::optional<std::string> ReadLine(int timeoutMs = 60000) {
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            struct pollfd p {out_, POLLIN, 0};
            if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
            char c;
            if (read(out_, &c, 1) != 1) return std::nullopt;
            if (c == '\n') return line;
            line += c;
        }
    }

    // Waits for the child's end; its exit code, or 128 + the signal that ended it.
    int Wait() {
        int status = 0;
        if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_) return -1;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    void Kill(int signal = SIGKILL) {
        if (pid_ > 0) kill(pid_, signal);
    }

    // The child's end was collected elsewhere: nothing is left to end.
    void Collected() { pid_ = -1; }

private:
    pid_t pid_ = -1;
    int out_ = -1;
};

// Polls `condition` until it holds or `limit` has passed; whether it held at the end.
inline bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

// The child's exit code (128 + the signal when a signal ended it), or -1 when it is still
// running after `limit`.
inline int WaitForExit(Child& child, std::chrono::milliseconds limit) {
    int code = -1;
    WaitFor([&] {
        int status = 0;
        if (waitpid(child.pid(), &status, WNOHANG) != child.pid()) return false;
        code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return true;
    }, limit);
    return code;
}

// A stand-in for a program the code under test starts: it writes its arguments, one a line, to
// `log`, which appears whole, so a test that waits for it never reads half of it.
inline void WriteArgumentRecorder(const std::string& program, const std::string& log) {
    std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << log << ".part' && mv '"
                           << log << ".part' '" << log << "'\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
}

}  // namespace platform::testing
