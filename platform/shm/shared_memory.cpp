#include "platform/shm/shared_memory.h"

#include "platform/lock/file_lock.h"
#include "platform/lock/object_names.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

// The block's lock file: byte 0 guards creating, opening and removing the block; every mapping
// holds a shared lock on byte 1 while it lives.
constexpr off_t kGuardByte = 0;
constexpr off_t kUsersByte = 1;
constexpr int kGuardWaitMs = 10000;

// Named after the object itself, so that two namespaces sharing a folder never share a lock file.
std::string LockFileOf(const ObjectPlace& place) { return place.folder + place.shmName + ".shm"; }

bool HasUsers(int lockFd) { return FileRangeLockedByOthers(lockFd, F_WRLCK, kUsersByte, 1); }

// Anyone may make a name in /dev/shm: map only objects of this user, or in the service-wide
// namespace of the service or its group, that no outsider can reach.
bool IsOurs(int shmFd, const ObjectPlace& place) {
    struct stat st {};
    if (fstat(shmFd, &st) != 0 || (st.st_mode & S_IRWXO)) return false;
    if (st.st_uid == geteuid()) return true;
    struct stat folder {};
    return place.serviceWide && stat(place.folder.c_str(), &folder) == 0 &&
           (st.st_uid == folder.st_uid || st.st_gid == folder.st_gid);
}

// A block made in the service-wide namespace belongs to the service's group (the folder's), so
// the service and the desktop users can both reach it whoever made it.
void ShareWithServiceGroup(int shmFd, const ObjectPlace& place) {
    struct stat folder {};
    if (place.serviceWide && stat(place.folder.c_str(), &folder) == 0) (void)!fchown(shmFd, static_cast<uid_t>(-1), folder.st_gid);
}

void SetError(int* error, int value) {
    if (error) *error = value;
}

}  // namespace

SharedMemory::SharedMemory(SharedMemory&& other) noexcept
    : data_(other.data_), size_(other.size_), lockFd_(other.lockFd_), shmName_(std::move(other.shmName_)) {
    other.data_ = nullptr;
    other.size_ = 0;
    other.lockFd_ = -1;
}

SharedMemory& SharedMemory::operator=(SharedMemory&& other) noexcept {
    if (this != &other) {
        Unmap();
        data_ = other.data_;
        size_ = other.size_;
        lockFd_ = other.lockFd_;
        shmName_ = std::move(other.shmName_);
        other.data_ = nullptr;
        other.size_ = 0;
        other.lockFd_ = -1;
    }
    return *this;
}

bool SharedMemory::Create(std::string_view name, size_t size, int* error) {
    return Map(name, size, Mode::kCreate, nullptr, error);
}

bool SharedMemory::Open(std::string_view name, int* error) { return Map(name, 0, Mode::kOpen, nullptr, error); }

bool SharedMemory::OpenOrCreate(std::string_view name, size_t size, bool* created, int* error) {
    return Map(name, size, Mode::kOpenOrCreate, created, error);
}

bool SharedMemory::Map(std::string_view name, size_t size, Mode mode, bool* created, int* error) {
    Unmap();
    if (created) *created = false;
    if (mode != Mode::kOpen && size == 0) {
        SetError(error, EINVAL);
        return false;
    }
    ObjectPlace place;
    if (!ResolveObjectName(name, &place, error)) return false;
    const int lockFd = OpenLockFile(LockFileOf(place), place.mode);
    if (lockFd < 0) {
        SetError(error, errno);
        return false;
    }
    int lockError = 0;
    const LockResult guard = LockFileRange(lockFd, F_WRLCK, kGuardByte, 1, kGuardWaitMs, &lockError);
    if (guard != LockResult::kAcquired) {
        close(lockFd);
        SetError(error, guard == LockResult::kTimedOut ? ETIMEDOUT : lockError);
        return false;
    }
    // Closing the lock file drops the guard, on every path out.
    auto fail = [&](int code, int shmFd, bool unlinkBlock) {
        if (shmFd >= 0) close(shmFd);
        if (unlinkBlock) shm_unlink(place.shmName.c_str());
        close(lockFd);
        SetError(error, code);
        return false;
    };

    const bool inUse = HasUsers(lockFd);
    int shmFd = -1;
    if (mode != Mode::kCreate) {
        shmFd = shm_open(place.shmName.c_str(), O_RDWR, 0);
        if (shmFd < 0 && errno != ENOENT) return fail(errno, -1, false);
        if (shmFd >= 0 && !inUse) {
            // Left by users that all died: as good as gone.
            close(shmFd);
            shmFd = -1;
            shm_unlink(place.shmName.c_str());
        }
        if (shmFd >= 0 && !IsOurs(shmFd, place)) return fail(EACCES, shmFd, false);
        if (shmFd < 0 && mode == Mode::kOpen) return fail(ENOENT, -1, false);
    }
    bool made = false;
    if (shmFd < 0) {
        if (inUse) return fail(EEXIST, -1, false);
        shm_unlink(place.shmName.c_str());  // a dead block of the same name
        shmFd = shm_open(place.shmName.c_str(), O_RDWR | O_CREAT | O_EXCL, place.mode);
        if (shmFd < 0) return fail(errno, -1, false);
        made = true;
        ShareWithServiceGroup(shmFd, place);
        if (fchmod(shmFd, place.mode) != 0 || ftruncate(shmFd, static_cast<off_t>(size)) != 0)
            return fail(errno, shmFd, true);
    } else {
        struct stat st {};
        if (fstat(shmFd, &st) != 0) return fail(errno, shmFd, false);
        size = static_cast<size_t>(st.st_size);
        if (size == 0) return fail(EINVAL, shmFd, false);
    }
    void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, shmFd, 0);
    if (data == MAP_FAILED) return fail(errno, shmFd, made);
    close(shmFd);
    if (LockFileRange(lockFd, F_RDLCK, kUsersByte, 1, 0, &lockError) != LockResult::kAcquired) {
        munmap(data, size);
        return fail(lockError ? lockError : EAGAIN, -1, made);
    }
    UnlockFileRange(lockFd, kGuardByte, 1);
    data_ = data;
    size_ = size;
    lockFd_ = lockFd;
    shmName_ = place.shmName;
    if (created) *created = made;
    return true;
}

void SharedMemory::Unmap() {
    if (!data_) return;
    munmap(data_, size_);
    data_ = nullptr;
    size_ = 0;
    // Without the guard the block stays; the next opener finds it unused and removes it.
    if (LockFileRange(lockFd_, F_WRLCK, kGuardByte, 1, kGuardWaitMs) == LockResult::kAcquired) {
        UnlockFileRange(lockFd_, kUsersByte, 1);
        if (!HasUsers(lockFd_)) shm_unlink(shmName_.c_str());
    }
    close(lockFd_);
    lockFd_ = -1;
}

bool SharedMemoryInUse(std::string_view name) {
    ObjectPlace place;
    if (!ResolveObjectName(name, &place)) return false;
    const int lockFd = OpenLockFile(LockFileOf(place), place.mode);
    if (lockFd < 0) return false;
    const bool inUse = HasUsers(lockFd);
    close(lockFd);
    return inUse;
}

}  // namespace platform
