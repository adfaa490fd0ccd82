// The message queue of one thread: the messages posted and sent to its windows, its timers, and
// the socket other processes reach it on.
//
// Descriptors: `fd()` (the one a loop watches) is an epoll set of three: the socket set (the
// listening socket and every connection accepted on it), `sentEvent` (readable while sent
// messages wait) and `postEvent` (readable while posted messages, a quit or a wake-up wait).
// A thread waiting for the answer to its own send watches the socket set and `sentEvent` only,
// so messages posted to it meanwhile stay queued without waking it again and again.
#pragma once

#include "platform/msg/msg.h"
#include "platform/msg/window_folder.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace platform::msg_detail {

void SetMessageError(MessageError error);

// How an in-process sender waits for its answer: `fd` turns readable when it has come.
class LocalReply {
public:
    LocalReply();
    ~LocalReply();
    LocalReply(const LocalReply&) = delete;
    LocalReply& operator=(const LocalReply&) = delete;

    int fd() const { return fd_; }
    void Finish(bool answered, int64_t result);
    bool Done(bool* answered, int64_t* result);

private:
    int fd_ = -1;
    std::mutex mutex_;
    bool done_ = false;
    bool answered_ = false;
    int64_t result_ = 0;
};

struct Connection {
    explicit Connection(int descriptor) : fd(descriptor) {}
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    int fd;
};

// A sent message waiting to run: its answer goes to an in-process sender or back over the
// connection it came on.
struct SentMessage {
    Msg msg;
    std::shared_ptr<LocalReply> local;
    std::shared_ptr<Connection> remote;
};

class QueueCore {
public:
    // The queue of the calling thread, which owns it from now on.
    static std::shared_ptr<QueueCore> Open(MessageError* error);
    ~QueueCore();
    QueueCore(const QueueCore&) = delete;
    QueueCore& operator=(const QueueCore&) = delete;

    uint64_t token() const { return token_; }
    int fd() const { return queueEpoll_; }
    bool OwnedByCallingThread() const { return owner_ == std::this_thread::get_id(); }

    // Any thread. False once the queue has closed.
    bool Post(const Msg& msg);
    bool Send(SentMessage sent);
    void SetTimer(WindowId window, uint32_t timerId, uint32_t periodMs);
    bool KillTimer(WindowId window, uint32_t timerId);
    void KillTimers(WindowId window);

    // The owning thread.
    void PostQuit(int exitCode);
    // When TakeIncoming looks at the socket set: always; when the posted messages in memory have
    // run out or every few dozen of them; or every few dozen messages only, for a loop whose
    // Wait tells it when the sockets turn readable while it sleeps.
    enum class Look { kAlways, kWhenDue, kWhenOverdue };
    // Moves what other processes sent into the queue.
    void TakeIncoming(Look look = Look::kAlways);
    void RunSentMessages();
    bool TakeMessage(Msg* msg);  // a posted message, the quit, or a due timer
    int TimeoutMs();
    // Waits at most `timeoutMs` (-1: no limit) for anything to take. False when the socket set
    // had nothing at the wait's end, which counts as TakeIncoming's look.
    bool Wait(int timeoutMs);
    // Descriptors that turn readable when a message is sent to this queue.
    int socketSetFd() const { return socketEpoll_; }
    int sentEventFd() const { return sentEvent_; }

    // The thread ends: its windows go without further messages, waiting senders are told.
    void Close();

private:
    struct Timer {
        WindowId window;
        uint32_t id;
        uint32_t periodMs;
        uint32_t dueTick;  // TickCount() wraps: compare by difference
    };

    QueueCore() = default;
    bool Start(MessageError* error);
    void SyncSignalsLocked();
    void Accept();
    void Receive(const std::shared_ptr<Connection>& connection);
    void Drop(int fd);
    void Answer(const SentMessage& sent, bool answered, int64_t result);

    uint64_t token_ = 0;
    std::thread::id owner_;
    QueueLock lock_;
    int listenFd_ = -1;
    int socketEpoll_ = -1;
    int queueEpoll_ = -1;
    int sentEvent_ = -1;
    int postEvent_ = -1;
    std::string socketPath_;
    std::unordered_map<int, std::shared_ptr<Connection>> connections_;  // owning thread only

    std::mutex mutex_;
    bool closed_ = false;
    std::deque<Msg> posted_;
    std::deque<SentMessage> sent_;
    std::vector<Timer> timers_;
    bool quitPending_ = false;
    int quitCode_ = 0;
    bool wakePending_ = false;
    int takenSinceIncoming_ = 0;
    bool sentSignaled_ = false;
    bool postSignaled_ = false;
};

// The calling thread's queue, opened on first use when `create` is set; null on failure.
std::shared_ptr<QueueCore> CurrentQueue(bool create);

// --- The process's own windows (window_table.cpp) ---

struct WindowEntry {
    WindowId id = 0;
    std::shared_ptr<QueueCore> queue;
    WindowProc proc;
    std::string className;
    std::mutex captionMutex;
    std::string caption;
    std::atomic<void*> userData{nullptr};
    std::atomic<bool> destroying{false};
};

std::shared_ptr<WindowEntry> FindOwnWindow(WindowId window);
void AddOwnWindow(const std::shared_ptr<WindowEntry>& entry);
void RemoveOwnWindow(WindowId window);
std::vector<WindowId> OwnWindowsOf(const QueueCore* queue);

// Runs the procedure of a window of the calling thread; false when the window is not one.
bool CallWindowProc(WindowId window, uint32_t message, uint64_t wParam, int64_t lParam, int64_t* result);

}  // namespace platform::msg_detail
