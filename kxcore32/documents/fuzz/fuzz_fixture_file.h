// The fuzz targets hand their input to the readers as a file: one per process in /dev/shm (or the
// temporary folder), rewritten for every input and removed when the process exits. A process a
// sanitizer ends leaves them to scripts/fuzz: the sanitizer's death callback is libFuzzer's, which
// keeps the input that faulted as crash-*, and setting another one here would lose that input.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace kxcore32::fuzzing {

// The process's files; never freed, so that the ending process can still read it.
inline std::vector<std::string>& FuzzFiles() {
    static auto* files = new std::vector<std::string>;
    return *files;
}

// Folders of the process, removed whole: what the code under test makes in them is not known.
inline std::vector<std::string>& FuzzFolders() {
    static auto* folders = new std::vector<std::string>;
    return *folders;
}

inline void RemoveFuzzFiles() {
    // A target may keep a folder of files here too: its files come before it.
    for (const std::string& path : FuzzFiles())
        if (unlink(path.c_str()) != 0) rmdir(path.c_str());
    std::error_code ec;
    for (const std::string& path : FuzzFolders()) std::filesystem::remove_all(path, ec);
}

inline std::string FuzzFilePath(const char* extension) {
    static const bool removedAtTheEnd = [] {
        std::atexit(RemoveFuzzFiles);
        return true;
    }();
    (void)removedAtTheEnd;
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string path = std::string(base) + "/kxcore32-fuzz-" + std::to_string(getpid()) + extension;
    FuzzFiles().push_back(path);
    return path;
}

// A folder of the process (without its trailing slash), made for it, removed with what it holds.
inline std::string FuzzFolderPath(const char* extension) {
    const std::string path = FuzzFilePath(extension);
    FuzzFiles().pop_back();
    FuzzFolders().push_back(path);
    mkdir(path.c_str(), 0700);
    return path;
}

inline bool WriteFuzzFile(const std::string& path, const uint8_t* data, size_t size) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = write(fd, data, size) == static_cast<ssize_t>(size);
    close(fd);
    return ok;
}

}  // namespace kxcore32::fuzzing
