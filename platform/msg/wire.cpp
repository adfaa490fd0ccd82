#include "platform/msg/wire.h"

#include "platform/msg/window_folder.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform::msg_detail {
namespace {

constexpr uint32_t kWireMagic = 0x314D584B;  // "KXM1"

bool QueueAddress(uint64_t queue, sockaddr_un* address) {
    std::string path = QueueSocketPath(queue);
    if (path.empty() || path.size() >= sizeof address->sun_path) return false;
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}

}  // namespace

WireMessage MakeWire(WireKind kind, WindowId window, uint32_t message, uint64_t wParam, int64_t lParam) {
    return WireMessage{kWireMagic, static_cast<uint32_t>(kind), window, message, wParam, lParam};
}

bool IsValidWire(const WireMessage& wire, ssize_t size) {
    return size == static_cast<ssize_t>(sizeof wire) && wire.magic == kWireMagic &&
           wire.kind >= static_cast<uint32_t>(WireKind::kPost) && wire.kind <= static_cast<uint32_t>(WireKind::kReply);
}

int ListenOnQueue(uint64_t queue) {
    sockaddr_un address;
    if (!QueueAddress(queue, &address)) return -1;
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        chmod(address.sun_path, 0600) != 0 || listen(fd, SOMAXCONN) != 0) {
        unlink(address.sun_path);
        close(fd);
        return -1;
    }
    return fd;
}

int ConnectToQueue(uint64_t queue, MessageError* error) {
    *error = MessageError::kNoWindow;
    sockaddr_un address;
    if (!QueueAddress(queue, &address)) return -1;
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = MessageError::kSystem;
        return -1;
    }
    int rc;
    do {
        rc = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // A full backlog means a receiver that has stopped taking connections.
        *error = errno == EAGAIN ? MessageError::kQueueFull : MessageError::kNoWindow;
        close(fd);
        return -1;
    }
    if (!PeerIsThisUser(fd)) {
        close(fd);
        return -1;
    }
    *error = MessageError::kNone;
    return fd;
}

bool PeerIsThisUser(int fd) {
    ucred peer {};
    socklen_t size = sizeof peer;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
           peer.uid == geteuid();
}

MessageError WriteWire(int fd, const WireMessage& wire) {
    for (;;) {
        ssize_t n = send(fd, &wire, sizeof wire, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n == static_cast<ssize_t>(sizeof wire)) return MessageError::kNone;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == ENOBUFS)) return MessageError::kQueueFull;
        return MessageError::kNoWindow;
    }
}

}  // namespace platform::msg_detail
