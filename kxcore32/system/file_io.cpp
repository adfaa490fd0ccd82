#include "kxcore32/system/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kxcore32 {

void UniqueFd::Reset() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

UniqueFd OpenForReading(const char* path) {
    return UniqueFd(path ? open(path, O_RDONLY | O_CLOEXEC) : -1);
}

UniqueFd OpenForReadingAndWriting(const char* path) {
    return UniqueFd(path ? open(path, O_RDWR | O_CLOEXEC) : -1);
}

UniqueFd OpenOrCreateForReadingAndWriting(const char* path) {
    return UniqueFd(path ? open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0660) : -1);
}

bool MakeFolders(const std::string& folder) {
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (!part.empty() && mkdir(part.c_str(), 0770) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos || slash + 1 == folder.size()) break;
    }
    struct stat st {};
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ResizeFile(int fd, int64_t size) {
    if (size < 0) return false;
    int r;
    do r = ftruncate(fd, static_cast<off_t>(size));
    while (r != 0 && errno == EINTR);
    return r == 0;
}

int64_t ReadAt(int fd, int64_t offset, void* buffer, size_t size) {
    if (offset < 0) return -1;
    auto* bytes = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < size) {
        ssize_t n = pread(fd, bytes + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
}

bool WriteAt(int fd, int64_t offset, const void* buffer, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    size_t done = 0;
    while (done < size) {
        ssize_t n = pwrite(fd, bytes + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool WriteAll(int fd, const void* buffer, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    size_t done = 0;
    while (done < size) {
        ssize_t n = write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool SeekTo(int fd, int64_t offset) {
    return offset >= 0 && lseek(fd, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
}

int64_t FileSize(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

}  // namespace kxcore32
