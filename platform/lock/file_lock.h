// Locks on lock files: the stand-in for the system's named mutexes, and the guard of every file
// that several processes rewrite. Open-file-description locks: each acquisition opens the file
// anew, so two threads of one process exclude each other as two processes do, and the kernel
// drops the lock the moment its holder dies.
#pragma once

#include "platform/clock/clock.h"

#include <sys/types.h>

#include <string>

namespace platform {

enum class LockResult {
    kAcquired,
    kAbandoned,  // acquired; the previous holder ended without releasing it
    kTimedOut,   // not acquired: another holder kept it for the whole wait
    kFailed,     // not acquired: the lock file could not be opened or locked
};

// Acquired and abandoned both mean the caller now holds the lock.
inline bool IsAcquired(LockResult r) { return r == LockResult::kAcquired || r == LockResult::kAbandoned; }

class FileLock {
public:
    FileLock() = default;
    ~FileLock() { Release(); }
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Opens the lock file at `path` (created with exactly `mode` when missing) and takes its
    // exclusive lock, waiting at most `timeoutMs` (0: one try; kWaitForever). A lock already held
    // by this object is released first. On kFailed, `error` gets the errno.
    LockResult Acquire(const std::string& path, int timeoutMs, mode_t mode = 0600, int* error = nullptr);

    // Marks the lock released normally and closes the file; nothing when not held.
    void Release();

    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Opens (creating with exactly `mode` when missing) a lock file for reading and writing, refusing
// links and anything but a regular file. Returns the descriptor or -1 with errno set.
int OpenLockFile(const std::string& path, mode_t mode);

// Takes an open-file-description lock (F_RDLCK or F_WRLCK) on `length` bytes at `offset` of `fd`,
// waiting at most `timeoutMs` (0: one try; kWaitForever). kAcquired, kTimedOut or kFailed.
LockResult LockFileRange(int fd, short type, off_t offset, off_t length, int timeoutMs, int* error = nullptr);

// Drops the lock that `fd` holds on the range.
void UnlockFileRange(int fd, off_t offset, off_t length);

// True when a lock on the range that conflicts with `type` is held through another open of the
// file (by another process, or another open in this one).
bool FileRangeLockedByOthers(int fd, short type, off_t offset, off_t length);

}  // namespace platform
