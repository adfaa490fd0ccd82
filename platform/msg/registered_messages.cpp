// Registered messages: one number per name for every process of the user, kept in a shared
// table file that each registration reads and extends under a lock. Numbers are handed out in
// order and never change while the runtime folder lives.
#include "platform/lock/file_lock.h"
#include "platform/msg/queue_core.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <map>

namespace platform {
namespace {

std::string FoldCase(std::string_view name) {
    std::string folded(name);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

bool IsValidName(std::string_view name) {
    if (name.empty() || name.size() > 255) return false;
    for (char c : name)
        if (c == '\n' || c == '\r' || c == '\0') return false;
    return true;
}

// Registrations hold the table only to read and extend it.
constexpr int kTableLockWaitMs = 10000;

std::string ReadAll(int fd) {
    std::string content;
    char buffer[4096];
    off_t offset = 0;
    for (;;) {
        ssize_t n = pread(fd, buffer, sizeof buffer, offset);
        if (n <= 0) return content;
        content.append(buffer, static_cast<size_t>(n));
        offset += n;
    }
}

// Lines "c0a1 Name"; anything else (a line cut short by a crash) is skipped.
void ParseTable(const std::string& content, std::map<std::string, uint32_t>* byName, uint32_t* highest) {
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        std::string_view line(content.data() + start, end - start);
        start = end + 1;
        unsigned id = 0;
        int used = 0;
        if (line.size() < 6 || line[4] != ' ' ||
            std::sscanf(std::string(line.substr(0, 4)).c_str(), "%4x%n", &id, &used) != 1 || used != 4 ||
            id < kFirstRegisteredMessage || id > kLastRegisteredMessage || !IsValidName(line.substr(5)))
            continue;
        byName->emplace(FoldCase(line.substr(5)), id);
        if (id > *highest) *highest = id;
    }
}

}  // namespace

uint32_t RegisterWindowMessage(std::string_view name) {
    using msg_detail::SetMessageError;
    if (!IsValidName(name)) {
        SetMessageError(MessageError::kBadArgument);
        return 0;
    }
    static std::mutex mutex;
    static std::map<std::string, uint32_t> known;
    std::string key = FoldCase(name);
    std::lock_guard lock(mutex);
    if (auto it = known.find(key); it != known.end()) return it->second;

    std::string folder = msg_detail::WindowFolder();
    if (folder.empty()) {
        SetMessageError(MessageError::kNoRuntimeFolder);
        return 0;
    }
    int fd = OpenLockFile(folder + "/registered-messages", 0600);
    if (fd >= 0 && LockFileRange(fd, F_WRLCK, 0, 0, kTableLockWaitMs) != LockResult::kAcquired) {
        close(fd);
        fd = -1;
    }
    if (fd < 0) {
        SetMessageError(MessageError::kSystem);
        return 0;
    }
    std::string content = ReadAll(fd);
    uint32_t highest = 0;
    known.clear();
    ParseTable(content, &known, &highest);
    uint32_t id = 0;
    MessageError error = MessageError::kNone;
    if (auto it = known.find(key); it != known.end()) {
        id = it->second;
    } else if (highest >= kLastRegisteredMessage) {
        error = MessageError::kTableFull;
    } else {
        id = highest == 0 ? kFirstRegisteredMessage : highest + 1;
        char head[8];
        std::snprintf(head, sizeof head, "%04x ", id);
        std::string line = (!content.empty() && content.back() != '\n' ? "\n" : "") + std::string(head) +
                           std::string(name) + "\n";
        if (pwrite(fd, line.data(), line.size(), static_cast<off_t>(content.size())) ==
            static_cast<ssize_t>(line.size())) {
            known.emplace(key, id);
        } else {
            id = 0;
            error = MessageError::kSystem;
        }
    }
    UnlockFileRange(fd, 0, 0);
    close(fd);
    if (id == 0) SetMessageError(error);
    return id;
}

}  // namespace platform
