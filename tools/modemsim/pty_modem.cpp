/*
 * Runs a ModemSim behind a pseudo-terminal, with one thread moving bytes between the sim and the
 * master end. The thread sleeps in poll until the DTE writes, the sim's next event is due, or a
 * byte arrives on the wake pipe. Each pass feeds input to the sim, advances its timeline and
 * writes out what it produced. Start opens the descriptors and launches the thread; Stop must join
 * it before they are closed.
 */
#include "tools/modemsim/pty_modem.h"

#include "platform/serial/tty_termios.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace modemsim {

std::unique_ptr<PtyModem> PtyModem::Start(Model model, std::string* error) {
    auto fail = [error](const std::string& what) -> std::unique_ptr<PtyModem> {
        if (error) *error = what + ": " + std::strerror(errno);
        return nullptr;
    };
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0) return fail("posix_openpt");
    char name[128];
    if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, name, sizeof name) != 0) {
        close(master);
        return fail("pseudo-terminal");
    }
    int slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) {
        close(master);
        return fail(name);
    }
    // Raw before the DTE opens it, so nothing the modem sends is echoed back to it.
    platform::TtyMakeRaw(slave);
    int wake[2];
    if (pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) {
        close(master);
        close(slave);
        return fail("pipe");
    }
    // Non-blocking, so a DTE that stops reading cannot hold up the thread in write; the unsent
    // bytes wait in Run's buffer.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    std::unique_ptr<PtyModem> modem(new PtyModem(std::move(model), master, slave, wake[0], wake[1], name));
    modem->thread_ = std::thread([m = modem.get()] { m->Run(); });
    return modem;
}

PtyModem::PtyModem(Model model, int master, int slave, int wakeRead, int wakeWrite, std::string device)
    : sim_(std::move(model)), master_(master), slave_(slave), wakeRead_(wakeRead), wakeWrite_(wakeWrite),
      device_(std::move(device)) {
    // The pipe is non-blocking too: when it is full the write fails, but the bytes already in it
    // still wake poll.
    sim_.SetWakeUp([fd = wakeWrite_] {
        char c = 1;
        [[maybe_unused]] ssize_t n = write(fd, &c, 1);
    });
}

PtyModem::~PtyModem() {
    Stop();
    // The callback holds the pipe's descriptor number, so it is removed before that number is
    // closed and can be reused.
    sim_.SetWakeUp({});
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
    close(wakeRead_);
    close(wakeWrite_);
}

void PtyModem::Stop() {
    // After the first join the thread is no longer joinable, so the destructor may call this again
    // after an explicit Stop.
    if (!thread_.joinable()) return;
    stop_ = true;
    char c = 0;
    [[maybe_unused]] ssize_t n = write(wakeWrite_, &c, 1);
    thread_.join();
}

void PtyModem::Run() {
    std::string pending;
    while (!stop_) {
        int64_t next = sim_.NextEventMs();
        int timeout = -1;
        if (next != ModemSim::kNever) {
            // An event 90 s away gives a wait of 60000 ms, then one of about 30000, so the value
            // fits poll's int.
            int64_t left = next - sim_.NowMs();
            timeout = left <= 0 ? 0 : left > 60000 ? 60000 : static_cast<int>(left);
        }
        pollfd fds[2] = {{master_, static_cast<short>(POLLIN | (pending.empty() ? 0 : POLLOUT)), 0},
                         {wakeRead_, POLLIN, 0}};
        if (poll(fds, 2, timeout) < 0 && errno != EINTR) break;
        if (fds[1].revents & POLLIN) {
            char drain[64];
            while (read(wakeRead_, drain, sizeof drain) > 0) {
            }
        }
        if (master_ >= 0 && (fds[0].revents & POLLIN)) {
            uint8_t bytes[4096];
            ssize_t got = read(master_, bytes, sizeof bytes);
            if (got > 0) {
                uint32_t speed = 0;
                // Read before the bytes are handed over, so a locked speed is compared with the
                // DTE's current setting.
                if (platform::TtyReadSpeed(slave_, &speed) == 0) sim_.SetDteSpeed(speed);
                sim_.Receive(std::span<const uint8_t>(bytes, static_cast<size_t>(got)));
            }
        }
        sim_.Advance();
        pending += sim_.TakeOutput();
        if (master_ >= 0 && sim_.Vanished()) {
            gone_ = true;  // before the close, which the DTE sees at once
            close(master_);
            close(slave_);
            // poll ignores a negative descriptor, so the loop goes on serving the wake pipe until
            // Stop, and the destructor skips both ends.
            master_ = slave_ = -1;
            pending.clear();
        }
        if (master_ >= 0 && !pending.empty()) {
            ssize_t wrote = write(master_, pending.data(), pending.size());
            // A short write drops just the part that was taken; the rest makes the next poll ask
            // for POLLOUT.
            if (wrote > 0) pending.erase(0, static_cast<size_t>(wrote));
        }
    }
}

}  // namespace modemsim
