/*
 * Opens both ends of the sockets that join queues, and builds, checks and writes the messages sent
 * over them. Listener and connector derive the address from the queue's token through
 * QueueAddress, so both arrive at the same socket file. The sockets do not block: a receiver that
 * falls behind shows up as kQueueFull and one that has gone as kNoWindow. ConnectToQueue hands out
 * a connection only after PeerIsThisUser has accepted the other end.
 */
#include "platform/msg/wire.h"

#include "platform/msg/window_folder.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace platform::msg_detail {
namespace {

constexpr uint32_t kWireMagic = 0x314D584B;  // "KXM1"

// A socket's address, also for a runtime folder so deep that the socket's path passes the 108
// bytes an address holds: then the folder is reached through a descriptor of its own, which the
// address keeps open for as long as it is used.
class QueueAddress {
public:
    explicit QueueAddress(uint64_t queue) {
        std::string path = QueueSocketPath(queue);
        if (path.empty()) return;
        std::memset(&address_, 0, sizeof address_);
        address_.sun_family = AF_UNIX;
        // The terminator needs a byte too, so 107 characters still fit and 108 take the detour.
        if (path.size() >= sizeof address_.sun_path) {
            const size_t slash = path.rfind('/');
            folderFd_ = open(path.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (folderFd_ < 0) return;
            // The part from the slash on is kept: with descriptor 5 the path becomes
            // /proc/self/fd/5/q and 16 digits, 33 characters however deep the folder is. It
            // resolves only while the descriptor is open, so that is closed in the destructor and
            // not here.
            path = "/proc/self/fd/" + std::to_string(folderFd_) + path.substr(slash);
        }
        std::memcpy(address_.sun_path, path.c_str(), path.size() + 1);
        valid_ = true;
    }
    ~QueueAddress() {
        if (folderFd_ >= 0) close(folderFd_);
    }
    QueueAddress(const QueueAddress&) = delete;
    QueueAddress& operator=(const QueueAddress&) = delete;

    // Ask this before get or path: when the constructor returns early, the address is not usable.
    bool valid() const { return valid_; }
    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&address_); }
    const char* path() const { return address_.sun_path; }

private:
    sockaddr_un address_;
    int folderFd_ = -1;
    bool valid_ = false;
};

}  // namespace

WireMessage MakeWire(WireKind kind, WindowId window, uint32_t message, uint64_t wParam, int64_t lParam) {
    return WireMessage{kWireMagic, static_cast<uint32_t>(kind), window, message, wParam, lParam};
}

bool IsValidWire(const WireMessage& wire, ssize_t size) {
    // The size is signed so that the -1 of a failed read is refused just like a short message. The
    // range test on the kind relies on WireKind having no gaps between kPost and kReply.
    return size == static_cast<ssize_t>(sizeof wire) && wire.magic == kWireMagic &&
           wire.kind >= static_cast<uint32_t>(WireKind::kPost) && wire.kind <= static_cast<uint32_t>(WireKind::kReply);
}

int ListenOnQueue(uint64_t queue) {
    QueueAddress address(queue);
    if (!address.valid()) return -1;
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // The order matters: bind creates the file, chmod narrows it to its owner, and only listen
    // lets connections in, so none can slip in under wider permissions.
    if (bind(fd, address.get(), sizeof(sockaddr_un)) != 0 || chmod(address.path(), 0600) != 0 ||
        listen(fd, SOMAXCONN) != 0) {
        unlink(address.path());
        close(fd);
        return -1;
    }
    return fd;
}

int ConnectToQueue(uint64_t queue, MessageError* error) {
    *error = MessageError::kNoWindow;
    QueueAddress address(queue);
    if (!address.valid()) return -1;
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = MessageError::kSystem;
        return -1;
    }
    int rc;
    do {
        rc = connect(fd, address.get(), sizeof(sockaddr_un));
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // A full backlog means a receiver that has stopped taking connections.
        *error = errno == EAGAIN ? MessageError::kQueueFull : MessageError::kNoWindow;
        close(fd);
        return -1;
    }
    // The error still holds the kNoWindow set at the top, so a listener of another user looks to
    // the caller like a missing window.
    if (!PeerIsThisUser(fd)) {
        close(fd);
        return -1;
    }
    *error = MessageError::kNone;
    return fd;
}

// The user id comes from the kernel, not from anything the peer sends.
bool PeerIsThisUser(int fd) {
    ucred peer {};
    socklen_t size = sizeof peer;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
           peer.uid == geteuid();
}

MessageError WriteWire(int fd, const WireMessage& wire) {
    for (;;) {
        // A seqpacket send passes on the whole message or nothing, so no remainder is ever resent.
        // MSG_NOSIGNAL turns a closed connection into an error; without it SIGPIPE could end the
        // process.
        ssize_t n = send(fd, &wire, sizeof wire, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n == static_cast<ssize_t>(sizeof wire)) return MessageError::kNone;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == ENOBUFS)) return MessageError::kQueueFull;
        return MessageError::kNoWindow;
    }
}

}  // namespace platform::msg_detail
