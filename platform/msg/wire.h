// What travels between processes: fixed 32-byte messages over Unix-domain seqpacket connections
// to a queue's socket. A post goes over one connection the sending process keeps per queue, so
// posts keep their order; a send opens a connection of its own and its answer comes back on it.
#pragma once

#include "platform/msg/msg.h"

#include <sys/types.h>

#include <cstdint>

namespace platform::msg_detail {

enum class WireKind : uint32_t { kPost = 1, kSend = 2, kReply = 3 };

// A reply carries in `message` whether the procedure ran, and its answer in `lParam`.
inline constexpr uint32_t kReplyAnswered = 1;
inline constexpr uint32_t kReplyNoWindow = 2;

struct WireMessage {
    uint32_t magic;
    uint32_t kind;
    uint32_t window;
    uint32_t message;
    uint64_t wParam;
    int64_t lParam;
};
static_assert(sizeof(WireMessage) == 32);

WireMessage MakeWire(WireKind kind, WindowId window, uint32_t message, uint64_t wParam, int64_t lParam);
bool IsValidWire(const WireMessage& wire, ssize_t size);

// The queue's listening socket, owner-only; -1 on failure.
int ListenOnQueue(uint64_t queue);

// A non-blocking connection to the queue, whose listener is checked to run as this user;
// -1 with `error` set on failure.
int ConnectToQueue(uint64_t queue, MessageError* error);

// True when the process at the other end of a connected socket runs as this user.
bool PeerIsThisUser(int fd);

// Writes one message without waiting: kNone, kQueueFull (the receiver is not reading) or
// kNoWindow (the receiver has gone).
MessageError WriteWire(int fd, const WireMessage& wire);

}  // namespace platform::msg_detail
