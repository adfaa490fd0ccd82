// File-change notification for one file: the folder holding it is watched, so that a file that is
// rewritten, replaced by a rename, deleted or created again is noticed alike. The watch only says
// that something may have changed; the caller looks at the file itself (its time, its presence).
#pragma once

#include <string>

namespace platform {

class FileWatch {
 public:
  FileWatch() = default;
  ~FileWatch() { Stop(); }
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

  // Watches `path` (stopping any earlier watch); false when its folder cannot be watched.
  bool Watch(const std::string& path);
  void Stop();
  // A descriptor that turns readable when a change waits (for an event loop); -1 when not watching.
  int descriptor() const { return fd_; }
  // True when changes of the file arrived since the last call; never waits.
  bool TakeChanges();
  const std::string& path() const { return path_; }

 private:
  int fd_ = -1;
  int watch_ = -1;
  std::string path_;
  std::string name_;
};

}  // namespace platform
