/*
 * Turns the inotify events of one folder into FolderChange bits. Open makes the descriptor, and
 * Wait polls it, empties it and joins what ChangeOf makes of each event. Without an open watch,
 * Wait answers kFolderChangeWatchGone at once.
 */
#include "platform/watch/folder_watch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

// Creation alone is not watched: a file made is being written and is reported when it is closed.
// A folder made is reported by its creation, since nothing closes it.
constexpr uint32_t kWatchedEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE |
                                    IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

uint32_t ChangeOf(const inotify_event& event) {
    if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) return kFolderChangeWatchGone;
    // The kernel sends overflow, IN_IGNORED and IN_UNMOUNT unasked. After an overflow events are
    // lost, so a name change is reported though none was seen.
    if (event.mask & IN_Q_OVERFLOW) return kFolderChangeNames;
    if (event.mask & IN_CREATE) return (event.mask & IN_ISDIR) ? kFolderChangeNames : kFolderChangeNone;
    if (event.mask & (IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO)) return kFolderChangeNames;
    if (event.mask & IN_CLOSE_WRITE) return kFolderChangeWritten;
    return kFolderChangeNone;
}

}  // namespace

bool FolderWatch::Open(const std::string& folder, int* error) {
    Close();
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) {
        if (error) *error = errno;
        return false;
    }
    if (inotify_add_watch(fd, folder.c_str(), kWatchedEvents) < 0) {
        // errno is copied before close, which may overwrite it.
        if (error) *error = errno;
        close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void FolderWatch::Close() {
    if (fd_ < 0) return;
    close(fd_);
    fd_ = -1;
}

uint32_t FolderWatch::Wait(int timeoutMs) {
    if (fd_ < 0) return kFolderChangeWatchGone;
    pollfd p{fd_, POLLIN, 0};
    const int ready = poll(&p, 1, timeoutMs);
    if (ready <= 0) return kFolderChangeNone;
    uint32_t changes = kFolderChangeNone;
    alignas(inotify_event) char buffer[8192];
    // Reads until the non-blocking descriptor has nothing left, so one wait covers the whole
    // queue: a deletion (1) and a finished write (2) return 3.
    for (;;) {
        const ssize_t n = read(fd_, buffer, sizeof buffer);
        if (n <= 0) break;
        for (ssize_t offset = 0; offset < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            changes |= ChangeOf(*event);
            // Records vary in length: the name's `len` bytes follow the fixed part.
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return changes;
}

}  // namespace platform
