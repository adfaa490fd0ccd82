// An in-memory serial port with a scripted far end, for what a pseudo-terminal cannot carry:
// DTR and RTS changes, breaks, the modem status lines, hardware flow control, output that stalls
// and writes that stay pending. A test holds the link; the code under test opens a port on it.
//
//   auto link = std::make_shared<FakeSerialLink>("fake:COM3");
//   link->SetPeer(&myModem);            // or feed it by hand: link->Deliver("\r\nOK\r\n")
//   auto port = link->OpenPort(&error); // a SerialPort like any other
//
// Output leaves the port's queue at once unless the peer holds it (HoldOutput), CTS is low under
// hardware flow control, or the peer sent XOFF under software flow control. The peer's calls come
// on the thread that uses the port, from inside the port's calls, with no lock held.
#pragma once

#include "platform/serial/pending_writes.h"
#include "platform/serial/serial_port.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class FakeSerialLink;

struct FakeSignals {
    bool dtr = false;
    bool rts = false;
    bool brk = false;
};

// The far end's behaviour.
class FakeSerialPeer {
public:
    static constexpr int64_t kNever = std::numeric_limits<int64_t>::max();
    virtual ~FakeSerialPeer() = default;
    // Bytes that left the port's output queue.
    virtual void OnBytes(FakeSerialLink& link, std::span<const uint8_t> bytes);
    // DTR, RTS or the break state changed (opening raises DTR and RTS, closing drops them).
    virtual void OnSignals(FakeSerialLink& link, const FakeSignals& signals);
    virtual void OnSettings(FakeSerialLink& link, const SerialSettings& settings);
    // Called from the port's calls once the link's clock has reached NextWakeMs().
    virtual void OnTime(FakeSerialLink& link);
    virtual int64_t NextWakeMs();
};

// Time for the link: the wall clock unless a test drives its own. A driven clock makes every wait
// of the port jump ahead instead of sleeping.
class FakeSerialClock {
public:
    virtual ~FakeSerialClock() = default;
    virtual int64_t NowMs() = 0;
    virtual void AdvanceTo(int64_t ms) = 0;
};

class TestClock;

// The platform's test clock as the link's time: the port's waits move it on, so the code under
// test (which reads TickCount) and the port agree on the time. Carries the count across its wrap.
class FakeSerialTestClock final : public FakeSerialClock {
public:
    explicit FakeSerialTestClock(TestClock& clock);
    int64_t NowMs() override;
    void AdvanceTo(int64_t ms) override;

private:
    TestClock& clock_;
    std::mutex mutex_;
    uint32_t lastTick_;
    int64_t now_ = 0;
};

class FakeSerialLink : public std::enable_shared_from_this<FakeSerialLink> {
public:
    explicit FakeSerialLink(std::string device = "fake");

    // One port at a time: -EBUSY while one is open, the vanish error once the device is gone.
    std::unique_ptr<SerialPort> OpenPort(int* error);
    const std::string& Device() const { return device_; }

    void SetPeer(FakeSerialPeer* peer);  // not owned; null for none
    void SetClock(FakeSerialClock* clock);  // not owned; null for the wall clock
    int64_t NowMs();

    // --- the far end ---
    void Deliver(std::span<const uint8_t> bytes);
    void Deliver(std::string_view text);
    // Bytes the far end has received, in order, since the last take.
    std::vector<uint8_t> TakeWritten();
    std::string TakeWrittenText();
    void SetModemLines(uint32_t lines);
    // RI on and off again, as a ring pulse between two looks of the port.
    void PulseRing();
    // While held, output stays in the port's queue; once the queue is full, writes stay pending.
    void HoldOutput(bool hold);
    void SetOutputCapacity(size_t bytes);
    // Configure fails with `error` (negative errno) until set back to 0.
    void RefuseSettings(int error);
    // The device disappears: every call of the open port, and every later open, fails with `error`.
    void Vanish(int error = -EIO);
    // Wakes a waiting port so it looks at the peer's schedule again.
    void Poke();

    // --- what the port did ---
    FakeSignals Signals();
    SerialSettings Settings();
    bool PortOpen();
    size_t InputQueued();
    size_t OutputQueued();
    // One entry per event: "open", "close", "dtr on", "dtr off", "rts on", "rts off", "break on",
    // "break off", "settings 19200 cts=0 xon=0", "settings refused", "purge in", "purge out",
    // "purge in out", "vanish".
    std::vector<std::string> History();
    void ClearHistory();

private:
    friend class FakeSerialPort;
    using Lock = std::unique_lock<std::mutex>;

    struct LineCounts {
        uint64_t cts = 0, dsr = 0, ring = 0, dcd = 0;
    };

    int64_t NowLocked() const;
    bool OutputHeldLocked() const;
    void RecordLocked(std::string event);
    // Moves output to the peer and runs the peer's due timers, then calls it; no lock held.
    void Service();
    // Waits until `ready` (called under the lock) is true or `deadlineMs` passes; the lock is held
    // on return. True when ready.
    template <typename Ready>
    bool WaitFor(Lock& lock, int64_t deadlineMs, Ready ready);
    void SignalsChanged();
    void Closed();

    const std::string device_;
    std::mutex mutex_;
    std::condition_variable changed_;
    FakeSerialPeer* peer_ = nullptr;
    FakeSerialClock* clock_ = nullptr;
    const int64_t origin_;

    bool portOpen_ = false;
    int vanished_ = 0;
    int refuseSettings_ = 0;
    SerialSettings settings_;
    FakeSignals signals_;
    uint32_t lines_ = kSerialCts | kSerialDsr;
    LineCounts counts_;
    bool held_ = false;
    bool xoffSeen_ = false;
    size_t outCapacity_ = 4096;
    std::deque<uint8_t> in_;
    std::deque<uint8_t> out_;
    std::vector<uint8_t> written_;
    PendingWrites pending_;
    std::vector<std::string> history_;
};

}  // namespace platform
