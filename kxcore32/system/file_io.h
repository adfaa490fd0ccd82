// Small helpers over the file calls the library's readers and writers share.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

namespace kxcore32 {

// An open file descriptor that closes itself.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { Reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            Reset();
            fd_ = other.Release();
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    int Release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void Reset();

private:
    int fd_ = -1;
};

// Opens for reading (or reading and writing), close-on-exec; invalid when the open fails.
UniqueFd OpenForReading(const char* path);
UniqueFd OpenForReadingAndWriting(const char* path);
// Opens for reading and writing, creating the file (mode 0660 less the umask) when it is missing.
UniqueFd OpenOrCreateForReadingAndWriting(const char* path);
// Makes the folder and the folders above it that are missing; true when it exists afterwards.
bool MakeFolders(const std::string& folder);
// Cuts or extends (with zeros) the file to `size` bytes; false when it cannot.
bool ResizeFile(int fd, int64_t size);

// Reads up to `size` bytes at `offset`, retrying short reads until the end of the file; the bytes
// read, or -1 on a read error.
int64_t ReadAt(int fd, int64_t offset, void* buffer, size_t size);
// Writes all of `size` bytes at `offset`; false on any failure.
bool WriteAt(int fd, int64_t offset, const void* buffer, size_t size);
// Writes all of `size` bytes at the file's position; false on any failure.
bool WriteAll(int fd, const void* buffer, size_t size);
// Moves the file's position; false when it cannot.
bool SeekTo(int fd, int64_t offset);
// The file's size, or -1.
int64_t FileSize(int fd);

// Little-endian values out of a byte buffer.
inline uint16_t LoadLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t LoadLe32(const uint8_t* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

}  // namespace kxcore32
