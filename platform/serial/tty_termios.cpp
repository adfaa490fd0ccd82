// The kernel's own termios header: glibc's <termios.h> declares a struct of the same name with
// another layout, so this file includes only the kernel's.
#include "platform/serial/tty_termios.h"

#include <asm/termbits.h>
#include <asm/ioctls.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstdlib>

namespace platform {
namespace {

int Get(int fd, termios2* t) { return ioctl(fd, TCGETS2, t) == 0 ? 0 : -errno; }
int Set(int fd, const termios2& t) { return ioctl(fd, TCSETS2, &t) == 0 ? 0 : -errno; }

void MakeRaw(termios2* t) {
    t->c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY |
                    INPCK | IUCLC | IMAXBEL);
    t->c_oflag &= ~OPOST;
    t->c_lflag &= ~(ECHO | ECHONL | ECHOE | ECHOK | ICANON | ISIG | IEXTEN | TOSTOP);
    // The engine watches DCD itself; a carrier drop must not hang the terminal up under it.
    t->c_cflag |= CREAD | CLOCAL;
    t->c_cc[VMIN] = 1;
    t->c_cc[VTIME] = 0;
}

// The driver may round a speed it cannot make; a rate more than 3% away is one it does not take.
bool CloseEnough(uint32_t wanted, uint32_t got) {
    return std::abs(static_cast<long>(wanted) - static_cast<long>(got)) * 100 <= static_cast<long>(wanted) * 3;
}

}  // namespace

int TtyApplySettings(int fd, const SerialSettings& settings) {
    if (!SerialSettingsValid(settings)) return -EINVAL;

    termios2 before{};
    if (int rc = Get(fd, &before); rc != 0) return rc;
    termios2 t = before;
    MakeRaw(&t);
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | CBAUD);
    static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    t.c_cflag |= kSizes[settings.dataBits - 5];
    if (settings.parity != 'N') t.c_cflag |= PARENB | (settings.parity == 'O' ? PARODD : 0);
    if (settings.stopBits == 2) t.c_cflag |= CSTOPB;
    if (settings.ctsFlow) t.c_cflag |= CRTSCTS;
    if (settings.xonOutput) t.c_iflag |= IXON;
    if (settings.xonInput) t.c_iflag |= IXOFF;
    t.c_cc[VSTART] = settings.xonChar;
    t.c_cc[VSTOP] = settings.xoffChar;
    t.c_cflag |= BOTHER;
    t.c_cflag &= ~(CBAUD << IBSHIFT);  // input speed follows the output speed
    t.c_ispeed = t.c_ospeed = settings.speed;
    if (int rc = Set(fd, t); rc != 0) return rc;

    // A driver drops what it cannot do without a word (a pseudo-terminal has no parity): read
    // back, and call a setting that did not hold refused.
    SerialSettings now;
    if (int rc = TtyReadSettings(fd, &now); rc != 0) return rc;
    bool held = CloseEnough(settings.speed, now.speed) && now.ctsFlow == settings.ctsFlow &&
                now.dataBits == settings.dataBits && now.parity == settings.parity && now.stopBits == settings.stopBits;
    if (!held) {
        Set(fd, before);
        return -EINVAL;
    }
    return 0;
}

int TtyReadSettings(int fd, SerialSettings* settings) {
    termios2 t{};
    if (int rc = Get(fd, &t); rc != 0) return rc;
    SerialSettings s;
    s.speed = t.c_ospeed;
    s.ctsFlow = (t.c_cflag & CRTSCTS) != 0;
    s.xonOutput = (t.c_iflag & IXON) != 0;
    s.xonInput = (t.c_iflag & IXOFF) != 0;
    s.xonChar = t.c_cc[VSTART];
    s.xoffChar = t.c_cc[VSTOP];
    switch (t.c_cflag & CSIZE) {
        case CS5: s.dataBits = 5; break;
        case CS6: s.dataBits = 6; break;
        case CS7: s.dataBits = 7; break;
        default: s.dataBits = 8; break;
    }
    s.parity = (t.c_cflag & PARENB) ? ((t.c_cflag & PARODD) ? 'O' : 'E') : 'N';
    s.stopBits = (t.c_cflag & CSTOPB) ? 2 : 1;
    *settings = s;
    return 0;
}

int TtyReadSpeed(int fd, uint32_t* speed) {
    termios2 t{};
    if (int rc = Get(fd, &t); rc != 0) return rc;
    *speed = t.c_ospeed;
    return 0;
}

int TtyMakeRaw(int fd) {
    termios2 t{};
    if (int rc = Get(fd, &t); rc != 0) return rc;
    MakeRaw(&t);
    t.c_cflag = (t.c_cflag & ~(CSIZE | PARENB)) | CS8;
    return Set(fd, t);
}

int TtyFlush(int fd, bool input, bool output) {
    if (!input && !output) return 0;
    int which = input && output ? TCIOFLUSH : input ? TCIFLUSH : TCOFLUSH;
    return ioctl(fd, TCFLSH, which) == 0 ? 0 : -errno;
}

}  // namespace platform
