// Taking messages off the calling thread's queue: the loop calls and the timers.
#include "platform/msg/queue_core.h"

#include <algorithm>
#include <climits>

namespace platform {

using namespace msg_detail;

namespace {

// A Qt loop hands control back after this many messages, so a window that keeps posting to
// itself cannot starve the rest of the program.
constexpr int kDispatchBatch = 256;

bool TakeNext(QueueCore& queue, Msg* msg, QueueCore::Look look = QueueCore::Look::kWhenDue) {
    queue.TakeIncoming(look);
    queue.RunSentMessages();
    return queue.TakeMessage(msg);
}

Msg QuitForFailedQueue() { return Msg{0, WM_QUIT, static_cast<uint64_t>(int64_t{-1}), 0}; }

}  // namespace

bool GetMessage(Msg* msg) {
    std::shared_ptr<QueueCore> queue = CurrentQueue(true);
    if (!queue) {
        *msg = QuitForFailedQueue();
        return false;
    }
    // The queue's wait watches the sockets too and says whether they woke it: a loop that wakes
    // for its timers does not look at them before and after every wait as well.
    QueueCore::Look look = QueueCore::Look::kWhenOverdue;
    while (!TakeNext(*queue, msg, look)) {
        look = queue->Wait(queue->TimeoutMs()) ? QueueCore::Look::kAlways : QueueCore::Look::kWhenOverdue;
    }
    return msg->message != WM_QUIT;
}

bool PeekMessage(Msg* msg) {
    std::shared_ptr<QueueCore> queue = CurrentQueue(true);
    return queue && TakeNext(*queue, msg);
}

int64_t DispatchMessage(const Msg& msg) {
    int64_t result = 0;
    return CallWindowProc(msg.window, msg.message, msg.wParam, msg.lParam, &result) ? result : 0;
}

void PostQuitMessage(int exitCode) {
    if (std::shared_ptr<QueueCore> queue = CurrentQueue(true)) queue->PostQuit(exitCode);
}

int RunMessageLoop() {
    Msg msg;
    while (GetMessage(&msg)) DispatchMessage(msg);
    return static_cast<int>(static_cast<int64_t>(msg.wParam));
}

int MessageQueueFd() {
    std::shared_ptr<QueueCore> queue = CurrentQueue(true);
    return queue ? queue->fd() : -1;
}

int MessageQueueTimeoutMs() {
    std::shared_ptr<QueueCore> queue = CurrentQueue(true);
    return queue ? queue->TimeoutMs() : -1;
}

bool DispatchPendingMessages(int* exitCode) {
    std::shared_ptr<QueueCore> queue = CurrentQueue(true);
    if (!queue) return true;
    Msg msg;
    for (int i = 0; i < kDispatchBatch && TakeNext(*queue, &msg); ++i) {
        if (msg.message == WM_QUIT) {
            if (exitCode) *exitCode = static_cast<int>(static_cast<int64_t>(msg.wParam));
            return false;
        }
        DispatchMessage(msg);
    }
    return true;
}

uint32_t SetTimer(WindowId window, uint32_t timerId, uint32_t periodMs) {
    std::shared_ptr<WindowEntry> entry = FindOwnWindow(window);
    if (!entry || timerId == 0) {
        SetMessageError(entry ? MessageError::kBadArgument : MessageError::kNoWindow);
        return 0;
    }
    // The limits Windows puts on a timer's period.
    entry->queue->SetTimer(window, timerId, std::clamp<uint32_t>(periodMs, 10, INT_MAX));
    return timerId;
}

bool KillTimer(WindowId window, uint32_t timerId) {
    std::shared_ptr<WindowEntry> entry = FindOwnWindow(window);
    if (entry && entry->queue->KillTimer(window, timerId)) return true;
    SetMessageError(MessageError::kNoWindow);
    return false;
}

}  // namespace platform
