#include "platform/lock/named_mutex.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/lock/object_names.h"

namespace platform {

LockResult NamedMutex::Acquire(std::string_view name, int timeoutMs, int* error) {
    lock_.Release();
    ObjectPlace place;
    if (!ResolveObjectName(name, &place, error)) return LockResult::kFailed;
    return lock_.Acquire(place.folder + "/" + place.fileName + ".lock", timeoutMs, place.mode, error);
}

bool SingleInstanceLock::Acquire(std::string_view program, int* error) {
    if (error) *error = 0;
    return IsAcquired(mutex_.Acquire(std::string(program) + ".instance", 0, error));
}

bool SingleInstanceLock::HeldElsewhere(std::string_view program) {
    ObjectPlace place;
    if (!ResolveObjectName(std::string(program) + ".instance", &place)) return false;
    const std::string path = place.folder + "/" + place.fileName + ".lock";
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;  // never taken here
    const bool held = FileRangeLockedByOthers(fd, F_WRLCK, 0, 1);
    close(fd);
    return held;
}

}  // namespace platform
