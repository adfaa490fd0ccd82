// Posting, sending and broadcasting: to a window of this process through its queue in memory,
// to one of another process over its queue's socket.
#include "platform/msg/queue_core.h"
#include "platform/msg/wire.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <unordered_map>
#include <utility>

namespace platform::msg_detail {
namespace {

// The connection this process posts to one queue of another process over. Sharing it keeps the
// posts of every thread in the order they were made.
struct PostRoute {
    std::mutex mutex;
    int fd = -1;
    ~PostRoute() {
        if (fd >= 0) close(fd);
    }
};

struct Routes {
    std::mutex mutex;
    std::unordered_map<uint64_t, std::shared_ptr<PostRoute>> byQueue;
    std::unordered_map<WindowId, uint64_t> queueOf;  // window ids are never reused
};

Routes& TheRoutes() {
    static Routes* routes = new Routes;
    return *routes;
}

// The queue of another process's window that still exists.
bool QueueOfForeignWindow(WindowId window, uint64_t* queue) {
    Routes& routes = TheRoutes();
    {
        std::lock_guard lock(routes.mutex);
        auto it = routes.queueOf.find(window);
        if (it != routes.queueOf.end()) {
            if (WindowRecordExists(window)) {
                *queue = it->second;
                return true;
            }
            routes.queueOf.erase(it);
            return false;
        }
    }
    WindowRecord record;
    if (!ReadWindowRecord(window, &record) || record.processId == getpid()) return false;
    std::lock_guard lock(routes.mutex);
    routes.queueOf[window] = record.queue;
    *queue = record.queue;
    return true;
}

MessageError PostToForeignWindow(const Msg& msg) {
    uint64_t queue = 0;
    if (!QueueOfForeignWindow(msg.window, &queue)) return MessageError::kNoWindow;
    Routes& routes = TheRoutes();
    std::shared_ptr<PostRoute> route;
    {
        std::lock_guard lock(routes.mutex);
        std::shared_ptr<PostRoute>& slot = routes.byQueue[queue];
        if (!slot) slot = std::make_shared<PostRoute>();
        route = slot;
    }
    MessageError error = MessageError::kNone;
    {
        std::lock_guard lock(route->mutex);
        if (route->fd < 0) route->fd = ConnectToQueue(queue, &error);
        if (route->fd >= 0)
            error = WriteWire(route->fd, MakeWire(WireKind::kPost, msg.window, msg.message, msg.wParam, msg.lParam));
    }
    if (error == MessageError::kNoWindow) {
        // The queue has gone; forget its connection.
        std::lock_guard lock(routes.mutex);
        auto it = routes.byQueue.find(queue);
        if (it != routes.byQueue.end() && it->second == route) routes.byQueue.erase(it);
    }
    return error;
}

// Send time-outs are real time, whatever clock the timers count on.
int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// One sent message whose answer is awaited: from a thread of this process, or over a connection
// of its own from another process.
struct PendingAnswer {
    std::shared_ptr<LocalReply> local;
    int fd = -1;
    bool done = false;
    bool answered = false;
    int64_t result = 0;

    PendingAnswer() = default;
    PendingAnswer(PendingAnswer&& other) noexcept
        : local(std::move(other.local)), fd(std::exchange(other.fd, -1)), done(other.done),
          answered(other.answered), result(other.result) {}
    PendingAnswer(const PendingAnswer&) = delete;
    ~PendingAnswer() {
        if (fd >= 0) close(fd);
    }
};

// Starts the send; false when the window is not there to send to.
bool StartSend(const Msg& msg, PendingAnswer* pending, MessageError* error) {
    *error = MessageError::kNoWindow;
    if (std::shared_ptr<WindowEntry> own = FindOwnWindow(msg.window)) {
        pending->local = std::make_shared<LocalReply>();
        if (pending->local->fd() < 0) {
            *error = MessageError::kSystem;
            return false;
        }
        return own->queue->Send(SentMessage{msg, pending->local, nullptr});
    }
    uint64_t queue = 0;
    if (!QueueOfForeignWindow(msg.window, &queue)) return false;
    pending->fd = ConnectToQueue(queue, error);
    if (pending->fd < 0) return false;
    *error = WriteWire(pending->fd, MakeWire(WireKind::kSend, msg.window, msg.message, msg.wParam, msg.lParam));
    return *error == MessageError::kNone;
}

void ReadRemoteAnswer(PendingAnswer* pending) {
    WireMessage reply;
    ssize_t n = recv(pending->fd, &reply, sizeof reply, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    // Anything but a reply means the receiver went away without answering.
    pending->done = true;
    if (IsValidWire(reply, n) && reply.kind == static_cast<uint32_t>(WireKind::kReply)) {
        pending->answered = reply.message == kReplyAnswered;
        pending->result = reply.lParam;
    }
}

// Waits until every answer has come or the deadline has passed, answering meanwhile the messages
// sent to the calling thread's own windows (two threads sending to each other do not lock up).
void AwaitAnswers(std::vector<PendingAnswer>& pending, int64_t deadlineMs) {
    std::shared_ptr<QueueCore> queue = CurrentQueue(false);
    std::vector<pollfd> fds;
    std::vector<PendingAnswer*> watched;
    for (;;) {
        fds.clear();
        watched.clear();
        for (PendingAnswer& p : pending) {
            if (p.done) continue;
            if (p.local && p.local->Done(&p.answered, &p.result)) {
                p.done = true;
                continue;
            }
            fds.push_back(pollfd{p.local ? p.local->fd() : p.fd, POLLIN, 0});
            watched.push_back(&p);
        }
        if (watched.empty()) return;
        int64_t left = deadlineMs - SteadyMs();
        if (left <= 0) return;
        if (queue) {
            fds.push_back(pollfd{queue->socketSetFd(), POLLIN, 0});
            fds.push_back(pollfd{queue->sentEventFd(), POLLIN, 0});
        }
        if (poll(fds.data(), fds.size(), static_cast<int>(std::min<int64_t>(left, INT_MAX))) <= 0) continue;
        for (size_t i = 0; i < watched.size(); ++i)
            if (fds[i].revents != 0 && !watched[i]->local) ReadRemoteAnswer(watched[i]);
        if (queue) {
            queue->TakeIncoming();
            queue->RunSentMessages();
        }
    }
}

int64_t DeadlineAfter(int timeoutMs) { return timeoutMs < 0 ? INT64_MAX : SteadyMs() + timeoutMs; }

}  // namespace
}  // namespace platform::msg_detail

namespace platform {

using namespace msg_detail;

bool PostMessage(WindowId window, uint32_t message, uint64_t wParam, int64_t lParam) {
    Msg msg{window, message, wParam, lParam};
    MessageError error = MessageError::kNoWindow;
    if (window == 0) {
        error = MessageError::kNoWindow;
    } else if (std::shared_ptr<WindowEntry> own = FindOwnWindow(window)) {
        error = own->queue->Post(msg) ? MessageError::kNone : MessageError::kNoWindow;
    } else {
        error = PostToForeignWindow(msg);
    }
    SetMessageError(error);
    return error == MessageError::kNone;
}

bool SendMessageTimeout(WindowId window, uint32_t message, uint64_t wParam, int64_t lParam, int timeoutMs,
                        int64_t* result) {
    int64_t answer = 0;
    if (CallWindowProc(window, message, wParam, lParam, &answer)) {
        if (result) *result = answer;
        SetMessageError(MessageError::kNone);
        return true;
    }
    std::vector<PendingAnswer> pending(1);
    MessageError error = MessageError::kNone;
    if (window == 0 || !StartSend(Msg{window, message, wParam, lParam}, &pending[0], &error)) {
        SetMessageError(error);
        return false;
    }
    AwaitAnswers(pending, DeadlineAfter(timeoutMs));
    const PendingAnswer& p = pending[0];
    if (!p.answered) {
        SetMessageError(p.done ? MessageError::kNoWindow : MessageError::kTimedOut);
        return false;
    }
    if (result) *result = p.result;
    SetMessageError(MessageError::kNone);
    return true;
}

int64_t SendMessage(WindowId window, uint32_t message, uint64_t wParam, int64_t lParam) {
    int64_t result = 0;
    return SendMessageTimeout(window, message, wParam, lParam, -1, &result) ? result : 0;
}

BroadcastResult BroadcastMessage(uint32_t message, uint64_t wParam, int64_t lParam, int timeoutMs) {
    BroadcastResult outcome;
    std::vector<WindowId> direct;
    std::vector<PendingAnswer> pending;
    // Every send goes out before any answer is awaited, so one hung window costs the time-out
    // once, not once per window behind it.
    for (const WindowRecord& record : LiveWindowRecords()) {
        Msg msg{record.window, message, wParam, lParam};
        if (std::shared_ptr<WindowEntry> own = FindOwnWindow(record.window);
            own && own->queue->OwnedByCallingThread()) {
            direct.push_back(record.window);
            continue;
        }
        PendingAnswer p;
        MessageError error;
        if (StartSend(msg, &p, &error)) pending.push_back(std::move(p));
    }
    for (WindowId window : direct) {
        int64_t ignored = 0;
        if (CallWindowProc(window, message, wParam, lParam, &ignored)) {
            ++outcome.windows;
            ++outcome.answered;
        }
    }
    outcome.windows += static_cast<int>(pending.size());
    AwaitAnswers(pending, DeadlineAfter(timeoutMs));
    for (const PendingAnswer& p : pending)
        if (p.answered) ++outcome.answered;
    SetMessageError(outcome.answered == outcome.windows ? MessageError::kNone : MessageError::kTimedOut);
    return outcome;
}

}  // namespace platform
