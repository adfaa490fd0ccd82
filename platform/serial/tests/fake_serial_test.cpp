/*
 * Tests the fake serial link from both ends: the port is driven as a program would, while the link
 * plays the modem by delivering bytes, moving lines, holding output or vanishing. Peers record or
 * answer what reaches the far end. Most waits run on real time with a helper thread acting
 * mid-wait; the last tests drive the clock themselves, so long time-outs pass at once.
 */
#include "platform/serial/fake_serial.h"

#include "platform/clock/clock.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace platform {
namespace {

// The span borrows the text, so a temporary string passed here lasts just until the end of the
// full expression. That is enough for StartWrite, which copies the bytes.
std::span<const uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Runs `what` on a thread of its own a little later, as a modem would.
std::thread Later(std::function<void()> what) {
    // The delay gives the main thread time to enter its wait first. The caller must join the
    // thread, as destroying a joinable one ends the process.
    return std::thread([what = std::move(what)] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        what();
    });
}

// Records what reaches the far end.
class RecordingPeer : public FakeSerialPeer {
public:
    void OnSignals(FakeSerialLink&, const FakeSignals& s) override {
        // A capital letter is a line that is on: "DRb" is DTR and RTS raised with no break.
        signals.push_back(std::string(s.dtr ? "D" : "d") + (s.rts ? "R" : "r") + (s.brk ? "B" : "b"));
    }
    void OnSettings(FakeSerialLink&, const SerialSettings& s) override { speeds.push_back(s.speed); }
    std::vector<std::string> signals;
    std::vector<uint32_t> speeds;
};

// Sends a line at a set time on the link's clock.
class TimedPeer : public FakeSerialPeer {
public:
    void OnTime(FakeSerialLink& link) override {
        link.Deliver("\r\nRING\r\n");
        // Disarms the timer, so that one due time sends one RING.
        due = kNever;
    }
    int64_t NextWakeMs() override { return due; }
    int64_t due = kNever;
};

// A clock that moves when a wait advances it, with no real sleeping. The maximum keeps it from
// running backwards.
class JumpingClock : public FakeSerialClock {
public:
    int64_t NowMs() override { return now; }
    void AdvanceTo(int64_t ms) override { now = std::max(now, ms); }
    int64_t now = 0;
};

// Opens a port on a fresh link. The peer is attached before the open, so the signals raised by
// opening are its first record.
class FakeSerialTest : public ::testing::Test {
protected:
    void SetUp() override {
        link->SetPeer(&peer);
        int rc = 0;
        port = link->OpenPort(&rc);
        ASSERT_TRUE(port);
    }
    // Members are destroyed in reverse order: the port closes first, while the peer that hears of
    // it and the link still exist.
    std::shared_ptr<FakeSerialLink> link = std::make_shared<FakeSerialLink>("fake:COM2");
    RecordingPeer peer;
    std::unique_ptr<SerialPort> port;
};

TEST_F(FakeSerialTest, OpeningRaisesDtrAndRtsAndClosingDropsThem) {
    EXPECT_TRUE(link->Signals().dtr);
    EXPECT_TRUE(link->Signals().rts);
    port.reset();
    EXPECT_FALSE(link->Signals().dtr);
    // Both lines change in a single event on opening and again on closing.
    EXPECT_EQ(peer.signals, (std::vector<std::string>{"DRb", "drb"}));
    EXPECT_EQ(link->History(), (std::vector<std::string>{"open", "close"}));
}

TEST_F(FakeSerialTest, DtrRtsAndBreakReachThePeerInOrder) {
    ASSERT_EQ(port->SetBreak(true), 0);
    ASSERT_EQ(port->SetDtr(false), 0);
    ASSERT_EQ(port->SetDtr(false), 0);  // no change, no event
    ASSERT_EQ(port->SetDtr(true), 0);
    ASSERT_EQ(port->SetBreak(false), 0);
    ASSERT_EQ(port->SetRts(false), 0);
    // The open and five real changes make six entries; the repeated SetDtr(false) adds none.
    EXPECT_EQ(peer.signals, (std::vector<std::string>{"DRb", "DRB", "dRB", "DRB", "DRb", "Drb"}));
    EXPECT_EQ(link->History(), (std::vector<std::string>{"open", "break on", "dtr off", "dtr on", "break off", "rts off"}));
}

TEST_F(FakeSerialTest, OnlyOnePortAtATime) {
    int rc = 0;
    EXPECT_FALSE(link->OpenPort(&rc));
    EXPECT_EQ(rc, -EBUSY);
}

TEST_F(FakeSerialTest, ALineChangeEndsTheWait) {
    std::thread modem = Later([this] { link->SetModemLines(kSerialCts | kSerialDsr | kSerialDcd); });
    uint32_t lines = 0;
    EXPECT_EQ(port->WaitModemLines(kSerialDcd, 10000, &lines), 1);
    modem.join();
    EXPECT_EQ(lines, kSerialCts | kSerialDsr | kSerialDcd);
    // DCD is still on, but the wait looks for a change rather than a level, so it times out.
    EXPECT_EQ(port->WaitModemLines(kSerialDcd, 20, &lines), 0);
}

TEST_F(FakeSerialTest, ARingPulseBetweenTwoLooksIsSeen) {
    uint32_t before = 0;
    ASSERT_EQ(port->ModemLines(&before), 0);
    std::thread modem = Later([this] { link->PulseRing(); });
    uint32_t lines = 0;
    EXPECT_EQ(port->WaitModemLines(kSerialRing, 10000, &lines), 1);
    modem.join();
    // The pulse is over by now and the lines read as before; the result of 1 is the sole trace of
    // the ring.
    EXPECT_EQ(lines, before);
}

TEST_F(FakeSerialTest, HardwareFlowControlHoldsOutputWhileCtsIsLow) {
    SerialSettings settings;
    settings.ctsFlow = true;
    ASSERT_EQ(port->Configure(settings), 0);
    // The text is 18 bytes, more than the 16 the output holds, so the slot stays pending while CTS
    // is low.
    link->SetOutputCapacity(16);
    // Leaving out the CTS bit drops that line.
    link->SetModemLines(kSerialDsr);
    ASSERT_EQ(port->StartWrite(0, Bytes("ATDT5551234;\rATH0\r")), 0);
    EXPECT_EQ(port->WaitWrite(0, 20), 0);
    EXPECT_EQ(link->TakeWrittenText(), "");
    link->SetModemLines(kSerialDsr | kSerialCts);
    EXPECT_EQ(port->WaitWrite(0, 1000), 1);
    EXPECT_EQ(link->TakeWrittenText(), "ATDT5551234;\rATH0\r");
}

TEST_F(FakeSerialTest, WithoutFlowControlCtsDoesNotMatter) {
    link->SetModemLines(kSerialDsr);
    ASSERT_EQ(port->StartWrite(0, Bytes("AT\r")), 0);
    EXPECT_EQ(port->WaitWrite(0, 0), 1);
    EXPECT_EQ(link->TakeWrittenText(), "AT\r");
}

TEST_F(FakeSerialTest, AStalledPeerLeavesSlotsPendingAndNeverReusesOne) {
    link->HoldOutput(true);
    link->SetOutputCapacity(100);
    ASSERT_EQ(port->StartWrite(0, Bytes(std::string(150, 'a'))), 0);
    ASSERT_EQ(port->StartWrite(1, Bytes(std::string(50, 'b'))), 0);
    EXPECT_EQ(port->StartWrite(0, Bytes("c")), -EBUSY);
    EXPECT_EQ(port->WaitWrite(0, 20), 0);
    SerialQueues queues;
    ASSERT_EQ(port->Queues(&queues), 0);
    // The device holds 100 bytes, 50 remain in slot 0 and 50 in slot 1, which makes 200.
    EXPECT_EQ(queues.output, 200u);
    link->HoldOutput(false);
    // Slot 1 started last, so once it is done slot 0 must be too, and a poll is enough for it.
    EXPECT_EQ(port->WaitWrite(1, 1000), 1);
    EXPECT_EQ(port->WaitWrite(0, 0), 1);
    EXPECT_EQ(link->TakeWrittenText(), std::string(150, 'a') + std::string(50, 'b'));
}

TEST_F(FakeSerialTest, ABlockingWriteTimesOutWithWhatWasTaken) {
    link->HoldOutput(true);
    link->SetOutputCapacity(10);
    // The output takes 10 of the 25 bytes; the other 15 are dropped at the time-out.
    EXPECT_EQ(port->Write(Bytes(std::string(25, 'x')), 20), 10);
}

TEST_F(FakeSerialTest, SoftwareFlowControlHoldsOutputAndHidesXonXoff) {
    SerialSettings settings;
    settings.xonOutput = true;
    ASSERT_EQ(port->Configure(settings), 0);
    link->SetOutputCapacity(1);
    // XOFF arrives ahead of the data and stops output. With room for one byte, the three-byte
    // write below cannot finish.
    link->Deliver("\x13OK");
    ASSERT_EQ(port->StartWrite(0, Bytes("AT\r")), 0);
    EXPECT_EQ(port->WaitWrite(0, 20), 0);
    link->Deliver("\x11");
    EXPECT_EQ(port->WaitWrite(0, 1000), 1);
    EXPECT_EQ(link->TakeWrittenText(), "AT\r");
    uint8_t buffer[8];
    // Four bytes were delivered, but XOFF and XON are consumed by flow control, leaving "OK".
    EXPECT_EQ(port->Read(buffer, 0), 2);
}

TEST_F(FakeSerialTest, APurgeCancelsPendingWritesOnce) {
    link->HoldOutput(true);
    link->SetOutputCapacity(1);
    ASSERT_EQ(port->StartWrite(0, Bytes("lost")), 0);
    link->Deliver("noise");
    ASSERT_EQ(port->Purge(true, true), 0);
    EXPECT_EQ(port->WaitWrite(0, 0), -ECANCELED);
    // The cancellation is reported once; after that the slot counts as done and can be used again.
    EXPECT_EQ(port->WaitWrite(0, 0), 1);
    EXPECT_EQ(link->InputQueued(), 0u);
    EXPECT_EQ(link->OutputQueued(), 0u);
    EXPECT_EQ(link->History().back(), "purge in out");
}

TEST_F(FakeSerialTest, RefusedSettingsLeaveTheOldOnes) {
    SerialSettings settings;
    settings.speed = 57600;
    ASSERT_EQ(port->Configure(settings), 0);
    link->RefuseSettings(-EINVAL);
    settings.speed = 256000;
    EXPECT_EQ(port->Configure(settings), -EINVAL);
    EXPECT_EQ(link->Settings().speed, 57600u);
    // The refused speed does not reach the peer either.
    EXPECT_EQ(peer.speeds, (std::vector<uint32_t>{57600}));
}

TEST_F(FakeSerialTest, AVanishedDeviceFailsEveryCall) {
    link->Deliver("OK");
    link->Vanish(-ENXIO);
    uint8_t buffer[8];
    uint32_t lines = 0;
    SerialQueues queues;
    SerialSettings settings;
    // The error wins over the two bytes delivered before the device went.
    EXPECT_EQ(port->Read(buffer, 100), -ENXIO);
    EXPECT_EQ(port->WaitReadable(100), -ENXIO);
    EXPECT_EQ(port->Write(Bytes("AT\r"), 100), -ENXIO);
    EXPECT_EQ(port->StartWrite(0, Bytes("AT\r")), -ENXIO);
    EXPECT_EQ(port->WaitWrite(0, 100), -ENXIO);
    EXPECT_EQ(port->Queues(&queues), -ENXIO);
    EXPECT_EQ(port->Purge(true, true), -ENXIO);
    EXPECT_EQ(port->SetDtr(false), -ENXIO);
    EXPECT_EQ(port->SetBreak(true), -ENXIO);
    EXPECT_EQ(port->ModemLines(&lines), -ENXIO);
    EXPECT_EQ(port->WaitModemLines(kSerialRing, 100, &lines), -ENXIO);
    EXPECT_EQ(port->Configure(settings), -ENXIO);
    // Closing first rules out -EBUSY, so the failed open below shows the vanished device.
    port.reset();
    int rc = 0;
    EXPECT_FALSE(link->OpenPort(&rc));
    EXPECT_EQ(rc, -ENXIO);
}

TEST_F(FakeSerialTest, AWaitingPortWakesForDataFromAnotherThread) {
    std::thread modem = Later([this] { link->Deliver("OK"); });
    uint8_t buffer[8];
    EXPECT_EQ(port->Read(buffer, 10000), 2);
    modem.join();
}

TEST(FakeSerialClockTest, WaitsJumpOnADrivenClockAndPeerTimersFire) {
    auto link = std::make_shared<FakeSerialLink>();
    JumpingClock clock;
    TimedPeer peer;
    link->SetClock(&clock);
    link->SetPeer(&peer);
    int rc = 0;
    auto port = link->OpenPort(&rc);
    ASSERT_TRUE(port);
    uint8_t buffer[16];
    // The full minute passes on the driven clock without a real wait.
    EXPECT_EQ(port->Read(buffer, 60000), 0);
    EXPECT_EQ(clock.now, 60000);
    peer.due = clock.now + 5000;
    // The timer is due at 65000, before the time-out at 120000. The wait stops there and returns
    // the 8 bytes of the RING line.
    EXPECT_EQ(port->Read(buffer, 60000), 8);
    EXPECT_EQ(clock.now, 65000);
}

TEST(FakeSerialClockTest, ThePlatformTestClockMovesWithTheWaitsAcrossItsWrap) {
    // The tick count starts 256 ms short of its 32-bit wrap, so a wait of 1000 ms crosses it.
    TestClock testClock(0xFFFFFF00u);
    FakeSerialTestClock clock(testClock);
    auto link = std::make_shared<FakeSerialLink>();
    link->SetClock(&clock);
    int rc = 0;
    auto port = link->OpenPort(&rc);
    ASSERT_TRUE(port);
    uint8_t buffer[4];
    EXPECT_EQ(port->Read(buffer, 1000), 0);
    EXPECT_EQ(TickCount(), 0xFFFFFF00u + 1000u);  // wrapped to 744
    // The link's time counts on through the wrap: 1000 ms have passed, although the tick count is
    // now smaller than at the start.
    EXPECT_EQ(link->NowMs(), 1000);
}

}  // namespace
}  // namespace platform
