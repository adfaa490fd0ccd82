/*
 * Each call reads the environment anew and works out the address for itself, so no connection or
 * state lives between calls. The probe stops once the address is built; the sender goes on to open
 * a socket, sends the whole notice as one datagram and closes it again.
 */
#include "platform/service/service_notify.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

// The socket's address, or false when the variable is absent or names nothing usable.
bool NotifyAddress(sockaddr_un* address, socklen_t* length) {
    const char* name = std::getenv("NOTIFY_SOCKET");
    if (!name || (name[0] != '/' && name[0] != '@') || !name[1]) return false;
    const size_t size = std::strlen(name);
    if (size >= sizeof address->sun_path) return false;
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    std::memcpy(address->sun_path, name, size);
    // The length counts only bytes in use: "/run/x" gives 6 and its closing zero, 7; "@ab" gives
    // 3, the "@" turned into the zero that marks an abstract name, where a closing zero would
    // count as part of the name.
    if (name[0] == '@') address->sun_path[0] = 0;
    *length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + size + (name[0] == '/' ? 1 : 0));
    return true;
}

}  // namespace

bool ServiceManagerListens() {
    sockaddr_un address;
    socklen_t length;
    return NotifyAddress(&address, &length);
}

bool NotifyServiceManager(std::string_view state) {
    sockaddr_un address;
    socklen_t length;
    if (state.empty() || !NotifyAddress(&address, &length)) return false;
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    ssize_t sent;
    do {
        sent = sendto(fd, state.data(), state.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address), length);
    } while (sent < 0 && errno == EINTR);
    close(fd);
    return sent == static_cast<ssize_t>(state.size());
}

}  // namespace platform
