#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

#include "platform/serial/serial_port.h"

namespace platform {

WaitBreaker::WaitBreaker() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WaitBreaker::~WaitBreaker() {
    if (fd_ >= 0) close(fd_);
}

// The mark follows the write, so that a raised descriptor always has it: a reader that rearms
// after every wait then clears with a system call only when something was raised.
void WaitBreaker::Raise() {
    const uint64_t one = 1;
    if (fd_ < 0) return;
    (void)!write(fd_, &one, sizeof one);
    raised_.store(true, std::memory_order_release);
}

void WaitBreaker::Clear() {
    uint64_t count = 0;
    if (fd_ >= 0 && raised_.exchange(false, std::memory_order_acq_rel)) (void)!read(fd_, &count, sizeof count);
}

}  // namespace platform
