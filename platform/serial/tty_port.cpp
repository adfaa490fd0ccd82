// The serial port on a terminal device.
#include "platform/serial/pending_writes.h"
#include "platform/serial/serial_port.h"
#include "platform/serial/tty_termios.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLinePollMs = 10;

// Rounds what is left up: a wait cut short by the part of a millisecond already gone would end
// before its time, and a caller that waits by the clock would then spin through the rest.
class Deadline {
public:
    explicit Deadline(int timeoutMs) : end_(Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs)) {}
    int Left() const {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(end_ - Clock::now()).count();
        return left > 0 ? static_cast<int>(left) : 0;
    }

private:
    Clock::time_point end_;
};

class TtyPort final : public SerialPort {
public:
    TtyPort(std::string device, int fd) : device_(std::move(device)), fd_(fd) {}
    ~TtyPort() override {
        ioctl(fd_, TIOCNXCL);  // the far end of a pseudo-terminal may keep the terminal alive
        close(fd_);
    }

    std::string_view Device() const override { return device_; }

    int Configure(const SerialSettings& settings) override { return TtyApplySettings(fd_, settings); }
    int ReadSettings(SerialSettings* settings) override { return TtyReadSettings(fd_, settings); }

    // Once a read has found the input empty, the next looks wait in poll, which ends the moment
    // bytes come: an idle line costs one call a wait, not a read before and after it as well.
    // A read that leaves room in the buffer has emptied the input just as well as one refused.
    int Read(std::span<uint8_t> buffer, int timeoutMs) override {
        if (buffer.empty()) return 0;
        Deadline deadline(timeoutMs);
        bool polled = false;
        for (;;) {
            if (int rc = Pump(); rc < 0) return rc;
            if (!inputEmpty_) {
                ssize_t got = ::read(fd_, buffer.data(), buffer.size());
                if (got > 0) {
                    inputEmpty_ = static_cast<size_t>(got) < buffer.size();
                    return static_cast<int>(got);
                }
                if (got == 0) return -EIO;  // hung up: the device or the far end is gone
                if (errno == EINTR) continue;
                if (errno != EAGAIN) return -errno;
                inputEmpty_ = true;
            }
            int left = deadline.Left();
            if (left == 0 && polled) return 0;
            int rc = PollFor(POLLIN, left, breaker_);
            if (rc < 0) return rc;
            if (rc & kBroken) return 0;
            polled = true;
            if (rc & (POLLIN | POLLHUP | POLLERR)) {
                inputEmpty_ = false;
            } else if (deadline.Left() == 0) {
                return 0;
            }
        }
    }

    bool SetWaitBreaker(const WaitBreaker* breaker) override {
        breaker_ = breaker && breaker->Fd() >= 0 ? breaker : nullptr;
        return breaker_ == breaker;
    }

    int WaitReadable(int timeoutMs) override {
        Deadline deadline(timeoutMs);
        for (;;) {
            if (int rc = Pump(); rc < 0) return rc;
            int queued = 0;
            if (ioctl(fd_, FIONREAD, &queued) != 0) return -errno;
            if (queued > 0) return 1;
            int left = deadline.Left();
            if (left == 0) return 0;
            int rc = PollFor(POLLIN, left);
            if (rc < 0) return rc;
            if (rc & (POLLHUP | POLLERR)) return -EIO;
        }
    }

    int Write(std::span<const uint8_t> bytes, int timeoutMs) override {
        if (bytes.empty()) return 0;
        const int slot = PendingWrites::kBlockingSlot;
        if (int rc = pending_.Start(slot, bytes); rc < 0) return rc;
        Deadline deadline(timeoutMs);
        int rc = WaitSlot(slot, deadline);
        size_t taken = pending_.Taken(slot);
        pending_.Abandon(slot);
        if (rc < 0) return rc;
        return static_cast<int>(taken);
    }

    int StartWrite(int slot, std::span<const uint8_t> bytes) override {
        if (slot < 0 || slot >= kSerialWriteSlots) return -EINVAL;
        if (int rc = pending_.Start(slot, bytes); rc < 0) return rc;
        return Pump();
    }

    int WaitWrite(int slot, int timeoutMs) override {
        if (slot < 0 || slot >= kSerialWriteSlots) return -EINVAL;
        Deadline deadline(timeoutMs);
        return WaitSlot(slot, deadline);
    }

    int Queues(SerialQueues* queues) override {
        if (int rc = Pump(); rc < 0) return rc;
        int in = 0;
        int out = 0;
        if (ioctl(fd_, FIONREAD, &in) != 0 || ioctl(fd_, TIOCOUTQ, &out) != 0) return -errno;
        queues->input = static_cast<uint32_t>(in);
        queues->output = static_cast<uint32_t>(out) + static_cast<uint32_t>(pending_.Bytes());
        return 0;
    }

    int Purge(bool input, bool output) override {
        if (output) pending_.CancelAll();
        return TtyFlush(fd_, input, output);
    }

    int SetDtr(bool on) override { return SetLine(TIOCM_DTR, on); }
    int SetRts(bool on) override { return SetLine(TIOCM_RTS, on); }

    int SetBreak(bool on) override { return ioctl(fd_, on ? TIOCSBRK : TIOCCBRK) == 0 ? 0 : -errno; }

    int ModemLines(uint32_t* lines) override {
        int bits = 0;
        if (ioctl(fd_, TIOCMGET, &bits) != 0) return -errno;
        *lines = (bits & TIOCM_CTS ? kSerialCts : 0) | (bits & TIOCM_DSR ? kSerialDsr : 0) |
                 (bits & TIOCM_RNG ? kSerialRing : 0) | (bits & TIOCM_CAR ? kSerialDcd : 0);
        return 0;
    }

    // The kernel's own wait for a line change cannot time out, so the lines are polled; the
    // interrupt counters catch a ring pulse that comes and goes between two looks.
    int WaitModemLines(uint32_t mask, int timeoutMs, uint32_t* lines) override {
        Deadline deadline(timeoutMs);
        uint32_t start = 0;
        if (int rc = ModemLines(&start); rc < 0) return rc;
        serial_icounter_struct startCounts{};
        bool counted = ioctl(fd_, TIOCGICOUNT, &startCounts) == 0;
        for (;;) {
            uint32_t now = 0;
            if (int rc = ModemLines(&now); rc < 0) return rc;
            bool changed = ((now ^ start) & mask) != 0;
            serial_icounter_struct counts{};
            if (!changed && counted && ioctl(fd_, TIOCGICOUNT, &counts) == 0) {
                changed = ((mask & kSerialCts) && counts.cts != startCounts.cts) ||
                          ((mask & kSerialDsr) && counts.dsr != startCounts.dsr) ||
                          ((mask & kSerialRing) && counts.rng != startCounts.rng) ||
                          ((mask & kSerialDcd) && counts.dcd != startCounts.dcd);
            }
            if (changed) {
                *lines = now;
                return 1;
            }
            int left = deadline.Left();
            if (left == 0) {
                *lines = now;
                return 0;
            }
            if (int rc = Pump(); rc < 0) return rc;
            poll(nullptr, 0, left < kLinePollMs ? left : kLinePollMs);
        }
    }

private:
    int SetLine(int bit, bool on) { return ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bit) == 0 ? 0 : -errno; }

    // Hands pending slot writes to the device as far as it takes them.
    int Pump() {
        if (!pending_.AnyPending()) return 0;
        return pending_.Push([this](const uint8_t* bytes, size_t count) -> long {
            for (;;) {
                ssize_t wrote = ::write(fd_, bytes, count);
                if (wrote >= 0) return wrote;
                if (errno == EINTR) continue;
                if (errno == EAGAIN) return 0;
                return -errno;
            }
        });
    }

    // Waits for `events`, and for room while writes are pending, which it then uses; and ends
    // while `breaker` is raised. The events seen (kBroken for the breaker), or -errno.
    static constexpr int kBroken = 0x10000;
    int PollFor(short events, int timeoutMs, const WaitBreaker* breaker = nullptr) {
        pollfd fds[2] = {{fd_, static_cast<short>(events | (pending_.AnyPending() ? POLLOUT : 0)), 0},
                         {breaker ? breaker->Fd() : -1, POLLIN, 0}};
        pollfd& p = fds[0];
        int rc = poll(fds, breaker ? 2 : 1, timeoutMs);
        if (rc < 0) return errno == EINTR ? 0 : -errno;
        if (p.revents & POLLNVAL) return -EBADF;
        if ((fds[1].revents & POLLIN) && !(p.revents & (POLLIN | POLLHUP | POLLERR))) return p.revents | kBroken;
        if (p.revents & POLLOUT) {
            size_t before = pending_.Bytes();
            if (int pushed = Pump(); pushed < 0) return pushed;
            // Some drivers report room they then refuse (output held by flow control): do not
            // spin on them.
            if (pending_.Bytes() == before && pending_.AnyPending()) poll(nullptr, 0, timeoutMs < 5 ? timeoutMs : 5);
        }
        return p.revents;
    }

    int WaitSlot(int slot, const Deadline& deadline) {
        for (;;) {
            if (int rc = Pump(); rc < 0) return rc;
            if (int state = pending_.State(slot); state != 0) return state;
            int left = deadline.Left();
            if (left == 0) return 0;
            if (int rc = PollFor(POLLOUT, left); rc < 0) return rc;
        }
    }

    std::string device_;
    int fd_;
    PendingWrites pending_;
    bool inputEmpty_ = false;  // the last read found nothing, and no poll has seen input since
    const WaitBreaker* breaker_ = nullptr;
};

}  // namespace

std::unique_ptr<SerialPort> OpenSerialDevice(const std::string& path, int* error) {
    auto fail = [error](int code) -> std::unique_ptr<SerialPort> {
        if (error) *error = code;
        return nullptr;
    };
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(-errno);
    auto closeFail = [&](int code) {
        close(fd);
        return fail(code);
    };
    struct stat st {};
    if (fstat(fd, &st) != 0) return closeFail(-errno);
    if (!S_ISCHR(st.st_mode) || !isatty(fd)) return closeFail(-ENOTTY);
    // The terminal's exclusive mode keeps other programs out but not the superuser; the lock
    // keeps out every program of the suite, however it runs.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) return closeFail(errno == EWOULDBLOCK ? -EBUSY : -errno);
    if (ioctl(fd, TIOCEXCL) != 0) return closeFail(-errno);
    auto port = std::make_unique<TtyPort>(path, fd);
    if (int rc = port->Configure(SerialSettings{}); rc < 0) return fail(rc);
    if (error) *error = 0;
    return port;
}

bool SerialSettingsValid(const SerialSettings& settings) {
    return settings.speed >= 50 && settings.speed <= 4000000 && settings.dataBits >= 5 && settings.dataBits <= 8 &&
           (settings.stopBits == 1 || settings.stopBits == 2) &&
           (settings.parity == 'N' || settings.parity == 'E' || settings.parity == 'O');
}

std::string SerialErrorText(int error) {
    if (error >= 0) return "no error";
    return std::strerror(-error);
}

}  // namespace platform
