/*
 * Starts child processes, tracks their end, and searches /proc for a running program. A Process
 * holds at most one child: Start lets an earlier one go, and Running, Wait and End learn of the
 * end through Collect, which reaps the child and keeps its exit code. Detach passes a child that
 * still runs to a background thread for reaping. A child's id is used for signals only while it is
 * unreaped, since afterwards the system may give it to another process.
 */
#include "platform/process/process.h"

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace platform {
namespace {

std::string_view FileTitle(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Our program names are ASCII; the system compares them without regard to case.
std::string AsciiUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

// An exit with 3 gives 3; an end by SIGKILL (9) gives 137.
int ExitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

// The executable of a process, as /proc names it; a file replaced on disk (an update) still counts.
std::string ExecutableOf(const std::string& procEntry) {
    char target[PATH_MAX];
    const ssize_t n = readlink((procEntry + "/exe").c_str(), target, sizeof target - 1);
    // readlink adds no terminating zero, so the length is needed below. Failure, as for a process
    // we may not inspect, gives an empty path.
    if (n <= 0) return {};
    std::string path(target, static_cast<size_t>(n));
    constexpr std::string_view kDeleted = " (deleted)";
    if (path.size() > kDeleted.size() && path.compare(path.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0)
        path.resize(path.size() - kDeleted.size());
    return path;
}

}  // namespace

Process::~Process() { Detach(); }

Process::Process(Process&& other) noexcept
    : pid_(other.pid_), pidFd_(other.pidFd_), ended_(other.ended_), exitCode_(other.exitCode_) {
    // The source must forget the child, or its destructor would close the descriptor and detach a
    // child that now belongs here.
    other.pid_ = -1;
    other.pidFd_ = -1;
}

Process& Process::operator=(Process&& other) noexcept {
    // Assigning an object to itself would otherwise detach its own child.
    if (this != &other) {
        Detach();
        pid_ = other.pid_;
        pidFd_ = other.pidFd_;
        ended_ = other.ended_;
        exitCode_ = other.exitCode_;
        other.pid_ = -1;
        other.pidFd_ = -1;
    }
    return *this;
}

int Process::Start(const std::vector<std::string>& argv) {
    // Happens before the arguments are checked, so an earlier child is let go even when this start
    // fails.
    Detach();
    if (argv.empty() || argv[0].empty()) return EINVAL;
    std::vector<char*> args;
    // The pointers borrow the strings of argv, which outlive the spawn call.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Runs in the child only: descriptors from 3 upwards are closed there, whether or not they are
    // marked close-on-exec.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The child starts clean of this process's signal mask and ignored signals.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    // Ignored signals would stay ignored across exec, so a child could miss a SIGTERM sent by End.
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    const bool search = argv[0].find('/') == std::string::npos;
    const int result = search ? posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ)
                              : posix_spawn(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) return result;
    pid_ = pid;
    ended_ = false;
    exitCode_ = 0;
    // The child is not collected yet, so its id cannot have gone to another process.
    pidFd_ = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    // A failed pidfd_open leaves -1 and is no failed start: Wait then polls with short sleeps.
    return 0;
}

// True means there is nothing left to wait for, also when no child was started. False comes only
// with WNOHANG while the child runs. Once ended_ is set, waitpid isn't called again.
bool Process::Collect(int options) {
    if (pid_ <= 0) return true;
    if (ended_) return true;
    int status = 0;
    pid_t r;
    do {
        r = waitpid(pid_, &status, options);
    } while (r < 0 && errno == EINTR);
    if (r == 0) return false;
    ended_ = true;
    // If waitpid fails, for instance because the child was already reaped elsewhere, it counts as
    // ended with code -1.
    exitCode_ = r == pid_ ? ExitCodeOf(status) : -1;
    return true;
}

bool Process::Running() { return pid_ > 0 && !Collect(WNOHANG); }

bool Process::Wait(int timeoutMs, int* exitCode) {
    if (pid_ <= 0) return false;
    if (timeoutMs == kWaitForever) {
        Collect(0);
    } else if (!Collect(WNOHANG)) {
        using Clock = std::chrono::steady_clock;
        // Fixed once, so that early wake-ups don't lengthen the wait.
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            // With a time-out of 0 the child has been polled once above, and this returns at once.
            if (left <= 0) return false;
            if (pidFd_ >= 0) {
                struct pollfd p {pidFd_, POLLIN, 0};
                // A pidfd becomes readable when its process ends, so this wakes promptly. A
                // time-out or a signal merely leads to another round.
                poll(&p, 1, static_cast<int>(left));
            } else {
                // Sleeps of at most 10 ms bound how late the end is noticed.
                std::this_thread::sleep_for(std::chrono::milliseconds(std::min<long long>(left, 10)));
            }
            if (Collect(WNOHANG)) break;
        }
    }
    if (exitCode) *exitCode = exitCode_;
    return true;
}

void Process::End(int graceMs) {
    // If the child has already ended, this reaps it and no signal is sent.
    if (pid_ <= 0 || Collect(WNOHANG)) return;
    kill(pid_, SIGTERM);
    if (Wait(graceMs)) return;
    // The failed Wait left the child unreaped, so the id still names it. SIGKILL can't be caught
    // or ignored.
    kill(pid_, SIGKILL);
    Wait(kWaitForever);
}

void Process::Detach() {
    if (pid_ > 0 && !Collect(WNOHANG)) {
        // The thread gets a copy of the id, because this object may be destroyed or reused before
        // the child ends.
        const pid_t pid = pid_;
        std::thread([pid] {
            int status;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    }
    Close();
}

// Drops the descriptor and the id without touching the child. exitCode_ keeps its value until the
// next Start.
void Process::Close() {
    if (pidFd_ >= 0) close(pidFd_);
    pidFd_ = -1;
    pid_ = -1;
    ended_ = false;
}

int StartDetached(const std::vector<std::string>& argv, pid_t* pid) {
    Process process;
    const int result = process.Start(argv);
    // Read before Detach, which resets the id to -1. After a failed start the caller gets -1 as
    // well.
    if (pid) *pid = process.pid();
    process.Detach();
    return result;
}

pid_t FindRunningProgram(std::string_view program, bool skipSelf) {
    const std::string wanted = AsciiUpper(FileTitle(program));
    // A path ending in a slash has no file name, so nothing can match.
    if (wanted.empty()) return 0;
    const pid_t self = getpid();
    DIR* proc = opendir("/proc");
    if (!proc) return 0;
    pid_t found = 0;
    while (struct dirent* entry = readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        // /proc also holds names that aren't processes: "self" converts to 0, and a name with
        // anything after its digits fails the test on end.
        if (pid <= 0 || *end != '\0' || (skipSelf && pid == self)) continue;
        const std::string path = std::string("/proc/") + entry->d_name;
        struct stat st {};
        // stat also fails when the process has ended since the folder was listed; it is simply
        // passed over.
        if (stat(path.c_str(), &st) != 0 || st.st_uid != geteuid()) continue;
        const std::string exe = ExecutableOf(path);
        if (!exe.empty() && AsciiUpper(FileTitle(exe)) == wanted) {
            found = static_cast<pid_t>(pid);
            break;
        }
    }
    closedir(proc);
    return found;
}

int WindowsErrorCode(int errnoValue) {
    struct Mapping { int errnoValue; int windowsCode; };
    static constexpr Mapping kMap[] = {
        {0, 0},       {ENOENT, 2},  {ENOTDIR, 3},       {ELOOP, 3},   {EACCES, 5},
        {EPERM, 5},   {ENOMEM, 8},  {EAGAIN, 8},        {E2BIG, 8},   {ENOEXEC, 193},
        {ENAMETOOLONG, 206}, {ENOSPC, 112}, {EDQUOT, 112}, {EROFS, 19},
    };
    for (const Mapping& m : kMap)
        if (m.errnoValue == errnoValue) return m.windowsCode;
    // Also the result for EINVAL, which Start returns for an empty argument vector.
    return 31;
}

}  // namespace platform
