// Change notification on one folder (the stand-in of the system's change notification handles),
// over inotify. A watch reports the folder's entries appearing, going and changing their names,
// and a file closed after writing: a file still being written is not reported until its writer
// closes it.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// What a wait saw (bits).
enum FolderChange : uint32_t {
    kFolderChangeNone = 0,
    kFolderChangeNames = 1,       // an entry was moved in, moved out or deleted; a folder made
    kFolderChangeWritten = 2,     // a file was closed after writing
    kFolderChangeWatchGone = 4,   // the folder itself went or moved: the watch no longer works
};

class FolderWatch {
public:
    FolderWatch() = default;
    ~FolderWatch() { Close(); }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Starts watching `folder` (not its subfolders); a watch held before is closed first. False,
    // with `error` the errno, when the folder cannot be watched.
    bool Open(const std::string& folder, int* error = nullptr);
    void Close();
    bool opened() const { return fd_ >= 0; }

    // Waits at most `timeoutMs` for changes and returns the FolderChange bits of everything that
    // has come by then (kFolderChangeNone after a quiet wait).
    uint32_t Wait(int timeoutMs);

private:
    int fd_ = -1;
};

}  // namespace platform
