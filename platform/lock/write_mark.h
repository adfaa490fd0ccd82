// The mark of a file that its writer has not finished: the writer holds a write lock on the
// whole file through a descriptor of its own from the file's creation until the file is
// complete, and readers that must not take a half-written file (the message manager's list)
// test for it. The lock dies with its holder, so a writer that crashes leaves no mark behind;
// the holder's descriptor is writable, so letting go of the mark is seen by a folder watcher as
// the file's last close after writing.
#pragma once

#include <string>

namespace platform {

class FileWriteMark {
public:
    FileWriteMark() = default;
    ~FileWriteMark() { Release(); }
    FileWriteMark(const FileWriteMark&) = delete;
    FileWriteMark& operator=(const FileWriteMark&) = delete;

    // Marks the existing regular file at `path` (a link is refused) as being written. A mark
    // held by this object is let go first. False, with `error` the errno, when it cannot be set.
    bool Hold(const std::string& path, int* error = nullptr);
    void Release();
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// True while another open of the file holds a write mark on it (another process, or another
// mark in this one). A file that cannot be opened is not being written as far as this can tell.
bool FileBeingWritten(const std::string& path);

}  // namespace platform
