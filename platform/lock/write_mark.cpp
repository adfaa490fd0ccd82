/*
 * Marks a file as being written with an open file description lock, and probes for that lock
 * through a separate open; closing the holder's descriptor is what lets it go.
 */
#include "platform/lock/write_mark.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

struct flock WholeFile(short type) {
    // The zeroed l_pid matters: the F_OFD_ commands refuse any other value.
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    // Length 0 reaches to the end of the file however far it grows.
    fl.l_len = 0;
    return fl;
}

}  // namespace

bool FileWriteMark::Hold(const std::string& path, int* error) {
    Release();
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    struct stat st {};
    int failure = 0;
    if (fd < 0) {
        failure = errno;
    } else if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        failure = EINVAL;
    } else {
        struct flock fl = WholeFile(F_WRLCK);
        if (fcntl(fd, F_OFD_SETLK, &fl) != 0) failure = errno;
    }
    if (failure != 0) {
        if (fd >= 0) close(fd);
        if (error) *error = failure;
        return false;
    }
    fd_ = fd;
    return true;
}

void FileWriteMark::Release() {
    if (fd_ < 0) return;
    close(fd_);
    fd_ = -1;
}

bool FileBeingWritten(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    // A read lock conflicts only with a write lock, so other readers do not count as a mark.
    struct flock fl = WholeFile(F_RDLCK);
    const bool marked = fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    close(fd);
    return marked;
}

}  // namespace platform
