#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

#include "platform/serial/serial_port.h"

namespace platform {

WaitBreaker::WaitBreaker() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WaitBreaker::~WaitBreaker() {
    if (fd_ >= 0) close(fd_);
}

void WaitBreaker::Raise() {
    const uint64_t one = 1;
    if (fd_ >= 0) (void)!write(fd_, &one, sizeof one);
}

void WaitBreaker::Clear() {
    uint64_t count = 0;
    if (fd_ >= 0) (void)!read(fd_, &count, sizeof count);
}

}  // namespace platform
