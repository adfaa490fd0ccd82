// The service's side of the service manager: systemd's notification protocol, a datagram of
// "KEY=value" lines to the socket that NOTIFY_SOCKET names (a path, or "@name" in the abstract
// namespace). Without that variable the service is a plain one and nobody is told anything.
#pragma once

#include <string_view>

namespace platform {

// True when the service manager listens for notices (NOTIFY_SOCKET names a socket).
bool ServiceManagerListens();

// Sends one notice, e.g. "READY=1\nSTATUS=Serving 1 line". True when it was sent.
bool NotifyServiceManager(std::string_view state);

}  // namespace platform
