/*
 * Simulates a serial port in memory: FakeSerialPort turns port calls into changes of the
 * FakeSerialLink it shares, and the link passes the effects on to a scripted peer. Written bytes
 * go from pending writes to the bounded output queue, then to the peer and the record of written
 * bytes; delivered bytes wait in the input queue for Read. There is no background thread, so
 * Service, run from the port's calls and waits, moves output and fires the peer's timer. One mutex
 * guards the link's state and is released before any peer call, because peers call back into the
 * link.
 */
#include "platform/serial/fake_serial.h"

#include "platform/clock/clock.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <utility>

namespace platform {

void FakeSerialPeer::OnBytes(FakeSerialLink&, std::span<const uint8_t>) {}
void FakeSerialPeer::OnSignals(FakeSerialLink&, const FakeSignals&) {}
void FakeSerialPeer::OnSettings(FakeSerialLink&, const SerialSettings&) {}
void FakeSerialPeer::OnTime(FakeSerialLink&) {}
int64_t FakeSerialPeer::NextWakeMs() { return kNever; }

namespace {

int64_t WallMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A zero or negative timeout gives a deadline of now, so the wait looks once and returns.
int64_t DeadlineAfter(int64_t nowMs, int timeoutMs) { return nowMs + (timeoutMs > 0 ? timeoutMs : 0); }

}  // namespace

class FakeSerialPort final : public SerialPort {
public:
    explicit FakeSerialPort(std::shared_ptr<FakeSerialLink> link) : link_(std::move(link)) {}
    // The port's share of the link keeps it alive until this call, even if the test has dropped
    // its own.
    ~FakeSerialPort() override { link_->Closed(); }

    std::string_view Device() const override { return link_->device_; }

    int Configure(const SerialSettings& settings) override {
        if (!SerialSettingsValid(settings)) return -EINVAL;
        FakeSerialPeer* peer = nullptr;
        {
            FakeSerialLink::Lock lock(link_->mutex_);
            // vanished_ holds the negative errno itself, or 0 while the device exists, so it
            // serves as both test and result.
            if (link_->vanished_) return link_->vanished_;
            if (link_->refuseSettings_) {
                link_->RecordLocked("settings refused");
                return link_->refuseSettings_;
            }
            link_->settings_ = settings;
            link_->RecordLocked("settings " + std::to_string(settings.speed) + " cts=" +
                                std::to_string(settings.ctsFlow) + " xon=" + std::to_string(settings.xonOutput));
            peer = link_->peer_;
        }
        // Called after the lock is released: a peer that answers with Deliver takes the same
        // mutex, which isn't recursive.
        if (peer) peer->OnSettings(*link_, settings);
        link_->Service();
        return 0;
    }

    int ReadSettings(SerialSettings* settings) override {
        FakeSerialLink::Lock lock(link_->mutex_);
        if (link_->vanished_) return link_->vanished_;
        *settings = link_->settings_;
        return 0;
    }

    int Read(std::span<uint8_t> buffer, int timeoutMs) override {
        if (buffer.empty()) return 0;
        link_->Service();
        FakeSerialLink::Lock lock(link_->mutex_);
        int64_t deadline = DeadlineAfter(link_->NowLocked(), timeoutMs);
        bool ready = link_->WaitFor(lock, deadline, [&] { return link_->vanished_ || !link_->in_.empty(); });
        // Checked before the data, so bytes still queued when the device vanishes are not handed
        // out.
        if (link_->vanished_) return link_->vanished_;
        if (!ready) return 0;
        size_t count = std::min(buffer.size(), link_->in_.size());
        std::copy_n(link_->in_.begin(), count, buffer.begin());
        link_->in_.erase(link_->in_.begin(), link_->in_.begin() + static_cast<long>(count));
        return static_cast<int>(count);
    }

    int WaitReadable(int timeoutMs) override {
        link_->Service();
        FakeSerialLink::Lock lock(link_->mutex_);
        int64_t deadline = DeadlineAfter(link_->NowLocked(), timeoutMs);
        bool ready = link_->WaitFor(lock, deadline, [&] { return link_->vanished_ || !link_->in_.empty(); });
        if (link_->vanished_) return link_->vanished_;
        return ready ? 1 : 0;
    }

    int Write(std::span<const uint8_t> bytes, int timeoutMs) override {
        if (bytes.empty()) return 0;
        const int slot = PendingWrites::kBlockingSlot;
        int rc = 0;
        {
            FakeSerialLink::Lock lock(link_->mutex_);
            if (link_->vanished_) return link_->vanished_;
            if (rc = link_->pending_.Start(slot, bytes); rc < 0) return rc;
        }
        // WaitSlot takes the mutex itself, so the block above must have released it.
        rc = WaitSlot(slot, timeoutMs);
        FakeSerialLink::Lock lock(link_->mutex_);
        // The count is read before the slot is given up. A negative state from the wait is
        // returned in its place.
        size_t taken = link_->pending_.Taken(slot);
        link_->pending_.Abandon(slot);
        return rc < 0 ? rc : static_cast<int>(taken);
    }

    int StartWrite(int slot, std::span<const uint8_t> bytes) override {
        if (slot < 0 || slot >= kSerialWriteSlots) return -EINVAL;
        {
            FakeSerialLink::Lock lock(link_->mutex_);
            if (link_->vanished_) return link_->vanished_;
            if (int rc = link_->pending_.Start(slot, bytes); rc < 0) return rc;
        }
        // Unless output is held, the peer has the bytes before StartWrite returns.
        link_->Service();
        return 0;
    }

    int WaitWrite(int slot, int timeoutMs) override {
        if (slot < 0 || slot >= kSerialWriteSlots) return -EINVAL;
        return WaitSlot(slot, timeoutMs);
    }

    int Queues(SerialQueues* queues) override {
        link_->Service();
        FakeSerialLink::Lock lock(link_->mutex_);
        if (link_->vanished_) return link_->vanished_;
        queues->input = static_cast<uint32_t>(link_->in_.size());
        // Bytes that have not yet fitted into the queue count as output too.
        queues->output = static_cast<uint32_t>(link_->out_.size() + link_->pending_.Bytes());
        return 0;
    }

    int Purge(bool input, bool output) override {
        FakeSerialLink::Lock lock(link_->mutex_);
        if (link_->vanished_) return link_->vanished_;
        if (!input && !output) return 0;
        if (input) link_->in_.clear();
        if (output) {
            // Drops only what has not left; bytes the peer already received stay in the written
            // record.
            link_->out_.clear();
            link_->pending_.CancelAll();
        }
        link_->RecordLocked(input && output ? "purge in out" : input ? "purge in" : "purge out");
        return 0;
    }

    int SetDtr(bool on) override { return SetSignal(&FakeSignals::dtr, on, "dtr"); }
    int SetRts(bool on) override { return SetSignal(&FakeSignals::rts, on, "rts"); }
    int SetBreak(bool on) override { return SetSignal(&FakeSignals::brk, on, "break"); }

    int ModemLines(uint32_t* lines) override {
        link_->Service();
        FakeSerialLink::Lock lock(link_->mutex_);
        if (link_->vanished_) return link_->vanished_;
        *lines = link_->lines_;
        return 0;
    }

    int WaitModemLines(uint32_t mask, int timeoutMs, uint32_t* lines) override {
        link_->Service();
        FakeSerialLink::Lock lock(link_->mutex_);
        if (link_->vanished_) return link_->vanished_;
        // Compares counts of changes, not levels, so a line that went up and down again between
        // two looks still ends the wait. The snapshot follows Service, so changes the peer made
        // during that call are not reported.
        const FakeSerialLink::LineCounts start = link_->counts_;
        auto changed = [&] {
            const FakeSerialLink::LineCounts& now = link_->counts_;
            return link_->vanished_ || ((mask & kSerialCts) && now.cts != start.cts) ||
                   ((mask & kSerialDsr) && now.dsr != start.dsr) || ((mask & kSerialRing) && now.ring != start.ring) ||
                   ((mask & kSerialDcd) && now.dcd != start.dcd);
        };
        bool ready = link_->WaitFor(lock, DeadlineAfter(link_->NowLocked(), timeoutMs), changed);
        if (link_->vanished_) return link_->vanished_;
        *lines = link_->lines_;
        return ready ? 1 : 0;
    }

private:
    int SetSignal(bool FakeSignals::*which, bool on, const char* name) {
        {
            FakeSerialLink::Lock lock(link_->mutex_);
            if (link_->vanished_) return link_->vanished_;
            // Setting a signal to the state it already has leaves no history entry and doesn't
            // call the peer.
            if (link_->signals_.*which == on) return 0;
            link_->signals_.*which = on;
            link_->RecordLocked(std::string(name) + (on ? " on" : " off"));
        }
        link_->SignalsChanged();
        return 0;
    }

    int WaitSlot(int slot, int timeoutMs) {
        link_->Service();
        FakeSerialLink::Lock lock(link_->mutex_);
        int64_t deadline = DeadlineAfter(link_->NowLocked(), timeoutMs);
        // The result is ignored because the slot's state tells a finished write from one still
        // pending at the deadline.
        link_->WaitFor(lock, deadline, [&] { return link_->vanished_ || !link_->pending_.Pending(slot); });
        if (link_->vanished_) return link_->vanished_;
        return link_->pending_.State(slot);
    }

    std::shared_ptr<FakeSerialLink> link_;
};

FakeSerialTestClock::FakeSerialTestClock(TestClock& clock) : clock_(clock), lastTick_(clock.tickCount()) {}

int64_t FakeSerialTestClock::NowMs() {
    std::lock_guard guard(mutex_);
    uint32_t tick = clock_.tickCount();
    // Unsigned subtraction carries the count across its wrap: from 0xFFFFFFF0 to 0x10 adds 32.
    // Reads must be less than one full wrap apart, or that wrap is lost.
    now_ += static_cast<uint32_t>(tick - lastTick_);
    lastTick_ = tick;
    return now_;
}

void FakeSerialTestClock::AdvanceTo(int64_t ms) {
    int64_t now = NowMs();
    // A time already reached does nothing, as the clock only moves forward.
    if (ms > now) clock_.Advance(static_cast<uint32_t>(ms - now));
}

// The origin makes link time start at 0 when the link is built, if no clock is set.
FakeSerialLink::FakeSerialLink(std::string device) : device_(std::move(device)), origin_(WallMs()) {}

std::unique_ptr<SerialPort> FakeSerialLink::OpenPort(int* error) {
    {
        Lock lock(mutex_);
        // A vanished device outranks a busy one, so its error is reported even while a port is
        // open.
        int rc = vanished_ ? vanished_ : portOpen_ ? -EBUSY : 0;
        if (error) *error = rc;
        if (rc) return nullptr;
        portOpen_ = true;
        // Input delivered before the open is discarded. Modem lines, the output hold, the written
        // record and the history carry over.
        in_.clear();
        out_.clear();
        pending_ = PendingWrites();
        xoffSeen_ = false;
        settings_ = SerialSettings();
        signals_ = FakeSignals{true, true, false};
        RecordLocked("open");
    }
    // Comes after the queues are cleared, so what the peer delivers in answer to DTR is there for
    // the first Read.
    SignalsChanged();
    // shared_from_this needs the link to be owned by a shared_ptr; on a plain object it throws.
    return std::make_unique<FakeSerialPort>(shared_from_this());
}

void FakeSerialLink::Closed() {
    bool gone = false;
    {
        Lock lock(mutex_);
        gone = vanished_ != 0;
        portOpen_ = false;
        // Closing discards unsent output without passing it to the peer.
        pending_.CancelAll();
        out_.clear();
        signals_ = FakeSignals{};
        RecordLocked("close");
    }
    if (!gone) SignalsChanged();
}

void FakeSerialLink::SetPeer(FakeSerialPeer* peer) {
    Lock lock(mutex_);
    peer_ = peer;
}

void FakeSerialLink::SetClock(FakeSerialClock* clock) {
    Lock lock(mutex_);
    clock_ = clock;
}

int64_t FakeSerialLink::NowMs() {
    Lock lock(mutex_);
    return NowLocked();
}

// Runs under the link's mutex, so a clock's NowMs must not call back into the link.
int64_t FakeSerialLink::NowLocked() const { return clock_ ? clock_->NowMs() : WallMs() - origin_; }

void FakeSerialLink::Deliver(std::span<const uint8_t> bytes) {
    Lock lock(mutex_);
    for (uint8_t b : bytes) {
        // Software flow control is the driver's: XON and XOFF never reach the reader.
        if (settings_.xonOutput && b == settings_.xoffChar) {
            xoffSeen_ = true;
        } else if (settings_.xonOutput && b == settings_.xonChar) {
            xoffSeen_ = false;
        } else {
            in_.push_back(b);
        }
    }
    // Wakes writers as well as readers, since an XON may have released the output.
    changed_.notify_all();
}

void FakeSerialLink::Deliver(std::string_view text) {
    Deliver(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::vector<uint8_t> FakeSerialLink::TakeWritten() {
    Service();
    Lock lock(mutex_);
    return std::exchange(written_, {});
}

std::string FakeSerialLink::TakeWrittenText() {
    std::vector<uint8_t> bytes = TakeWritten();
    return std::string(bytes.begin(), bytes.end());
}

void FakeSerialLink::SetModemLines(uint32_t lines) {
    Lock lock(mutex_);
    // The XOR keeps just the lines that changed, so repeating the same state counts nothing.
    uint32_t flipped = lines ^ lines_;
    if (flipped & kSerialCts) ++counts_.cts;
    if (flipped & kSerialDsr) ++counts_.dsr;
    if (flipped & kSerialRing) ++counts_.ring;
    if (flipped & kSerialDcd) ++counts_.dcd;
    lines_ = lines;
    changed_.notify_all();
}

void FakeSerialLink::PulseRing() {
    Lock lock(mutex_);
    // One count for on and one for off. The level in lines_ doesn't change, so ModemLines shows no
    // ring while WaitModemLines still reports it.
    counts_.ring += 2;
    changed_.notify_all();
}

void FakeSerialLink::HoldOutput(bool hold) {
    Lock lock(mutex_);
    held_ = hold;
    changed_.notify_all();
}

void FakeSerialLink::SetOutputCapacity(size_t bytes) {
    Lock lock(mutex_);
    // A queue without room would never let output through, so the smallest capacity is 1; the peer
    // then gets its bytes one per call.
    outCapacity_ = bytes > 0 ? bytes : 1;
    changed_.notify_all();
}

void FakeSerialLink::RefuseSettings(int error) {
    Lock lock(mutex_);
    refuseSettings_ = error;
}

void FakeSerialLink::Vanish(int error) {
    Lock lock(mutex_);
    // A zero or positive error becomes -EIO, because 0 would mean the device is still there.
    vanished_ = error < 0 ? error : -EIO;
    RecordLocked("vanish");
    changed_.notify_all();
}

void FakeSerialLink::Poke() {
    Lock lock(mutex_);
    changed_.notify_all();
}

FakeSignals FakeSerialLink::Signals() {
    Lock lock(mutex_);
    return signals_;
}

SerialSettings FakeSerialLink::Settings() {
    Lock lock(mutex_);
    return settings_;
}

bool FakeSerialLink::PortOpen() {
    Lock lock(mutex_);
    return portOpen_;
}

size_t FakeSerialLink::InputQueued() {
    Lock lock(mutex_);
    return in_.size();
}

size_t FakeSerialLink::OutputQueued() {
    Lock lock(mutex_);
    return out_.size() + pending_.Bytes();
}

std::vector<std::string> FakeSerialLink::History() {
    Lock lock(mutex_);
    return history_;
}

void FakeSerialLink::ClearHistory() {
    Lock lock(mutex_);
    history_.clear();
}

bool FakeSerialLink::OutputHeldLocked() const {
    return held_ || (settings_.ctsFlow && !(lines_ & kSerialCts)) || (settings_.xonOutput && xoffSeen_);
}

void FakeSerialLink::RecordLocked(std::string event) { history_.push_back(std::move(event)); }

void FakeSerialLink::Service() {
    FakeSerialPeer* peer = nullptr;
    // The peer takes the output one queue-full at a time, so that one which holds it off (CTS
    // low, XOFF) from OnBytes holds what has not left yet.
    for (;;) {
        std::vector<uint8_t> sent;
        {
            Lock lock(mutex_);
            if (vanished_) return;
            pending_.Push([this](const uint8_t* bytes, size_t count) -> long {
                // The capacity can be lowered below what is queued: with 10 bytes queued and a
                // capacity of 4, room is 0 and not a wrapped, huge number.
                size_t room = out_.size() < outCapacity_ ? outCapacity_ - out_.size() : 0;
                size_t take = std::min(room, count);
                out_.insert(out_.end(), bytes, bytes + take);
                return static_cast<long>(take);
            });
            peer = peer_;
            if (!OutputHeldLocked() && !out_.empty()) {
                sent.assign(out_.begin(), out_.end());
                out_.clear();
                written_.insert(written_.end(), sent.begin(), sent.end());
                changed_.notify_all();
            }
        }
        // Each round asks again whether output is held. With a capacity of 4096, a write of 10000
        // bytes leaves as 4096, 4096 and 1808, and an XOFF after the first part keeps the rest
        // back.
        if (sent.empty()) break;
        if (peer) peer->OnBytes(*this, sent);
    }
    if (!peer) return;
    // The peer may read the link's clock from NextWakeMs: ask it with no lock held.
    int64_t wake = peer->NextWakeMs();
    // Fires at most once per Service. The default wake time is the largest int64_t, so a peer
    // without a schedule isn't called.
    if (NowMs() >= wake) peer->OnTime(*this);
}

void FakeSerialLink::SignalsChanged() {
    FakeSerialPeer* peer = nullptr;
    FakeSignals signals;
    {
        Lock lock(mutex_);
        peer = peer_;
        signals = signals_;
    }
    if (peer) peer->OnSignals(*this, signals);
}

// Each pass tests the condition, sleeps or jumps to the earlier of the deadline and the peer's
// wake time, then runs Service, which may make the condition true. The mutex is dropped on the
// way, so values read before a pass may have changed after it.
template <typename Ready>
bool FakeSerialLink::WaitFor(Lock& lock, int64_t deadlineMs, Ready ready) {
    int64_t servicedAt = -1;
    for (;;) {
        // Tested before the deadline, so a zero timeout still succeeds when the data is already
        // there.
        if (ready()) return true;
        int64_t now = NowLocked();
        if (now >= deadlineMs) return false;
        FakeSerialPeer* peer = peer_;
        int64_t wake = deadlineMs;
        lock.unlock();
        if (peer) wake = std::min(wake, peer->NextWakeMs());
        lock.lock();
        // If the peer still asks for time 500 after being serviced at 500, the wait aims for 501.
        // Without this step a driven clock would stand still and the loop would never end.
        if (wake <= now && servicedAt == now) wake = now + 1;  // the peer's due work is done: let time pass
        if (wake > now) {
            if (clock_) {
                FakeSerialClock* clock = clock_;
                lock.unlock();
                clock->AdvanceTo(wake);
                lock.lock();
            } else {
                auto until = std::chrono::steady_clock::time_point(std::chrono::milliseconds(origin_ + wake));
                // May return early on a notification or for no reason; the loop then checks
                // everything again. Adding origin_ turns link time back into steady-clock time.
                changed_.wait_until(lock, until);
            }
        }
        // Noted before Service, so it marks the instant whose due work has been run.
        servicedAt = NowLocked();
        lock.unlock();
        Service();
        lock.lock();
    }
}

}  // namespace platform
