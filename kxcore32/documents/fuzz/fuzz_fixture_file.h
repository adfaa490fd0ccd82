// The fuzz targets hand their input to the readers as a file: one per process in /dev/shm (or the
// temporary folder), rewritten for every input.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace kxcore32::fuzzing {

inline std::string FuzzFilePath(const char* extension) {
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(base) + "/kxcore32-fuzz-" + std::to_string(getpid()) + extension;
}

inline bool WriteFuzzFile(const std::string& path, const uint8_t* data, size_t size) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = write(fd, data, size) == static_cast<ssize_t>(size);
    close(fd);
    return ok;
}

}  // namespace kxcore32::fuzzing
