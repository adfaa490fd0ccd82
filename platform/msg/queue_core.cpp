/*
 * Collects what one thread has to handle (sent messages, posted ones, a quit request, timers) and
 * hands it out in order. Threads of this process add to the lists under the mutex; other processes
 * write to sockets that TakeIncoming empties into the same lists. Two eventfds mirror the lists
 * and, with an epoll over the sockets, give one descriptor to sleep on. A loop calls TakeIncoming,
 * RunSentMessages and TakeMessage, then Wait for the time from TimeoutMs. Procedures run with the
 * mutex free, since they may post or send themselves.
 */
#include "platform/msg/queue_core.h"

#include "platform/clock/clock.h"
#include "platform/msg/wire.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace platform::msg_detail {
namespace {

thread_local MessageError tLastError = MessageError::kNone;

// All bits set cannot equal a connection's tag, which is its non-negative descriptor number.
constexpr uint64_t kListenTag = ~uint64_t{0};
constexpr int kBatch = 64;
// Messages sent from other processes wait behind at most this many posted ones.
constexpr int kPostedBetweenIncoming = 32;

// Keeps an eventfd readable exactly while `want` holds; callers hold the queue's mutex.
void SetEvent(int fd, bool* signaled, bool want) {
    // The flag saves a system call when nothing changes. One write makes the counter 1 and one
    // read takes it back to 0, so the two stay in step.
    if (want == *signaled) return;
    uint64_t value = 1;
    ssize_t n = want ? write(fd, &value, sizeof value) : read(fd, &value, sizeof value);
    (void)n;
    *signaled = want;
}

bool AddToEpoll(int epoll, int fd, uint64_t tag) {
    epoll_event event {};
    event.events = EPOLLIN;
    event.data.u64 = tag;
    return epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &event) == 0;
}

void CloseFd(int* fd) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
}

// Closes the queue when its thread ends, even if others still hold a shared pointer to it; their
// later Post and Send calls then return false.
struct ThreadQueue {
    std::shared_ptr<QueueCore> queue;
    ~ThreadQueue() {
        if (queue) queue->Close();
    }
};
thread_local ThreadQueue tThreadQueue;

}  // namespace

void SetMessageError(MessageError error) { tLastError = error; }

namespace {

// Milliseconds from `now` until `due`; negative once it has passed.
int32_t TicksUntil(uint32_t due, uint32_t now) { return static_cast<int32_t>(due - now); }

}  // namespace

// --- LocalReply, Connection ---

LocalReply::LocalReply() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

LocalReply::~LocalReply() {
    if (fd_ >= 0) close(fd_);
}

// The first answer counts and later ones are ignored. The sender may have stopped waiting by now,
// but the sent message shares this object, so the descriptor is still open for the write.
void LocalReply::Finish(bool answered, int64_t result) {
    std::lock_guard lock(mutex_);
    if (done_) return;
    done_ = true;
    answered_ = answered;
    result_ = result;
    uint64_t one = 1;
    ssize_t n = write(fd_, &one, sizeof one);
    (void)n;
}

// Both outputs are filled in every time, but they are the answer only when this returns true.
bool LocalReply::Done(bool* answered, int64_t* result) {
    std::lock_guard lock(mutex_);
    *answered = answered_;
    *result = result_;
    return done_;
}

Connection::~Connection() {
    if (fd >= 0) close(fd);
}

// --- QueueCore ---

std::shared_ptr<QueueCore> QueueCore::Open(MessageError* error) {
    std::shared_ptr<QueueCore> queue(new QueueCore);
    // Start can stop halfway; Close then releases whatever was opened, as CloseFd passes over
    // negative descriptors.
    if (!queue->Start(error)) {
        queue->Close();
        return nullptr;
    }
    return queue;
}

// The error is set before the steps it stands for, so each early return already carries the right
// one.
bool QueueCore::Start(MessageError* error) {
    owner_ = std::this_thread::get_id();
    *error = MessageError::kNoRuntimeFolder;
    if (WindowFolder().empty()) return false;
    *error = MessageError::kSystem;
    token_ = NewQueueToken();
    if (!lock_.Take(token_)) return false;
    socketPath_ = QueueSocketPath(token_);
    listenFd_ = ListenOnQueue(token_);
    socketEpoll_ = epoll_create1(EPOLL_CLOEXEC);
    queueEpoll_ = epoll_create1(EPOLL_CLOEXEC);
    sentEvent_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    postEvent_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (listenFd_ < 0 || socketEpoll_ < 0 || queueEpoll_ < 0 || sentEvent_ < 0 || postEvent_ < 0) return false;
    // The sockets' epoll sits inside the queue's epoll under tag 0, which is how Wait tells socket
    // traffic from the two eventfds.
    if (!AddToEpoll(socketEpoll_, listenFd_, kListenTag) || !AddToEpoll(queueEpoll_, socketEpoll_, 0) ||
        !AddToEpoll(queueEpoll_, sentEvent_, 1) || !AddToEpoll(queueEpoll_, postEvent_, 2))
        return false;
    *error = MessageError::kNone;
    return true;
}

QueueCore::~QueueCore() { Close(); }

// Runs its body once; the destructor and the thread's end may both call it. Setting closed_ and
// taking the sent messages under one lock means a send is either refused or answered here, so no
// sender is left waiting for a queue that has ended.
void QueueCore::Close() {
    std::deque<SentMessage> unanswered;
    {
        std::lock_guard lock(mutex_);
        if (closed_) return;
        closed_ = true;
        unanswered.swap(sent_);
        posted_.clear();
        timers_.clear();
    }
    for (const SentMessage& sent : unanswered) Answer(sent, false, 0);
    // No WM_DESTROY here: the thread is ending and what the procedures use may be gone already.
    for (WindowId window : OwnWindowsOf(this)) {
        RemoveWindowRecord(window);
        RemoveOwnWindow(window);
    }
    connections_.clear();
    if (listenFd_ >= 0) unlink(socketPath_.c_str());
    CloseFd(&listenFd_);
    CloseFd(&socketEpoll_);
    CloseFd(&queueEpoll_);
    CloseFd(&sentEvent_);
    CloseFd(&postEvent_);
    // The lock goes last, so the token stays taken until the window records and the socket's path
    // are removed.
    lock_.Release();
}

// Call with the mutex held after any change to the lists or flags. The eventfds show a state, not
// a count: ten posted messages leave the same signal as one, and it stays until the last is taken.
void QueueCore::SyncSignalsLocked() {
    SetEvent(sentEvent_, &sentSignaled_, !sent_.empty());
    SetEvent(postEvent_, &postSignaled_, !posted_.empty() || quitPending_ || wakePending_);
}

bool QueueCore::Post(const Msg& msg) {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    posted_.push_back(msg);
    SyncSignalsLocked();
    return true;
}

bool QueueCore::Send(SentMessage sent) {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    sent_.push_back(std::move(sent));
    SyncSignalsLocked();
    return true;
}

void QueueCore::SetTimer(WindowId window, uint32_t timerId, uint32_t periodMs) {
    // The sum may wrap, and TicksUntil still works because it reads the difference as signed. At
    // tick 0xFFFFFFF0 a period of 32 gives due tick 16, and 16 minus 0xFFFFFFF0 is 32 again. This
    // holds for distances below 2^31.
    uint32_t due = TickCount() + periodMs;
    std::lock_guard lock(mutex_);
    auto it = std::find_if(timers_.begin(), timers_.end(),
                           [&](const Timer& t) { return t.window == window && t.id == timerId; });
    if (it != timers_.end()) {
        it->periodMs = periodMs;
        it->dueTick = due;
    } else {
        timers_.push_back(Timer{window, timerId, periodMs, due});
    }
    // A loop that sleeps until its old deadline must look again.
    wakePending_ = true;
    SyncSignalsLocked();
}

// No wake-up is needed: a loop sleeping until the removed deadline finds nothing due and waits
// again.
bool QueueCore::KillTimer(WindowId window, uint32_t timerId) {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(timers_.begin(), timers_.end(),
                           [&](const Timer& t) { return t.window == window && t.id == timerId; });
    if (it == timers_.end()) return false;
    timers_.erase(it);
    return true;
}

void QueueCore::KillTimers(WindowId window) {
    std::lock_guard lock(mutex_);
    std::erase_if(timers_, [&](const Timer& t) { return t.window == window; });
}

// A flag, not a queued message, so messages posted after this call are still delivered before the
// quit. A second call before it is taken replaces the exit code.
void QueueCore::PostQuit(int exitCode) {
    std::lock_guard lock(mutex_);
    quitPending_ = true;
    quitCode_ = exitCode;
    SyncSignalsLocked();
}

// Moves what other processes have written into the lists. Reading sockets costs system calls, so
// kWhenDue skips it while posted messages wait and kWhenOverdue skips it in any case, until 32
// messages have been taken since the last look. RunSentMessages must follow for sends found here
// to be answered.
void QueueCore::TakeIncoming(Look look) {
    if (socketEpoll_ < 0) return;
    {
        std::lock_guard lock(mutex_);
        bool overdue = takenSinceIncoming_ >= kPostedBetweenIncoming;
        if (look == Look::kWhenDue && !posted_.empty() && !overdue) return;
        if (look == Look::kWhenOverdue && !overdue) return;
        takenSinceIncoming_ = 0;
    }
    epoll_event events[kBatch];
    for (;;) {
        int n = epoll_wait(socketEpoll_, events, kBatch, 0);
        if (n < 0 && errno == EINTR) continue;
        for (int i = 0; i < n; ++i) {
            if (events[i].data.u64 == kListenTag) {
                Accept();
                continue;
            }
            auto it = connections_.find(static_cast<int>(events[i].data.u64));
            if (it != connections_.end()) Receive(it->second);
        }
        // A full batch may have left ready sockets unreported, so only a shorter one ends the
        // loop.
        if (n < kBatch) return;
    }
}

void QueueCore::Accept() {
    for (;;) {
        int fd = accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // A client that gave up before being accepted must not hold back those queued behind
            // it.
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;
        }
        // The folder already keeps other users out; the peer's credentials make sure of it.
        if (!PeerIsThisUser(fd) || !AddToEpoll(socketEpoll_, fd, static_cast<uint64_t>(fd))) {
            close(fd);
            continue;
        }
        // The descriptor number is both the epoll tag and the key here, which lets TakeIncoming
        // find the connection from an event.
        connections_[fd] = std::make_shared<Connection>(fd);
    }
}

// Reads up to 64 messages per call until the socket is empty. The reference points at the map's
// own entry, so nothing may use it after Drop.
void QueueCore::Receive(const std::shared_ptr<Connection>& connection) {
    WireMessage wires[kBatch];
    iovec vectors[kBatch];
    mmsghdr headers[kBatch] {};
    for (int i = 0; i < kBatch; ++i) {
        vectors[i] = {&wires[i], sizeof wires[i]};
        headers[i].msg_hdr.msg_iov = &vectors[i];
        headers[i].msg_hdr.msg_iovlen = 1;
    }
    for (;;) {
        int n = recvmmsg(connection->fd, headers, kBatch, MSG_DONTWAIT, nullptr);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN) Drop(connection->fd);
            return;
        }
        bool broken = n == 0;
        {
            std::lock_guard lock(mutex_);
            for (int i = 0; i < n && !broken; ++i) {
                const WireMessage& wire = wires[i];
                // A message of the wrong size or kind is a peer we do not understand.
                if (headers[i].msg_len == 0 || (headers[i].msg_hdr.msg_flags & MSG_TRUNC) ||
                    !IsValidWire(wire, headers[i].msg_len)) {
                    // A length of 0 is also how the peer's closing shows up. Messages ahead of it
                    // in the batch are already queued and still get delivered.
                    broken = true;
                    break;
                }
                Msg msg{wire.window, wire.message, wire.wParam, wire.lParam};
                if (closed_) continue;
                if (wire.kind == static_cast<uint32_t>(WireKind::kPost)) {
                    posted_.push_back(msg);
                } else if (wire.kind == static_cast<uint32_t>(WireKind::kSend)) {
                    sent_.push_back(SentMessage{msg, nullptr, connection});
                }
            }
            SyncSignalsLocked();
        }
        if (broken) {
            Drop(connection->fd);
            return;
        }
        if (n < kBatch) return;
    }
}

void QueueCore::Drop(int fd) {
    // Erasing the entry need not close the descriptor, because a sent message awaiting its answer
    // shares the connection. Without this removal the epoll would go on reporting a socket that no
    // longer has an entry.
    epoll_ctl(socketEpoll_, EPOLL_CTL_DEL, fd, nullptr);
    connections_.erase(fd);
}

void QueueCore::Answer(const SentMessage& sent, bool answered, int64_t result) {
    if (sent.local) sent.local->Finish(answered, result);
    if (sent.remote) {
        // The result is not checked: a sender that timed out may have closed its end, and nobody
        // is left to tell.
        WriteWire(sent.remote->fd, MakeWire(WireKind::kReply, sent.msg.window,
                                            answered ? kReplyAnswered : kReplyNoWindow, 0, result));
    }
}

void QueueCore::RunSentMessages() {
    for (;;) {
        SentMessage sent;
        {
            std::lock_guard lock(mutex_);
            if (sent_.empty()) return;
            sent = std::move(sent_.front());
            // Taken off before the procedure runs, because a procedure that sends and waits
            // re-enters this function and must not meet the same message again.
            sent_.pop_front();
            SyncSignalsLocked();
        }
        int64_t result = 0;
        bool ran = CallWindowProc(sent.msg.window, sent.msg.message, sent.msg.wParam, sent.msg.lParam, &result);
        // Answered even when the window has gone, so the sender learns of it at once instead of
        // waiting for its time-out.
        Answer(sent, ran, result);
    }
}

// Posted messages come first, then the quit, then the most overdue timer, so a timer fires only
// when nothing else waits.
bool QueueCore::TakeMessage(Msg* msg) {
    std::lock_guard lock(mutex_);
    wakePending_ = false;
    bool taken = false;
    if (!posted_.empty()) {
        *msg = posted_.front();
        posted_.pop_front();
        ++takenSinceIncoming_;
        taken = true;
    } else if (quitPending_) {
        quitPending_ = false;
        *msg = Msg{0, WM_QUIT, static_cast<uint64_t>(static_cast<int64_t>(quitCode_)), 0};
        taken = true;
    } else if (!timers_.empty()) {
        uint32_t now = TickCount();
        auto due = std::min_element(timers_.begin(), timers_.end(), [now](const Timer& a, const Timer& b) {
            return TicksUntil(a.dueTick, now) < TicksUntil(b.dueTick, now);
        });
        if (TicksUntil(due->dueTick, now) <= 0) {
            *msg = Msg{due->window, WM_TIMER, due->id, 0};
            // Counted from now, not from the missed deadline: a 100 ms timer due at 1000 but taken
            // at 1350 fires once and is next due at 1450.
            due->dueTick = now + due->periodMs;
            // A timer always due must not keep the sockets unread either.
            ++takenSinceIncoming_;
            taken = true;
        }
    }
    SyncSignalsLocked();
    return taken;
}

int QueueCore::TimeoutMs() {
    std::lock_guard lock(mutex_);
    if (!posted_.empty() || !sent_.empty() || quitPending_) return 0;
    if (timers_.empty()) return -1;
    uint32_t now = TickCount();
    int32_t soonest = INT32_MAX;
    for (const Timer& t : timers_) soonest = std::min(soonest, TicksUntil(t.dueTick, now));
    // A timer 30 ms late gives -30, which epoll_wait would take as no limit, so it becomes 0.
    return std::max<int32_t>(soonest, 0);
}

// True asks the caller to read the sockets: they have traffic, or the wait failed, for instance on
// a signal, and their state is unknown.
bool QueueCore::Wait(int timeoutMs) {
    epoll_event events[3];
    int n = epoll_wait(queueEpoll_, events, 3, timeoutMs);
    if (n < 0) return true;
    for (int i = 0; i < n; ++i) {
        if (events[i].data.u64 == 0) return true;
    }
    std::lock_guard lock(mutex_);
    // The wait has just found the sockets quiet, which counts as a look at them.
    takenSinceIncoming_ = 0;
    return false;
}

std::shared_ptr<QueueCore> CurrentQueue(bool create) {
    if (!tThreadQueue.queue && create) {
        MessageError error = MessageError::kNone;
        // A failed open leaves the pointer empty, so the next call with create tries again.
        tThreadQueue.queue = QueueCore::Open(&error);
        if (!tThreadQueue.queue) SetMessageError(error);
    }
    return tThreadQueue.queue;
}

}  // namespace platform::msg_detail

namespace platform {

MessageError LastMessageError() { return msg_detail::tLastError; }

const char* MessageErrorText(MessageError error) {
    switch (error) {
    case MessageError::kNone: return "no error";
    case MessageError::kNoWindow: return "the window does not exist";
    case MessageError::kTimedOut: return "the window did not answer in time";
    case MessageError::kQueueFull: return "the window's queue is full";
    case MessageError::kNotOwner: return "the window belongs to another thread";
    case MessageError::kNoRuntimeFolder: return "the private runtime folder cannot be used";
    case MessageError::kBadArgument: return "invalid argument";
    case MessageError::kTableFull: return "no registered message number is left";
    case MessageError::kSystem: return "the system refused the request";
    }
    return "unknown error";
}

}  // namespace platform
