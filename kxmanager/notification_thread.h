// The folder watcher: a thread that watches the listed folder and raises FolderChanged when a
// message appears, goes, is renamed or is closed after writing; the window's timer lists the
// folder again. While WatchPaused is raised (the manager's own file operations) it reports
// nothing and waits in steps of 2 s.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace kxmanager {

class TNotificationThread {
 public:
  TNotificationThread() = default;
  ~TNotificationThread() { Terminate(); }
  TNotificationThread(const TNotificationThread&) = delete;
  TNotificationThread& operator=(const TNotificationThread&) = delete;

  // Starts the thread (created suspended at start-up, resumed after the first listing).
  void Resume();
  // Ends the thread and waits for it (at most one wait of the watch).
  void Terminate();
  bool Running() const { return thread_.joinable(); }

  // The folder to watch; a new one makes the watcher move over.
  void SetWatchedFolder(const std::string& folder);
  std::atomic<bool> WatchPaused{false};
  std::atomic<bool> FolderChanged{false};

 private:
  void Execute();
  // Sleeps `ms` unless terminated meanwhile; false when terminated.
  bool Sleep(int ms);

  std::mutex lock_;
  std::condition_variable wake_;
  std::string watchedFolder_;
  bool watchFolderChanged_ = false;
  bool terminated_ = false;
  std::thread thread_;
};

}  // namespace kxmanager
