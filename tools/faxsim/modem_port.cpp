#include "tools/faxsim/modem_port.h"

#define SPANDSP_EXPOSE_INTERNAL_STRUCTURES
#include <spandsp.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <thread>

#include "tools/faxsim/identification.h"

namespace faxsim {
namespace {

constexpr uint8_t kDle = 0x10, kEtx = 0x03, kXon = 0x11, kXoff = 0x13;
constexpr size_t kDataPiece = 256;
// Without a buffer of its own the port still reads only this far ahead of what the modem took:
// bytes it slurped would leave the terminal's queue standing still for as long as they take to
// go out on the line, and a terminal rightly takes a queue that long still for a dead port.
constexpr size_t kReadAhead = 1024;

}  // namespace

ModemPort::ModemPort(PortOptions options, PortLine line) : options_(std::move(options)), line_(std::move(line)) {}

// What the modem said last is still to be read when the bench ends: a pseudo-terminal drops the
// unread input when its far end closes, and a terminal that never saw the last answer would
// rightly take the port for dead. So the port stays until the terminal has read it (or a while).
void ModemPort::WaitTerminalRead() {
    Flush();
    const int terminal = open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (terminal < 0) {
        // The terminal holds the port exclusively, which shuts out all but root: a moment's grace.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return;
    }
    // Bytes written to the pseudo-terminal reach the terminal's queue a moment later.
    const auto end = Clock::now() + std::chrono::seconds(2);
    int unread = 0;
    do std::this_thread::sleep_for(std::chrono::milliseconds(50));
    while (ioctl(terminal, FIONREAD, &unread) == 0 && unread > 0 && Clock::now() < end);
    close(terminal);
}

ModemPort::~ModemPort() {
    if (master_ >= 0 && seen_ && !gone_) WaitTerminalRead();
    class2_.reset();
    if (modem_) t31_free(modem_);
    if (heldSlave_ >= 0) close(heldSlave_);
    if (master_ >= 0) close(master_);
    if (!options_.link.empty()) {
        std::error_code ignored;
        std::filesystem::remove(options_.link, ignored);
    }
}

bool ModemPort::Open() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
        std::fprintf(stderr, "faxsim: no pseudo-terminal: %s\n", std::strerror(errno));
        return false;
    }
    const char* name = ptsname(master_);
    if (!name) return false;
    path_ = name;
    heldSlave_ = open(name, O_RDWR | O_NOCTTY);
    if (heldSlave_ < 0) return false;
    // A raw line from the start: the terminal may write before it sets its own modes.
    termios tio{};
    tcgetattr(heldSlave_, &tio);
    cfmakeraw(&tio);
    tcsetattr(heldSlave_, TCSANOW, &tio);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    if (!options_.link.empty()) {
        std::error_code ignored;
        std::filesystem::remove(options_.link, ignored);
        std::error_code error;
        std::filesystem::create_symlink(path_, options_.link, error);
        if (error) {
            std::fprintf(stderr, "faxsim: cannot link %s: %s\n", options_.link.c_str(), error.message().c_str());
            return false;
        }
    }
    return true;
}

bool ModemPort::StartClassOne() {
    modem_ = t31_init(nullptr, AtTx, this, ModemControl, this, nullptr, nullptr);
    if (!modem_) return false;
    t31_set_transmit_on_idle(modem_, 1);
    if (options_.log) {
        logging_state_t* log = t31_get_logging_state(modem_);
        span_log_set_level(log, SPAN_LOG_SHOW_SEVERITY | SPAN_LOG_SHOW_PROTOCOL | SPAN_LOG_FLOW);
        span_log_set_tag(log, options_.name.empty() ? "modem" : options_.name.c_str());
    }
    return true;
}

void ModemPort::UseClassTwo(std::unique_ptr<Class2Modem> modem) { class2_ = std::move(modem); }

int ModemPort::AtTx(at_state_t*, void* user, const uint8_t* buf, size_t len) {
    ModemPort& port = *static_cast<ModemPort*>(user);
    port.toTerminal_.append(reinterpret_cast<const char*>(buf), len);
    port.lastOutput_ = Clock::now();
    port.awaitModemAnswer_ = false;
    return static_cast<int>(len);
}

int ModemPort::ModemControl(t31_state_t*, void* user, int op, const char* num) {
    ModemPort& port = *static_cast<ModemPort*>(user);
    switch (op) {
        case AT_MODEM_CONTROL_CALL:
            port.line_.dial(num);
            break;
        case AT_MODEM_CONTROL_ANSWER:
            port.line_.answer();
            break;
        case AT_MODEM_CONTROL_HANGUP:
        case AT_MODEM_CONTROL_ONHOOK:
            port.line_.hangUp();
            break;
        case AT_MODEM_CONTROL_CTS:
            // A null argument holds the terminal off; anything else lets it go on.
            if (port.stalled_) break;
            port.modemHolding_ = (num == nullptr);
            port.UpdateHoldOff();
            break;
        default:
            break;
    }
    return 0;
}

pollfd ModemPort::PollFd() const {
    pollfd pfd{master_, 0, 0};
    if (!modemHolding_ && BufferRoom() > 0) pfd.events |= POLLIN;
    if (!toTerminal_.empty()) pfd.events |= POLLOUT;
    return pfd;
}

void ModemPort::Serve(short revents, int64_t lineSamples) {
    if ((revents & POLLHUP) && seen_ && !(revents & POLLIN)) gone_ = true;
    if (revents & POLLIN) ReadTerminal();
    Feed(lineSamples);
}

void ModemPort::ReadTerminal() {
    bool heard = false;
    bool first = false;
    char buf[4096];
    for (;;) {
        const size_t room = std::min(sizeof buf, BufferRoom());
        if (room == 0) break;
        ssize_t got = read(master_, buf, room);
        if (got > 0) {
            fromTerminal_.append(buf, static_cast<size_t>(got));
            lastInput_ = Clock::now();
            heard = true;
            if (!seen_) {
                seen_ = true;
                first = true;
                // The terminal holds the line open from now on; its closing is seen.
                close(heldSlave_);
                heldSlave_ = -1;
            }
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) break;
        gone_ = true;  // EIO: the terminal closed its end
        break;
    }
    if (heard && line_.heard) line_.heard(first);
}

void ModemPort::Feed(int64_t lineSamples) {
    // A modem that never answers must not hold the terminal's next commands for ever.
    if (awaitModemAnswer_ && lineSamples - awaitSince_ > Samples(10000)) awaitModemAnswer_ = false;
    if (class2_) class2_->Input(fromTerminal_);
    else if (modem_) FeedClassOne(lineSamples);
    UpdateHoldOff();
}

// The T.31 interpreter misreads what follows a mode change inside one call: command lines go to
// it one at a time, data in pieces that end exactly at DLE ETX, and nothing more until the modem
// has answered that end of data.
void ModemPort::FeedClassOne(int64_t lineSamples) {
    while (!fromTerminal_.empty() && !modemHolding_ && !awaitModemAnswer_) {
        if (line_.data && line_.data(fromTerminal_)) continue;
        int mode = modem_->at_state.at_rx_mode;
        if ((mode == AT_MODE_HDLC || mode == AT_MODE_STUFFED) && stalled_) {
            // A transmit buffer that never empties: the terminal is held off for good.
            modemHolding_ = true;
            if (options_.xonXoff) toTerminal_ += static_cast<char>(kXoff);
            break;
        }
        if (mode == AT_MODE_HDLC || mode == AT_MODE_STUFFED) {
            // Small pieces: the modem raises its hold-off only between calls, and drops what
            // does not fit into its buffer.
            size_t end = 0;
            bool ended = false;
            bool dle = dleInData_;
            for (; end < std::min<size_t>(fromTerminal_.size(), kDataPiece); ++end) {
                uint8_t c = static_cast<uint8_t>(fromTerminal_[end]);
                if (dle) {
                    dle = false;
                    if (c == kEtx) {
                        ended = true;
                        ++end;
                        break;
                    }
                } else if (c == kDle) {
                    dle = true;
                }
            }
            dleInData_ = dle;
            if (mode == AT_MODE_STUFFED) pageDataOpen_ = !ended;
            t31_at_rx(modem_, fromTerminal_.data(), static_cast<int>(end));
            fromTerminal_.erase(0, end);
            if (ended) {
                awaitModemAnswer_ = true;
                awaitSince_ = lineSamples;
            }
            continue;
        }
        dleInData_ = false;
        if (mode == AT_MODE_DELIVERY || mode == AT_MODE_CONNECTED) {
            // Any character ends a reception in progress; it is not a command.
            t31_at_rx(modem_, fromTerminal_.data(), 1);
            fromTerminal_.erase(0, 1);
            continue;
        }
        size_t cr = fromTerminal_.find('\r');
        if (cr == std::string::npos) {
            if (fromTerminal_.size() > 255) {
                t31_at_rx(modem_, fromTerminal_.data(), static_cast<int>(fromTerminal_.size()));
                fromTerminal_.clear();
            }
            return;
        }
        std::string line = fromTerminal_.substr(0, cr + 1);
        fromTerminal_.erase(0, cr + 1);
        if (AnswerLine(line)) continue;
        t31_at_rx(modem_, line.data(), static_cast<int>(line.size()));
    }
}

// A command line the modem leaves to the bench: true when it was answered here.
bool ModemPort::AnswerLine(const std::string& line) {
    const std::string command = line.substr(0, line.size() - 1);
    at_state_t* at = &modem_->at_state;
    if (line_.command && line_.command(command)) {
        Echo(line);
        return true;
    }
    if (auto value = CallerIdSwitchValue(*options_.model, command)) {
        Echo(line);
        callerIdOn_ = *value != 0;
        at_put_response_code(at, AT_RESPONSE_CODE_OK);
        return true;
    }
    if (!options_.errorOn.empty() && !errorGiven_ && line.rfind(options_.errorOn, 0) == 0) {
        Echo(line);
        errorGiven_ = true;
        line_.report("CALL error-on " + command + (options_.name.empty() ? "" : " by " + options_.name));
        at_put_response_code(at, AT_RESPONSE_CODE_ERROR);
        return true;
    }
    std::optional<IdentificationAnswer> answer = AnswerIdentificationQuery(*options_.model, command, at->fclass_mode ? "1" : "0");
    if (!answer) answer = AnswerModelOnlyCommands(*options_.model, command, at->fclass_mode ? "1" : "0");
    if (answer) {
        Echo(line);
        for (const std::string& text : answer->lines) at_put_response(at, text.c_str());
        if (answer->result == "OK") at_put_response_code(at, AT_RESPONSE_CODE_OK);
        else if (answer->result == "ERROR") at_put_response_code(at, AT_RESPONSE_CODE_ERROR);
        return true;
    }
    return false;
}

void ModemPort::Echo(const std::string& line) {
    if (modem_->at_state.p.echo) toTerminal_ += line;
}

// Page data that stops before its end leaves the modem sending fill the terminal never asked for.
void ModemPort::CountUnderrun() {
    const bool out = modem_ && pageDataOpen_ && fromTerminal_.empty() && modem_->tx.in_bytes == modem_->tx.out_bytes;
    if (out && !underrunning_) ++underruns_;
    underrunning_ = out;
}

size_t ModemPort::Buffered() const {
    if (class2_) return fromTerminal_.size() + class2_->Backlog();
    size_t inModem = modem_ ? static_cast<size_t>(std::max(modem_->tx.in_bytes - modem_->tx.out_bytes, 0)) : 0;
    return fromTerminal_.size() + inModem;
}

size_t ModemPort::BufferRoom() const {
    if (options_.txBuffer <= 0) return fromTerminal_.size() < kReadAhead ? kReadAhead - fromTerminal_.size() : 0;
    size_t size = static_cast<size_t>(options_.txBuffer);
    size_t buffered = Buffered();
    return buffered < size ? size - buffered : 0;
}

// A real modem's buffer: it holds the terminal off before it is full, lets it go on once most of
// it went out on the line, and takes nothing beyond its size meanwhile (what the terminal writes
// after XOFF waits in the terminal's own queue).
void ModemPort::UpdateHoldOff() {
    bool hold = modemHolding_;
    if (options_.txBuffer > 0) {
        const size_t size = static_cast<size_t>(options_.txBuffer);
        const size_t buffered = Buffered();
        hold = hold || (heldOff_ ? buffered > size / 4 : buffered >= size * 3 / 4);
    }
    if (hold == heldOff_) return;
    heldOff_ = hold;
    if (hold) ++holds_;
    if (options_.xonXoff) toTerminal_ += static_cast<char>(hold ? kXoff : kXon);
}

void ModemPort::Flush() {
    if (class2_) toTerminal_ += class2_->TakeOutput();
    while (!toTerminal_.empty()) {
        ssize_t put = write(master_, toTerminal_.data(), toTerminal_.size());
        if (put <= 0) break;
        toTerminal_.erase(0, static_cast<size_t>(put));
    }
}

bool ModemPort::QuietFor(Clock::duration span, Clock::time_point now) const {
    return now - lastInput_ > span && toTerminal_.empty();
}

bool ModemPort::IdleFor(Clock::duration span, Clock::time_point now) const {
    return QuietFor(span, now) && now - lastOutput_ > span;
}

void ModemPort::AwaitTerminal(Clock::time_point now) {
    if (gone_) {
        heldSlave_ = open(path_.c_str(), O_RDWR | O_NOCTTY);
        seen_ = false;
        gone_ = false;
    }
    lastInput_ = now;
}

void ModemPort::Forget() {
    fromTerminal_.clear();
    toTerminal_.clear();
    dleInData_ = false;
    awaitModemAnswer_ = false;
    // Page data cut off by the drop is no underrun of the next call.
    pageDataOpen_ = false;
    underrunning_ = false;
}

void ModemPort::Info(const std::string& text) {
    if (class2_) class2_->Info(text);
    else at_put_response(&modem_->at_state, text.c_str());
}

// A modem shows the exchange's caller-ID burst as text lines only once the terminal asked for them.
bool ModemPort::TellCallerId(const std::string& number) {
    if (!callerIdOn_) return false;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[16], time[16];
    std::strftime(date, sizeof date, "DATE = %m%d", &local);
    std::strftime(time, sizeof time, "TIME = %H%M", &local);
    Info(date);
    Info(time);
    Info("NMBR = " + number);
    return true;
}

int RunLine(const std::vector<ModemPort*>& ports, double speed, int timeoutSeconds, const int64_t& lineSamples,
            const LineSteps& steps) {
    LineClock clock(speed);
    const auto deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    std::vector<pollfd> pfds(ports.size());
    for (;;) {
        auto now = Clock::now();
        if (StopRequested() || now >= deadline) {
            status = StopRequested() ? 0 : 3;
            steps.stop();
            break;
        }
        if (!steps.goOn(now)) break;
        if (clock.Due(now)) {
            steps.block();
            // The modems may have changed mode: input held back can go on.
            for (ModemPort* port : ports) port->Feed(lineSamples);
            clock.Advance(now);
            for (ModemPort* port : ports) port->Flush();
            continue;
        }
        for (size_t i = 0; i < ports.size(); ++i) pfds[i] = ports[i]->PollFd();
        int ready = poll(pfds.data(), pfds.size(), clock.MillisecondsLeft(now));
        if (ready < 0 && errno != EINTR) break;
        for (size_t i = 0; i < ports.size(); ++i) {
            ports[i]->Serve(ready > 0 ? pfds[i].revents : 0, lineSamples);
            ports[i]->Flush();
        }
    }
    for (ModemPort* port : ports) port->Flush();
    return status;
}

}  // namespace faxsim
