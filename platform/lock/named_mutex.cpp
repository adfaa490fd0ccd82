#include "platform/lock/named_mutex.h"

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

}  // namespace platform
