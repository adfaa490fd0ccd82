// The windows of all processes of the user, as files in the private runtime folder:
//   windows/w<id>          the window's record: id, process, owning queue, class name, caption
//   windows/q<queue>       the owning queue's socket
//   windows/q<queue>.alive a lock its owner holds while the queue lives
//   windows/window-ids     the last window id handed out
// A record whose queue lock is free belongs to a process that ended without cleaning up; the next
// search removes it.
#pragma once

#include "platform/msg/msg.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform::msg_detail {

inline constexpr size_t kMaxClassNameBytes = 255;
inline constexpr size_t kMaxCaptionBytes = 1024;

struct WindowRecord {
    WindowId window = 0;
    int32_t processId = 0;
    uint64_t queue = 0;
    std::string className;
    std::string caption;
};

// `<runtime folder>/windows`, private to the user; empty when it cannot be had.
std::string WindowFolder();

// A new window id, never 0, not used by a live window; 0 on failure.
WindowId AllocateWindowId();

// Replaces the record at once (readers see the old or the new one, never a mix).
bool WriteWindowRecord(const WindowRecord& record);
bool ReadWindowRecord(WindowId window, WindowRecord* record);
bool WindowRecordExists(WindowId window);
void RemoveWindowRecord(WindowId window);

// Records of live queues, oldest window first.
std::vector<WindowRecord> LiveWindowRecords();

// A random name for a new queue: names are never reused, so a record left by a dead process
// never leads to a later queue.
uint64_t NewQueueToken();

std::string QueueSocketPath(uint64_t queue);
bool QueueIsAlive(uint64_t queue);

// The lock that tells other processes a queue lives. Taken before the queue's socket and windows
// appear, released by the kernel when the process ends in any way.
class QueueLock {
public:
    QueueLock() = default;
    QueueLock(const QueueLock&) = delete;
    QueueLock& operator=(const QueueLock&) = delete;
    ~QueueLock() { Release(); }

    bool Take(uint64_t queue);
    void Release();

private:
    int fd_ = -1;
    std::string path_;
};

// Cuts UTF-8 text to at most `maxBytes` without splitting a character.
std::string_view CutUtf8(std::string_view text, size_t maxBytes);

}  // namespace platform::msg_detail
