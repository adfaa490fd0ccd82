/*
 * Runs a background loop that arms a watch on the current folder and turns its events into an
 * atomic flag for another thread to poll. The folder name, its change mark and the stop flag are
 * shared under one mutex. A new folder, a pause or a lost watch leaves the inner loop, and the
 * outer loop then arms a fresh watch.
 */
#include "kxmanager/notification_thread.h"

#include "platform/watch/folder_watch.h"

namespace kxmanager {

namespace {

constexpr int kArmDelayMs = 500;
constexpr int kWaitMs = 500;
constexpr int kPausedSleepMs = 2000;

}  // namespace

void TNotificationThread::Resume() {
  // A second call while the thread exists does nothing; after Terminate the cleared flag lets it
  // start again.
  if (thread_.joinable()) return;
  {
    std::lock_guard guard(lock_);
    terminated_ = false;
  }
  thread_ = std::thread([this] { Execute(); });
}

void TNotificationThread::Terminate() {
  {
    std::lock_guard guard(lock_);
    // Set under the lock so that a sleeper cannot miss the wake-up between testing the flag and
    // starting to wait.
    terminated_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void TNotificationThread::SetWatchedFolder(const std::string& folder) {
  std::lock_guard guard(lock_);
  watchedFolder_ = folder;
  watchFolderChanged_ = true;
}

bool TNotificationThread::Sleep(int ms) {
  std::unique_lock guard(lock_);
  return !wake_.wait_for(guard, std::chrono::milliseconds(ms), [this] { return terminated_; });
}

void TNotificationThread::Execute() {
  for (;;) {
    if (!Sleep(kArmDelayMs)) return;
    std::string folder;
    {
      std::lock_guard guard(lock_);
      folder = watchedFolder_;
      // Cleared together with the copy of the name, so a folder set after this point raises the
      // mark again and is picked up.
      watchFolderChanged_ = false;
    }
    platform::FolderWatch watch;
    if (!folder.empty() && watch.Open(folder)) {
      // What came between the listing and the arming of the watch is listed now.
      if (!WatchPaused) FolderChanged = true;
      for (;;) {
        {
          std::lock_guard guard(lock_);
          if (terminated_) return;
          if (watchFolderChanged_) break;
        }
        if (WatchPaused) break;
        const uint32_t changes = watch.Wait(kWaitMs);
        if (changes & (platform::kFolderChangeNames | platform::kFolderChangeWritten)) FolderChanged = !WatchPaused;
        if (changes & platform::kFolderChangeWatchGone) break;
      }
    }
    watch.Close();
    while (WatchPaused)
      if (!Sleep(kPausedSleepMs)) return;
  }
}

}  // namespace kxmanager
