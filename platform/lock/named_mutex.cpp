/*
 * Turns a mutex name into a lock file path through ResolveObjectName and leaves the waiting and
 * holding to FileLock. The single-instance lock is such a mutex under a derived name, tried once
 * without waiting.
 */
#include "platform/lock/named_mutex.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/lock/object_names.h"

namespace platform {

LockResult NamedMutex::Acquire(std::string_view name, int timeoutMs, int* error) {
    // Let go before the name is resolved, so that a refused name also leaves this object holding
    // nothing.
    lock_.Release();
    ObjectPlace place;
    if (!ResolveObjectName(name, &place, error)) return LockResult::kFailed;
    return lock_.Acquire(place.folder + "/" + place.fileName + ".lock", timeoutMs, place.mode, error);
}

namespace {

std::string InstanceLockName(std::string_view program) { return std::string(program) + ".instance"; }

}  // namespace

bool SingleInstanceLock::Acquire(std::string_view program, int* error) {
    // A timed-out try writes no errno, so this 0 is what tells "held by another" from a failure.
    if (error) *error = 0;
    return IsAcquired(mutex_.Acquire(InstanceLockName(program), 0, error));
}

bool SingleInstanceLock::HeldElsewhere(std::string_view program) {
    ObjectPlace place;
    if (!ResolveObjectName(InstanceLockName(program), &place)) return false;
    // A lock file nobody made was never held.
    const int fd = open((place.folder + "/" + place.fileName + ".lock").c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    // Byte 0 is the range FileLock locks.
    const bool held = FileRangeLockedByOthers(fd, F_WRLCK, 0, 1);
    close(fd);
    return held;
}

}  // namespace platform
