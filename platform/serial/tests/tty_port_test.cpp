/*
 * Drives a port through settings, reads, writes and failures over a pseudo-terminal, with the test
 * in the modem's place. The fixture opens a new terminal and port for each test that uses it;
 * PeerWrite and PeerRead act on the master, PortRead and the port's own methods on the terminal
 * end. Nothing reads the master unless a test does, so a test decides when output stalls and when
 * it drains.
 */
#include "platform/serial/serial_port.h"
#include "platform/serial/tests/pseudo_terminal.h"
#include "platform/serial/tty_termios.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace platform {
namespace {

// Copies nothing: the span is good only as long as the text behind it.
std::span<const uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// A pseudo-terminal: the port opens its terminal end, the test plays the far end on the master.
class PtyPortTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testing::OpenPseudoTerminal(&master_, &slave_, &device_));
        int rc = 0;
        port_ = OpenSerialDevice(device_, &rc);
        ASSERT_TRUE(port_) << SerialErrorText(rc);
    }
    void TearDown() override {
        port_.reset();
        // A test that plays a vanished peer closes the master itself and sets -1; a second close
        // could hit a descriptor number that is in use again.
        if (master_ >= 0) close(master_);
        close(slave_);
    }

    // A failed ASSERT here leaves only this helper; the calling test goes on, marked as failed.
    void PeerWrite(std::string_view text) { ASSERT_EQ(write(master_, text.data(), text.size()), ssize_t(text.size())); }

    // Everything the port has sent, read from the master until it stays quiet for 100 ms.
    std::string PeerRead() {
        std::string got;
        for (;;) {
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) return got;
            char buffer[4096];
            ssize_t n = read(master_, buffer, sizeof buffer);
            if (n <= 0) return got;
            got.append(buffer, static_cast<size_t>(n));
        }
    }

    // The time-out applies to each read, so it is the quiet time that ends the collecting, not a
    // limit on the whole. An error ends it just as silence does.
    std::string PortRead(int timeoutMs) {
        std::string got;
        uint8_t buffer[512];
        for (int n; (n = port_->Read(buffer, timeoutMs)) > 0;) got.append(reinterpret_cast<char*>(buffer), size_t(n));
        return got;
    }

    // Starts writes of `block` from `slot` until one stays pending: the far end is not reading,
    // and the terminal frees room now and then as it moves bytes along inside.
    void StartStalledWrite(int slot, const std::string& block) {
        // WaitWrite gives 1 when the terminal took the whole block, and the slot is then free for
        // another; 0 means the block is still pending after 50 ms. Several whole blocks may
        // therefore lie in the terminal ahead of the stalled one.
        for (int tries = 0; tries < 100; ++tries) {
            ASSERT_EQ(port_->StartWrite(slot, Bytes(block)), 0);
            if (port_->WaitWrite(slot, 50) == 0) return;
        }
        FAIL() << "the terminal never filled";
    }

    int master_ = -1;
    int slave_ = -1;
    std::string device_;
    std::unique_ptr<SerialPort> port_;
};

TEST_F(PtyPortTest, IsOpenedForItsSoleUse) {
    int rc = 0;
    EXPECT_FALSE(OpenSerialDevice(device_, &rc));
    EXPECT_EQ(rc, -EBUSY);
    // The fixture's slave_ keeps the terminal alive, so its exclusive mode would outlast the port
    // if the destructor did not lift it with TIOCNXCL; the lock goes with the closed descriptor.
    port_.reset();
    auto again = OpenSerialDevice(device_, &rc);
    EXPECT_TRUE(again) << SerialErrorText(rc);
}

TEST(OpenSerialDeviceTest, RefusesWhatIsNotATerminal) {
    char path[] = "/tmp/kx-serial-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    int rc = 0;
    EXPECT_FALSE(OpenSerialDevice(path, &rc));
    EXPECT_EQ(rc, -ENOTTY);
    unlink(path);
    // A character device, unlike the temporary file, so it passes the S_ISCHR check and is refused
    // by isatty.
    EXPECT_FALSE(OpenSerialDevice("/dev/null", &rc));
    EXPECT_EQ(rc, -ENOTTY);
    EXPECT_FALSE(OpenSerialDevice("/dev/ttyNoSuchPort", &rc));
    EXPECT_EQ(rc, -ENOENT);
}

class PtySpeedTest : public PtyPortTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(PtySpeedTest, SetsTheSpeedOnTheTerminal) {
    SerialSettings settings;
    settings.speed = GetParam();
    ASSERT_EQ(port_->Configure(settings), 0);
    uint32_t speed = 0;
    // Asked through slave_, a descriptor of the test's own, so the speed is seen on the terminal
    // itself and not just in what the port reports.
    ASSERT_EQ(TtyReadSpeed(slave_, &speed), 0);
    EXPECT_EQ(speed, GetParam());
    SerialSettings back;
    ASSERT_EQ(port_->ReadSettings(&back), 0);
    EXPECT_EQ(back.speed, GetParam());
}

// 14400, 128000 and 256000 have no B constant in Linux termios, so the list also checks speeds
// beyond the named rates.
INSTANTIATE_TEST_SUITE_P(EngineSpeeds, PtySpeedTest,
                         ::testing::Values(300u, 1200u, 2400u, 4800u, 9600u, 14400u, 19200u, 38400u, 57600u,
                                           115200u, 128000u, 230400u, 256000u, 460800u));

TEST_F(PtyPortTest, KeepsFlowControlAsSet) {
    SerialSettings settings;
    settings.speed = 38400;
    settings.ctsFlow = true;
    settings.xonOutput = true;
    settings.xonInput = true;
    settings.stopBits = 2;
    ASSERT_EQ(port_->Configure(settings), 0);
    SerialSettings back;
    ASSERT_EQ(port_->ReadSettings(&back), 0);
    EXPECT_TRUE(back.ctsFlow);
    EXPECT_TRUE(back.xonOutput);
    EXPECT_TRUE(back.xonInput);
    EXPECT_EQ(back.stopBits, 2);
}

// A pseudo-terminal frames nothing: it keeps 8 bits without parity whatever it is asked.
TEST_F(PtyPortTest, FramingTheDeviceDropsIsRefusedAndTheOldSettingsStay) {
    SerialSettings settings;
    settings.speed = 57600;
    ASSERT_EQ(port_->Configure(settings), 0);
    SerialSettings framed = settings;
    // The speed differs as well, and 9600 alone would be accepted: reading back 57600 shows that a
    // refused call leaves no part of its settings behind.
    framed.speed = 9600;
    framed.dataBits = 7;
    framed.parity = 'E';
    EXPECT_EQ(port_->Configure(framed), -EINVAL);
    SerialSettings back;
    ASSERT_EQ(port_->ReadSettings(&back), 0);
    EXPECT_EQ(back.speed, 57600u);
}

TEST_F(PtyPortTest, RefusesSettingsNoPortCanRun) {
    // Fields not named keep their defaults, which opening the port in SetUp has already applied
    // with success, so each refusal is due to the one field set here.
    for (SerialSettings bad : {SerialSettings{.speed = 0}, SerialSettings{.dataBits = 9}, SerialSettings{.parity = 'M'},
                               SerialSettings{.stopBits = 3}})
        EXPECT_EQ(port_->Configure(bad), -EINVAL);
}

TEST_F(PtyPortTest, CarriesEveryByteValueUnchanged) {
    std::string all;
    // Among these are bytes a terminal may act on or translate, such as CR, LF, 0x03, XON and
    // XOFF; they pass only if the line is raw in both directions.
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    PeerWrite(all);
    EXPECT_EQ(PortRead(200), all);
    ASSERT_EQ(port_->Write(Bytes(all), 1000), 256);
    EXPECT_EQ(PeerRead(), all);
}

TEST_F(PtyPortTest, AReadTimesOutWithNothing) {
    uint8_t buffer[16];
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port_->Read(buffer, 150), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(140));
    // With a time-out of 0 Read still polls once before it gives up, so bytes already there would
    // not be missed.
    EXPECT_EQ(port_->Read(buffer, 0), 0);
    EXPECT_EQ(port_->WaitReadable(0), 0);
}

// A reader waits for bytes or for another thread's breaker, never looking in between; bytes that
// wait go first, and a port without the breaker waits its time out.
TEST_F(PtyPortTest, ABreakerEndsAWaitForInputTheMomentItIsRaised) {
    WaitBreaker breaker;
    ASSERT_GE(breaker.Fd(), 0);
    ASSERT_TRUE(port_->SetWaitBreaker(&breaker));
    uint8_t buffer[16];
    auto start = std::chrono::steady_clock::now();
    std::thread raiser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        breaker.Raise();
    });
    // A broken wait returns 0 just as a time-out does, so the time spent tells them apart: about
    // 100 ms, not 10000.
    EXPECT_EQ(port_->Read(buffer, 10000), 0);
    raiser.join();
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(90));
    EXPECT_LT(waited, std::chrono::milliseconds(5000));

    PeerWrite("OK");
    // WaitReadable does not watch the breaker, which is still raised. Without this wait a Read
    // could come before the bytes and end with 0.
    ASSERT_EQ(port_->WaitReadable(2000), 1);
    EXPECT_EQ(port_->Read(buffer, 1000), 2);  // raised still, but the bytes came first
    EXPECT_EQ(port_->Read(buffer, 1000), 0);

    breaker.Clear();
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(port_->Read(buffer, 150), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(140));

    // The port holds a plain pointer to the breaker, a local that dies before TearDown closes the
    // port, so it must be detached here.
    port_->SetWaitBreaker(nullptr);
    breaker.Raise();
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(port_->Read(buffer, 150), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(140));
}

TEST_F(PtyPortTest, AReadReturnsWhatHasArrived) {
    PeerWrite("OK\r\n");
    EXPECT_EQ(port_->WaitReadable(2000), 1);
    SerialQueues queues;
    ASSERT_EQ(port_->Queues(&queues), 0);
    EXPECT_EQ(queues.input, 4u);
    uint8_t buffer[2];
    // Two of the four bytes fill the buffer, so Read does not mark the input as empty and the next
    // one tries the terminal at once.
    EXPECT_EQ(port_->Read(buffer, 0), 2);
    EXPECT_EQ(PortRead(100), "\r\n");
}

TEST_F(PtyPortTest, ASlotStaysPendingWhileThePeerDoesNotRead) {
    const std::string a(3000, 'a');
    const std::string b(3000, 'b');
    StartStalledWrite(0, a);
    EXPECT_EQ(port_->StartWrite(0, Bytes("never")), -EBUSY);
    ASSERT_EQ(port_->StartWrite(1, Bytes(b)), 0);
    SerialQueues queues;
    ASSERT_EQ(port_->Queues(&queues), 0);
    // Queues adds the bytes still held in the slots to the terminal's own count: slot 1's 3000
    // wait behind what is left of slot 0.
    EXPECT_GT(queues.output, b.size());

    std::string seen = PeerRead();
    // Reading the master makes room, but the pending bytes move only when a port method pushes
    // them, so PeerRead and WaitWrite take turns.
    for (int i = 0; i < 50 && port_->WaitWrite(1, 100) == 0; ++i) seen += PeerRead();
    EXPECT_EQ(port_->WaitWrite(0, 0), 1);
    EXPECT_EQ(port_->WaitWrite(1, 0), 1);
    seen += PeerRead();
    // The slots went out in the order they were started, whole.
    ASSERT_GE(seen.size(), 6000u);
    // StartStalledWrite may have sent whole blocks of 'a' before the one that stalled, so only the
    // last 6000 bytes are compared.
    EXPECT_TRUE(seen.compare(seen.size() - 6000, 6000, a + b) == 0);
    EXPECT_EQ(seen.find("never"), std::string::npos);
}

TEST_F(PtyPortTest, ABlockingWriteReturnsWhatWasTakenBeforeItsTimeOut) {
    std::string big(1 << 20, 'z');
    int wrote = port_->Write(Bytes(big), 200);
    EXPECT_GT(wrote, 0);
    EXPECT_LT(wrote, int(big.size()));
    // Write abandons what the terminal did not take by the time-out, so its result must match what
    // reached the far end.
    EXPECT_EQ(PeerRead().size(), size_t(wrote));
}

TEST_F(PtyPortTest, SoftwareFlowControlHoldsOutputBetweenXoffAndXon) {
    SerialSettings settings;
    settings.xonOutput = true;
    ASSERT_EQ(port_->Configure(settings), 0);
    PeerWrite("\x13");
    EXPECT_EQ(PortRead(100), "");  // XON and XOFF are flow control, not data
    // StartWrite succeeds though output is stopped: a device that takes nothing for now leaves the
    // bytes pending and is no error.
    ASSERT_EQ(port_->StartWrite(0, Bytes("held")), 0);
    EXPECT_EQ(port_->WaitWrite(0, 100), 0);
    EXPECT_EQ(PeerRead(), "");
    PeerWrite("\x11");
    EXPECT_EQ(port_->WaitWrite(0, 2000), 1);
    EXPECT_EQ(PeerRead(), "held");
}

TEST_F(PtyPortTest, PurgingTheOutputDropsPendingWrites) {
    StartStalledWrite(0, std::string(4000, 'x'));
    ASSERT_EQ(port_->Purge(false, true), 0);
    // The cancellation is reported once; after that the slot counts as done and takes a new write.
    EXPECT_EQ(port_->WaitWrite(0, 0), -ECANCELED);
    EXPECT_EQ(port_->WaitWrite(0, 0), 1);
    EXPECT_EQ(port_->StartWrite(0, Bytes("next")), 0);
}

TEST_F(PtyPortTest, PurgingTheInputDropsWhatArrived) {
    PeerWrite("RING\r\n");
    // The bytes must have arrived before the purge, or they could come after it and be read.
    ASSERT_EQ(port_->WaitReadable(2000), 1);
    ASSERT_EQ(port_->Purge(true, false), 0);
    EXPECT_EQ(PortRead(0), "");
}

TEST_F(PtyPortTest, AVanishedPeerIsAnErrorNotSilence) {
    ASSERT_EQ(port_->StartWrite(0, Bytes("AT\r")), 0);
    close(master_);
    master_ = -1;
    uint8_t buffer[8];
    EXPECT_EQ(port_->Read(buffer, 1000), -EIO);
    EXPECT_EQ(port_->Read(buffer, 0), -EIO);
    // The failure may come from the FIONREAD call with its own errno or from poll as -EIO, so only
    // the sign is checked.
    EXPECT_LT(port_->WaitReadable(1000), 0);
    EXPECT_EQ(port_->Write(Bytes("AT\r"), 1000), -EIO);
    EXPECT_EQ(port_->StartWrite(1, Bytes("AT\r")), -EIO);
    EXPECT_EQ(port_->WaitWrite(1, 1000), -EIO);
}

TEST_F(PtyPortTest, ModemLinesOnAPseudoTerminalAreReportedMissing) {
    uint32_t lines = 0;
    EXPECT_EQ(port_->ModemLines(&lines), -ENOTTY);
    // The lines are read once before any waiting, so a device without them gives an error and not
    // a time-out.
    EXPECT_EQ(port_->WaitModemLines(kSerialRing, 10, &lines), -ENOTTY);
    EXPECT_EQ(port_->SetDtr(false), -ENOTTY);
    EXPECT_EQ(port_->SetRts(true), -ENOTTY);
}

TEST_F(PtyPortTest, BadSlotsAreRefused) {
    // Slots are numbered from 0, so 2 is the first beyond the end; the range is checked before the
    // pending writes are touched.
    EXPECT_EQ(port_->StartWrite(2, Bytes("x")), -EINVAL);
    EXPECT_EQ(port_->StartWrite(-1, Bytes("x")), -EINVAL);
    EXPECT_EQ(port_->WaitWrite(kSerialWriteSlots, 0), -EINVAL);
}

}  // namespace
}  // namespace platform
