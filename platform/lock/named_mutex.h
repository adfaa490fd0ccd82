// Named mutexes by the system's names ("KXLockLogMutex", "Global\KXLockLogMutex"), and the
// per-user single-instance lock of a program. Both are lock files in the object's namespace
// (platform/lock/object_names.h): a holder that dies frees them at once.
#pragma once

#include "platform/lock/file_lock.h"

#include <string>
#include <string_view>

namespace platform {

class NamedMutex {
public:
    // Waits at most `timeoutMs` for the mutex (0: one try; kWaitForever). kAbandoned means the
    // previous holder died holding it: the caller holds it now, as on Windows. A timed-out wait
    // holds nothing. On kFailed, `error` gets the errno.
    LockResult Acquire(std::string_view name, int timeoutMs, int* error = nullptr);

    void Release() { lock_.Release(); }
    bool held() const { return lock_.held(); }

private:
    FileLock lock_;
};

// Held while this object lives: one instance of `program` per user (per namespace, with a
// "Global\" prefix: per system). Acquire is true when this process is now the only instance;
// false when another holds it, with `error` 0, or on a failure, with the errno.
class SingleInstanceLock {
public:
    bool Acquire(std::string_view program, int* error = nullptr);
    void Release() { mutex_.Release(); }
    bool held() const { return mutex_.held(); }

    // Whether an instance of `program` holds its lock now (through another lock object than the
    // caller's own, if any). A look that takes nothing and makes nothing, so it never keeps an
    // instance starting meanwhile from taking the lock.
    static bool HeldElsewhere(std::string_view program);

private:
    NamedMutex mutex_;
};

}  // namespace platform
