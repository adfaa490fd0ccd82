/*
 * Runs a command to its end and collects what it writes. RunCommand calls the installed runner if
 * there is one, else RunReal, which spawns the command with a pipe for each output, reads both,
 * then reaps it. One deadline covers reading and reaping. The runner sits in a single slot guarded
 * by a lock.
 */
#include "platform/process/run_command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <mutex>

extern char** environ;

namespace platform {
namespace {

struct RunnerSlot {
    std::mutex lock;
    CommandRunner runner;
};

RunnerSlot& Slot() {
    // Built on first use, so it is ready even for a call made while other static objects are still
    // being set up.
    static RunnerSlot slot;
    return slot;
}

// Owns both ends of a pipe, so the early returns in RunReal close them without further code.
class Pipe {
public:
    Pipe() {
        // The child's copies made by dup2 don't inherit O_CLOEXEC and survive exec as its outputs;
        // the originals don't.
        if (pipe2(fds_, O_CLOEXEC) != 0) fds_[0] = fds_[1] = -1;
    }
    ~Pipe() {
        CloseRead();
        CloseWrite();
    }
    bool ok() const { return fds_[0] >= 0; }
    int read() const { return fds_[0]; }
    int write() const { return fds_[1]; }
    void CloseRead() { Close(0); }
    void CloseWrite() { Close(1); }

private:
    void Close(int i) {
        if (fds_[i] >= 0) close(fds_[i]);
        // Marks the end as closed, so the destructor doesn't close a number that may meanwhile
        // belong to another file.
        fds_[i] = -1;
    }
    int fds_[2];
};

int ExitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

// Needs a non-empty argv[0], which RunReal checks. Returns 0 or a positive errno; RunReal turns
// the sign.
int Spawn(const std::vector<std::string>& argv, Pipe& out, Pipe& err, pid_t* pid) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A command that asks for input sees the end of file at once instead of waiting for it.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out.write(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.write(), STDERR_FILENO);
    // Must come after the dup2 actions: file actions run in order, and this one closes the pipes'
    // original descriptors.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const bool search = argv[0].find('/') == std::string::npos;
    const int result = search ? posix_spawnp(pid, args[0], &actions, &attributes, args.data(), environ)
                              : posix_spawn(pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return result;
}

int RunReal(const std::vector<std::string>& argv, CommandOutput* output, int timeoutMs) {
    if (argv.empty() || argv[0].empty()) return -EINVAL;
    Pipe out, err;
    if (!out.ok() || !err.ok()) return -EMFILE;
    pid_t pid = -1;
    if (int result = Spawn(argv, out, err, &pid); result != 0) return -result;
    // While this process held a write end, the pipes would never report end of file, and the loop
    // would run to the deadline.
    out.CloseWrite();
    err.CloseWrite();

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string text[2];
    int open = 2;
    // Both are watched together: reading one to its end first could block a command that has
    // filled the other pipe.
    struct pollfd fds[2] = {{out.read(), POLLIN, 0}, {err.read(), POLLIN, 0}};
    bool timedOut = false;
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        const int n = poll(fds, 2, static_cast<int>(left));
        if (n < 0 && errno == EINTR) continue;
        // Nothing to read yet; the next round checks the deadline.
        if (n <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            // A hang-up is read as well, since data may still be in the pipe. Only a read of 0 or
            // a real error finishes the stream.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[4096];
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                text[i].append(buffer, static_cast<size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                // poll skips negative descriptors, so a finished stream no longer wakes it. The
                // Pipe still closes the real one.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    // Its output closed, the command may still run: it gets the rest of its time to end.
    if (timedOut) kill(pid, SIGKILL);
    int status = 0;
    for (;;) {
        // Doesn't block, so that the deadline can still be enforced on a command that closed its
        // outputs but runs on.
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR)) break;
        if (r == 0 && !timedOut && Clock::now() >= deadline) {
            // Set before the kill so that it is sent only once; the loop then goes on until the
            // command is reaped.
            timedOut = true;
            kill(pid, SIGKILL);
        }
        // With no descriptors, poll is just a pause of 5 ms between checks.
        if (r == 0) poll(nullptr, 0, 5);
    }
    // Filled after a time-out too, with whatever had been read by then.
    if (output) {
        output->out = std::move(text[0]);
        output->err = std::move(text[1]);
    }
    // A time-out takes precedence over the exit code, which would otherwise be 137 after the
    // SIGKILL.
    return timedOut ? -ETIMEDOUT : ExitCodeOf(status);
}

}  // namespace

int RunCommand(const std::vector<std::string>& argv, CommandOutput* output, int timeoutMs) {
    CommandRunner runner;
    {
        // The runner is copied under the lock and called outside it, so it may itself call
        // RunCommand or SetCommandRunner without a deadlock.
        std::lock_guard guard(Slot().lock);
        runner = Slot().runner;
    }
    // The runner isn't told the time limit, so nothing here cuts it short.
    if (runner) return runner(argv, output);
    return RunReal(argv, output, timeoutMs);
}

void SetCommandRunner(CommandRunner runner) {
    std::lock_guard guard(Slot().lock);
    Slot().runner = std::move(runner);
}

}  // namespace platform
