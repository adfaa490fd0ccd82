/*
 * Stores window records, queue lock files and the id counter as files in one folder that the
 * user's processes share. Records and lock files are prepared under a name starting with a dot and
 * renamed into place, so a search never meets a half-made one. A record alone does not make a
 * window live: LiveWindowRecords also tests the lock of the record's queue, and deletes the files
 * of queues whose lock is free. Functions that look up the folder give up when WindowFolder
 * returns an empty path.
 */
#include "platform/msg/window_folder.h"

#include "platform/lock/file_lock.h"
#include "platform/paths/runtime_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

namespace platform::msg_detail {
namespace {

constexpr char kRecordMagic[4] = {'K', 'X', 'W', '1'};

// The fixed head of a window record; the class name and the caption follow it.
struct RecordHead {
    char magic[4];
    uint32_t window;
    int32_t processId;
    uint32_t classBytes;
    uint64_t queue;
    uint32_t captionBytes;
    uint32_t reserved;
};
// Records are written as raw memory and read by other processes, so the layout may not shift: 4 +
// 4 + 4 + 4 + 8 + 4 + 4 = 32 with no hidden padding. A new field or size makes existing records
// unreadable unless the magic changes with it.
static_assert(sizeof(RecordHead) == 32);

// The buffer holds 16 digits and the terminator, the most a 64-bit value needs. Zero padding gives
// names a fixed length, which the folder scan relies on: Hex(42, 8) is 0000002a.
std::string Hex(uint64_t value, int digits) {
    char text[17];
    std::snprintf(text, sizeof text, "%0*llx", digits, static_cast<unsigned long long>(value));
    return text;
}

// Takes only the lower-case digits that Hex writes: 2a gives 2 * 16 + 10 = 42. With at most 16
// digits the shift cannot lose bits. On failure the value is left untouched.
bool ParseHex(std::string_view text, uint64_t* value) {
    if (text.empty() || text.size() > 16) return false;
    uint64_t v = 0;
    for (char c : text) {
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) return false;
        v = v << 4 | static_cast<uint64_t>(digit);
    }
    *value = v;
    return true;
}

std::string RecordName(WindowId window) { return "w" + Hex(window, 8); }
std::string QueueName(uint64_t queue) { return "q" + Hex(queue, 16); }

std::string RecordPath(const std::string& folder, WindowId window) { return folder + "/" + RecordName(window); }
std::string LockPath(const std::string& folder, uint64_t queue) { return folder + "/" + QueueName(queue) + ".alive"; }

uint64_t RandomToken() {
    uint64_t token = 0;
    // Repeats until all eight bytes are filled, so a failed or partial call never yields a token.
    while (getrandom(&token, sizeof token, 0) != static_cast<ssize_t>(sizeof token)) {
    }
    return token;
}

// A write may take fewer bytes than offered, so the loop moves on by what was taken. A result of
// zero counts as failure, otherwise the loop could spin forever.
bool WriteAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Looks at the open descriptor rather than the path, so the file checked is the very file that is
// read afterwards.
bool IsOurRegularFile(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid();
}

// Waits this long for a table that another process is rewriting; its holder only reads and
// writes a few bytes, so a longer wait means a holder that hangs.
constexpr int kTableLockWaitMs = 10000;

// A lock file that cannot be opened counts as not held, so a queue without its .alive file is
// taken for dead.
bool LockIsHeld(const std::string& lockPath) {
    int fd = open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    bool held = FileRangeLockedByOthers(fd, F_WRLCK, 0, 0);
    close(fd);
    return held;
}

void RemoveDeadQueueFiles(const std::string& folder, uint64_t queue) {
    unlink((folder + "/" + QueueName(queue)).c_str());
    unlink(LockPath(folder, queue).c_str());
}

}  // namespace

std::string_view CutUtf8(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    // text[cut] is the first byte to be dropped. While it is a continuation byte (10xxxxxx) the
    // cut lies inside a character and moves back. With a limit of 2, a letter a followed by the
    // bytes D0 96 is cut first at 96, then at D0, and only the a stays.
    size_t cut = maxBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut);
}

std::string WindowFolder() {
    static std::mutex mutex;
    static std::string cached;
    std::lock_guard lock(mutex);
    // Only success is cached, so a process that could not get the folder tries again at the next
    // call.
    if (!cached.empty()) return cached;
    std::string runtime = RuntimeFolder();
    if (runtime.empty()) return {};
    std::string folder = runtime + "/windows";
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    struct stat st {};
    // An existing name may be anything, so it must prove to be a real directory, not a link, owned
    // by this user and closed to others: mode 0700 & 077 is 0 and passes, 0750 & 077 is 050 and
    // fails.
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0)
        return {};
    cached = folder;
    return cached;
}

WindowId AllocateWindowId() {
    std::string folder = WindowFolder();
    if (folder.empty()) return 0;
    int fd = OpenLockFile(folder + "/window-ids", 0600);
    if (fd < 0) return 0;
    WindowId id = 0;
    // The counter is read, advanced and written back under one exclusive lock; otherwise two
    // processes could read the same last id and both hand out the next one.
    if (LockFileRange(fd, F_WRLCK, 0, 0, kTableLockWaitMs) == LockResult::kAcquired) {
        uint32_t last = 0;
        // A new, empty counter file gives a short read and starts the count at 0, so the first id
        // tried is 1.
        if (pread(fd, &last, sizeof last, 0) != static_cast<ssize_t>(sizeof last)) last = 0;
        // After a wrap, or a counter file that was lost, skip ids that live windows still hold.
        for (uint32_t tries = 0; tries < 1u << 20; ++tries) {
            // After 4294967295 the unsigned counter wraps to 0, which is skipped because 0 means
            // no window. The bound of 1048576 tries ends the search with id 0 instead of holding
            // the lock without limit.
            ++last;
            if (last != 0 && !WindowRecordExists(last)) {
                id = last;
                break;
            }
        }
        // An id is handed out only once the counter is stored, or a later caller could receive it
        // again.
        if (id != 0 && pwrite(fd, &id, sizeof id, 0) != static_cast<ssize_t>(sizeof id)) id = 0;
        UnlockFileRange(fd, 0, 0);
    }
    close(fd);
    return id;
}

bool WriteWindowRecord(const WindowRecord& record) {
    std::string folder = WindowFolder();
    if (folder.empty() || record.window == 0) return false;
    // Cut before the head is filled: the lengths stored there must match the text that follows and
    // stay within the limits that ReadWindowRecord enforces.
    std::string_view className = CutUtf8(record.className, kMaxClassNameBytes);
    std::string_view caption = CutUtf8(record.caption, kMaxCaptionBytes);
    RecordHead head {};
    std::memcpy(head.magic, kRecordMagic, sizeof head.magic);
    head.window = record.window;
    head.processId = record.processId;
    head.classBytes = static_cast<uint32_t>(className.size());
    head.queue = record.queue;
    head.captionBytes = static_cast<uint32_t>(caption.size());
    std::string bytes(reinterpret_cast<const char*>(&head), sizeof head);
    bytes.append(className).append(caption);

    // The leading dot hides the file from the scan in LiveWindowRecords, and the random tail keeps
    // two writers of the same window apart. It lies in the same folder because rename cannot cross
    // file systems.
    std::string temporary = folder + "/." + RecordName(record.window) + "." + Hex(RandomToken(), 16);
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool written = WriteAll(fd, bytes.data(), bytes.size());
    close(fd);
    if (!written || rename(temporary.c_str(), RecordPath(folder, record.window).c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool ReadWindowRecord(WindowId window, WindowRecord* record) {
    std::string folder = WindowFolder();
    if (folder.empty() || window == 0) return false;
    int fd = open(RecordPath(folder, window).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    // One byte more than the largest valid record of 32 + 255 + 1024 = 1311. A longer file
    // therefore reads as 1312 bytes and fails the size check, rather than passing as a shortened
    // record.
    char buffer[sizeof(RecordHead) + kMaxClassNameBytes + kMaxCaptionBytes + 1];
    ssize_t size = IsOurRegularFile(fd) ? read(fd, buffer, sizeof buffer) : -1;
    close(fd);
    if (size < static_cast<ssize_t>(sizeof(RecordHead))) return false;
    RecordHead head;
    std::memcpy(&head, buffer, sizeof head);
    // The two lengths are held to their limits before they are added, and the sum must equal the
    // bytes read, so the copies below stay inside the buffer. The caller's record is not touched
    // until all of this holds.
    if (std::memcmp(head.magic, kRecordMagic, sizeof head.magic) != 0 || head.window != window ||
        head.classBytes > kMaxClassNameBytes || head.captionBytes > kMaxCaptionBytes ||
        static_cast<size_t>(size) != sizeof head + head.classBytes + head.captionBytes)
        return false;
    record->window = head.window;
    record->processId = head.processId;
    record->queue = head.queue;
    record->className.assign(buffer + sizeof head, head.classBytes);
    record->caption.assign(buffer + sizeof head + head.classBytes, head.captionBytes);
    return true;
}

// Tells only that the file is there. A record left by a dead process also counts, so its id stays
// taken until a search removes it.
bool WindowRecordExists(WindowId window) {
    std::string folder = WindowFolder();
    return !folder.empty() && access(RecordPath(folder, window).c_str(), F_OK) == 0;
}

void RemoveWindowRecord(WindowId window) {
    std::string folder = WindowFolder();
    if (!folder.empty()) unlink(RecordPath(folder, window).c_str());
}

std::vector<WindowRecord> LiveWindowRecords() {
    std::vector<WindowRecord> live;
    std::string folder = WindowFolder();
    if (folder.empty()) return live;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return live;
    // Names are gathered first and the folder is closed before anything is deleted, so the
    // removals cannot disturb the scan.
    std::vector<WindowId> windows;
    std::vector<uint64_t> queues;
    while (dirent* entry = readdir(dir)) {
        std::string_view name = entry->d_name;
        uint64_t value = 0;
        // Lengths pick out the finished names: w and 8 digits make 9, q with 16 digits and .alive
        // makes 23. Sockets, the counter and the dot names fall through.
        if (name.size() == 9 && name[0] == 'w' && ParseHex(name.substr(1), &value)) {
            windows.push_back(static_cast<WindowId>(value));
        } else if (name.size() == 23 && name[0] == 'q' && name.ends_with(".alive") &&
                   ParseHex(name.substr(1, 16), &value)) {
            queues.push_back(value);
        }
    }
    closedir(dir);

    // Remembers the answer per queue, so many windows of one queue cost a single lock test and are
    // all judged alike.
    std::map<uint64_t, bool> queueAlive;
    for (uint64_t queue : queues) queueAlive[queue] = QueueIsAlive(queue);
    // The folder is read in no useful order; rising ids give the oldest window first, as long as
    // the counter has not wrapped.
    std::sort(windows.begin(), windows.end());
    for (WindowId window : windows) {
        WindowRecord record;
        if (!ReadWindowRecord(window, &record)) continue;
        // A record may name a queue whose lock file the scan did not list, so that queue is tested
        // here. It then also joins the cleanup below if it is dead.
        auto [known, added] = queueAlive.try_emplace(record.queue, false);
        if (added) known->second = QueueIsAlive(record.queue);
        if (known->second) {
            live.push_back(std::move(record));
        } else {
            RemoveWindowRecord(window);
        }
    }
    for (const auto& [queue, alive] : queueAlive)
        if (!alive) RemoveDeadQueueFiles(folder, queue);
    return live;
}

std::string QueueSocketPath(uint64_t queue) {
    std::string folder = WindowFolder();
    return folder.empty() ? std::string() : folder + "/" + QueueName(queue);
}

bool QueueIsAlive(uint64_t queue) {
    std::string folder = WindowFolder();
    return !folder.empty() && LockIsHeld(LockPath(folder, queue));
}

bool QueueLock::Take(uint64_t queue) {
    Release();
    std::string folder = WindowFolder();
    if (folder.empty()) return false;
    // Locked under a private name first: a search never sees the lock file free while we live.
    std::string temporary = folder + "/." + QueueName(queue) + ".alive";
    int fd = OpenLockFile(temporary, 0600);
    if (fd < 0) return false;
    std::string path = LockPath(folder, queue);
    // The lock belongs to the open file, not to its name, so it stays held across the rename.
    if (LockFileRange(fd, F_WRLCK, 0, 0, 0) != LockResult::kAcquired || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        close(fd);
        return false;
    }
    // The open descriptor is what keeps the lock; closing it would make the queue look dead.
    fd_ = fd;
    path_ = path;
    return true;
}

// The name goes before the descriptor, so no search finds the file with its lock free. A second
// call does nothing, because fd_ is then -1.
void QueueLock::Release() {
    if (fd_ < 0) return;
    unlink(path_.c_str());
    close(fd_);
    fd_ = -1;
    path_.clear();
}

uint64_t NewQueueToken() { return RandomToken(); }

}  // namespace platform::msg_detail
