/*
 * Tells whether one named file may have changed, by watching its folder through inotify. Watch
 * opens the descriptor and keeps the bare file name, TakeChanges empties the queue and compares
 * each event's name with it, and Stop resets everything, also after a failed Watch.
 */
#include "platform/watch/file_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace platform {

bool FileWatch::Watch(const std::string& path) {
  Stop();
  const std::filesystem::path file(path);
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) return false;
  watch_ = inotify_add_watch(fd_, folder.c_str(),
                             IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                 IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF);
  if (watch_ < 0) {
    Stop();
    return false;
  }
  path_ = path;
  name_ = file.filename().string();
  return true;
}

void FileWatch::Stop() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  watch_ = -1;
  path_.clear();
  name_.clear();
}

bool FileWatch::TakeChanges() {
  if (fd_ < 0) return false;
  bool changed = false;
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t length = read(fd_, buffer, sizeof buffer);
    if (length <= 0) break;
    for (ssize_t at = 0; at < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      const bool folderItself = event->len == 0;
      // An event without a name concerns the folder itself or a queue overflow, so it counts as a
      // change. The loop goes on after a match, or leftover events would be reported again by the
      // next call.
      if (folderItself || name_ == event->name) changed = true;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  return changed;
}

}  // namespace platform
