// Creating and destroying windows, their captions, and the table of this process's windows.
#include "platform/msg/queue_core.h"

#include <unistd.h>

#include <unordered_map>

namespace platform::msg_detail {
namespace {

// The mutex guards the map, not the entries. Lookups hand out shared pointers, so an entry stays
// usable after another call has erased it.
struct OwnWindows {
    std::mutex mutex;
    std::unordered_map<WindowId, std::shared_ptr<WindowEntry>> windows;
};

// Never destroyed: queues of threads that end after main() still remove their windows here.
OwnWindows& TheTable() {
    static OwnWindows* table = new OwnWindows;
    return *table;
}

}  // namespace

std::shared_ptr<WindowEntry> FindOwnWindow(WindowId window) {
    OwnWindows& table = TheTable();
    std::lock_guard lock(table.mutex);
    auto it = table.windows.find(window);
    return it == table.windows.end() ? nullptr : it->second;
}

void AddOwnWindow(const std::shared_ptr<WindowEntry>& entry) {
    OwnWindows& table = TheTable();
    std::lock_guard lock(table.mutex);
    table.windows[entry->id] = entry;
}

void RemoveOwnWindow(WindowId window) {
    std::shared_ptr<WindowEntry> removed;  // released outside the lock: it may hold the last queue reference
    OwnWindows& table = TheTable();
    // Must be declared after removed: locals are destroyed in reverse order, so the mutex is
    // unlocked before the entry is let go.
    std::lock_guard lock(table.mutex);
    auto it = table.windows.find(window);
    if (it == table.windows.end()) return;
    removed = std::move(it->second);
    table.windows.erase(it);
}

// Returns a copy of the ids, in no particular order, so the caller can destroy the windows while
// walking the list without holding the table's lock.
std::vector<WindowId> OwnWindowsOf(const QueueCore* queue) {
    std::vector<WindowId> windows;
    OwnWindows& table = TheTable();
    std::lock_guard lock(table.mutex);
    for (const auto& [id, entry] : table.windows)
        if (entry->queue.get() == queue) windows.push_back(id);
    return windows;
}

// The procedure runs without the table's lock, since it may create or destroy windows itself. The
// local shared pointer keeps the entry and its procedure alive even if the window is destroyed
// during the call. On false the result is not written.
bool CallWindowProc(WindowId window, uint32_t message, uint64_t wParam, int64_t lParam, int64_t* result) {
    std::shared_ptr<WindowEntry> entry = FindOwnWindow(window);
    if (!entry || !entry->queue->OwnedByCallingThread()) return false;
    *result = entry->proc(window, message, wParam, lParam);
    return true;
}

namespace {

bool Fail(MessageError error) {
    SetMessageError(error);
    return false;
}

// The caption is passed separately so that SetWindowText can write a new one to disk before it
// replaces the one in memory.
bool WriteRecordOf(const WindowEntry& entry, std::string_view caption) {
    return WriteWindowRecord(WindowRecord{entry.id, getpid(), entry.queue->token(), entry.className,
                                          std::string(caption)});
}

}  // namespace
}  // namespace platform::msg_detail

namespace platform {

using namespace msg_detail;

WindowId CreateWindow(std::string_view className, std::string_view caption, WindowProc proc) {
    // An overlong class name is refused, not cut, because searches compare the whole name and
    // would miss a shortened one. An overlong caption is merely cut.
    if (!proc || className.empty() || className.size() > kMaxClassNameBytes) {
        SetMessageError(MessageError::kBadArgument);
        return 0;
    }
    std::shared_ptr<QueueCore> queue = CurrentQueue(true);
    if (!queue) return 0;
    auto entry = std::make_shared<WindowEntry>();
    entry->id = AllocateWindowId();
    entry->queue = queue;
    entry->proc = std::move(proc);
    entry->className = std::string(className);
    entry->caption = std::string(CutUtf8(caption, kMaxCaptionBytes));
    if (entry->id == 0 || !WriteRecordOf(*entry, entry->caption)) {
        SetMessageError(MessageError::kSystem);
        return 0;
    }
    // The entry must be in the table before WM_CREATE: the procedure may already use its own id,
    // and DestroyWindow below looks for the window only there.
    AddOwnWindow(entry);
    if (entry->proc(entry->id, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(entry->id);
        // Set after DestroyWindow, which resets the error to kNone when it succeeds.
        SetMessageError(MessageError::kNoWindow);
        return 0;
    }
    SetMessageError(MessageError::kNone);
    return entry->id;
}

bool DestroyWindow(WindowId window) {
    std::shared_ptr<WindowEntry> entry = FindOwnWindow(window);
    if (!entry) return Fail(MessageError::kNoWindow);
    if (!entry->queue->OwnedByCallingThread()) return Fail(MessageError::kNotOwner);
    // Lets only the first call through. A procedure that calls DestroyWindow again while handling
    // WM_DESTROY gets false instead of a second WM_DESTROY.
    if (entry->destroying.exchange(true)) return Fail(MessageError::kNoWindow);
    // Record and table entry are still in place here, so the procedure can read its caption and
    // user data a last time. The local entry also keeps the queue reachable for the steps that
    // follow.
    entry->proc(window, WM_DESTROY, 0, 0);
    entry->queue->KillTimers(window);
    RemoveWindowRecord(window);
    RemoveOwnWindow(window);
    SetMessageError(MessageError::kNone);
    return true;
}

// WM_CLOSE is the one message with an effect. A procedure that does not pass it on here keeps its
// window open.
int64_t DefWindowProc(WindowId window, uint32_t message, uint64_t, int64_t) {
    if (message == WM_CLOSE) DestroyWindow(window);
    return 0;
}

bool IsWindow(WindowId window) {
    if (window == 0) return false;
    if (FindOwnWindow(window)) return true;
    WindowRecord record;
    // A window of this process must be in the table, so a record with this process's id does not
    // count here. It belongs to a window being made or removed, or was left by an ended process
    // that had the same id.
    return ReadWindowRecord(window, &record) && record.processId != getpid() && QueueIsAlive(record.queue);
}

bool SetWindowText(WindowId window, std::string_view caption) {
    std::shared_ptr<WindowEntry> entry = FindOwnWindow(window);
    if (!entry) return Fail(MessageError::kNoWindow);
    // Held across both the file and the memory update; otherwise two callers could leave one
    // caption in the record and the other in the entry. If the write fails, the old caption stays.
    std::lock_guard lock(entry->captionMutex);
    std::string cut(CutUtf8(caption, kMaxCaptionBytes));
    if (!WriteRecordOf(*entry, cut)) return Fail(MessageError::kSystem);
    entry->caption = std::move(cut);
    return true;
}

namespace {

// Another process's live window, as its record says.
bool ReadLiveRecord(WindowId window, WindowRecord* record) {
    if (ReadWindowRecord(window, record) && record->processId != getpid() && QueueIsAlive(record->queue)) return true;
    SetMessageError(MessageError::kNoWindow);
    return false;
}

}  // namespace

std::string GetWindowText(WindowId window) {
    if (std::shared_ptr<WindowEntry> entry = FindOwnWindow(window)) {
        std::lock_guard lock(entry->captionMutex);
        return entry->caption;
    }
    WindowRecord record;
    // An empty result can mean an empty caption or no such window; the error is set to kNoWindow
    // only in the second case.
    return ReadLiveRecord(window, &record) ? record.caption : std::string();
}

std::string GetClassName(WindowId window) {
    // Needs no lock, unlike the caption, because the class name is not changed after CreateWindow
    // has filled it in.
    if (std::shared_ptr<WindowEntry> entry = FindOwnWindow(window)) return entry->className;
    WindowRecord record;
    return ReadLiveRecord(window, &record) ? record.className : std::string();
}

// Stores just the pointer, so the data must outlive its use by the window. Windows of other
// processes are refused, as an address means nothing outside its own process.
bool SetWindowUserData(WindowId window, void* data) {
    std::shared_ptr<WindowEntry> entry = FindOwnWindow(window);
    if (!entry) return Fail(MessageError::kNoWindow);
    entry->userData.store(data);
    return true;
}

void* GetWindowUserData(WindowId window) {
    std::shared_ptr<WindowEntry> entry = FindOwnWindow(window);
    return entry ? entry->userData.load() : nullptr;
}

// Only posts the request: true means that the message was accepted, not that the window has acted
// on it.
bool SetForegroundWindow(WindowId window) { return PostMessage(window, WM_ACTIVATE, WA_ACTIVE, 0); }

}  // namespace platform
