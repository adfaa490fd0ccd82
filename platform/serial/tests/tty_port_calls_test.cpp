// The system calls a port makes on a pseudo-terminal, counted by standing in for read(): a test
// binary of its own, so that no other test runs with the stand-in.
#include "platform/serial/serial_port.h"
#include "platform/serial/tests/pseudo_terminal.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <string_view>

namespace {

thread_local bool tCounting = false;
thread_local int tRefusedReads = 0;

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
    long n = syscall(SYS_read, fd, buffer, count);
    if (n < 0 && errno == EAGAIN && tCounting) ++tRefusedReads;
    return static_cast<ssize_t>(n);
}

namespace platform {
namespace {

class PortCallsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string device;
        ASSERT_TRUE(testing::OpenPseudoTerminal(&master_, &slave_, &device));
        int rc = 0;
        port_ = OpenSerialDevice(device, &rc);
        ASSERT_TRUE(port_) << SerialErrorText(rc);
    }
    void TearDown() override {
        port_.reset();
        close(master_);
        close(slave_);
    }

    void PeerWrite(std::string_view text) { ASSERT_EQ(write(master_, text.data(), text.size()), ssize_t(text.size())); }

    // What one Read gives, and how many reads the port tried on an empty input meanwhile.
    std::string CountedRead(int timeoutMs, int* refused) {
        uint8_t buffer[256];
        tRefusedReads = 0;
        tCounting = true;
        int n = port_->Read(buffer, timeoutMs);
        tCounting = false;
        *refused = tRefusedReads;
        return n > 0 ? std::string(reinterpret_cast<char*>(buffer), size_t(n)) : std::string();
    }

    int master_ = -1;
    int slave_ = -1;
    std::unique_ptr<SerialPort> port_;
};

// A modem's answers come a few bytes at a time: a read that took all there was leaves the next
// look to poll, which waits for bytes, instead of a read the input is known to refuse.
TEST_F(PortCallsTest, ReadAfterShortReadWaitsWithoutTryingEmptyInput) {
    int refused = -1;
    PeerWrite("\r\nOK\r\n");
    EXPECT_EQ(CountedRead(1000, &refused), "\r\nOK\r\n");
    struct Look {
        const char* peer;  // written before the read; empty: nothing comes
        int timeoutMs;
        const char* expected;
    };
    for (const Look& look : {Look{"", 0, ""}, Look{"", 30, ""}, Look{"RING\r\n", 1000, "RING\r\n"},
                             Look{"", 0, ""}, Look{"\r\nCONNECT\r\n", 1000, "\r\nCONNECT\r\n"}}) {
        SCOPED_TRACE(std::string("peer '") + look.peer + "' timeout " + std::to_string(look.timeoutMs));
        if (*look.peer) PeerWrite(look.peer);
        // The terminal may hand the bytes over in pieces.
        std::string got = CountedRead(look.timeoutMs, &refused);
        EXPECT_EQ(refused, 0);
        while (!got.empty() && got.size() < std::string_view(look.expected).size()) {
            std::string more = CountedRead(look.timeoutMs, &refused);
            EXPECT_EQ(refused, 0);
            if (more.empty()) break;
            got += more;
        }
        EXPECT_EQ(got, look.expected);
    }
}

// A read waits its whole time-out, never a part of a millisecond less: the engine's reads wait
// up to the next tick of its clock, and one that ended early would be repeated with nothing left
// to wait, again and again, until the clock had turned.
TEST_F(PortCallsTest, AReadWaitsItsWholeTimeOut) {
    int refused = -1;
    for (int timeoutMs : {1, 2, 7, 30, 109}) {
        SCOPED_TRACE(timeoutMs);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(CountedRead(timeoutMs, &refused), "");
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(timeoutMs));
    }
}

// A read that fills the buffer may have left bytes behind: the next takes them at once.
TEST_F(PortCallsTest, FullReadLeavesTheRestForTheNextRead) {
    std::string data(300, 'x');
    PeerWrite(data);
    int refused = -1;
    std::string got = CountedRead(1000, &refused);
    while (got.size() < data.size()) {
        std::string more = CountedRead(1000, &refused);
        ASSERT_FALSE(more.empty());
        got += more;
    }
    EXPECT_EQ(got, data);
}

// A line waiting for calls rearms its breaker after every wait: clearing one nobody raised asks
// nothing of the system, and a raised one still ends the next wait and clears.
TEST_F(PortCallsTest, ClearingABreakerNobodyRaisedMakesNoCall) {
    WaitBreaker breaker;
    ASSERT_GE(breaker.Fd(), 0);
    ASSERT_TRUE(port_->SetWaitBreaker(&breaker));
    tRefusedReads = 0;
    tCounting = true;
    for (int i = 0; i < 5; ++i) breaker.Clear();
    tCounting = false;
    EXPECT_EQ(tRefusedReads, 0);
    int refused = -1;
    breaker.Raise();
    breaker.Raise();
    EXPECT_EQ(CountedRead(10000, &refused), "");  // ends at once, for the breaker
    breaker.Clear();
    PeerWrite("RING\r\n");
    EXPECT_EQ(CountedRead(10000, &refused), "RING\r\n");  // the wait is no longer broken
    port_->SetWaitBreaker(nullptr);
}

}  // namespace
}  // namespace platform
