#include "platform/lock/file_lock.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <optional>
#include <thread>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// Byte 0 of a lock file says whether its last holder let go properly: '1' while held, '0' after
// a release. Finding '1' on acquiring means the holder died with the lock.
constexpr char kHeldMark = '1';
constexpr char kReleasedMark = '0';

struct flock Range(short type, off_t offset, off_t length) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = offset;
    fl.l_len = length;
    return fl;
}

void SetError(int* error, int value) {
    if (error) *error = value;
}

void OnWaitTimer(int) {}

// The real-time signal that ends timed lock waits; 0 when the program already uses it for
// something else (then waits poll).
int WaitSignal() {
    static const int signal = [] {
        const int candidate = SIGRTMIN + 6;
        struct sigaction old {};
        if (sigaction(candidate, nullptr, &old) != 0 || (old.sa_handler != SIG_DFL && old.sa_handler != OnWaitTimer))
            return 0;
        struct sigaction action {};
        action.sa_handler = OnWaitTimer;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;  // no SA_RESTART: the signal must end the blocked fcntl
        return sigaction(candidate, &action, nullptr) == 0 ? candidate : 0;
    }();
    return signal;
}

// A timer that signals the calling thread when the wait is over, and every 10 ms after, so a
// signal that comes just before the thread blocks cannot leave it blocked.
class WaitTimer {
public:
    explicit WaitTimer(int timeoutMs) : deadline_(Clock::now() + std::chrono::milliseconds(timeoutMs)) {
        const int signal = WaitSignal();
        if (signal == 0) return;
        struct sigevent event {};
        event.sigev_notify = SIGEV_THREAD_ID;
        event.sigev_signo = signal;
        event._sigev_un._tid = gettid();
        if (timer_create(CLOCK_MONOTONIC, &event, &timer_) != 0) return;
        struct itimerspec when {};
        when.it_value.tv_sec = timeoutMs / 1000;
        when.it_value.tv_nsec = (timeoutMs % 1000) * 1000000L;
        when.it_interval.tv_nsec = 10 * 1000000L;
        sigset_t mask;
        sigemptyset(&mask);
        sigaddset(&mask, signal);
        pthread_sigmask(SIG_UNBLOCK, &mask, &savedMask_);
        if (timer_settime(timer_, 0, &when, nullptr) != 0) {
            timer_delete(timer_);
            pthread_sigmask(SIG_SETMASK, &savedMask_, nullptr);
            return;
        }
        armed_ = true;
    }
    ~WaitTimer() {
        if (!armed_) return;
        timer_delete(timer_);
        pthread_sigmask(SIG_SETMASK, &savedMask_, nullptr);
    }
    WaitTimer(const WaitTimer&) = delete;
    WaitTimer& operator=(const WaitTimer&) = delete;

    bool armed() const { return armed_; }
    bool expired() const { return Clock::now() >= deadline_; }

private:
    Clock::time_point deadline_;
    timer_t timer_{};
    sigset_t savedMask_{};
    bool armed_ = false;
};

// Without a timer signal: try again and again, starting fast.
LockResult PollLock(int fd, struct flock& fl, int timeoutMs, int* error) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    auto pause = std::chrono::microseconds(500);
    for (;;) {
        if (fcntl(fd, F_OFD_SETLK, &fl) == 0) return LockResult::kAcquired;
        if (errno != EAGAIN && errno != EACCES && errno != EINTR) {
            SetError(error, errno);
            return LockResult::kFailed;
        }
        const auto now = Clock::now();
        if (now >= deadline) return LockResult::kTimedOut;
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::microseconds(8000));
    }
}

}  // namespace

int OpenLockFile(const std::string& path, mode_t mode) {
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd >= 0) {
        // The umask must not narrow a lock file that other members of the service group share.
        if (fchmod(fd, mode) != 0) {
            int saved = errno;
            close(fd);
            errno = saved;
            return -1;
        }
        return fd;
    }
    if (errno != EEXIST) return -1;
    fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

LockResult LockFileRange(int fd, short type, off_t offset, off_t length, int timeoutMs, int* error) {
    struct flock fl = Range(type, offset, length);
    if (fcntl(fd, F_OFD_SETLK, &fl) == 0) return LockResult::kAcquired;
    if (errno != EAGAIN && errno != EACCES) {
        SetError(error, errno);
        return LockResult::kFailed;
    }
    if (timeoutMs == 0) return LockResult::kTimedOut;
    // Waiters block in the kernel's queue, which hands a freed lock on at once and fairly; a
    // timed wait is cut short by the thread's own timer signal.
    std::optional<WaitTimer> timer;
    if (timeoutMs > 0) {
        timer.emplace(timeoutMs);
        if (!timer->armed()) return PollLock(fd, fl, timeoutMs, error);
    }
    while (fcntl(fd, F_OFD_SETLKW, &fl) != 0) {
        if (errno != EINTR) {
            SetError(error, errno);
            return LockResult::kFailed;
        }
        if (timer && timer->expired()) return LockResult::kTimedOut;
    }
    return LockResult::kAcquired;
}

void UnlockFileRange(int fd, off_t offset, off_t length) {
    struct flock fl = Range(F_UNLCK, offset, length);
    fcntl(fd, F_OFD_SETLK, &fl);
}

bool FileRangeLockedByOthers(int fd, short type, off_t offset, off_t length) {
    struct flock fl = Range(type, offset, length);
    if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
    return fl.l_type != F_UNLCK;
}

FileLock::FileLock(FileLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        Release();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

LockResult FileLock::Acquire(const std::string& path, int timeoutMs, mode_t mode, int* error) {
    Release();
    int fd = OpenLockFile(path, mode);
    if (fd < 0) {
        SetError(error, errno);
        return LockResult::kFailed;
    }
    LockResult result = LockFileRange(fd, F_WRLCK, 0, 1, timeoutMs, error);
    if (result != LockResult::kAcquired) {
        close(fd);
        return result;
    }
    char mark = kReleasedMark;
    if (pread(fd, &mark, 1, 0) == 1 && mark == kHeldMark) result = LockResult::kAbandoned;
    // A mark that cannot be written (full disk) only costs the abandoned report, not the lock.
    mark = kHeldMark;
    (void)!pwrite(fd, &mark, 1, 0);
    fd_ = fd;
    return result;
}

void FileLock::Release() {
    if (fd_ < 0) return;
    const char mark = kReleasedMark;
    (void)!pwrite(fd_, &mark, 1, 0);
    close(fd_);  // drops the lock
    fd_ = -1;
}

}  // namespace platform
